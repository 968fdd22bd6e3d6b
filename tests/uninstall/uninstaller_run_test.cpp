#include "uninstall/uninstaller_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_processes.h"

namespace vorlane::uninstall {
namespace {

using fakes::FakeProcesses;
using platform::kStarted;
using platform::StartFailed;
using platform::StartResult;
using platform::WatchEvent;

TEST(RunUninstaller, EndsAsTheWatchReports) {
    using E = WatchEvent;
    struct Case {
        const char* name;
        StartResult start;
        bool descendants;
        std::vector<E> script;
        int keyGoneFromCheck;  // the key is gone from this check on (-1: never)
        bool pumpQuits;
        RunOutcome outcome;
        int pumps;
    } const kCases[] = {
        {"start fails", StartFailed(2), true, {}, -1, false, RunOutcome::NotStarted, 0},
        {"messages, then all ended",
         kStarted,
         true,
         {E::Messages, E::Messages, E::AllEnded},
         -1,
         false,
         RunOutcome::Ended,
         2},
        {"no job object: the started one ends it",
         kStarted,
         false,
         {E::TimedOut, E::StartedEnded},
         -1,
         false,
         RunOutcome::StartedEnded,
         0},
        {"helpers run on, then the key goes",
         kStarted,
         true,
         {E::StartedEnded, E::TimedOut, E::TimedOut, E::TimedOut},
         2,
         false,
         RunOutcome::EndedKeyGone,
         0},
        {"helpers run on, key stays until they end",
         kStarted,
         true,
         {E::StartedEnded, E::TimedOut, E::Messages, E::AllEnded},
         -1,
         false,
         RunOutcome::Ended,
         1},
        {"key gone while the uninstaller still runs",
         kStarted,
         true,
         {E::TimedOut, E::TimedOut, E::AllEnded},
         0,
         false,
         RunOutcome::Ended,
         0},
        {"the program is asked to end",
         kStarted,
         true,
         {E::Messages, E::AllEnded},
         -1,
         true,
         RunOutcome::Quit,
         1},
        {"the watch fails", kStarted, true, {E::Failed}, -1, false, RunOutcome::WatchFailed, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeProcesses processes;
        processes.SetStartResult(c.start);
        processes.SetWatchesDescendants(c.descendants);
        processes.Script(c.script);
        int checks = 0;
        const RunReport report = RunUninstaller(
            processes, "\"C:\\Program Files\\App\\unins000.exe\" /x %TEMP%",
            [&] { return !c.pumpQuits; },
            [&] { return c.keyGoneFromCheck >= 0 && checks++ >= c.keyGoneFromCheck; });
        EXPECT_EQ(report.outcome, c.outcome);
        EXPECT_EQ(report.pumps, c.pumps);
        EXPECT_EQ(report.start, c.start);
        EXPECT_FALSE(report.elevated);
        EXPECT_FALSE(processes.scriptRanOut());
        // Started once, exactly as stored, shown normally; the watch is always given back.
        ASSERT_EQ(processes.starts().size(), 1u);
        EXPECT_EQ(processes.starts()[0].commandLine,
                  "\"C:\\Program Files\\App\\unins000.exe\" /x %TEMP%");
        EXPECT_EQ(processes.starts()[0].show, 1);
        EXPECT_FALSE(processes.starts()[0].elevated);
        EXPECT_EQ(processes.openWatches(), 0);
    }
}

// Under UAC an uninstaller whose manifest asks for elevation cannot be started plainly (740):
// the same command line goes to the shell, which asks the user. Its process is waited for like
// any other, but alone: an elevated process cannot join our job.
TEST(RunUninstaller, UninstallerAskingForElevationStartsThroughTheConsentPrompt) {
    using E = WatchEvent;
    struct Case {
        const char* name;
        StartResult elevatedStart;
        std::vector<E> script;
        bool pumpQuits;
        RunOutcome outcome;
        int pumps;
        int waits;
    } const kCases[] = {
        {"consent given: waited for, messages pumped",
         kStarted,
         {E::Messages, E::TimedOut, E::Messages, E::StartedEnded},
         false,
         RunOutcome::StartedEnded,
         2,
         4},
        {"consent given, the program is asked to end",
         kStarted,
         {E::Messages},
         true,
         RunOutcome::Quit,
         1,
         1},
        {"the user declines", platform::kDeclined, {}, false, RunOutcome::NotStarted, 0, 0},
        {"the shell cannot find it either",
         StartFailed(2),
         {},
         false,
         RunOutcome::NotStarted,
         0,
         0},
    };
    const std::string line = "\"C:\\Program Files\\App\\unins000.exe\" /x";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeProcesses processes;
        processes.SetStartResult(platform::kNeedsElevation);
        processes.SetElevatedStartResult(c.elevatedStart);
        processes.Script(c.script);
        const RunReport report = RunUninstaller(
            processes, line, [&] { return !c.pumpQuits; }, [] { return false; });
        EXPECT_EQ(report.outcome, c.outcome);
        EXPECT_EQ(report.pumps, c.pumps);
        EXPECT_EQ(report.waits, c.waits);
        EXPECT_TRUE(report.elevated);
        EXPECT_EQ(report.start, c.elevatedStart);
        EXPECT_FALSE(processes.scriptRanOut());
        // The plain start, then the same command line elevated, both shown normally.
        ASSERT_EQ(processes.starts().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(processes.starts()[i].commandLine, line);
            EXPECT_EQ(processes.starts()[i].show, 1);
            EXPECT_EQ(processes.starts()[i].elevated, i == 1);
        }
        EXPECT_EQ(processes.openWatches(), 0);
    }
}

// No wait may return at once by design: a zero timeout would make the loop spin. While the
// uninstaller runs, a wait lasts a second; after it ended, the key is looked at four times a
// second.
TEST(RunUninstaller, EveryWaitSleepsAndTheKeyIsCheckedOftenOnceTheUninstallerEnded) {
    FakeProcesses processes;
    using E = WatchEvent;
    processes.Script({E::TimedOut, E::Messages, E::StartedEnded, E::TimedOut, E::AllEnded});
    const RunReport report = RunUninstaller(
        processes, "u.exe", [] { return true; }, [] { return false; });
    EXPECT_EQ(report.outcome, RunOutcome::Ended);
    EXPECT_EQ(report.waits, 5);
    const std::vector<std::uint32_t> expected = {1000, 1000, 1000, 250, 250};
    EXPECT_EQ(processes.waitTimeouts(), expected);
}

}  // namespace
}  // namespace vorlane::uninstall
