/*
 * Runs programs through the process port and checks which events their watches report, and in what
 * order. Each test gets a fresh world from the fixture, asks it for command lines, starts them
 * with StartWatched, then calls Wait directly or lets WaitUntilAllEnded condense a long poll into
 * a short list of events. A start that later checks build on is ASSERTed, since without a live
 * watch each wait would only answer Failed.
 */
#include "contract/processes_contract.h"

#include <vector>

namespace vorlane::contract {
namespace {

using platform::StartOutcome;
using platform::WatchEvent;
using platform::WatchId;

constexpr int kShowNormal = 1;

// What the waits of one watch answered, in order, with repeats of TimedOut folded into one.
// Stops at AllEnded or Failed, or after `maxWaits` waits of `timeoutMs`.
struct Waited {
    std::vector<WatchEvent> events;
    int waits = 0;
    bool runningAfterStartedEnded = false;
};

Waited WaitUntilAllEnded(ProcessesWorld& world, WatchId watch, std::uint32_t timeoutMs,
                         int maxWaits) {
    Waited log;
    for (; log.waits < maxWaits; ++log.waits) {
        const WatchEvent event = world.processes().Wait(watch, timeoutMs);
        // A TimedOut is dropped only when the entry before it is a TimedOut too. Other events are
        // kept each time, so two Messages in a row stay two entries.
        if (log.events.empty() || event != WatchEvent::TimedOut ||
            log.events.back() != WatchEvent::TimedOut) {
            log.events.push_back(event);
        }
        if (event == WatchEvent::Messages) {
            // An untaken message would make the next Wait answer Messages at once and use up
            // maxWaits without any time passing.
            world.TakeMessages();
        }
        if (event == WatchEvent::StartedEnded) {
            // Asked right at the event, while a copy may still run, so the answer speaks of the
            // started program and not of its descendants.
            log.runningAfterStartedEnded = world.processes().StartedRunning(watch);
        }
        if (event == WatchEvent::AllEnded || event == WatchEvent::Failed) {
            // The break skips the loop's own increment, so the last wait is counted here:
            // TimedOut, TimedOut, AllEnded gives 3 waits and two events.
            ++log.waits;
            break;
        }
    }
    return log;
}

TEST_P(ProcessesContract, AStartThatFailsGivesWinExecsReasonAndNoWatch) {
    // Any nonzero start value serves: a failed start that wrote even 0 would show.
    WatchId watch = 77;
    const platform::StartResult result =
        processes().StartWatched(world().Missing(), kShowNormal, watch);
    EXPECT_EQ(result.outcome, StartOutcome::Failed);
    EXPECT_EQ(result.code, 2u) << "file not found";
    EXPECT_EQ(watch, 77u) << "a failed start leaves the watch alone";
    EXPECT_EQ(processes().Wait(watch, 10), WatchEvent::Failed);
}

TEST_P(ProcessesContract, AProgramIsWatchedWhileItRunsAndTheWatchEndsWithIt) {
    WatchId watch = 0;
    ASSERT_EQ(processes().StartWatched(world().Sleeper(800), kShowNormal, watch),
              platform::kStarted);
    ASSERT_NE(watch, 0u);
    EXPECT_TRUE(processes().StartedRunning(watch));
    EXPECT_TRUE(processes().WatchesDescendants(watch));
    // Far sooner than the program ends: the wait says so, and the program still runs.
    EXPECT_EQ(processes().Wait(watch, 20), WatchEvent::TimedOut);
    EXPECT_TRUE(processes().StartedRunning(watch));

    // 400 waits of 100 ms bound the poll at about 40 s, so a watch that never ends fails the test
    // and does not hang it.
    const Waited log = WaitUntilAllEnded(world(), watch, 100, 400);
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), WatchEvent::AllEnded);
    EXPECT_EQ(log.events.front(), WatchEvent::TimedOut) << "it ran on after the first wait";
    EXPECT_FALSE(processes().StartedRunning(watch));
    processes().EndWatch(watch);
}

TEST_P(ProcessesContract, AProgramThatHandsOverToACopyIsWaitedForUntilTheCopyEnds) {
    WatchId watch = 0;
    ASSERT_EQ(processes().StartWatched(world().SelfCopier(1500), kShowNormal, watch),
              platform::kStarted);
    ASSERT_TRUE(processes().WatchesDescendants(watch));
    const Waited log = WaitUntilAllEnded(world(), watch, 100, 400);
    // The started one ends first, while its copy runs on; only then has everything ended.
    const std::vector<WatchEvent> expected = {WatchEvent::StartedEnded, WatchEvent::TimedOut,
                                              WatchEvent::AllEnded};
    // Guards the end() - 3 below. Only the last three events are compared, because a TimedOut may
    // come before the first program ends.
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(std::vector<WatchEvent>(log.events.end() - 3, log.events.end()), expected);
    EXPECT_FALSE(log.runningAfterStartedEnded);
    EXPECT_GE(log.waits, 10) << "a 1.5 s copy outlasts ten 100 ms waits";
    processes().EndWatch(watch);
}

TEST_P(ProcessesContract, AWaitHandsOverAsSoonAsAWindowMessageWaits) {
    WatchId watch = 0;
    ASSERT_EQ(processes().StartWatched(world().Sleeper(3000), kShowNormal, watch),
              platform::kStarted);
    world().PostMessageToSelf();
    // The limit lies below the sleeper's 3000 ms, so the message is the only event that can come
    // in time.
    EXPECT_EQ(processes().Wait(watch, 2000), WatchEvent::Messages);
    EXPECT_TRUE(processes().StartedRunning(watch));
    world().TakeMessages();
    EXPECT_EQ(processes().Wait(watch, 20), WatchEvent::TimedOut);
    processes().EndWatch(watch);
}

TEST_P(ProcessesContract, AnEndedOrUnknownWatchAnswersNothingButFailed) {
    EXPECT_EQ(processes().Wait(0, 10), WatchEvent::Failed);
    EXPECT_FALSE(processes().StartedRunning(0));
    EXPECT_FALSE(processes().WatchesDescendants(0));
    processes().EndWatch(0);

    WatchId watch = 0;
    ASSERT_EQ(processes().StartWatched(world().Sleeper(3000), kShowNormal, watch),
              platform::kStarted);
    processes().EndWatch(watch);
    EXPECT_EQ(processes().Wait(watch, 10), WatchEvent::Failed);
    EXPECT_FALSE(processes().StartedRunning(watch));
    EXPECT_FALSE(processes().WatchesDescendants(watch));
    processes().EndWatch(watch);
}

}  // namespace
}  // namespace vorlane::contract
