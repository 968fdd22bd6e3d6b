#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/ini_contract.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::contract {
namespace {

class Win32IniWorld : public IniWorld {
public:
    platform::Ini& ini() override { return ini_; }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return scratch_.path(); }

private:
    platform::IniWin32 ini_;
    platform::FilesWin32 files_;
    testing_win32::ScratchFolder scratch_{"ini"};
};

INSTANTIATE_TEST_SUITE_P(Win32, IniContract,
                         ::testing::Values(IniWorldMaker{
                             "Win32", [] { return std::make_unique<Win32IniWorld>(); }}),
                         IniWorldName());

}  // namespace
}  // namespace vorlane::contract
