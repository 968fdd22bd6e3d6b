// The shell port's special folders and shell links on the real platform, under the shell
// contract.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/shell_contract.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/shell_win32.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::contract {
namespace {

// Shell links are COM objects: the test thread needs COM as the program's GUI thread has it.
// S_FALSE (already initialised) needs its CoUninitialize too.
class ComForThisThread {
public:
    ComForThisThread()
        : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComForThisThread(const ComForThisThread&) = delete;
    ComForThisThread& operator=(const ComForThisThread&) = delete;
    ~ComForThisThread() {
        if (initialised_) {
            CoUninitialize();
        }
    }

private:
    bool initialised_;
};

class Win32ShellWorld : public ShellWorld {
public:
    platform::Shell& shell() override { return shell_; }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return scratch_.path(); }

private:
    ComForThisThread com_;
    platform::ShellWin32 shell_;
    platform::FilesWin32 files_;
    testing_win32::ScratchFolder scratch_{"shell"};
};

INSTANTIATE_TEST_SUITE_P(Win32, ShellContract,
                         ::testing::Values(ShellWorldMaker{
                             "Win32", [] { return std::make_unique<Win32ShellWorld>(); }}),
                         ShellWorldName());

// The file the adapter writes is a real Shell Link file (its published header), not a format of
// our own.
TEST(ShellLinksWin32, WritesAShellLinkFile) {
    ComForThisThread com;
    testing_win32::ScratchFolder scratch("shell-format");
    platform::ShellWin32 shell;
    platform::FilesWin32 files;
    const std::string link = scratch.path() + "\\Tool.lnk";
    ASSERT_EQ(shell.WriteShortcut(link, "C:\\windows\\notepad.exe"), platform::kOk);
    std::string bytes;
    ASSERT_EQ(files.ReadFile(link, bytes), platform::kOk);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4c\0\0\0", 4));  // header size 0x4C
    EXPECT_EQ(bytes.substr(4, 16),
              std::string("\x01\x14\x02\0\0\0\0\0\xc0\0\0\0\0\0\0\x46", 16));  // its CLSID
}

}  // namespace
}  // namespace vorlane::contract
