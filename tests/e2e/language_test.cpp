// The program in the stored language from its first window on: with "German.ini" stored as the
// user's pack, the main menu, the uninstall list's column headers and buttons, and the details
// dialog speak German, with a screenshot of each at 96 dpi. Without a stored pack the same
// windows speak English (the other tests of this folder rely on that). German chosen in the
// startup manager reaches the menu as it shows again, and every window opened after.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "about/about_box_window.h"
#include "e2e/driver.h"
#include "menu/menu_file.h"
#include "startup/startup_manager_window.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::e2e {
namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\VB and VBA Program Settings\\Vodivuduvuvov\\Language";
constexpr wchar_t kSampleKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VorlaneE2E_Sprache";

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void StorePack(const char* name) {
    if (name == nullptr) {
        RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
        return;
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kSettingsKey, &key), 0);
    SetRegText(key, "Name", name);
    RegCloseKey(key);
}

// A list view of another process, read through a block of its memory.
class RemoteList : public RemoteListView {
public:
    using RemoteListView::RemoteListView;

    std::string Header(int column) {
        const std::string text = RemoteListView::Header(column);
        return text.empty() ? "(unreadable)" : text;
    }
    bool Select(const std::string& registryName) {
        for (int row = 0; row < Count(); ++row) {
            if (Text(row, 2) != registryName)
                continue;
            RemoteListView::Select(row);
            return true;
        }
        return false;
    }
};

// The rests the menu has counted since its start (its "Vorlane.Resting" property, set once the
// resting picture is on screen), 0 while its light plays.
std::uintptr_t MenuRests(HWND menu) {
    return reinterpret_cast<std::uintptr_t>(GetPropW(menu, L"Vorlane.Resting"));
}

// Waits until the menu has come to a rest after `before` rests: its picture is then still.
bool WaitForMenuRest(HWND menu, std::uintptr_t before) {
    return WaitFor([&] { return MenuRests(menu) > before; }, 30s);
}

// What the screen shows of a band of the menu's client area (pixels at 96 dpi), once the menu
// rests: the light stops playing a few seconds after the menu opens with the pointer away.
std::vector<COLORREF> MenuBand(HWND menu, RECT band) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    for (LONG y = band.top; y < band.bottom; ++y) {
        for (LONG x = band.left; x < band.right; ++x) {
            POINT at{x, y};
            ClientToScreen(menu, &at);
            pixels.push_back(GetPixel(screen, at.x, at.y));
        }
    }
    ReleaseDC(nullptr, screen);
    return pixels;
}

// Starts the program, waits for its menu to rest and gives the band of the uninstall card that
// holds its caption and hint.
struct MenuRun {
    std::optional<App> app;
    HWND menu = nullptr;
    std::vector<COLORREF> card;
};

void RunMenu(MenuRun& run) {
    run.app.emplace();
    ASSERT_TRUE(run.app->started());
    run.menu = run.app->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(run.menu, nullptr) << "no main menu";
    ASSERT_EQ(WindowDpi(run.menu), 96) << "the test reads the menu at 96 dpi";
    SetCursorPos(0, 0);
    ASSERT_TRUE(WaitForMenuRest(run.menu, 0)) << "the menu's light never came to rest";
    const std::optional<menu::Rect> place =
        menu::MenuButtonRect(ReadFileText(DistFolder() + "\\vorlane.swf"), "ID_Fs_unistallPro", 96);
    ASSERT_TRUE(place.has_value());
    run.card = MenuBand(run.menu, RECT{place->left + 4, place->top + 34,
                                       place->left + place->width - 4, place->top + 60});
}

class Language : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, kSampleKey, &key), 0);
        SetRegText(key, "DisplayName", "Sprachprobe");
        RegCloseKey(key);
    }
    void TearDown() override {
        StorePack(nullptr);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSampleKey);
    }
};

TEST_F(Language, StoredGermanPackSpeaksGermanFromTheFirstWindowOn) {
    MenuRun english;
    StorePack(nullptr);
    RunMenu(english);
    if (HasFatalFailure())
        return;
    english.app.reset();

    MenuRun german;
    StorePack("German.ini");
    RunMenu(german);
    if (HasFatalFailure())
        return;
    // The card's caption and hint are drawn from the pack: other words, other pixels.
    EXPECT_NE(german.card, english.card) << "the menu's uninstall card looks as in English";
    EXPECT_TRUE(SaveScreenshot(german.menu, "language-german-menu-96"));

    HWND surface = FindChild(german.menu, "VorlaneMenuPlayer");
    const std::optional<menu::Rect> place =
        menu::MenuButtonRect(ReadFileText(DistFolder() + "\\vorlane.swf"), "ID_Fs_unistallPro", 96);
    ASSERT_TRUE(place.has_value());
    PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
    HWND list = german.app->WaitForWindow(uninstall::kListWindowClass, "Vorlane");
    ASSERT_NE(list, nullptr) << "the uninstall list did not open";

    RemoteList rows(german.app->pid(), GetDlgItem(list, uninstall::kIdList));
    const std::vector<std::string> headers = {"Anzeigename",
                                              "Deinstallationsbefehl",
                                              "Registrierungsname",
                                              "Herausgeber",
                                              "Version",
                                              "Hilfe-Link",
                                              "Info-URL",
                                              "Kontakt"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rows.Header(i), headers[static_cast<std::size_t>(i)]) << "column " << i;
    EXPECT_EQ(WindowText(GetDlgItem(list, uninstall::kIdUninstall)), "Deinstallieren");
    EXPECT_EQ(WindowText(GetDlgItem(list, uninstall::kIdDetails)), "Details");
    EXPECT_EQ(WindowText(GetDlgItem(list, uninstall::kIdFoundLabel)), "Gefunden :");
    const std::string count = WindowText(GetDlgItem(list, uninstall::kIdStatus));
    EXPECT_NE(count.find(" installierte Programme"), std::string::npos) << count;
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(list, "language-german-list-96"));

    ASSERT_TRUE(rows.Select("VorlaneE2E_Sprache"));
    PostMessageW(list, WM_COMMAND, MAKEWPARAM(uninstall::kIdDetails, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(list, uninstall::kIdDetails)));
    HWND details = german.app->WaitForWindow(uninstall::kDetailsWindowClass, "Vorlane");
    ASSERT_NE(details, nullptr) << "the details dialog did not open";
    EXPECT_EQ(WindowText(GetDlgItem(details, uninstall::kIdDetailCaption + 0)),
              "Registrierungsname :");
    EXPECT_EQ(WindowText(GetDlgItem(details, uninstall::kIdDetailCaption + 2)),
              "Deinstallationsbefehl :");
    EXPECT_EQ(WindowText(GetDlgItem(details, uninstall::kIdOpenHelpLink)),
              "Hilfe-Link öffnen");
    EXPECT_EQ(WindowText(GetDlgItem(details, uninstall::kIdOpenUrlInfo)),
              "Info-URL öffnen");
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(details, "language-german-details-96"));
    PostMessageW(details, WM_COMMAND, MAKEWPARAM(uninstall::kIdOk, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(details, uninstall::kIdOk)));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(details); }));
}

// The Lang folder's packs in the order the file system lists them, as the manager's combo holds
// them.
std::vector<std::string> PacksListed() {
    std::vector<std::string> packs;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(ToWide(DistFolder() + "\\Lang\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return packs;
    do {
        const std::string name = ToUtf8(found.cFileName);
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                        FILE_ATTRIBUTE_SYSTEM)) &&
            name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".ini") == 0)
            packs.push_back(name.substr(0, name.size() - 4));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return packs;
}

void Press(HWND window, int id) {
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// The user starts in English and chooses German in the startup manager while the menu waits
// hidden. The menu comes back in German, looking as it does when the program starts with German
// stored, and every window opened from then on speaks German: the uninstall list, its
// confirmation and details, the about box, and the startup manager opened again.
TEST_F(Language, SwitchInTheStartupManagerReachesEveryWindow) {
    MenuRun run;
    StorePack(nullptr);
    RunMenu(run);
    if (HasFatalFailure())
        return;
    const std::string menuFile = ReadFileText(DistFolder() + "\\vorlane.swf");
    HWND surface = FindChild(run.menu, "VorlaneMenuPlayer");
    ASSERT_NE(surface, nullptr);
    const auto click = [&](const char* command) {
        const std::optional<menu::Rect> place = menu::MenuButtonRect(menuFile, command, 96);
        ASSERT_TRUE(place.has_value()) << command;
        PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
    };
    const auto menuShown = [&] { return IsWindowVisible(run.menu) != FALSE; };

    click("ID_Fs_unistallStartup");
    HWND manager = run.app->WaitForWindow(startup::kManagerWindowClass, "Vorlane");
    ASSERT_NE(manager, nullptr) << "the startup manager did not open";
    ASSERT_TRUE(WaitFor([&] { return !menuShown(); })) << "the menu stayed visible";
    const std::vector<std::string> packs = PacksListed();
    const auto german = std::find(packs.begin(), packs.end(), "German");
    ASSERT_NE(german, packs.end());
    HWND combo = GetDlgItem(manager, startup::kIdLanguageCombo);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(german - packs.begin()), 0);
    PostMessageW(manager, WM_COMMAND, MAKEWPARAM(startup::kIdLanguageCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = FindTopWindow(run.app->pid(), "#32770")) != nullptr; }));
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    {
        RemoteList rows(run.app->pid(), GetDlgItem(manager, startup::kIdManagerList));
        EXPECT_TRUE(WaitFor([&] { return rows.Header(0) == "Name"; })) << rows.Header(0);
        EXPECT_EQ(rows.Header(2), "Geladen von");
        EXPECT_EQ(WindowText(GetDlgItem(manager, startup::kIdRemove)), "&Entfernen");
        // Wine's own startup entry is listed: its status in German.
        ASSERT_TRUE(WaitFor([&] { return rows.Count() > 0; }));
        for (int row = 0; row < rows.Count(); ++row) {
            const std::string status = rows.Text(row, 1);
            EXPECT_TRUE(status == "Aktiviert" || status == "Deaktiviert") << status;
        }
    }
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(manager, "language-switched-startup-96"));
    // Shown again, the menu plays its light, then rests anew: only that rest shows its
    // picture still.
    const std::uintptr_t restsBefore = MenuRests(run.menu);
    PostMessageW(manager, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(manager); }));
    ASSERT_TRUE(WaitFor(menuShown)) << "the menu did not come back";

    // The menu in German at once: its card no longer looks as in English.
    SetCursorPos(0, 0);
    ASSERT_TRUE(WaitForMenuRest(run.menu, restsBefore)) << "the menu's light never came to rest";
    const std::optional<menu::Rect> card = menu::MenuButtonRect(menuFile, "ID_Fs_unistallPro", 96);
    ASSERT_TRUE(card.has_value());
    const RECT band{card->left + 4, card->top + 34, card->left + card->width - 4, card->top + 60};
    const std::vector<COLORREF> switched = MenuBand(run.menu, band);
    EXPECT_NE(switched, run.card) << "the menu still shows its English texts";
    EXPECT_TRUE(SaveScreenshot(run.menu, "language-switched-menu-96"));

    // The uninstall list, its confirmation and its details.
    click("ID_Fs_unistallPro");
    HWND list = run.app->WaitForWindow(uninstall::kListWindowClass, "Vorlane");
    ASSERT_NE(list, nullptr) << "the uninstall list did not open";
    RemoteList programs(run.app->pid(), GetDlgItem(list, uninstall::kIdList));
    EXPECT_EQ(programs.Header(0), "Anzeigename");
    EXPECT_EQ(programs.Header(3), "Herausgeber");
    EXPECT_EQ(WindowText(GetDlgItem(list, uninstall::kIdUninstall)), "Deinstallieren");
    EXPECT_EQ(WindowText(GetDlgItem(list, uninstall::kIdFoundLabel)), "Gefunden :");
    EXPECT_TRUE(WaitFor([&] {
        return WindowText(GetDlgItem(list, uninstall::kIdStatus)).find(" installierte Programme") !=
               std::string::npos;
    })) << WindowText(GetDlgItem(list, uninstall::kIdStatus));
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(list, "language-switched-list-96"));

    ASSERT_TRUE(programs.Select("VorlaneE2E_Sprache"));
    Press(list, uninstall::kIdUninstall);
    HWND confirm = run.app->WaitForWindow(uninstall::kConfirmWindowClass, "Vorlane");
    ASSERT_NE(confirm, nullptr) << "the confirmation did not open";
    EXPECT_EQ(WindowText(GetDlgItem(confirm, uninstall::kIdQuestion)),
              "Möchten Sie dieses Programm wirklich deinstallieren?");
    EXPECT_EQ(WindowText(GetDlgItem(confirm, uninstall::kIdConfirm)), "Deinstallieren");
    EXPECT_EQ(WindowText(GetDlgItem(confirm, uninstall::kIdCancel)), "Abbrechen");
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(confirm, "language-switched-confirm-96"));
    Press(confirm, uninstall::kIdCancel);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(confirm) || !IsWindowVisible(confirm); }));

    Press(list, uninstall::kIdDetails);
    HWND details = run.app->WaitForWindow(uninstall::kDetailsWindowClass, "Vorlane");
    ASSERT_NE(details, nullptr) << "the details dialog did not open";
    EXPECT_EQ(WindowText(GetDlgItem(details, uninstall::kIdDetailCaption + 0)),
              "Registrierungsname :");
    EXPECT_TRUE(SaveScreenshot(details, "language-switched-details-96"));
    Press(details, uninstall::kIdOk);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(details); }));
    PostMessageW(list, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor(menuShown)) << "the menu did not come back after the list";

    // The about box, which the switch wrote into.
    click("ID_FS_about");
    HWND box = run.app->WaitForWindow(about::kAboutWindowClass, "Über ");
    ASSERT_NE(box, nullptr) << "the about box did not open in German";
    EXPECT_EQ(WindowText(GetDlgItem(box, about::kIdAboutOk)), "&OK");
    EXPECT_EQ(WindowText(GetDlgItem(box, about::kIdAboutSysInfo)), "&Systeminfo...");
    EXPECT_EQ(WindowText(GetDlgItem(box, about::kIdAboutDisclaimer)).rfind("Warnung:", 0), 0u);
    Sleep(500);
    EXPECT_TRUE(SaveScreenshot(box, "language-switched-about-96"));
    Press(box, about::kIdAboutOk);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));

    // The startup manager opened again keeps the pack.
    click("ID_Fs_unistallStartup");
    manager = run.app->WaitForWindow(startup::kManagerWindowClass, "Vorlane");
    ASSERT_NE(manager, nullptr);
    {
        RemoteList rows(run.app->pid(), GetDlgItem(manager, startup::kIdManagerList));
        EXPECT_TRUE(WaitFor([&] { return rows.Header(0) == "Name"; })) << rows.Header(0);
        EXPECT_EQ(WindowText(GetDlgItem(manager, startup::kIdLanguageLabel)), "Sprache wählen");
    }
    PostMessageW(manager, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(manager); }));
    run.app.reset();

    // The switch was stored: a fresh start draws the same German card.
    MenuRun again;
    RunMenu(again);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(again.card, switched) << "the switched menu differs from a German start";
}

}  // namespace
}  // namespace vorlane::e2e
