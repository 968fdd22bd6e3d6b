#include "platform/win32/processes_win32.h"

#include <string>

namespace vorlane::platform {

ProcessesWin32::~ProcessesWin32() {
    for (auto& [id, w] : watches_) {
        if (w.job != nullptr) CloseHandle(w.job);
        if (w.process != nullptr) CloseHandle(w.process);
    }
}

// WinExec's own start: CreateProcessA with the command line unchanged and the show command in
// the startup information, its result mapped the same way (33 started, else the error below 32,
// else 11). Unlike WinExec it does not block up to 30 s for the program's first input wait:
// the caller pumps messages while it watches. Where it can, the program starts suspended inside
// a job object, so that what it starts belongs to the job as well. Breakaway stays allowed: an
// uninstaller that asks to leave the job must still start its helpers.
std::uint32_t ProcessesWin32::StartWatched(std::string_view commandLine, int show,
                                           WatchId& watch) noexcept {
    std::string line(commandLine);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);

    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    PROCESS_INFORMATION pi{};
    const DWORD flags = job != nullptr ? CREATE_SUSPENDED : 0;
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                        &si, &pi)) {
        const DWORD error = GetLastError();
        if (job != nullptr) CloseHandle(job);
        return error < 32 ? error : 11;
    }
    if (job != nullptr && !AssignProcessToJobObject(job, pi.hProcess)) {
        // Older systems refuse a job for a process that already runs in one.
        CloseHandle(job);
        job = nullptr;
    }
    if (flags & CREATE_SUSPENDED) ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);

    watch = next_++;
    watches_[watch] = Watch{pi.hProcess, job, false};
    return 33;
}

ProcessesWin32::Watch* ProcessesWin32::Find(WatchId id) noexcept {
    auto it = watches_.find(id);
    return it == watches_.end() ? nullptr : &it->second;
}

bool ProcessesWin32::JobEmpty(const Watch& w) noexcept {
    if (w.job == nullptr) return true;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(w.job, JobObjectBasicAccountingInformation, &info,
                                   sizeof info, nullptr)) {
        return true;
    }
    return info.ActiveProcesses == 0;
}

WatchEvent ProcessesWin32::Wait(WatchId id, std::uint32_t timeoutMs) noexcept {
    Watch* w = Find(id);
    if (w == nullptr) return WatchEvent::Failed;
    if (w->startedEnded && JobEmpty(*w)) return WatchEvent::AllEnded;

    // Messages already in the queue count too (MWMO_INPUTAVAILABLE), not only new ones.
    const DWORD handles = w->startedEnded ? 0 : 1;
    const DWORD r = MsgWaitForMultipleObjectsEx(handles, &w->process, timeoutMs, QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE);
    if (handles == 1 && r == WAIT_OBJECT_0) {
        w->startedEnded = true;
        return JobEmpty(*w) ? WatchEvent::AllEnded : WatchEvent::StartedEnded;
    }
    if (r == WAIT_OBJECT_0 + handles) return WatchEvent::Messages;
    if (r == WAIT_FAILED) return WatchEvent::Failed;
    if (w->startedEnded && JobEmpty(*w)) return WatchEvent::AllEnded;
    return WatchEvent::TimedOut;
}

bool ProcessesWin32::StartedRunning(WatchId id) noexcept {
    Watch* w = Find(id);
    if (w == nullptr) return false;
    if (!w->startedEnded && WaitForSingleObject(w->process, 0) == WAIT_OBJECT_0) {
        w->startedEnded = true;
    }
    return !w->startedEnded;
}

bool ProcessesWin32::WatchesDescendants(WatchId id) noexcept {
    Watch* w = Find(id);
    return w != nullptr && w->job != nullptr;
}

void ProcessesWin32::EndWatch(WatchId id) noexcept {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    if (it->second.job != nullptr) CloseHandle(it->second.job);
    CloseHandle(it->second.process);
    watches_.erase(it);
}

}  // namespace vorlane::platform
