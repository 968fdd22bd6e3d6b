// The behaviour of the INI port that callers rely on (the GetPrivateProfileStringA rules), run
// against the fake natively and against the Win32 adapter under Wine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/ini.h"

namespace vorlane::contract {

// An INI port and the files port that reaches the same files, with a scratch folder.
class IniWorld {
public:
    virtual ~IniWorld() = default;
    virtual platform::Ini& ini() = 0;
    virtual platform::Files& files() = 0;
    // An existing, empty folder, without a closing backslash.
    virtual const std::string& root() const = 0;
};

struct IniWorldMaker {
    std::string name;
    std::function<std::unique_ptr<IniWorld>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const IniWorldMaker& maker) {
    return out << maker.name;
}

// Names each instantiation's tests after its world.
struct IniWorldName {
    std::string operator()(const ::testing::TestParamInfo<IniWorldMaker>& param) const {
        return param.param.name;
    }
};

class IniContract : public ::testing::TestWithParam<IniWorldMaker> {
protected:
    void SetUp() override { world_ = GetParam().make(); }

    platform::Ini& ini() { return world_->ini(); }
    std::string At(std::string_view relative) const {
        return world_->root() + "\\" + std::string(relative);
    }

    std::unique_ptr<IniWorld> world_;
};

}  // namespace vorlane::contract
