// Ending the user's session: the shutdown privilege of the program's own process token, and the
// request to Windows to log off, shut down or restart. The Win32 adapter calls advapi32 and
// ExitWindowsEx; the fake records what was asked, since the real call ends every process of the
// session (under Wine: of the prefix).
#pragma once

#include <cstdint>

#include "platform/status.h"

namespace vorlane::platform {

// ExitWindowsEx flags as Windows spells them.
inline constexpr std::uint32_t kEwxLogOff = 0x00;
inline constexpr std::uint32_t kEwxShutdown = 0x01;
inline constexpr std::uint32_t kEwxReboot = 0x02;
inline constexpr std::uint32_t kEwxForce = 0x04;
inline constexpr std::uint32_t kEwxPowerOff = 0x08;
inline constexpr std::uint32_t kEwxForceIfHung = 0x10;

class Session {
public:
    virtual ~Session() = default;

    // OpenProcessToken on the current process (TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY),
    // LookupPrivilegeValueW(local system, "SeShutdownPrivilege"), then AdjustTokenPrivileges
    // enabling that one privilege. kOk when all three succeeded, else the Win32 code of the
    // first that failed (AdjustTokenPrivileges "succeeds" with ERROR_NOT_ALL_ASSIGNED when the
    // token lacks the privilege: that code is given too).
    virtual Status EnableShutdownPrivilege() noexcept = 0;
    // ExitWindowsEx(flags, reason). kOk when Windows took the request; the session then ends
    // as Windows carries it out, after this call has returned.
    virtual Status EndSession(std::uint32_t flags, std::uint32_t reason) noexcept = 0;
};

}  // namespace vorlane::platform
