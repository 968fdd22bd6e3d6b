// The folder purge of a 20,000-file tree in 40 folders, log rows included, beside
// `cmd /c rd /s /q`, a bare DeleteFileA walk and the least safe walk of the same tree, in the
// same run. Each gets its own copy of the tree, made before any clock starts, and the walks
// take turns in four rounds of a quarter of the tree.
//
// The least safe walk: under Wine a Unix symbolic link to a file shows as an ordinary file and
// DeleteFileA on it deletes its target, so a walk that must leave targets outside the tree alone
// opens each file without following links, reads back where the handle really is (one path
// query per file) and deletes through the handle. The bare walk does not, and is not safe.
// Goal: at most 1.2 times the least safe walk, the floor that a safe purge stands on. The ratios
// to the bare walk and to rd are shown beside it without a goal: the bare walk is not safe, and
// Wine's rd (a process start and a command interpreter's walk) is slow enough to flatter anything.
//
// Each walk is measured in wall time and in processor time: the walking process's own (for rd,
// cmd's) plus its wineserver's, read from Linux's /proc through drive Z: (the server opens files
// for its processes, so Z:\proc\self is the server; VORLANE_WINESERVER_PID names another). The
// goals are judged on processor time: on a machine whose cores are shared, wall time mostly
// measures what the other users of the machine do, while the processor time of a walk and of
// the server that serves it is the walk's own cost.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/wide.h"

namespace {

constexpr int kFolders = 40;
constexpr int kRounds = 4;
constexpr int kFilesPerFolder = 500;

// A file of Linux's /proc, read whole through drive Z:.
std::optional<std::string> ReadProcFile(const std::string& pid, const char* name) {
    const std::string path = "Z:\\proc\\" + pid + "\\" + name;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

// User and system time of a Unix process in seconds: fields 14 and 15 of its stat line, in
// ticks of 1/100 s, after the command name in parentheses.
std::optional<double> UnixProcessorSeconds(const std::string& pid) {
    const std::optional<std::string> stat = ReadProcFile(pid, "stat");
    const std::size_t close = stat ? stat->rfind(')') : std::string::npos;
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    unsigned long long user = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) {
            user = std::strtoull(field.c_str(), nullptr, 10);
        } else if (number == 15) {
            return static_cast<double>(user + std::strtoull(field.c_str(), nullptr, 10)) / 100.0;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Wineserver() {
    if (const char* given = std::getenv("VORLANE_WINESERVER_PID")) {
        return std::string(given);
    }
    const std::optional<std::string> self = ReadProcFile("self", "stat");
    const std::optional<std::string> comm =
        self ? ReadProcFile(self->substr(0, self->find(' ')), "comm") : std::nullopt;
    if (!comm || comm->rfind("wineserver", 0) != 0) {
        return std::nullopt;
    }
    return self->substr(0, self->find(' '));
}

double ProcessSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    auto seconds = [](FILETIME t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime) /
               1e7;
    };
    return seconds(kernel) + seconds(user);
}

// One walk's cost: wall seconds, and processor seconds of the walker and of the server.
struct Cost {
    double wall = 0;
    double processor = 0;
};

bool MakeTree(const std::string& root, int folders) {
    if (!CreateDirectoryA(root.c_str(), nullptr)) {
        return false;
    }
    const std::string bytes(100, 'x');
    for (int f = 0; f < folders; ++f) {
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

// Where an open handle really is, within its volume.
bool WhereOpened(HANDLE handle, std::wstring& path) {
    alignas(FILE_NAME_INFO) unsigned char buffer[sizeof(FILE_NAME_INFO) + 1024 * sizeof(wchar_t)];
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer);
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, sizeof buffer)) {
        return false;
    }
    path.assign(name->FileName, name->FileNameLength / sizeof(wchar_t));
    return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Through the Unicode calls, as the purge: an ANSI listing turns names outside the code page
// into look-alikes, which no safe walk can act on.
int SafeWalk(const std::wstring& folder) {
    int deleted = 0;
    std::vector<std::wstring> subfolders;
    std::wstring folderFinal;
    {
        const HANDLE handle =
            CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return 0;
        }
        const bool known = WhereOpened(handle, folderFinal);
        CloseHandle(handle);
        if (!known) {
            return 0;
        }
    }
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (name != L"." && name != L"..") {
                    subfolders.push_back(folder + L"\\" + name);
                }
                continue;
            }
            const HANDLE file = CreateFileW((folder + L"\\" + name).c_str(),
                                            DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                continue;
            }
            std::wstring final;
            if (WhereOpened(file, final) && final == folderFinal + L"\\" + name) {
                FILE_DISPOSITION_INFO disposition{};
                disposition.DeleteFile = TRUE;
                if (SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                               sizeof disposition)) {
                    ++deleted;
                }
            }
            CloseHandle(file);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    for (const std::wstring& sub : subfolders) {
        deleted += SafeWalk(sub);
        RemoveDirectoryW(sub.c_str());
    }
    return deleted;
}

// The processor seconds cmd spent, or a negative number when it did not start.
double RunRd(const std::string& root) {
    std::string command = "cmd /c rd /s /q \"" + root + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const double seconds = ProcessSeconds(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return seconds;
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
    const std::optional<std::string> server = Wineserver();
    if (!server || !UnixProcessorSeconds(*server)) {
        std::printf("purge: the wineserver's processor time cannot be read (Z:\\proc); name it in "
                    "VORLANE_WINESERVER_PID\n");
        return 2;
    }
    // Measures one walk; `own` gives the walker's processor seconds when it is another process.
    auto measure = [&](auto&& walk) {
        Cost cost;
        const double serverBefore = UnixProcessorSeconds(*server).value_or(0);
        const double selfBefore = ProcessSeconds(GetCurrentProcess());
        const auto start = std::chrono::steady_clock::now();
        const double other = walk();
        cost.wall = Seconds(start);
        cost.processor = (ProcessSeconds(GetCurrentProcess()) - selfBefore) + other +
                         (UnixProcessorSeconds(*server).value_or(0) - serverBefore);
        return cost;
    };

    vorlane::platform::FilesWin32 files;
    vorlane::cleaners::FolderPurge purge(files, vorlane::cleaners::PurgeGuard{});
    vorlane::cleaners::CleanLog log;
    vorlane::cleaners::CleanRun run(log);
    Cost purgeCost, bareCost, safeCost, rdCost;
    int bareDeleted = 0;
    int safeDeleted = 0;
    bool rdRan = true;
    auto add = [](Cost& sum, const Cost& one) {
        sum.wall += one.wall;
        sum.processor += one.processor;
    };
    // In rounds of a quarter of the tree each, the four walks in a rotating order: whatever the
    // machine or the file system does meanwhile (other users, write-back of the new trees) falls
    // on every walk alike.
    std::printf("four walks of %d files in %d folders, in %d rounds\n", kFolders * kFilesPerFolder,
                kFolders, kRounds);
    std::fflush(stdout);
    for (int round = 0; round < kRounds; ++round) {
        const std::string tag = base + "-" + std::to_string(round);
        const std::string trees[4] = {tag + "-purge", tag + "-bare", tag + "-safe", tag + "-rd"};
        for (const std::string& tree : trees) {
            if (!MakeTree(tree, kFolders / kRounds)) {
                std::printf("purge: could not make the trees (error %lu)\n", GetLastError());
                return 2;
            }
        }
        for (int step = 0; step < 4; ++step) {
            switch ((round + step) % 4) {
                case 0:
                    add(purgeCost, measure([&] {
                            purge.Clear(trees[0], run);
                            return 0.0;
                        }));
                    RemoveDirectoryA(trees[0].c_str());  // the purge keeps its top folder
                    break;
                case 1:
                    add(bareCost, measure([&] {
                            bareDeleted += BareWalk(trees[1]);
                            return 0.0;
                        }));
                    RemoveDirectoryA(trees[1].c_str());
                    break;
                case 2: {
                    const std::wstring safeTree = vorlane::platform::Widen(trees[2]);
                    add(safeCost, measure([&] {
                            safeDeleted += SafeWalk(safeTree);
                            return 0.0;
                        }));
                    RemoveDirectoryA(trees[2].c_str());
                    break;
                }
                default:
                    add(rdCost, measure([&] {
                            const double seconds = RunRd(trees[3]);
                            rdRan = rdRan && seconds >= 0;
                            return seconds > 0 ? seconds : 0.0;
                        }));
                    break;
            }
        }
    }

    std::printf("                        wall      processor (walker + wineserver)\n");
    std::printf("purge:                %7.2f s  %7.2f s   %zu log rows\n", purgeCost.wall,
                purgeCost.processor, log.Rows().size());
    std::printf("bare DeleteFileA walk:%7.2f s  %7.2f s   %d files\n", bareCost.wall,
                bareCost.processor, bareDeleted);
    std::printf("least safe walk:      %7.2f s  %7.2f s   %d files\n", safeCost.wall,
                safeCost.processor, safeDeleted);
    std::printf("cmd /c rd /s /q:      %7.2f s  %7.2f s%s\n", rdCost.wall, rdCost.processor,
                rdRan ? "" : "   (did not start)");
    const int all = kFolders * kFilesPerFolder;
    const bool complete = log.Rows().size() == static_cast<std::size_t>(all) &&
                          bareDeleted == all && safeDeleted == all;
    if (!complete || !rdRan || bareCost.processor <= 0 || safeCost.processor <= 0 ||
        rdCost.processor <= 0) {
        std::printf("purge: the purge or a reference did not do the whole tree\n");
        return 2;
    }
    std::printf("wall-time ratios: purge/bare %.2f, purge/least safe %.2f, purge/rd %.3f\n",
                purgeCost.wall / bareCost.wall, purgeCost.wall / safeCost.wall,
                purgeCost.wall / rdCost.wall);
    std::printf("purge to bare DeleteFileA walk: %.2f (no goal: that walk deletes link targets)\n",
                purgeCost.processor / bareCost.processor);
    std::printf("least safe walk to bare walk: %.2f\n", safeCost.processor / bareCost.processor);
    std::printf("purge to rd /s /q: %.3f (no goal: a reference that flatters)\n",
                purgeCost.processor / rdCost.processor);
    const double toSafe = purgeCost.processor / safeCost.processor;
    const bool safeOk = toSafe <= 1.2;
    std::printf("purge: %.2f (goal 1.2) %s\n", toSafe, safeOk ? "ok" : "MISSED");
    return safeOk ? 0 : 1;
}
