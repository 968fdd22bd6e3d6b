// The cleaner windows: four check boxes, the log list and the buttons. Each message becomes one
// call on the CleanerController; the controller tells the window what to show through
// CleanerView. The log list is a virtual list view: it asks for the text of the rows it draws,
// so a log of tens of thousands of rows costs one count update per turn of the run, never a
// repaint per row.
#include "cleaners/cleaner_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleaners/folder_purge.h"
#include "cleaners/log_list_window.h"
#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"

namespace vorlane::cleaners {

namespace {

using platform::Rect;
using win32::PlaceAt;

constexpr wchar_t kWindowTitle[] = L"Vorlane";
constexpr char kSaveFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr COLORREF kBackground = RGB(0xE0, 0xE0, 0xE0);
constexpr UINT_PTR kBannerTimer = 1;
constexpr UINT kBannerIntervalMs = 100;
// The least time between two updates of the log list while a run goes on.
constexpr ULONGLONG kListTurnMs = 250;
// The least room between two controls pushed apart by a long caption, and the margin kept to
// the window's edges when the controls grow, at 96 dpi.
constexpr int kGap = 8;
// A check box's box and the gap before its caption, at 96 dpi.
constexpr int kCheckBoxPadding = 19;
// A push button's edges around its caption, at 96 dpi.
constexpr int kButtonPadding = 16;

std::size_t IndexOf(CleanerKind kind) {
    return kind == CleanerKind::kBrowser ? 0 : 1;
}

const wchar_t* ClassOf(CleanerKind kind) {
    return kind == CleanerKind::kBrowser ? kBrowserCleanerClass : kWindowsCleanerClass;
}

// The size `text` takes in the control's own font (the skin's, once applied), laid out as
// `format` says; with DT_WORDBREAK, within `width` pixels.
SIZE NeededSize(HWND control, std::string_view text, UINT format, int width = 0) {
    SIZE size{0, 0};
    const win32::WindowDc dc = win32::WindowDc::Client(control);
    if (!dc)
        return size;
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    const win32::Selected chosen(
        dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    RECT need{0, 0, std::max(width, 1), 0};
    win32::DrawUtf8(dc.get(), text, &need, format | DT_CALCRECT | DT_EXPANDTABS);
    size.cx = need.right - need.left;
    size.cy = need.bottom - need.top;
    return size;
}

class CleanerWnd;
win32::WindowObjects<CleanerWnd>& Objects(CleanerKind kind) {
    static win32::WindowObjects<CleanerWnd> objects[2];
    return objects[IndexOf(kind)];
}

std::function<void()>& ShowMenuCallback(CleanerKind kind) {
    static std::function<void()> callbacks[2];
    return callbacks[IndexOf(kind)];
}

class CleanerWnd final : public CleanerView {
public:
    CleanerWnd(const app::Services& services, CleanerKind kind)
        : kind_(kind),
          design_(DesignOf(kind)),
          services_(services),
          texts_(TextsFrom(services.language, kind)),
          controller_(kind,
                      CleanerPorts{services.registry, services.files, services.browser,
                                   SystemPurgeGuard(services.files, services.shell)},
                      services.codec, *this) {}
    CleanerWnd(const CleanerWnd&) = delete;
    CleanerWnd& operator=(const CleanerWnd&) = delete;

    // Creates, skins and loads the window, hidden. False when it could not be made.
    bool Open();
    HWND hwnd() const { return window_; }
    bool orphaned() const { return orphaned_; }
    bool busy() const { return depth_ > 0; }

    friend LRESULT CALLBACK win32::BoundWindowProc<CleanerWnd>(HWND, UINT, WPARAM, LPARAM);

    // CleanerView
    void ShowChecked(int box, bool checked) override {
        if (box >= 0 && box < 4 && boxes_[static_cast<std::size_t>(box)])
            SendMessageW(boxes_[static_cast<std::size_t>(box)], BM_SETCHECK,
                         checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void ShowBusy(bool busy) override;
    void ShowLog(const CleanLog& log) override;
    void ShowLogNow(const CleanLog& log);
    void ShowProgress(std::string_view heading, std::uint64_t removed) override;
    void PumpMessages() override;
    std::optional<std::string> AskSavePath() override;
    void ShowLogSaved() override {
        MessageBoxW(window_, platform::Widen(texts_.logSaved).c_str(),
                    kWindowTitle, MB_OK | MB_ICONINFORMATION);
    }
    void SetBannerTimer(bool on) override {
        if (!window_)
            return;
        if (on) {
            SetTimer(window_, kBannerTimer, kBannerIntervalMs, nullptr);
        } else {
            KillTimer(window_, kBannerTimer);
        }
    }
    void Close() override {
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
    }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id);
    void OnGetDispInfo(NMLVDISPINFOW& info) const;
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
    void CreateControls();
    void MakeFont();
    void Layout(bool keepCentre);
    void FitColumn();
    void OnDpiChanged(int dpi, const RECT& suggested);
    bool SetCursorFor(HWND over);

    CleanerKind kind_;
    const Design& design_;
    HWND window_ = nullptr;
    HWND heading_ = nullptr;
    std::array<HWND, 4> boxes_{};
    HWND list_ = nullptr;
    HWND selectAll_ = nullptr;
    HWND clean_ = nullptr;
    HWND analyze_ = nullptr;
    HWND saveLog_ = nullptr;
    HWND progress_ = nullptr;
    HWND cancel_ = nullptr;
    HWND footnote_ = nullptr;
    std::array<HWND, 3> markers_{};
    win32::UniqueFont font_;
    int dpi_ = platform::kBaseDpi;
    int depth_ = 0;
    bool closed_ = false;
    bool orphaned_ = false;
    bool busy_ = false;
    bool analyzing_ = false;
    // What the list shows of the log: the log's generation and how many of its rows.
    std::size_t shownGeneration_ = static_cast<std::size_t>(-1);
    std::size_t shownRows_ = 0;
    std::optional<std::size_t> shownSelected_;
    ULONGLONG nextListTurn_ = 0;
    // The longest row measured so far, in characters and in pixels: only a longer row is
    // measured again, so the column fits the rows at the cost of a few measurements.
    std::size_t longestRow_ = 0;
    int columnNeed_ = 0;
    std::string progressText_;
    skin::Skin skin_;
    app::Services services_;
    CleanerTexts texts_;
    CleanerController controller_;
};

bool RegisterCleanerClass(CleanerKind kind) {
    static bool registered[2] = {false, false};
    bool& done = registered[IndexOf(kind)];
    if (done)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<CleanerWnd>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The class keeps its brush for as long as the program runs.
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = ClassOf(kind);
    done = RegisterClassExW(&wc) != 0;
    return done;
}

bool CleanerWnd::Open() {
    const win32::HandlerDepth opening(depth_);
    if (!RegisterCleanerClass(kind_))
        return false;
    skin::RegisterSkinLabelClass();
    // Centred on the screen, so at the DPI of its main monitor; a move to another monitor
    // brings WM_DPICHANGED.
    dpi_ = win32::WindowDpi(nullptr);
    // Fixed single border, no maximise button.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    RECT outer{0, 0, platform::TwipsToPixels(design_.width, dpi_),
               platform::TwipsToPixels(design_.height, dpi_)};
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_APPWINDOW);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    if (!CreateWindowExW(WS_EX_APPWINDOW, ClassOf(kind_), kWindowTitle, style, x, y, width, height,
                         nullptr, nullptr, GetModuleHandleW(nullptr), this)) {
        window_ = nullptr;
        return false;
    }
    if (orphaned_)
        return false;
    platform::Files& files = services_.files;
    skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::Cleaner, files,
                           files.ProgramFolder());
    // The skin's fonts are known now: the captions are measured in them.
    Layout(true);
    controller_.OnLoad();
    return !orphaned_ && window_ != nullptr;
}

void CleanerWnd::MakeFont() {
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    std::vector<HWND> controls{heading_, list_,     selectAll_, clean_,   analyze_,
                               saveLog_, progress_, cancel_,    footnote_};
    controls.insert(controls.end(), boxes_.begin(), boxes_.end());
    for (HWND control : controls) {
        if (control)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the old font goes only now that no control uses it
}

void CleanerWnd::CreateControls() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto id = [](int value) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(value)); };
    heading_ = skin::CreateSkinLabel(window_, kIdCleanerHeading, texts_.heading,
                                     PlaceAt(design_.heading, dpi_));
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] =
            CreateWindowExW(0, L"BUTTON", platform::Widen(texts_.boxes[i]).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0,
                            window_, id(kIdCheck1 + static_cast<int>(i)), instance, nullptr);
    }
    // One column without a header; the rows' texts are asked for as they are drawn.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                            0, 0, 0, 0, window_, id(kIdCleanerLog), instance, nullptr);
    if (list_) {
        SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT,
                     LVS_EX_FULLROWSELECT);
        SendMessageW(list_, LVM_SETBKCOLOR, 0, kBackground);
        SendMessageW(list_, LVM_SETTEXTBKCOLOR, 0, kBackground);
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        column.cx = 100;
        SendMessageW(list_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    }
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const auto makeButton = [&](const std::string& caption, int controlId) {
        return CreateWindowExW(0, L"BUTTON", platform::Widen(caption).c_str(), button, 0, 0, 0, 0, window_,
                               id(controlId), instance, nullptr);
    };
    selectAll_ = makeButton(texts_.selectAll, kIdSelectAll);
    clean_ = makeButton(texts_.clean, kIdClean);
    analyze_ = makeButton(texts_.analyze, kIdAnalyze);
    saveLog_ = makeButton(texts_.saveLog, kIdSaveLog);
    if (design_.hasFootnote) {
        footnote_ = skin::CreateSkinLabel(window_, kIdFootnote, texts_.footnote,
                                          PlaceAt(design_.footnote, dpi_));
        for (std::size_t i = 0; i < markers_.size(); ++i)
            markers_[i] = skin::CreateSkinLabel(window_, kIdMarker1 + static_cast<int>(i), "",
                                                PlaceAt(design_.markers[i], dpi_));
    }
    progress_ = CreateWindowExW(0, L"STATIC", L"",
                                WS_CHILD | SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS, 0, 0,
                                0, 0, window_, id(kIdProgress), instance, nullptr);
    cancel_ = makeButton(texts_.cancel, kIdCancel);
    if (cancel_)
        EnableWindow(cancel_, FALSE);
    MakeFont();
    Layout(false);
}

void CleanerWnd::Layout(bool keepCentre) {
    if (!window_)
        return;
    const int gap = platform::ScaleToDpi(kGap, dpi_);
    LONG right = PlaceAt(design_.list, dpi_).right;
    LONG bottom = 0;
    const auto place = [&](HWND control, RECT r) {
        win32::MoveControl(control, r);
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    };

    if (heading_) {
        RECT r = PlaceAt(design_.heading, dpi_);
        const SIZE need = NeededSize(heading_, win32::WindowText(heading_), DT_SINGLELINE | DT_NOPREFIX);
        r.right = std::max(r.right, r.left + need.cx + gap);
        r.bottom = std::max(r.bottom, r.top + need.cy);
        place(heading_, r);
    }
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (!boxes_[i])
            continue;
        RECT r = PlaceAt(Rect{kBoxLeft, kBoxTop + kBoxStep * static_cast<int>(i),
                              design_.boxWidths[i], kBoxHeight},
                         dpi_);
        const SIZE need = NeededSize(boxes_[i], win32::WindowText(boxes_[i]), DT_SINGLELINE);
        r.right = std::max(
            r.right, r.left + need.cx + platform::ScaleToDpi(kCheckBoxPadding, dpi_) + gap / 2);
        r.bottom = std::max(r.bottom, r.top + need.cy);
        place(boxes_[i], r);
    }
    if (list_)
        place(list_, PlaceAt(design_.list, dpi_));

    // A button as wide as its caption needs at least; one that grows pushes the next along.
    const auto buttonPlace = [&](HWND control, const Rect& designed, LONG pushedFrom) {
        RECT r = PlaceAt(designed, dpi_);
        const SIZE need = NeededSize(control, win32::WindowText(control), DT_SINGLELINE);
        r.right = std::max(r.right, r.left + need.cx + platform::ScaleToDpi(kButtonPadding, dpi_));
        r.bottom =
            std::max(r.bottom, r.top + need.cy + platform::ScaleToDpi(kButtonPadding, dpi_) / 2);
        if (pushedFrom > 0 && r.left < pushedFrom + gap)
            OffsetRect(&r, pushedFrom + gap - r.left, 0);
        return r;
    };
    LONG rowRight = 0;
    LONG rowBottom = 0;
    RECT saveLogPlace{};
    for (auto [control, designed] :
         {std::pair{selectAll_, design_.selectAll}, std::pair{clean_, design_.clean},
          std::pair{analyze_, design_.analyze}, std::pair{saveLog_, design_.saveLog}}) {
        if (!control)
            continue;
        const RECT r = buttonPlace(control, designed, rowRight);
        place(control, r);
        rowRight = r.right;
        rowBottom = std::max(rowBottom, r.bottom);
        if (control == saveLog_)
            saveLogPlace = r;
    }

    // The footnote keeps to one line as far as the list's right edge, then wraps and grows
    // downwards; its marker stays beside its first line.
    LONG footBottom = rowBottom;
    if (footnote_) {
        RECT r = PlaceAt(design_.footnote, dpi_);
        const LONG widest = PlaceAt(design_.list, dpi_).right - r.left;
        const std::string text = win32::WindowText(footnote_);
        const SIZE line = NeededSize(footnote_, text, DT_SINGLELINE | DT_NOPREFIX);
        r.right = std::max(r.right, r.left + std::min<LONG>(line.cx + gap, widest));
        const SIZE need = NeededSize(footnote_, text, DT_WORDBREAK | DT_NOPREFIX, r.right - r.left);
        r.bottom = std::max(r.bottom, r.top + need.cy);
        const LONG shift = std::max<LONG>(0, rowBottom + gap - r.top);
        OffsetRect(&r, 0, shift);
        place(footnote_, r);
        footBottom = r.bottom;
        for (std::size_t i = 0; i < markers_.size(); ++i) {
            if (!markers_[i])
                continue;
            RECT m = PlaceAt(design_.markers[i], dpi_);
            if (i == 2)
                OffsetRect(&m, 0, shift);
            place(markers_[i], m);
        }
    }

    // The progress line and Cancel, below everything above; Cancel under Save log.
    if (cancel_) {
        RECT r = buttonPlace(cancel_, design_.cancel, 0);
        if (saveLog_ && r.left < saveLogPlace.left)
            OffsetRect(&r, saveLogPlace.left - r.left, 0);
        const LONG designedTop = PlaceAt(design_.cancel, dpi_).top;
        const LONG top = std::max(designedTop, footBottom + platform::TwipsToPixels(kRowGap, dpi_));
        OffsetRect(&r, 0, top - r.top);
        place(cancel_, r);
        if (progress_) {
            RECT p = PlaceAt(design_.progress, dpi_);
            const SIZE line = NeededSize(progress_, "Xg", DT_SINGLELINE);
            p.bottom = std::max(p.bottom, p.top + line.cy);
            OffsetRect(&p, 0, (r.top + r.bottom) / 2 - (p.top + p.bottom) / 2);
            p.right = r.left - gap;
            place(progress_, p);
        }
    }

    const int margin = platform::TwipsToPixels(kRowGap, dpi_);
    const int width =
        std::max(platform::TwipsToPixels(design_.width, dpi_), static_cast<int>(right) + margin);
    const int height =
        std::max(platform::TwipsToPixels(design_.height, dpi_), static_cast<int>(bottom) + margin);
    RECT client{};
    GetClientRect(window_, &client);
    if (client.right != width || client.bottom != height)
        win32::SetClientSize(window_, width, height, keepCentre);
    FitColumn();
}

// The one column is as wide as the list, or as the longest row when that is wider (the list
// then scrolls sideways).
void CleanerWnd::FitColumn() {
    if (!list_)
        return;
    RECT client{};
    GetClientRect(list_, &client);
    const int width = std::max<int>(client.right - client.left, columnNeed_);
    if (SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0) != width)
        SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, width);
}

void CleanerWnd::ShowLog(const CleanLog& log) {
    if (!list_)
        return;
    // During a run the list catches up only every so often: a count update or a selection
    // costs the list a scroll bar and a repaint, which under Wine's X11 driver can take tens of
    // milliseconds each, and the run gives the window a turn every 50 ms. The progress line
    // still moves every turn; the list takes at most about a ninth of the run's time; the end
    // of the run always shows every row.
    const ULONGLONG start = GetTickCount64();
    if (busy_ && log.Generation() == shownGeneration_ && start < nextListTurn_)
        return;
    ShowLogNow(log);
    const ULONGLONG spent = GetTickCount64() - start;
    nextListTurn_ = GetTickCount64() + std::max<ULONGLONG>(kListTurnMs, 8 * spent);
}

void CleanerWnd::ShowLogNow(const CleanLog& log) {
    const auto& rows = log.Rows();
    bool restart = false;
    if (log.Generation() != shownGeneration_ || rows.size() < shownRows_) {
        shownGeneration_ = log.Generation();
        shownRows_ = 0;
        shownSelected_.reset();
        longestRow_ = 0;
        columnNeed_ = 0;
        restart = true;
        // Takes the selection along, whichever row has it.
        SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    }
    if (rows.size() > shownRows_) {
        // Only a row longer than any before is measured; the measurement is the list's font.
        const win32::WindowDc dc = win32::WindowDc::Client(list_);
        if (dc) {
            auto font = reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0));
            const win32::Selected chosen(
                dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
            for (std::size_t i = shownRows_; i < rows.size(); ++i) {
                if (rows[i].size() <= longestRow_)
                    continue;
                longestRow_ = rows[i].size();
                SIZE extent{};
                const std::wstring row = platform::Widen(rows[i]);
                GetTextExtentPoint32W(dc.get(), row.c_str(), static_cast<int>(row.size()), &extent);
                // The list's own room around a row's text.
                columnNeed_ =
                    std::max<int>(columnNeed_, extent.cx + platform::ScaleToDpi(16, dpi_));
            }
        }
    }
    const bool grew = rows.size() != shownRows_ || restart;
    shownRows_ = rows.size();
    if (grew) {
        SendMessageW(list_, LVM_SETITEMCOUNT, shownRows_,
                     restart ? 0 : LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
        if (restart)
            InvalidateRect(list_, nullptr, TRUE);
        FitColumn();
    }
    const std::optional<std::size_t> selected = log.Selected();
    if (selected != shownSelected_ || restart) {
        // Only the row selected before loses its selection: asking the list to clear every
        // row walks all of them, each turn, and a long log would slow the purge more and more.
        if (shownSelected_ && *shownSelected_ < shownRows_) {
            LVITEMW none{};
            none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list_, LVM_SETITEMSTATE, *shownSelected_, reinterpret_cast<LPARAM>(&none));
        }
        if (selected && *selected < shownRows_) {
            LVITEMW state{};
            state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            state.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(list_, LVM_SETITEMSTATE, *selected, reinterpret_cast<LPARAM>(&state));
            SendMessageW(list_, LVM_ENSUREVISIBLE, *selected, FALSE);
        }
        shownSelected_ = selected;
    }
}

void CleanerWnd::OnGetDispInfo(NMLVDISPINFOW& info) const {
    CopyLogRow(controller_.Log().Rows(), shownRows_, info);
}

LRESULT CleanerWnd::OnCustomDraw(NMLVCUSTOMDRAW& draw) const {
    return DrawSelectedRow(list_, draw);
}

void CleanerWnd::ShowProgress(std::string_view heading, std::uint64_t removed) {
    if (!progress_)
        return;
    if (heading.substr(0, 2) == "->")
        heading.remove_prefix(2);
    std::string text(heading);
    text += ": ";
    text += std::to_string(removed);
    text += ' ';
    text += analyzing_ ? texts_.foundSoFar : texts_.removedSoFar;
    if (text == progressText_)
        return;
    progressText_ = std::move(text);
    SetWindowTextW(progress_, platform::Widen(progressText_).c_str());
    ShowWindow(progress_, SW_SHOWNA);
}

void CleanerWnd::ShowBusy(bool busy) {
    busy_ = busy;
    if (!window_)
        return;
    const BOOL idle = busy ? FALSE : TRUE;
    const bool focusWasOnCancel = GetFocus() == cancel_;
    // Cancel takes the focus before the focused button is disabled, so the keyboard keeps a
    // place in the window.
    if (busy && cancel_) {
        EnableWindow(cancel_, TRUE);
        SetFocus(cancel_);
    }
    for (HWND control : {selectAll_, clean_, analyze_, saveLog_}) {
        if (control)
            EnableWindow(control, idle);
    }
    for (HWND box : boxes_) {
        if (box)
            EnableWindow(box, idle);
    }
    if (busy) {
        nextListTurn_ = 0;
    } else {
        // The run's last rows, which the list may not have caught up with yet.
        ShowLog(controller_.Log());
        if (focusWasOnCancel && clean_)
            SetFocus(clean_);
        if (cancel_)
            EnableWindow(cancel_, FALSE);
        analyzing_ = false;
    }
    // An empty line is hidden: the skin paints a label's background, a band of nothing.
    progressText_.clear();
    if (progress_) {
        SetWindowTextW(progress_, L"");
        ShowWindow(progress_, SW_HIDE);
    }
    // The pointer changes at once where it is over the window, not at the mouse's next move.
    POINT at{};
    if (GetCursorPos(&at)) {
        HWND over = WindowFromPoint(at);
        if (over == window_ || IsChild(window_, over))
            SetCursorFor(over);
    }
}

// The hourglass while busy, but over Cancel, which still answers, the arrow.
bool CleanerWnd::SetCursorFor(HWND over) {
    if (!busy_)
        return false;
    const bool answers = over != nullptr && over == cancel_;
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(answers ? IDC_ARROW : IDC_WAIT)));
    return true;
}

void CleanerWnd::PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The main loop ends the program once the run has returned to it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::optional<std::string> CleanerWnd::AskSavePath() {
    // A log saved over another file asks first: the other file would be lost.
    std::string path = win32::AskFileName(
        window_, kSaveFilter,
        win32::FileDialog{.saving = true, .defaultExtension = "txt", .askBeforeReplacing = true});
    if (path.empty())
        return std::nullopt;
    return path;
}

void CleanerWnd::OnDpiChanged(int dpi, const RECT& suggested) {
    dpi_ = dpi > 0 ? dpi : platform::kBaseDpi;
    MakeFont();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The skin's look of the controls, with its fonts at the new DPI.
    skin::SkinForm(window_);
    // The rows are measured again in the new font.
    longestRow_ = 0;
    columnNeed_ = 0;
    shownGeneration_ = static_cast<std::size_t>(-1);
    Layout(false);
    ShowLogNow(controller_.Log());
}

void CleanerWnd::OnCommand(int id) {
    if (id >= kIdCheck1 && id <= kIdCheck4) {
        HWND box = boxes_[static_cast<std::size_t>(id - kIdCheck1)];
        controller_.OnCheck(id - kIdCheck1, SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED);
        return;
    }
    switch (id) {
        case kIdSelectAll:
            controller_.OnSelectAll();
            break;
        case kIdClean:
            if (!busy_)
                controller_.OnClean();
            break;
        case kIdAnalyze:
            if (!busy_) {
                analyzing_ = true;
                controller_.OnAnalyze();
                analyzing_ = false;
            }
            break;
        case kIdSaveLog:
            controller_.OnSaveLog();
            break;
        case kIdCancel:
            controller_.OnCancel();
            break;
        default:
            break;
    }
}

LRESULT CleanerWnd::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    return win32::HandleCounted(
        window_, message, wParam, lParam, depth_, orphaned_,
        [this](UINT m, WPARAM w, LPARAM l) { return Dispatch(m, w, l); },
        [this] { Objects(kind_).Forget(this); });
}

LRESULT CleanerWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls();
            return 0;
        case WM_DPICHANGED:
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_TIMER:
            if (wParam == kBannerTimer)
                controller_.OnBannerTick();
            return 0;
        case WM_SETCURSOR:
            if (SetCursorFor(reinterpret_cast<HWND>(wParam)))
                return TRUE;
            break;
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (header->hwndFrom == list_ && header->code == LVN_GETDISPINFOW) {
                OnGetDispInfo(*reinterpret_cast<NMLVDISPINFOW*>(lParam));
                return 0;
            }
            if (header->hwndFrom == list_ && header->code == NM_CUSTOMDRAW)
                return OnCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
            break;
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED) {
                OnCommand(LOWORD(wParam));
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, kBackground);
            return static_cast<LRESULT>(GetClassLongPtrW(window_, GCLP_HBRBACKGROUND));
        }
        case WM_SETFOCUS:
            if (boxes_[0])
                SetFocus(busy_ && cancel_ ? cancel_ : boxes_[0]);
            return 0;
        case WM_CLOSE:
            // A running Clean is cancelled first; the window closes once it has stopped.
            if (controller_.OnCloseRequest())
                DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            KillTimer(window_, kBannerTimer);
            controller_.OnCancel();
            if (!closed_) {
                closed_ = true;
                if (ShowMenuCallback(kind_))
                    ShowMenuCallback(kind_)();
            }
            return 0;
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
            orphaned_ = true;
            window_ = nullptr;
            heading_ = list_ = selectAll_ = clean_ = analyze_ = saveLog_ = progress_ = cancel_ =
                footnote_ = nullptr;
            boxes_.fill(nullptr);
            markers_.fill(nullptr);
            font_.reset();
            return result;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

bool OpenCleaner(const app::Services& services, CleanerKind kind, std::function<void()> showMenu) {
    std::unique_ptr<CleanerWnd>& loaded = Objects(kind).current();
    if (loaded && !loaded->orphaned() && loaded->hwnd()) {
        ShowWindow(loaded->hwnd(), SW_SHOWNORMAL);
        SetForegroundWindow(loaded->hwnd());
        return true;
    }
    ShowMenuCallback(kind) = std::move(showMenu);
    try {
        // A window that went while one of its handlers still ran waits for that handler to
        // return, which frees it; it is no longer the open one.
        if (loaded && loaded->busy())
            Objects(kind).Retire();
        loaded = std::make_unique<CleanerWnd>(services, kind);
    } catch (...) {
        return false;
    }
    CleanerWnd* window = loaded.get();
    if (!window->Open()) {
        HWND hwnd = window->hwnd();
        if (hwnd && IsWindow(hwnd)) {
            DestroyWindow(hwnd);
        } else if (!window->busy()) {
            Objects(kind).Forget(window);
        }
        return false;
    }
    ShowWindow(window->hwnd(), SW_SHOWNORMAL);
    SetForegroundWindow(window->hwnd());
    return true;
}

platform::WindowRef CleanerWindow(CleanerKind kind) {
    const std::unique_ptr<CleanerWnd>& loaded = Objects(kind).current();
    return loaded && !loaded->orphaned() ? reinterpret_cast<platform::WindowRef>(loaded->hwnd())
                                         : 0;
}

}  // namespace vorlane::cleaners
