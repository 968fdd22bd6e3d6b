// A lock held across processes and sessions, known by name: what the startup manager holds while
// it reads its record files again, merges and rewrites them, so that two manager windows (of two
// users' sessions, say) never interleave those steps and neither loses what the other wrote.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

// WAIT_TIMEOUT: another holder kept the lock for the whole wait.
inline constexpr Status kErrorWaitTimeout = 258;

class NamedLock {
public:
    virtual ~NamedLock() = default;
    // Waits up to `timeoutMs` for the lock called `name` (one plain name, no backslash). kOk
    // when it is held; a holder that ended without releasing it does not keep it. Taking a
    // lock this object already holds is refused with kErrorInvalidParameter.
    virtual Status Acquire(std::string_view name, std::uint32_t timeoutMs) noexcept = 0;
    // Gives the lock up; nothing happens for a lock this object does not hold.
    virtual void Release(std::string_view name) noexcept = 0;
};

// Holds a lock for a scope: released on leaving it, only when it was taken.
class ScopedLock {
public:
    ScopedLock(NamedLock* lock, std::string_view name, std::uint32_t timeoutMs) noexcept
        : lock_(lock), name_(name) {
        status_ = lock_ ? lock_->Acquire(name_, timeoutMs) : kOk;
    }
    ~ScopedLock() {
        if (lock_ && status_ == kOk) {
            lock_->Release(name_);
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

    Status status() const noexcept { return status_; }

private:
    NamedLock* lock_;
    std::string_view name_;
    Status status_ = kOk;
};

}  // namespace vorlane::platform
