#include "uninstall/uninstaller_run.h"

#include "platform/shell.h"

namespace vorlane::uninstall {

using platform::WatchEvent;

namespace {

// Ends the watch however the wait leaves the loop.
class WatchGuard {
public:
    WatchGuard(platform::Processes& processes, platform::WatchId watch) noexcept
        : processes_(processes), watch_(watch) {}
    ~WatchGuard() { processes_.EndWatch(watch_); }
    WatchGuard(const WatchGuard&) = delete;
    WatchGuard& operator=(const WatchGuard&) = delete;

private:
    platform::Processes& processes_;
    platform::WatchId watch_;
};

}  // namespace

RunReport RunUninstaller(platform::Processes& processes, std::string_view commandLine,
                         const MessagePump& pump, const KeyGoneCheck& keyGone) {
    RunReport report;
    platform::WatchId watch = 0;
    report.start = processes.StartWatched(commandLine, platform::kShowNormal, watch);
    if (report.start.outcome == platform::StartOutcome::NeedsElevation) {
        // Under UAC CreateProcess refuses such a program; the shell starts it after the
        // consent prompt. A user who declines has started nothing.
        report.elevated = true;
        report.start = processes.StartElevatedWatched(commandLine, platform::kShowNormal, watch);
    }
    if (!report.start.started()) {
        report.outcome = RunOutcome::NotStarted;
        return report;
    }
    WatchGuard guard(processes, watch);
    bool startedEnded = false;
    for (;;) {
        ++report.waits;
        const WatchEvent event =
            processes.Wait(watch, startedEnded ? kKeyCheckIntervalMs : kStartedWaitMs);
        switch (event) {
            case WatchEvent::Messages:
                ++report.pumps;
                if (pump && !pump()) {
                    report.outcome = RunOutcome::Quit;
                    return report;
                }
                break;
            case WatchEvent::AllEnded:
                report.outcome = RunOutcome::Ended;
                return report;
            case WatchEvent::Failed:
                report.outcome = RunOutcome::WatchFailed;
                return report;
            case WatchEvent::StartedEnded:
                startedEnded = true;
                if (!processes.WatchesDescendants(watch)) {
                    report.outcome = RunOutcome::StartedEnded;
                    return report;
                }
                break;
            case WatchEvent::TimedOut:
                // A missed end shows here rather than holding the wait for ever.
                if (!startedEnded && !processes.StartedRunning(watch)) {
                    startedEnded = true;
                    if (!processes.WatchesDescendants(watch)) {
                        report.outcome = RunOutcome::StartedEnded;
                        return report;
                    }
                }
                break;
        }
        // A program started by the uninstaller (a browser showing a farewell page, say) may
        // run on for hours; once the uninstaller has ended and taken its key, it is done.
        if (startedEnded && keyGone && keyGone()) {
            report.outcome = RunOutcome::EndedKeyGone;
            return report;
        }
    }
}

}  // namespace vorlane::uninstall
