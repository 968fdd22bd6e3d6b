// Where the small stand-in programs are: built beside this test program.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/wide.h"

namespace vorlane::contract {

// The folder of this test program, with its closing backslash.
inline std::string OwnFolder() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = platform::Narrow(std::wstring_view(self, length));
    path.erase(path.find_last_of('\\') + 1);
    return path;
}

}  // namespace vorlane::contract
