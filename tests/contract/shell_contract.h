// The special-folder and shell-link behaviour of the shell port that the startup manager relies
// on, run against the fake natively and against the Win32 adapter under Wine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/shell.h"

namespace vorlane::contract {

// A shell port with a files port over the same disk and a scratch folder of its own, gone with
// the world. The two Startup folders are known to it.
class ShellWorld {
public:
    virtual ~ShellWorld() = default;
    virtual platform::Shell& shell() = 0;
    virtual platform::Files& files() = 0;
    // An existing, empty folder, without a closing backslash.
    virtual const std::string& root() const = 0;
};

struct ShellWorldMaker {
    std::string name;
    std::function<std::unique_ptr<ShellWorld>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const ShellWorldMaker& maker) {
    return out << maker.name;
}

struct ShellWorldName {
    std::string operator()(const ::testing::TestParamInfo<ShellWorldMaker>& param) const {
        return param.param.name;
    }
};

class ShellContract : public ::testing::TestWithParam<ShellWorldMaker> {
protected:
    void SetUp() override { world_ = GetParam().make(); }

    platform::Shell& shell() { return world_->shell(); }
    platform::Files& files() { return world_->files(); }
    std::string At(std::string_view relative) const {
        return world_->root() + "\\" + std::string(relative);
    }

    std::unique_ptr<ShellWorld> world_;
};

}  // namespace vorlane::contract
