#include "menu/main_menu_window.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "about/about_box_window.h"
#include "menu/menu_commands.h"
#include "menu/menu_controller.h"
#include "menu/menu_file.h"
#include "menu/player_hook.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::menu {

namespace {

constexpr char kPlayerClass[] = "VorlaneMenuPlayer";
static_assert(std::string_view(kPlayerClass) == kPlayerClassName, "the search must find it");
constexpr char kMenuFileName[] = "\\vorlane.swf";
constexpr char kHelpFileName[] = "\\Help.chm";
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kAnimationIntervalMs = 30;
// The surface's own menu, as a player would offer it.
constexpr UINT kPlayerPlay = 1;
constexpr UINT kPlayerRewind = 2;

// ---- owners ---------------------------------------------------------------------------------

// A kernel handle; null means none (CreateMutexA fails with null, not INVALID_HANDLE_VALUE).
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE get() const { return handle_; }

private:
    void Reset() {
        if (handle_ != nullptr)
            CloseHandle(handle_);
        handle_ = nullptr;
    }
    HANDLE handle_ = nullptr;
};

template <typename T>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(T object) : object_(object) {}
    GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject() { Reset(); }

    T get() const { return object_; }

private:
    void Reset() {
        if (object_ != nullptr)
            DeleteObject(object_);
        object_ = nullptr;
    }
    T object_ = nullptr;
};

// A 32-bit top-down DIB selected into its own memory DC: the surface draws a frame here and
// copies it to the screen in one BitBlt, so nothing flickers.
class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    ~BackBuffer() { Release(); }

    bool Ensure(HDC reference, int width, int height) {
        if (dc_ != nullptr && width == width_ && height == height_)
            return true;
        Release();
        if (width <= 0 || height <= 0)
            return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc_ = CreateCompatibleDC(reference);
        if (bitmap_ == nullptr || dc_ == nullptr || bits == nullptr) {
            Release();
            return false;
        }
        previous_ = SelectObject(dc_, bitmap_);
        bits_ = static_cast<std::uint32_t*>(bits);
        width_ = width;
        height_ = height;
        return true;
    }

    HDC dc() const { return dc_; }
    std::uint32_t* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void Release() {
        if (dc_ != nullptr) {
            if (previous_ != nullptr)
                SelectObject(dc_, previous_);
            DeleteDC(dc_);
        }
        if (bitmap_ != nullptr)
            DeleteObject(bitmap_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        previous_ = nullptr;
        bits_ = nullptr;
        width_ = height_ = 0;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

// ---- drawing --------------------------------------------------------------------------------

struct Area {
    double left, top, right, bottom;
};

// std::hypot guards against overflow and is several times slower; these distances are small.
double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

double Coverage(double distance) {
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

// Signed distance from a point to a rounded rectangle's edge: negative inside.
double RoundRectDistance(double x, double y, const Area& r, double radius) {
    const double qx = std::abs(x - (r.left + r.right) / 2) - ((r.right - r.left) / 2 - radius);
    const double qy = std::abs(y - (r.top + r.bottom) / 2) - ((r.bottom - r.top) / 2 - radius);
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    const double t = lengthSquared > 0
                         ? std::clamp(((x - x0) * dx + (y - y0) * dy) / lengthSquared, 0.0, 1.0)
                         : 0.0;
    return Length(x - (x0 + t * dx), y - (y0 + t * dy));
}

// Anti-aliased shapes straight into the back buffer's pixels. Every shape is a distance
// function sampled at pixel centres; GDI draws only the text.
class Canvas {
public:
    Canvas(std::uint32_t* bits, int width, int height)
        : bits_(bits), width_(width), height_(height) {}

    void VerticalGradient(Color top, Color bottom) {
        for (int y = 0; y < height_; ++y) {
            const double t = height_ > 1 ? static_cast<double>(y) / (height_ - 1) : 0.0;
            const std::uint32_t pixel = Pack(Mix(top, bottom, t * t * (3 - 2 * t)));
            std::fill_n(bits_ + static_cast<std::ptrdiff_t>(y) * width_, width_, pixel);
        }
    }

    void Glow(double cx, double cy, double radius, Color color, double strength) {
        Paint(Area{cx - radius, cy - radius, cx + radius, cy + radius}, [&](double x, double y) {
            const double d = Length(x - cx, y - cy) / radius;
            const double falloff = d < 1 ? (1 - d) * (1 - d) : 0.0;
            return Ink{color, strength * falloff};
        });
    }

    // Light spreading `spread` pixels outward from a rounded rectangle, which stays untouched.
    void Halo(const Area& r, double radius, double spread, Color color, double strength) {
        const Area around{r.left - spread, r.top - spread, r.right + spread, r.bottom + spread};
        Paint(around, [&](double x, double y) {
            const double d = RoundRectDistance(x, y, r, radius);
            const double falloff = d < spread ? (1 - d / spread) * (1 - d / spread) : 0.0;
            return Ink{color, strength * falloff * (1 - Coverage(d))};
        });
    }

    // A soft elliptic spot of light, as on a polished edge.
    void Spark(double cx, double cy, double halfWidth, double halfHeight, Color color,
               double strength) {
        Paint(Area{cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight},
              [&](double x, double y) {
                  const double u = (x - cx) / halfWidth;
                  const double v = (y - cy) / halfHeight;
                  const double q = u * u + v * v;
                  return Ink{color, q < 1 ? strength * (1 - q) * (1 - q) : 0.0};
              });
    }

    void FillRoundRect(const Area& r, double radius, Color top, Color bottom, double alpha) {
        Paint(r, [&](double x, double y) {
            const double t = (y - r.top) / std::max(1.0, r.bottom - r.top);
            return Ink{Mix(top, bottom, t), alpha * Coverage(RoundRectDistance(x, y, r, radius))};
        });
    }

    void StrokeRoundRect(const Area& r, double radius, double width, Color color, double alpha) {
        Paint(r, [&](double x, double y) {
            const double d = RoundRectDistance(x, y, r, radius);
            return Ink{color, alpha * Coverage(std::abs(d + width / 2) - width / 2)};
        });
    }

    void FillCircle(double cx, double cy, double radius, Color color, double alpha) {
        Paint(Around(cx, cy, radius), [&](double x, double y) {
            return Ink{color, alpha * Coverage(Length(x - cx, y - cy) - radius)};
        });
    }

    // A ring; `gap` (radians either side of straight up) leaves an opening at the top.
    void Ring(double cx, double cy, double radius, double width, Color color, double alpha,
              double gap = 0.0) {
        Paint(Around(cx, cy, radius + width), [&](double x, double y) {
            if (gap > 0 && y < cy && std::abs(std::atan2(x - cx, cy - y)) < gap) {
                return Ink{color, 0.0};
            }
            const double d = std::abs(Length(x - cx, y - cy) - radius) - width / 2;
            return Ink{color, alpha * Coverage(d)};
        });
    }

    void EllipseRing(double cx, double cy, double rx, double ry, double width, Color color,
                     double alpha) {
        Paint(Area{cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width},
              [&](double x, double y) {
                  const double k = Length((x - cx) / rx, (y - cy) / ry);
                  const double d = std::abs((k - 1) * std::min(rx, ry)) - width / 2;
                  return Ink{color, alpha * Coverage(d)};
              });
    }

    void Line(double x0, double y0, double x1, double y1, double width, Color color, double alpha) {
        const double pad = width;
        Paint(Area{std::min(x0, x1) - pad, std::min(y0, y1) - pad, std::max(x0, x1) + pad,
                   std::max(y0, y1) + pad},
              [&](double x, double y) {
                  const double d = SegmentDistance(x, y, x0, y0, x1, y1) - width / 2;
                  return Ink{color, alpha * Coverage(d)};
              });
    }

    // A soft diagonal band of light across a rounded card; `position` from 0 to 1.
    void Sheen(const Area& r, double radius, double position, double strength) {
        const double span = (r.right - r.left) + (r.bottom - r.top);
        const double centre = -0.25 + position * 1.5;
        Paint(r, [&](double x, double y) {
            const double u = ((x - r.left) + (r.bottom - y)) / span;
            const double band = std::max(0.0, 1.0 - std::abs(u - centre) / 0.14);
            const double inside = Coverage(RoundRectDistance(x, y, r, radius));
            return Ink{Color{255, 255, 255}, strength * band * band * inside};
        });
    }

private:
    struct Ink {
        Color color;
        double alpha;
    };

    static Area Around(double cx, double cy, double radius) {
        return Area{cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1};
    }

    static std::uint32_t Pack(Color c) {
        return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) |
               c.b;
    }

    template <typename Shader>
    void Paint(const Area& area, Shader shader) {
        const int x0 = std::max(0, static_cast<int>(std::floor(area.left)));
        const int y0 = std::max(0, static_cast<int>(std::floor(area.top)));
        const int x1 = std::min(width_, static_cast<int>(std::ceil(area.right)));
        const int y1 = std::min(height_, static_cast<int>(std::ceil(area.bottom)));
        for (int y = y0; y < y1; ++y) {
            std::uint32_t* row = bits_ + static_cast<std::ptrdiff_t>(y) * width_;
            for (int x = x0; x < x1; ++x) {
                const Ink ink = shader(x + 0.5, y + 0.5);
                if (ink.alpha <= 0.0)
                    continue;
                const Color under{static_cast<std::uint8_t>(row[x] >> 16),
                                  static_cast<std::uint8_t>(row[x] >> 8),
                                  static_cast<std::uint8_t>(row[x])};
                row[x] = Pack(Mix(under, ink.color, ink.alpha));
            }
        }
    }

    std::uint32_t* bits_;
    int width_;
    int height_;
};

COLORREF ToColorRef(Color c) {
    return RGB(c.r, c.g, c.b);
}

GdiObject<HFONT> MakeFont(const std::string& face, int points, bool bold, int dpi) {
    return GdiObject<HFONT>(
        CreateFontA(-MulDiv(points, dpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                    FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, face.c_str()));
}

// ---- platform helpers -----------------------------------------------------------------------

// The folder of the executable, without a closing backslash. The path is walked with CharNextA
// because in a double-byte code page a backslash byte can be the second half of a character.
std::string ProgramFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return ".";
    const char* lastSlash = nullptr;
    for (const char* p = path; *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\')
            lastSlash = p;
    }
    if (lastSlash == nullptr)
        return ".";
    return std::string(path, static_cast<std::size_t>(lastSlash - path));
}

// The whole file, or the Win32 status of the failure. A file larger than any menu file is read
// only far enough for the parser to refuse it.
std::int32_t ReadSmallFile(const std::string& path, std::string& bytes) {
    HANDLE opened = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return static_cast<std::int32_t>(GetLastError());
    UniqueHandle file(opened);
    std::string content(kMaxMenuFileSize + 1, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr)) {
        return static_cast<std::int32_t>(GetLastError());
    }
    content.resize(read);
    bytes = std::move(content);
    return 0;
}

int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kBaseDpi;
}

WindowId ToId(HWND window) {
    return reinterpret_cast<WindowId>(window);
}

HWND ToHwnd(WindowId id) {
    return reinterpret_cast<HWND>(id);
}

class Win32ChildChain final : public ChildWindowChain {
public:
    WindowId FirstChild(WindowId parent) noexcept override {
        return ToId(GetWindow(ToHwnd(parent), GW_CHILD));
    }
    WindowId NextSibling(WindowId window) noexcept override {
        return ToId(GetWindow(ToHwnd(window), GW_HWNDNEXT));
    }
    std::string ClassName(WindowId window) noexcept override {
        char name[kClassNameBufferSize];
        const int length =
            GetClassNameA(ToHwnd(window), name, static_cast<int>(kClassNameBufferSize));
        try {
            return std::string(name, static_cast<std::size_t>(std::max(length, 0)));
        } catch (...) {
            return std::string();
        }
    }
};

// The single-instance marker, held until the process ends.
struct InstanceMarker {
    UniqueHandle mutex;
    bool existed = false;
};

InstanceMarker& Instance() {
    static InstanceMarker marker;
    return marker;
}

}  // namespace

// ---- the hook module ------------------------------------------------------------------------

namespace hook {

// The player window's procedure before SetHook replaced it; 0 while none was replaced. It keeps
// its value after the hook is taken off.
LONG_PTR PrevWndProc = 0;

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT passed = FilterPlayerMessage(message, wParam);
    if (PrevWndProc == 0)
        return DefWindowProcA(window, passed, wParam, lParam);
    return CallWindowProcA(reinterpret_cast<WNDPROC>(PrevWndProc), window, passed, wParam, lParam);
}

void SetHook(HWND window, bool install) {
    if (window == nullptr)
        return;
    const auto ours = reinterpret_cast<LONG_PTR>(&MenuWindowProc);
    if (install) {
        // Installed twice, MenuWindowProc would become its own previous procedure and every
        // message would recurse until the stack ran out.
        if (GetWindowLongPtrA(window, GWLP_WNDPROC) == ours)
            return;
        const LONG_PTR previous = SetWindowLongPtrA(window, GWLP_WNDPROC, ours);
        if (previous != 0)
            PrevWndProc = previous;
    } else if (PrevWndProc != 0) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, PrevWndProc);
    }
}

}  // namespace hook

namespace {

HWND FindPlayer(HWND menu) {
    Win32ChildChain chain;
    return ToHwnd(FindPlayerWindow(ToId(menu), chain));
}

void HookFlash(HWND menu) {
    hook::SetHook(FindPlayer(menu), true);
}

void UnhookFlash(HWND menu) {
    hook::SetHook(FindPlayer(menu), false);
}

// ---- the tool routines ----------------------------------------------------------------------
// Each shows its tool window (modeless, no owner, loaded on first use) and then hides the menu;
// the tool window shows the menu again when it closes. A tool that is not built yet opens
// nothing, and must not hide the menu: there would be no way back to it.

void cmduninstall_Click(const app::Services& services, HWND menu) {
    if (uninstall::OpenUninstallManager(services, [menu] { ShowWindow(menu, SW_SHOW); })) {
        ShowWindow(menu, SW_HIDE);
    }
}
void cmdcleantraces_Click() {}
void cmdstartup_Click() {}
void cmdTemp_Click() {}
// The about box, modal and owned by the menu.
void ShowAboutBox(const app::Services& services, HWND owner) {
    about::ShowAboutBoxModal(services, reinterpret_cast<platform::WindowRef>(owner));
}

// ---- the menu -------------------------------------------------------------------------------

class MainMenu final : public MenuActions, public MenuView {
public:
    explicit MainMenu(const app::Services& services) : services_(services) {}
    bool Load(int showCommand);

    HWND window() const { return window_; }

    LRESULT MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // MenuActions
    void ShowHelp() override {
        const std::string help = ProgramFolder() + kHelpFileName;
        ShellExecuteA(window_, "open", help.c_str(), nullptr, "c:\\", SW_SHOWNORMAL);
    }
    void Minimize() override { ShowWindow(window_, SW_MINIMIZE); }
    void Quit() override {
        UnhookFlash(window_);
        ExitProcess(0);
    }
    void Drag() override {
        ReleaseCapture();
        SendMessageA(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    void OpenUninstallManager() override { cmduninstall_Click(services_, window_); }
    void OpenBrowserCleaner() override { cmdcleantraces_Click(); }
    void OpenStartupManager() override { cmdstartup_Click(); }
    void OpenWindowsCleaner() override { cmdTemp_Click(); }
    void ShowAbout() override { ShowAboutBox(services_, window_); }

    // MenuView
    void Redraw() override {
        if (surface_ != nullptr)
            InvalidateRect(surface_, nullptr, FALSE);
    }
    void CaptureMouse(bool capture) override {
        if (capture) {
            SetCapture(surface_);
        } else if (GetCapture() == surface_) {
            ReleaseCapture();
        }
    }

private:
    app::Services services_;
    void StartAnimation();
    void StopAnimation();
    // What the still part of a frame depends on; the scene is drawn again when it changes.
    struct SceneKey {
        std::vector<double> hover;
        std::vector<double> intro;
        int pressed = MenuController::kNone;
        int hovered = MenuController::kNone;
        int focused = MenuController::kNone;
        bool focusShown = false;

        bool operator==(const SceneKey&) const = default;
    };

    void Paint();
    void Render();
    SceneKey CurrentSceneKey() const;
    void DrawScene();
    void DrawEffects();
    void DrawButton(Canvas& canvas, int index, double scale);
    void DrawButtonText(HDC dc, int index, double scale);
    void ShowPlayerMenu(int x, int y);
    Area Place(int index, double scale) const;

    HWND window_ = nullptr;
    HWND surface_ = nullptr;
    int dpi_ = kBaseDpi;
    std::optional<MenuController> controller_;
    BackBuffer buffer_;
    // The last drawn scene (background, buttons, text) and what it was drawn for. Each frame
    // starts from a copy of it; only the moving light is drawn anew.
    std::vector<std::uint32_t> scene_;
    std::optional<SceneKey> sceneKey_;
    GdiObject<HFONT> titleFont_;
    GdiObject<HFONT> captionFont_;
    GdiObject<HFONT> hintFont_;
    bool animating_ = false;
    ULONGLONG lastTick_ = 0;
    bool trackingLeave_ = false;
};

MainMenu* g_menu = nullptr;

LRESULT CALLBACK MainMenuWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (g_menu != nullptr)
            return g_menu->MenuProc(window, message, wParam, lParam);
    } catch (...) {
        // Out of memory in a handler: let the system's default handling stand.
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK PlayerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (g_menu != nullptr)
            return g_menu->SurfaceProc(window, message, wParam, lParam);
    } catch (...) {
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterClasses(HINSTANCE instance) {
    WNDCLASSEXA menu{};
    menu.cbSize = sizeof menu;
    menu.lpfnWndProc = MainMenuWndProc;
    menu.hInstance = instance;
    menu.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    menu.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    menu.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    menu.lpszClassName = kMainMenuClassName;
    if (RegisterClassExA(&menu) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;

    WNDCLASSEXA player{};
    player.cbSize = sizeof player;
    player.lpfnWndProc = PlayerWndProc;
    player.hInstance = instance;
    player.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    player.lpszClassName = kPlayerClass;
    return RegisterClassExA(&player) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool MainMenu::Load(int showCommand) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!RegisterClasses(instance))
        return false;
    dpi_ = SystemDpi();
    const int width = ScaleToDpi(kMenuWidth, dpi_);
    const int height = ScaleToDpi(kMenuHeight, dpi_);

    // The instance marker comes first; whether it existed is read at once, before any other
    // call can change the last error.
    InstanceMarker& marker = Instance();
    marker.mutex = UniqueHandle(CreateMutexA(nullptr, FALSE, kInstanceMutexName));
    marker.existed = GetLastError() == ERROR_ALREADY_EXISTS;

    window_ = CreateWindowExA(WS_EX_APPWINDOW, kMainMenuClassName, kMainMenuTitle,
                              WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, 0, 0, width,
                              height, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr)
        return false;

    surface_ = CreateWindowExA(0, kPlayerClass, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, width,
                               height, window_, nullptr, instance, nullptr);

    std::string bytes;
    const std::int32_t status = ReadSmallFile(ProgramFolder() + kMenuFileName, bytes);
    MenuFileResult file = LoadMenuFile(status, bytes);
    if (file.builtIn) {
        OutputDebugStringA(("Vorlane: built-in menu shown: " + file.error + "\n").c_str());
    }
    for (const std::string& warning : file.warnings) {
        OutputDebugStringA(("Vorlane: menu file: " + warning + "\n").c_str());
    }
    controller_.emplace(std::move(file.layout), *this, *this);
    controller_->SetDpi(dpi_);
    const MenuFonts& fonts = controller_->layout().fonts;
    titleFont_ = MakeFont(fonts.face, fonts.titleSize, true, dpi_);
    captionFont_ = MakeFont(fonts.face, fonts.captionSize, true, dpi_);
    hintFont_ = MakeFont(fonts.face, fonts.hintSize, false, dpi_);

    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);

    HookFlash(window_);

    ShowWindow(window_, showCommand);
    UpdateWindow(window_);
    if (surface_ != nullptr)
        SetFocus(surface_);
    if (!IsIconic(window_))
        StartAnimation();
    return true;
}

void MainMenu::StartAnimation() {
    if (animating_ || surface_ == nullptr)
        return;
    lastTick_ = GetTickCount64();
    animating_ = SetTimer(surface_, kAnimationTimer, kAnimationIntervalMs, nullptr) != 0;
}

void MainMenu::StopAnimation() {
    if (!animating_)
        return;
    KillTimer(surface_, kAnimationTimer);
    animating_ = false;
}

LRESULT MainMenu::MenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT lastCommandMessage = RegisterWindowMessageA(kLastCommandMessage);
    if (message != 0 && message == lastCommandMessage) {
        return controller_ ? static_cast<LRESULT>(controller_->lastCommand()) : 0;
    }
    switch (message) {
        case WM_SETFOCUS:
            if (surface_ != nullptr)
                SetFocus(surface_);
            return 0;
        case WM_SHOWWINDOW:
            if (wParam != 0 && !IsIconic(window)) {
                StartAnimation();
            } else if (wParam == 0) {
                StopAnimation();
            }
            break;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                StopAnimation();
            } else if (IsWindowVisible(window)) {
                StartAnimation();
            }
            return 0;
        case WM_CLOSE:
            UnhookFlash(window);
            DestroyWindow(window);
            return 0;
        case WM_ENDSESSION:
            // The session ends without closing the window: the close handling runs here.
            if (wParam != 0)
                UnhookFlash(window);
            return 0;
        case WM_DESTROY:
            StopAnimation();
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT MainMenu::SurfaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!controller_)
        return DefWindowProcA(window, message, wParam, lParam);
    MenuController& menu = *controller_;
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // every pixel is painted from the back buffer
        case WM_PAINT:
            Paint();
            return 0;
        case WM_TIMER:
            if (wParam == kAnimationTimer) {
                const ULONGLONG now = GetTickCount64();
                const auto elapsed = static_cast<int>(std::min<ULONGLONG>(now - lastTick_, 1000));
                lastTick_ = now;
                if (menu.Tick(elapsed))
                    Redraw();
            }
            return 0;
        case WM_MOUSEMOVE:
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
                SetCursor(LoadCursorA(nullptr, IDC_HAND));
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            menu.OnLeftDown(x, y);
            return 0;
        case WM_LBUTTONUP:
            menu.OnLeftUp(x, y);
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != window)
                menu.OnCaptureLost();
            return 0;
        case WM_RBUTTONDOWN:
            ShowPlayerMenu(x, y);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_TAB:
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
            Redraw();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The surface's own context menu, as a player offers one. The hook keeps it from opening.
void MainMenu::ShowPlayerMenu(int x, int y) {
    HMENU popup = CreatePopupMenu();
    if (popup == nullptr)
        return;
    AppendMenuA(popup, MF_STRING | (controller_->playing() ? MF_CHECKED : 0), kPlayerPlay, "&Play");
    AppendMenuA(popup, MF_STRING, kPlayerRewind, "&Rewind");
    POINT at{x, y};
    ClientToScreen(surface_, &at);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, surface_, nullptr));
    DestroyMenu(popup);
    if (chosen == kPlayerPlay)
        controller_->SetPlaying(!controller_->playing());
    if (chosen == kPlayerRewind)
        controller_->Restart();
}

void MainMenu::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(surface_, &ps);
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(surface_, &client);
    if (buffer_.Ensure(dc, client.right, client.bottom)) {
        Render();
        BitBlt(dc, 0, 0, buffer_.width(), buffer_.height(), buffer_.dc(), 0, 0, SRCCOPY);
    }
    EndPaint(surface_, &ps);
}

// Where a button is drawn: its place, lowered a little while it rises in after start.
Area MainMenu::Place(int index, double scale) const {
    const Rect r = controller_->ButtonRect(index);
    const double rise = (1.0 - controller_->IntroLevel(index)) * 10.0 * scale;
    return Area{static_cast<double>(r.left), r.top + rise, static_cast<double>(r.right()),
                r.bottom() + rise};
}

MainMenu::SceneKey MainMenu::CurrentSceneKey() const {
    const MenuController& menu = *controller_;
    SceneKey key;
    for (int i = 0; i < static_cast<int>(menu.layout().buttons.size()); ++i) {
        key.hover.push_back(menu.HoverLevel(i));
        key.intro.push_back(menu.IntroLevel(i));
    }
    key.pressed = menu.pressed();
    key.hovered = menu.hovered();
    key.focused = menu.focused();
    key.focusShown = menu.focusVisible() && GetFocus() == surface_;
    return key;
}

void MainMenu::Render() {
    const std::size_t pixels = static_cast<std::size_t>(buffer_.width()) * buffer_.height();
    SceneKey key = CurrentSceneKey();
    if (scene_.size() != pixels || !sceneKey_ || !(*sceneKey_ == key)) {
        DrawScene();
        GdiFlush();
        scene_.assign(buffer_.bits(), buffer_.bits() + pixels);
        sceneKey_ = std::move(key);
    } else {
        GdiFlush();
        std::copy(scene_.begin(), scene_.end(), buffer_.bits());
    }
    DrawEffects();
}

void MainMenu::DrawScene() {
    const MenuController& menu = *controller_;
    const MenuLayout& layout = menu.layout();
    const MenuColors& c = layout.colors;
    const double s = dpi_ / static_cast<double>(kBaseDpi);
    const double w = buffer_.width();
    const double h = buffer_.height();
    Canvas canvas(buffer_.bits(), buffer_.width(), buffer_.height());

    // Background: a deep gradient with two soft lights behind the cards.
    canvas.VerticalGradient(c.backgroundTop, c.backgroundBottom);
    const double glow = layout.animation.glowPercent / 100.0;
    canvas.Glow(w * 0.20, h * 0.28, 150 * s, c.glow, glow * 0.8);
    canvas.Glow(w * 0.84, h * 0.90, 130 * s, c.accent, glow * 0.45);

    // Header: the mark and a hairline under the title.
    const Area mark{14 * s, 11 * s, 38 * s, 35 * s};
    canvas.Glow(26 * s, 23 * s, 22 * s, c.accent, 0.25);
    canvas.FillRoundRect(mark, 6 * s, c.accent, c.glow, 1.0);
    canvas.Line(20 * s, 17.5 * s, 26 * s, 29 * s, 2.6 * s, c.text, 1.0);
    canvas.Line(26 * s, 29 * s, 32 * s, 17.5 * s, 2.6 * s, c.text, 1.0);
    canvas.Line(14 * s, 42.5 * s, w - 14 * s, 42.5 * s, 1.0 * s, c.border, 0.55);

    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i)
        DrawButton(canvas, i, s);

    // Text last: GDI draws it over the finished shapes.
    GdiFlush();
    HDC dc = buffer_.dc();
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, titleFont_.get());
    SetTextColor(dc, ToColorRef(c.text));
    RECT title{static_cast<LONG>(46 * s), static_cast<LONG>(6 * s), static_cast<LONG>(220 * s),
               static_cast<LONG>(30 * s)};
    DrawTextA(dc, layout.title.c_str(), static_cast<int>(layout.title.size()), &title,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, hintFont_.get());
    SetTextColor(dc, ToColorRef(c.subtext));
    RECT tagline{static_cast<LONG>(47 * s), static_cast<LONG>(27 * s), static_cast<LONG>(220 * s),
                 static_cast<LONG>(40 * s)};
    DrawTextA(dc, layout.tagline.c_str(), static_cast<int>(layout.tagline.size()), &tagline,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(dc, ToColorRef(Mix(c.backgroundBottom, c.subtext, 0.75)));
    RECT footer{0, static_cast<LONG>(185 * s), static_cast<LONG>(w), static_cast<LONG>(h)};
    DrawTextA(dc, layout.footer.c_str(), static_cast<int>(layout.footer.size()), &footer,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i)
        DrawButtonText(dc, i, s);
    SelectObject(dc, oldFont);
}

// The moving light, drawn over the scene every frame: small areas only, so a frame stays cheap.
void MainMenu::DrawEffects() {
    const MenuController& menu = *controller_;
    const MenuLayout& layout = menu.layout();
    const MenuColors& c = layout.colors;
    const double s = dpi_ / static_cast<double>(kBaseDpi);
    const double w = buffer_.width();
    const double glow = layout.animation.glowPercent / 100.0;
    const double pulse = menu.PulseLevel();
    Canvas canvas(buffer_.bits(), buffer_.width(), buffer_.height());

    // The mark breathes: a halo round it, the mark itself untouched.
    const Area mark{14 * s, 11 * s, 38 * s, 35 * s};
    canvas.Halo(mark, 6 * s, 9 * s, c.accent, (0.15 + 0.45 * pulse) * glow * 2);
    // A light runs along the hairline under the title.
    const double run = menu.GlintPosition();
    if (run >= 0)
        canvas.Spark(14 * s + (w - 28 * s) * run, 42.5 * s, 36 * s, 2.5 * s, c.accent, glow * 1.6);

    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i) {
        const MenuButton& b = layout.buttons[static_cast<std::size_t>(i)];
        if (b.kind != ButtonKind::Tool)
            continue;
        const Area r = Place(i, s);
        const double hover = menu.HoverLevel(i);
        if (hover > 0)
            canvas.StrokeRoundRect(r, 8 * s, 1.0 * s, b.accent, hover * 0.5 * pulse);
        const double sheen = menu.SheenPosition(i);
        if (sheen >= 0)
            canvas.Sheen(r, 8 * s, sheen, 0.10 + 0.06 * hover);
    }
}

void DrawIcon(Canvas& canvas, ButtonIcon icon, double cx, double cy, double s, Color ink,
              double alpha) {
    const double t = 1.6 * s;  // stroke width
    switch (icon) {
        case ButtonIcon::Uninstall:  // a waste bin
            canvas.Line(cx - 6 * s, cy - 4.5 * s, cx + 6 * s, cy - 4.5 * s, t, ink, alpha);
            canvas.Line(cx - 2 * s, cy - 6.8 * s, cx + 2 * s, cy - 6.8 * s, t, ink, alpha);
            canvas.StrokeRoundRect(Area{cx - 4.6 * s, cy - 3.2 * s, cx + 4.6 * s, cy + 6.8 * s},
                                   1.8 * s, t, ink, alpha);
            canvas.Line(cx, cy - 0.5 * s, cx, cy + 4 * s, 1.3 * s, ink, 0.9 * alpha);
            break;
        case ButtonIcon::Startup:  // a power sign
            canvas.Ring(cx, cy + 0.8 * s, 6 * s, t, ink, alpha, 0.62);
            canvas.Line(cx, cy - 6.5 * s, cx, cy + 0.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Browser:  // a globe
            canvas.Ring(cx, cy, 6.6 * s, t, ink, alpha);
            canvas.EllipseRing(cx, cy, 2.8 * s, 6.6 * s, 1.3 * s, ink, 0.95 * alpha);
            canvas.Line(cx - 6.4 * s, cy, cx + 6.4 * s, cy, 1.3 * s, ink, 0.95 * alpha);
            break;
        case ButtonIcon::Windows:  // a window with a sparkle
            canvas.StrokeRoundRect(Area{cx - 7 * s, cy - 5 * s, cx + 5 * s, cy + 6 * s}, 2 * s, t,
                                   ink, alpha);
            canvas.Line(cx - 6 * s, cy - 1.6 * s, cx + 4 * s, cy - 1.6 * s, 1.3 * s, ink,
                        0.9 * alpha);
            canvas.Line(cx + 6 * s, cy - 9 * s, cx + 6 * s, cy - 3 * s, 1.4 * s, ink, alpha);
            canvas.Line(cx + 3 * s, cy - 6 * s, cx + 9 * s, cy - 6 * s, 1.4 * s, ink, alpha);
            break;
        case ButtonIcon::About:  // an "i"
            canvas.FillCircle(cx, cy - 4 * s, 1.3 * s, ink, alpha);
            canvas.Line(cx, cy - 1 * s, cx, cy + 4.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Minimize:
            canvas.Line(cx - 4 * s, cy + 0.5 * s, cx + 4 * s, cy + 0.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Close:
            canvas.Line(cx - 3.5 * s, cy - 3.5 * s, cx + 3.5 * s, cy + 3.5 * s, t, ink, alpha);
            canvas.Line(cx - 3.5 * s, cy + 3.5 * s, cx + 3.5 * s, cy - 3.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Help:  // drawn as text
        case ButtonIcon::None:
            break;
    }
}

void MainMenu::DrawButton(Canvas& canvas, int index, double s) {
    const MenuController& menu = *controller_;
    const MenuColors& c = menu.layout().colors;
    const MenuButton& b = menu.layout().buttons[static_cast<std::size_t>(index)];
    const double intro = menu.IntroLevel(index);
    const double hover = menu.HoverLevel(index);
    const bool down = menu.pressed() == index && menu.hovered() == index;
    const bool focus = menu.focusVisible() && menu.focused() == index && GetFocus() == surface_;
    const Area r = Place(index, s);
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;

    if (b.kind == ButtonKind::Caption) {
        const double radius = std::min(r.right - r.left, r.bottom - r.top) / 2;
        const Color fill = b.icon == ButtonIcon::Close ? c.danger : c.buttonHover;
        if (hover > 0)
            canvas.FillCircle(cx, cy, radius, down ? c.buttonPressed : fill, hover);
        canvas.Ring(cx, cy, radius - 0.5 * s, 1.0 * s, c.border, 0.7 * (1 - hover) * intro);
        if (focus)
            canvas.Ring(cx, cy, radius + 1.5 * s, 1.5 * s, c.accent, 0.9);
        DrawIcon(canvas, b.icon, cx, cy, s, Mix(c.subtext, c.text, hover), intro);
        return;
    }

    const double radius = 8 * s;
    const Color face = down ? c.buttonPressed : Mix(c.button, c.buttonHover, hover);
    // A soft shadow, the card, and its rim, which takes the card's colour under the mouse.
    canvas.FillRoundRect(Area{r.left, r.top + 2 * s, r.right, r.bottom + 3 * s}, radius + s,
                         Color{0, 0, 0}, Color{0, 0, 0}, 0.28 * intro);
    canvas.FillRoundRect(r, radius, Mix(face, c.text, 0.04), face, 0.9 * intro);
    canvas.StrokeRoundRect(r, radius, 1.0 * s, Mix(c.border, b.accent, hover * 0.6), intro);
    if (focus) {
        canvas.StrokeRoundRect(
            Area{r.left - 3 * s, r.top - 3 * s, r.right + 3 * s, r.bottom + 3 * s}, radius + 3 * s,
            1.5 * s, c.accent, 0.9);
    }

    // The icon sits in a tinted disc at the top left; an arrow at the top right leans forward
    // under the mouse.
    const double ix = r.left + 22 * s;
    const double iy = r.top + 21 * s;
    canvas.FillCircle(ix, iy, 12.5 * s, b.accent, (0.16 + 0.14 * hover) * intro);
    canvas.Ring(ix, iy, 12.5 * s, 1.0 * s, b.accent, (0.35 + 0.4 * hover) * intro);
    DrawIcon(canvas, b.icon, ix, iy, s, Mix(b.accent, c.text, 0.15), intro);
    const double ax = r.right - 16 * s + hover * 3 * s;
    const double ay = r.top + 17 * s;
    const Color arrow = Mix(c.subtext, b.accent, hover);
    canvas.Line(ax - 3 * s, ay - 4 * s, ax + 1 * s, ay, 1.5 * s, arrow,
                (0.5 + 0.5 * hover) * intro);
    canvas.Line(ax + 1 * s, ay, ax - 3 * s, ay + 4 * s, 1.5 * s, arrow,
                (0.5 + 0.5 * hover) * intro);
}

void MainMenu::DrawButtonText(HDC dc, int index, double s) {
    const MenuController& menu = *controller_;
    const MenuColors& c = menu.layout().colors;
    const MenuButton& b = menu.layout().buttons[static_cast<std::size_t>(index)];
    const double intro = menu.IntroLevel(index);
    const Area r = Place(index, s);
    const Color under = Mix(c.button, c.buttonHover, menu.HoverLevel(index));
    constexpr UINT kLine = DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

    if (b.kind == ButtonKind::Caption) {
        if (b.icon != ButtonIcon::Help)
            return;
        SelectObject(dc, captionFont_.get());
        SetTextColor(dc, ToColorRef(Mix(c.backgroundTop,
                                        Mix(c.subtext, c.text, menu.HoverLevel(index)), intro)));
        RECT box{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
                 static_cast<LONG>(r.bottom)};
        DrawTextA(dc, "?", 1, &box, kLine | DT_CENTER | DT_VCENTER);
        return;
    }
    const LONG left = static_cast<LONG>(r.left + 12 * s);
    const LONG right = static_cast<LONG>(r.right - 8 * s);
    SelectObject(dc, captionFont_.get());
    SetTextColor(dc, ToColorRef(Mix(under, c.text, intro)));
    RECT caption{left, static_cast<LONG>(r.top + 36 * s), right, static_cast<LONG>(r.top + 50 * s)};
    DrawTextA(dc, b.caption.c_str(), static_cast<int>(b.caption.size()), &caption,
              kLine | DT_LEFT | DT_TOP);
    SelectObject(dc, hintFont_.get());
    SetTextColor(dc, ToColorRef(Mix(under, c.subtext, intro)));
    RECT hint{left, static_cast<LONG>(r.top + 49 * s), right, static_cast<LONG>(r.bottom)};
    DrawTextA(dc, b.hint.c_str(), static_cast<int>(b.hint.size()), &hint, kLine | DT_LEFT | DT_TOP);
}

}  // namespace

bool CreateMainMenu(const app::Services& services, int showCommand) {
    static std::optional<MainMenu> menu;
    if (g_menu != nullptr)
        return true;
    menu.emplace(services);
    g_menu = &*menu;
    if (menu->Load(showCommand))
        return true;
    g_menu = nullptr;
    menu.reset();
    return false;
}

platform::WindowRef MainMenuWindow() {
    return g_menu != nullptr ? reinterpret_cast<platform::WindowRef>(g_menu->window()) : 0;
}

void ShowMainMenu() {
    if (g_menu != nullptr && g_menu->window() != nullptr) {
        ShowWindow(g_menu->window(), SW_SHOW);
    }
}

bool AnotherInstanceRunning() {
    return Instance().existed;
}

}  // namespace vorlane::menu
