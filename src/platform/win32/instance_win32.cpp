#include "platform/win32/instance_win32.h"

namespace vorlane::win32 {

InstanceMarker::InstanceMarker(const char* name) noexcept
    : mutex_(CreateMutexA(nullptr, FALSE, name)) {
    TryOwn();
}

InstanceMarker::~InstanceMarker() {
    if (owned_)
        ReleaseMutex(mutex_.get());
}

// A zero wait takes a free mutex; WAIT_ABANDONED means its owner ended without releasing it,
// which for us is just as free. Asked again by the owner, the wait would count a second
// ownership, so the owner does not ask.
bool InstanceMarker::TryOwn() noexcept {
    if (owned_ || !mutex_)
        return owned_;
    const DWORD result = WaitForSingleObject(mutex_.get(), 0);
    owned_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    return owned_;
}

bool InstanceMarker::AnotherRunning() noexcept {
    if (!mutex_)
        return false;
    return !TryOwn();
}

}  // namespace vorlane::win32
