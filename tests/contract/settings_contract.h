// The behaviour of the settings port, run against the fake natively and against the Win32
// adapter (the real registry) under Wine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace vorlane::contract {

// A settings port with an application name of its own, whose settings go with the world.
class SettingsWorld {
public:
    virtual ~SettingsWorld() = default;
    virtual platform::Settings& settings() = 0;
    virtual const std::string& application() const = 0;
    // Stores a value that is no text (a number) under the world's application.
    virtual void SetNonText(std::string_view section, std::string_view key) = 0;
};

struct SettingsWorldMaker {
    std::string name;
    std::function<std::unique_ptr<SettingsWorld>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const SettingsWorldMaker& maker) {
    return out << maker.name;
}

// Names each instantiation's tests after its world.
struct SettingsWorldName {
    std::string operator()(const ::testing::TestParamInfo<SettingsWorldMaker>& param) const {
        return param.param.name;
    }
};

class SettingsContract : public ::testing::TestWithParam<SettingsWorldMaker> {
protected:
    void SetUp() override { world_ = GetParam().make(); }

    platform::Settings& settings() { return world_->settings(); }
    const std::string& app() const { return world_->application(); }

    std::unique_ptr<SettingsWorld> world_;
};

}  // namespace vorlane::contract
