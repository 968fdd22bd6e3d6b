// How the shell port starts things, as the windows rely on it: ShellExecute's and WinExec's own
// results for a program that starts, one that is missing, and a text that holds a NUL. The fake
// runs it natively, answering from what its world tells it exists; the Win32 adapter runs it
// under Wine with a small program built beside the tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/shell.h"

namespace vorlane::contract {

class ShellExecuteWorld {
public:
    virtual ~ShellExecuteWorld() = default;
    virtual platform::Shell& shell() = 0;
    // The path of a program that exists and ends at once when started with the parameter "0".
    virtual std::string Program() = 0;
    // The path of a program that does not exist, in a folder that does.
    virtual std::string MissingProgram() = 0;
};

struct ShellExecuteWorldMaker {
    std::string name;
    std::function<std::unique_ptr<ShellExecuteWorld>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const ShellExecuteWorldMaker& maker) {
    return out << maker.name;
}

struct ShellExecuteWorldName {
    std::string operator()(const ::testing::TestParamInfo<ShellExecuteWorldMaker>& param) const {
        return param.param.name;
    }
};

class ShellExecuteContract : public ::testing::TestWithParam<ShellExecuteWorldMaker> {
protected:
    void SetUp() override { world_ = GetParam().make(); }

    ShellExecuteWorld& world() { return *world_; }
    platform::Shell& shell() { return world_->shell(); }

    std::unique_ptr<ShellExecuteWorld> world_;
};

}  // namespace vorlane::contract
