// The behaviour of the files port that callers rely on, run against the fake natively and
// against the Win32 adapter under Wine.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace vorlane::contract {

// A files port with a scratch folder of its own, gone with the world.
class FilesWorld {
public:
    virtual ~FilesWorld() = default;
    virtual platform::Files& files() = 0;
    // An existing, empty folder, without a closing backslash.
    virtual const std::string& root() const = 0;
    // Another program holds the file open (without delete sharing) until Release.
    virtual void HoldOpen(const std::string& path) = 0;
    virtual void Release(const std::string& path) = 0;
    // The file gets a second hard link (beside it, its name and "~link").
    virtual void LinkHard(const std::string& path) = 0;
};

struct FilesWorldMaker {
    std::string name;
    std::function<std::unique_ptr<FilesWorld>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const FilesWorldMaker& maker) {
    return out << maker.name;
}

// Names each instantiation's tests after its world.
struct FilesWorldName {
    std::string operator()(const ::testing::TestParamInfo<FilesWorldMaker>& param) const {
        return param.param.name;
    }
};

class FilesContract : public ::testing::TestWithParam<FilesWorldMaker> {
protected:
    void SetUp() override { world_ = GetParam().make(); }

    platform::Files& files() { return world_->files(); }
    std::string At(std::string_view relative) const {
        return world_->root() + "\\" + std::string(relative);
    }

    std::unique_ptr<FilesWorld> world_;
};

}  // namespace vorlane::contract
