// The fake process port under the processes contract. The world plays the programs on a clock
// of its own: each wait moves the clock on by its timeout, or to the moment something ends, and
// answers as a real wait would at that moment. The fake decides itself what it answers for an
// unknown or ended watch and whether the started program still runs.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "contract/processes_contract.h"
#include "fakes/fake_processes.h"

namespace vorlane::contract {
namespace {

using platform::WatchEvent;

class FakeProcessesWorld : public ProcessesWorld {
public:
    FakeProcessesWorld() {
        processes_.BeforeWait([this](int) { processes_.Script({Next()}); });
    }
    platform::Processes& processes() override { return processes_; }
    std::string Sleeper(int ms) override { return Program("sleeper", ms, ms); }
    std::string SelfCopier(int ms) override { return Program("self_copier", 30, 30 + ms); }
    std::string Missing() override {
        processes_.SetStartResult(platform::StartFailed(2));
        return "C:\\Programs\\no-such-uninstaller.exe";
    }
    void PostMessageToSelf() override { messageWaiting_ = true; }
    void TakeMessages() override { messageWaiting_ = false; }

private:
    std::string Program(const char* name, int startedEndsAt, int allEndAt) {
        processes_.SetStartResult(platform::kStarted);
        startedEndsAt_ = now_ + startedEndsAt;
        allEndAt_ = now_ + allEndAt;
        startedEndReported_ = false;
        return std::string("C:\\Programs\\") + name + ".exe " + std::to_string(allEndAt);
    }

    WatchEvent Next() {
        if (messageWaiting_) {
            return WatchEvent::Messages;
        }
        const int timeout = static_cast<int>(processes_.waitTimeouts().back());
        const bool copyOutlives = allEndAt_ > startedEndsAt_;
        if (copyOutlives && !startedEndReported_ && now_ + timeout >= startedEndsAt_) {
            now_ = std::max(now_, startedEndsAt_);
            startedEndReported_ = true;
            return WatchEvent::StartedEnded;
        }
        if (now_ + timeout >= allEndAt_) {
            now_ = std::max(now_, allEndAt_);
            return WatchEvent::AllEnded;
        }
        now_ += timeout;
        return WatchEvent::TimedOut;
    }

    fakes::FakeProcesses processes_;
    int now_ = 0;
    int startedEndsAt_ = 0;
    int allEndAt_ = 0;
    bool startedEndReported_ = false;
    bool messageWaiting_ = false;
};

INSTANTIATE_TEST_SUITE_P(Fake, ProcessesContract,
                         ::testing::Values(ProcessesWorldMaker{
                             "Fake", [] { return std::make_unique<FakeProcessesWorld>(); }}),
                         ProcessesWorldName());

}  // namespace
}  // namespace vorlane::contract

namespace vorlane::fakes {
namespace {

// A wait that the script does not answer would, on the real platform, find the program still
// running: the fake cannot answer for it, so the test that asked fails.
TEST(FakeProcesses, AWaitPastTheScriptFailsTheTest) {
    FakeProcesses processes;
    platform::WatchId watch = 0;
    ASSERT_EQ(processes.StartWatched("u.exe", 1, watch), platform::kStarted);
    processes.Script({platform::WatchEvent::TimedOut});
    EXPECT_EQ(processes.Wait(watch, 100), platform::WatchEvent::TimedOut);
    platform::WatchEvent past = platform::WatchEvent::AllEnded;
    EXPECT_NONFATAL_FAILURE(past = processes.Wait(watch, 100),
                            "past the end of the fake's script");
    EXPECT_EQ(past, platform::WatchEvent::Failed);
    EXPECT_TRUE(processes.scriptRanOut());
    EXPECT_TRUE(processes.StartedRunning(watch)) << "nothing ended";
    processes.EndWatch(watch);
}

}  // namespace
}  // namespace vorlane::fakes
