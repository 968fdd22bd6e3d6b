// Takes the README's pictures: the main menu, the uninstall manager with a few sample programs
// (as a user's machine lists them, not the test programs of the build), a program's details,
// the startup manager with a few sample entries, and the two cleaners after a Clean of a few
// sample traces. A tool, not a test: scripts/screenshots.sh runs it in a throwaway prefix
// and saves the pictures into docs/screenshots.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "cleaners/cleaner_window.h"
#include "e2e/driver.h"
#include "menu/menu_file.h"
#include "startup/startup_manager_window.h"
#include "uninstall/uninstall_list_window.h"

namespace {

using namespace vorlane;
using namespace vorlane::e2e;

// The trailing backslash lets a sample's key name be appended as it is. SeedSamples creates the
// keys through this prefix and the end of main deletes them through it, so the two must go on
// sharing it.
const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The strings go into the registry as they stand. `help` may be empty but not null, because
// SeedSamples reads its first character to decide whether to write the value.
struct Sample {
    const char* key;
    const char* name;
    const char* version;
    const char* publisher;
    const char* uninstall;
    const char* help;
};

// Invented programs with the values real installers write, two of them named outside any
// Western code page.
constexpr Sample kSamples[] = {
    {"QuillEditor", "Quill Editor 2.4", "2.4.1", "Quill Works",
     "\"C:\\Program Files\\Quill Editor\\uninstall.exe\"", "https://quill.example/help"},
    {"{6F1C2A9E-3B7D-4E55-9A10-2C8D4B7E1F03}", "Tune Player", "11.0.3", "Tune Ltd",
     "MsiExec.exe /X{6F1C2A9E-3B7D-4E55-9A10-2C8D4B7E1F03}", ""},
    {"PhotoShelf", "Photo Shelf", "5.2", "Shelfware",
     "\"C:\\Program Files (x86)\\Photo Shelf\\unins000.exe\"", "https://shelf.example/support"},
    {"ArchiveKit", "Archive Kit 19.00 (x64)", "19.00", "Archive Kit Project",
     "\"C:\\Program Files\\Archive Kit\\Uninstall.exe\"", ""},
    {"YolkaEditor", "Редактор Ёлка 3", "3.0.2", "Ёлка Софт",
     "\"C:\\Program Files\\Yolka\\uninstall.exe\"", ""},
    {"TupianViewer", "图片浏览器 2026", "2026.1", "图片工作室",
     "\"C:\\Program Files\\Tupian\\unins000.exe\"", ""},
};

// Startup entries as installers leave them (nothing here exists, so nothing starts).
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// `root` chooses between the user's and the machine's hive; the path below it is kRunKey for both.
struct RunSample {
    HKEY root;
    const char* name;
    const char* command;
};
// The predefined HKEY values are integers cast to pointers, which a constant expression does not
// allow, so this table is const where kSamples is constexpr.
const RunSample kRunSamples[] = {
    {HKEY_CURRENT_USER, "QuillUpdater",
     "\"C:\\Program Files\\Quill Editor\\updater.exe\" /background"},
    {HKEY_CURRENT_USER, "TunePlayerTray", "\"C:\\Program Files\\Tune Player\\tray.exe\""},
    {HKEY_LOCAL_MACHINE, "ArchiveKitShell",
     "\"C:\\Program Files\\Archive Kit\\ak-shell.exe\" --resident"},
    {HKEY_CURRENT_USER, "图片浏览器", "\"C:\\Program Files\\Tupian\\tray.exe\" -m"},
    {HKEY_CURRENT_USER, "Редактор", "\"C:\\Program Files\\Yolka\\yolka.exe\" /tray"},
};

void SetText(HKEY key, const char* name, const std::string& text) {
    SetRegText(key, name, text);
}

// One table drives both directions: true writes the values, false deletes the same names again.
// The Run key itself stays, with whatever else it holds. A root whose key cannot be opened is
// passed over and the remaining samples still go through.
void SeedRunSamples(bool seed) {
    for (const RunSample& s : kRunSamples) {
        HKEY key = nullptr;
        // RegCreateKeyW opens the key when it already exists, so one call serves a fresh prefix
        // and a used one.
        if (RegCreateKeyW(s.root, kRunKey, &key) != 0)
            continue;
        if (seed)
            SetText(key, s.name, s.command);
        else
            RegDeleteValueW(key, ToWide(s.name).c_str());
        RegCloseKey(key);
    }
}

// Each sample becomes a subkey of its own; one left by an earlier run is opened and its values are
// overwritten. main calls this before it starts the program.
void SeedSamples() {
    for (const Sample& s : kSamples) {
        HKEY key = nullptr;
        if (RegCreateKeyW(HKEY_LOCAL_MACHINE, (ToWide(kUninstallKey + s.key).c_str()), &key) != 0)
            continue;
        SetText(key, "DisplayName", s.name);
        SetText(key, "DisplayVersion", s.version);
        SetText(key, "Publisher", s.publisher);
        SetText(key, "UninstallString", s.uninstall);
        // An empty help address leaves HelpLink out altogether, as for Tune Player, instead of
        // storing an empty value.
        if (*s.help != '\0')
            SetText(key, "HelpLink", s.help);
        RegCloseKey(key);
    }
}

// Declared ahead because CleanerShot calls it before its definition.
bool Shot(HWND window, const char* name);

// A file of `size` bytes at `path`, its folders made.
void MakeSampleFile(const std::string& path, std::size_t size) {
    // The search starts at index 3, past the root's own backslash. For "C:\a\b.txt" it finds the
    // one at index 4 and creates "C:\a"; the part after the last backslash is the file and gets no
    // folder. Parents come before children, as CreateDirectoryW makes one level at a time, and its
    // failure on an existing folder does no harm.
    for (std::size_t slash = path.find('\\', 3); slash != std::string::npos;
         slash = path.find('\\', slash + 1))
        CreateDirectoryW(ToWide(path.substr(0, slash)).c_str(), nullptr);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // when the function returns.
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// Two browsers as a user's machine has them: Chrome's Default profile and a Firefox profile,
// each with a little cache.
void SeedBrowsers() {
    const char* shellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const std::string local =
        GetRegText(HKEY_CURRENT_USER, shellFolders, "Local AppData").value_or("");
    const std::string roaming = GetRegText(HKEY_CURRENT_USER, shellFolders, "AppData").value_or("");
    // A missing value was turned into an empty string above; going on with it would build paths
    // such as "\Google\Chrome", at the root of the current drive.
    if (local.empty() || roaming.empty())
        return;
    MakeSampleFile(local + "\\Google\\Chrome\\User Data\\Default\\Cache\\Cache_Data\\f_00a1c3",
                   48 * 1024);
    // Firefox splits a profile: its settings live under the roaming folder and its cache under the
    // local one, in folders of the same name. This call also creates the Firefox folder that
    // profiles.ini is written into next, since a stream makes no folders.
    MakeSampleFile(roaming + "\\Mozilla\\Firefox\\Profiles\\k3x9w2.default-release\\times.json",
                   64);
    // With IsRelative=1 the Path counts from the folder of profiles.ini, so it has to match the
    // profile folder made above.
    std::ofstream(roaming + "\\Mozilla\\Firefox\\profiles.ini", std::ios::binary)
        << "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\n"
           "Path=Profiles/k3x9w2.default-release\r\nDefault=1\r\n";
    MakeSampleFile(
        local + "\\Mozilla\\Firefox\\Profiles\\k3x9w2.default-release\\cache2\\entries\\9F2E41",
        12 * 1024);
}

// Traces a user's machine keeps: a few temporary files, typed addresses and Run commands.
void SeedTraces() {
    SeedBrowsers();
    wchar_t temp[MAX_PATH] = {};
    // The path comes back ending in a backslash, so the names below are appended directly.
    GetTempPathW(MAX_PATH, temp);
    for (const wchar_t* name : {L"~DF3A1.tmp", L"setup-log-2291.txt", L"quill-autosave.bak"}) {
        HANDLE file = CreateFileW((std::wstring(temp) + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        const std::string content(2048, 'x');
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
    }
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Internet Explorer\\TypedURLs",
                      &key) == 0) {
        SetText(key, "url1", "https://news.example/");
        SetText(key, "url2", "https://quill.example/download");
        RegCloseKey(key);
    }
    if (RegCreateKeyW(HKEY_CURRENT_USER,
                      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU",
                      &key) == 0) {
        // Explorer keeps each Run command under a letter, with "\1" at its end, and MRUList gives
        // the letters from the newest to the oldest: "ab" puts notepad before msconfig.
        SetText(key, "a", "notepad\\1");
        SetText(key, "b", "msconfig\\1");
        SetText(key, "MRUList", "ab");
        RegCloseKey(key);
    }
}

// Opens a cleaner from the menu, checks every box, cleans and takes its picture.
bool CleanerShot(const App& app, HWND surface, const std::string& menuText, HWND menuWindow,
                 const char* command, const wchar_t* windowClass, const char* name) {
    const std::optional<menu::Rect> place =
        menu::MenuButtonRect(menuText, command, WindowDpi(menuWindow));
    if (!place)
        return false;
    PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
    HWND window = app.WaitForWindow(windowClass, "", 10s);
    if (window == nullptr) {
        std::printf("%s did not open\n", ToUtf8(windowClass).c_str());
        return false;
    }
    // Imitates a button's click notification. Posting returns at once, so a message box opened by
    // the handler could not block this tool, and posted messages keep their order: the boxes are
    // checked before the clean starts.
    const auto click = [window](int id) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    };
    click(cleaners::kIdSelectAll);
    click(cleaners::kIdClean);
    WaitFor([&] { return IsWindowEnabled(GetDlgItem(window, cleaners::kIdClean)) != FALSE; });
    SetCursorPos(0, 0);
    const bool ok = Shot(window, name);
    PostMessageW(window, WM_CLOSE, 0, 0);
    // The next click goes to the same menu, so the cleaner must have given way to it first. The
    // result covers the picture alone, not this wait.
    WaitFor([&] { return IsWindowVisible(menuWindow) != FALSE; });
    return ok;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reports the outcome and returns it without stopping the run; main gathers the results into its
// exit code.
bool Shot(HWND window, const char* name) {
    Sleep(700);  // let it finish painting
    const bool saved = SaveScreenshot(window, name);
    std::printf("%s %s\n", saved ? "saved" : "could not save", name);
    return saved;
}

// Whole-number division rounds down: left 10 and width 25 give 22, still well inside the button.
POINT CentreOf(const menu::Rect& place) {
    return {place.left + place.width / 2, place.top + place.height / 2};
}

}  // namespace

int main() {
    SeedSamples();
    SeedRunSamples(true);
    App app;
    if (!app.started()) {
        std::printf("vorlane.exe did not start\n");
        return 1;
    }
    HWND menuWindow = app.WaitForWindow("VorlaneMainMenu", "Vorlane");
    if (menuWindow == nullptr) {
        std::printf("no main menu\n");
        return 1;
    }
    // The menu's own light plays for a few seconds after it opens; the picture is of the menu
    // as it then rests.
    Sleep(5000);
    bool ok = Shot(menuWindow, "main-menu");

    HWND surface = FindChild(menuWindow, "VorlaneMenuPlayer");
    // Read once and searched again for every button clicked below; the DPI passed with it scales
    // the place to the menu window.
    const std::string menuText = ReadFileText(DistFolder() + "\\vorlane.swf");
    const std::optional<menu::Rect> place =
        menu::MenuButtonRect(menuText, "ID_Fs_unistallPro", WindowDpi(menuWindow));
    // Without the surface no later click has a target, so the run ends here.
    if (surface == nullptr || !place) {
        std::printf("no uninstall button on the menu\n");
        return 1;
    }
    PostClick(surface, CentreOf(*place));
    HWND list = app.WaitForWindow(uninstall::kListWindowClass, "Vorlane");
    if (list == nullptr) {
        std::printf("the uninstall manager did not open\n");
        return 1;
    }
    // The pointer away from the list, whose hint would cover it.
    SetCursorPos(0, 0);
    HWND listView = GetDlgItem(list, uninstall::kIdList);
    SetForegroundWindow(list);
    SetFocus(listView);
    // The call stands before `&& ok` so that an earlier failure cannot short-circuit it: each
    // picture is still attempted and one failure is remembered.
    ok = Shot(list, "uninstall-list-96") && ok;

    PostMessageW(list, WM_COMMAND, MAKEWPARAM(uninstall::kIdDetails, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(list, uninstall::kIdDetails)));
    if (HWND details = app.WaitForWindow(uninstall::kDetailsWindowClass, "", 5s)) {
        ok = Shot(details, "uninstall-details-96") && ok;
        PostMessageW(details, WM_CLOSE, 0, 0);
    }
    // The zero timeout makes each inner call a single look; the outer WaitFor does the waiting,
    // until the details window is gone and the list can be closed.
    WaitFor([&] { return app.WaitForWindow(uninstall::kDetailsWindowClass, "", 0ms) == nullptr; });

    PostMessageW(list, WM_CLOSE, 0, 0);
    if (!WaitFor([&] { return IsWindowVisible(menuWindow) != FALSE; }))
        std::printf("the menu did not come back\n");

    const std::optional<menu::Rect> startupPlace =
        menu::MenuButtonRect(menuText, "ID_Fs_unistallStartup", WindowDpi(menuWindow));
    if (startupPlace) {
        PostClick(surface, CentreOf(*startupPlace));
        if (HWND manager = app.WaitForWindow(startup::kManagerWindowClass, "", 10s)) {
            SetCursorPos(0, 0);
            ok = Shot(manager, "startup-manager-96") && ok;
            PostMessageW(manager, WM_CLOSE, 0, 0);
        } else {
            std::printf("the startup manager did not open\n");
            ok = false;
        }
    }
    // The startup picture is done, so the entries are taken out of the Run keys again.
    SeedRunSamples(false);

    // One seeding serves both cleaners and has to come before the first of them opens.
    SeedTraces();
    ok = CleanerShot(app, surface, menuText, menuWindow, "ID_Fs_cleanBrowser",
                     cleaners::kBrowserCleanerClass, "browser-cleaner-96") && ok;
    ok = CleanerShot(app, surface, menuText, menuWindow, "ID_Fs_windowsCleaner",
                     cleaners::kWindowsCleanerClass, "windows-cleaner-96") && ok;

    // RegDeleteKeyW removes a key together with its values but refuses one that has subkeys;
    // SeedSamples writes only values.
    for (const Sample& s : kSamples)
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (ToWide(kUninstallKey + s.key).c_str()));
    return ok ? 0 : 1;
}
