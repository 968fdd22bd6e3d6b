/*
 * Runs the main menu as a captionless popup with one child surface over it, both sending their
 * messages through one global object. Input on the surface goes to the controller, which calls
 * back to open tools, capture the mouse, run the timer or ask for a redraw. Painting takes a
 * cached still scene, drawn again when its key changes, lays the moving light over it and copies
 * the frame to the surface. The windows exist before the controller does, so the handlers test for
 * it. A change of texts or DPI has to pass through the DPI step, which renews fonts, fitted
 * heights and scene.
 */
#include "menu/main_menu_window.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "about/about_box_window.h"
#include "cleaners/cleaner_window.h"
#include "menu/canvas.h"
#include "menu/frame_buffer_window.h"
#include "menu/menu_commands.h"
#include "menu/menu_controller.h"
#include "menu/menu_file.h"
#include "menu/menu_picture.h"
#include "menu/menu_texts.h"
#include "menu/player_hook.h"
#include "menu/player_hook_window.h"
#include "menu/text_fit.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/instance_win32.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "startup/startup_manager_window.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::menu {

namespace {

constexpr wchar_t kPlayerClass[] = L"VorlaneMenuPlayer";
// Compares lengths, not letters: a rename here has to be repeated in kPlayerClassName.
static_assert(std::wstring_view(kPlayerClass).size() == kPlayerClassName.size(),
              "the search must find it");
// Both names begin with a backslash because they are appended directly to the program folder.
constexpr char kMenuFileName[] = "\\vorlane.swf";
constexpr char kHelpFileName[] = "\\Help.chm";
constexpr UINT_PTR kAnimationTimer = 1;
// About 33 ticks a second at best. Timer messages are merged when the thread is busy, so the
// handler measures the real time between ticks instead of counting on this value.
constexpr UINT kAnimationIntervalMs = 30;
// The surface's own menu, as a player would offer it.
constexpr UINT kPlayerPlay = 1;
// Item numbers start at 1 because TrackPopupMenu returns 0 when the menu is dismissed without a
// choice.
constexpr UINT kPlayerRewind = 2;
constexpr int kWin32PathNotFound = 3;

// A COLORREF has red in its low byte, the reverse of the canvas's 0x00RRGGBB pixels, so the two
// packings must not be exchanged.
COLORREF ToColorRef(Color c) {
    return RGB(c.r, c.g, c.b);
}

// Fractions are cut off, not rounded: an edge at 47 * 1.25 = 58.75 lands on 58.
RECT ToRect(double left, double top, double right, double bottom) {
    return RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                static_cast<LONG>(bottom)};
}

// True when nobody can see the window: it is not the foreground window and the top-level
// windows above it, together, cover all of it. Without a window manager's own knowledge this is
// the best guess a program has; it errs towards "visible".
bool IsCovered(HWND window) {
    // The foreground window counts as visible even when a topmost window lies over it.
    if (GetForegroundWindow() == window)
        return false;
    RECT mine{};
    if (!GetWindowRect(window, &mine))
        return false;
    // Begins as the whole window rectangle; the loop subtracts each higher window from it until
    // nothing is left.
    win32::UniqueRegion uncovered(CreateRectRgnIndirect(&mine));
    if (!uncovered)
        return false;
    // The stacking order can change during the walk and lead it in circles, so the number of steps
    // is capped.
    int guard = 0;
    for (HWND above = GetWindow(window, GW_HWNDPREV); above != nullptr && guard < 4096;
         above = GetWindow(above, GW_HWNDPREV), ++guard) {
        if (!IsWindowVisible(above) || IsIconic(above))
            continue;
        RECT theirs{};
        if (!GetWindowRect(above, &theirs))
            continue;
        win32::UniqueRegion cover(CreateRectRgnIndirect(&theirs));
        // A window spanning x 0 to 400 under one at 0 to 250 and another at 200 to 400, both tall
        // enough, is covered after the second subtraction, though neither covers it alone.
        if (cover &&
            CombineRgn(uncovered.get(), uncovered.get(), cover.get(), RGN_DIFF) == NULLREGION) {
            return true;
        }
    }
    return false;
}

// ---- the tool routines ----------------------------------------------------------------------
// Each shows its tool window (modeless, no owner, loaded on first use) and then hides the menu;
// the tool window shows the menu again when it closes. A window that could not open leaves the
// menu shown: hidden, there would be no way back to it.

void cmduninstall_Click(const ui::Services& services, HWND menu) {
    // The callback copies the window handle instead of referring to the parameter, because it runs
    // when the tool closes, long after this function has returned.
    if (uninstall::OpenUninstallManager(services, [menu] { ShowWindow(menu, SW_SHOW); })) {
        ShowWindow(menu, SW_HIDE);
    }
}

void cmdcleantraces_Click(const ui::Services& services, HWND menu) {
    if (cleaners::OpenCleaner(services, cleaners::CleanerKind::kBrowser,
                              [menu] { ShowWindow(menu, SW_SHOW); })) {
        ShowWindow(menu, SW_HIDE);
    }
}
void cmdstartup_Click(const ui::Services& services, HWND menu) {
    // The second callback lets the startup manager ask about other running instances at the moment
    // it needs the answer.
    if (startup::OpenStartupManager(services, [menu] { ShowWindow(menu, SW_SHOW); },
                                    [] { return AnotherInstanceRunning(); })) {
        ShowWindow(menu, SW_HIDE);
    }
}
void cmdTemp_Click(const ui::Services& services, HWND menu) {
    if (cleaners::OpenCleaner(services, cleaners::CleanerKind::kWindows,
                              [menu] { ShowWindow(menu, SW_SHOW); })) {
        ShowWindow(menu, SW_HIDE);
    }
}
// The about box, modal and owned by the menu.
void ShowAboutBox(const ui::Services& services, HWND owner) {
    // Unlike the tools above, this neither hides the menu nor shows it again.
    about::ShowAboutBoxModal(services, reinterpret_cast<platform::WindowRef>(owner));
}

// The single-instance marker, made as the menu loads and held until the process ends.
std::optional<win32::InstanceMarker>& Instance() {
    // Stays empty until Load or AnotherInstanceRunning fills it, whichever comes first; both use
    // the same mutex name.
    static std::optional<win32::InstanceMarker> marker;
    return marker;
}

// ---- the menu -------------------------------------------------------------------------------

class MainMenu final : public MenuActions, public MenuView {
public:
    // Stores the services and makes no window. Load does that, after CreateMainMenu has set
    // g_menu, so the first window messages already find this object.
    explicit MainMenu(const ui::Services& services) : services_(services) {}
    bool Load(int showCommand);

    HWND window() const { return window_; }

    LRESULT MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // MenuActions
    void ShowHelp() override {
        const std::string help = services_.files.ProgramFolder() + kHelpFileName;
        services_.shell.Execute(reinterpret_cast<platform::WindowRef>(window_), "open", help, "",
                                "c:\\", platform::kShowNormal);
    }
    void Minimize() override { ShowWindow(window_, SW_MINIMIZE); }
    void Quit() override {
        // ExitProcess sends neither WM_CLOSE nor WM_DESTROY, so the hook set in Load has to be
        // released here.
        UnhookFlash(window_);
        ExitProcess(0);
    }
    void Drag() override {
        // The press may have left the mouse captured by the surface, and the system's move loop
        // needs it free. The message then pretends the press hit a caption, and SendMessageW
        // returns when the move is over.
        ReleaseCapture();
        SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    void OpenUninstallManager() override { cmduninstall_Click(services_, window_); }
    void OpenBrowserCleaner() override { cmdcleantraces_Click(services_, window_); }
    void OpenStartupManager() override { cmdstartup_Click(services_, window_); }
    void OpenWindowsCleaner() override { cmdTemp_Click(services_, window_); }
    void ShowAbout() override { ShowAboutBox(services_, window_); }

    // MenuView
    void Redraw() override {
        // Requests merge into one WM_PAINT, so calling this several times for one input costs a
        // single frame.
        if (surface_ != nullptr)
            InvalidateRect(surface_, nullptr, FALSE);
    }
    void CaptureMouse(bool capture) override {
        if (capture) {
            SetCapture(surface_);
        } else if (GetCapture() == surface_) {
            // Released only if the surface holds the capture, so that another window does not lose
            // it. ReleaseCapture sends WM_CAPTURECHANGED at once, which means OnCaptureLost runs
            // inside this call.
            ReleaseCapture();
        }
    }
    void RunTimer(bool run) override {
        if (surface_ == nullptr)
            return;
        timerRunning_ = run;
        if (run) {
            // Restarting the clock keeps the time spent at rest out of the first tick's elapsed
            // time.
            lastTick_ = GetTickCount64();
            SetTimer(surface_, kAnimationTimer, kAnimationIntervalMs, nullptr);
            // Withdraws the resting mark and lets Paint set a new one after the next stop.
            // Stopping the timer sets no mark itself, because the last picture may still be
            // waiting to be painted.
            RemovePropW(window_, kRestingProperty);
            restMarked_ = false;
        } else {
            KillTimer(surface_, kAnimationTimer);
        }
    }

private:
    // What the still part of a frame depends on; the scene is drawn again when it changes.
    struct SceneKey {
        // One level per button, in layout order.
        std::vector<double> hover;
        int pressed = MenuController::kNone;
        int hovered = MenuController::kNone;
        int focused = MenuController::kNone;
        bool focusShown = false;

        // The levels are compared exactly, so even the smallest step of a hover fade draws the
        // scene again.
        bool operator==(const SceneKey&) const = default;
    };

    MenuFileResult ReadMenuFile() const;
    TextLookup PackLookup();
    void FollowLanguage();
    void ApplyDpi(int dpi);
    HFONT Font(int height, bool bold);
    int MeasureText(HDC dc, std::string_view text, int height, bool bold);
    void UpdateVisibility();
    void Paint();
    void Render();
    SceneKey CurrentSceneKey() const;
    void DrawScene();
    void DrawButtonText(HDC dc, int index, double scale);
    void ShowPlayerMenu(int x, int y);

    ui::Services services_;
    HWND window_ = nullptr;
    HWND surface_ = nullptr;
    int dpi_ = kBaseDpi;
    // Holds the layout as read from the menu file, so that another pack's texts can be applied to
    // the design later.
    std::optional<MenuLanguage> language_;
    // Empty until Load has read the layout.
    std::optional<MenuController> controller_;
    FrameBuffer buffer_;
    // The last drawn scene (background, buttons, text) and what it was drawn for. Each frame
    // starts from a copy of it; only the moving light is drawn anew.
    std::vector<std::uint32_t> scene_;
    // Empty means the scene must be drawn, whatever scene_ holds.
    std::optional<SceneKey> sceneKey_;
    // Fonts by pixel height and weight, for the current DPI; the card texts take the heights
    // that fit them (text_fit.h).
    std::map<std::pair<int, bool>, win32::UniqueFont> fonts_;
    // Indexed like layout.buttons. Buttons that are not tool cards have an entry too, which keeps
    // the indices equal.
    std::vector<CardText> cardText_;
    int titleHeight_ = 0;
    ULONGLONG lastTick_ = 0;
    // True while a WM_MOUSELEAVE has been requested and has not arrived yet.
    bool trackingLeave_ = false;
    bool painted_ = false;
    bool timerRunning_ = false;
    bool restMarked_ = false;
    // Counts the rests and becomes the property's value, so a reader can tell one rest from the
    // next: the third one sets 3.
    std::uintptr_t rests_ = 0;
};

// Set before the windows are created, since CreateWindowExW sends messages to their procedures
// before it returns.
MainMenu* g_menu = nullptr;

LRESULT CALLBACK MainMenuWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not pass through the system code that called the procedure, so it ends
    // here.
    try {
        if (g_menu != nullptr)
            return g_menu->MenuProc(window, message, wParam, lParam);
    } catch (...) {
        // Out of memory in a handler: let the system's default handling stand.
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PlayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (g_menu != nullptr)
            return g_menu->SurfaceProc(window, message, wParam, lParam);
    } catch (...) {
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Classes left over from an earlier failed attempt count as registered, so CreateMainMenu can be
// called again.
bool RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXW menu{};
    menu.cbSize = sizeof menu;
    menu.lpfnWndProc = MainMenuWndProc;
    menu.hInstance = instance;
    menu.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    menu.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    menu.hbrBackground = nullptr;  // the surface covers every pixel
    menu.lpszClassName = kMainMenuClassName;
    if (RegisterClassExW(&menu) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    WNDCLASSEXW player{};
    player.cbSize = sizeof player;
    player.lpfnWndProc = PlayerWndProc;
    player.hInstance = instance;
    player.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    player.lpszClassName = kPlayerClass;
    return RegisterClassExW(&player) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The menu file beside the program, read through the files port; the built-in layout when it
// is missing or damaged (the reason goes to the debugger output).
MenuFileResult MainMenu::ReadMenuFile() const {
    const std::string folder = services_.files.ProgramFolder();
    std::string bytes;
    // With no folder the path would shrink to a name at the root of the current drive. No read is
    // tried then, and the loader gets a path-not-found status with empty bytes.
    const std::int32_t status =
        folder.empty()
            ? kWin32PathNotFound
            : static_cast<std::int32_t>(services_.files.ReadFile(folder + kMenuFileName, bytes));
    MenuFileResult file = LoadMenuFile(status, bytes, services_.codec);
    if (file.builtIn)
        OutputDebugStringW(platform::Widen("Vorlane: built-in menu shown: " + file.error + "\n").c_str());
    // Warnings are reported whether or not the built-in layout was taken.
    for (const std::string& warning : file.warnings)
        OutputDebugStringW(platform::Widen("Vorlane: menu file: " + warning + "\n").c_str());
    return file;
}

// The order matters: ApplyDpi uses the controller without testing it and sizes the surface, so
// both come first. Position, DPI and hook are settled while the window is still hidden, so it
// first appears in its final place and size.
bool MainMenu::Load(int showCommand) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!RegisterClasses(instance))
        return false;
    // AnotherInstanceRunning may have made the marker already; a second one is not wanted.
    if (!Instance())
        Instance().emplace(kInstanceMutexName);

    // Made at the system's DPI, then laid out again at the DPI of the monitor it lands on.
    dpi_ = win32::WindowDpi(nullptr);
    const int width = ScaleToDpi(kMenuWidth, dpi_);
    const int height = ScaleToDpi(kMenuHeight, dpi_);
    window_ = CreateWindowExW(WS_EX_APPWINDOW, kMainMenuClassName, kMainMenuTitle,
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, 0, width,
                              height, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr)
        return false;
    surface_ = CreateWindowExW(0, kPlayerClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, width,
                               height, window_, nullptr, instance, nullptr);

    // The file's texts in the language of the pack chosen before the menu opened.
    language_.emplace(ReadMenuFile().layout);
    std::optional<MenuLayout> shown =
        language_->Follow(services_.language.LanguageFile(), PackLookup());
    // Without a translated layout the design itself is shown. The menu passes itself twice, once
    // as the actions and once as the view.
    controller_.emplace(shown ? std::move(*shown) : language_->design(), *this, *this);

    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // Centred in the work area, counted from its own origin: with an area from 100 to 1900 and a
    // width of 400, the left edge is 100 + (1800 - 400) / 2 = 800.
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ApplyDpi(win32::WindowDpi(window_));
    // ApplyDpi has already resized the surface; the outer window follows here when its monitor's
    // DPI differs from the one it was created at.
    if (dpi_ != win32::WindowDpi(nullptr)) {
        SetWindowPos(window_, nullptr, 0, 0, ScaleToDpi(kMenuWidth, dpi_),
                     ScaleToDpi(kMenuHeight, dpi_), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }

    // Set before the window can be clicked. Quit, WM_CLOSE and WM_ENDSESSION each release it.
    HookFlash(window_);

    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    if (surface_ != nullptr)
        SetFocus(surface_);
    // Comes after ShowWindow, because the visibility it reads has to be the new one.
    UpdateVisibility();
    return true;
}

// The returned lookup holds a pointer to this menu and must not outlive it.
TextLookup MainMenu::PackLookup() {
    return [this](std::string_view key, std::string_view text) {
        return services_.language.SetCaptionfromINI(key, text);
    };
}

// The user may have chosen another pack in a tool window while the menu was hidden: the menu
// shows itself in that pack's texts, fitted to its cards again.
void MainMenu::FollowLanguage() {
    if (!controller_ || !language_)
        return;
    const std::optional<MenuLayout> shown =
        language_->Follow(services_.language.LanguageFile(), PackLookup());
    // The same DPI is applied again because new texts need new fitted heights and a new scene.
    if (shown && controller_->SetTexts(*shown))
        ApplyDpi(dpi_);
}

// Everything that depends on the DPI: the controller's hit test, the fonts and the fitted card
// texts, the surface's size, and the cached scene.
void MainMenu::ApplyDpi(int dpi) {
    // Zero or a negative value falls back to the base DPI.
    dpi_ = dpi > 0 ? dpi : kBaseDpi;
    controller_->SetDpi(dpi_);
    // This deletes the cached fonts, so it must not run while one of them is selected into a DC.
    fonts_.clear();
    const MenuLayout& layout = controller_->layout();
    titleHeight_ = PointsToPixels(layout.fonts.titleSize, dpi_);
    // The designed sizes stand where nothing can be measured.
    const CardText designed{{PointsToPixels(layout.fonts.captionSize, dpi_), true},
                            {PointsToPixels(layout.fonts.hintSize, dpi_), true}};
    // Every button starts with the designed heights; the loop below replaces those of the tool
    // cards if a measuring DC could be made.
    cardText_.assign(layout.buttons.size(), designed);
    win32::MemoryDc measuring(CreateCompatibleDC(nullptr));
    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i) {
        const MenuButton& b = layout.buttons[static_cast<std::size_t>(i)];
        if (b.kind != ButtonKind::Tool || !measuring)
            continue;
        // The width comes from the controller, which is why SetDpi has to run before this loop.
        cardText_[static_cast<std::size_t>(i)] =
            FitCardText(b, layout.fonts, controller_->ButtonRect(i).width, dpi_,
                        [this, &measuring](std::string_view text, int height, bool bold) {
                            return MeasureText(measuring.get(), text, height, bold);
                        });
    }
    if (surface_ != nullptr) {
        SetWindowPos(surface_, nullptr, 0, 0, ScaleToDpi(kMenuWidth, dpi_),
                     ScaleToDpi(kMenuHeight, dpi_), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    }
    // The key holds no text, font or DPI. Without this reset, new texts at an unchanged size would
    // match the old key and the old picture would stay.
    sceneKey_.reset();
    Redraw();
}

// Returns a handle that the cache still owns, good until ApplyDpi clears the cache. If creation
// fails the entry stays empty, and the next call tries again.
HFONT MainMenu::Font(int height, bool bold) {
    auto& font = fonts_[{height, bold}];
    if (!font) {
        // A negative height asks for the height of the characters; a positive one would mean the
        // whole line cell and give smaller letters.
        font = win32::UniqueFont(CreateFontW(
            -height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
            platform::Widen(controller_->layout().fonts.face).c_str()));
    }
    return font.get();
}

int MainMenu::MeasureText(HDC dc, std::string_view text, int height, bool bold) {
    // The font comes from the same cache that drawing uses, so a measured width applies to what
    // DrawButtonText puts on the card.
    win32::Selected font(dc, Font(height, bold));
    SIZE size{};
    const std::wstring wide = platform::Widen(text);
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size.cx;
}

// Tells the controller whether anyone can see the menu; it starts or stops the light.
void MainMenu::UpdateVisibility() {
    if (!controller_ || window_ == nullptr)
        return;
    // A minimised window still counts as visible to IsWindowVisible, hence the second test.
    controller_->SetShown(IsWindowVisible(window_) && !IsIconic(window_));
    controller_->SetCovered(IsCovered(window_));
}

LRESULT MainMenu::MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT lastCommandMessage = RegisterWindowMessageW(kLastCommandMessage);
    // Registration gives 0 on failure, which is also the number of WM_NULL; the first test keeps
    // the two apart. The message is answered before the controller test and yields 0 until there
    // is a controller.
    if (message != 0 && message == lastCommandMessage) {
        return controller_ ? static_cast<LRESULT>(controller_->lastCommand()) : 0;
    }
    if (!controller_)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_SETFOCUS:
            // The surface handles the keys, so focus given to the outer window is passed on to it.
            if (surface_ != nullptr)
                SetFocus(surface_);
            return 0;
        case WM_SHOWWINDOW:
            if (wParam != 0)
                FollowLanguage();
            // Sent before the change: IsWindowVisible still gives the old state.
            controller_->SetShown(wParam != 0 && !IsIconic(window));
            break;
        case WM_SIZE:
            UpdateVisibility();
            if (wParam != SIZE_MINIMIZED)
                controller_->Wake();  // restored
            return 0;
        case WM_ACTIVATE:
            UpdateVisibility();
            if (LOWORD(wParam) != WA_INACTIVE)
                controller_->Wake();
            // Default handling gives an activated window the focus, and WM_SETFOCUS then hands it
            // to the surface.
            break;
        case WM_DPICHANGED: {
            ApplyDpi(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            // ApplyDpi has sized the surface; this gives the outer window the rectangle the system
            // proposes, which suits the monitor it is moving to.
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            // The window handle is still valid here, as it has to be for releasing the hook.
            UnhookFlash(window);
            DestroyWindow(window);
            return 0;
        case WM_ENDSESSION:
            // The session ends without closing the window: the close handling runs here.
            if (wParam != 0)
                UnhookFlash(window);
            return 0;
        case WM_DESTROY:
            // A parent gets WM_DESTROY before its children are destroyed, so the surface's timer
            // can still be stopped. The properties must also go while the window exists.
            controller_->SetShown(false);
            RemovePropW(window, kFirstPaintProperty);
            RemovePropW(window, kRestingProperty);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT MainMenu::SurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!controller_)
        return DefWindowProcW(window, message, wParam, lParam);
    MenuController& menu = *controller_;
    // The coordinates are signed: with the mouse captured, a point 5 pixels left of the surface
    // arrives as 65531 and becomes -5 through the cast. For messages that are not about the mouse,
    // x and y mean nothing and are not used.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted from the frame buffer
        case WM_PAINT:
            Paint();
            return 0;
        case WM_TIMER:
            if (wParam == kAnimationTimer) {
                // Covered is checked while the light plays; a covered menu stops it, and
                // activation wakes it again.
                controller_->SetCovered(IsCovered(window_));
                const ULONGLONG now = GetTickCount64();
                // The cap limits the jump of the light after a stall or a sleep of the machine: 40
                // seconds count as one. It also keeps the value within an int.
                const auto elapsed = static_cast<int>(std::min<ULONGLONG>(now - lastTick_, 1000));
                lastTick_ = now;
                // SetCovered may just have stopped the light, and a timer message can still be
                // queued after KillTimer, so ticking is checked first.
                if (menu.ticking() && menu.Tick(elapsed))
                    Redraw();
            }
            return 0;
        case WM_MOUSEMOVE:
            // A leave request is good for one WM_MOUSELEAVE, so it is made again on the first move
            // after each leave. A failed request leaves the flag false and is repeated on the next
            // move.
            if (!trackingLeave_) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                trackingLeave_ = TrackMouseEvent(&track) != FALSE;
            }
            menu.OnMouseMove(x, y);
            return 0;
        case WM_MOUSELEAVE:
            trackingLeave_ = false;
            menu.OnMouseLeave();
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && menu.hovered() != MenuController::kNone) {
                SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
                // TRUE ends the cursor handling; default processing would put the class's arrow
                // back.
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            // A click does not give a child window the focus by itself, and the keys would go
            // elsewhere.
            SetFocus(window);
            menu.OnLeftDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            menu.OnLeftUp(x, y);
            return 0;
        case WM_CAPTURECHANGED:
            // lParam names the window that takes the capture, or is null when it was merely
            // released; both count as lost unless it is the surface again.
            if (reinterpret_cast<HWND>(lParam) != window)
                menu.OnCaptureLost();
            return 0;
        case WM_RBUTTONDOWN:
            ShowPlayerMenu(x, y);
            return 0;
        case WM_GETDLGCODE:
            // In a message loop that uses IsDialogMessage, Tab, the arrows, Enter and Escape would
            // be consumed as dialog navigation; this answer asks for them to arrive as WM_KEYDOWN.
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_TAB:
                    // A negative state means that the key is held down.
                    menu.OnKey(GetKeyState(VK_SHIFT) < 0 ? MenuKey::Previous : MenuKey::Next);
                    return 0;
                case VK_RIGHT:
                case VK_DOWN:
                    menu.OnKey(MenuKey::Next);
                    return 0;
                case VK_LEFT:
                case VK_UP:
                    menu.OnKey(MenuKey::Previous);
                    return 0;
                case VK_RETURN:
                case VK_SPACE:
                    menu.OnKey(MenuKey::Activate);
                    return 0;
                case VK_ESCAPE:
                    menu.OnKey(MenuKey::Escape);
                    return 0;
                case VK_APPS: {
                    const Rect r = menu.ButtonRect(menu.focused());
                    ShowPlayerMenu(r.left + r.width / 2, r.top + r.height / 2);
                    return 0;
                }
                default:
                    break;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // The focus mark depends on GetFocus, so the scene key changes with it. The paint
            // comes later, when GetFocus already reports the new owner.
            Redraw();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The surface's own context menu, as a player offers one. The hook keeps it from opening.
void MainMenu::ShowPlayerMenu(int x, int y) {
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr)
        return;
    AppendMenuW(popup, MF_STRING | (controller_->playing() ? MF_CHECKED : 0), kPlayerPlay, L"&Play");
    AppendMenuW(popup, MF_STRING, kPlayerRewind, L"&Rewind");
    POINT at{x, y};
    // TrackPopupMenu expects screen coordinates, while x and y are relative to the surface.
    ClientToScreen(surface_, &at);
    // Waits until the menu closes and returns the item instead of posting WM_COMMAND; 0 matches
    // neither test below.
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, surface_, nullptr));
    DestroyMenu(popup);
    if (chosen == kPlayerPlay)
        controller_->SetPlaying(!controller_->playing());
    if (chosen == kPlayerRewind)
        controller_->Restart();
}

// The first complete picture on screen is marked on the menu window with kFirstPaintProperty:
// a start-up benchmark waits for it. Each first picture after the light stopped is marked with
// kRestingProperty: the end-to-end tests wait for it.
void MainMenu::Paint() {
    {
        // The block ends the paint before the marks are set, so they follow the picture. An early
        // return sets no mark, and a later paint can still do so.
        win32::PaintScope paint(surface_);
        if (paint.dc() == nullptr)
            return;
        RECT client{};
        GetClientRect(surface_, &client);
        if (!buffer_.Ensure(paint.dc(), client.right, client.bottom))
            return;
        Render();
        BitBlt(paint.dc(), 0, 0, buffer_.width(), buffer_.height(), buffer_.dc(), 0, 0, SRCCOPY);
    }
    if (!painted_) {
        // GDI may hold calls back in a batch; flushing sends the copy out before the property
        // announces it.
        GdiFlush();
        // Remembered only if the property was set; otherwise the next paint tries again.
        painted_ = SetPropW(window_, kFirstPaintProperty, reinterpret_cast<HANDLE>(1)) != FALSE;
    }
    if (!timerRunning_ && !restMarked_) {
        GdiFlush();
        ++rests_;
        restMarked_ = SetPropW(window_, kRestingProperty, reinterpret_cast<HANDLE>(rests_)) != FALSE;
    }
}

MainMenu::SceneKey MainMenu::CurrentSceneKey() const {
    const MenuController& menu = *controller_;
    SceneKey key;
    for (int i = 0; i < static_cast<int>(menu.layout().buttons.size()); ++i)
        key.hover.push_back(menu.HoverLevel(i));
    key.pressed = menu.pressed();
    key.hovered = menu.hovered();
    key.focused = menu.focused();
    // The controller's wish to show the focus counts only while the surface really has it.
    key.focusShown = menu.focusVisible() && GetFocus() == surface_;
    return key;
}

void MainMenu::Render() {
    SceneKey key = CurrentSceneKey();
    // The size test catches a buffer made anew at another size. On the first frame there is no
    // key, so the scene is drawn.
    if (scene_.size() != buffer_.pixels() || !sceneKey_ || !(*sceneKey_ == key)) {
        DrawScene();
        // The text was drawn by GDI and may still be batched; it has to be in the pixels before
        // they are copied. The copy is taken before the light is added, or each frame would show
        // old light under the new.
        GdiFlush();
        scene_.assign(buffer_.bits(), buffer_.bits() + buffer_.pixels());
        sceneKey_ = std::move(key);
    } else {
        // The last BitBlt may still be reading these pixels, so it is finished before they are
        // overwritten.
        GdiFlush();
        std::copy(scene_.begin(), scene_.end(), buffer_.bits());
    }
    Canvas canvas = buffer_.canvas();
    DrawMenuLight(canvas, *controller_);
}

void MainMenu::DrawScene() {
    const MenuController& menu = *controller_;
    const MenuLayout& layout = menu.layout();
    const MenuColors& c = layout.colors;
    // Layout positions are multiplied by this. At one and a half times the base DPI it is 1.5, and
    // the title's box 46, 6, 220, 30 becomes 69, 9, 330, 45.
    const double s = dpi_ / static_cast<double>(kBaseDpi);
    const double w = buffer_.width();
    const double h = buffer_.height();
    Canvas canvas = buffer_.canvas();
    DrawMenuScene(canvas, menu, GetFocus() == surface_);

    // Text last: GDI draws it over the finished shapes.
    GdiFlush();
    HDC dc = buffer_.dc();
    // Keeps the shapes visible behind the letters instead of filling a box around them.
    SetBkMode(dc, TRANSPARENT);
    // An ampersand in a text is drawn as it stands, and a text too long for its box ends in an
    // ellipsis.
    constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    {
        win32::Selected font(dc, Font(titleHeight_, true));
        SetTextColor(dc, ToColorRef(c.text));
        RECT title = ToRect(46 * s, 6 * s, 220 * s, 30 * s);
        win32::DrawUtf8(dc, layout.title, &title,
                  kLine | DT_LEFT | DT_TOP);
    }
    {
        win32::Selected font(dc, Font(PointsToPixels(layout.fonts.hintSize, dpi_), false));
        SetTextColor(dc, ToColorRef(c.subtext));
        RECT tagline = ToRect(47 * s, 27 * s, 220 * s, 40 * s);
        win32::DrawUtf8(dc, layout.tagline, &tagline,
                  kLine | DT_LEFT | DT_TOP);
        // The footer keeps the tagline's font, which is still selected, and changes only the
        // colour.
        SetTextColor(dc, ToColorRef(Mix(c.backgroundBottom, c.subtext, 0.75)));
        // The right and bottom edges are the buffer's own size, already in pixels, so they are not
        // scaled again.
        RECT footer = ToRect(0, 185 * s, w, h);
        win32::DrawUtf8(dc, layout.footer, &footer,
                  kLine | DT_CENTER | DT_TOP);
    }
    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i)
        DrawButtonText(dc, i, s);
}

// A card's caption and hint, each in the font that fits it (text_fit.h), centred in its band.
void MainMenu::DrawButtonText(HDC dc, int index, double s) {
    const MenuController& menu = *controller_;
    const MenuColors& c = menu.layout().colors;
    const MenuButton& b = menu.layout().buttons[static_cast<std::size_t>(index)];
    const Area r = ButtonArea(menu, index);
    constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER;

    // Of the caption buttons only Help has a letter; the others return without text.
    if (b.kind == ButtonKind::Caption) {
        if (b.icon != ButtonIcon::Help)
            return;
        win32::Selected font(dc, Font(PointsToPixels(menu.layout().fonts.captionSize, dpi_), true));
        // The colour moves from the subdued tone to the full text colour as the hover level rises.
        SetTextColor(dc, ToColorRef(Mix(c.subtext, c.text, menu.HoverLevel(index))));
        RECT box = ToRect(r.left, r.top, r.right, r.bottom);
        DrawTextW(dc, L"?", 1, &box, kLine | DT_CENTER);
        return;
    }
    const CardText& fitted = cardText_[static_cast<std::size_t>(index)];
    const double left = r.left + kCardTextLeft * s;
    const double right = r.right - kCardTextRight * s;
    {
        win32::Selected font(dc, Font(fitted.caption.height, true));
        SetTextColor(dc, ToColorRef(c.text));
        // The caption's band is 14 units high before scaling and the text is centred in it, so a
        // caption fitted to a smaller font stays on the same middle line.
        RECT caption = ToRect(left, r.top + 35 * s, right, r.top + 49 * s);
        win32::DrawUtf8(dc, b.caption, &caption,
                  kLine | DT_LEFT);
    }
    win32::Selected font(dc, Font(fitted.hint.height, false));
    SetTextColor(dc, ToColorRef(c.subtext));
    // Begins one unit above the end of the caption's band; with a transparent background the
    // overlap erases nothing.
    RECT hint = ToRect(left, r.top + 48 * s, right, r.top + 60 * s);
    win32::DrawUtf8(dc, b.hint, &hint, kLine | DT_LEFT);
}

}  // namespace

// A second call returns true and leaves the existing menu as it is. The object is static because
// window messages can reach it long after this function has returned.
bool CreateMainMenu(const ui::Services& services, int showCommand) {
    static std::optional<MainMenu> menu;
    if (g_menu != nullptr)
        return true;
    // The skinned tool windows are all opened from here: their title bands' buttons speak the
    // program's language too.
    skin::SetSkinTextLookup(
        [&language = services.language](std::string_view key, std::string_view text) {
            // Asked anew at each lookup, so a pack chosen later takes effect. The language object
            // is held by reference and must outlive the skin's use of it.
            return language.SetCaptionfromINI(key, text);
        });
    menu.emplace(services);
    g_menu = &*menu;
    if (menu->Load(showCommand))
        return true;
    // Cleared before the object is destroyed, so that a late window message goes to default
    // handling and not to a dead menu.
    g_menu = nullptr;
    menu.reset();
    return false;
}

// Gives 0 until a menu has been created, and also after a failed attempt.
platform::WindowRef MainMenuWindow() {
    return g_menu != nullptr ? reinterpret_cast<platform::WindowRef>(g_menu->window()) : 0;
}

void ShowMainMenu() {
    if (g_menu != nullptr && g_menu->window() != nullptr) {
        ShowWindow(g_menu->window(), SW_SHOW);
    }
}

bool AnotherInstanceRunning() {
    std::optional<win32::InstanceMarker>& marker = Instance();
    // May be asked before any menu has loaded; the marker made here is then the one Load finds.
    if (!marker)
        marker.emplace(kInstanceMutexName);
    return marker->AnotherRunning();
}

}  // namespace vorlane::menu
