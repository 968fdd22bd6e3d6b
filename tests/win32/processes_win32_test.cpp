// The process port against Wine: a start as WinExec makes it, a watch that follows what the
// started program starts, and the start through the shell for a program that asks for elevation
// (Wine never asks: the calls are replaced where it must answer as Windows under UAC does).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/win32/processes_win32.h"
#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

// A test program built beside this one, quoted for a command line.
std::string Program(const char* name) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = Narrow(self);
    path.erase(path.find_last_of('\\') + 1);
    return "\"" + path + "vorlane_" + name + ".exe\"";
}

// Waits as the uninstall run does: pumps messages, counts the waits, stops at AllEnded.
struct WaitLog {
    int waits = 0;
    bool sawStartedEnded = false;
    // Starts as Failed, so a log without a single wait cannot pass for a finished run.
    WatchEvent last = WatchEvent::Failed;
};

// When the limit passes, the log holds whatever event came last, and the caller's check for
// AllEnded fails instead of the test hanging.
WaitLog WaitUntilAllEnded(Processes& processes, WatchId watch, DWORD limitMs) {
    WaitLog log;
    const DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick count wraps round to zero between the
    // two readings.
    while (GetTickCount() - start < limitMs) {
        ++log.waits;
        log.last = processes.Wait(watch, 100);
        if (log.last == WatchEvent::Messages) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        // Noted but not a reason to stop: programs started by the first one may still be running.
        if (log.last == WatchEvent::StartedEnded)
            log.sawStartedEnded = true;
        if (log.last == WatchEvent::AllEnded || log.last == WatchEvent::Failed)
            break;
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
        const StartResult r = processes.StartWatched(c.line, SW_SHOWNORMAL, watch);
        EXPECT_EQ(r.outcome, StartOutcome::Failed);
        // The expected code is not written down but asked of WinExec itself with the same line.
        // None of the lines names a program that exists, so this call starts nothing either.
        EXPECT_EQ(r.code, WinExec(c.line.c_str(), SW_SHOWNORMAL)) << "differs from WinExec";
        // Zero stands for no watch, so a failed start leaves nothing for the caller to end.
        EXPECT_EQ(watch, 0u);
    }
}

TEST(ProcessesWin32, WaitEndsWhenTheProgramEndsWhateverItsExitCode) {
    ProcessesWin32 processes;
    // The exit code is the second argument of the sleeper. A nonzero one must still end in
    // AllEnded, not in Failed.
    for (const char* exitCode : {"0", "1602"}) {
        SCOPED_TRACE(exitCode);
        WatchId watch = 0;
        ASSERT_EQ(
            processes.StartWatched(Program("sleeper") + " 600 " + exitCode, SW_SHOWNORMAL, watch),
            kStarted);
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
    // The started program ends early while its copy runs on for about 1500 ms. A wait on the first
    // process alone would finish too soon.
    ASSERT_EQ(processes.StartWatched(Program("self_copier") + " 1500", SW_SHOWNORMAL, watch),
              kStarted);
    const DWORD start = GetTickCount();
    const WaitLog log = WaitUntilAllEnded(processes, watch, 20000);
    EXPECT_EQ(log.last, WatchEvent::AllEnded);
    // The events and the time are checked only when descendants are watched. Without a job object
    // the copy cannot be followed, and the test reports that as the failure instead.
    if (processes.WatchesDescendants(watch)) {
        EXPECT_TRUE(log.sawStartedEnded);
        // 1200 rather than 1500, because the clock here was started only after the program was.
        EXPECT_GE(GetTickCount() - start, 1200u) << "the wait ended before the copy did";
    } else {
        ADD_FAILURE() << "the platform refused the job object";
    }
    processes.EndWatch(watch);
}

TEST(ProcessesWin32, WaitHandsOverForWindowMessages) {
    ProcessesWin32 processes;
    WatchId watch = 0;
    ASSERT_EQ(processes.StartWatched(Program("sleeper") + " 3000", SW_SHOWNORMAL, watch), kStarted);
    // Posted before the wait begins, so a message already in the queue has to end it too. The
    // sleeper runs for 3000 ms, longer than the 2000 ms wait, so its end cannot be the cause.
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    EXPECT_EQ(processes.Wait(watch, 2000), WatchEvent::Messages);
    MSG msg;
    // Takes the message out of the queue. The next wait then has neither a message nor an ended
    // program to report and must run into its 50 ms.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
    EXPECT_EQ(processes.Wait(watch, 50), WatchEvent::TimedOut);
    processes.EndWatch(watch);
    // The sleeper may well be running still, but its watch has ended: the old id gives Failed at
    // once.
    EXPECT_EQ(processes.Wait(watch, 0), WatchEvent::Failed);
}

// ---- elevation and a start that goes wrong half way ------------------------------------------

BOOL WINAPI CreateProcessNeedsElevation(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES,
                                        LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
                                        LPSTARTUPINFOW, LPPROCESS_INFORMATION) {
    // The port gets what CreateProcessW would give for such a program: FALSE, with the reason in
    // the last error.
    SetLastError(kErrorElevationRequired);
    return FALSE;
}

// What the shell was asked, and then the real ShellExecuteExW (under Wine it asks no consent).
struct ShellCall {
    // The starting values are ones the test does not accept, such as a verb given and a show value
    // of -1, so a call that was never made cannot pass.
    int calls = 0;
    ULONG mask = 0;
    bool verbGiven = true;
    std::string file;
    std::string parameters;
    int show = -1;
};
// Global because the replacement is a plain function pointer and has no object to write to. Each
// case resets it before its start.
ShellCall g_shell;

BOOL WINAPI RecordingShellExecuteEx(SHELLEXECUTEINFOW* info) {
    ++g_shell.calls;
    g_shell.mask = info->fMask;
    g_shell.verbGiven = info->lpVerb != nullptr;
    // Copied as text, since the pointers belong to the caller and need not outlive the call. A
    // null pointer is recorded as an empty text.
    g_shell.file = info->lpFile ? Narrow(info->lpFile) : "";
    g_shell.parameters = info->lpParameters ? Narrow(info->lpParameters) : "";
    g_shell.show = info->nShow;
    return ShellExecuteExW(info);
}

BOOL WINAPI ConsentDeclined(SHELLEXECUTEINFOW*) {
    // What ShellExecuteExW reports when the user says no to the consent prompt.
    SetLastError(kErrorCancelled);
    return FALSE;
}

std::wstring W(const std::string& utf8) {
    // Text that is not valid UTF-8 becomes an empty string, and the file calls made with it then
    // fail.
    return Utf8ToWide(utf8).value_or(L"");
}

// A folder with a blank and Cyrillic in its name, and a copy of the sleeper in it named with a
// blank too: an uninstall string written without quotes, in a folder no code page holds.
class BlankFolder {
public:
    BlankFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps tests that run at the same time out of each other's folder.
        folder_ = Narrow(temp) + "vorlane elevated \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 " +
                  std::to_string(GetCurrentProcessId());
        CreateDirectoryW(W(folder_).c_str(), nullptr);
        std::string sleeper = Program("sleeper");
        // Drops the first and the last character, the quotes that Program adds: ten characters of
        // "C:\a.exe" with its quotes become eight.
        sleeper = sleeper.substr(1, sleeper.size() - 2);  // unquoted
        program_ = folder_ + "\\sleeper copy.exe";
        // Also answers for the folder, whose creation is not checked: without it the copy fails
        // and copied() is false.
        copied_ = CopyFileW(W(sleeper).c_str(), W(program_).c_str(), FALSE) != FALSE;
    }
    ~BlankFolder() {
        // The file goes first, because only an empty folder can be removed. The copy must have
        // ended by then, as Windows does not delete a running program.
        DeleteFileW(W(program_).c_str());
        RemoveDirectoryW(W(folder_).c_str());
    }
    bool copied() const { return copied_; }
    const std::string& program() const { return program_; }

private:
    std::string folder_;
    std::string program_;
    bool copied_ = false;
};

TEST(ProcessesWin32, ProgramAskingForElevationIsReportedNotStarted) {
    StartCalls calls;
    calls.createProcess = CreateProcessNeedsElevation;
    ProcessesWin32 processes(calls);
    WatchId watch = 0;
    EXPECT_EQ(processes.StartWatched(Program("sleeper") + " 100", SW_SHOWNORMAL, watch),
              kNeedsElevation);
    // The replacement creates no process, so there is nothing to watch. The caller has to choose
    // the elevated start itself.
    EXPECT_EQ(watch, 0u);
}

TEST(ProcessesWin32, ElevatedStartGoesThroughTheShellAndWaitsOnItsProcessAlone) {
    BlankFolder blank;
    ASSERT_TRUE(blank.copied());
    StartCalls calls;
    calls.shellExecuteEx = RecordingShellExecuteEx;
    ProcessesWin32 processes(calls);
    struct Case {
        const char* name;
        std::string line;
        std::string file;
        std::string parameters;
    } const kCases[] = {
        {"quoted", "\"" + blank.program() + "\" 700 0", blank.program(), "700 0"},
        {"unquoted, blanks in the path", blank.program() + "  700 3", blank.program(), "700 3"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        g_shell = {};
        WatchId watch = 0;
        const DWORD start = GetTickCount();
        ASSERT_EQ(processes.StartElevatedWatched(c.line, SW_SHOWNORMAL, watch), kStarted);
        EXPECT_EQ(g_shell.calls, 1);
        // Without this flag the shell returns no process handle, and there would be nothing to
        // wait on.
        EXPECT_TRUE(g_shell.mask & SEE_MASK_NOCLOSEPROCESS);
        EXPECT_FALSE(g_shell.verbGiven) << "no verb: the system decides about the consent prompt";
        // Compared without regard to case, as Windows file names are.
        EXPECT_EQ(lstrcmpiW(W(g_shell.file).c_str(), W(c.file).c_str()), 0) << g_shell.file;
        EXPECT_EQ(g_shell.parameters, c.parameters);
        EXPECT_EQ(g_shell.show, SW_SHOWNORMAL);
        EXPECT_FALSE(processes.WatchesDescendants(watch));
        EXPECT_TRUE(processes.StartedRunning(watch));
        const WaitLog log = WaitUntilAllEnded(processes, watch, 20000);
        EXPECT_TRUE(log.sawStartedEnded) << "without a job, only the process's end is known";
        EXPECT_EQ(log.last, WatchEvent::AllEnded);
        // The program sleeps for 700 ms; the bound leaves 100 ms for the coarse tick count.
        EXPECT_GE(GetTickCount() - start, 600u) << "the wait did not follow the process";
        EXPECT_LT(log.waits, 60) << "a spin, not a wait";
        processes.EndWatch(watch);
    }
}

TEST(ProcessesWin32, DeclinedConsentOrMissingProgramStartsNothing) {
    {
        StartCalls calls;
        calls.shellExecuteEx = ConsentDeclined;
        ProcessesWin32 processes(calls);
        WatchId watch = 0;
        EXPECT_EQ(processes.StartElevatedWatched(Program("sleeper") + " 100", SW_SHOWNORMAL, watch),
                  kDeclined);
        EXPECT_EQ(watch, 0u);
    }
    ProcessesWin32 processes;
    // A path that does not exist, a line of blanks only, and one with a null character inside. The
    // explicit length keeps that null and what follows it; built from the literal alone, the
    // string would end at u.exe.
    for (const std::string& line : {std::string("\"C:\\no such folder\\u.exe\" /x"),
                                    std::string(" "), std::string("u.exe\0 /x", 10)}) {
        SCOPED_TRACE(line);
        WatchId watch = 0;
        const StartResult r = processes.StartElevatedWatched(line, SW_SHOWNORMAL, watch);
        EXPECT_EQ(r.outcome, StartOutcome::Failed);
        // WinExec's convention: values above 31 mean success, so a failure code has to stay below
        // 32.
        EXPECT_LT(r.code, 32u);
        EXPECT_EQ(watch, 0u);
    }
}

// The command line a started program received, as it wrote it (see command_line_writer).
std::optional<std::string> ReceivedCommandLine(const std::wstring& file) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    // The size passed to ReadFile is in bytes, and a wchar_t has two on Windows: 4096 characters
    // make 8192 bytes. A longer line would be cut there.
    std::wstring text(4096, L'\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(handle, text.data(), static_cast<DWORD>(text.size() * 2), &read,
                             nullptr);
    CloseHandle(handle);
    if (!ok) {
        return std::nullopt;
    }
    // Back from bytes to characters: 40 bytes read leave a text of 20.
    text.resize(read / 2);
    return Narrow(text);
}

TEST(ProcessesWin32, CommandLineOutsideTheCodePageReachesTheProgramUnchanged) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file =
        std::wstring(temp) + L"vorlane command line " + std::to_wstring(GetCurrentProcessId());
    // A file left by an earlier process with the same id would otherwise be taken for this
    // program's answer.
    DeleteFileW(file.c_str());
    // Set before the start, because the new process receives its copy of the environment when it
    // is created.
    ASSERT_TRUE(SetEnvironmentVariableW(L"VORLANE_COMMAND_LINE_FILE", file.c_str()));
    // "Редактор Ёлка 3" and "图片浏览器 2026", written out so that no source encoding matters.
    const std::string arguments =
        "\"\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80 "
        "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 3\" "
        "\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 2026";
    const std::string line = Program("command_line_writer") + " " + arguments;
    ProcessesWin32 processes;
    WatchId watch = 0;
    ASSERT_EQ(processes.StartWatched(line, SW_SHOWNORMAL, watch), kStarted);
    EXPECT_EQ(WaitUntilAllEnded(processes, watch, 20000).last, WatchEvent::AllEnded);
    processes.EndWatch(watch);
    // Cleared once the program has ended, so programs started later from this process do not
    // inherit it.
    SetEnvironmentVariableW(L"VORLANE_COMMAND_LINE_FILE", nullptr);
    const std::optional<std::string> received = ReceivedCommandLine(file);
    // Deleted before the assertion, which leaves the test when it fails and would leave the file
    // behind.
    DeleteFileW(file.c_str());
    ASSERT_TRUE(received) << "the program wrote nothing";
    // The whole line is compared, with the quoted program path and the quotes round the first
    // argument.
    EXPECT_EQ(*received, line);
}

TEST(ProcessesWin32, CommandLineThatIsNotUtf8IsRefused) {
    ProcessesWin32 processes;
    WatchId watch = 0;
    // The bytes C0 AE are an overlong form of a full stop, which UTF-8 forbids. The line must be
    // refused, not passed on with a replaced character.
    const StartResult r =
        processes.StartWatched(Program("sleeper") + " \xC0\xAE 100", SW_SHOWNORMAL, watch);
    EXPECT_EQ(r, StartFailed(kErrorNoUnicodeTranslation));
    EXPECT_EQ(watch, 0u);
}

DWORD g_suspendedPid = 0;
DWORD WINAPI ResumeFails(HANDLE thread) {
    // A failed start gives the caller no process id, so it is taken here from the thread. A value
    // other than zero also shows that the port got as far as resuming.
    g_suspendedPid = GetProcessIdOfThread(thread);
    SetLastError(ERROR_ACCESS_DENIED);
    // The value ResumeThread returns on failure; zero would mean that the thread was not
    // suspended.
    return static_cast<DWORD>(-1);
}

// A program that cannot be resumed would stay suspended for ever, and the wait with it.
TEST(ProcessesWin32, ThreadThatCannotBeResumedEndsTheProgramAndReportsNotStarted) {
    StartCalls calls;
    calls.resumeThread = ResumeFails;
    ProcessesWin32 processes(calls);
    g_suspendedPid = 0;
    WatchId watch = 0;
    // Sixty seconds is far longer than the test, so a program that has ended by the check below
    // did not simply finish its sleep.
    const StartResult r =
        processes.StartWatched(Program("sleeper") + " 60000", SW_SHOWNORMAL, watch);
    EXPECT_EQ(r, StartFailed(ERROR_ACCESS_DENIED));
    EXPECT_EQ(watch, 0u);
    ASSERT_NE(g_suspendedPid, 0u) << "the start did not resume the program at all";
    // Null means the process can no longer be opened. An ended process can still be opened while
    // someone holds a handle to it, so a handle alone does not prove that it is running.
    HANDLE left = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, g_suspendedPid);
    if (left != nullptr) {
        // A wait of zero only asks for the state: a process is signalled once it has ended.
        if (WaitForSingleObject(left, 0) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the program was left behind, suspended";
            // Ends the leftover, so that a failing test does not leave a suspended process on the
            // machine.
            TerminateProcess(left, 1);
        }
        CloseHandle(left);
    }
}

}  // namespace
}  // namespace vorlane::platform
