// The Windows Cleaner's Clean of a 20,000-file temporary folder (40 folders), the window showing
// its log as it goes, beside the folder purge alone (no window, no turns) of a copy of the same
// tree, in the same run. In four rounds of a quarter of the tree each, the two take turns going
// first, and each round's two trees are made before its clocks start: whatever the machine does
// meanwhile (other users, the write-back of the new trees) falls on both alike.
// Goal: the window's Clean at most 1.25 times the purge alone: showing the rows, the progress
// line and handling the window's messages must not slow the purge.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/cleaner_window.h"
#include "cleaners/folder_purge.h"
#include "language/language.h"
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
#include "ui/services.h"

namespace {

using namespace vorlane;

constexpr int kFolders = 40;
constexpr int kRounds = 4;
constexpr int kFilesPerFolder = 500;
constexpr double kGoal = 1.25;

// Folders `first` up to `first + folders` below `root`, each with its files.
bool MakeTree(const std::string& root, int first, int folders) {
    CreateDirectoryA(root.c_str(), nullptr);
    const std::string bytes(100, 'x');
    for (int f = first; f < first + folders; ++f) {
        const std::string folder = root + "\\folder" + std::to_string(f);
        if (!CreateDirectoryA(folder.c_str(), nullptr))
            return false;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            const std::string path = folder + "\\file" + std::to_string(i) + ".tmp";
            const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_ARCHIVE, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                return false;
            DWORD written = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(file);
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);

    // The window purges the temporary folder; the reference tree is outside it.
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    const std::string windowTree = std::string(temp, length) + "vorlane-cleaner-bench";
    const std::string referenceTree =
        "C:\\vorlane-cleaner-bench-" + std::to_string(GetCurrentProcessId());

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

    if (!cleaners::OpenCleaner(services, cleaners::CleanerKind::kWindows, [] {})) {
        std::printf("cleaner window: the window did not open\n");
        return 2;
    }
    HWND window = reinterpret_cast<HWND>(cleaners::CleanerWindow(cleaners::CleanerKind::kWindows));
    HWND list = GetDlgItem(window, cleaners::kIdCleanerLog);
    HWND check = GetDlgItem(window, cleaners::kIdCheck1);

    cleaners::FolderPurge purge(files, cleaners::PurgeGuard{});
    cleaners::CleanLog referenceLog;
    cleaners::CleanRun run(referenceLog);
    double referenceSeconds = 0;
    double windowSeconds = 0;
    bool windowComplete = true;
    const int perRound = kFolders / kRounds * kFilesPerFolder;
    std::printf("the Clean and the purge alone of %d files in %d folders, in %d rounds\n",
                kFolders * kFilesPerFolder, kFolders, kRounds);
    std::fflush(stdout);
    for (int round = 0; round < kRounds; ++round) {
        const int first = round * (kFolders / kRounds);
        if (!MakeTree(windowTree, first, kFolders / kRounds) ||
            !MakeTree(referenceTree, first, kFolders / kRounds)) {
            std::printf("cleaner window: could not make the trees (error %lu)\n", GetLastError());
            DestroyWindow(window);
            return 2;
        }
        for (int step = 0; step < 2; ++step) {
            if ((round + step) % 2 == 0) {
                const auto start = std::chrono::steady_clock::now();
                purge.Clear(referenceTree, run);
                referenceSeconds += Seconds(start);
                RemoveDirectoryA(referenceTree.c_str());
            } else {
                if (SendMessageA(check, BM_GETCHECK, 0, 0) != BST_CHECKED)
                    SendMessageA(check, BM_CLICK, 0, 0);
                const auto start = std::chrono::steady_clock::now();
                // Sent: it returns when the Clean has ended.
                SendMessageA(window, WM_COMMAND, MAKEWPARAM(cleaners::kIdClean, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, cleaners::kIdClean)));
                windowSeconds += Seconds(start);
                // The heading, a row per file, the count and the closing row; other files the
                // temporary folder held may add a few.
                const auto rows = static_cast<long>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
                windowComplete = windowComplete && rows >= perRound + 3;
            }
        }
    }
    DestroyWindow(window);

    std::printf("purge alone: %.2f s, %zu log rows\n", referenceSeconds,
                referenceLog.Rows().size());
    std::printf("window's Clean: %.2f s\n", windowSeconds);
    if (referenceLog.Rows().size() != static_cast<std::size_t>(kFolders * kFilesPerFolder) ||
        !windowComplete || referenceSeconds <= 0) {
        std::printf("cleaner window: the purge or the Clean did not do the whole tree\n");
        return 2;
    }
    const double ratio = windowSeconds / referenceSeconds;
    const bool ok = ratio <= kGoal;
    std::printf("cleaner window: %.2f (goal %.2f) %s\n", ratio, kGoal, ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
