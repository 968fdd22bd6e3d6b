// The folder purge of a 20,000-file tree in 40 folders, log rows included, beside
// `cmd /c rd /s /q` and a bare DeleteFileA walk of the same tree, in the same run. Each of the
// three gets its own copy of the tree, made before any clock starts.
// Goals: at most 0.2 times rd, at most 1.2 times the bare walk.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"
#include "platform/win32/files_win32.h"

namespace {

constexpr int kFolders = 40;
constexpr int kFilesPerFolder = 500;

bool MakeTree(const std::string& root) {
    if (!CreateDirectoryA(root.c_str(), nullptr)) {
        return false;
    }
    const std::string bytes(100, 'x');
    for (int f = 0; f < kFolders; ++f) {
        const std::string folder = root + "\\folder" + std::to_string(f);
        if (!CreateDirectoryA(folder.c_str(), nullptr)) {
            return false;
        }
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::string path = folder + "\\file" + std::to_string(i) + ".tmp";
            const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_ARCHIVE, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                return false;
            }
            DWORD written = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    return true;
}

// The least a purge can do: list each folder, delete each file, remove the emptied folders.
int BareWalk(const std::string& folder) {
    int deleted = 0;
    std::vector<std::string> subfolders;
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (name != "." && name != "..") {
                    subfolders.push_back(folder + "\\" + name);
                }
            } else if (DeleteFileA((folder + "\\" + name).c_str())) {
                ++deleted;
            }
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    for (const std::string& sub : subfolders) {
        deleted += BareWalk(sub);
        RemoveDirectoryA(sub.c_str());
    }
    return deleted;
}

bool RunRd(const std::string& root) {
    std::string command = "cmd /c rd /s /q \"" + root + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        return false;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    const std::string base =
        std::string(temp, length) + "vorlane-purge-bench-" + std::to_string(GetCurrentProcessId());
    const std::string purgeTree = base + "-purge";
    const std::string bareTree = base + "-bare";
    const std::string rdTree = base + "-rd";
    std::printf("making three trees of %d files in %d folders\n", kFolders * kFilesPerFolder,
                kFolders);
    if (!MakeTree(purgeTree) || !MakeTree(bareTree) || !MakeTree(rdTree)) {
        std::printf("purge: could not make the trees (error %lu)\n", GetLastError());
        return 2;
    }

    vorlane::platform::FilesWin32 files;
    vorlane::cleaners::FolderPurge purge(files, vorlane::cleaners::PurgeGuard{});
    vorlane::cleaners::CleanLog log;
    vorlane::cleaners::CleanRun run(log);
    auto start = std::chrono::steady_clock::now();
    purge.Clear(purgeTree, run);
    const double purgeSeconds = Seconds(start);
    RemoveDirectoryA(purgeTree.c_str());  // the purge keeps its top folder

    start = std::chrono::steady_clock::now();
    const int bareDeleted = BareWalk(bareTree);
    const double bareSeconds = Seconds(start);
    RemoveDirectoryA(bareTree.c_str());

    start = std::chrono::steady_clock::now();
    const bool rdRan = RunRd(rdTree);
    const double rdSeconds = Seconds(start);

    std::printf("purge: %.2f s, %zu log rows\n", purgeSeconds, log.Rows().size());
    std::printf("bare DeleteFileA walk: %.2f s, %d files\n", bareSeconds, bareDeleted);
    std::printf("cmd /c rd /s /q: %.2f s%s\n", rdSeconds, rdRan ? "" : " (did not start)");
    const bool complete = log.Rows().size() == static_cast<std::size_t>(kFolders * kFilesPerFolder);
    if (!complete || !rdRan) {
        std::printf("purge: the purge or the reference did not do the whole tree\n");
        return 2;
    }
    const double toRd = purgeSeconds / rdSeconds;
    const double toBare = purgeSeconds / bareSeconds;
    const bool rdOk = toRd <= 0.2;
    const bool bareOk = toBare <= 1.2;
    std::printf("purge to rd /s /q: %.3f (goal 0.2) %s\n", toRd, rdOk ? "ok" : "MISSED");
    std::printf("purge: %.2f (goal 1.2) %s\n", toBare, bareOk ? "ok" : "MISSED");
    return rdOk && bareOk ? 0 : 1;
}
