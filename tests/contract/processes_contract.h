// How a watched start is waited for, as the uninstall run relies on it. The fake runs this suite
// natively in a world that plays the programs on a clock of its own; the Win32 adapter runs it
// under Wine with small programs built beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/processes.h"

namespace vorlane::contract {

// A process port and the programs it can start, gone with the world.
class ProcessesWorld {
public:
    virtual ~ProcessesWorld() = default;
    virtual platform::Processes& processes() = 0;
    // A command line of a program that runs `ms` milliseconds, then ends.
    virtual std::string Sleeper(int ms) = 0;
    // A command line of a program that starts a copy of itself running `ms` milliseconds and
    // ends at once, as an uninstaller that hands over to a copy of itself in %TEMP% does.
    virtual std::string SelfCopier(int ms) = 0;
    // A command line naming a program that does not exist, in a folder that does.
    virtual std::string Missing() = 0;
    // Puts a window message in the calling thread's queue, and takes every waiting one out.
    virtual void PostMessageToSelf() = 0;
    virtual void TakeMessages() = 0;
};

struct ProcessesWorldMaker {
    std::string name;
    std::function<std::unique_ptr<ProcessesWorld>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const ProcessesWorldMaker& maker) {
    return out << maker.name;
}

struct ProcessesWorldName {
    std::string operator()(const ::testing::TestParamInfo<ProcessesWorldMaker>& param) const {
        return param.param.name;
    }
};

class ProcessesContract : public ::testing::TestWithParam<ProcessesWorldMaker> {
protected:
    void SetUp() override { world_ = GetParam().make(); }

    ProcessesWorld& world() { return *world_; }
    platform::Processes& processes() { return world_->processes(); }

    std::unique_ptr<ProcessesWorld> world_;
};

}  // namespace vorlane::contract
