// The uninstall windows in this very process, against Wine: the list window closed or destroyed
// while one of its modal dialogs runs (the dialog's loop must end and the program go on), the
// image lists that the window owns, every caption fitting its control at 96 dpi and after a
// change to 144 dpi.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "language/language.h"
#include "platform/geometry.h"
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
#include "ui/services.h"
#include "uninstall/uninstall_list_window.h"
#include "win32/prefix_turn_win32.h"

namespace vorlane::uninstall {
namespace {

const std::string kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A Unix path as Wine sees it.
std::string WinePath(const std::string& unix) {
    std::string path = "Z:" + unix;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

// The real file system, with the program folder where the skin file is: the source's data.
class FilesInFolder : public platform::FilesWin32 {
public:
    explicit FilesInFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string ProgramFolder() noexcept override { return folder_; }

private:
    std::string folder_;
};

std::string Text(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return vorlane::platform::Narrow(text);
}

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return vorlane::platform::Narrow(name);
}

// The labels and buttons of `window` whose caption is cut: wider or higher than the control
// in the control's own font (bold too, for a button, which may turn bold under the mouse), or
// the control reaching past the window's client area.
std::vector<std::string> CutCaptions(HWND window) {
    std::vector<HWND> controls;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    RECT client{};
    GetClientRect(window, &client);
    std::vector<std::string> cut;
    HDC dc = GetDC(window);
    for (HWND control : controls) {
        const std::string cls = ClassOf(control);
        const bool button = lstrcmpiW(vorlane::platform::Widen(cls).c_str(), L"Button") == 0;
        if (!button && cls != "VorlaneSkinLabel")
            continue;
        const std::string text = Text(control);
        if (text.empty() || !IsWindowVisible(control))
            continue;
        RECT place{};
        GetWindowRect(control, &place);
        MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
        if (place.left < client.left || place.top < client.top || place.right > client.right ||
            place.bottom > client.bottom) {
            cut.push_back(text + ": outside the window");
        }
        LOGFONTW font{};
        HFONT own = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        if (own == nullptr || GetObjectW(own, sizeof font, &font) == 0) {
            cut.push_back(text + ": no font");
            continue;
        }
        std::vector<LOGFONTW> fonts = {font};
        if (button) {
            font.lfWeight = FW_BOLD;
            fonts.push_back(font);
        }
        // A button's caption sits inside its 3-D edge and focus frame.
        const int inset = button ? 2 * (GetSystemMetrics(SM_CXEDGE) + 1) : 0;
        RECT inside{};
        GetClientRect(control, &inside);
        for (const LOGFONTW& f : fonts) {
            HFONT made = CreateFontIndirectW(&f);
            HGDIOBJ old = SelectObject(dc, made);
            RECT r{0, 0, 0, 0};
            DrawTextW(dc, vorlane::platform::Widen(text).c_str(), -1, &r,
                      DT_CALCRECT | DT_SINGLELINE | (button ? 0u : UINT{DT_NOPREFIX}));
            SelectObject(dc, old);
            DeleteObject(made);
            if (r.right - r.left > inside.right - inside.left - inset ||
                r.bottom - r.top > inside.bottom - inside.top) {
                cut.push_back(text + ": needs " + std::to_string(r.right - r.left) + "x" +
                              std::to_string(r.bottom - r.top) + ", has " +
                              std::to_string(inside.right - inside.left) + "x" +
                              std::to_string(inside.bottom - inside.top) +
                              (f.lfWeight == FW_BOLD ? " (bold)" : ""));
            }
        }
    }
    ReleaseDC(window, dc);
    return cut;
}

int FontHeight(HWND control) {
    LOGFONTW font{};
    HFONT own = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    GetObjectW(own, sizeof font, &font);
    return font.lfHeight;
}

// Tells the window that it moved to a screen of `dpi`, as Windows does, with the rectangle
// Windows suggests: the same place, scaled.
void ChangeDpi(HWND window, int from, int to) {
    RECT r{};
    GetWindowRect(window, &r);
    RECT suggested{r.left, r.top, r.left + MulDiv(r.right - r.left, to, from),
                   r.top + MulDiv(r.bottom - r.top, to, from)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
}

HWND OwnedWindow(HWND owner, const wchar_t* cls) {
    struct Search {
        HWND owner;
        const wchar_t* cls;
        HWND found;
    } search{owner, cls, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (GetWindow(window, GW_OWNER) == s->owner && IsWindowVisible(window) &&
                ClassOf(window) == vorlane::platform::Narrow(s->cls)) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Selects the row showing `displayName`, as a click would.
bool SelectRow(HWND list, const std::string& displayName) {
    HWND view = GetDlgItem(list, kIdList);
    const auto count = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(view, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        if (displayName == vorlane::platform::Narrow(text)) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(view, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                         reinterpret_cast<LPARAM>(&state));
            return true;
        }
    }
    return false;
}

enum class Opened { Confirmation, ConfirmationWaiting, Details };
enum class Closing { CloseMessage, Destroy };

// What the timer does while the dialog's loop runs: finds the dialog, looks at it, starts the
// uninstaller when asked to, then closes or destroys the list window.
struct Script {
    Opened opened = Opened::Confirmation;
    Closing closing = Closing::CloseMessage;
    HWND list = nullptr;
    const wchar_t* dialogClass = nullptr;
    DWORD start = 0;
    HWND dialog = nullptr;
    bool uninstallClicked = false;
    DWORD closedAt = 0;
    DWORD hiddenAt = 0;
    bool timedOut = false;
    std::vector<std::string> cutAt96;
    std::vector<std::string> cutAt144;
    int fontAt144 = 0;
};
Script* g_script = nullptr;

void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
    Script& s = *g_script;
    const DWORD now = GetTickCount();
    if (now - s.start > 20000) {
        // The dialog's loop never ended: WM_QUIT ends every loop, so the test can report it.
        s.timedOut = true;
        PostQuitMessage(0);
        return;
    }
    if (s.closedAt != 0) {
        if (s.hiddenAt == 0 && (!IsWindow(s.list) || !IsWindowVisible(s.list)))
            s.hiddenAt = now;
        return;
    }
    if (s.dialog == nullptr) {
        s.dialog = OwnedWindow(s.list, s.dialogClass);
        if (s.dialog == nullptr)
            return;
        s.cutAt96 = CutCaptions(s.dialog);
        ChangeDpi(s.dialog, 96, 144);
        s.cutAt144 = CutCaptions(s.dialog);
        s.fontAt144 =
            FontHeight(GetDlgItem(s.dialog, s.opened == Opened::Details ? kIdOk : kIdConfirm));
        ChangeDpi(s.dialog, 144, 96);
    }
    if (s.opened == Opened::ConfirmationWaiting) {
        HWND yes = GetDlgItem(s.dialog, kIdConfirm);
        if (!s.uninstallClicked) {
            PostMessageW(s.dialog, WM_COMMAND, MAKEWPARAM(kIdConfirm, BN_CLICKED),
                         reinterpret_cast<LPARAM>(yes));
            s.uninstallClicked = true;
            return;
        }
        if (IsWindowEnabled(yes))
            return;  // not waiting yet
    }
    s.closedAt = now;
    if (s.closing == Closing::CloseMessage) {
        PostMessageW(s.list, WM_CLOSE, 0, 0);
    } else {
        DestroyWindow(s.list);
    }
}

class UninstallDialogsWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(turn_.held());
        const char* source = std::getenv("VORLANE_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "VORLANE_SOURCE_DIR is not set";
        const char* programs = std::getenv("VORLANE_PROGRAMS");
        ASSERT_NE(programs, nullptr) << "VORLANE_PROGRAMS is not set";
        files_ = std::make_unique<FilesInFolder>(WinePath(std::string(source) + "/data"));
        language_ = std::make_unique<language::Language>(*files_, ini_, clock_, settings_, &codec_);
        services_ = std::make_unique<ui::Services>(ui::Services{registry_, *files_, ini_, shell_,
                                                                  processes_, settings_, clock_,
                                                                  session_, browser_, codec_,
                                                                  *language_});
        name_ = "VorlaneDialogs" + std::to_string(GetCurrentProcessId());
        display_ = "Vorlane dialogs test " + std::to_string(GetCurrentProcessId());
        const std::string sleeper =
            "\"" + WinePath(std::string(programs) + "/vorlane_sleeper.exe") + "\" 2000";
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, (vorlane::platform::Widen(kUninstallKey + name_).c_str()), &key), 0);
        for (auto [value, text] :
             {std::pair{"DisplayName", display_}, std::pair{"UninstallString", sleeper}}) {
            const std::wstring wide = vorlane::platform::Widen(text);
            RegSetValueExW(key, vorlane::platform::Widen(value).c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(wide.c_str()),
                           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(key);
    }
    void TearDown() override {
        if (HWND list = reinterpret_cast<HWND>(UninstallListWindow()))
            DestroyWindow(list);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, (vorlane::platform::Widen(kUninstallKey + name_).c_str()));
    }

    HWND Open() {
        menuShown_ = false;
        if (!OpenUninstallManager(*services_, [this] { menuShown_ = true; }))
            return nullptr;
        return reinterpret_cast<HWND>(UninstallListWindow());
    }

    platform::RegistryWin32 registry_;
    platform::IniWin32 ini_;
    platform::ShellWin32 shell_;
    platform::ProcessesWin32 processes_;
    platform::SettingsWin32 settings_;
    platform::ClockWin32 clock_;
    platform::SessionWin32 session_;
    platform::BrowserWin32 browser_;
    platform::TextCodecWin32 codec_;
    contract::PrefixTurn turn_{contract::kUninstallKeysTurn};
    std::unique_ptr<FilesInFolder> files_;
    std::unique_ptr<language::Language> language_;
    std::unique_ptr<ui::Services> services_;
    std::string name_;
    std::string display_;
    bool menuShown_ = false;
};

// A close (from the taskbar, from another program) or a destroy reaching the list window while
// one of its modal dialogs runs: the dialog goes, its loop returns, the list window goes once
// the loop has returned, the menu comes back, and the manager opens again.
TEST_F(UninstallDialogsWin32, ListWindowGoingWhileADialogRunsEndsTheDialogsLoop) {
    struct Case {
        const char* name;
        Opened opened;
        Closing closing;
    } const kCases[] = {
        {"confirmation, closed", Opened::Confirmation, Closing::CloseMessage},
        {"confirmation, destroyed", Opened::Confirmation, Closing::Destroy},
        {"details, closed", Opened::Details, Closing::CloseMessage},
        {"details, destroyed", Opened::Details, Closing::Destroy},
        {"confirmation waiting for the uninstaller, closed", Opened::ConfirmationWaiting,
         Closing::CloseMessage},
        {"confirmation waiting for the uninstaller, destroyed", Opened::ConfirmationWaiting,
         Closing::Destroy},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HWND list = Open();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(SelectRow(list, display_));
        Script script;
        script.opened = c.opened;
        script.closing = c.closing;
        script.list = list;
        script.dialogClass =
            c.opened == Opened::Details ? kDetailsWindowClass : kConfirmWindowClass;
        script.start = GetTickCount();
        g_script = &script;

        const int command = c.opened == Opened::Details ? kIdDetails : kIdUninstall;
        PostMessageW(list, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(list, command)));
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, Step);
        bool returned = false;
        DWORD returnedAt = 0;
        MSG msg;
        while (!returned && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            const bool isCommand = msg.hwnd == list && msg.message == WM_COMMAND;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (isCommand) {
                returned = true;
                returnedAt = GetTickCount();
            }
        }
        KillTimer(nullptr, timer);
        // A quit left behind by a loop that had to be broken.
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        g_script = nullptr;

        ASSERT_NE(script.dialog, nullptr) << "the dialog did not open";
        EXPECT_FALSE(script.timedOut) << "the dialog's loop did not end with its window";
        EXPECT_TRUE(returned) << "the command that opened the dialog never returned";
        EXPECT_NE(script.closedAt, 0u);
        EXPECT_FALSE(IsWindow(script.dialog)) << "the dialog stayed";
        EXPECT_FALSE(IsWindow(list)) << "the list window stayed";
        EXPECT_EQ(UninstallListWindow(), 0u);
        EXPECT_TRUE(menuShown_) << "the menu did not come back";
        if (c.opened == Opened::ConfirmationWaiting) {
            // Gone from the screen at once; the uninstaller was still waited for to its end.
            EXPECT_NE(script.hiddenAt, 0u);
            EXPECT_LT(script.hiddenAt - script.closedAt, 1000u);
            EXPECT_GE(returnedAt - script.closedAt, 500u) << "the wait was cut short";
        }
        EXPECT_EQ(script.cutAt96, std::vector<std::string>{});
        EXPECT_EQ(script.cutAt144, std::vector<std::string>{});
        EXPECT_EQ(script.fontAt144, -platform::ScaleRounded(8, 144, 72))
            << "the dialog's font did not follow the DPI";

        // The program goes on: the manager opens again, freshly loaded.
        HWND again = Open();
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(IsWindowVisible(again));
        SendMessageW(again, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(again));
    }
}

// The list view shares its image lists: the window frees them, once (the list view would
// otherwise free them again as it goes).
TEST_F(UninstallDialogsWin32, ListViewLeavesTheImageListsToTheWindow) {
    HWND list = Open();
    ASSERT_NE(list, nullptr);
    HWND view = GetDlgItem(list, kIdList);
    const auto small =
        reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    const auto large =
        reinterpret_cast<HIMAGELIST>(SendMessageW(view, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    DestroyWindow(view);
    // Still image lists of 16 and 32 pixels: not freed with the list view.
    for (auto [images, size] : {std::pair{small, 16}, std::pair{large, 32}}) {
        int width = 0;
        int height = 0;
        EXPECT_TRUE(ImageList_GetIconSize(images, &width, &height))
            << "the list view freed the " << size << "-pixel pictures";
        EXPECT_EQ(width, size);
    }
    SendMessageW(list, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(list));
}

// Every label and button of the list window fits its caption (the clock included, whatever
// the time), at 96 dpi and after a move to a 144 dpi screen, where the designed places scale.
TEST_F(UninstallDialogsWin32, ListWindowCaptionsFitAndFollowTheDpi) {
    HWND list = Open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CutCaptions(list), std::vector<std::string>{});

    ChangeDpi(list, 96, 144);
    EXPECT_EQ(CutCaptions(list), std::vector<std::string>{});
    // The list: 120, 240, 8100 x 3585 twips; the client 8445 x 5340 twips; at 144 dpi.
    RECT place{};
    HWND view = GetDlgItem(list, kIdList);
    GetWindowRect(view, &place);
    MapWindowPoints(HWND_DESKTOP, list, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 12);
    EXPECT_EQ(place.top, 24);
    EXPECT_NEAR(place.right - place.left, 810, 1);
    EXPECT_NEAR(place.bottom - place.top, 358, 1);
    RECT client{};
    GetClientRect(list, &client);
    EXPECT_NEAR(client.right, 845, 1);
    EXPECT_NEAR(client.bottom, 534, 1);
    EXPECT_EQ(FontHeight(view), -platform::ScaleRounded(8, 144, 72));
    EXPECT_EQ(FontHeight(GetDlgItem(list, kIdUninstall)), -platform::ScaleRounded(8, 144, 72));
    SendMessageW(list, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(list));
}

}  // namespace
}  // namespace vorlane::uninstall
