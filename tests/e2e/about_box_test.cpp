// The about box as a user meets it: opened from the main menu (modal: the menu takes no command
// while it is open) and from the uninstall list window's "about" skin button (modeless), with
// "&System Info..." pressed with System Information registered by its command line, by its
// folder, and not at all. A stand-in program of ours takes System Information's place.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "e2e/driver.h"
#include "e2e/posted_mark.h"
#include "about/about_box.h"
#include "about/about_box_window.h"
#include "menu/menu_file.h"
#include "skin/skin.h"
#include "skin/skin_file.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::e2e {
namespace {

using about::kAboutWindowClass;

constexpr char kMenuClass[] = "VorlaneMainMenu";
constexpr wchar_t kStandInTitle[] = L"System Information";
constexpr wchar_t kSettingsKey[] = L"Software\\VB and VBA Program Settings\\Vodivuduvuvov\\Language";

// Binary mode keeps "\r\n" as it stands, which the marker comparison needs. A file that can't be
// opened reads as an empty text.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An unset VORLANE_PROGRAMS becomes "", because building a string from a null pointer is
// undefined.
std::string StandIn() {
    const char* folder = std::getenv("VORLANE_PROGRAMS");
    return WinePath(folder ? folder : "") + "\\vorlane_sysinfo_standin.exe";
}

// A registered message has the same number in all processes that register the same text, so the
// test can ask a menu in another process. SendMessageW waits for the answer.
unsigned LastCommand(HWND menu) {
    static const UINT query = RegisterWindowMessageW(L"Vorlane.LastCommand");
    return static_cast<unsigned>(SendMessageW(menu, query, 0, 0));
}

// ASSERT_EQ leaves only this helper on failure; the calling test runs on, marked as failed.
void SetString(std::string_view key, const char* name, const std::string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, ToWide(key).c_str(), &handle), 0);
    SetRegText(handle, name, text);
    RegCloseKey(handle);
}

// The results are ignored, so a key that isn't there is no error.
void RemoveSysInfoKeys() {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ToWide(about::design::kSysInfoKey).c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ToWide(about::design::kSysInfoLocationKey).c_str());
}

// Posted, not sent: the button may open a modal message box, and a sent click would not return
// until that box was closed, which the test itself has to do.
void Press(HWND box, int id) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// True when the stand-in's window came up; it is closed again.
bool StandInShowed() {
    HWND window = nullptr;
    if (!WaitFor([&] { return (window = FindWindowW(nullptr, kStandInTitle)) != nullptr; }))
        return false;
    PostMessageW(window, WM_CLOSE, 0, 0);
    // Waits until the window is gone, so that the next search by title can't find this one again.
    WaitFor([&] { return !IsWindow(window); });
    return true;
}

// Starts the real program per test and puts the registry and disk back afterwards. Tests call
// Start, then ClickMenu; files they create go through Made and folders into folders_, which is how
// TearDown knows what to delete.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveSysInfoKeys();
        // The message is chosen by the stored pack: none stored for these tests.
        wchar_t stored[MAX_PATH] = {};
        // The size is in bytes, not characters: MAX_PATH is 260, so 520. A value that is not a
        // REG_SZ fails the read and is left alone.
        DWORD size = sizeof stored;
        if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, L"Name", RRF_RT_REG_SZ, nullptr, stored,
                         &size) == ERROR_SUCCESS) {
            storedPack_ = ToUtf8(stored);
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, L"Name");
        }
        const std::string temp = TempPath();
        // The process id keeps the folders of two test runs at the same time apart.
        scratch_ = temp + "vorlane-about-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryW(ToWide(scratch_).c_str(), nullptr);
    }
    void TearDown() override {
        app_.reset();
        WaitFor([] { return FindWindowW(nullptr, kStandInTitle) == nullptr; }, 3s);
        RemoveSysInfoKeys();
        if (storedPack_) {
            HKEY key = nullptr;
            if (RegCreateKeyW(HKEY_CURRENT_USER, kSettingsKey, &key) == 0) {
                SetRegText(key, "Name", *storedPack_);
                RegCloseKey(key);
            }
        }
        // Retries while the file is still in use. Error 2, file not found, counts as done, since a
        // test may have stopped before the file was made.
        for (const std::string& file : made_)
            WaitFor([&] { return DeleteFileW(ToWide(file).c_str()) || GetLastError() == 2; }, 3s);
        // RemoveDirectoryW takes only empty folders, so files go first, then folders in reverse
        // order of creation, and the scratch folder that holds them last.
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it)
            RemoveDirectoryW(ToWide(*it).c_str());
        RemoveDirectoryW(ToWide(scratch_).c_str());
    }

    // A failed ASSERT returns from Start but not from the test, so callers must check
    // HasFatalFailure before using menu_ or surface_.
    void Start(const std::string& folder = DistFolder()) {
        app_.emplace(folder);
        ASSERT_TRUE(app_->started());
        menu_ = app_->WaitForWindow(kMenuClass, "Vorlane");
        ASSERT_NE(menu_, nullptr);
        surface_ = FindChild(menu_, "VorlaneMenuPlayer");
        ASSERT_NE(surface_, nullptr);
        // Read from the folder the program was started in, so ClickMenu works out positions from
        // the same menu the program shows.
        menuText_ = ReadFileText(folder + "\\vorlane.swf");
    }

    // Clicks the middle of the button that sends the command: left 100 and width 40 give x = 120.
    // The click is posted, so this returns before the menu has acted, and callers must wait for
    // the effect.
    void ClickMenu(std::string_view command) {
        const std::optional<menu::Rect> place =
            menu::MenuButtonRect(menuText_, command, WindowDpi(menu_));
        ASSERT_TRUE(place.has_value()) << "no button sends " << command;
        PostClick(surface_, {place->left + place->width / 2, place->top + place->height / 2});
    }

    // Notes the path before the file exists, so that it is cleaned up even if the test stops
    // halfway.
    std::string Made(const std::string& path) {
        made_.push_back(path);
        return path;
    }

    std::optional<App> app_;
    HWND menu_ = nullptr;
    HWND surface_ = nullptr;
    std::string menuText_;
    std::string scratch_;
    std::vector<std::string> made_;
    std::vector<std::string> folders_;
    // Empty when no text was stored; TearDown then writes nothing back.
    std::optional<std::string> storedPack_;
};

TEST_F(AboutBox, FromTheMenuModalWithItsTextsAndSystemInfoInEachRegistrySituation) {
    Start();
    if (HasFatalFailure())
        return;
    ClickMenu("ID_FS_about");
    HWND box = app_->WaitForWindow(kAboutWindowClass, "About ");
    ASSERT_NE(box, nullptr) << "the about box did not open";
    // The menu answers 9 after ID_FS_about and 5 after ID_Fs_unistallPro, which lets the checks
    // below tell the two commands apart.
    EXPECT_EQ(LastCommand(menu_), 9u);

    // The design texts.
    const struct {
        int id;
        std::string text;
    } kTexts[] = {
        {about::kIdAboutTitle, "Vorlane"},
        {about::kIdAboutVersion, "Version 1.0.0.0"},
        {about::kIdAboutDescription, std::string(about::design::kDescription)},
        {about::kIdAboutContact, std::string(about::design::kContact)},
        {about::kIdAboutDisclaimer, std::string(about::design::kDisclaimer)},
        {about::kIdAboutOk, "&Ok"},
        {about::kIdAboutSysInfo, "&System Info..."},
    };
    for (const auto& t : kTexts) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(WindowText(GetDlgItem(box, t.id)), t.text);
    }
    EXPECT_EQ(ClassName(GetDlgItem(box, about::kIdAboutTitle)), "VorlaneSkinLabel");

    // Its size in twips, centred, no maximise button.
    const int dpi = WindowDpi(box);
    RECT client{};
    GetClientRect(box, &client);
    // A twip is 1/1440 inch, so at 96 dpi the client area is 7650 * 96 / 1440 = 510 by 4470 * 96 /
    // 1440 = 298 pixels.
    EXPECT_EQ(client.right, MulDiv(7650, dpi, 1440));
    EXPECT_EQ(client.bottom, MulDiv(4470, dpi, 1440));
    RECT outer{};
    GetWindowRect(box, &outer);
    // Two pixels of slack cover the rounding when odd sizes are halved.
    EXPECT_NEAR((outer.left + outer.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);
    EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & WS_MAXIMIZEBOX, 0);

    // Modal: owned by the menu, which is disabled and takes no command, not even a posted click.
    EXPECT_EQ(GetWindow(box, GW_OWNER), menu_);
    EXPECT_FALSE(IsWindowEnabled(menu_));
    ClickMenu("ID_Fs_unistallPro");
    // A sent query can overtake a posted click, so LastCommand asked at once might read 9 merely
    // because the click was still waiting.
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(box, about::kIdAboutSysInfo)));
    EXPECT_EQ(LastCommand(menu_), 9u) << "the menu took a command under the modal box";
    EXPECT_EQ(FindTopWindow(app_->pid(), "VorlaneUninstallList"), nullptr);

    // Gives the box time to paint before the picture is taken.
    Sleep(300);
    EXPECT_TRUE(SaveScreenshot(box, "about-box"));

    {
        SCOPED_TRACE("the PATH value, run as it stands");
        const std::string marker = Made(scratch_ + "\\marker.txt");
        const std::string path = "\"" + StandIn() + "\" \"" + marker + "\" /category Resources";
        SetString(about::design::kSysInfoKey, "PATH", path);
        Press(box, about::kIdAboutSysInfo);
        EXPECT_TRUE(StandInShowed());
        EXPECT_EQ(ReadFileText(marker), path + "\r\nshow=1");
    }
    {
        SCOPED_TRACE("only the folder key, with MSINFO32.EXE in it");
        // The PATH key from the block above must go, or the box could still start the program from
        // it.
        RemoveSysInfoKeys();
        const std::string folder = scratch_ + "\\MSInfo";
        CreateDirectoryW(ToWide(folder).c_str(), nullptr);
        folders_.push_back(folder);
        // The registry value names only the folder, so the copy must bear the file name the box
        // looks for there.
        ASSERT_TRUE(CopyFileW(ToWide(StandIn()).c_str(), ToWide(Made(folder + "\\MSINFO32.EXE")).c_str(), FALSE));
        SetString(about::design::kSysInfoLocationKey, "MSINFO", folder);
        Press(box, about::kIdAboutSysInfo);
        EXPECT_TRUE(StandInShowed());
    }
    {
        SCOPED_TRACE("neither key: the message of the English pack");
        RemoveSysInfoKeys();
        Press(box, about::kIdAboutSysInfo);
        HWND message = app_->WaitForWindow("#32770", "Vorlane");
        ASSERT_NE(message, nullptr) << "no message";
        // 0xFFFF is the control id of the text in a system message box, whose window class is
        // "#32770". The text is the English one because SetUp removed the stored pack name.
        EXPECT_EQ(WindowText(GetDlgItem(message, 0xFFFF)),
                  "System Information is not available on this computer.");
        EXPECT_EQ(GetWindow(message, GW_OWNER), box);
        PostMessageW(message, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
    }

    // "&Ok" closes the box and gives the menu back.
    Press(box, about::kIdAboutOk);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); })) << "the box stayed";
    // A separate wait, because the box disappearing and the menu being enabled are two things seen
    // from another process, with no fixed moment in common.
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(menu_) != FALSE; }));

    // The next opening loads the box anew.
    ClickMenu("ID_FS_about");
    HWND again = app_->WaitForWindow(kAboutWindowClass, "About ");
    ASSERT_NE(again, nullptr) << "the box did not open a second time";
    EXPECT_FALSE(IsWindowEnabled(menu_));
    PostMessageW(again, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(again); })) << "the close box did not close it";
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(menu_) != FALSE; }));
    ClickMenu("ID_Fs_unistallPro");
    // The last command was 9 until now, so 5 shows that the menu takes commands again.
    EXPECT_TRUE(WaitFor([&] { return LastCommand(menu_) == 5u; }));
}

// The list window's "about" skin button opens the box modeless and without an owner.
TEST_F(AboutBox, FromTheListWindowsSkinButtonModeless) {
    Start();
    if (HasFatalFailure())
        return;
    ClickMenu("ID_Fs_unistallPro");
    HWND list = app_->WaitForWindow(uninstall::kListWindowClass, "Vorlane");
    ASSERT_NE(list, nullptr);

    // Where the band puts the skin's "about" button.
    const skin::SkinFileResult skinFile =
        skin::ParseSkinFile(ReadFileText(DistFolder() + "\\unin.skn"));
    const skin::SkinElement* form = skinFile.skin.Find("Form");
    ASSERT_NE(form, nullptr);
    RECT outer{};
    GetWindowRect(list, &outer);
    skin::ChromeOptions options;
    // The options must match those of the list window: another dpi or set of caption buttons could
    // move "about", and the click would miss.
    options.dpi = WindowDpi(list);
    options.minimizeBox = true;
    const skin::ChromeLayout layout =
        skin::LayoutChrome(*form, outer.right - outer.left, outer.bottom - outer.top, options);
    const skin::ChromeButton* about = nullptr;
    for (const skin::ChromeButton& b : layout.buttons) {
        if (b.name == "about")
            about = &b;
    }
    ASSERT_NE(about, nullptr);
    // The layout counts from the window's corner, while non-client mouse messages carry screen
    // coordinates. With the window at x = 200 and a button at 30 that is 20 wide, the click goes
    // to 200 + 30 + 10 = 240.
    const LPARAM at = MAKELPARAM(outer.left + about->place.left + about->place.width / 2,
                                 outer.top + about->place.top + about->place.height / 2);
    PostMessageW(list, WM_NCLBUTTONDOWN, HTOBJECT, at);
    PostMessageW(list, WM_NCLBUTTONUP, HTOBJECT, at);

    HWND box = app_->WaitForWindow(kAboutWindowClass, "About ");
    ASSERT_NE(box, nullptr) << "the skin button opened nothing";
    // Windows destroys owned windows along with their owner, so the box can only outlive the list
    // without one.
    EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
    EXPECT_TRUE(IsWindowEnabled(list));
    // Without an owner, the box outlives the list window, and the menu comes back meanwhile.
    PostMessageW(list, WM_CLOSE, 0, 0);
    // IsWindowVisible is false for a hidden window and for a destroyed one, so either way of
    // closing the list passes.
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(list); })) << "the list stayed";
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(menu_) != FALSE; }));
    EXPECT_TRUE(IsWindowVisible(box));
    // Esc closes the box, through the program's own main loop.
    SetForegroundWindow(box);
    // Posted to a control in the box so that the key passes through the message loop; a sent
    // message would go straight to the control's window procedure and bypass it.
    PostMessageW(GetDlgItem(box, about::kIdAboutOk), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); })) << "Esc did not close the box";
}

// Without the skin file the box does not open: "Can't load skin file" instead.
TEST_F(AboutBox, WithoutTheSkinFileTheMessageAndNoBox) {
    const std::string folder = scratch_ + "\\noskin";
    CreateDirectoryW(ToWide(folder).c_str(), nullptr);
    folders_.push_back(folder);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(ToWide(DistFolder() + "\\*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // Copies the files of the program folder except unin.skn, whatever its case, and skips
    // subfolders. FindFirstFileW has already delivered the first entry, hence the test at the end
    // of the loop.
    do {
        const std::string name = ToUtf8(found.cFileName);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            lstrcmpiW(ToWide(name).c_str(), L"unin.skn") == 0) {
            continue;
        }
        CopyFileW(ToWide(DistFolder() + "\\" + name).c_str(), ToWide(Made(folder + "\\" + name)).c_str(),
                  FALSE);
    } while (FindNextFileW(find, &found));
    FindClose(find);

    Start(folder);
    if (HasFatalFailure())
        return;
    ClickMenu("ID_FS_about");
    HWND message = app_->WaitForWindow("#32770", "Vorlane");
    ASSERT_NE(message, nullptr) << "no message about the skin file";
    EXPECT_EQ(WindowText(GetDlgItem(message, 0xFFFF)), "Can't load skin file");
    PostMessageW(message, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
    // Checked after the message is dismissed, so a box that opened only then would be caught if
    // already there.
    EXPECT_EQ(FindTopWindow(app_->pid(), kAboutWindowClass), nullptr);
    // The menu must be usable again although no box ever opened to hand control back.
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(menu_) != FALSE; }));
    app_.reset();
}

}  // namespace
}  // namespace vorlane::e2e
