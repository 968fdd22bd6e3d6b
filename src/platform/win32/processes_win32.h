// Processes through kernel32: a start as WinExec makes it, watched through a job object so that
// the programs it starts are waited for too; a program that asks for elevation started through
// ShellExecuteEx, which shows the consent prompt, and watched by its process handle alone.
#pragma once

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <map>

#include "platform/processes.h"
#include "platform/win32/handles.h"

namespace vorlane::platform {

// The calls that start a program. Tests replace them to make the platform answer as Wine never
// does: ERROR_ELEVATION_REQUIRED under UAC, a thread that cannot be resumed, a user who declines
// the consent prompt.
struct StartCalls {
    using CreateProcessFn = BOOL(WINAPI*)(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES,
                                          LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCWSTR,
                                          LPSTARTUPINFOW, LPPROCESS_INFORMATION);
    using ResumeThreadFn = DWORD(WINAPI*)(HANDLE);
    using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);

    CreateProcessFn createProcess = CreateProcessW;
    ResumeThreadFn resumeThread = ResumeThread;
    ShellExecuteExFn shellExecuteEx = ShellExecuteExW;
};

// Finds a program as CreateProcess does (SearchPathW with ".exe" for a name without extension):
// its full path in UTF-8, or nothing. A folder is no program.
std::optional<std::string> FindProgram(const std::string& candidate);

class ProcessesWin32 final : public Processes {
public:
    explicit ProcessesWin32(StartCalls calls = {}) noexcept : calls_(calls) {}
    ProcessesWin32(const ProcessesWin32&) = delete;
    ProcessesWin32& operator=(const ProcessesWin32&) = delete;

    StartResult StartWatched(std::string_view commandLine, int show,
                             WatchId& watch) noexcept override;
    StartResult StartElevatedWatched(std::string_view commandLine, int show,
                                     WatchId& watch) noexcept override;
    WatchEvent Wait(WatchId watch, std::uint32_t timeoutMs) noexcept override;
    bool StartedRunning(WatchId watch) noexcept override;
    bool WatchesDescendants(WatchId watch) noexcept override;
    void EndWatch(WatchId watch) noexcept override;

private:
    struct Watch {
        win32::UniqueHandle process;  // null when the shell started it without a process
        win32::UniqueHandle job;      // null where the platform refused the job object
        bool startedEnded = false;
    };

    Watch* Find(WatchId id) noexcept;
    static bool JobEmpty(const Watch& w) noexcept;

    StartCalls calls_;
    std::map<WatchId, Watch> watches_;
    WatchId next_ = 1;
};

}  // namespace vorlane::platform
