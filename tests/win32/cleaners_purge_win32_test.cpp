// The folder purge on Wine's real file system: attributes, files held open, links made from the
// Unix side, names outside the ANSI code page, paths past MAX_PATH, and the command line's temp
// task. What a tree holds before and after is read with the test's own Unicode calls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/services.h"
#include "cleaners/folder_purge.h"
#include "cli/cli_runner.h"
#include "language/language.h"
#include "platform/console.h"
#include "platform/win32/browser_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/session_win32.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text_codec_win32.h"
#include "platform/win32/wide.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::cleaners {
namespace {

using testing_win32::ScratchFolder;

void Put(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, "data", 4, &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Wine's own answer to "where is this on the Unix side".
std::string UnixPath(const std::string& windowsPath) {
    using Convert = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (convert == nullptr) {
        return {};
    }
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = convert(wide.c_str());
    if (unix == nullptr) {
        return {};
    }
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Starts a Unix program: Wine runs a file that is no Windows program as a Unix process, but
// hands back no handle to wait on (and Wine 8's CreateSymbolicLinkA reports success and makes
// nothing). So the caller waits for what the program makes or removes.
bool RunUnix(const std::string& commandLine) {
    std::string command = commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool WaitUntil(const std::string& path, bool present) {
    for (int i = 0; i < 100; ++i) {
        if (Exists(path) == present) {
            return true;
        }
        Sleep(50);
    }
    return false;
}

std::vector<std::string> Sorted(std::vector<std::string> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(CleanersPurgeWin32, EmptiesARealTreeAndLogsExactlyTheFilesThatWent) {
    ScratchFolder scratch("purge-tree");
    const std::string root = scratch.path();
    CreateDirectoryA((root + "\\sub").c_str(), nullptr);
    CreateDirectoryA((root + "\\sub\\deep").c_str(), nullptr);
    CreateDirectoryA((root + "\\busy").c_str(), nullptr);
    CreateDirectoryA((root + "\\hid").c_str(), nullptr);
    Put(root + "\\plain.txt");
    Put(root + "\\ro.txt", FILE_ATTRIBUTE_READONLY);
    Put(root + "\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    Put(root + "\\sys.txt", FILE_ATTRIBUTE_SYSTEM);
    Put(root + "\\sub\\a.txt");
    Put(root + "\\sub\\deep\\b.txt", FILE_ATTRIBUTE_READONLY);
    Put(root + "\\busy\\held.txt");
    Put(root + "\\hid\\secret.txt", FILE_ATTRIBUTE_HIDDEN);
    const HANDLE held = CreateFileA((root + "\\busy\\held.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    platform::FilesWin32 files;
    CleanLog log;
    CleanRun run(log);
    // A file in use and the hidden or system files stay, and the tree counts as cleaned.
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(root + "\\", run), PurgeOutcome::kDone);
    CloseHandle(held);

    const std::vector<std::string> rows = log.Rows();
    EXPECT_EQ(Sorted(rows),
              Sorted({"-->" + root + "\\plain.txt", "-->" + root + "\\ro.txt",
                      "-->" + root + "\\sub\\a.txt", "-->" + root + "\\sub\\deep\\b.txt"}));
    // The top folder's rows come before its sub-folders'.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].find(root + "\\sub\\"), 3u);
    EXPECT_TRUE(Exists(root));
    EXPECT_TRUE(Exists(root + "\\hidden.txt"));
    EXPECT_TRUE(Exists(root + "\\sys.txt"));
    EXPECT_FALSE(Exists(root + "\\sub"));
    EXPECT_TRUE(Exists(root + "\\busy\\held.txt"));
    EXPECT_TRUE(Exists(root + "\\hid\\secret.txt"));
}

// A handle that reads only attributes shares nothing away: the purge's own open succeeds and
// the delete is only marked while that handle lives. Such a file gets no row, among a batch
// of files that do; it goes once the other handle closes.
TEST(CleanersPurgeWin32, AFileWhoseDeleteIsOnlyMarkedGetsNoRow) {
    ScratchFolder scratch("purge-pending");
    const std::string root = scratch.path();
    for (int i = 0; i < 5; ++i) {
        Put(root + "\\f" + std::to_string(i) + ".txt");
    }
    const HANDLE watcher =
        CreateFileA((root + "\\f2.txt").c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    0, nullptr);
    ASSERT_NE(watcher, INVALID_HANDLE_VALUE);

    platform::FilesWin32 files;
    CleanLog log;
    CleanRun run(log);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(root, run), PurgeOutcome::kDone);
    const bool stayedWhileHeld = Exists(root + "\\f2.txt");
    CloseHandle(watcher);

    EXPECT_EQ(Sorted(log.Rows()),
              Sorted({"-->" + root + "\\f0.txt", "-->" + root + "\\f1.txt",
                      "-->" + root + "\\f3.txt", "-->" + root + "\\f4.txt"}));
    EXPECT_TRUE(stayedWhileHeld);
    for (const int i : {0, 1, 3, 4}) {
        EXPECT_FALSE(Exists(root + "\\f" + std::to_string(i) + ".txt")) << i;
    }
}

TEST(CleanersPurgeWin32, ALinkFromTheUnixSideIsNeverFollowed) {
    ScratchFolder tree("purge-link-tree");
    ScratchFolder outside("purge-link-target");
    Put(outside.path() + "\\precious.txt");
    Put(tree.path() + "\\junk.txt");
    const std::string link = tree.path() + "\\elsewhere";
    const std::string fileLink = tree.path() + "\\precious-link.txt";
    const std::string unixTarget = UnixPath(outside.path());
    const std::string unixLink = UnixPath(link);
    ASSERT_FALSE(unixTarget.empty());
    ASSERT_TRUE(RunUnix("Z:\\bin\\ln -s " + unixTarget + " " + unixLink));
    ASSERT_TRUE(RunUnix("Z:\\bin\\ln -s " + UnixPath(outside.path() + "\\precious.txt") + " " +
                        UnixPath(fileLink)));
    ASSERT_TRUE(WaitUntil(link, true));
    ASSERT_TRUE(WaitUntil(fileLink, true));
    ASSERT_EQ(GetFileAttributesA(link.c_str()),
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));

    platform::FilesWin32 files;
    CleanLog log;
    CleanRun run(log);
    // Wine shows the file link as an ordinary file, and deleting it would delete its target: it
    // stays, without a row, like the folder link, and the folder is only partly cleaned.
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(tree.path(), run), PurgeOutcome::kPartly);
    EXPECT_EQ(log.Rows(), std::vector<std::string>{"-->" + tree.path() + "\\junk.txt"});
    EXPECT_TRUE(Exists(outside.path() + "\\precious.txt"));
    EXPECT_TRUE(Exists(fileLink));
    EXPECT_TRUE(Exists(link));

    // A purge given the link itself refuses it.
    CleanLog again;
    CleanRun second(again);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(link, second), PurgeOutcome::kRefused);
    EXPECT_TRUE(Exists(outside.path() + "\\precious.txt"));
    // The scratch folder's own clean-up would follow the link: take it away first.
    EXPECT_TRUE(RunUnix("Z:\\bin\\rm " + unixLink + " " + UnixPath(fileLink)));
    EXPECT_TRUE(WaitUntil(link, false));
    EXPECT_TRUE(WaitUntil(fileLink, false));
}

TEST(CleanersPurgeWin32, ANameOutsideTheCodePageAndAPathPastMaxPathAreDeleted) {
    ScratchFolder scratch("purge-wide");
    const std::string root = scratch.path();
    const std::wstring wideRoot(root.begin(), root.end());
    // Cyrillic, outside the code page the tests run with.
    const std::wstring foreign = wideRoot + L"\\\x0416\x0436.txt";
    HANDLE file =
        CreateFileW(foreign.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    std::wstring deep = L"\\\\?\\" + wideRoot;
    std::string deepAnsi = root;
    while (deepAnsi.size() < 320) {
        deep += L"\\" + std::wstring(50, L'n');
        deepAnsi += "\\" + std::string(50, 'n');
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr));
    }
    file = CreateFileW((deep + L"\\far.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    platform::FilesWin32 files;
    // A folder past MAX_PATH given itself as the folder to purge.
    const std::string nearFile = deepAnsi + "\\near.txt";
    file = CreateFileW((deep + L"\\near.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    CleanLog deepLog;
    CleanRun deepRun(deepLog, {}, RunMode::kPreview);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(deepAnsi, deepRun), PurgeOutcome::kDone);
    EXPECT_EQ(Sorted(deepLog.Rows()), Sorted({"-->" + deepAnsi + "\\far.txt", "-->" + nearFile}));

    CleanLog log;
    CleanRun run(log);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(root, run), PurgeOutcome::kDone);
    EXPECT_EQ(Sorted(log.Rows()), Sorted({"-->" + root + "\\\xD0\x96\xD0\xB6.txt",
                                          "-->" + deepAnsi + "\\far.txt", "-->" + nearFile}));
    EXPECT_EQ(GetFileAttributesW(foreign.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW((L"\\\\?\\" + wideRoot + L"\\" + std::wstring(50, L'n')).c_str()),
              INVALID_FILE_ATTRIBUTES);

    // A folder whose own name is outside the code page, given as the platform gives it to an
    // ANSI program (its short name, as the temporary path of such a user): purged.
    const std::wstring foreignFolder = wideRoot + L"\\\x0416\x0436 folder";
    ASSERT_TRUE(CreateDirectoryW(foreignFolder.c_str(), nullptr));
    file = CreateFileW((foreignFolder + L"\\inside.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                       CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    wchar_t shortWide[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(foreignFolder.c_str(), shortWide, MAX_PATH), 0u);
    const std::wstring shortFolder = shortWide;
    ASSERT_EQ(shortFolder.find_first_not_of(L"\\:.~-_ 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                            L"abcdefghijklmnopqrstuvwxyz"),
              std::wstring::npos);
    const std::string shortAnsi(shortFolder.begin(), shortFolder.end());
    CleanLog foreignLog;
    CleanRun foreignRun(foreignLog);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(shortAnsi, foreignRun), PurgeOutcome::kDone);
    EXPECT_EQ(foreignLog.Rows(), std::vector<std::string>{"-->" + shortAnsi + "\\inside.txt"});
    EXPECT_EQ(GetFileAttributesW((foreignFolder + L"\\inside.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    // The scratch folder's clean-up goes by ANSI names, which cannot reach this one.
    DeleteFileW((foreignFolder + L"\\inside.txt").c_str());
    EXPECT_TRUE(RemoveDirectoryW(foreignFolder.c_str()));
}

TEST(CleanersPurgeWin32, TheSystemsOwnFoldersAndTheirParentsAreRefused) {
    platform::FilesWin32 files;
    platform::ShellWin32 shell;
    const PurgeGuard guard = SystemPurgeGuard(files, shell);
    char windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    char profile[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("USERPROFILE", profile, MAX_PATH), 0u);
    char programFiles[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableA("ProgramFiles", programFiles, MAX_PATH), 0u);
    const std::string profileParent =
        std::string(profile).substr(0, std::string(profile).rfind('\\'));
    for (const std::string& refused :
         {std::string("C:\\"), std::string(windows), std::string(windows) + "\\system32",
          std::string(profile), profileParent, std::string(programFiles)}) {
        EXPECT_EQ(CheckPurgeRoot(NormalisedFolder(refused), guard), PurgeOutcome::kRefused)
            << refused;
    }
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    EXPECT_EQ(CheckPurgeRoot(NormalisedFolder(std::string(temp, length)), guard),
              PurgeOutcome::kDone);

    // The same folders in their short 8.3 spelling, as the platform itself gives it. Asked as
    // a preview, so that a fault here could not empty the prefix's own folders.
    for (const std::string& folder : {std::string(programFiles), std::string(profile),
                                      profileParent}) {
        char shortName[MAX_PATH] = {};
        const DWORD shortLength = GetShortPathNameA(folder.c_str(), shortName, MAX_PATH);
        ASSERT_GT(shortLength, 0u) << folder;
        ASSERT_LT(shortLength, static_cast<DWORD>(MAX_PATH));
        SCOPED_TRACE(shortName);
        CleanLog log;
        CleanRun run(log, {}, RunMode::kPreview);
        EXPECT_EQ(FolderPurge(files, guard).Clear(shortName, run), PurgeOutcome::kRefused);
        ASSERT_EQ(log.Rows().size(), 1u);
        EXPECT_EQ(log.Rows()[0].rfind("[refused] ", 0), 0u) << log.Rows()[0];
    }
}

TEST(CleanersPurgeWin32, APreviewLeavesEveryFileAndWritesTheRowsOfTheCleanThatFollows) {
    ScratchFolder tree("purge-preview");
    ScratchFolder outside("purge-preview-target");
    const std::string root = tree.path();
    CreateDirectoryA((root + "\\sub").c_str(), nullptr);
    CreateDirectoryA((root + "\\sub\\deep").c_str(), nullptr);
    Put(root + "\\plain.txt");
    Put(root + "\\ro.txt", FILE_ATTRIBUTE_READONLY);
    Put(root + "\\hidden.txt", FILE_ATTRIBUTE_HIDDEN);
    Put(root + "\\sub\\a.txt");
    Put(root + "\\sub\\deep\\b.txt", FILE_ATTRIBUTE_READONLY);
    Put(outside.path() + "\\precious.txt");
    const std::string fileLink = root + "\\sub\\precious-link.txt";
    ASSERT_TRUE(RunUnix("Z:\\bin\\ln -s " + UnixPath(outside.path() + "\\precious.txt") + " " +
                        UnixPath(fileLink)));
    ASSERT_TRUE(WaitUntil(fileLink, true));
    std::vector<std::pair<std::string, DWORD>> before;
    for (const std::string& path :
         {root, root + "\\plain.txt", root + "\\ro.txt", root + "\\hidden.txt", root + "\\sub",
          root + "\\sub\\deep", root + "\\sub\\a.txt", root + "\\sub\\deep\\b.txt", fileLink,
          outside.path() + "\\precious.txt"}) {
        before.emplace_back(path, GetFileAttributesA(path.c_str()));
        ASSERT_NE(before.back().second, INVALID_FILE_ATTRIBUTES) << path;
    }

    platform::FilesWin32 files;
    CleanLog previewLog;
    CleanRun preview(previewLog, {}, RunMode::kPreview);
    // The Unix link to a file outside stays: the folder is only partly cleaned, in both runs.
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(root, preview), PurgeOutcome::kPartly);
    for (const auto& [path, attributes] : before) {
        EXPECT_EQ(GetFileAttributesA(path.c_str()), attributes) << path;
    }

    CleanLog cleanLog;
    CleanRun clean(cleanLog);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(root, clean), PurgeOutcome::kPartly);
    EXPECT_EQ(previewLog.Rows(), cleanLog.Rows());
    EXPECT_EQ(Sorted(cleanLog.Rows()),
              Sorted({"-->" + root + "\\plain.txt", "-->" + root + "\\ro.txt",
                      "-->" + root + "\\sub\\a.txt", "-->" + root + "\\sub\\deep\\b.txt"}));
    EXPECT_EQ(preview.RemovedBytes(), clean.RemovedBytes());
    EXPECT_TRUE(Exists(outside.path() + "\\precious.txt"));
    EXPECT_TRUE(RunUnix("Z:\\bin\\rm " + UnixPath(fileLink)));
    EXPECT_TRUE(WaitUntil(fileLink, false));
}

// What a folder tree holds, read with the test's own Unicode calls: each path (relative to the
// tree, UTF-8) with its attributes and, for a file, its bytes. A link to a folder is recorded
// and not entered; a Unix link to a file shows as a file, read through to its target.
struct Item {
    DWORD attributes = 0;
    std::string bytes;
    bool operator==(const Item&) const = default;
};
using Snapshot = std::map<std::string, Item>;

std::string Bytes(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "<unreadable " + std::to_string(GetLastError()) + ">";
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

void SnapshotInto(const std::wstring& folder, const std::string& relative, Snapshot& out) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::string path = relative + "\\" + platform::Narrow(name);
        Item& item = out[path];
        item.attributes = data.dwFileAttributes;
        const std::wstring full = folder + L"\\" + name;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            item.bytes = Bytes(L"\\\\?\\" + full);
        } else if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            SnapshotInto(full, path, out);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

Snapshot Take(const std::string& folder) {
    Snapshot snapshot;
    SnapshotInto(platform::Widen(folder), "", snapshot);
    return snapshot;
}

void PutW(const std::string& path, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE) {
    const std::wstring wide = platform::Widen(path);
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), attributes)) << path;
}

void MakeFolder(const std::string& path) {
    ASSERT_TRUE(CreateDirectoryW(platform::Widen(path).c_str(), nullptr)) << path;
}

// The names of the fault: two FULLWIDTH FULL STOPs, which an ANSI listing shows as "..", and
// the same with a FULLWIDTH REVERSE SOLIDUS, shown as "\".
const std::string kFullwidthDots = "\xEF\xBC\x8E\xEF\xBC\x8E";
const std::string kFullwidthAcc = kFullwidthDots + "\xEF\xBC\xBC" "acc.txt";
const std::string kCyrillicFolder = "\xD0\x96\xD1\x91\xD0\xBB\xD1\x82\xD1\x8B\xD0\xB9";  // Жёлтый
const std::string kCyrillicFile = "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.txt";               // Ёлка.txt
const std::string kCjkFolder = "\xE5\x9B\xBE\xE7\x89\x87";                              // 图片
const std::string kCjkFile = "\xE6\x96\x87\xE4\xBB\xB6.txt";                            // 文件.txt

// A profile-like tree: what lies beside the purged "Temp" folder, which the fullwidth names
// would reach if they were taken for "..", "\" and "acc.txt".
void PutBeside(const std::string& root) {
    PutW(root + "\\acc.txt", "beside the folder");
    MakeFolder(root + "\\AppData");
    MakeFolder(root + "\\AppData\\Roaming");
    PutW(root + "\\AppData\\Roaming\\settings.ini", "[app]\r\nkey=1\r\n");
    PutW(root + "\\AppData\\Roaming\\locked.ini", "read-only", FILE_ATTRIBUTE_READONLY);
}

// The fullwidth, Cyrillic and CJK names inside `temp`: every one of them is removed.
void PutForeignNames(const std::string& temp) {
    MakeFolder(temp + "\\" + kFullwidthDots);
    PutW(temp + "\\" + kFullwidthDots + "\\inside.txt", "inside the fullwidth folder");
    PutW(temp + "\\" + kFullwidthAcc, "fullwidth name");
    MakeFolder(temp + "\\" + kCyrillicFolder);
    PutW(temp + "\\" + kCyrillicFolder + "\\" + kCyrillicFile, "cyrillic");
    MakeFolder(temp + "\\" + kCjkFolder);
    PutW(temp + "\\" + kCjkFolder + "\\" + kCjkFile, "cjk");
}

std::vector<std::string> ForeignNameRows(const std::string& temp) {
    return {"-->" + temp + "\\" + kFullwidthAcc,
            "-->" + temp + "\\" + kFullwidthDots + "\\inside.txt",
            "-->" + temp + "\\" + kCyrillicFolder + "\\" + kCyrillicFile,
            "-->" + temp + "\\" + kCjkFolder + "\\" + kCjkFile};
}

// The snapshot less every path under `relative` ("\Temp\x"): what must be left after a purge.
Snapshot Without(Snapshot snapshot, const std::vector<std::string>& relatives) {
    for (const std::string& relative : relatives) {
        for (auto it = snapshot.begin(); it != snapshot.end();) {
            const bool under = it->first == relative || it->first.rfind(relative + "\\", 0) == 0;
            it = under ? snapshot.erase(it) : std::next(it);
        }
    }
    return snapshot;
}

TEST(CleanersPurgeWin32, NamesFromEveryScriptAreRemovedAsThemselvesAndNothingBesideTheTreeChanges) {
    ScratchFolder scratch("purge-names");
    const std::string root = scratch.path();
    PutBeside(root);
    const std::string temp = root + "\\Temp";
    MakeFolder(temp);
    PutForeignNames(temp);
    PutW(temp + "\\plain.txt", "plain");
    PutW(temp + "\\ro.txt", "read-only inside", FILE_ATTRIBUTE_READONLY);
    // A read-only file outside, reached from inside through a Unix link: Wine shows the link as
    // an ordinary file, and acting on it by name would act on the target.
    PutW(root + "\\AppData\\target.txt", "the link's target", FILE_ATTRIBUTE_READONLY);
    const std::string fileLink = temp + "\\ro-link.txt";
    ASSERT_TRUE(RunUnix("Z:\\bin\\ln -s " + UnixPath(root + "\\AppData\\target.txt") + " " +
                        UnixPath(fileLink)));
    ASSERT_TRUE(WaitUntil(fileLink, true));
    // A file with a second hard link outside: deleting this one would free nothing.
    PutW(root + "\\AppData\\origin.txt", "hard-linked");
    ASSERT_TRUE(CreateHardLinkW(platform::Widen(temp + "\\hard.txt").c_str(),
                                platform::Widen(root + "\\AppData\\origin.txt").c_str(), nullptr));
    // A file another program holds open, letting others delete it.
    PutW(temp + "\\held.txt", "held open");
    const HANDLE held = CreateFileW(platform::Widen(temp + "\\held.txt").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Snapshot before = Take(root);
    ASSERT_EQ(before.at("\\Temp\\ro-link.txt").bytes, "the link's target");
    ASSERT_EQ(before.at("\\Temp\\" + kFullwidthAcc).bytes, "fullwidth name");

    platform::FilesWin32 files;
    CleanLog previewLog;
    CleanRun preview(previewLog, {}, RunMode::kPreview);
    // The held file and the hard link stay by design; the Unix link stays as a refusal, which
    // makes the folder only partly cleaned.
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(temp, preview), PurgeOutcome::kPartly);
    EXPECT_EQ(Take(root), before);

    CleanLog cleanLog;
    CleanRun clean(cleanLog);
    EXPECT_EQ(FolderPurge(files, PurgeGuard{}).Clear(temp, clean), PurgeOutcome::kPartly);
    CloseHandle(held);

    std::vector<std::string> expected = ForeignNameRows(temp);
    expected.push_back("-->" + temp + "\\plain.txt");
    expected.push_back("-->" + temp + "\\ro.txt");
    EXPECT_EQ(Sorted(cleanLog.Rows()), Sorted(expected));
    EXPECT_EQ(previewLog.Rows(), cleanLog.Rows());
    EXPECT_EQ(preview.RemovedBytes(), clean.RemovedBytes());
    EXPECT_EQ(Take(root),
              Without(before, {"\\Temp\\" + kFullwidthDots, "\\Temp\\" + kFullwidthAcc,
                               "\\Temp\\" + kCyrillicFolder, "\\Temp\\" + kCjkFolder,
                               "\\Temp\\plain.txt", "\\Temp\\ro.txt"}));

    // The scratch folder's clean-up would delete the link's target through it.
    EXPECT_TRUE(RunUnix("Z:\\bin\\rm " + UnixPath(fileLink)));
    EXPECT_TRUE(WaitUntil(fileLink, false));
}

// Standard output and error kept for the test to read.
class KeptConsole : public platform::Console {
public:
    bool Write(std::string_view utf8) override {
        out.append(utf8);
        return true;
    }
    void WriteError(std::string_view utf8) override { err.append(utf8); }
    std::string out;
    std::string err;
};

// TMP and TEMP pointed at a folder for the life of the object, then put back.
class TempPointedAt {
public:
    explicit TempPointedAt(const std::string& folder) {
        for (const wchar_t* name : {L"TMP", L"TEMP"}) {
            wchar_t value[32768];
            const DWORD length = GetEnvironmentVariableW(name, value, 32768);
            saved_.emplace_back(name, length == 0 ? std::wstring() : std::wstring(value, length));
            SetEnvironmentVariableW(name, platform::Widen(folder).c_str());
        }
    }
    TempPointedAt(const TempPointedAt&) = delete;
    TempPointedAt& operator=(const TempPointedAt&) = delete;
    ~TempPointedAt() {
        for (const auto& [name, value] : saved_) {
            SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
        }
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

TEST(CleanersPurgeWin32, TheCommandLinesTempTaskEmptiesTempAndNothingOutsideIt) {
    ScratchFolder scratch("purge-cli-temp");
    const std::string root = scratch.path();
    PutBeside(root);
    const std::string temp = root + "\\Temp";
    MakeFolder(temp);
    PutForeignNames(temp);
    const Snapshot before = Take(root);

    platform::RegistryWin32 registry;
    platform::FilesWin32 files;
    platform::IniWin32 ini;
    platform::ShellWin32 shell;
    platform::ProcessesWin32 processes;
    platform::SettingsWin32 settings;
    platform::ClockWin32 clock;
    platform::SessionWin32 session;
    platform::BrowserWin32 browser;
    platform::TextCodecWin32 codec;
    language::Language language{files, ini, clock, settings, &codec};
    const ui::Services services{registry, files,   ini,     shell, processes, settings,
                                 clock,    session, browser, codec, language};
    KeptConsole previewConsole;
    KeptConsole cleanConsole;
    int previewCode = -1;
    int cleanCode = -1;
    {
        TempPointedAt pointed(temp + "\\");
        previewCode = cli::RunCommandLine({"/clean", "windows", "/tasks", "temp", "/preview"},
                                          cli::CliPorts{services, previewConsole});
        ASSERT_EQ(Take(root), before);
        cleanCode = cli::RunCommandLine({"/clean", "windows", "/tasks", "temp"},
                                        cli::CliPorts{services, cleanConsole});
    }
    EXPECT_EQ(previewCode, 0) << previewConsole.out << previewConsole.err;
    EXPECT_EQ(cleanCode, 0) << cleanConsole.out << cleanConsole.err;
    for (const std::string& row : ForeignNameRows(temp)) {
        EXPECT_NE(cleanConsole.out.find(row.substr(3)), std::string::npos) << row;
        EXPECT_NE(previewConsole.out.find(row.substr(3)), std::string::npos) << row;
    }
    EXPECT_EQ(cleanConsole.out.find(root + "\\acc.txt"), std::string::npos);
    EXPECT_EQ(cleanConsole.out.find("AppData"), std::string::npos);
    EXPECT_EQ(Take(root),
              Without(before, {"\\Temp\\" + kFullwidthDots, "\\Temp\\" + kFullwidthAcc,
                               "\\Temp\\" + kCyrillicFolder, "\\Temp\\" + kCjkFolder}));
    EXPECT_TRUE(Take(temp).empty());
}

}  // namespace
}  // namespace vorlane::cleaners
