// A folder of the test's own under GetTempPathA, removed with everything in it (hidden,
// read-only and system files included) when the test is done.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace vorlane::testing_win32 {

class ScratchFolder {
public:
    explicit ScratchFolder(const char* purpose) {
        static std::atomic<unsigned> counter{0};
        char temp[MAX_PATH + 1];
        const DWORD length = GetTempPathA(sizeof temp, temp);
        path_ = std::string(temp, length) + "vorlane-" + purpose + "-" +
                std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
        RemoveTree(path_);
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() { RemoveTree(path_); }

    const std::string& path() const { return path_; }

private:
    static void RemoveTree(const std::string& folder) {
        WIN32_FIND_DATAA data;
        const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = data.cFileName;
                if (name == "." || name == "..") {
                    continue;
                }
                const std::string path = folder + "\\" + name;
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(path);
                } else {
                    DeleteFileA(path.c_str());
                }
            } while (FindNextFileA(find, &data));
            FindClose(find);
        }
        SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryA(folder.c_str());
    }

    std::string path_;
};

}  // namespace vorlane::testing_win32
