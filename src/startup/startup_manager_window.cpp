// The startup manager window: the list of startup entries, the three row buttons, the blinking
// note and the menu bar (Profile, Apply; the Edit and Help menus are never shown, so they are
// not made). Each message becomes one call on the ManagerController; the controller tells the
// window what to show through ManagerView.
#include "startup/startup_manager_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/lock_win32.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "startup/language_list.h"
#include "startup/language_row_window.h"
#include "startup/manager_controller.h"
#include "ui/caption_fit_window.h"
#include "ui/journal_window.h"
#include "ui/report_list_window.h"

namespace vorlane::startup {

namespace {

using platform::Rect;
using ui::CaptionMeasure;
using win32::PlaceAt;

constexpr wchar_t kWindowTitle[] = L"Vorlane";
constexpr UINT_PTR kNoteTimer = 1;
// The Journal menu's place on the menu bar, after Profile and Apply.
constexpr UINT kJournalMenuPosition = 2;

// Places in twips (left, top, width, height), as the window was designed; the size is the
// client area's (the skin's title band and the menu bar keep it).
constexpr int kWindowWidth = 9855;
constexpr int kWindowHeight = 4530;
constexpr Rect kListPlace{120, 120, 9615, 3135};
constexpr Rect kTogglePlace{2400, 3600, 1575, 375};
constexpr Rect kRemovePlace{4200, 3600, 1575, 375};
constexpr Rect kResetPlace{6000, 3600, 1575, 375};
constexpr Rect kNotePlace{120, 4200, 6255, 480};
// The language row, below the note: the window was designed with the combo hidden and grows by
// this row to show it.
constexpr Rect kLanguageLabelPlace{120, 4815, 1500, 255};
constexpr Rect kLanguageComboPlace{1740, 4770, 2655, 315};
constexpr int kLanguageRowHeight = 660;
// How far the combo's list drops, in twips.
constexpr int kLanguageListDrop = 2400;
constexpr std::string_view kLanguageLabelCaption = "Select  Language";
// The least room between two buttons when a long caption widens one of them, at 96 dpi.
constexpr int kButtonGap = 8;

constexpr std::string_view kToggleCaption = kDesignToggleCaption;
constexpr std::string_view kRemoveCaption = "&Remove";
constexpr std::string_view kResetCaption = "R&eset All";
constexpr std::string_view kNoteText =
    "Note: no action comes into effect unless you choose an item from the apply menu";

// Column widths in pixels at 96 dpi: room for the usual texts of each column.
constexpr std::array<ui::ReportColumn, StartupItem::kFieldCount> kColumns = {{
    {kColumnCaptions[0], 120},
    {kColumnCaptions[1], 65},
    {kColumnCaptions[2], 175},
    {kColumnCaptions[3], 90},
    {kColumnCaptions[4], 130},
    {kColumnCaptions[5], 230},
}};

std::function<void()>& ShowMenuCallback() {
    static std::function<void()> callback;
    return callback;
}

class ManagerWindow;
win32::WindowObjects<ManagerWindow>& Objects() {
    static win32::WindowObjects<ManagerWindow> objects;
    return objects;
}
std::unique_ptr<ManagerWindow>& Loaded() {
    return Objects().current();
}

class ManagerWindow final : public ManagerView, public LanguageListView {
public:
    ManagerWindow(const ui::Services& services, std::function<bool()> anotherInstanceRunning)
        : services_(services),
          ports_{services.registry, services.files, services.ini, services.shell,
                 services.language, &services.codec, &recordLock_},
          languagePass_(*this, services.language, services.files),
          controller_(*this, ports_, services.session, languagePass_,
                      std::move(anotherInstanceRunning)) {}
    ManagerWindow(const ManagerWindow&) = delete;
    ManagerWindow& operator=(const ManagerWindow&) = delete;

    // Creates, skins and loads the window, hidden. False when it could not be made or closed
    // itself during its load; its window is gone then.
    bool Open();
    HWND hwnd() const { return window_; }
    bool orphaned() const { return orphaned_; }
    bool busy() const { return depth_ > 0; }

    friend LRESULT CALLBACK win32::BoundWindowProc<ManagerWindow>(HWND, UINT, WPARAM, LPARAM);

    // ManagerView
    void ShowRows(const StartupList& list, std::size_t selected) override;
    void FitStatusColumn(const StartupList& list);
    void ShowRowStatus(std::size_t row, std::string_view status) override;
    void SetToggleCaption(std::string_view caption) override;
    void EnableRemove(bool enabled) override {
        if (remove_)
            EnableWindow(remove_, enabled ? TRUE : FALSE);
    }
    void ShowNote(bool shown) override {
        if (note_)
            ShowWindow(note_, shown ? SW_SHOW : SW_HIDE);
    }
    void ShowMessage(std::string_view text) override {
        MessageBoxW(window_, platform::Widen(text).c_str(), kWindowTitle, MB_OK | MB_ICONEXCLAMATION);
    }
    void Close() override {
        if (loading_) {
            closeAfterLoad_ = true;  // the load returns first; Open then takes the window down
        } else if (window_) {
            PostMessageW(window_, WM_CLOSE, 0, 0);
        }
    }
    void ShowMainMenu() override {
        if (ShowMenuCallback())
            ShowMenuCallback()();
    }
    std::string AskSaveFileName(std::string_view filter) override {
        return win32::AskFileName(window_, filter, win32::FileDialog{.saving = true});
    }
    std::string AskOpenFileName(std::string_view filter) override {
        return win32::AskFileName(window_, filter, win32::FileDialog{});
    }
    bool AskYesNo(std::string_view question) override {
        return MessageBoxW(window_, platform::Widen(question).c_str(), kWindowTitle, MB_YESNO | MB_ICONQUESTION) ==
               IDYES;
    }
    void ShowLanguageName(std::string_view name) override;
    void BringToFront() override {
        SetWindowPos(window_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(window_);
    }
    void RepaintButtons() override {
        for (HWND button : {toggle_, remove_, reset_}) {
            if (button)
                RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
    }

    // LanguageListView
    bool AddFlag(const std::string& path, std::string& failure) override {
        return languageRow_.AddFlag(path, failure);
    }
    void AttachFlags() override { languageRow_.AttachFlags(); }
    void AddLanguage(std::string_view name, std::size_t image) override {
        languageRow_.AddLanguage(name, image);
    }
    void SelectLanguage(std::size_t index) override { languageRow_.Select(index); }
    void SetCaption(CaptionTarget target, std::string_view text) override;
    void SetColumnHeader(std::size_t column, std::string_view text) override;
    void ShowListMessage(std::string_view text) override { ShowMessage(text); }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id);
    void OnNotify(const NMHDR& header);
    HMENU MakeMenuBar();
    void CreateControls();
    void MakeFont();
    void Layout();
    void OnDpiChanged(int dpi, const RECT& suggested);
    void SetMenuText(UINT item, bool byPosition, std::string_view text);
    int ClientHeight() const;

    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND toggle_ = nullptr;
    HWND remove_ = nullptr;
    HWND reset_ = nullptr;
    HWND note_ = nullptr;
    LanguageRow languageRow_;
    int languageRowTop_ = 0;
    win32::UniqueFont font_;
    int dpi_ = platform::kBaseDpi;
    int depth_ = 0;
    bool filling_ = false;
    bool loading_ = false;
    bool closeAfterLoad_ = false;
    bool closed_ = false;
    bool orphaned_ = false;
    skin::Skin skin_;
    ui::Services services_;
    platform::NamedLockWin32 recordLock_;
    StartupPorts ports_;
    WindowLanguagePass languagePass_;
    ManagerController controller_;
};

bool RegisterManagerClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<ManagerWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = kManagerWindowClass;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

HMENU ManagerWindow::MakeMenuBar() {
    HMENU bar = CreateMenu();
    HMENU profile = CreatePopupMenu();
    HMENU apply = CreatePopupMenu();
    HMENU journal = CreatePopupMenu();
    if (!bar || !profile || !apply || !journal) {
        for (HMENU m : {bar, profile, apply, journal}) {
            if (m)
                DestroyMenu(m);
        }
        return nullptr;
    }
    // Saving and loading profiles come with the profile files; the items are in place already.
    AppendMenuW(profile, MF_STRING, kIdSaveProfile, L"&Save to profile");
    AppendMenuW(profile, MF_STRING, kIdLoadProfile, L"&Load from profile");
    AppendMenuW(apply, MF_STRING, kIdApplyAndRestart, L"Apply and &Restart Windows");
    AppendMenuW(apply, MF_STRING, kIdApplyAndLogOff, L"Apply and &LogOff");
    AppendMenuW(apply, MF_STRING, kIdApplyAndExit, L"Apply and& Exit Program");
    AppendMenuW(apply, MF_STRING, kIdJustApply, L"&Just Apply");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(profile), L"&Profile");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(apply), L"&Apply");
    AppendMenuW(journal, MF_STRING, kIdOpenJournal,
                platform::Widen(services_.language.SetCaptionfromINI(language::keys::kJournalMenuItem)).c_str());
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(journal),
                platform::Widen(services_.language.SetCaptionfromINI(language::keys::kJournalMenu)).c_str());
    return bar;
}

bool ManagerWindow::Open() {
    const win32::HandlerDepth opening(depth_);
    if (!RegisterManagerClass())
        return false;
    skin::RegisterSkinLabelClass();
    // Centred on the screen, so at the DPI of its main monitor; a move to another monitor
    // brings WM_DPICHANGED.
    dpi_ = win32::WindowDpi(nullptr);
    // Fixed single border, no maximise button.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    HMENU bar = MakeMenuBar();
    RECT outer{0, 0, platform::TwipsToPixels(kWindowWidth, dpi_), ClientHeight()};
    AdjustWindowRectEx(&outer, style, bar ? TRUE : FALSE, WS_EX_APPWINDOW);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    if (!CreateWindowExW(WS_EX_APPWINDOW, kManagerWindowClass, kWindowTitle, style, x, y, width,
                         height, nullptr, bar, GetModuleHandleW(nullptr), this)) {
        if (bar)
            DestroyMenu(bar);
        window_ = nullptr;
        return false;
    }
    if (orphaned_)
        return false;
    // The menu bar may wrap or be higher than the frame was made for: the client gets its size.
    win32::SetClientSize(window_, platform::TwipsToPixels(kWindowWidth, dpi_), ClientHeight(),
                         true);

    platform::Files& files = services_.files;
    skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::StartupManager, files,
                           files.ProgramFolder());
    // The skin's fonts are known now: the captions are measured in them too.
    Layout();
    loading_ = true;
    controller_.OnLoad();
    loading_ = false;
    if (closeAfterLoad_ || orphaned_) {
        if (window_ && IsWindow(window_))
            DestroyWindow(window_);
        return false;
    }
    SetTimer(window_, kNoteTimer, kNoteBlinkMs, nullptr);
    return true;
}

void ManagerWindow::MakeFont() {
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    for (HWND control :
         {list_, toggle_, remove_, reset_, note_, languageRow_.combo(), languageRow_.label()}) {
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the old font goes only now that no control uses it
}

void ManagerWindow::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto id = [](int value) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(value)); };
    // Rows carry no icons and are never sorted: no image list, no sort style.
    list_ = ui::CreateReportList(window_, kIdManagerList, 0, kColumns, dpi_);
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    toggle_ = CreateWindowExW(0, L"BUTTON", platform::Widen(kToggleCaption).c_str(), button, 0, 0, 0, 0,
                              window_, id(kIdToggle), instance, nullptr);
    remove_ = CreateWindowExW(0, L"BUTTON", platform::Widen(kRemoveCaption).c_str(), button, 0, 0, 0, 0,
                              window_, id(kIdRemove), instance, nullptr);
    reset_ = CreateWindowExW(0, L"BUTTON", platform::Widen(kResetCaption).c_str(), button, 0, 0, 0, 0,
                             window_, id(kIdResetAll), instance, nullptr);
    note_ = skin::CreateSkinLabel(window_, kIdNote, kNoteText, PlaceAt(kNotePlace, dpi_));
    languageRow_.Create(window_, kIdLanguageLabel, kIdLanguageCombo, kLanguageLabelCaption);
    MakeFont();
    Layout();
}

void ManagerWindow::Layout() {
    if (!window_)
        return;
    win32::MoveControl(list_, PlaceAt(kListPlace, dpi_));

    // Each button as wide as its caption needs at least; one that grows pushes the next along.
    const CaptionMeasure measure(font_.get(), nullptr, dpi_);
    const int gap = platform::ScaleToDpi(kButtonGap, dpi_);
    LONG previousRight = 0;
    for (auto [control, place] : {std::pair{toggle_, kTogglePlace}, std::pair{remove_, kRemovePlace},
                                  std::pair{reset_, kResetPlace}}) {
        if (!control)
            continue;
        RECT r = CaptionMeasure::Grown(PlaceAt(place, dpi_), measure.Button(win32::WindowText(control), false));
        if (previousRight > 0 && r.left < previousRight + gap)
            OffsetRect(&r, previousRight + gap - r.left, 0);
        win32::MoveControl(control, r);
        previousRight = r.right;
    }

    // The note was designed two lines high, but its second line falls below the window's
    // bottom edge: it widens first (up to the list's right edge) to keep to one line, and only
    // then wraps and grows downwards, measured in the font it draws with (the skin's, once
    // applied).
    if (note_) {
        RECT place = PlaceAt(kNotePlace, dpi_);
        const LONG widest = PlaceAt(kListPlace, dpi_).right - place.left;
        const std::string text = win32::WindowText(note_);
        HDC dc = GetDC(note_);
        if (dc) {
            auto font = reinterpret_cast<HFONT>(SendMessageW(note_, WM_GETFONT, 0, 0));
            const HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font)
                                                      : GetStockObject(DEFAULT_GUI_FONT));
            RECT line{0, 0, 0, 0};
            win32::DrawUtf8(dc, text, &line,
                      DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            const LONG oneLine = line.right - line.left + 2 * platform::ScaleToDpi(1, dpi_);
            place.right = std::max(place.right, place.left + std::min(oneLine, widest));
            RECT need{0, 0, place.right - place.left, 0};
            win32::DrawUtf8(dc, text, &need,
                      DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT | DT_EXPANDTABS);
            SelectObject(dc, old);
            ReleaseDC(note_, dc);
            place.bottom = std::max(place.bottom, place.top + (need.bottom - need.top));
        }
        win32::MoveControl(note_, place);
    }

    // The language row keeps below the note, however far a long note has grown.
    RECT combo = PlaceAt(kLanguageComboPlace, dpi_);
    RECT label = PlaceAt(kLanguageLabelPlace, dpi_);
    if (note_) {
        RECT noteRect{};
        GetWindowRect(note_, &noteRect);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&noteRect), 2);
        const LONG shift = std::max<LONG>(0, noteRect.bottom + gap - combo.top);
        OffsetRect(&combo, 0, shift);
        OffsetRect(&label, 0, shift);
    }
    languageRowTop_ = languageRow_.Place(label, combo, measure, gap,
                                         platform::TwipsToPixels(kLanguageListDrop, dpi_)) +
                      gap;
    RECT client{};
    GetClientRect(window_, &client);
    if (client.bottom < ClientHeight())
        win32::SetClientSize(window_, client.right, ClientHeight(), false);
}

int ManagerWindow::ClientHeight() const {
    return std::max(platform::TwipsToPixels(kWindowHeight + kLanguageRowHeight, dpi_),
                    languageRowTop_);
}

void ManagerWindow::ShowLanguageName(std::string_view name) {
    const auto& packs = languagePass_.packNames();
    const auto found = std::find(packs.begin(), packs.end(), name);
    // Past the end: no row is selected.
    const auto index = static_cast<std::size_t>(found - packs.begin());
    languageRow_.Select(found == packs.end() ? static_cast<std::size_t>(-1) : index);
}

void ManagerWindow::SetMenuText(UINT item, bool byPosition, std::string_view text) {
    HMENU bar = GetMenu(window_);
    if (!bar)
        return;
    std::wstring caption = platform::Widen(text);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = caption.data();
    if (byPosition) {
        SetMenuItemInfoW(bar, item, TRUE, &info);
    } else {
        SetMenuItemInfoW(bar, item, FALSE, &info);  // found in the popups too
    }
    DrawMenuBar(window_);
}

void ManagerWindow::SetCaption(CaptionTarget target, std::string_view text) {
    const std::wstring caption = platform::Widen(text);
    switch (target) {
        case CaptionTarget::Note:
            if (note_)
                SetWindowTextW(note_, caption.c_str());
            break;
        case CaptionTarget::WindowCaption:
            SetWindowTextW(window_, caption.c_str());
            // The Journal menu is not one of the pack's caption-pass texts, but follows the
            // pack as they do: read again whenever the pass runs.
            SetMenuText(kJournalMenuPosition, true,
                        services_.language.SetCaptionfromINI(language::keys::kJournalMenu));
            SetMenuText(kIdOpenJournal, false,
                        services_.language.SetCaptionfromINI(language::keys::kJournalMenuItem));
            break;
        case CaptionTarget::ProfileMenu:
            SetMenuText(0, true, text);
            break;
        case CaptionTarget::SaveProfileItem:
            SetMenuText(kIdSaveProfile, false, text);
            break;
        case CaptionTarget::LoadProfileItem:
            SetMenuText(kIdLoadProfile, false, text);
            break;
        case CaptionTarget::ApplyMenu:
            SetMenuText(1, true, text);
            break;
        case CaptionTarget::ApplyRestartItem:
            SetMenuText(kIdApplyAndRestart, false, text);
            break;
        case CaptionTarget::ApplyLogOffItem:
            SetMenuText(kIdApplyAndLogOff, false, text);
            break;
        case CaptionTarget::ApplyExitItem:
            SetMenuText(kIdApplyAndExit, false, text);
            break;
        case CaptionTarget::JustApplyItem:
            SetMenuText(kIdJustApply, false, text);
            break;
        case CaptionTarget::RemoveButton:
            if (remove_)
                SetWindowTextW(remove_, caption.c_str());
            break;
        case CaptionTarget::ResetButton:
            if (reset_)
                SetWindowTextW(reset_, caption.c_str());
            break;
        case CaptionTarget::LanguageLabel:
            languageRow_.SetCaption(text);
            break;
        default:
            break;  // the Edit and Help menus, Label1 and cmdAddTask are not made
    }
    Layout();
}

void ManagerWindow::SetColumnHeader(std::size_t column, std::string_view text) {
    if (!list_ || column < 1)
        return;
    ui::SetColumnCaption(list_, static_cast<int>(column - 1), text);
}

void ManagerWindow::OnDpiChanged(int dpi, const RECT& suggested) {
    const int old = dpi_;
    dpi_ = dpi > 0 ? dpi : platform::kBaseDpi;
    MakeFont();
    // The columns keep the widths the user gave them, at the new scale.
    ui::RescaleColumns(list_, static_cast<int>(StartupItem::kFieldCount), old, dpi_);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The language row's place is measured again at the new DPI.
    languageRowTop_ = 0;
    win32::SetClientSize(window_, platform::TwipsToPixels(kWindowWidth, dpi_), ClientHeight(),
                         false);
    // The skin's look of the buttons and the note, with its fonts at the new DPI.
    skin::SkinForm(window_);
    Layout();
}

void ManagerWindow::ShowRows(const StartupList& list, std::size_t selected) {
    filling_ = true;
    {
        const ui::Refill refill(list_, list.Count());
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const StartupItem& entry = list.Row(i).item;
            const int index = ui::InsertRow(list_, static_cast<int>(i), entry.TaskName);
            if (index < 0)
                continue;
            for (std::size_t field = 1; field < StartupItem::kFieldCount; ++field)
                ui::SetCellText(list_, index, static_cast<int>(field), entry.Field(field));
        }
        FitStatusColumn(list);
        if (selected != kNoRow && selected < list.Count())
            ui::SelectRow(list_, selected);
    }
    filling_ = false;
}

// The status column grows to its widest text: "Disabled (by Windows)", or a pack's longer words,
// would be cut at the designed width. It never narrows below what it is.
void ManagerWindow::FitStatusColumn(const StartupList& list) {
    int widest = 0;
    for (std::size_t i = 0; i < list.Count(); ++i)
        widest = std::max(widest, ui::TextWidth(list_, list.Row(i).item.Field(1)));
    const int needed = widest + platform::ScaleToDpi(14, dpi_);  // the cell's own margins
    if (needed > ui::ColumnWidth(list_, 1))
        ui::SetColumnWidth(list_, 1, needed);
}

void ManagerWindow::ShowRowStatus(std::size_t row, std::string_view status) {
    ui::SetCellText(list_, static_cast<int>(row), 1, status);
}

void ManagerWindow::SetToggleCaption(std::string_view caption) {
    if (!toggle_)
        return;
    SetWindowTextW(toggle_, platform::Widen(caption).c_str());
    Layout();
}

void ManagerWindow::OnCommand(int id) {
    switch (id) {
        case kIdToggle:
            controller_.OnToggleClick();
            break;
        case kIdRemove:
            controller_.OnRemoveClick();
            break;
        case kIdResetAll:
            controller_.OnResetAllClick();
            break;
        case kIdApplyAndRestart:
            controller_.OnApplyAndRestart();
            break;
        case kIdApplyAndLogOff:
            controller_.OnApplyAndLogOff();
            break;
        case kIdApplyAndExit:
            controller_.OnApplyAndExit();
            break;
        case kIdJustApply:
            controller_.OnJustApply();
            break;
        case kIdSaveProfile:
            controller_.OnSaveProfile();
            break;
        case kIdLoadProfile:
            controller_.OnLoadProfile();
            break;
        case kIdOpenJournal:
            // A restore changes what the list shows: it is scanned again, as after a change of
            // language.
            if (ui::RunJournalWindow(services_, reinterpret_cast<platform::WindowRef>(window_)) &&
                window_ != nullptr)
                controller_.RestLang();
            break;
        default:
            break;
    }
}

void ManagerWindow::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_ || header.code != LVN_ITEMCHANGED || filling_)
        return;
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if (!(change.uChanged & LVIF_STATE) || change.iItem < 0)
        return;
    const bool nowSelected = (change.uNewState & LVIS_SELECTED) != 0;
    const bool wasSelected = (change.uOldState & LVIS_SELECTED) != 0;
    if (nowSelected && !wasSelected)
        controller_.OnRowSelected(static_cast<std::size_t>(change.iItem));
}

LRESULT ManagerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    return win32::HandleCounted(
        window_, message, wParam, lParam, depth_, orphaned_,
        [this](UINT m, WPARAM w, LPARAM l) { return Dispatch(m, w, l); },
        [this] { Objects().Forget(this); });
}

LRESULT ManagerWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam == kNoteTimer)
                controller_.OnTimer();
            return 0;
        case WM_NOTIFY:
            OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
            return 0;
        case WM_COMMAND:
            // A menu item and a button's click both come with code 0 (BN_CLICKED).
            if (LOWORD(wParam) == kIdLanguageCombo) {
                if (HIWORD(wParam) == CBN_SELCHANGE) {
                    const int index = languageRow_.Selected();
                    const auto& packs = languagePass_.packNames();
                    if (index >= 0 && static_cast<std::size_t>(index) < packs.size())
                        controller_.OnLanguageChosen(std::string(packs[static_cast<std::size_t>(index)]));
                }
                return 0;
            }
            if (HIWORD(wParam) == BN_CLICKED) {
                OnCommand(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_SETFOCUS:
            if (list_)
                SetFocus(list_);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kNoteTimer);
            // However the window goes, it unloads once: the language is stored and the menu
            // comes back.
            if (!closed_) {
                closed_ = true;
                controller_.OnClose();
            }
            return 0;
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
            orphaned_ = true;
            window_ = nullptr;
            list_ = toggle_ = remove_ = reset_ = note_ = nullptr;
            languageRow_.Forget();
            font_.reset();
            return result;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

bool OpenStartupManager(const ui::Services& services, std::function<void()> showMenu,
                        std::function<bool()> anotherInstanceRunning) {
    std::unique_ptr<ManagerWindow>& loaded = Loaded();
    if (loaded && !loaded->orphaned() && loaded->hwnd()) {
        ShowWindow(loaded->hwnd(), SW_SHOWNORMAL);
        SetForegroundWindow(loaded->hwnd());
        return true;
    }
    ShowMenuCallback() = std::move(showMenu);
    try {
        // A window that went while one of its handlers still ran waits for that handler to
        // return, which frees it; it is no longer the open one.
        if (loaded && loaded->busy())
            Objects().Retire();
        loaded = std::make_unique<ManagerWindow>(services, std::move(anotherInstanceRunning));
    } catch (...) {
        return false;
    }
    ManagerWindow* window = loaded.get();
    const bool opened = window->Open();
    if (!opened) {
        // Destroying its window frees the object once its handlers have returned; one that has
        // no window any more is freed here.
        HWND hwnd = window->hwnd();
        if (hwnd && IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        } else if (!window->busy()) {
            Objects().Forget(window);
        }
        return false;
    }
    ShowWindow(window->hwnd(), SW_SHOWNORMAL);
    SetForegroundWindow(window->hwnd());
    return true;
}

platform::WindowRef StartupManagerWindow() {
    const std::unique_ptr<ManagerWindow>& loaded = Loaded();
    return loaded && !loaded->orphaned() ? reinterpret_cast<platform::WindowRef>(loaded->hwnd())
                                         : 0;
}

}  // namespace vorlane::startup
