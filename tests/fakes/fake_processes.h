// A process port that starts nothing: it records each start and answers each wait with the next
// event of a script, so a test decides when the "uninstaller" ends, when messages arrive and
// whether what it started is watched too.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/processes.h"

namespace vorlane::fakes {

struct StartCall {
    std::string commandLine;
    int show = 0;
    bool elevated = false;
};

class FakeProcesses : public platform::Processes {
public:
    // The answer to the next plain starts (kStarted unless set). kNeedsElevation plays a
    // program whose manifest asks for elevation.
    void SetStartResult(platform::StartResult result) { startResult_ = result; }
    // The answer to the next elevated starts (kStarted unless set); kDeclined plays a user who
    // says no to the consent prompt.
    void SetElevatedStartResult(platform::StartResult result) { elevatedResult_ = result; }
    // False: as where the platform refuses the job object. An elevated start never watches
    // what it starts, whatever is set here.
    void SetWatchesDescendants(bool watches) { watchesDescendants_ = watches; }
    // The answers of the next waits, in order. A wait past the end of the script fails the
    // running test: the real program would still be running, so no answer of the fake can stand
    // for it. That wait answers Failed, so that the code under test stops instead of hanging.
    void Script(std::vector<platform::WatchEvent> events);
    // Runs before each wait answers, with the wait's number counted from 0.
    void BeforeWait(std::function<void(int)> action) { beforeWait_ = std::move(action); }

    // Plain and elevated starts, in the order they were asked for.
    const std::vector<StartCall>& starts() const { return starts_; }
    const std::vector<std::uint32_t>& waitTimeouts() const { return waitTimeouts_; }
    int endedWatches() const { return endedWatches_; }
    int openWatches() const { return openWatches_; }
    bool scriptRanOut() const { return ranOut_; }

    platform::StartResult StartWatched(std::string_view commandLine, int show,
                                       platform::WatchId& watch) noexcept override;
    platform::StartResult StartElevatedWatched(std::string_view commandLine, int show,
                                               platform::WatchId& watch) noexcept override;
    platform::WatchEvent Wait(platform::WatchId watch, std::uint32_t timeoutMs) noexcept override;
    bool StartedRunning(platform::WatchId watch) noexcept override;
    bool WatchesDescendants(platform::WatchId watch) noexcept override;
    void EndWatch(platform::WatchId watch) noexcept override;

private:
    bool Known(platform::WatchId watch) const { return watch != 0 && watch == current_; }
    platform::StartResult Start(std::string_view commandLine, int show, bool elevated,
                                platform::StartResult result, platform::WatchId& watch) noexcept;

    platform::StartResult startResult_ = platform::kStarted;
    platform::StartResult elevatedResult_ = platform::kStarted;
    bool watchesDescendants_ = true;
    bool currentElevated_ = false;
    std::deque<platform::WatchEvent> script_;
    std::function<void(int)> beforeWait_;
    std::vector<StartCall> starts_;
    std::vector<std::uint32_t> waitTimeouts_;
    platform::WatchId current_ = 0;
    platform::WatchId next_ = 1;
    bool startedEnded_ = false;
    int endedWatches_ = 0;
    int openWatches_ = 0;
    bool ranOut_ = false;
};

}  // namespace vorlane::fakes
