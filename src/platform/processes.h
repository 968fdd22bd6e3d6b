// Starting a program and watching it until it, and whatever it started, has ended, while the
// GUI keeps handling its messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

// What a wait on a watched start reports.
enum class WatchEvent {
    Messages,       // window messages are waiting for the caller's pump
    StartedEnded,   // the started process has ended; programs it started may still run
    AllEnded,       // the started process and every process it started have ended
    TimedOut,       // the timeout passed and nothing of the above happened
    Failed,         // nothing can be watched (an unknown or closed watch)
};

using WatchId = std::uint32_t;

class Processes {
public:
    virtual ~Processes() = default;

    // Starts `commandLine` as WinExec does (the command line unchanged, the first window shown
    // with `show`) and begins watching it. Returns WinExec's result: greater than 31 when the
    // program started, otherwise the reason (2 file not found, 3 path not found, ...). On
    // success `watch` names the watch; close it with EndWatch.
    virtual std::uint32_t StartWatched(std::string_view commandLine, int show,
                                       WatchId& watch) noexcept = 0;
    // Waits up to `timeoutMs` for one of the events. Returns Messages as soon as the calling
    // thread has window messages to handle; the caller pumps them and waits again.
    virtual WatchEvent Wait(WatchId watch, std::uint32_t timeoutMs) noexcept = 0;
    // True while the started process itself runs.
    virtual bool StartedRunning(WatchId watch) noexcept = 0;
    // True when the programs that the started one starts are watched too (a job object);
    // false when only the started process can be watched.
    virtual bool WatchesDescendants(WatchId watch) noexcept = 0;
    // Stops watching; the programs go on running.
    virtual void EndWatch(WatchId watch) noexcept = 0;
};

}  // namespace vorlane::platform
