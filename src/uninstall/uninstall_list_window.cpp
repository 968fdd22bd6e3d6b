#include "uninstall/uninstall_list_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "ui/caption_fit_window.h"
#include "ui/report_list_window.h"
#include "ui/services.h"
#include "uninstall/uninstall_list.h"
#include "uninstall/uninstall_texts.h"

namespace vorlane::uninstall {

namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockIntervalMs = 1000;
constexpr COLORREF kBackground = RGB(0xE0, 0xE0, 0xE0);

// Places in twips (left, top, width, height), as the window was designed.
using platform::Rect;
using ui::CaptionMeasure;
using win32::PlaceAt;
constexpr int kWindowWidth = 8445;
constexpr int kWindowHeight = 5340;
constexpr Rect kListPlace{120, 240, 8100, 3585};
constexpr Rect kUninstallPlace{1680, 4080, 1575, 615};
constexpr Rect kDetailsPlace{5040, 4080, 1695, 615};
constexpr Rect kFoundPlace{240, 4800, 735, 375};
constexpr Rect kStatusPlace{960, 4800, 2415, 375};
// Designed wider than the window (it ended past the right edge, cutting the time off); it is
// sized to its longest text and ends where the list ends.
constexpr Rect kClockPlace{6600, 4800, 2655, 255};
// Between the status text and the clock, at 96 dpi.
constexpr int kClockGap = 8;
// The widest count the status text is made room for from the start (a longer one widens it).
constexpr std::size_t kWidestCount = 99999;

// Column widths in pixels at 96 dpi: room for the usual texts of each column.
constexpr int kColumnWidths[UninstallEntry::kColumnCount] = {220, 260, 150, 140, 95, 170, 170, 110};
// The pictures of both image lists, at 96 dpi.
constexpr int kSmallPicture = 16;
constexpr int kLargePicture = 32;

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
    const std::wstring wideA = platform::Widen(a);
    const std::wstring wideB = platform::Widen(b);
    const int r = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.c_str(),
                                 static_cast<int>(wideA.size()), wideB.c_str(),
                                 static_cast<int>(wideB.size()));
    return r == 0 ? CompareIgnoringAsciiCase(a, b) : r - CSTR_EQUAL;
}

class ListWindow;
win32::WindowObjects<ListWindow>& Objects() {
    static win32::WindowObjects<ListWindow> objects;
    return objects;
}
std::unique_ptr<ListWindow>& Loaded() {
    return Objects().current();
}

class ListWindow final : public UninstallListView {
public:
    explicit ListWindow(const ui::Services& services) : services_(services) {}
    ListWindow(const ListWindow&) = delete;
    ListWindow& operator=(const ListWindow&) = delete;

    bool Create();
    void Load();
    HWND hwnd() const { return window_; }
    bool orphaned() const { return orphaned_; }
    const skin::Skin& skin() const { return skin_; }
    // Shown again by the menu: a close still waiting for a handler to return is called off.
    void Reopen() {
        closed_ = false;
        ApplyTexts();
        controller_->Reopen();
    }

    friend LRESULT CALLBACK win32::BoundWindowProc<ListWindow>(HWND, UINT, WPARAM, LPARAM);

    // UninstallListView
    platform::WindowRef Window() noexcept override {
        return reinterpret_cast<platform::WindowRef>(window_);
    }
    void ShowRows(const std::vector<const UninstallRow*>& rows, int selected) override;
    void SetStatusText(std::string_view text) override { SetLabelText(status_, text); }
    void SetClockText(std::string_view text) override { SetLabelText(clock_, text); }
    void RepaintList() override { RedrawWindow(list_, nullptr, nullptr, RDW_INVALIDATE); }
    void SetSortMark(int column, bool ascending) override;
    void ShowConfirmation(const std::string& displayName, const ProgramRef& program) override {
        RunConfirmUninstall(services_, Window(), *controller_, displayName, program);
    }
    void ShowDetails(const ProgramRef& program) override {
        RunProgramDetails(services_, Window(), *controller_, program);
    }
    void CloseDialogs() override;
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
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(const NMHDR& header);
    void CreateControls();
    void SendListTip(UINT message);
    void MakeFonts();
    void MakeImageLists();
    void MeasureClock();
    void Layout();
    void ApplyTexts();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void SetLabelText(HWND label, std::string_view text);

    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND uninstall_ = nullptr;
    HWND details_ = nullptr;
    HWND found_ = nullptr;
    HWND status_ = nullptr;
    HWND clock_ = nullptr;
    HWND tooltip_ = nullptr;
    win32::UniqueFont font_;
    // The list view shares them (LVS_SHAREIMAGELISTS): they are this window's to free.
    win32::UniqueImageList smallImages_;
    win32::UniqueImageList largeImages_;
    int dpi_ = platform::kBaseDpi;
    int clockWidth_ = 0;  // the widest text the clock shows, in pixels at dpi_
    int depth_ = 0;
    bool orphaned_ = false;  // the window is gone; the object waits for its handlers to return
    bool closed_ = false;    // the close steps ran
    bool filling_ = false;
    skin::Skin skin_;
    ui::Services services_;
    ListTexts texts_;  // in the language of the last opening
    std::unique_ptr<UninstallListController> controller_;
};

bool RegisterListClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<ListWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The class keeps its brush for as long as the program runs.
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = kListWindowClass;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

bool ListWindow::Create() {
    if (!RegisterListClass())
        return false;
    skin::RegisterSkinLabelClass();
    dpi_ = win32::WindowDpi(nullptr);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    // The designed size, given to the client area: the places of the controls are inside it,
    // and the skin's title band, which replaces the caption, keeps the client's size.
    RECT outer{0, 0, platform::TwipsToPixels(kWindowWidth, dpi_),
               platform::TwipsToPixels(kWindowHeight, dpi_)};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    const std::wstring title = platform::Widen(kListWindowTitle);
    // Creation counts as a handler: a window that fails half way is freed by the caller.
    const win32::HandlerDepth creating(depth_);
    window_ = CreateWindowExW(WS_EX_APPWINDOW, kListWindowClass, title.c_str(), style, x, y, width,
                              height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    return window_ != nullptr && !orphaned_;
}

void ListWindow::MakeFonts() {
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    for (HWND control : {list_, uninstall_, details_, found_, status_, clock_}) {
        if (control != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the old font goes only now that no control uses it
}

void ListWindow::MakeImageLists() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    // Picture 1 of both image lists: the program's own icon.
    const int small = platform::ScaleToDpi(kSmallPicture, dpi_);
    const int large = platform::ScaleToDpi(kLargePicture, dpi_);
    win32::UniqueImageList smallImages(
        ImageList_Create(small, small, ILC_COLOR32 | ILC_MASK, 1, 1));
    win32::UniqueImageList largeImages(
        ImageList_Create(large, large, ILC_COLOR32 | ILC_MASK, 1, 1));
    for (auto [images, size] :
         {std::pair{smallImages.get(), small}, std::pair{largeImages.get(), large}}) {
        if (!images)
            continue;
        const win32::UniqueIcon icon(static_cast<HICON>(
            LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0)));
        if (icon)
            ImageList_AddIcon(images, icon.get());
    }
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(smallImages.get()));
    SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(largeImages.get()));
    // The old lists go only now that the control no longer uses them.
    smallImages_ = std::move(smallImages);
    largeImages_ = std::move(largeImages);
}

void ListWindow::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    texts_ = ListTextsFrom(services_.language);
    std::array<ui::ReportColumn, UninstallEntry::kColumnCount> columns{};
    for (std::size_t i = 0; i < columns.size(); ++i)
        columns[i] = {texts_.columns[i], kColumnWidths[i]};
    // The list view leaves its image lists alone when it goes: they are the window's.
    list_ = ui::CreateReportList(window_, kIdList, LVS_SHAREIMAGELISTS, columns, dpi_);
    MakeImageLists();

    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                               nullptr, instance, nullptr);
    if (tooltip_) {
        SendListTip(TTM_ADDTOOLW);
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, platform::ScaleToDpi(400, dpi_));
    }

    auto button = [&](std::string_view text, int id) {
        return CreateWindowExW(0, L"BUTTON", platform::Widen(text).c_str(),
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                               window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                               nullptr);
    };
    uninstall_ = button(texts_.uninstall, kIdUninstall);
    details_ = button(texts_.details, kIdDetails);

    found_ = skin::CreateSkinLabel(window_, kIdFoundLabel, texts_.found, RECT{0, 0, 0, 0});
    status_ = skin::CreateSkinLabel(window_, kIdStatus, "", RECT{0, 0, 0, 0});
    clock_ = skin::CreateSkinLabel(window_, kIdClock, "", RECT{0, 0, 0, 0});
    MakeFonts();
    Layout();
}

// The list's tip, the language's text, to the tooltip control: `message` adds it or updates it.
void ListWindow::SendListTip(UINT message) {
    std::wstring tip = platform::Widen(texts_.tooltip);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V1_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(list_);
    tool.lpszText = tip.data();
    SendMessageW(tooltip_, message, 0, reinterpret_cast<LPARAM>(&tool));
}

void ListWindow::MeasureClock() {
    if (!controller_)
        return;
    const CaptionMeasure measure(font_.get(), nullptr, dpi_);
    clockWidth_ = 0;
    for (const std::string& text : controller_->ClockTextSamples())
        clockWidth_ = std::max(clockWidth_, static_cast<int>(measure.Label(text).cx));
}

// Every control at its designed place for dpi_, each label and button made large enough for
// its caption in every font it may be drawn in.
void ListWindow::Layout() {
    const CaptionMeasure measure(font_.get(), nullptr, dpi_);
    const RECT list = PlaceAt(kListPlace, dpi_);
    win32::MoveControl(list_, list);
    win32::MoveControl(uninstall_, CaptionMeasure::Grown(PlaceAt(kUninstallPlace, dpi_),
                                                         measure.Button(texts_.uninstall, false)));
    win32::MoveControl(details_, CaptionMeasure::Grown(PlaceAt(kDetailsPlace, dpi_),
                                                       measure.Button(texts_.details, false)));

    const RECT found =
        CaptionMeasure::Grown(PlaceAt(kFoundPlace, dpi_), measure.Label(texts_.found));
    win32::MoveControl(found_, found);

    RECT status = PlaceAt(kStatusPlace, dpi_);
    if (status.left < found.right)
        OffsetRect(&status, found.right - status.left, 0);
    SIZE statusNeeds = measure.Label(StatusTextFor(kWidestCount, texts_.installedPrograms));
    const SIZE current = measure.Label(win32::WindowText(status_));
    statusNeeds.cx = std::max(statusNeeds.cx, current.cx);
    status = CaptionMeasure::Grown(status, statusNeeds);
    win32::MoveControl(status_, status);

    const RECT designedClock = PlaceAt(kClockPlace, dpi_);
    const SIZE clockText = measure.Label(win32::WindowText(clock_));
    const int width = std::max(clockWidth_, static_cast<int>(clockText.cx));
    const int height = std::max(static_cast<int>(designedClock.bottom - designedClock.top),
                                static_cast<int>(clockText.cy));
    const int left =
        std::max(static_cast<int>(list.right) - width,
                 static_cast<int>(status.right) + platform::ScaleToDpi(kClockGap, dpi_));
    win32::MoveControl(clock_,
                       RECT{left, designedClock.top, left + width, designedClock.top + height});
}

// The window stays loaded while hidden, so each opening reads the pack again: a language chosen
// meanwhile shows in the captions, the column headers and the tip.
void ListWindow::ApplyTexts() {
    texts_ = ListTextsFrom(services_.language);
    for (std::size_t i = 0; i < UninstallEntry::kColumnCount; ++i)
        ui::SetColumnCaption(list_, static_cast<int>(i), texts_.columns[i]);
    if (tooltip_)
        SendListTip(TTM_UPDATETIPTEXTW);
    SetWindowTextW(uninstall_, platform::Widen(texts_.uninstall).c_str());
    SetWindowTextW(details_, platform::Widen(texts_.details).c_str());
    SetWindowTextW(found_, platform::Widen(texts_.found).c_str());
    if (controller_) {
        Catalogue& catalogue = controller_->catalogue();
        catalogue.SetCountWords(texts_.installedPrograms);
        if (!catalogue.StatusText().empty())
            SetWindowTextW(status_, platform::Widen(catalogue.StatusText()).c_str());
    }
    Layout();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ListWindow::SetLabelText(HWND label, std::string_view text) {
    SetWindowTextW(label, platform::Widen(text).c_str());
    RECT r{};
    GetClientRect(label, &r);
    const CaptionMeasure measure(font_.get(), nullptr, dpi_);
    const SIZE needs = measure.Label(text);
    if (needs.cx > r.right - r.left || needs.cy > r.bottom - r.top)
        Layout();
}

void ListWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    const int old = dpi_;
    dpi_ = dpi > 0 ? dpi : platform::kBaseDpi;
    MakeFonts();
    MakeImageLists();
    // The columns keep the widths the user gave them, at the new scale.
    ui::RescaleColumns(list_, static_cast<int>(UninstallEntry::kColumnCount), old, dpi_);
    if (tooltip_)
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, platform::ScaleToDpi(400, dpi_));
    MeasureClock();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    win32::SetClientSize(window_, platform::TwipsToPixels(kWindowWidth, dpi_),
                         platform::TwipsToPixels(kWindowHeight, dpi_), false);
    Layout();
    // The skin's look of the buttons and labels, with its fonts at the new DPI.
    skin::SkinForm(window_);
}

void ListWindow::Load() {
    controller_ = std::make_unique<UninstallListController>(
        *this, ListPorts{services_.registry, services_.processes, services_.shell, services_.clock},
        services_.files.ProgramFolder(), CompareInLocale);
    controller_->catalogue().SetCountWords(texts_.installedPrograms);
    skin_.SetElementHandler([this](const std::string& element) {
        if (controller_)
            controller_->OnSkinElement(element);
    });
    // The skin object first: SkinForm, which asks for it, runs inside this very call.
    skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::UninstallList, services_.files,
                           services_.files.ProgramFolder());
    // The skin's fonts are known now: the captions are measured in them too.
    MeasureClock();
    Layout();
    controller_->OnLoad();
    SetTimer(window_, kClockTimer, kClockIntervalMs, nullptr);
}

void ListWindow::ShowRows(const std::vector<const UninstallRow*>& rows, int selected) {
    filling_ = true;
    {
        const ui::Refill refill(list_, rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const UninstallRow& row = *rows[i];
            const int index = ui::InsertRow(list_, static_cast<int>(i), row.text, row.picture - 1,
                                            static_cast<LPARAM>(i));
            if (index < 0)
                continue;
            for (std::size_t s = 0; s < row.subItems.size(); ++s)
                ui::SetCellText(list_, index, static_cast<int>(s + 1), row.subItems[s]);
        }
        if (selected >= 0)
            ui::SelectRow(list_, static_cast<std::size_t>(selected));
    }
    filling_ = false;
}

void ListWindow::SetSortMark(int column, bool ascending) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    if (!header)
        return;
    for (int i = 0; i < static_cast<int>(UninstallEntry::kColumnCount); ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&item))) {
            continue;
        }
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column)
            item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

// The dialogs this window owns, and what they own in turn (a message box of the details
// dialog), with how far down the chain of owners each is.
struct OwnedDialogs {
    HWND owner;
    std::vector<std::pair<int, HWND>> found;
};

BOOL CALLBACK CollectOwnedDialog(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<OwnedDialogs*>(param);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, static_cast<int>(std::size(cls)));
    if (lstrcmpW(cls, kConfirmWindowClass) != 0 && lstrcmpW(cls, kDetailsWindowClass) != 0 &&
        lstrcmpW(cls, L"#32770") != 0) {
        return TRUE;
    }
    int depth = 0;
    for (HWND owner = GetWindow(window, GW_OWNER); owner != nullptr;
         owner = GetWindow(owner, GW_OWNER)) {
        ++depth;
        if (owner == search->owner) {
            search->found.emplace_back(depth, window);
            break;
        }
    }
    return TRUE;
}

void ListWindow::CloseDialogs() {
    OwnedDialogs search{window_, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectOwnedDialog, reinterpret_cast<LPARAM>(&search));
    // The innermost first: a dialog's loop ends only once what it opened has closed.
    std::stable_sort(search.found.begin(), search.found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, dialog] : search.found) {
        if (IsWindow(dialog))
            SendMessageW(dialog, WM_CLOSE, 0, 0);
    }
}

bool ListWindow::PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the main loop, which ends the program.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // The confirmation dialog keeps its keys (Tab, Enter, Esc) while it waits.
        HWND active = GetActiveWindow();
        wchar_t cls[64] = {};
        if (active && GetClassNameW(active, cls, static_cast<int>(std::size(cls))) &&
            lstrcmpW(cls, kConfirmWindowClass) == 0 && IsDialogMessageW(active, &msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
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
                controller_->OnSelect(ui::SelectedRow(list_));
            }
            break;
        }
        case LVN_COLUMNCLICK:
            controller_->OnColumnClick(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
            break;
        case NM_DBLCLK:
            controller_->OnUninstallCommand();
            break;
        case LVN_KEYDOWN:
            if (reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_RETURN)
                controller_->OnUninstallCommand();
            break;
        default:
            break;
    }
    return 0;
}

LRESULT ListWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    {
        const win32::HandlerDepth handling(depth_);
        try {
            result = Dispatch(message, wParam, lParam);
        } catch (...) {
            result = DefWindowProcW(window_, message, wParam, lParam);
        }
        // A close asked for while a dialog or a wait ran inside one of this window's handlers
        // unloads the window once the outermost of them has returned.
        if (depth_ == 1 && !orphaned_ && controller_ && controller_->closePending())
            DestroyWindow(window_);
    }
    if (depth_ == 0 && orphaned_)
        Objects().Forget(this);  // frees this object: nothing of it is used after
    return result;
}

LRESULT ListWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
            // Unloaded: the next opening loads it anew, while this object waits for the
            // handlers still on the stack to return.
            orphaned_ = true;
            if (Loaded().get() == this) {
                try {
                    Objects().Retire();
                } catch (...) {
                    // Out of memory: it stays loaded (and is freed) until its handlers return.
                }
            }
            return result;
        }
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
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
                return 0;
            }
            if (LOWORD(wParam) == kIdDetails) {
                controller_->OnDetailsCommand();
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
            return static_cast<LRESULT>(GetClassLongPtrW(window_, GCLP_HBRBACKGROUND));
        }
        case WM_CLOSE:
            closed_ = true;
            if (!controller_ || controller_->OnClose()) {
                DestroyWindow(window_);
            } else {
                // A dialog or a wait runs in one of this window's handlers: the dialogs were
                // closed, and the window goes once that handler has returned.
                ShowWindow(window_, SW_HIDE);
            }
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kClockTimer);
            // Destroyed without being closed (by whatever else): it still unloads as a close
            // does, and the menu comes back.
            if (!closed_ && controller_) {
                closed_ = true;
                controller_->OnClose();
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// The loaded window, creating it hidden and loading it when there is none.
ListWindow* EnsureLoaded(const ui::Services& services) {
    if (Loaded())
        return Loaded()->orphaned() ? nullptr : Loaded().get();
    ListWindow* window = nullptr;
    try {
        Loaded() = std::make_unique<ListWindow>(services);
        window = Loaded().get();
        if (!window->Create()) {
            if (window->hwnd() != nullptr && IsWindow(window->hwnd()))
                DestroyWindow(window->hwnd());
            Objects().Forget(window);
            return nullptr;
        }
        window->Load();
    } catch (...) {
        if (window != nullptr) {
            HWND hwnd = window->hwnd();
            // Destroying it frees the object once its handlers have returned; one that never
            // got a window is freed here.
            if (hwnd != nullptr && IsWindow(hwnd)) {
                DestroyWindow(hwnd);
            } else {
                Objects().Forget(window);
            }
        }
        return nullptr;
    }
    return Loaded().get();
}

}  // namespace

bool OpenUninstallManager(const ui::Services& services, std::function<void()> showMenu) {
    ShowMenuCallback() = std::move(showMenu);
    ListWindow* window = EnsureLoaded(services);
    if (window == nullptr)
        return false;
    window->Reopen();
    ShowWindow(window->hwnd(), SW_SHOWNORMAL);
    SetForegroundWindow(window->hwnd());
    return true;
}

void InstallSkinFormProvider(const ui::Services& services) {
    skin::SetSkinFormProvider([services]() -> const skin::Skin* {
        ListWindow* window = EnsureLoaded(services);
        return window ? &window->skin() : nullptr;
    });
}

void SetAboutBoxOpener(std::function<void()> open) {
    AboutBoxOpener() = std::move(open);
}

platform::WindowRef UninstallListWindow() {
    return Loaded() && !Loaded()->orphaned()
               ? reinterpret_cast<platform::WindowRef>(Loaded()->hwnd())
               : 0;
}

}  // namespace vorlane::uninstall
