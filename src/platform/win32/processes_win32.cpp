#include "platform/win32/processes_win32.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/wide.h"

namespace vorlane::platform {

namespace {

// WinExec's mapping of a failed start: the error itself below 32, else "bad format".
std::uint32_t WinExecReason(DWORD error) noexcept {
    return error < 32 ? error : 11;
}

constexpr std::uint32_t kOutOfMemory = 0;  // WinExec's own "out of memory or resources"

bool HasNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& candidate) {
    if (candidate.empty())
        return std::nullopt;
    const std::optional<std::wstring> name = Utf8ToWide(candidate);
    if (!name)
        return std::nullopt;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = SearchPathW(nullptr, name->c_str(), L".exe",
                                         static_cast<DWORD>(path.size()), path.data(), nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.assign(length, L'\0');  // too short: `length` counts the NUL as well
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return Narrow(path);
}

// WinExec's own start: CreateProcessW with the command line unchanged and the show command in
// the startup information, its result mapped the same way (33 started, else the error below 32,
// else 11). Unlike WinExec it does not block up to 30 s for the program's first input wait:
// the caller pumps messages while it watches. Where it can, the program starts suspended inside
// a job object, so that what it starts belongs to the job as well. Breakaway stays allowed: an
// uninstaller that asks to leave the job must still start its helpers.
StartResult ProcessesWin32::StartWatched(std::string_view commandLine, int show,
                                         WatchId& watch) noexcept {
    if (HasNul(commandLine))
        return StartFailed(ERROR_FILE_NOT_FOUND);
    // Everything that allocates happens before the program starts: once it runs, nothing may
    // fail for want of memory and leave it unwatched (or suspended).
    std::map<WatchId, Watch>::iterator entry;
    std::wstring line;
    try {
        std::optional<std::wstring> wide = Utf8ToWide(commandLine);
        if (!wide)
            return StartFailed(kErrorNoUnicodeTranslation);
        line = std::move(*wide);
        entry = watches_.try_emplace(next_).first;
    } catch (const std::bad_alloc&) {
        return StartFailed(kOutOfMemory);
    }
    const WatchId id = next_++;
    Watch& w = entry->second;

    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);

    w.job.reset(CreateJobObjectW(nullptr, nullptr));
    if (w.job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_BREAKAWAY_OK;
        SetInformationJobObject(w.job.get(), JobObjectExtendedLimitInformation, &limits,
                                sizeof limits);
    }

    PROCESS_INFORMATION pi{};
    const DWORD flags = w.job ? CREATE_SUSPENDED : 0;
    if (!calls_.createProcess(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                              nullptr, &si, &pi)) {
        const DWORD error = GetLastError();
        watches_.erase(entry);
        if (error == kErrorElevationRequired)
            return kNeedsElevation;
        return StartFailed(WinExecReason(error));
    }
    w.process.reset(pi.hProcess);
    const win32::UniqueHandle thread(pi.hThread);
    if (w.job && !AssignProcessToJobObject(w.job.get(), w.process.get())) {
        // Older systems refuse a job for a process that already runs in one.
        w.job.reset();
    }
    if ((flags & CREATE_SUSPENDED) && calls_.resumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        // A program left suspended would never run nor end: it goes, and nothing has started.
        const DWORD error = GetLastError();
        TerminateProcess(w.process.get(), ERROR_PROCESS_ABORTED);
        WaitForSingleObject(w.process.get(), 5000);
        watches_.erase(entry);
        return StartFailed(WinExecReason(error));
    }
    watch = id;
    return kStarted;
}

// The shell's start of the same command line: with no verb, Windows shows its consent prompt
// for a program that asks for elevation and starts it elevated. The command line is taken
// apart as CreateProcess would have read it, so the same program gets the same parameters.
StartResult ProcessesWin32::StartElevatedWatched(std::string_view commandLine, int show,
                                                 WatchId& watch) noexcept {
    if (HasNul(commandLine))
        return StartFailed(ERROR_FILE_NOT_FOUND);
    std::map<WatchId, Watch>::iterator entry;
    CommandLineParts parts;
    std::optional<std::wstring> file;
    std::optional<std::wstring> parameters;
    try {
        parts = SplitCommandLine(commandLine, FindProgram);
        file = Utf8ToWide(parts.file);
        parameters = Utf8ToWide(parts.parameters);
        if (!file || !parameters)
            return StartFailed(kErrorNoUnicodeTranslation);
        entry = watches_.try_emplace(next_).first;
    } catch (const std::bad_alloc&) {
        return StartFailed(kOutOfMemory);
    }
    if (parts.file.empty()) {
        watches_.erase(entry);
        return StartFailed(ERROR_FILE_NOT_FOUND);
    }
    const WatchId id = next_++;

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // The process handle to wait on; no message box of the shell's own (a failed start is not
    // reported, as for a plain start); done before the call returns.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.hwnd = GetActiveWindow();  // the consent prompt comes up for the dialog that asked
    info.lpVerb = nullptr;
    info.lpFile = file->c_str();
    info.lpParameters = parameters->empty() ? nullptr : parameters->c_str();
    info.nShow = show;
    if (!calls_.shellExecuteEx(&info)) {
        const DWORD error = GetLastError();
        watches_.erase(entry);
        if (error == kErrorCancelled)
            return kDeclined;
        return StartFailed(WinExecReason(error));
    }
    Watch& w = entry->second;
    w.process.reset(info.hProcess);
    // Handed to a program that was already running (or opened without a process of its own):
    // there is nothing to wait for.
    w.startedEnded = !w.process;
    watch = id;
    return kStarted;
}

ProcessesWin32::Watch* ProcessesWin32::Find(WatchId id) noexcept {
    auto it = watches_.find(id);
    return it == watches_.end() ? nullptr : &it->second;
}

bool ProcessesWin32::JobEmpty(const Watch& w) noexcept {
    if (!w.job)
        return true;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
    if (!QueryInformationJobObject(w.job.get(), JobObjectBasicAccountingInformation, &info,
                                   sizeof info, nullptr)) {
        return true;
    }
    return info.ActiveProcesses == 0;
}

WatchEvent ProcessesWin32::Wait(WatchId id, std::uint32_t timeoutMs) noexcept {
    Watch* w = Find(id);
    if (w == nullptr)
        return WatchEvent::Failed;
    if (w->startedEnded && JobEmpty(*w))
        return WatchEvent::AllEnded;

    // Messages already in the queue count too (MWMO_INPUTAVAILABLE), not only new ones.
    const DWORD handles = w->startedEnded ? 0 : 1;
    HANDLE process = w->process.get();
    const DWORD r =
        MsgWaitForMultipleObjectsEx(handles, &process, timeoutMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (handles == 1 && r == WAIT_OBJECT_0) {
        w->startedEnded = true;
        // Without a job nothing tells whether what it started still runs.
        if (!w->job)
            return WatchEvent::StartedEnded;
        return JobEmpty(*w) ? WatchEvent::AllEnded : WatchEvent::StartedEnded;
    }
    if (r == WAIT_OBJECT_0 + handles)
        return WatchEvent::Messages;
    if (r == WAIT_FAILED)
        return WatchEvent::Failed;
    if (w->startedEnded && JobEmpty(*w))
        return WatchEvent::AllEnded;
    return WatchEvent::TimedOut;
}

bool ProcessesWin32::StartedRunning(WatchId id) noexcept {
    Watch* w = Find(id);
    if (w == nullptr)
        return false;
    if (!w->startedEnded && WaitForSingleObject(w->process.get(), 0) == WAIT_OBJECT_0) {
        w->startedEnded = true;
    }
    return !w->startedEnded;
}

bool ProcessesWin32::WatchesDescendants(WatchId id) noexcept {
    Watch* w = Find(id);
    return w != nullptr && static_cast<bool>(w->job);
}

void ProcessesWin32::EndWatch(WatchId id) noexcept {
    watches_.erase(id);
}

}  // namespace vorlane::platform
