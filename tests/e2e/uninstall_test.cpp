// The uninstall manager as a user meets it: opened from the main menu, its rows read from the
// list control, a program uninstalled by its own (stand-in) uninstaller after a double-click
// and a confirmation, its details shown, and the menu back when the window closes, at 96 and at
// 144 dots per inch with a screenshot of each window; then, once, the behaviours that do not
// depend on the screen: "Cancel" during a wait, and a program folder without the skin file.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e/driver.h"
#include "e2e/posted_mark.h"
#include "menu/menu_file.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::e2e {
namespace {

using uninstall::kConfirmWindowClass;
using uninstall::kDetailsWindowClass;
using uninstall::kListWindowClass;

// The trailing backslash lets callers append the key name directly, and the path has no root, so
// the same text serves under HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The quotes go around the path alone, so arguments can follow: Program("sleeper") + " 100" gives
// "...\vorlane_sleeper.exe" 100, with the closing quote before the space. A folder with spaces in
// its name therefore stays one word of the command line.
std::string Program(const char* name) {
    const char* folder = std::getenv("VORLANE_PROGRAMS");
    return "\"" + WinePath(folder ? folder : "") + "\\vorlane_" + name + ".exe\"";
}

void SetText(HKEY key, const char* name, const std::string& text) {
    SetRegText(key, name, text);
}

// The program's uninstall list: the registry key name is the third column.
class RemoteList : public RemoteListView {
public:
    using RemoteListView::RemoteListView;

    // Scans from the top and returns the first row whose key matches, or -1. A row number holds
    // only until the list changes, so tests look a program up again after an uninstall.
    int Find(const std::string& key) {
        for (int row = 0; row < Count(); ++row) {
            if (Text(row, 2) == key)
                return row;
        }
        return -1;
    }
};

std::string EditText(HWND edit) { return ControlText(edit); }

// True only for a window that still exists and is shown. Waiting for !Visible therefore ends on
// hiding as well as on destruction; tests that need the window really gone wait on IsWindow
// instead.
bool Visible(HWND window) {
    return IsWindow(window) && IsWindowVisible(window);
}

// Holds the seeded registry entries, the screen setting and the running program for one test. The
// order matters: SetUp writes the registry, the test then starts the program with OpenFromMenu,
// and TearDown drops the program before it removes the entries.
class UninstallManager : public ::testing::Test {
protected:
    // The screen's dots per inch for the run.
    virtual int Dpi() const { return 96; }

    void SetUp() override {
        // SetUp runs after construction, so this virtual call reaches the override in
        // UninstallManagerAtDpi. The setting must be written before OpenFromMenu starts the
        // program.
        dpi_ = Dpi();
        SetLogPixels(static_cast<DWORD>(dpi_));
        // The uninstaller gets its own key name as an argument, and the test expects that entry to
        // disappear. The spaces around the publisher are deliberate: the list has to show them
        // unchanged.
        Seed("VorlaneE2E_Editor", "Quill Editor 2",
             Program("self_copier") + " 300 VorlaneE2E_Editor", "  Quill Works  ",
             "http://quill.example/help");
        Seed("VorlaneE2E_Player", "Tune Player", Program("sleeper") + " 100", "Tune Ltd", "");
        // The cancel test needs this uninstaller to be still running after it has seen the button
        // disabled and the clock tick.
        Seed("VorlaneE2E_Slow", "Slow Suite", Program("sleeper") + " 4000", "Slow Inc", "");
    }
    void TearDown() override {
        app_.reset();
        for (const char* name : {"VorlaneE2E_Editor", "VorlaneE2E_Player", "VorlaneE2E_Slow"}) {
            // The result is ignored because the editor's key may already be gone: the full-path
            // test uninstalls that program.
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, (ToWide(kUninstallKey + name).c_str()));
        }
        SetLogPixels(96);
    }
    // Wine takes the screen's dpi from here as each program starts.
    static void SetLogPixels(DWORD dpi) {
        HKEY key = nullptr;
        // Opens the key when it exists and creates it otherwise. On failure the old setting stays
        // and nothing is reported here.
        if (RegCreateKeyW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", &key) == 0) {
            RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                           sizeof dpi);
            RegCloseKey(key);
        }
    }
    // A failed ASSERT leaves only this function, so the caller runs on; the failure is still
    // recorded against the test.
    static void Seed(const std::string& name, const std::string& display,
                     const std::string& uninstall, const std::string& publisher,
                     const std::string& help) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, (ToWide(kUninstallKey + name).c_str()), &key), 0);
        SetText(key, "DisplayName", display);
        SetText(key, "UninstallString", uninstall);
        SetText(key, "Publisher", publisher);
        // Without a help link the value is left out altogether rather than written as empty text,
        // so the entry looks like one that never registered a link.
        if (!help.empty())
            SetText(key, "HelpLink", help);
        RegCloseKey(key);
    }
    // Lets a window that has just appeared finish painting, then saves it.
    void Shot(HWND window, const char* name) const {
        Sleep(500);
        SaveScreenshot(window, ShotName(name));
    }
    // The dpi is part of the name so that the runs do not overwrite each other's pictures: "list"
    // at 144 becomes "uninstall-list-144".
    std::string ShotName(const char* window) const {
        return std::string("uninstall-") + window + "-" + std::to_string(dpi_);
    }

    // Starts the program from the given folder, clicks the uninstall button in the menu and leaves
    // both windows in menu_ and list_. A failed ASSERT returns only from here, so each caller must
    // check HasFatalFailure before it uses list_.
    void OpenFromMenu(const std::string& folder = DistFolder()) {
        app_.emplace(folder);
        ASSERT_TRUE(app_->started());
        menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
        ASSERT_NE(menu_, nullptr);
        HWND surface = FindChild(menu_, "VorlaneMenuPlayer");
        // The button's place is worked out from the menu file in the same folder the program was
        // started from, scaled by the dpi of the menu window itself, so the click follows the
        // layout at 96 and at 144.
        const std::string menuText = ReadFileText(folder + "\\vorlane.swf");
        const std::optional<menu::Rect> place =
            menu::MenuButtonRect(menuText, "ID_Fs_unistallPro", WindowDpi(menu_));
        ASSERT_TRUE(place.has_value());
        // Aims at the middle of the button: left 40 and width 100 give x = 90.
        PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
        list_ = app_->WaitForWindow(kListWindowClass, "Vorlane");
        ASSERT_NE(list_, nullptr) << "the uninstall list did not open";
        EXPECT_TRUE(WaitFor([&] { return !Visible(menu_); })) << "the menu stayed visible";
    }

    int dpi_ = 96;
    // Optional so that the program can start after the registry is seeded, from a folder the test
    // chooses, and can be ended by reset() before the files and keys are cleaned up.
    std::optional<App> app_;
    // Kept for the whole test: the menu is hidden while the list is open, and the same handle is
    // checked when it comes back.
    HWND menu_ = nullptr;
    HWND list_ = nullptr;
};

// The whole path, at each screen DPI, with pictures of every window.
class UninstallManagerAtDpi : public UninstallManager, public ::testing::WithParamInterface<int> {
protected:
    int Dpi() const override { return GetParam(); }
};

// Programs registered under names outside any ANSI code page are listed as they are
// registered, and drawn with real glyphs (the screenshot at each DPI shows it).
TEST_P(UninstallManagerAtDpi, ListsCyrillicAndChineseNamesAsRegistered) {
    // The key names are plain ASCII, so a row is still found when its display name is garbled, and
    // the failure then points at the text.
    const std::pair<const char*, const char*> kPrograms[] = {
        {"VorlaneE2E_Cyrillic", "Редактор Ёлка 3"},
        {"VorlaneE2E_Chinese", "图片浏览器 2026"},
    };
    // Must come before OpenFromMenu, so that the entries are there when the program scans the
    // registry.
    for (const auto& [key, display] : kPrograms)
        Seed(key, display, Program("sleeper") + " 100", "Vorlane E2E", "");
    OpenFromMenu();
    // A plain return here would skip the key removal at the end when the menu or the list failed
    // to open.
    if (!HasFatalFailure()) {
        // The process id is needed because the list control belongs to the program, not to the
        // test.
        RemoteList rows(app_->pid(), GetDlgItem(list_, uninstall::kIdList));
        for (const auto& [key, display] : kPrograms) {
            SCOPED_TRACE(key);
            const int row = rows.Find(key);
            ASSERT_GE(row, 0);
            EXPECT_EQ(rows.Text(row, 0), display);
        }
        Shot(list_, "unicode-names");
    }
    // TearDown knows only the three names seeded by SetUp, so these two are removed here.
    for (const auto& [key, display] : kPrograms)
        DeleteRegKey(HKEY_LOCAL_MACHINE, kUninstallKey + key);
}

TEST_P(UninstallManagerAtDpi, ListUninstallDetailsAndBackToTheMenu) {
    OpenFromMenu();
    if (HasFatalFailure())
        return;
    HWND listView = GetDlgItem(list_, uninstall::kIdList);
    ASSERT_NE(listView, nullptr);
    RemoteList rows(app_->pid(), listView);

    // The rows as scanned, with the count beside "Found :" and a running clock.
    const int editor = rows.Find("VorlaneE2E_Editor");
    ASSERT_GE(editor, 0);
    EXPECT_EQ(rows.Text(editor, 0), "Quill Editor 2");
    // The list shows the publisher with its spaces as registered. None of the seeded values
    // belongs in column 4, which shows "?" rather than an empty cell.
    EXPECT_EQ(rows.Text(editor, 3), "  Quill Works  ");
    EXPECT_EQ(rows.Text(editor, 4), "?");
    // Compared with the control's own row count, not a fixed number, because the machine may have
    // other programs registered.
    EXPECT_EQ(WindowText(GetDlgItem(list_, uninstall::kIdStatus)),
              std::to_string(rows.Count()) + " Installed Programs");
    EXPECT_EQ(WindowText(GetDlgItem(list_, uninstall::kIdFoundLabel)), "Found :");
    // The first reading only has to differ from a later one, so the check does not depend on how
    // the time is written.
    const std::string clock = WindowText(GetDlgItem(list_, uninstall::kIdClock));
    EXPECT_FALSE(clock.empty());
    EXPECT_TRUE(
        WaitFor([&] { return WindowText(GetDlgItem(list_, uninstall::kIdClock)) != clock; }, 5s))
        << "the clock does not tick";
    Shot(list_, "list");

    // Double-click the editor's row; the confirmation names it; "Uninstall" runs its
    // uninstaller, which takes the entry away.
    const int countBefore = rows.Count();
    rows.Select(editor);
    const POINT at = rows.RowCentre(editor);
    // Posted, not sent: the call returns at once, even if the program stays inside its handler
    // while the confirmation is open.
    PostMessageW(listView, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    HWND confirm = app_->WaitForWindow(kConfirmWindowClass, "Vorlane");
    ASSERT_NE(confirm, nullptr) << "no confirmation after the double-click";
    EXPECT_EQ(EditText(GetDlgItem(confirm, uninstall::kIdDisplayName)), "Quill Editor 2");
    EXPECT_EQ(WindowText(GetDlgItem(confirm, uninstall::kIdQuestion)),
              "Are you sure to uninstall this program ?");
    EXPECT_FALSE(IsWindowEnabled(list_)) << "the confirmation is not modal";
    Shot(confirm, "confirm");
    HWND yes = GetDlgItem(confirm, uninstall::kIdConfirm);
    // The same message a button sends its parent when clicked: the control id in the low word,
    // BN_CLICKED in the high word and the button's handle. No mouse position is needed.
    PostMessageW(confirm, WM_COMMAND, MAKEWPARAM(uninstall::kIdConfirm, BN_CLICKED),
                 reinterpret_cast<LPARAM>(yes));
    // The long limit covers the run of the uninstaller, since the dialog closes only after it. The
    // row count is polled separately because the list may be refreshed a little later.
    EXPECT_TRUE(WaitFor([&] { return !Visible(confirm); }, 20s)) << "the dialog stayed open";
    EXPECT_TRUE(WaitFor([&] { return rows.Count() == countBefore - 1; }, 10s));
    EXPECT_EQ(rows.Find("VorlaneE2E_Editor"), -1) << "the uninstalled program is still listed";
    EXPECT_TRUE(IsWindowEnabled(list_));

    // The details of the other program, read from the registry again.
    const int player = rows.Find("VorlaneE2E_Player");
    ASSERT_GE(player, 0);
    rows.Select(player);
    HWND info = GetDlgItem(list_, uninstall::kIdDetails);
    PostMessageW(list_, WM_COMMAND, MAKEWPARAM(uninstall::kIdDetails, BN_CLICKED),
                 reinterpret_cast<LPARAM>(info));
    HWND details = app_->WaitForWindow(kDetailsWindowClass, "Vorlane");
    ASSERT_NE(details, nullptr) << "\"Info Details\" opened nothing";
    // The first four rows are the key name and the three seeded values; the other four have no
    // value in the registry and show "?".
    const std::vector<std::string> expected = {"VorlaneE2E_Player",
                                               "Tune Player",
                                               Program("sleeper") + " 100",
                                               "Tune Ltd",
                                               "?",
                                               "?",
                                               "?",
                                               "?"};
    // The text controls have consecutive ids, so row i is kIdDetailText + i.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(EditText(GetDlgItem(details, uninstall::kIdDetailText + i)),
                  expected[static_cast<std::size_t>(i)])
            << "row " << i;
    }
    Shot(details, "details");
    PostMessageW(details, WM_COMMAND, MAKEWPARAM(uninstall::kIdOk, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(details, uninstall::kIdOk)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(details); }));

    // Closing the list brings the menu back.
    PostMessageW(list_, WM_CLOSE, 0, 0);
    // The list window must be destroyed, whereas the menu was only hidden and has to become
    // visible again under its old handle.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(list_); })) << "the list window stayed";
    EXPECT_TRUE(WaitFor([&] { return Visible(menu_); })) << "the menu did not come back";
}

// Enter opens the confirmation. While an uninstaller runs, "Uninstall" stays disabled, the clock
// ticks, and "Cancel" closes the dialog at once; the list is usable again while the uninstaller
// goes on.
TEST_F(UninstallManager, CancelWhileTheUninstallerRunsClosesAtOnce) {
    OpenFromMenu();
    if (HasFatalFailure())
        return;
    RemoteList rows(app_->pid(), GetDlgItem(list_, uninstall::kIdList));
    const int slow = rows.Find("VorlaneE2E_Slow");
    ASSERT_GE(slow, 0);
    // Enter acts on the selected row, so the selection must be made before the key is posted.
    rows.Select(slow);
    // Enter on the list uninstalls the selected row.
    PostMessageW(GetDlgItem(list_, uninstall::kIdList), WM_KEYDOWN, VK_RETURN, 1);
    HWND confirm = app_->WaitForWindow(kConfirmWindowClass, "Vorlane");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(EditText(GetDlgItem(confirm, uninstall::kIdDisplayName)), "Slow Suite");
    HWND yes = GetDlgItem(confirm, uninstall::kIdConfirm);
    PostMessageW(confirm, WM_COMMAND, MAKEWPARAM(uninstall::kIdConfirm, BN_CLICKED),
                 reinterpret_cast<LPARAM>(yes));
    // The disabled button shows that the wait has begun. Cancelling before this point would test
    // an ordinary close instead.
    EXPECT_TRUE(WaitFor([&] { return !IsWindowEnabled(yes); }, 3s)) << "still enabled";
    const std::string clock = WindowText(GetDlgItem(list_, uninstall::kIdClock));
    EXPECT_TRUE(
        WaitFor([&] { return WindowText(GetDlgItem(list_, uninstall::kIdClock)) != clock; }, 3s))
        << "the clock stopped during the wait";
    // Taken before the message is posted, so the measured time includes its delivery. The unsigned
    // subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 0x200, or 512
    // ms.
    const DWORD cancelAt = GetTickCount();
    PostMessageW(confirm, WM_COMMAND, MAKEWPARAM(uninstall::kIdCancel, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(confirm, uninstall::kIdCancel)));
    // Only hiding is required within the second. The window itself may live on until the
    // uninstaller ends, which is why its destruction gets a longer wait further down.
    EXPECT_TRUE(WaitFor([&] { return !Visible(confirm); }, 1s)) << "Cancel did not close it";
    EXPECT_LT(GetTickCount() - cancelAt, 1500u);
    EXPECT_TRUE(IsWindowEnabled(list_)) << "the list stayed disabled";
    // The uninstaller ends later; its entry stays (it removed nothing), the list still works.
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(confirm); }, 10s));
    EXPECT_GE(rows.Find("VorlaneE2E_Slow"), 0);
    PostMessageW(list_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return Visible(menu_); })) << "the menu did not come back";
}

// A program folder without the skin file: the details dialog refuses to open with "Can't
// load skin file"; the confirmation still opens, plain.
TEST_F(UninstallManager, WithoutTheSkinFileDetailsRefuseAndConfirmationOpens) {
    const std::string temp = TempPath();
    // The process id keeps folders of test runs going on at the same time apart.
    const std::string folder =
        temp + "vorlane-noskin-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryW(ToWide(folder).c_str(), nullptr);
    // Lists just the files that were really copied, so the cleanup can empty the folder again.
    std::vector<std::string> copied;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(ToWide(DistFolder() + "\\*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        const std::string name = ToUtf8(found.cFileName);
        // Subfolders are left out and only the top-level files are copied. The name is compared
        // without regard to case, so UNIN.SKN is skipped as well.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            lstrcmpiW(ToWide(name).c_str(), L"unin.skn") == 0) {
            continue;
        }
        const std::string target = folder + "\\" + name;
        if (CopyFileW(ToWide(DistFolder() + "\\" + name).c_str(), ToWide(target).c_str(), FALSE)) {
            copied.push_back(target);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);

    OpenFromMenu(folder);
    // Guards the checks without returning, so that the copied folder is still removed when opening
    // failed.
    if (!HasFatalFailure()) {
        RemoteList rows(app_->pid(), GetDlgItem(list_, uninstall::kIdList));
        // Any program will do here, since the missing skin file matters and not the entry.
        rows.Select(0);
        PostMessageW(list_, WM_COMMAND, MAKEWPARAM(uninstall::kIdDetails, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(list_, uninstall::kIdDetails)));
        // #32770 is the window class of the system's standard dialogs, message boxes included.
        HWND message = app_->WaitForWindow("#32770", "Vorlane");
        ASSERT_NE(message, nullptr) << "no message about the skin file";
        // 0xFFFF is the control id a standard message box gives its text.
        EXPECT_EQ(WindowText(GetDlgItem(message, 0xFFFF)), "Can't load skin file");
        EXPECT_EQ(FindTopWindow(app_->pid(), kDetailsWindowClass), nullptr);
        PostMessageW(message, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
        // A window that should not appear cannot be waited for. The messages already posted are
        // let through first; otherwise the next check could pass merely because the program had
        // not got that far.
        ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(list_, uninstall::kIdDetails)));
        EXPECT_EQ(FindTopWindow(app_->pid(), kDetailsWindowClass), nullptr)
            << "the details opened after the message";

        PostMessageW(list_, WM_COMMAND, MAKEWPARAM(uninstall::kIdUninstall, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(list_, uninstall::kIdUninstall)));
        HWND confirm = app_->WaitForWindow(kConfirmWindowClass, "Vorlane");
        EXPECT_NE(confirm, nullptr) << "the confirmation needs no skin file";
        // The check above does not stop the test, so a missing confirmation has to be tolerated
        // here and in the wait below.
        if (confirm)
            PostMessageW(confirm, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return confirm == nullptr || !IsWindow(confirm); }));
    }
    // The program must end first, as Windows does not delete an executable that is running. The
    // files go before the folder because RemoveDirectoryW removes only an empty one.
    app_.reset();
    for (const std::string& file : copied)
        DeleteFileW(ToWide(file).c_str());
    RemoveDirectoryW(ToWide(folder).c_str());
}

// 64-bit Windows keeps 32-bit programs apart, and per-user installs live below the current
// user: the list shows the machine's 64-bit programs, then the 32-bit ones, then the user's, and
// the details of a per-user program come from its own key and say where it lives.
TEST_F(UninstallManager, MixedListOfBothViewsAndTheUserWithDetailsOfAPerUserProgram) {
    const std::string old32 = "VorlaneE2E_Old32";
    const std::string mine = "VorlaneE2E_Mine";
    // Unlike Seed, this takes the root and the registry view: KEY_WOW64_32KEY writes where 32-bit
    // programs register, and 0 uses the test's own view.
    const auto seedIn = [](HKEY root, REGSAM view, const std::string& name,
                           const std::string& display, const std::string& publisher) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, (ToWide(kUninstallKey + name).c_str()), 0, nullptr, 0,
                                  KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
                  0);
        SetText(key, "DisplayName", display);
        SetText(key, "UninstallString", "\"C:\\" + name + "\\uninst.exe\"");
        SetText(key, "Publisher", publisher);
        RegCloseKey(key);
    };
    seedIn(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, old32, "Old Tool (32-bit)", "Old Ltd");
    // The spaces around the publisher are there for the details dialog, which is expected to show
    // it as "Me".
    seedIn(HKEY_CURRENT_USER, 0, mine, "My Own Tool", "  Me  ");
    OpenFromMenu();
    if (!HasFatalFailure()) {
        RemoteList rows(app_->pid(), GetDlgItem(list_, uninstall::kIdList));
        const int player = rows.Find("VorlaneE2E_Player");
        const int oldRow = rows.Find(old32);
        const int mineRow = rows.Find(mine);
        EXPECT_GE(player, 0);
        // A missing row fails here too: with the player in row 3, a result of -1 is not greater
        // than 3.
        EXPECT_GT(oldRow, player) << "the 32-bit view follows the own one";
        EXPECT_GT(mineRow, oldRow) << "the current user's programs come last";
        EXPECT_EQ(WindowText(GetDlgItem(list_, uninstall::kIdStatus)),
                  std::to_string(rows.Count()) + " Installed Programs");
        Shot(list_, "list-mixed");

        ASSERT_GE(mineRow, 0);
        rows.Select(mineRow);
        PostMessageW(list_, WM_COMMAND, MAKEWPARAM(uninstall::kIdDetails, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(list_, uninstall::kIdDetails)));
        HWND details = app_->WaitForWindow(kDetailsWindowClass, "Vorlane");
        ASSERT_NE(details, nullptr) << "\"Info Details\" opened nothing";
        // Nine rows this time: the last one tells where the entry lives.
        const std::vector<std::string> expected = {
            mine, "My Own Tool", "\"C:\\" + mine + "\\uninst.exe\"", "Me", "?", "?", "?", "?",
            "HKCU"};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(EditText(GetDlgItem(details, uninstall::kIdDetailText + i)),
                      expected[static_cast<std::size_t>(i)])
                << "row " << i;
        }
        // Captions and texts are numbered in parallel, so offset 8 is the ninth row in both.
        EXPECT_EQ(WindowText(GetDlgItem(details, uninstall::kIdDetailCaption + 8)), "Location :");
        Shot(details, "details-hkcu");
        PostMessageW(details, WM_COMMAND, MAKEWPARAM(uninstall::kIdOk, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(details, uninstall::kIdOk)));
        // The first dialog must be gone before the second is requested, or the next WaitForWindow
        // could find the old one.
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(details); }));

        // The 32-bit program's details say so.
        rows.Select(oldRow);
        PostMessageW(list_, WM_COMMAND, MAKEWPARAM(uninstall::kIdDetails, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(list_, uninstall::kIdDetails)));
        details = app_->WaitForWindow(kDetailsWindowClass, "Vorlane");
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(EditText(GetDlgItem(details, uninstall::kIdDetailText + 1)),
                  "Old Tool (32-bit)");
        EXPECT_EQ(EditText(GetDlgItem(details, uninstall::kIdDetailText + 8)), "HKLM (32-bit)");
        PostMessageW(details, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(details); }));
    }
    app_.reset();
    // The view has to be named again: without KEY_WOW64_32KEY a 64-bit test would look for the key
    // among the 64-bit programs and leave this one behind.
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (ToWide(kUninstallKey + old32).c_str()), KEY_WOW64_32KEY, 0);
    RegDeleteKeyW(HKEY_CURRENT_USER, (ToWide(kUninstallKey + mine).c_str()));
}

// Only the tests of UninstallManagerAtDpi run twice, with names ending in At96 and At144; those of
// UninstallManager run once, at 96.
INSTANTIATE_TEST_SUITE_P(Dpi, UninstallManagerAtDpi, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "At" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace vorlane::e2e
