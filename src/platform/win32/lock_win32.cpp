/*
 * Takes locks by name and keeps them until they are released or the object goes. Acquire has
 * CreateSharedMutex make or open the mutex, waits for it, and on success moves the handle into
 * `held_`, where Release and the destructor find it.
 */
#include "platform/win32/lock_win32.h"

#include <windows.h>

#include <sddl.h>

#include <new>

#include "platform/win32/wide.h"

namespace vorlane::platform {

namespace {

// Whoever makes the mutex first (an administrator's window, say), every user of the machine may
// wait for it and release it: otherwise a standard user's window could not take the lock at all.
HANDLE CreateSharedMutex(const std::wstring& name) noexcept {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    // The mask is SYNCHRONIZE plus MUTEX_MODIFY_STATE, granted to everyone. If the conversion
    // fails, the mutex gets the default security.
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x00100001;;;WD)",
                                                             SDDL_REVISION_1, &descriptor,
                                                             nullptr)) {
        attributes.lpSecurityDescriptor = descriptor;
    }
    HANDLE mutex =
        CreateMutexW(descriptor ? &attributes : nullptr, FALSE, name.c_str());
    // CreateMutexW asks for full access to a mutex that exists, more than the descriptor grants.
    // Opening it with just the two rights needed can still succeed.
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED) {
        mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name.c_str());
    }
    if (descriptor) {
        LocalFree(descriptor);
    }
    return mutex;
}

}  // namespace

NamedLockWin32::~NamedLockWin32() {
    // Runs before `held_` closes the handles, as closing a handle does not give up ownership.
    for (auto& [name, mutex] : held_) {
        ReleaseMutex(mutex.get());
    }
}

Status NamedLockWin32::Acquire(std::string_view name, std::uint32_t timeoutMs) noexcept {
    try {
        // A backslash would be read as a namespace separator. A name already held is refused
        // because its thread's second wait would succeed at once and need a second release.
        if (name.empty() || name.find('\\') != std::string_view::npos ||
            held_.find(name) != held_.end()) {
            return kErrorInvalidParameter;
        }
        const auto wide = Utf8ToWide(name);
        if (!wide) {
            return kErrorNoUnicodeTranslation;
        }
        win32::UniqueHandle mutex(CreateSharedMutex(L"Global\\" + *wide));
        if (!mutex) {
            return static_cast<Status>(GetLastError());
        }
        switch (WaitForSingleObject(mutex.get(), timeoutMs)) {
            case WAIT_OBJECT_0:
            // The previous owner ended without releasing; ownership passes all the same, and the
            // caller is not told.
            case WAIT_ABANDONED:
                held_.emplace(std::string(name), std::move(mutex));
                return kOk;
            case WAIT_TIMEOUT:
                return kErrorWaitTimeout;
            default:
                return static_cast<Status>(GetLastError());
        }
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

void NamedLockWin32::Release(std::string_view name) noexcept {
    const auto it = held_.find(name);
    if (it == held_.end()) {
        return;
    }
    // Released while the map still has the handle open; erasing the entry then closes it.
    ReleaseMutex(it->second.get());
    held_.erase(it);
}

}  // namespace vorlane::platform
