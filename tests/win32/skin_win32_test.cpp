// The skin engine on real windows under Wine: which controls SkinForm skins, the title band
// that replaces the caption, skin buttons raising the element event, the missing-file message,
// the hover effect, the plain look of a skin that did not load, the fonts labels draw with, and
// a change of DPI.
//
// With VORLANE_SKIN_DEMO_MS set, the windows of some tests stay on screen that long, for a
// screenshot.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/wide.h"
#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/handles.h"
#include "skin/skin_window.h"
#include "win32/scratch_folder_win32.h"
#include "platform/win32/text_codec_win32.h"

namespace vorlane::skin {
namespace {

// The code page as the program reads its skin file with.
platform::TextCodecWin32 theCodec;

constexpr wchar_t kDemoClass[] = L"VorlaneSkinDemo";

// The last command a demo window received: its id, notification code and sender.
UINT g_lastCommand = 0;
UINT g_lastNotification = 0;
HWND g_lastSender = nullptr;
// The DPI of the last WM_DPICHANGED that reached a demo window's own procedure (0: none).
int g_dpiChanged = 0;

LRESULT CALLBACK DemoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        g_lastCommand = LOWORD(wParam);
        g_lastNotification = HIWORD(wParam);
        g_lastSender = reinterpret_cast<HWND>(lParam);
    } else if (message == WM_DPICHANGED) {
        // As the program's windows do: take the suggested place.
        g_dpiChanged = HIWORD(wParam);
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Pump(DWORD ms) {
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

// A file of the source tree, as Wine names it. The fixture fails every test when
// VORLANE_SOURCE_DIR is not set.
std::string SourceFile(const char* relative) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    if (source == nullptr) {
        ADD_FAILURE() << "VORLANE_SOURCE_DIR is not set";
        return {};
    }
    std::string path = std::string("Z:") + source + "/" + relative;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

int Scaled(int pixels, int dpi) {
    return ScaleToDpi(pixels, dpi);
}

// A font's logical description.
LOGFONTW FontOf(HWND window) {
    LOGFONTW font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    EXPECT_NE(handle, nullptr);
    GetObjectW(handle, sizeof font, &font);
    return font;
}

// The character height (negative, as a point size asks for it) of `points` at `dpi`.
LONG PointsAt(int points, int dpi) {
    return -platform::ScaleRounded(points, dpi, 72);
}

constexpr int kIdUninstall = 10;
constexpr int kIdCancel = 11;

struct Demo {
    HWND window = nullptr;
    HWND label = nullptr;
    HWND frame = nullptr;
    HWND check = nullptr;
    HWND radio = nullptr;
    HWND edit = nullptr;
    HWND plain = nullptr;
    HWND note = nullptr;
    HWND marker = nullptr;
    HWND uninstall = nullptr;
    HWND cancel = nullptr;
    HWND status = nullptr;
};

HWND Child(HWND parent, const wchar_t* cls, const char* text, DWORD style, int x, int y, int w,
           int h, int dpi, int id = 0) {
    HWND child = CreateWindowExW(0, cls, vorlane::platform::Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style, Scaled(x, dpi),
                                 Scaled(y, dpi), Scaled(w, dpi), Scaled(h, dpi), parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return child;
}

// A window laid out as the program's windows are: controls in creation order, sizes scaled
// for the screen's dpi, the default GUI font on each.
Demo MakeDemo(const char* title, bool withMenu = false) {
    static const bool registered = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DemoProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kDemoClass;
        return RegisterClassExW(&wc) != 0 && RegisterSkinLabelClass();
    }();
    EXPECT_TRUE(registered);

    Demo d;
    const int dpi = win32::WindowDpi(nullptr);
    RECT r{0, 0, Scaled(480, dpi), Scaled(300, dpi)};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    HMENU menu = nullptr;
    if (withMenu) {
        menu = CreateMenu();
        HMENU profile = CreatePopupMenu();
        AppendMenuW(profile, MF_STRING, 121, L"&Save to profile");
        AppendMenuW(profile, MF_STRING, 122, L"&Load from profile");
        HMENU apply = CreatePopupMenu();
        AppendMenuW(apply, MF_STRING, 134, L"&Just Apply");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(profile), L"&Profile");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(apply), L"&Apply");
    }
    AdjustWindowRect(&r, style, menu != nullptr);
    d.window = CreateWindowExW(0, kDemoClass, vorlane::platform::Widen(title).c_str(), style, 40, 40, r.right - r.left,
                               r.bottom - r.top, nullptr, menu, GetModuleHandleW(nullptr), nullptr);
    HWND w = d.window;
    d.label = CreateSkinLabel(
        w, 1, "Found :", RECT{Scaled(16, dpi), Scaled(14, dpi), Scaled(216, dpi), Scaled(30, dpi)});
    SendMessageW(d.label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    d.frame = Child(w, L"BUTTON", "Options", BS_GROUPBOX, 16, 40, 220, 96, dpi);
    d.check = Child(w, L"BUTTON", "Ascending \\ Descending", BS_AUTOCHECKBOX | WS_TABSTOP, 30, 64,
                    196, 20, dpi);
    SendMessageW(d.check, BM_SETCHECK, BST_CHECKED, 0);
    d.radio = Child(w, L"BUTTON", "Details", BS_AUTORADIOBUTTON | WS_TABSTOP, 30, 94, 196, 20, dpi);
    d.edit = Child(w, L"EDIT", "Vorlane 1.0", ES_READONLY | WS_BORDER, 256, 46, 204, 22, dpi);
    d.plain = Child(w, L"STATIC", "A plain static stays plain", 0, 256, 80, 204, 18, dpi);
    d.marker = CreateSkinLabel(
        w, 2, "", RECT{Scaled(20, dpi), Scaled(155, dpi), Scaled(29, dpi), Scaled(164, dpi)});
    d.note = CreateSkinLabel(
        w, 3,
        "Use Vorlane to uninstall program and Uninstall start up program and clean temporay "
        "file and clean traces",
        RECT{Scaled(36, dpi), Scaled(150, dpi), Scaled(236, dpi), Scaled(196, dpi)});
    d.uninstall = Child(w, L"BUTTON", "&Uninstall", BS_DEFPUSHBUTTON | WS_TABSTOP, 256, 200, 98, 28,
                        dpi, kIdUninstall);
    d.cancel =
        Child(w, L"BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 362, 200, 98, 28, dpi, kIdCancel);
    d.status = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    int parts[] = {Scaled(240, dpi), -1};
    SendMessageW(d.status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendMessageW(d.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>("Ready"));
    SendMessageW(d.status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>("\t\t12 programs"));
    return d;
}

// The process-wide skin object SkinForm uses in these tests, loaded once from the shipped file.
const Skin& ShippedSkin() {
    static Skin skin = [] {
        Skin s;
        platform::FilesWin32 files;
        s.Load(files, theCodec, SourceFile("data/unin.skn"));
        return s;
    }();
    return skin;
}

class SkinWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("VORLANE_SOURCE_DIR"), nullptr) << "VORLANE_SOURCE_DIR is not set";
        ASSERT_EQ(ShippedSkin().error(), "");
        SetSkinFormProvider([] { return &ShippedSkin(); });
    }
    void TearDown() override {
        SetSkinFormProvider(nullptr);
        for (HWND w : windows_) {
            if (IsWindow(w))
                DestroyWindow(w);
        }
        Pump(20);
    }
    Demo Make(const char* title, bool withMenu = false) {
        Demo d = MakeDemo(title, withMenu);
        windows_.push_back(d.window);
        return d;
    }
    // Holds the windows on screen for a screenshot when asked to.
    static void HoldForDemo() {
        if (const char* ms = std::getenv("VORLANE_SKIN_DEMO_MS"))
            Pump(std::strtoul(ms, nullptr, 10));
    }

    std::vector<HWND> windows_;
};

const ChromeButton* FindSkinButton(const ChromeLayout& layout, std::string_view name) {
    for (const ChromeButton& b : layout.buttons) {
        if (b.part == ChromePart::SkinButton && b.name == name)
            return &b;
    }
    return nullptr;
}

const ChromeButton* Part(const ChromeLayout& layout, ChromePart part) {
    for (const ChromeButton& b : layout.buttons) {
        if (b.part == part)
            return &b;
    }
    return nullptr;
}

// A control's client area as it paints itself (WM_PRINTCLIENT), to read its pixels.
class Printed {
public:
    explicit Printed(HWND control) {
        GetClientRect(control, &area_);
        const win32::WindowDc screen = win32::WindowDc::Client(control);
        dc_.reset(CreateCompatibleDC(screen.get()));
        bitmap_.reset(CreateCompatibleBitmap(screen.get(), area_.right, area_.bottom));
        selected_.emplace(dc_.get(), bitmap_.get());
        SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_.get()), PRF_CLIENT);
    }

    COLORREF Pixel(int x, int y) const { return GetPixel(dc_.get(), x, y); }
    const RECT& area() const { return area_; }

private:
    RECT area_{};
    win32::MemoryDc dc_;
    win32::UniqueBitmap bitmap_;
    std::optional<win32::Selected> selected_;
};

COLORREF PixelOf(HWND control, int x, int y) {
    return Printed(control).Pixel(x, y);
}

LPARAM ScreenPoint(HWND window, const Rect& place) {
    RECT r;
    GetWindowRect(window, &r);
    const int x = r.left + place.left + place.width / 2;
    const int y = r.top + place.top + place.height / 2;
    return MAKELPARAM(x, y);
}

// A click as the mouse gives it to the band: down and up at the button's place.
void Click(HWND window, const Rect& place, const Rect* releaseAt = nullptr) {
    PostMessageW(window, WM_NCLBUTTONDOWN, HTOBJECT, ScreenPoint(window, place));
    PostMessageW(window, WM_NCLBUTTONUP, HTOBJECT,
                 ScreenPoint(window, releaseAt ? *releaseAt : place));
    Pump(50);
}

TEST_F(SkinWindow, SkinFormSkinsEachControlByTheTableAndLeavesTheRestPlain) {
    const Demo d = Make("Vorlane");
    Skin own;
    own.Load(platform::kOk, "vorlane-skin 1\n[Form]\nBackground = #F0F0F0\n", theCodec);
    ApplyElement(own, "Form", d.window);
    SkinForm(d.window);

    EXPECT_EQ(AppliedElement(d.window), "Form");
    const struct {
        const char* name;
        HWND control;
        const char* element;
    } kCases[] = {
        {"skinned label", d.label, "Label"},
        {"group box", d.frame, "Frame"},
        {"check box", d.check, "CheckBox"},
        {"option button", d.radio, ""},
        {"text box", d.edit, ""},
        {"plain static", d.plain, ""},
        {"marker label", d.marker, "Label"},
        {"default push button", d.uninstall, "Button"},
        {"push button", d.cancel, "Button"},
        {"status bar", d.status, "Statusbar"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppliedElement(c.control), c.element);
    }
    // The option button and the check box keep their behaviour; the buttons draw as skinned.
    EXPECT_EQ(GetWindowLongW(d.radio, GWL_STYLE) & BS_TYPEMASK, BS_AUTORADIOBUTTON);
    EXPECT_EQ(GetWindowLongW(d.check, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
    EXPECT_EQ(SendMessageW(d.check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(GetWindowLongW(d.cancel, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

    // A second SkinForm finds the same kinds (the buttons are still push buttons), and the
    // dialog manager can still move the default between them.
    SkinForm(d.window);
    EXPECT_EQ(AppliedElement(d.cancel), "Button");
    EXPECT_TRUE(SendMessageW(d.uninstall, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    SendMessageW(d.uninstall, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageW(d.cancel, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_TRUE(SendMessageW(d.uninstall, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON);
    EXPECT_TRUE(SendMessageW(d.cancel, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(d.cancel, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);

    // A skinned push button still clicks, with the mouse as with the keyboard: the window hears
    // BN_CLICKED from it.
    const struct {
        const char* name;
        UINT down;
        UINT up;
        WPARAM key;
    } kClicks[] = {
        {"mouse", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {"space bar", WM_KEYDOWN, WM_KEYUP, VK_SPACE},
    };
    for (const auto& c : kClicks) {
        SCOPED_TRACE(c.name);
        g_lastCommand = g_lastNotification = 0;
        g_lastSender = nullptr;
        SendMessageW(d.cancel, c.down, c.key, MAKELPARAM(5, 5));
        SendMessageW(d.cancel, c.up, c.key == MK_LBUTTON ? 0 : c.key, MAKELPARAM(5, 5));
        EXPECT_EQ(g_lastCommand, static_cast<UINT>(kIdCancel));
        EXPECT_EQ(g_lastNotification, static_cast<UINT>(BN_CLICKED));
        EXPECT_EQ(g_lastSender, d.cancel);
    }
}

TEST_F(SkinWindow, TheBandReplacesTheCaptionAndTheClientAreaKeepsItsSize) {
    const Demo d = Make("Vorlane");
    RECT before;
    GetClientRect(d.window, &before);
    RECT outerBefore;
    GetWindowRect(d.window, &outerBefore);

    ApplyElement(ShippedSkin(), "Form", d.window);
    RECT after;
    GetClientRect(d.window, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(GetWindowLongW(d.window, GWL_STYLE) & WS_CAPTION, 0);

    const int dpi = win32::WindowDpi(d.window);
    const ChromeLayout layout = CurrentChrome(d.window);
    EXPECT_EQ(layout.band.height, ScaleToDpi(30, dpi));
    // Where the system puts the client area is where the band says it is.
    POINT origin{0, 0};
    ClientToScreen(d.window, &origin);
    RECT outer;
    GetWindowRect(d.window, &outer);
    EXPECT_EQ(origin.x - outer.left, layout.client.left);
    EXPECT_EQ(origin.y - outer.top, layout.client.top);
    // The window kept its centre (to a pixel).
    EXPECT_NEAR((outer.left + outer.right) / 2.0, (outerBefore.left + outerBefore.right) / 2.0, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2.0, (outerBefore.top + outerBefore.bottom) / 2.0, 1);
    ASSERT_NE(Part(layout, ChromePart::Close), nullptr);
    ASSERT_NE(Part(layout, ChromePart::Minimize), nullptr);
}

TEST_F(SkinWindow, ASkinButtonClickRaisesTheElementEventWithItsName) {
    const Demo d = Make("Vorlane");
    Skin skin;
    platform::FilesWin32 files;
    skin.Load(files, theCodec, SourceFile("data/unin.skn"));
    std::vector<std::string> raised;
    skin.SetElementHandler([&](const std::string& name) { raised.push_back(name); });
    ApplyElement(skin, "Form", d.window);
    SkinForm(d.window);
    ShowWindow(d.window, SW_SHOW);
    UpdateWindow(d.window);
    Pump(50);

    const ChromeLayout layout = CurrentChrome(d.window);
    const ChromeButton* about = FindSkinButton(layout, "about");
    const ChromeButton* help = FindSkinButton(layout, "help");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(help, nullptr);
    const int dpi = win32::WindowDpi(d.window);
    EXPECT_EQ(about->place.height, ScaleToDpi(18, dpi));
    EXPECT_EQ(about->place.width, ScaleToDpi(54, dpi));

    Click(d.window, about->place);
    Click(d.window, help->place);
    // Pressed on one button and released on another: no click.
    Click(d.window, about->place, &help->place);
    EXPECT_EQ(raised, (std::vector<std::string>{"about", "help"}));

    // The hit test tells the system what lies under the mouse.
    EXPECT_EQ(SendMessageW(d.window, WM_NCHITTEST, 0, ScreenPoint(d.window, about->place)),
              HTOBJECT);
    EXPECT_EQ(SendMessageW(d.window, WM_NCHITTEST, 0,
                           ScreenPoint(d.window, Part(layout, ChromePart::Close)->place)),
              HTCLOSE);
    EXPECT_EQ(SendMessageW(d.window, WM_NCHITTEST, 0, ScreenPoint(d.window, layout.title)),
              HTCAPTION);

    // A real click through the mouse, on a window kept above any other test's.
    SetWindowPos(d.window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(d.window);
    Pump(50);
    RECT outer;
    GetWindowRect(d.window, &outer);
    SetCursorPos(outer.left + help->place.left + help->place.width / 2,
                 outer.top + help->place.top + help->place.height / 2);
    INPUT clicks[2] = {};
    clicks[0].type = clicks[1].type = INPUT_MOUSE;
    clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, clicks, sizeof(INPUT));
    Pump(200);
    EXPECT_EQ(raised, (std::vector<std::string>{"about", "help", "help"}));
    HoldForDemo();
}

TEST_F(SkinWindow, SkinButtonsShowOnlyWhileTheirSkinObjectListens) {
    const Demo d = Make("Vorlane");
    std::vector<std::string> raised;
    {
        Skin skin;
        skin.Load(platform::kOk,
                  "vorlane-skin 1\n[Form]\nButton.about = right, 6, 6, 54, 18, \"About\"\n", theCodec);
        ApplyElement(skin, "Form", d.window);
        // Nobody answers the event yet: a button would be a dead one.
        EXPECT_EQ(FindSkinButton(CurrentChrome(d.window), "about"), nullptr);
        skin.SetElementHandler([&](const std::string& name) { raised.push_back(name); });
        ASSERT_NE(FindSkinButton(CurrentChrome(d.window), "about"), nullptr);
    }
    // The skin object is gone: its buttons go with it, and the window lives on.
    EXPECT_EQ(FindSkinButton(CurrentChrome(d.window), "about"), nullptr);
    EXPECT_EQ(AppliedElement(d.window), "Form");
    EXPECT_TRUE(raised.empty());
}

TEST_F(SkinWindow, ControlsKeepTheirLookWhenTheListWindowsSkinObjectGoes) {
    // SkinForm applies through the list window's skin object; closing the list window must
    // not take the look (or the memory) of another window's controls with it.
    const Demo d = Make("Vorlane");
    {
        Skin listSkin;
        platform::FilesWin32 files;
        listSkin.Load(files, theCodec, SourceFile("data/unin.skn"));
        SetSkinFormProvider([&] { return &listSkin; });
        SkinForm(d.window);
        SetSkinFormProvider([] { return &ShippedSkin(); });
    }
    ShowWindow(d.window, SW_SHOW);
    RedrawWindow(d.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    UpdateWindow(d.window);
    Pump(50);
    EXPECT_EQ(AppliedElement(d.cancel), "Button");
    EXPECT_EQ(AppliedElement(d.status), "Statusbar");
    const Color bar = *ShippedSkin().Find("Statusbar")->background;
    RECT r;
    GetClientRect(d.status, &r);
    EXPECT_EQ(PixelOf(d.status, 1, r.bottom - 2), RGB(bar.r, bar.g, bar.b));
}

TEST_F(SkinWindow, TheCloseButtonClosesTheWindow) {
    const Demo d = Make("Vorlane");
    ApplyElement(ShippedSkin(), "win", d.window);
    const ChromeButton* close = Part(CurrentChrome(d.window), ChromePart::Close);
    ASSERT_NE(close, nullptr);
    Click(d.window, close->place);
    EXPECT_FALSE(IsWindow(d.window));
}

TEST_F(SkinWindow, AMenuBarGetsItsStripBetweenTheBandAndTheClientArea) {
    const Demo d = Make("Vorlane - StartUp Manager", true);
    RECT before;
    GetClientRect(d.window, &before);
    ApplyElement(ShippedSkin(), "start", d.window);
    SkinForm(d.window);
    RECT after;
    GetClientRect(d.window, &after);
    EXPECT_EQ(after.bottom, before.bottom);

    const ChromeLayout layout = CurrentChrome(d.window);
    EXPECT_GT(layout.menuBar.height, 0);
    EXPECT_EQ(layout.menuBar.top, layout.band.bottom());
    POINT origin{0, 0};
    ClientToScreen(d.window, &origin);
    RECT outer;
    GetWindowRect(d.window, &outer);
    EXPECT_EQ(origin.y - outer.top, layout.menuBar.bottom());
    EXPECT_EQ(SendMessageW(d.window, WM_NCHITTEST, 0,
                           MAKELPARAM(outer.left + layout.menuBar.left + 2,
                                      outer.top + layout.menuBar.top + 2)),
              HTMENU);
    // The window's own menu stays its own, for its commands and its caption pass.
    EXPECT_NE(GetMenu(d.window), nullptr);
    ShowWindow(d.window, SW_SHOW);
    Pump(50);
    HoldForDemo();
}

// Finds the open popup menu of this process and picks its first item with the keyboard. The
// keys are posted to the popup, not typed: other tests may share the display.
std::thread PickFirstMenuItem(std::atomic<bool>& picked) {
    return std::thread([&picked] {
        for (int tries = 0; tries < 300 && !picked; ++tries) {
            Sleep(10);
            HWND popup = FindWindowW(L"#32768", nullptr);
            DWORD pid = 0;
            if (popup)
                GetWindowThreadProcessId(popup, &pid);
            if (!popup || pid != GetCurrentProcessId() || !IsWindowVisible(popup))
                continue;
            PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
            picked = true;
        }
    });
}

TEST_F(SkinWindow, TheMenuStripOpensTheWindowsOwnMenusByMouseAndMnemonic) {
    const Demo d = Make("Vorlane - StartUp Manager", true);
    ApplyElement(ShippedSkin(), "start", d.window);
    ShowWindow(d.window, SW_SHOW);
    SetForegroundWindow(d.window);
    Pump(50);
    const ChromeLayout layout = CurrentChrome(d.window);
    RECT outer;
    GetWindowRect(d.window, &outer);
    const int dpi = win32::WindowDpi(d.window);

    g_lastCommand = 0;
    std::atomic<bool> picked{false};
    std::thread pick = PickFirstMenuItem(picked);
    // "&Profile" is the first item of the strip.
    PostMessageW(d.window, WM_NCLBUTTONDOWN, HTMENU,
                 MAKELPARAM(outer.left + layout.menuBar.left + ScaleToDpi(14, dpi),
                            outer.top + layout.menuBar.top + layout.menuBar.height / 2));
    Pump(300);
    pick.join();
    Pump(50);
    EXPECT_EQ(g_lastCommand, 121u);  // "&Save to profile"

    g_lastCommand = 0;
    picked = false;
    pick = PickFirstMenuItem(picked);
    PostMessageW(d.window, WM_SYSCOMMAND, SC_KEYMENU, 'a');  // Alt+A: "&Apply"
    Pump(300);
    pick.join();
    Pump(50);
    EXPECT_EQ(g_lastCommand, 134u);  // "&Just Apply"
}

TEST_F(SkinWindow, ASkinThatDidNotLoadLeavesThePlainLook) {
    const Demo d = Make("Vorlane");
    testing_win32::ScratchFolder folder("skin-plain");
    const std::string damaged = folder.path() + "\\unin.skn";
    {
        const win32::UniqueFile file(
            CreateFileW(vorlane::platform::Widen(damaged).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), "\x89PNG\r\n\x1a\n", 8, &written, nullptr));
    }

    for (const std::string& path : {damaged, folder.path() + "\\missing.skn"}) {
        SCOPED_TRACE(path);
        Skin skin;
        platform::FilesWin32 files;
        skin.Load(files, theCodec, path);
        EXPECT_NE(skin.error(), "");
        SetSkinFormProvider([&] { return &skin; });
        const LONG style = GetWindowLongW(d.window, GWL_STYLE);
        ApplyElement(skin, "Form", d.window);
        SkinForm(d.window);
        EXPECT_EQ(GetWindowLongW(d.window, GWL_STYLE), style);
        for (HWND control : {d.label, d.frame, d.check, d.uninstall, d.status}) {
            EXPECT_EQ(AppliedElement(control), "");
        }
        EXPECT_EQ(GetWindowLongW(d.cancel, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    }
}

// Answers the next message box of this process: its text, whether it shows an icon, and how
// many buttons it has; then presses OK.
struct MessageBoxSeen {
    std::string title;
    std::string text;
    bool icon = false;
    int buttons = 0;
};

std::thread AnswerMessageBox(MessageBoxSeen& seen, std::atomic<bool>& answered) {
    return std::thread([&seen, &answered] {
        for (int tries = 0; tries < 500 && !answered; ++tries) {
            Sleep(10);
            struct Find {
                HWND box = nullptr;
            } find;
            EnumWindows(
                [](HWND w, LPARAM p) -> BOOL {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    wchar_t cls[16] = {};
                    GetClassNameW(w, cls, 16);
                    if (pid == GetCurrentProcessId() && std::wstring(cls) == L"#32770" &&
                        IsWindowVisible(w)) {
                        reinterpret_cast<Find*>(p)->box = w;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&find));
            if (!find.box)
                continue;
            wchar_t text[256] = {};
            GetWindowTextW(find.box, text, 256);
            seen.title = vorlane::platform::Narrow(text);
            GetDlgItemTextW(find.box, 0xFFFF, text, 256);
            seen.text = vorlane::platform::Narrow(text);
            for (HWND c = GetWindow(find.box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                wchar_t cls[16] = {};
                GetClassNameW(c, cls, 16);
                if (!IsWindowVisible(c))
                    continue;
                if (std::wstring(cls) == L"Button")
                    ++seen.buttons;
                if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                    std::wstring(cls) == L"Static" && SendMessageW(c, STM_GETICON, 0, 0)) {
                    seen.icon = true;
                }
            }
            PostMessageW(find.box, WM_COMMAND, IDOK, 0);
            answered = true;
        }
    });
}

TEST_F(SkinWindow, OnlyTheDetailsDialogAndTheAboutBoxStopWithoutTheSkinFile) {
    testing_win32::ScratchFolder empty("skin-missing");
    platform::FilesWin32 files;
    const struct {
        SkinnedWindow which;
        bool opens;
    } kCases[] = {
        {SkinnedWindow::Details, false},     {SkinnedWindow::About, false},
        {SkinnedWindow::Confirmation, true}, {SkinnedWindow::UninstallList, true},
        {SkinnedWindow::Cleaner, true},      {SkinnedWindow::StartupManager, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(WindowElementFor(c.which)) + (c.opens ? " opens" : " stops"));
        const Demo d = Make("Vorlane");
        MessageBoxSeen seen;
        std::atomic<bool> answered{c.opens};  // no box expected: nothing to wait for
        std::thread answer = AnswerMessageBox(seen, answered);
        Skin skin;
        const bool opened = SkinWindowAtLoad(d.window, skin, c.which, files, empty.path());
        answered = true;
        answer.join();
        EXPECT_EQ(opened, c.opens);
        if (!c.opens) {
            EXPECT_EQ(seen.title, "Vorlane");
            EXPECT_EQ(seen.text, "Can't load skin file");
            EXPECT_FALSE(seen.icon);
            EXPECT_EQ(seen.buttons, 1);
        } else {
            // The others go on in the plain look.
            EXPECT_EQ(seen.text, "");
            EXPECT_NE(skin.error(), "");
            EXPECT_NE(GetWindowLongW(d.window, GWL_STYLE) & WS_CAPTION, 0);
        }
    }
}

TEST_F(SkinWindow, AtLoadAWindowWearsItsElementThroughItsOwnSkinObject) {
    testing_win32::ScratchFolder folder("skin-load");
    platform::FilesWin32 files;
    std::string bytes;
    ASSERT_EQ(files.ReadFile(SourceFile("data/unin.skn"), bytes), platform::kOk);
    ASSERT_EQ(files.WriteFile(folder.path() + "\\unin.skn", bytes), platform::kOk);

    const Demo d = Make("About ");
    Skin skin;
    ASSERT_TRUE(SkinWindowAtLoad(d.window, skin, SkinnedWindow::About, files, folder.path()));
    EXPECT_EQ(skin.error(), "");
    EXPECT_EQ(AppliedElement(d.window), "about");
    EXPECT_EQ(AppliedElement(d.uninstall), "Button");
    EXPECT_EQ(AppliedElement(d.radio), "");
}

TEST_F(SkinWindow, TheMouseOverADialogButtonMakesItBoldAndTheOthersNormal) {
    const Demo skinned = Make("Vorlane");
    ApplyElement(ShippedSkin(), "win", skinned.window);
    SkinForm(skinned.window);
    const Demo plain = Make("Vorlane");  // no skin: the buttons' own font turns bold

    for (const Demo* d : {&skinned, &plain}) {
        SCOPED_TRACE(d == &skinned ? "skinned" : "plain");
        AttachHoverBold({d->uninstall, d->cancel});
        SendMessageW(d->uninstall, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_TRUE(IsButtonBold(d->uninstall));
        EXPECT_FALSE(IsButtonBold(d->cancel));
        SendMessageW(d->cancel, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_FALSE(IsButtonBold(d->uninstall));
        EXPECT_TRUE(IsButtonBold(d->cancel));
        // Over the dialog's background nothing changes back.
        SendMessageW(d->window, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_TRUE(IsButtonBold(d->cancel));
    }
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(plain.cancel, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfWeight, FW_BOLD);
}

TEST_F(SkinWindow, APlainButtonGivenANewFontKeepsItThroughTheHoverEffect) {
    // A window that moved to another DPI gives its buttons a new font and deletes the old one;
    // the caption must turn back to the new font, not to the deleted one.
    const Demo d = Make("Vorlane");
    AttachHoverBold({d.uninstall, d.cancel});
    SendMessageW(d.uninstall, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    ASSERT_TRUE(IsButtonBold(d.uninstall));

    LOGFONTW larger{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof larger, &larger);
    larger.lfHeight = larger.lfHeight * 3 / 2;
    const win32::UniqueFont font(CreateFontIndirectW(&larger));
    ASSERT_TRUE(font);
    for (HWND button : {d.uninstall, d.cancel})
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    // Still bold under the mouse, at the new size.
    EXPECT_TRUE(IsButtonBold(d.uninstall));
    EXPECT_EQ(FontOf(d.uninstall).lfWeight, FW_BOLD);
    EXPECT_EQ(FontOf(d.uninstall).lfHeight, larger.lfHeight);

    SendMessageW(d.cancel, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(d.uninstall, WM_GETFONT, 0, 0)), font.get());
    EXPECT_EQ(FontOf(d.cancel).lfHeight, larger.lfHeight);
    EXPECT_EQ(FontOf(d.cancel).lfWeight, FW_BOLD);
    for (HWND button : {d.uninstall, d.cancel})
        DestroyWindow(button);  // before their font goes
}

TEST_F(SkinWindow, ALabelStandsOnItsParentsBackground) {
    const Demo d = Make("Vorlane");
    EXPECT_EQ(PixelOf(d.label, 0, 0), GetSysColor(COLOR_3DFACE));
    ApplyElement(ShippedSkin(), "Form", d.window);
    SkinForm(d.window);
    const Color background = *ShippedSkin().Find("Form")->background;
    EXPECT_EQ(PixelOf(d.label, 0, 0), RGB(background.r, background.g, background.b));
    const Color bar = *ShippedSkin().Find("Statusbar")->background;
    RECT r;
    GetClientRect(d.status, &r);
    EXPECT_EQ(PixelOf(d.status, 1, r.bottom - 2), RGB(bar.r, bar.g, bar.b));
}

// The colour of one pixel of a window as it shows on screen, its frame included.
COLORREF ScreenPixelOf(HWND window, int x, int y) {
    const win32::WindowDc dc = win32::WindowDc::Whole(window);
    return GetPixel(dc.get(), x, y);
}

COLORREF Ref(const std::optional<Color>& c) {
    EXPECT_TRUE(c.has_value());
    return c ? RGB(c->r, c->g, c->b) : CLR_INVALID;
}

TEST_F(SkinWindow, TheBandAndTheButtonsShowTheSkinsColours) {
    // The windows the program's windows look like: the list window with its "about" and "help"
    // buttons, a dialog with a disabled button, and a window with a menu bar (a screenshot of
    // them is worth looking at with VORLANE_SKIN_DEMO_MS set).
    const Demo list = Make("Vorlane");
    const Demo dialog = Make("Vorlane");
    const Demo manager = Make("Vorlane - StartUp Manager", true);
    Skin skin;
    platform::FilesWin32 files;
    skin.Load(files, theCodec, SourceFile("data/unin.skn"));
    skin.SetElementHandler([](const std::string&) {});
    ApplyElement(skin, "Form", list.window);
    SkinForm(list.window);
    ApplyElement(skin, "win", dialog.window);
    SkinForm(dialog.window);
    ApplyElement(skin, "start", manager.window);
    SkinForm(manager.window);

    RECT r;
    GetWindowRect(list.window, &r);
    const int gap = 20;
    SetWindowPos(list.window, nullptr, gap, gap, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(dialog.window, nullptr, 2 * gap + r.right - r.left, gap, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(manager.window, nullptr, gap, 2 * gap + r.bottom - r.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    EnableWindow(dialog.cancel, FALSE);
    EnableWindow(dialog.check, FALSE);
    SendMessageW(dialog.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>("Inactive window"));
    for (const Demo* d : {&manager, &dialog, &list})
        ShowWindow(d->window, SW_SHOW);
    SetForegroundWindow(list.window);
    SetFocus(list.uninstall);
    for (const Demo* d : {&manager, &dialog, &list})
        RedrawWindow(d->window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(100);

    // The band runs from its top colour to its bottom colour, and the border is the skin's.
    const SkinElement& form = *skin.Find("Form");
    const ChromeLayout layout = CurrentChrome(list.window);
    EXPECT_EQ(ScreenPixelOf(list.window, layout.band.left + 1, layout.band.top),
              Ref(form.titleBackground));
    EXPECT_EQ(ScreenPixelOf(list.window, layout.band.left + 1, layout.band.bottom() - 1),
              Ref(form.titleBackground2));
    EXPECT_EQ(ScreenPixelOf(list.window, 0, layout.band.bottom() + 4), Ref(form.borderColor));

    // A push button's face: the element's background, its hover colour under the mouse.
    const SkinElement& button = *skin.Find("Button");
    RECT face;
    GetClientRect(list.cancel, &face);
    const int x = ScaleToDpi(4, win32::WindowDpi(list.cancel));
    const int y = face.bottom / 2;
    EXPECT_EQ(PixelOf(list.cancel, x, y), Ref(button.background));
    SendMessageW(list.cancel, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    EXPECT_EQ(PixelOf(list.cancel, x, y), Ref(button.hoverBackground));
    HoldForDemo();
}

TEST_F(SkinWindow, ALabelDrawsWithTheFontItAnswers) {
    const Demo d = Make("Vorlane");
    // Before the skin: the font the window set (the default GUI font when it set none).
    HFONT set = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(d.label, WM_GETFONT, 0, 0)), set);
    RECT place{0, 0, 100, 20};
    HWND bare = CreateSkinLabel(d.window, 9, "Bare", place);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(bare, WM_GETFONT, 0, 0)), set);

    // A skin whose label font is much larger than the window's, to tell them apart by the ink.
    Skin skin;
    skin.Load(platform::kOk,
              "vorlane-skin 1\n[Label]\nText = #000000\nFont = Tahoma\nFontSize = 20\n", theCodec);
    SetWindowTextW(d.label, L"Hg");
    SetWindowPos(d.label, nullptr, 0, 0, 200, 60, SWP_NOMOVE | SWP_NOZORDER);
    ApplyElement(skin, "Label", d.label);
    const int dpi = win32::WindowDpi(d.label);
    LOGFONTW font = FontOf(d.label);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    EXPECT_EQ(font.lfHeight, PointsAt(20, dpi));
    // The window setting its own font again does not take the skin's away.
    SendMessageW(d.label, WM_SETFONT, reinterpret_cast<WPARAM>(set), TRUE);
    font = FontOf(d.label);
    EXPECT_EQ(font.lfHeight, PointsAt(20, dpi));

    // What the label shows is as tall as that font's letters: "Hg" spans most of its height.
    const Printed label(d.label);
    const RECT& r = label.area();
    const COLORREF background = label.Pixel(r.right - 1, r.bottom - 1);
    int top = r.bottom;
    int bottom = -1;
    for (int y = 0; y < r.bottom; ++y) {
        for (int x = 0; x < r.right; ++x) {
            if (label.Pixel(x, y) != background) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int ink = bottom - top + 1;
    EXPECT_GT(ink, -font.lfHeight * 3 / 4) << "drawn with a smaller font than it answers";
    EXPECT_LE(ink, -font.lfHeight * 3 / 2) << "drawn with a larger font than it answers";
}

TEST_F(SkinWindow, TheChromeAndTheSkinnedControlsFollowADpiChange) {
    const Demo d = Make("Vorlane", true);
    Skin skin;
    platform::FilesWin32 files;
    skin.Load(files, theCodec, SourceFile("data/unin.skn"));
    skin.SetElementHandler([](const std::string&) {});
    ApplyElement(skin, "Form", d.window);
    SkinForm(d.window);
    const int before = win32::WindowDpi(d.window);
    const ChromeLayout original = CurrentChrome(d.window);
    RECT originalPlace;
    GetWindowRect(d.window, &originalPlace);
    const SkinElement& form = *skin.Find("Form");
    const SkinButton& about = form.buttons[1];
    ASSERT_EQ(about.name, "about");

    // The window moves to a screen of half as many dots per inch again as this one, then back.
    const int after = before * 3 / 2;
    const struct {
        int dpi;
        RECT place;
    } kSteps[] = {
        {after, RECT{originalPlace.left, originalPlace.top,
                     originalPlace.left + (originalPlace.right - originalPlace.left) * 3 / 2,
                     originalPlace.top + (originalPlace.bottom - originalPlace.top) * 3 / 2}},
        {before, originalPlace},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.dpi);
        g_dpiChanged = 0;
        SendMessageW(d.window, WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi),
                     reinterpret_cast<LPARAM>(&step.place));
        // The window's own procedure heard it, and placed itself.
        EXPECT_EQ(g_dpiChanged, step.dpi);
        RECT outer;
        GetWindowRect(d.window, &outer);
        EXPECT_TRUE(EqualRect(&outer, &step.place));

        const ChromeLayout layout = CurrentChrome(d.window);
        EXPECT_EQ(layout.band.height, ScaleToDpi(*form.titleHeight, step.dpi));
        EXPECT_EQ(layout.border, std::max(1, ScaleToDpi(1, step.dpi)));
        const ChromeButton* button = FindSkinButton(layout, "about");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->place.width, ScaleToDpi(about.width, step.dpi));
        EXPECT_EQ(button->place.height, ScaleToDpi(about.height, step.dpi));
        EXPECT_NEAR(layout.menuBar.height, original.menuBar.height * step.dpi / before, 2);
        // The system puts the client area where the band says.
        POINT origin{0, 0};
        ClientToScreen(d.window, &origin);
        EXPECT_EQ(origin.x - outer.left, layout.client.left);
        EXPECT_EQ(origin.y - outer.top, layout.client.top);
        RECT client;
        GetClientRect(d.window, &client);
        EXPECT_EQ(client.bottom, layout.client.height);

        // The skinned controls draw with fonts of the new size.
        const struct {
            HWND control;
            const char* element;
        } kControls[] = {{d.label, "Label"},
                         {d.cancel, "Button"},
                         {d.frame, "Frame"},
                         {d.check, "CheckBox"},
                         {d.status, "Statusbar"}};
        for (const auto& c : kControls) {
            SCOPED_TRACE(c.element);
            EXPECT_EQ(FontOf(c.control).lfHeight,
                      PointsAt(*skin.Find(c.element)->font.size, step.dpi));
        }
    }
    EXPECT_EQ(CurrentChrome(d.window).client, original.client);
}

// The band's "about" and "help" buttons take the pack's texts as the window is skinned, and a
// window that stays loaded while hidden takes the texts of a pack chosen meanwhile when it is
// shown again.
TEST_F(SkinWindow, SkinButtonsSpeakThePackAndFollowItWhenShownAgain) {
    std::map<std::string, std::string, std::less<>> pack = {{"672", "Info"}};
    // Taken off however the test ends: it refers to this test's pack.
    struct LookupSet {
        ~LookupSet() { SetSkinTextLookup(nullptr); }
    } lookupSet;
    SetSkinTextLookup([&pack](std::string_view key, std::string_view fallback) {
        const auto found = pack.find(key);
        return found == pack.end() ? std::string(fallback) : found->second;
    });
    const Demo d = Make("Vorlane");
    Skin skin;
    skin.Load(platform::kOk, "vorlane-skin 1\n[Form]\n"
                             "Button.help = right, 6, 6, 24, 18, help\n"
                             "Button.about = right, 36, 6, 54, 18, \"About\"\n", theCodec);
    skin.SetElementHandler([](const std::string&) {});
    ApplyElement(skin, "Form", d.window);
    ShowWindow(d.window, SW_SHOW);
    const ChromeButton* about = FindSkinButton(CurrentChrome(d.window), "about");
    const ChromeButton* help = FindSkinButton(CurrentChrome(d.window), "help");
    ASSERT_NE(about, nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(about->caption, "Info");
    EXPECT_EQ(help->glyph, Glyph::Help) << "a pack without key 673 keeps the glyph";

    ShowWindow(d.window, SW_HIDE);
    pack = {{"672", "Tentang"}, {"673", "?"}};
    ShowWindow(d.window, SW_SHOW);
    about = FindSkinButton(CurrentChrome(d.window), "about");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->caption, "Tentang");
    EXPECT_EQ(FindSkinButton(CurrentChrome(d.window), "help")->glyph, Glyph::Help);
}

}  // namespace
}  // namespace vorlane::skin
