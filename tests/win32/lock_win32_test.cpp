// The named lock on the real platform: held by one thread, another waits and is refused until
// it is released; a holder that ends without releasing does not keep it.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/lock_win32.h"

namespace vorlane::platform {
namespace {

// Each test its own name: ctest runs them side by side, in processes of their own, and the
// names are machine-wide.
Status AcquireOnOtherThread(const char* name, std::uint32_t timeoutMs) {
    Status status = kErrorInvalidHandle;
    std::thread([&] {
        NamedLockWin32 lock;
        status = lock.Acquire(name, timeoutMs);
        lock.Release(name);
    }).join();
    return status;
}

TEST(NamedLockWin32, AnotherHolderWaitsUntilItIsReleased) {
    constexpr char kName[] = "Vorlane.Test.Lock.Waits";
    NamedLockWin32 lock;
    ASSERT_EQ(lock.Acquire(kName, 0), kOk);
    EXPECT_EQ(lock.Acquire(kName, 0), kErrorInvalidParameter) << "taken twice";
    EXPECT_EQ(AcquireOnOtherThread(kName, 50), kErrorWaitTimeout);
    lock.Release(kName);
    EXPECT_EQ(AcquireOnOtherThread(kName, 0), kOk);
    lock.Release(kName);  // not held: nothing happens
}

TEST(NamedLockWin32, AHolderThatEndedWithoutReleasingDoesNotKeepIt) {
    // The holding thread ends with the lock held, as a process that crashed would: the mutex is
    // abandoned.
    constexpr char kName[] = "Vorlane.Test.Lock.Abandoned";
    NamedLockWin32 crashed;
    Status status = kErrorInvalidHandle;
    std::thread([&] { status = crashed.Acquire(kName, 0); }).join();
    ASSERT_EQ(status, kOk);
    NamedLockWin32 lock;
    EXPECT_EQ(lock.Acquire(kName, 1000), kOk);
    lock.Release(kName);
}

TEST(NamedLockWin32, ANameThatIsNoPlainNameIsRefused) {
    NamedLockWin32 lock;
    EXPECT_EQ(lock.Acquire("", 0), kErrorInvalidParameter);
    EXPECT_EQ(lock.Acquire("Global\\Other", 0), kErrorInvalidParameter);
    EXPECT_EQ(lock.Acquire("\xC3", 0), kErrorNoUnicodeTranslation);
}

}  // namespace
}  // namespace vorlane::platform
