// A folder of the test's own under GetTempPathW, removed with everything in it (hidden,
// read-only and system files included) when the test is done.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

#include "platform/win32/wide.h"

namespace vorlane::testing_win32 {

class ScratchFolder {
public:
    explicit ScratchFolder(const char* purpose) {
        static std::atomic<unsigned> counter{0};
        wchar_t temp[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
        path_ = platform::Narrow(std::wstring_view(temp, length)) + "vorlane-" + purpose + "-" +
                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        const std::wstring wide = platform::Widen(path_);
        RemoveTree(wide);
        CreateDirectoryW(wide.c_str(), nullptr);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { RemoveTree(platform::Widen(path_)); }

    // UTF-8, as the ports take it.
    const std::string& path() const { return path_; }

private:
    // Through the Unicode calls, so that a name outside the code page goes as itself.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") {
                    continue;
                }
                const std::wstring path = folder + L"\\" + name;
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(path);
                } else {
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW(folder.c_str());
    }

    std::string path_;
};

}  // namespace vorlane::testing_win32
