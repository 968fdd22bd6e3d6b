// Named locks as Windows mutexes in the global namespace, so that every session of the machine
// shares them. A mutex belongs to the thread that waited for it: acquire and release on one.
#pragma once

#include <map>
#include <string>

#include "platform/lock.h"
#include "platform/win32/handles.h"

namespace vorlane::platform {

class NamedLockWin32 final : public NamedLock {
public:
    NamedLockWin32() = default;
    NamedLockWin32(const NamedLockWin32&) = delete;
    NamedLockWin32& operator=(const NamedLockWin32&) = delete;
    ~NamedLockWin32() override;

    Status Acquire(std::string_view name, std::uint32_t timeoutMs) noexcept override;
    void Release(std::string_view name) noexcept override;

private:
    std::map<std::string, win32::UniqueHandle, std::less<>> held_;
};

}  // namespace vorlane::platform
