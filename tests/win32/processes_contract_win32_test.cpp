// The process port under the processes contract on the real platform: the programs are the
// small stand-ins built beside the tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/processes_contract.h"
#include "platform/win32/processes_win32.h"
#include "win32/own_folder_win32.h"

namespace vorlane::contract {
namespace {

// Gives the shared contract tests the real port, along with command lines for programs that exist
// beside this one.
class Win32ProcessesWorld : public ProcessesWorld {
public:
    platform::Processes& processes() override { return processes_; }
    std::string Sleeper(int ms) override { return Program("sleeper") + " " + std::to_string(ms); }
    std::string SelfCopier(int ms) override {
        return Program("self_copier") + " " + std::to_string(ms);
    }
    // Quoted like the real programs, so a blank in the folder cannot split the path and the
    // failure comes from the missing file alone.
    std::string Missing() override { return "\"" + OwnFolder() + "no-such-uninstaller.exe\""; }
    // Goes to the thread's own queue, without a window. TakeMessages must therefore run on the
    // same thread.
    void PostMessageToSelf() override { PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0); }
    // Empties the whole queue; PM_REMOVE is what makes the loop end.
    void TakeMessages() override {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
        }
    }

private:
    static std::string Program(const char* name) {
        return "\"" + OwnFolder() + "vorlane_" + name + ".exe\"";
    }

    platform::ProcessesWin32 processes_;
};

INSTANTIATE_TEST_SUITE_P(Win32, ProcessesContract,
                         ::testing::Values(ProcessesWorldMaker{
                             "Win32", [] { return std::make_unique<Win32ProcessesWorld>(); }}),
                         ProcessesWorldName());

}  // namespace
}  // namespace vorlane::contract
