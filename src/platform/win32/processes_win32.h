// Processes through kernel32: a start as WinExec makes it, watched through a job object so that
// the programs it starts are waited for too.
#pragma once

#include <windows.h>

#include <map>

#include "platform/processes.h"

namespace vorlane::platform {

class ProcessesWin32 final : public Processes {
public:
    ProcessesWin32() = default;
    ~ProcessesWin32() override;
    ProcessesWin32(const ProcessesWin32&) = delete;
    ProcessesWin32& operator=(const ProcessesWin32&) = delete;

    std::uint32_t StartWatched(std::string_view commandLine, int show,
                               WatchId& watch) noexcept override;
    WatchEvent Wait(WatchId watch, std::uint32_t timeoutMs) noexcept override;
    bool StartedRunning(WatchId watch) noexcept override;
    bool WatchesDescendants(WatchId watch) noexcept override;
    void EndWatch(WatchId watch) noexcept override;

private:
    struct Watch {
        HANDLE process = nullptr;
        HANDLE job = nullptr;  // null where the platform refused the job object
        bool startedEnded = false;
    };

    Watch* Find(WatchId id) noexcept;
    static bool JobEmpty(const Watch& w) noexcept;

    std::map<WatchId, Watch> watches_;
    WatchId next_ = 1;
};

}  // namespace vorlane::platform
