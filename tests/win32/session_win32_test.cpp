// The session port's privilege step on the real token. Ending the session is never asked for
// here: under Wine it ends every process of the prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/session_win32.h"

namespace vorlane::platform {
namespace {

bool ShutdownPrivilegeEnabled() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    const win32::UniqueHandle owner(token);
    LUID shutdown{};
    if (!LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &shutdown)) {
        return false;
    }
    DWORD size = 0;
    GetTokenInformation(owner.get(), TokenPrivileges, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (!GetTokenInformation(owner.get(), TokenPrivileges, buffer.data(), size, &size)) {
        return false;
    }
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& entry = privileges->Privileges[i];
        if (entry.Luid.LowPart == shutdown.LowPart && entry.Luid.HighPart == shutdown.HighPart) {
            return (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    return false;
}

TEST(SessionWin32, EnablesTheShutdownPrivilegeOfTheProcessToken) {
    SessionWin32 session;
    ASSERT_EQ(session.EnableShutdownPrivilege(), kOk);
    EXPECT_TRUE(ShutdownPrivilegeEnabled());
    EXPECT_EQ(session.EnableShutdownPrivilege(), kOk);  // already enabled: still fine
}

}  // namespace
}  // namespace vorlane::platform
