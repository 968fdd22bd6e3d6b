#include "fakes/fake_processes.h"

namespace vorlane::fakes {

using platform::WatchEvent;

void FakeProcesses::Script(std::vector<WatchEvent> events) {
    script_.assign(events.begin(), events.end());
}

std::uint32_t FakeProcesses::StartWatched(std::string_view commandLine, int show,
                                          platform::WatchId& watch) noexcept {
    starts_.push_back(StartCall{std::string(commandLine), show});
    if (startResult_ < 32)
        return startResult_;
    current_ = next_++;
    watch = current_;
    startedEnded_ = false;
    ++openWatches_;
    return startResult_;
}

WatchEvent FakeProcesses::Wait(platform::WatchId watch, std::uint32_t timeoutMs) noexcept {
    if (!Known(watch))
        return WatchEvent::Failed;
    const int number = static_cast<int>(waitTimeouts_.size());
    waitTimeouts_.push_back(timeoutMs);
    if (beforeWait_)
        beforeWait_(number);
    WatchEvent event = WatchEvent::AllEnded;
    if (script_.empty()) {
        ranOut_ = true;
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

bool FakeProcesses::WatchesDescendants(platform::WatchId watch) noexcept {
    return Known(watch) && watchesDescendants_;
}

void FakeProcesses::EndWatch(platform::WatchId watch) noexcept {
    if (!Known(watch))
        return;
    current_ = 0;
    ++endedWatches_;
    --openWatches_;
}

}  // namespace vorlane::fakes
