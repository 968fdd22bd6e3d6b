// The uninstall run against Wine: real uninstaller stand-ins started from seeded Uninstall
// entries, the wait that follows them, the list rebuilt after, the clock ticking throughout and
// the processor left idle.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/clock_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "uninstall/uninstall_list.h"
#include "win32/prefix_turn_win32.h"

namespace vorlane::uninstall {
namespace {

// Runs real programs through UninstallListController::Get_Uninstall and measures the wait that
// follows. A test seeds an entry whose command comes from Program, then RunEntry scans, starts a
// timer, runs the entry and returns the differences in time, processor use, ticks and rebuilds.
// PumpingView ties these together: its PumpMessages dispatches the timer messages that raise
// g_ticks, and its ShowRows counts the rebuilds. The limits in the tests follow from the
// milliseconds given to each program.
std::string Program(const char* name) {
    std::string path = "Z:";
    path += std::getenv("VORLANE_PROGRAMS");
    path += "/vorlane_";
    path += name;
    path += ".exe";
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    // The quotes end before any arguments, which the tests append: "Z:\out\vorlane_sleeper.exe"
    // followed by 2000.
    return "\"" + path + "\"";
}

// A timer callback receives no pointer from its creator, so the count is global; RunEntry resets
// it before each run.
int g_ticks = 0;
// Called from DispatchMessage on the test's own thread, so the counter needs no lock. Missed timer
// messages do not pile up, so a stalled pump shows as a low count.
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_ticks;
}

// The list window without a window: it keeps the shown keys and pumps as the real one does.
class PumpingView final : public UninstallListView {
public:
    platform::WindowRef Window() noexcept override { return 0; }
    void ShowRows(const std::vector<const UninstallRow*>& rows, int) override {
        shown.clear();
        for (const UninstallRow* row : rows)
            shown.push_back(row->key);
        // The first scan counts too, which is why RunEntry takes its baseline after it.
        ++rebuilds;
    }
    void SetStatusText(std::string_view) override {}
    void SetClockText(std::string_view) override {}
    void RepaintList() override {}
    void SetSortMark(int, bool) override {}
    void ShowConfirmation(const std::string&, const ProgramRef&) override {}
    void ShowDetails(const ProgramRef&) override {}
    void CloseDialogs() override {}
    void ShowAboutBox() override {}
    void ShowMainMenu() override {}
    bool PumpMessages() override {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return false;
            // The timer belongs to no window; dispatching its message calls CountTick directly.
            DispatchMessageA(&msg);
        }
        return true;
    }

    bool Shows(const std::string& key) const {
        for (const std::string& k : shown) {
            if (k == key)
                return true;
        }
        return false;
    }

    std::vector<std::string> shown;
    int rebuilds = 0;
};

// Kernel and user time of all threads of this process, in units of 100 ns. The uninstallers are
// processes of their own and are not included.
std::uint64_t ProcessorTime100ns() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& f) {
        return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return value(kernel) + value(user);
}

const std::string kBase = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class UninstallWaitWin32 : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(turn_.held()); }
    void Seed(const std::string& name, const std::string& uninstallString) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, (kBase + name).c_str(), &key), 0);
        const std::string display = "Vorlane test " + name;
        RegSetValueExA(key, "DisplayName", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(display.c_str()),
                       static_cast<DWORD>(display.size() + 1));
        RegSetValueExA(key, "UninstallString", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(uninstallString.c_str()),
                       static_cast<DWORD>(uninstallString.size() + 1));
        RegCloseKey(key);
        // Recorded for TearDown, which tries every name; for a key that the uninstaller removed,
        // that deletion simply fails.
        seeded_.push_back(name);
    }
    void TearDown() override {
        for (const std::string& name : seeded_) {
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kBase + name).c_str());
        }
    }

    struct Run {
        RunReport report;
        DWORD elapsedMs = 0;
        std::uint64_t processor100ns = 0;
        int ticks = 0;
        int rebuilds = 0;
    };
    // Scans, runs the entry's uninstaller with a 100 ms clock ticking, and measures.
    Run RunEntry(const std::string& name) { return RunEntry(list, name); }
    // The controller is a parameter so that a test can bring its own ports, but it must be built
    // on this fixture's view, since the rebuilds are counted there.
    Run RunEntry(UninstallListController& controller, const std::string& name) {
        controller.ShowUninstallList();
        const int before = view.rebuilds;
        g_ticks = 0;
        // With no window, Windows chooses the timer's id, and KillTimer needs that returned value.
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, CountTick);
        const std::uint64_t cpu = ProcessorTime100ns();
        const DWORD start = GetTickCount();
        Run run;
        // Seeded below HKLM in the 64-bit test process's own view.
        run.report = controller.Get_Uninstall(
            ProgramRef{{platform::kHkeyLocalMachine, platform::RegView::k64}, name});
        // Unsigned subtraction stays right even if the tick count wraps during the run.
        run.elapsedMs = GetTickCount() - start;
        run.processor100ns = ProcessorTime100ns() - cpu;
        KillTimer(nullptr, timer);
        run.ticks = g_ticks;
        run.rebuilds = view.rebuilds - before;
        return run;
    }

    platform::RegistryWin32 registry;
    platform::ProcessesWin32 processes;
    platform::ShellWin32 shell;
    platform::ClockWin32 clock;
    PumpingView view;
    // Declared after the view and ports that its initialiser uses, because members are built in
    // that order.
    UninstallListController list{view, ListPorts{registry, processes, shell, clock}, "C:\\"};

private:
    contract::PrefixTurn turn_{contract::kUninstallKeysTurn};
    std::vector<std::string> seeded_;
};

TEST_F(UninstallWaitWin32, SleepingUninstallerIsWaitedForWithTheClockTickingAndTheProcessorIdle) {
    Seed("VorlaneSleeper", Program("sleeper") + " 2000");
    const Run run = RunEntry("VorlaneSleeper");
    EXPECT_EQ(run.report.outcome, RunOutcome::Ended);
    // Slightly under the 2000 ms slept, as GetTickCount advances in coarse steps.
    EXPECT_GE(run.elapsedMs, 1900u);
    EXPECT_LT(run.elapsedMs, 10000u);
    // A 100 ms timer over 2 s gives about 20 ticks; half of them is enough to prove that messages
    // were pumped.
    EXPECT_GE(run.ticks, 10) << "the clock stood still during the wait";
    // A polling loop would use the whole 2 s; sleeping on the handle uses next to nothing.
    EXPECT_LT(run.processor100ns, run.elapsedMs * 10000ull / 10) << "more than 10% of a core";
    EXPECT_EQ(run.rebuilds, 1);
    EXPECT_TRUE(view.Shows("VorlaneSleeper")) << "the program did not remove its entry";
}

TEST_F(UninstallWaitWin32, UninstallerEndingNonZeroEndsTheWaitAndTheProgramStays) {
    Seed("VorlaneCancelled", Program("sleeper") + " 300 1602");
    const Run run = RunEntry("VorlaneCancelled");
    // The same outcome as for the plain sleeper: a non-zero exit code is not reported as a failure
    // to start, and the list is still rebuilt once.
    EXPECT_EQ(run.report.outcome, RunOutcome::Ended);
    EXPECT_EQ(run.rebuilds, 1);
    EXPECT_TRUE(view.Shows("VorlaneCancelled"));
}

TEST_F(UninstallWaitWin32, CopyThatTheUninstallerStartsIsWaitedForAndTheEntryIsGoneAfter) {
    Seed("VorlaneCopier", Program("self_copier") + " 1500 VorlaneCopier");
    const Run run = RunEntry("VorlaneCopier");
    // Either is right: the key's removal and the end of the last process come close together, and
    // which is noticed first depends on timing.
    EXPECT_TRUE(run.report.outcome == RunOutcome::Ended ||
                run.report.outcome == RunOutcome::EndedKeyGone);
    EXPECT_GE(run.elapsedMs, 1200u) << "the wait ended with the first process, not the copy";
    EXPECT_EQ(run.rebuilds, 1);
    EXPECT_FALSE(view.Shows("VorlaneCopier"));
}

TEST_F(UninstallWaitWin32, HelperLeftRunningDoesNotHoldTheWaitOnceTheKeyIsGone) {
    Seed("VorlaneBrowser", Program("key_remover") + " VorlaneBrowser 8000");
    const Run run = RunEntry("VorlaneBrowser");
    // Exact here, unlike for the copier: the helper outlives the key, so only the key's absence
    // can end the wait. The 5000 ms limit below lies well under the helper's 8000.
    EXPECT_EQ(run.report.outcome, RunOutcome::EndedKeyGone);
    EXPECT_LT(run.elapsedMs, 5000u) << "the wait held on for the helper";
    EXPECT_FALSE(view.Shows("VorlaneBrowser"));
}

TEST_F(UninstallWaitWin32, UninstallerThatCannotStartWaitsForNothing) {
    Seed("VorlaneMissing", "\"C:\\no such folder\\unins000.exe\" /x");
    Seed("VorlaneEmpty", "");
    for (const char* name : {"VorlaneMissing", "VorlaneEmpty"}) {
        SCOPED_TRACE(name);
        const Run run = RunEntry(name);
        EXPECT_EQ(run.report.outcome, RunOutcome::NotStarted);
        EXPECT_EQ(run.report.start.outcome, platform::StartOutcome::Failed);
        // Keeps to the WinExec convention, where values above 31 mean success.
        EXPECT_LT(run.report.start.code, 32u);
        // RunEntry's own scan is not counted, so zero means that Get_Uninstall left the list
        // alone.
        EXPECT_EQ(run.rebuilds, 0) << "only the dialog's close rebuilds then";
        EXPECT_LT(run.elapsedMs, 3000u);
    }
}

// Starts nothing and always fails. The signature and calling convention must match CreateProcessW,
// whose place it takes, and the error is set last so that the caller's GetLastError finds it.
BOOL WINAPI CreateProcessNeedsElevation(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
                                        LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
    SetLastError(platform::kErrorElevationRequired);
    return FALSE;
}

// Under UAC an uninstaller that asks for elevation fails to start plainly (740): it is started
// through the shell (Wine asks no consent) and its process is waited for with the clock ticking.
TEST_F(UninstallWaitWin32, UninstallerAskingForElevationIsStartedThroughTheShellAndWaitedFor) {
    Seed("VorlaneElevated", Program("sleeper") + " 1500 0");
    platform::StartCalls calls;
    // Only this call is replaced; the others keep their defaults, so the shell really starts the
    // sleeper.
    calls.createProcess = CreateProcessNeedsElevation;
    platform::ProcessesWin32 elevating(calls);
    UninstallListController elevated{view, ListPorts{registry, elevating, shell, clock}, "C:\\"};
    const Run run = RunEntry(elevated, "VorlaneElevated");
    EXPECT_TRUE(run.report.elevated);
    // The report carries the result of the successful shell start, not the error of the first
    // attempt.
    EXPECT_EQ(run.report.start, platform::kStarted);
    // Only the process itself can be watched: an elevated one joins no job of ours.
    EXPECT_EQ(run.report.outcome, RunOutcome::StartedEnded);
    EXPECT_GE(run.elapsedMs, 1400u) << "the wait did not follow the uninstaller";
    EXPECT_GE(run.ticks, 8) << "the clock stood still during the wait";
    EXPECT_EQ(run.rebuilds, 1);
}

}  // namespace
}  // namespace vorlane::uninstall
