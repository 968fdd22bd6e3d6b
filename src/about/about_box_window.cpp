// The about box `frmAbout` on screen: the program's picture, name, version and description,
// the contact lines, an etched line, the legal warning, and "&Ok" and "&System Info..." on the
// right. Its load checks for the skin file, wears the skin's "about" element and the labels'
// "Label" element.
#include "about/about_box_window.h"

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "about/about_box.h"
#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"

namespace vorlane::about {

namespace {

// Places in twips (left, top, width, height), as the box was designed. The designed size is
// the client area's: the skin's title band replaces the caption and keeps the client's size.
using platform::TwipsToPixels;
using Twips = platform::Rect;
constexpr int kBoxWidth = 7650;
constexpr int kBoxHeight = 4470;
constexpr Twips kIconPlace{240, 240, 540, 540};
constexpr Twips kTitlePlace{1020, 270, 4680, 255};
constexpr Twips kVersionPlace{1020, 570, 4680, 255};
constexpr Twips kDescriptionPlace{240, 1140, 5460, 480};
constexpr Twips kContactPlace{240, 1740, 5460, 720};
constexpr Twips kOkPlace{5940, 240, 1470, 375};
constexpr Twips kSysInfoPlace{5940, 735, 1470, 375};
// The etched line: a grey line with a white one just below it, across the box.
constexpr int kSeparatorLeft = 120;
constexpr int kSeparatorRight = 7530;
constexpr int kSeparatorTop = 2640;
constexpr Twips kDisclaimerPlace{240, 2820, 7170, 1410};
// The program's picture is a 32-pixel icon at 96 dpi.
constexpr int kIconPixels = 32;
constexpr COLORREF kSeparatorGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kSeparatorWhite = RGB(0xFF, 0xFF, 0xFF);

constexpr char kLabelElement[] = "Label";

RECT PlaceAt(const Twips& twips, int dpi) {
    const platform::Rect r = TwipsToPixels(twips, dpi);
    return RECT{r.left, r.top, r.right(), r.bottom()};
}

class AboutWindow;

// The loaded box. A box that has closed stays here, dead, until the next use replaces it: its
// own code may still be running when it closes. The one before it is kept a while longer, in
// case its modal loop is still returning.
struct Slots {
    std::unique_ptr<AboutWindow> current;
    std::unique_ptr<AboutWindow> retired;
};
Slots& Loaded() {
    static Slots slots;
    return slots;
}

HHOOK& KeyboardHook() {
    static HHOOK hook = nullptr;
    return hook;
}

class AboutWindow final : public AboutBoxView {
public:
    explicit AboutWindow(const ui::Services& services)
        : services_(services),
          controller_(
              *this, AboutBoxPorts{services.registry, services.shell, services.files, services.ini},
              services.language) {}
    ~AboutWindow() override {
        if (window_)
            DestroyWindow(window_);
    }
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Creates the box hidden and runs its load. False when the load stopped (no skin file) or
    // the window could not be made; the box is gone then.
    bool Load(HWND owner);
    void RunModal(HWND owner);
    void ShowModeless();

    HWND hwnd() const { return window_; }
    bool alive() const { return window_ != nullptr; }
    bool modal() const { return modal_; }
    AboutBoxController& controller() { return controller_; }

    friend LRESULT CALLBACK win32::BoundWindowProc<AboutWindow>(HWND, UINT, WPARAM, LPARAM);

    // AboutBoxView
    void ShowText(AboutText which, const std::string& text) override {
        HWND target = which == AboutText::Caption ? window_ : ControlFor(which);
        if (target)
            SetWindowTextW(target, platform::Widen(text).c_str());
    }
    void ShowMessage(const std::string& text) override {
        MessageBoxW(window_, platform::Widen(text).c_str(),
                    platform::Widen(design::kMessageTitle).c_str(), MB_OK);
    }
    void Close() override {
        if (modal_) {
            closed_ = true;  // the modal loop gives the owner back, then unloads
        } else if (window_) {
            DestroyWindow(window_);
        }
    }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls();
    // The font, the picture and every control's place for dpi_.
    void LayOut();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void PaintSeparator();
    HWND ControlFor(AboutText which) const;
    void ReleaseResources() {
        font_.reset();
        icon_.reset();
    }

    HWND window_ = nullptr;
    HWND picture_ = nullptr;
    HWND title_ = nullptr;
    HWND version_ = nullptr;
    HWND description_ = nullptr;
    HWND contact_ = nullptr;
    HWND disclaimer_ = nullptr;
    HWND ok_ = nullptr;
    HWND sysInfo_ = nullptr;
    win32::UniqueFont font_;
    win32::UniqueIcon icon_;
    int dpi_ = 96;
    bool modal_ = false;
    bool closed_ = false;
    skin::Skin skin_;
    ui::Services services_;
    AboutBoxController controller_;
};

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

bool IsWithin(HWND window, HWND root) {
    return root != nullptr && (window == root || IsChild(root, window));
}

// Tab, Enter, Esc and the buttons' access keys in the modeless box, whose messages pass through
// the program's main loop: it knows nothing of dialog keys.
LRESULT CALLBACK DialogKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        const AboutWindow* box = Loaded().current.get();
        if (box && box->alive() && !box->modal() && msg->message >= WM_KEYFIRST &&
            msg->message <= WM_KEYLAST && IsWithin(msg->hwnd, box->hwnd()) &&
            IsDialogMessageW(box->hwnd(), msg)) {
            msg->message = WM_NULL;
        }
    }
    return CallNextHookEx(KeyboardHook(), code, wParam, lParam);
}

bool RegisterAboutClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<AboutWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = kAboutWindowClass;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

HWND AboutWindow::ControlFor(AboutText which) const {
    switch (which) {
        case AboutText::Caption:
            return window_;
        case AboutText::Title:
            return title_;
        case AboutText::Version:
            return version_;
        case AboutText::Description:
            return description_;
        case AboutText::Contact:
            return contact_;
        case AboutText::Disclaimer:
            return disclaimer_;
        case AboutText::OkButton:
            return ok_;
        case AboutText::SysInfoButton:
            return sysInfo_;
    }
    return nullptr;
}

bool AboutWindow::Load(HWND owner) {
    if (!RegisterAboutClass())
        return false;
    skin::RegisterSkinLabelClass();
    // Centred on the screen, so at the DPI of the screen's main monitor; a move to another
    // monitor brings WM_DPICHANGED.
    dpi_ = win32::WindowDpi(nullptr);
    // Fixed single border, no maximise button.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT outer{0, 0, TwipsToPixels(kBoxWidth, dpi_), TwipsToPixels(kBoxHeight, dpi_)};
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const std::string& caption = controller_.Text(AboutText::Caption);
    if (!CreateWindowExW(0, kAboutWindowClass, platform::Widen(caption).c_str(), style, x, y, width, height, owner,
                         nullptr, GetModuleHandleW(nullptr), this)) {
        window_ = nullptr;
        return false;
    }
    CreateControls();
    if (!KeyboardHook()) {
        KeyboardHook() =
            SetWindowsHookExW(WH_GETMESSAGE, DialogKeys, nullptr, GetCurrentThreadId());
    }

    platform::Files& files = services_.files;
    if (!skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::About, files,
                                files.ProgramFolder())) {
        DestroyWindow(window_);  // "Can't load skin file" was shown; the box does not open
        return false;
    }
    // The labels that must look like labels whatever SkinForm's skin made of them.
    for (HWND label : {title_, version_, description_, disclaimer_}) {
        skin::ApplyElement(skin_, kLabelElement, label);
    }
    controller_.ShowPackTexts();
    return true;
}

void AboutWindow::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Made at no size: LayOut places them.
    auto make = [&](const wchar_t* windowClass, const std::string* text, DWORD style, int id) {
        return CreateWindowExW(
            0, windowClass, text ? platform::Widen(*text).c_str() : nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
            0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    picture_ = make(L"STATIC", nullptr, SS_ICON | SS_CENTERIMAGE | SS_REALSIZECONTROL, kIdAboutIcon);
    const RECT none{0, 0, 0, 0};
    auto label = [&](AboutText which, int id) {
        return skin::CreateSkinLabel(window_, id, controller_.Text(which), none);
    };
    title_ = label(AboutText::Title, kIdAboutTitle);
    version_ = label(AboutText::Version, kIdAboutVersion);
    description_ = label(AboutText::Description, kIdAboutDescription);
    contact_ = label(AboutText::Contact, kIdAboutContact);
    disclaimer_ = label(AboutText::Disclaimer, kIdAboutDisclaimer);
    ok_ = make(L"BUTTON", &controller_.Text(AboutText::OkButton), WS_TABSTOP | BS_DEFPUSHBUTTON,
               kIdAboutOk);
    sysInfo_ = make(L"BUTTON", &controller_.Text(AboutText::SysInfoButton),
                    WS_TABSTOP | BS_PUSHBUTTON, kIdAboutSysInfo);
    LayOut();
}

void AboutWindow::LayOut() {
    // The new font reaches every control before the old one goes.
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    const struct {
        HWND control;
        const Twips& place;
    } kPlaces[] = {
        {picture_, kIconPlace},    {title_, kTitlePlace},
        {version_, kVersionPlace}, {description_, kDescriptionPlace},
        {contact_, kContactPlace}, {disclaimer_, kDisclaimerPlace},
        {ok_, kOkPlace},           {sysInfo_, kSysInfoPlace},
    };
    for (const auto& p : kPlaces) {
        if (p.control == nullptr)
            continue;
        const RECT r = PlaceAt(p.place, dpi_);
        SetWindowPos(p.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (p.control != picture_ && font)
            SendMessageW(p.control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    if (font)
        font_ = std::move(font);

    const int iconSize = platform::ScaleToDpi(kIconPixels, dpi_);
    win32::UniqueIcon icon(static_cast<HICON>(LoadImageW(
        GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, iconSize, iconSize, 0)));
    if (picture_ && icon) {
        SendMessageW(picture_, STM_SETICON, reinterpret_cast<WPARAM>(icon.get()), 0);
        icon_ = std::move(icon);
    }
}

void AboutWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi > 0 ? dpi : platform::kBaseDpi;
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    // The labels' skinned fonts are made for the DPI they were applied at.
    for (HWND label : {title_, version_, description_, disclaimer_}) {
        skin::ApplyElement(skin_, kLabelElement, label);
    }
    InvalidateRect(window_, nullptr, TRUE);
}

void AboutWindow::PaintSeparator() {
    win32::PaintScope paint(window_);
    if (!paint.dc())
        return;
    const int left = TwipsToPixels(kSeparatorLeft, dpi_);
    const int right = TwipsToPixels(kSeparatorRight, dpi_);
    const int top = TwipsToPixels(kSeparatorTop, dpi_);
    const int thickness = dpi_ >= 144 ? 2 : 1;
    const win32::UniqueBrush grey(CreateSolidBrush(kSeparatorGrey));
    const win32::UniqueBrush white(CreateSolidBrush(kSeparatorWhite));
    const RECT upper{left, top, right, top + thickness};
    const RECT lower{left, top + thickness, right, top + 2 * thickness};
    if (grey)
        FillRect(paint.dc(), &upper, grey.get());
    if (white)
        FillRect(paint.dc(), &lower, white.get());
}

void AboutWindow::RunModal(HWND owner) {
    modal_ = true;
    closed_ = false;
    // A box that the caption pass created hidden, or that was open modeless, has no owner yet.
    SetWindowLongPtrW(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    SetFocus(ok_);
    MSG msg;
    while (!closed_ && window_ != nullptr) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A disabled window gets no input from the user; input posted to it is dropped too,
        // so that the owner takes no command while the box is open.
        if (owner && IsInput(msg.message) && IsWithin(msg.hwnd, owner))
            continue;
        if (window_ && IsDialogMessageW(window_, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // The owner first, so that it becomes the active window as the box goes.
    if (owner) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    modal_ = false;
    if (window_)
        DestroyWindow(window_);
}

void AboutWindow::ShowModeless() {
    if (modal_ || IsWindowVisible(window_)) {
        if (IsIconic(window_))
            ShowWindow(window_, SW_RESTORE);
        SetForegroundWindow(window_);
        return;
    }
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    SetFocus(ok_);
}

LRESULT AboutWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCDESTROY: {
            HWND window = window_;
            window_ = nullptr;
            ReleaseResources();
            if (KeyboardHook()) {
                UnhookWindowsHookEx(KeyboardHook());
                KeyboardHook() = nullptr;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        }
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            switch (LOWORD(wParam)) {
                case kIdAboutOk:
                case IDOK:
                case IDCANCEL:
                    controller_.OnOk();
                    return 0;
                case kIdAboutSysInfo:
                    controller_.OnSysInfo();
                    return 0;
                default:
                    break;
            }
            break;
        case DM_GETDEFID:
            return MAKELRESULT(kIdAboutOk, DC_HASDEFID);
        case WM_PAINT:
            PaintSeparator();
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            Close();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// The loaded box, loading it (hidden) when there is none; nullptr when it cannot be loaded.
AboutWindow* EnsureLoaded(const ui::Services& services, HWND owner) {
    Slots& slots = Loaded();
    if (slots.current && slots.current->alive())
        return slots.current.get();
    try {
        auto box = std::make_unique<AboutWindow>(services);
        AboutWindow* raw = box.get();
        slots.retired = std::move(slots.current);
        slots.current = std::move(box);
        if (!raw->Load(owner))
            return nullptr;
        return raw;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void ShowAboutBoxModal(const ui::Services& services, platform::WindowRef owner) {
    HWND ownerWindow = reinterpret_cast<HWND>(owner);
    AboutWindow* box = EnsureLoaded(services, ownerWindow);
    if (box == nullptr)
        return;
    if (box->modal()) {
        SetForegroundWindow(box->hwnd());
        return;
    }
    box->RunModal(ownerWindow);
}

void ShowAboutBoxModeless(const ui::Services& services) {
    if (AboutWindow* box = EnsureLoaded(services, nullptr))
        box->ShowModeless();
}

AboutBoxController* AboutBoxForWriting(const ui::Services& services) {
    AboutWindow* box = EnsureLoaded(services, nullptr);
    return box ? &box->controller() : nullptr;
}

void FollowCaptionPass(const ui::Services& services) {
    services.language.ListenForCaptions([services](language::Language& language) {
        ApplyPackCaptions(language, AboutBoxForWriting(services));
    });
}

platform::WindowRef AboutBoxWindow() {
    const AboutWindow* box = Loaded().current.get();
    return box && box->alive() ? reinterpret_cast<platform::WindowRef>(box->hwnd()) : 0;
}

}  // namespace vorlane::about
