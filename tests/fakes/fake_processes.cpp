/*
 * Plays process starts and waits from a script. A successful start makes a new watch the current
 * one, and each wait on it takes the next scripted event. An event that reports the started
 * process or all of them ended sets a flag that StartedRunning reads, and the next successful
 * start clears it.
 */
#include "fakes/fake_processes.h"

#include <new>

#include "fakes/utf8_text.h"
#include <gtest/gtest.h>

namespace vorlane::fakes {

using platform::StartResult;
using platform::WatchEvent;

void FakeProcesses::Script(std::vector<WatchEvent> events) {
    script_.assign(events.begin(), events.end());
}

StartResult FakeProcesses::Start(std::string_view commandLine, int show, bool elevated,
                                 StartResult result, platform::WatchId& watch) noexcept {
    // Recorded before any check, so refused starts are listed too.
    try {
        starts_.push_back(StartCall{std::string(commandLine), show, elevated});
    } catch (const std::bad_alloc&) {
        return platform::StartFailed(0);  // WinExec's "out of memory"
    }
    if (!IsUtf8(commandLine))
        return platform::StartFailed(platform::kErrorNoUnicodeTranslation);
    // On a failed start `watch` is left as it was and no watch is opened.
    if (!result.started())
        return result;
    current_ = next_++;
    watch = current_;
    currentElevated_ = elevated;
    startedEnded_ = false;
    ++openWatches_;
    return result;
}

StartResult FakeProcesses::StartWatched(std::string_view commandLine, int show,
                                        platform::WatchId& watch) noexcept {
    return Start(commandLine, show, false, startResult_, watch);
}

StartResult FakeProcesses::StartElevatedWatched(std::string_view commandLine, int show,
                                                platform::WatchId& watch) noexcept {
    return Start(commandLine, show, true, elevatedResult_, watch);
}

WatchEvent FakeProcesses::Wait(platform::WatchId watch, std::uint32_t timeoutMs) noexcept {
    if (!Known(watch))
        return WatchEvent::Failed;
    // Taken before the push, so the first wait is number 0.
    const int number = static_cast<int>(waitTimeouts_.size());
    try {
        waitTimeouts_.push_back(timeoutMs);
    } catch (const std::bad_alloc&) {
        return WatchEvent::Failed;
    }
    // Runs before the script is looked at, so a hook that calls Script decides the event of this
    // very wait.
    if (beforeWait_)
        beforeWait_(number);
    WatchEvent event = WatchEvent::Failed;
    if (script_.empty()) {
        ranOut_ = true;
        // Marks the test as failed without stopping it; the caller gets Failed.
        ADD_FAILURE() << "wait " << number << " on a watch past the end of the fake's script";
    } else {
        event = script_.front();
        script_.pop_front();
    }
    if (event == WatchEvent::StartedEnded || event == WatchEvent::AllEnded)
        startedEnded_ = true;
    return event;
}

bool FakeProcesses::StartedRunning(platform::WatchId watch) noexcept {
    return Known(watch) && !startedEnded_;
}

// An elevated start answers false even when watchesDescendants_ is set.
bool FakeProcesses::WatchesDescendants(platform::WatchId watch) noexcept {
    return Known(watch) && watchesDescendants_ && !currentElevated_;
}

// A watch that is not known changes neither count.
void FakeProcesses::EndWatch(platform::WatchId watch) noexcept {
    if (!Known(watch))
        return;
    current_ = 0;
    ++endedWatches_;
    --openWatches_;
}

}  // namespace vorlane::fakes
