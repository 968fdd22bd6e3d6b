// Starting a program and watching it until it, and whatever it started, has ended, while the
// GUI keeps handling its messages.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

// What a wait on a watched start reports.
enum class WatchEvent {
    Messages,      // window messages are waiting for the caller's pump
    StartedEnded,  // the started process has ended; programs it started may still run
    AllEnded,      // the started process and every process it started have ended
    TimedOut,      // the timeout passed and nothing of the above happened
    Failed,        // nothing can be watched (an unknown or closed watch)
};

using WatchId = std::uint32_t;

// CreateProcess refuses a program whose manifest asks for elevation with this error (UAC).
inline constexpr std::uint32_t kErrorElevationRequired = 740;
// The user declined the system's consent prompt.
inline constexpr std::uint32_t kErrorCancelled = 1223;

enum class StartOutcome {
    Started,         // running and watched
    Failed,          // nothing started; `code` says why, as WinExec would
    NeedsElevation,  // nothing started: the program asks for elevation (StartElevatedWatched)
    Declined,        // nothing started: the user declined the consent prompt
};

struct StartResult {
    StartOutcome outcome = StartOutcome::Failed;
    // Started: 33, as WinExec returns for a started program. Failed: WinExec's reason, below 32
    // (0 out of memory, 2 file not found, 3 path not found, 11 bad format, ...), or
    // kErrorNoUnicodeTranslation for a command line that is not UTF-8.
    // NeedsElevation: kErrorElevationRequired. Declined: kErrorCancelled.
    std::uint32_t code = 0;

    bool started() const noexcept { return outcome == StartOutcome::Started; }
    bool operator==(const StartResult&) const = default;
};

inline constexpr StartResult kStarted{StartOutcome::Started, 33};
inline constexpr StartResult kNeedsElevation{StartOutcome::NeedsElevation, kErrorElevationRequired};
inline constexpr StartResult kDeclined{StartOutcome::Declined, kErrorCancelled};
inline constexpr StartResult StartFailed(std::uint32_t reason) noexcept {
    return StartResult{StartOutcome::Failed, reason};
}

class Processes {
public:
    virtual ~Processes() = default;

    // Starts `commandLine` (UTF-8) as WinExec does (the command line unchanged, the first window
    // shown with `show`) and begins watching it and what it starts. On success `watch` names the
    // watch; close it with EndWatch. A program that asks for elevation is not started:
    // NeedsElevation.
    virtual StartResult StartWatched(std::string_view commandLine, int show,
                                     WatchId& watch) noexcept = 0;
    // Starts the same command line through the shell, which shows the system's consent prompt
    // and runs the program elevated. Only the started process is watched: an elevated process
    // cannot join a job of ours (WatchesDescendants is false). Declined when the user says no.
    virtual StartResult StartElevatedWatched(std::string_view commandLine, int show,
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

// ---- the shell's view of a command line ---------------------------------------------------

// A command line as the program to start and its parameters (ShellExecuteEx takes them apart).
struct CommandLineParts {
    std::string file;
    std::string parameters;
    bool operator==(const CommandLineParts&) const = default;
};

// Finds the program that a candidate names, as CreateProcess looks for it (".exe" added when the
// name has no extension; the folders CreateProcess searches): its path, or nothing.
using ProgramFinder = std::function<std::optional<std::string>(const std::string& candidate)>;

// Splits a command line the way CreateProcess reads one without an application name: blanks
// before it are skipped; a quoted start names the program up to the closing quote; otherwise
// the program is the shortest run of blank-separated words that names an existing program
// (for C:\Program Files\App\uninst.exe /S first C:\Program, then the whole path), else the
// first word. The parameters are the rest, without the blanks before them. The program is given
// as `find` found it.
CommandLineParts SplitCommandLine(std::string_view commandLine, const ProgramFinder& find);

}  // namespace vorlane::platform
