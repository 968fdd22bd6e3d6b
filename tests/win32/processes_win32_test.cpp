// The process port against Wine: a start as WinExec makes it, and a watch that follows what
// the started program starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/processes_win32.h"

namespace vorlane::platform {
namespace {

// A test program built beside this one, quoted for a command line.
std::string Program(const char* name) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string path = self;
    path.erase(path.find_last_of('\\') + 1);
    return "\"" + path + "vorlane_" + name + ".exe\"";
}

// Waits as the uninstall run does: pumps messages, counts the waits, stops at AllEnded.
struct WaitLog {
    int waits = 0;
    bool sawStartedEnded = false;
    WatchEvent last = WatchEvent::Failed;
};

WaitLog WaitUntilAllEnded(Processes& processes, WatchId watch, DWORD limitMs) {
    WaitLog log;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMs) {
        ++log.waits;
        log.last = processes.Wait(watch, 100);
        if (log.last == WatchEvent::Messages) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        if (log.last == WatchEvent::StartedEnded) log.sawStartedEnded = true;
        if (log.last == WatchEvent::AllEnded || log.last == WatchEvent::Failed) break;
    }
    return log;
}

TEST(ProcessesWin32, StartFailuresGiveWinExecCodes) {
    ProcessesWin32 processes;
    struct Case {
        const char* name;
        std::string line;
    } const kCases[] = {
        {"missing program", "\"C:\\no such folder\\uninstall.exe\" /S"},
        {"missing file", "C:\\windows\\no-such-uninstaller.exe"},
        {"empty command", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WatchId watch = 0;
        const std::uint32_t r = processes.StartWatched(c.line, SW_SHOWNORMAL, watch);
        EXPECT_LT(r, 32u);
        EXPECT_EQ(r, WinExec(c.line.c_str(), SW_SHOWNORMAL)) << "differs from WinExec";
        EXPECT_EQ(watch, 0u);
    }
}

TEST(ProcessesWin32, WaitEndsWhenTheProgramEndsWhateverItsExitCode) {
    ProcessesWin32 processes;
    for (const char* exitCode : {"0", "1602"}) {
        SCOPED_TRACE(exitCode);
        WatchId watch = 0;
        ASSERT_EQ(processes.StartWatched(Program("sleeper") + " 600 " + exitCode, SW_SHOWNORMAL,
                                         watch),
                  33u);
        EXPECT_TRUE(processes.StartedRunning(watch));
        const WaitLog log = WaitUntilAllEnded(processes, watch, 20000);
        EXPECT_EQ(log.last, WatchEvent::AllEnded);
        EXPECT_FALSE(processes.StartedRunning(watch));
        // A blocking wait, not a spin: a 600 ms run takes a handful of 100 ms waits.
        EXPECT_LT(log.waits, 60);
        processes.EndWatch(watch);
    }
}

TEST(ProcessesWin32, WaitFollowsTheCopyThatAnUninstallerStarts) {
    ProcessesWin32 processes;
    WatchId watch = 0;
    ASSERT_EQ(processes.StartWatched(Program("self_copier") + " 1500", SW_SHOWNORMAL, watch), 33u);
    const DWORD start = GetTickCount();
    const WaitLog log = WaitUntilAllEnded(processes, watch, 20000);
    EXPECT_EQ(log.last, WatchEvent::AllEnded);
    if (processes.WatchesDescendants(watch)) {
        EXPECT_TRUE(log.sawStartedEnded);
        EXPECT_GE(GetTickCount() - start, 1200u) << "the wait ended before the copy did";
    } else {
        ADD_FAILURE() << "the platform refused the job object";
    }
    processes.EndWatch(watch);
}

TEST(ProcessesWin32, WaitHandsOverForWindowMessages) {
    ProcessesWin32 processes;
    WatchId watch = 0;
    ASSERT_EQ(processes.StartWatched(Program("sleeper") + " 3000", SW_SHOWNORMAL, watch), 33u);
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(processes.Wait(watch, 2000), WatchEvent::Messages);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(processes.Wait(watch, 50), WatchEvent::TimedOut);
    processes.EndWatch(watch);
    EXPECT_EQ(processes.Wait(watch, 0), WatchEvent::Failed);
}

}  // namespace
}  // namespace vorlane::platform
