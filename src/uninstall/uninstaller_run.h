// Running a program's uninstaller and waiting for it while the window keeps working: the start
// is WinExec's (the command line unchanged, shown normally), the wait is on the process that
// this start created and, where the platform allows, on every process it starts in turn. An
// uninstaller that asks for elevation is started again through the shell, which asks the user's
// consent; only its own process can then be waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/processes.h"

namespace vorlane::uninstall {

// Handles the window messages that are waiting. Returns false when the program is asked to end
// (WM_QUIT): the wait then stops at once, and the pump leaves the request for the main loop.
using MessagePump = std::function<bool()>;
// True once the program's Uninstall key has gone from the registry.
using KeyGoneCheck = std::function<bool()>;

enum class RunOutcome {
    NotStarted,    // the start failed, or the user declined the elevation: nothing runs
    Ended,         // the uninstaller and whatever it started have ended
    EndedKeyGone,  // the uninstaller ended and its program's key is gone; helpers may still run
    StartedEnded,  // the uninstaller ended; what it started could not be watched
    Quit,          // the program is ending; the uninstaller may still run
    WatchFailed,   // the platform could no longer watch the start
};

struct RunReport {
    RunOutcome outcome = RunOutcome::NotStarted;
    platform::StartResult start;  // the last start's result: the elevated one where it was tried
    bool elevated = false;        // the plain start asked for elevation; the shell was asked
    int pumps = 0;                // times the messages were handed to the pump
    int waits = 0;                // times the port was asked to wait
};

// How often, once the uninstaller itself has ended, the wait looks at the key while helpers
// that it started still run. The wait sleeps in between: no processor time is spent.
inline constexpr std::uint32_t kKeyCheckIntervalMs = 250;
// Before that, the wait sleeps until the uninstaller ends or a message arrives; this bound only
// guards against a platform that misses an event.
inline constexpr std::uint32_t kStartedWaitMs = 1000;

// Starts `commandLine` and returns when the uninstaller has ended as RunOutcome describes,
// handing window messages to `pump` as they arrive.
RunReport RunUninstaller(platform::Processes& processes, std::string_view commandLine,
                         const MessagePump& pump, const KeyGoneCheck& keyGone);

}  // namespace vorlane::uninstall
