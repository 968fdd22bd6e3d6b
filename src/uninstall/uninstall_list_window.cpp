#include "uninstall/uninstall_list_window.h"

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/services.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "uninstall/uninstall_list.h"

namespace vorlane::uninstall {

namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockIntervalMs = 1000;
constexpr COLORREF kBackground = RGB(0xE0, 0xE0, 0xE0);

// Places in twips (left, top, width, height), as the window was designed.
using win32::PlaceAt;
using win32::ScreenDpi;
using win32::Twips;
using win32::TwipsToPixels;
constexpr int kWindowWidth = 8445;
constexpr int kWindowHeight = 5340;
constexpr Twips kListPlace{120, 240, 8100, 3585};
constexpr Twips kUninstallPlace{1680, 4080, 1575, 615};
constexpr Twips kDetailsPlace{5040, 4080, 1695, 615};
constexpr Twips kFoundPlace{240, 4800, 735, 375};
constexpr Twips kStatusPlace{960, 4800, 2415, 375};
constexpr Twips kClockPlace{6600, 4800, 2655, 255};

// Column widths in pixels at 96 dpi: room for the usual texts of each column.
constexpr int kColumnWidths[UninstallEntry::kColumnCount] = {220, 260, 150, 140, 95, 170, 170, 110};

std::function<void()>& ShowMenuCallback() {
    static std::function<void()> callback;
    return callback;
}
std::function<void()>& AboutBoxOpener() {
    static std::function<void()> opener;
    return opener;
}

// Sorting in the user's locale, as the list control itself would.
int CompareInLocale(std::string_view a, std::string_view b) {
    const int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                                 static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
    return r == 0 ? CompareIgnoringAsciiCase(a, b) : r - CSTR_EQUAL;
}

class ListWindow;
std::unique_ptr<ListWindow>& Loaded() {
    static std::unique_ptr<ListWindow> window;
    return window;
}

class ListWindow final : public UninstallListView {
public:
    explicit ListWindow(const app::Services& services) : services_(services) {}
    ~ListWindow() override {
        if (font_)
            DeleteObject(font_);
        if (smallImages_)
            ImageList_Destroy(smallImages_);
        if (largeImages_)
            ImageList_Destroy(largeImages_);
    }
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    bool Create();
    void Load();
    HWND hwnd() const { return window_; }
    const skin::Skin& skin() const { return skin_; }
    UninstallListController& controller() { return *controller_; }

    friend LRESULT CALLBACK win32::BoundWindowProc<ListWindow>(HWND, UINT, WPARAM, LPARAM);

    // UninstallListView
    platform::WindowRef Window() noexcept override {
        return reinterpret_cast<platform::WindowRef>(window_);
    }
    void ShowRows(const std::vector<const UninstallRow*>& rows, int selected) override;
    void SetStatusText(std::string_view text) override { SetText(status_, text); }
    void SetClockText(std::string_view text) override { SetText(clock_, text); }
    void RepaintList() override { RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE); }
    void SetSortMark(int column, bool ascending) override;
    void ShowConfirmation(const std::string& displayName,
                          const std::string& registryName) override {
        RunConfirmUninstall(Window(), *controller_, displayName, registryName);
    }
    void ShowDetails(const std::string& registryName) override {
        RunProgramDetails(Window(), *controller_, registryName);
    }
    void ShowAboutBox() override {
        if (AboutBoxOpener())
            AboutBoxOpener()();
    }
    void ShowMainMenu() override {
        if (ShowMenuCallback())
            ShowMenuCallback()();
    }
    bool PumpMessages() override;

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header);
    void CreateControls();
    void SetText(HWND control, std::string_view text) {
        SetWindowTextA(control, std::string(text).c_str());
    }
    // After a command that may have waited for an uninstaller: a close asked for meanwhile
    // unloads the window now. Nothing of this object may be used once it returns true.
    bool UnloadIfClosed() {
        if (!controller_->closePending())
            return false;
        DestroyWindow(window_);
        return true;
    }

    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND uninstall_ = nullptr;
    HWND details_ = nullptr;
    HWND status_ = nullptr;
    HWND clock_ = nullptr;
    HWND tooltip_ = nullptr;
    HFONT font_ = nullptr;
    HIMAGELIST smallImages_ = nullptr;
    HIMAGELIST largeImages_ = nullptr;
    int dpi_ = 96;
    bool filling_ = false;
    skin::Skin skin_;
    app::Services services_;
    std::unique_ptr<UninstallListController> controller_;
};

bool RegisterListClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<ListWindow>;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = kListWindowClass;
    registered = RegisterClassExA(&wc) != 0;
    return registered;
}

bool ListWindow::Create() {
    if (!RegisterListClass())
        return false;
    skin::RegisterSkinLabelClass();
    dpi_ = ScreenDpi();
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // The designed size, given to the client area: the places of the controls are inside it,
    // and the skin's title band, which replaces the caption, keeps the client's size.
    RECT outer{0, 0, TwipsToPixels(kWindowWidth, dpi_), TwipsToPixels(kWindowHeight, dpi_)};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const std::string title(kListWindowTitle);
    window_ = CreateWindowExA(WS_EX_APPWINDOW, kListWindowClass, title.c_str(), style, x, y, width,
                              height, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    return window_ != nullptr;
}

void ListWindow::CreateControls() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    font_ = win32::CreateDialogFont(dpi_);
    const RECT lp = PlaceAt(kListPlace, dpi_);
    list_ = CreateWindowExA(
        WS_EX_CLIENTEDGE, WC_LISTVIEWA, "",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
        lp.left, lp.top, lp.right - lp.left, lp.bottom - lp.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdList)), instance, nullptr);
    SendMessageA(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageA(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);

    // Picture 1 of both image lists: the program's own icon.
    const int small = MulDiv(16, dpi_, 96);
    const int large = MulDiv(32, dpi_, 96);
    smallImages_ = ImageList_Create(small, small, ILC_COLOR32 | ILC_MASK, 1, 1);
    largeImages_ = ImageList_Create(large, large, ILC_COLOR32 | ILC_MASK, 1, 1);
    for (auto [images, size] : {std::pair{smallImages_, small}, std::pair{largeImages_, large}}) {
        if (!images)
            continue;
        HICON icon = static_cast<HICON>(
            LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
        if (icon) {
            ImageList_AddIcon(images, icon);
            DestroyIcon(icon);
        }
    }
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages_));
    SendMessageA(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(largeImages_));

    for (std::size_t i = 0; i < UninstallEntry::kColumnCount; ++i) {
        std::string caption(kColumnCaptions[i]);
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = caption.data();
        column.cx = MulDiv(kColumnWidths[i], dpi_, 96);
        column.iSubItem = static_cast<int>(i);
        SendMessageA(list_, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }

    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance, nullptr);
    if (tooltip_) {
        std::string tip(kListTooltip);
        TTTOOLINFOA tool{};
        tool.cbSize = TTTOOLINFOA_V1_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = window_;
        tool.uId = reinterpret_cast<UINT_PTR>(list_);
        tool.lpszText = tip.data();
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, MulDiv(400, dpi_, 96));
    }

    auto button = [&](const Twips& t, std::string_view text, int id) {
        const RECT r = PlaceAt(t, dpi_);
        HWND b =
            CreateWindowExA(0, "BUTTON", std::string(text).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, window_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return b;
    };
    uninstall_ = button(kUninstallPlace, kUninstallCaption, kIdUninstall);
    details_ = button(kDetailsPlace, kDetailsCaption, kIdDetails);

    auto label = [&](const Twips& t, std::string_view text, int id) {
        HWND l = skin::CreateSkinLabel(window_, id, text, PlaceAt(t, dpi_));
        if (l)
            SendMessageA(l, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return l;
    };
    label(kFoundPlace, kFoundCaption, kIdFoundLabel);
    status_ = label(kStatusPlace, "", kIdStatus);
    clock_ = label(kClockPlace, "", kIdClock);
}

void ListWindow::Load() {
    controller_ = std::make_unique<UninstallListController>(
        *this,
        ListPorts{services_.registry, services_.processes, services_.shell, services_.clock},
        services_.files.ProgramFolder(),
        CompareInLocale);
    skin_.SetElementHandler([this](const std::string& element) {
        if (controller_)
            controller_->OnSkinElement(element);
    });
    // The skin object first: SkinForm, which asks for it, runs inside this very call.
    skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::UninstallList, services_.files,
                           services_.files.ProgramFolder());
    controller_->OnLoad();
    SetTimer(window_, kClockTimer, kClockIntervalMs, nullptr);
}

void ListWindow::ShowRows(const std::vector<const UninstallRow*>& rows, int selected) {
    filling_ = true;
    SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0);
    SendMessageA(list_, LVM_SETITEMCOUNT, rows.size(), 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const UninstallRow& row = *rows[i];
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(row.text.c_str());
        item.iImage = row.picture - 1;
        item.lParam = static_cast<LPARAM>(i);
        const auto index = static_cast<int>(
            SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        if (index < 0)
            continue;
        for (std::size_t s = 0; s < row.subItems.size(); ++s) {
            LVITEMA sub{};
            sub.iSubItem = static_cast<int>(s + 1);
            sub.pszText = const_cast<char*>(row.subItems[s].c_str());
            SendMessageA(list_, LVM_SETITEMTEXTA, static_cast<WPARAM>(index),
                         reinterpret_cast<LPARAM>(&sub));
        }
    }
    if (selected >= 0) {
        LVITEMA state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(selected),
                     reinterpret_cast<LPARAM>(&state));
        SendMessageA(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
    }
    SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
    filling_ = false;
}

void ListWindow::SetSortMark(int column, bool ascending) {
    HWND header = reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0));
    if (!header)
        return;
    for (int i = 0; i < static_cast<int>(UninstallEntry::kColumnCount); ++i) {
        HDITEMA item{};
        item.mask = HDI_FORMAT;
        if (!SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&item))) {
            continue;
        }
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column)
            item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

bool ListWindow::PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the main loop, which ends the program.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // The confirmation dialog keeps its keys (Tab, Enter, Esc) while it waits.
        HWND active = GetActiveWindow();
        char cls[64] = {};
        if (active && GetClassNameA(active, cls, sizeof cls) &&
            lstrcmpA(cls, kConfirmWindowClass) == 0 && IsDialogMessageA(active, &msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

LRESULT ListWindow::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_)
        return 0;
    switch (header.code) {
        case LVN_ITEMCHANGED: {
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            if (filling_ || !(change.uChanged & LVIF_STATE))
                break;
            if ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) {
                const auto selected = static_cast<int>(
                    SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
                controller_->OnSelect(selected);
            }
            break;
        }
        case LVN_COLUMNCLICK:
            controller_->OnColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
            break;
        case NM_DBLCLK:
            controller_->OnUninstallCommand();
            UnloadIfClosed();
            break;
        case LVN_KEYDOWN:
            if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_RETURN) {
                controller_->OnUninstallCommand();
                UnloadIfClosed();
            }
            break;
        default:
            break;
    }
    return 0;
}

LRESULT ListWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcA(window_, message, wParam, lParam);
            // Unloaded: the next opening loads it anew. This deletes the window's object.
            if (Loaded().get() == this)
                Loaded().reset();
            return result;
        }
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_TIMER:
            if (wParam == kClockTimer && controller_)
                controller_->OnTimer();
            return 0;
        case WM_NOTIFY:
            if (controller_)
                return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_COMMAND:
            if (!controller_ || HIWORD(wParam) != BN_CLICKED)
                break;
            if (LOWORD(wParam) == kIdUninstall) {
                controller_->OnUninstallCommand();
                UnloadIfClosed();
                return 0;
            }
            if (LOWORD(wParam) == kIdDetails) {
                controller_->OnDetailsCommand();
                UnloadIfClosed();
                return 0;
            }
            break;
        case WM_SETFOCUS:
            if (list_)
                SetFocus(list_);
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, kBackground);
            return static_cast<LRESULT>(GetClassLongPtrA(window_, GCLP_HBRBACKGROUND));
        }
        case WM_CLOSE:
            if (!controller_ || controller_->OnClose()) {
                DestroyWindow(window_);
            } else {
                ShowWindow(window_, SW_HIDE);
            }
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kClockTimer);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

// The loaded window, creating it hidden and loading it when there is none.
ListWindow* EnsureLoaded(const app::Services& services) {
    if (Loaded())
        return Loaded().get();
    try {
        Loaded() = std::make_unique<ListWindow>(services);
        if (!Loaded()->Create()) {
            Loaded().reset();
            return nullptr;
        }
        Loaded()->Load();
    } catch (...) {
        if (Loaded() && Loaded()->hwnd()) {
            DestroyWindow(Loaded()->hwnd());
        }
        Loaded().reset();
        return nullptr;
    }
    return Loaded().get();
}

}  // namespace

bool OpenUninstallManager(const app::Services& services, std::function<void()> showMenu) {
    ShowMenuCallback() = std::move(showMenu);
    ListWindow* window = EnsureLoaded(services);
    if (window == nullptr)
        return false;
    window->controller().Reopen();
    ShowWindow(window->hwnd(), SW_SHOWNORMAL);
    SetForegroundWindow(window->hwnd());
    return true;
}

void InstallSkinFormProvider(const app::Services& services) {
    skin::SetSkinFormProvider([services]() -> const skin::Skin* {
        ListWindow* window = EnsureLoaded(services);
        return window ? &window->skin() : nullptr;
    });
}

void SetAboutBoxOpener(std::function<void()> open) {
    AboutBoxOpener() = std::move(open);
}

platform::WindowRef UninstallListWindow() {
    return Loaded() ? reinterpret_cast<platform::WindowRef>(Loaded()->hwnd()) : 0;
}

}  // namespace vorlane::uninstall
