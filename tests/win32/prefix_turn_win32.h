// Tests that share one part of the test prefix (its Run keys and record files, its Uninstall
// keys) run side by side under ctest, each in a process of its own: they take turns, by a
// mutex of the prefix named for that part, held from SetUp to TearDown. An abandoned one, left
// by a test that crashed, passes on.
#pragma once

#include <windows.h>

namespace vorlane::contract {

// The Uninstall keys of every view and of the user: the tests that seed programs there, and
// the one that counts every listed program.
inline constexpr wchar_t kUninstallKeysTurn[] = L"VorlaneUninstallKeysTests";

class PrefixTurn {
public:
    // Waits for the turn (at most two minutes, within ctest's time for a test).
    explicit PrefixTurn(const wchar_t* name) noexcept : mutex_(CreateMutexW(nullptr, FALSE, name)) {
        if (mutex_ == nullptr)
            return;
        const DWORD waited = WaitForSingleObject(mutex_, 120000);
        held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
    ~PrefixTurn() {
        if (held_)
            ReleaseMutex(mutex_);
        if (mutex_ != nullptr)
            CloseHandle(mutex_);
    }
    PrefixTurn(const PrefixTurn&) = delete;
    PrefixTurn& operator=(const PrefixTurn&) = delete;

    bool held() const noexcept { return held_; }

private:
    HANDLE mutex_;
    bool held_ = false;
};

}  // namespace vorlane::contract
