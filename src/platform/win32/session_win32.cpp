/*
 * Enables the shutdown privilege in the process's own token and asks Windows to end the session,
 * giving both outcomes as a Status. The privilege stays enabled in the token after the call, so a
 * caller whose EndSession needs it enables it once beforehand; EndSession does not do so itself.
 */
#include "platform/win32/session_win32.h"

#include <windows.h>

#include "platform/win32/handles.h"

namespace vorlane::platform {
namespace {

// A failed call that left no error code must not come out as kOk, so 0 becomes ERROR_GEN_FAILURE.
Status LastError() noexcept {
    const DWORD error = GetLastError();
    return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
}

}  // namespace

Status SessionWin32::EnableShutdownPrivilege() noexcept {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return LastError();
    }
    const win32::UniqueHandle owner(token);
    LUID shutdown{};
    if (!LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &shutdown)) {
        return LastError();
    }
    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Luid = shutdown;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    TOKEN_PRIVILEGES previous{};
    DWORD previousLength = 0;
    // Room for one previous entry is enough, since only one privilege is changed.
    if (!AdjustTokenPrivileges(owner.get(), FALSE, &wanted, sizeof previous, &previous,
                               &previousLength)) {
        return LastError();
    }
    // Success with ERROR_NOT_ALL_ASSIGNED means the token does not hold the privilege at all.
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? kOk : static_cast<Status>(error);
}

Status SessionWin32::EndSession(std::uint32_t flags, std::uint32_t reason) noexcept {
    return ExitWindowsEx(flags, reason) ? kOk : LastError();
}

}  // namespace vorlane::platform
