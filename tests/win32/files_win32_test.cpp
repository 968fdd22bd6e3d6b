/*
 * Runs the shared file contract against the Win32 port, through a world that joins the port to a
 * scratch folder and can hold files open. A separate test compares the port's program folder with
 * the module path Windows reports.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "contract/files_contract.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/wide.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::contract {
namespace {

class Win32FilesWorld : public FilesWorld {
public:
    ~Win32FilesWorld() override {
        // This body runs before the members are destroyed, so files a test left held are closed
        // while scratch_ still exists.
        for (const auto& [path, handle] : open_) {
            CloseHandle(handle);
        }
    }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return scratch_.path(); }
    void HoldOpen(const std::string& path) override {
        // Sharing for reading alone lets others read the held file, while opening it to write or
        // delete fails until Release.
        const HANDLE handle = CreateFileW(platform::Widen(path).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        open_[path] = handle;
    }
    void Release(const std::string& path) override {
        const auto it = open_.find(path);
        if (it != open_.end()) {
            CloseHandle(it->second);
            open_.erase(it);
        }
    }

    void LinkHard(const std::string& path) override {
        ASSERT_TRUE(CreateHardLinkW(platform::Widen(path + "~link").c_str(),
                                    platform::Widen(path).c_str(), nullptr));
    }

private:
    platform::FilesWin32 files_;
    testing_win32::ScratchFolder scratch_{"files"};
    std::map<std::string, HANDLE> open_;
};

INSTANTIATE_TEST_SUITE_P(Win32, FilesContract,
                         ::testing::Values(FilesWorldMaker{
                             "Win32", [] { return std::make_unique<Win32FilesWorld>(); }}),
                         FilesWorldName());

TEST(FilesWin32, ProgramFolderIsTheFolderOfThisExecutable) {
    char module[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, module, sizeof module);
    const std::string exe(module, length);
    platform::FilesWin32 files;
    EXPECT_EQ(files.ProgramFolder() + "\\", exe.substr(0, exe.rfind('\\') + 1));
}

}  // namespace
}  // namespace vorlane::contract
