// The single-instance marker against Wine's named mutexes. Ownership of a mutex belongs to a
// thread, so a second thread of this test stands in for another copy of the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/win32/instance_win32.h"

namespace vorlane::win32 {
namespace {

// A name of this test run's own, so no running program or parallel test shares the mutex.
std::string MarkerName(const char* test) {
    return std::string("VorlaneTest.") + test + "." + std::to_string(GetCurrentProcessId());
}

// Another copy of the program: a thread of its own that runs what it is given, one job at a
// time, while the caller waits.
class OtherCopy {
public:
    OtherCopy() : thread_([this] { Loop(); }) {}
    ~OtherCopy() {
        Do([this] { done_ = true; });
        thread_.join();
    }

    void Do(std::function<void()> job) {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !job_; });
    }

private:
    void Loop() {
        while (!done_) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return static_cast<bool>(job_); });
            job_();
            job_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool done_ = false;
    std::thread thread_;
};

TEST(InstanceMarkerWin32, TheFirstCopyOwnsItAndTheNextTakesOverWhenItQuits) {
    const std::string name = MarkerName("TakeOver");
    auto first = std::make_unique<InstanceMarker>(name.c_str());
    EXPECT_FALSE(first->AnotherRunning());

    OtherCopy other;
    std::unique_ptr<InstanceMarker> second;
    bool seen = false;
    other.Do([&] {
        second = std::make_unique<InstanceMarker>(name.c_str());
        seen = second->AnotherRunning();
    });
    EXPECT_TRUE(seen) << "a copy started while another runs must see it";
    // Asked again while the first still runs: still second, and the first still first.
    other.Do([&] { seen = second->AnotherRunning(); });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(first->AnotherRunning());

    first.reset();  // the first copy quits
    other.Do([&] { seen = second->AnotherRunning(); });
    EXPECT_FALSE(seen) << "the copy that stayed is the first now";
    other.Do([&] { seen = second->AnotherRunning(); });
    EXPECT_FALSE(seen);

    // A copy started now sees the one that took over, until that one quits too.
    InstanceMarker third(name.c_str());
    EXPECT_TRUE(third.AnotherRunning());
    other.Do([&] { second.reset(); });
    EXPECT_FALSE(third.AnotherRunning());
}

TEST(InstanceMarkerWin32, ACopyThatEndedWithoutLettingGoCountsAsGone) {
    const std::string name = MarkerName("Abandoned");
    HANDLE crashed = nullptr;
    {
        // A copy that crashed: it owned the mutex and its thread ended without releasing it.
        OtherCopy other;
        other.Do([&] {
            crashed = CreateMutexW(nullptr, FALSE, std::wstring(name.begin(), name.end()).c_str());
            WaitForSingleObject(crashed, 0);
        });
        InstanceMarker meanwhile(name.c_str());
        EXPECT_TRUE(meanwhile.AnotherRunning());
    }
    ASSERT_NE(crashed, nullptr);
    InstanceMarker next(name.c_str());
    EXPECT_FALSE(next.AnotherRunning());
    CloseHandle(crashed);
}

TEST(InstanceMarkerWin32, TheOwnerAskingOftenStillLetsGoOnce) {
    const std::string name = MarkerName("AskedOften");
    auto first = std::make_unique<InstanceMarker>(name.c_str());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(first->AnotherRunning());
    first.reset();

    OtherCopy other;
    bool seen = true;
    other.Do([&] {
        InstanceMarker next(name.c_str());
        seen = next.AnotherRunning();
    });
    EXPECT_FALSE(seen) << "the first copy's ownership outlived it";
}

}  // namespace
}  // namespace vorlane::win32
