// The cleaner windows at work: each message becomes one call on the CleanerController, and the
// controller tells the window what to show through CleanerView. The log list is a virtual list
// view: it asks for the text of the rows it draws, so a log of tens of thousands of rows costs
// one count update per turn of the run, never a repaint per row.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/cleaner_window_internal.h"
#include "cleaners/log_list_window.h"
#include "platform/geometry.h"
#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "ui/report_list_window.h"

namespace vorlane::cleaners::detail {

namespace {

using platform::Rect;

constexpr char kSaveFilter[] = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
// The least time between two updates of the log list while a run goes on.
constexpr ULONGLONG kListTurnMs = 250;

}  // namespace

// The one column is as wide as the list, or as the longest row when that is wider (the list
// then scrolls sideways).
void CleanerWnd::FitColumn() {
    if (!list_)
        return;
    RECT client{};
    GetClientRect(list_, &client);
    const int width = std::max<int>(client.right - client.left, columnNeed_);
    if (ui::ColumnWidth(list_, 0) != width)
        ui::SetColumnWidth(list_, 0, width);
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
        if (shownSelected_ && *shownSelected_ < shownRows_)
            ui::DeselectRow(list_, *shownSelected_);
        if (selected && *selected < shownRows_)
            ui::SelectRow(list_, *selected);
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

void CleanerWnd::OnCommand(int id) {
    if (id >= kIdCheck1 && id < kIdCheck1 + static_cast<int>(boxes_.size()) &&
        boxes_[static_cast<std::size_t>(id - kIdCheck1)]) {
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
                footnote_ = browsersHeading_ = foundLabel_ = found_ = nullptr;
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

}  // namespace vorlane::cleaners::detail
