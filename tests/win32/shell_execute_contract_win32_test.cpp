// The shell port's starts on the real platform, under the shell execute contract.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/shell_execute_contract.h"
#include "platform/win32/shell_win32.h"
#include "win32/own_folder_win32.h"

namespace vorlane::contract {
namespace {

// Needs no setup of its own, but vorlane_sleeper.exe must stand in the folder OwnFolder() names.
// That folder has to end in a separator, since file names are appended directly.
class Win32ShellExecuteWorld : public ShellExecuteWorld {
public:
    platform::Shell& shell() override { return shell_; }
    std::string Program() override { return OwnFolder() + "vorlane_sleeper.exe"; }
    // Same folder as the real program, so only the file is missing, not its path.
    std::string MissingProgram() override { return OwnFolder() + "no-such-program.exe"; }

private:
    platform::ShellWin32 shell_;
};

INSTANTIATE_TEST_SUITE_P(Win32, ShellExecuteContract,
                         ::testing::Values(ShellExecuteWorldMaker{
                             "Win32", [] { return std::make_unique<Win32ShellExecuteWorld>(); }}),
                         ShellExecuteWorldName());

}  // namespace
}  // namespace vorlane::contract
