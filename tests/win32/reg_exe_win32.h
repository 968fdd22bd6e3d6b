// Wine's own reg.exe, run in a process of its own: the independent reader (and importer) of the
// registry that the Wine tests check Vorlane against.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace vorlane::testing_win32 {

// Runs `reg.exe ARGUMENTS` and waits for it (at most a minute); its exit code, 1 when it could
// not be started.
inline DWORD RunRegExe(const std::wstring& arguments) {
    std::wstring command = L"reg.exe " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &process)) {
        ADD_FAILURE() << "reg.exe did not start: " << GetLastError();
        return 1;
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace vorlane::testing_win32
