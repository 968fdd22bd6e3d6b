#include "platform/win32/instance_win32.h"

#include <optional>
#include <string>

#include "platform/win32/wide.h"

namespace vorlane::win32 {

namespace {

// A name that is not UTF-8 makes no mutex: the copy goes on as if alone, as when none can be
// made.
HANDLE NamedMutex(const char* name) noexcept {
    try {
        const std::optional<std::wstring> wide = platform::Utf8ToWide(name);
        return wide ? CreateMutexW(nullptr, FALSE, wide->c_str()) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

InstanceMarker::InstanceMarker(const char* name) noexcept : mutex_(NamedMutex(name)) {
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
