// The cleaner windows made and laid out: four check boxes (the Browser Cleaner: a column of five
// more beside them, over the list of the browsers found), the log list and the buttons at
// their design places, each pushed to fit its caption in the current language and font, at the
// window's DPI. The window's messages and the run it shows are in cleaner_run_window.cpp.
#include "cleaners/cleaner_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleaners/cleaner_window_internal.h"
#include "cleaners/folder_purge.h"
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
using win32::PlaceAt;

// The least room between two controls pushed apart by a long caption, and the margin kept to
// the window's edges when the controls grow, at 96 dpi.
constexpr int kGap = 8;
// A check box's box and the gap before its caption, at 96 dpi.
constexpr int kCheckBoxPadding = 19;
// A push button's edges around its caption, at 96 dpi.
constexpr int kButtonPadding = 16;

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

}  // namespace

win32::WindowObjects<CleanerWnd>& Objects(CleanerKind kind) {
    static win32::WindowObjects<CleanerWnd> objects[2];
    return objects[IndexOf(kind)];
}

std::function<void()>& ShowMenuCallback(CleanerKind kind) {
    static std::function<void()> callbacks[2];
    return callbacks[IndexOf(kind)];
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
    std::vector<HWND> controls{heading_, list_,     selectAll_, clean_,    analyze_,
                               saveLog_, progress_, cancel_,    footnote_, found_};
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
    const auto makeBox = [&](std::size_t i, const std::string& caption) {
        boxes_[i] = CreateWindowExW(0, L"BUTTON", platform::Widen(caption).c_str(),
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0,
                                    0, window_, id(kIdCheck1 + static_cast<int>(i)), instance,
                                    nullptr);
    };
    for (std::size_t i = 0; i < texts_.boxes.size(); ++i)
        makeBox(i, texts_.boxes[i]);
    // One column without a header, as wide as the rows (FitColumn); the rows' texts are asked
    // for as they are drawn.
    constexpr ui::ReportColumn kLogColumn[] = {{"", 100}};
    list_ = ui::CreateReportList(window_, kIdCleanerLog, LVS_OWNERDATA | LVS_NOCOLUMNHEADER,
                                 kLogColumn, dpi_);
    if (list_) {
        SendMessageW(list_, LVM_SETBKCOLOR, 0, kBackground);
        SendMessageW(list_, LVM_SETTEXTBKCOLOR, 0, kBackground);
    }
    if (design_.hasBrowsers) {
        browsersHeading_ = skin::CreateSkinLabel(window_, kIdBrowsersHeading,
                                                 texts_.browsersHeading,
                                                 PlaceAt(design_.browsersHeading, dpi_));
        for (std::size_t i = 0; i < texts_.browsersBoxes.size(); ++i)
            makeBox(texts_.boxes.size() + i, texts_.browsersBoxes[i]);
        foundLabel_ = skin::CreateSkinLabel(window_, kIdFoundLabel, texts_.foundLabel,
                                            PlaceAt(design_.foundLabel, dpi_));
        // Read only: nothing in it is chosen; the widths follow the texts (FoundListWidth).
        const ui::ReportColumn columns[] = {{texts_.foundColumnProfile, 100},
                                            {texts_.foundColumnState, 100}};
        found_ = ui::CreateReportList(window_, kIdFound, LVS_NOSORTHEADER, columns, dpi_);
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
    // A check box as wide as its caption needs at least.
    const auto boxPlace = [&](HWND box, RECT r) {
        const SIZE need = NeededSize(box, win32::WindowText(box), DT_SINGLELINE);
        r.right = std::max(
            r.right, r.left + need.cx + platform::ScaleToDpi(kCheckBoxPadding, dpi_) + gap / 2);
        r.bottom = std::max(r.bottom, r.top + need.cy);
        return r;
    };
    for (std::size_t i = 0; i < 4; ++i) {
        if (!boxes_[i])
            continue;
        place(boxes_[i], boxPlace(boxes_[i],
                                  PlaceAt(Rect{kBoxLeft, kBoxTop + kBoxStep * static_cast<int>(i),
                                               design_.boxWidths[i], kBoxHeight},
                                          dpi_)));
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

    // The browsers' column, pushed right when a long caption on the left reaches it.
    if (design_.hasBrowsers) {
        const LONG shift =
            std::max<LONG>(0, right + gap - PlaceAt(design_.browsersHeading, dpi_).left);
        const auto shifted = [&](const Rect& designed) {
            RECT r = PlaceAt(designed, dpi_);
            OffsetRect(&r, shift, 0);
            return r;
        };
        if (browsersHeading_) {
            RECT r = shifted(design_.browsersHeading);
            const SIZE need = NeededSize(browsersHeading_, win32::WindowText(browsersHeading_),
                                         DT_SINGLELINE | DT_NOPREFIX);
            r.right = std::max(r.right, r.left + need.cx + gap);
            r.bottom = std::max(r.bottom, r.top + need.cy);
            place(browsersHeading_, r);
        }
        for (std::size_t i = 4; i < boxes_.size(); ++i) {
            if (!boxes_[i])
                continue;
            Rect designed = design_.browsersBoxes;
            designed.top += kBoxStep * static_cast<int>(i - 4);
            place(boxes_[i], boxPlace(boxes_[i], shifted(designed)));
        }
        if (foundLabel_) {
            RECT r = shifted(design_.foundLabel);
            const SIZE need = NeededSize(foundLabel_, win32::WindowText(foundLabel_),
                                         DT_SINGLELINE | DT_NOPREFIX);
            r.right = std::max(r.right, r.left + need.cx + gap);
            r.bottom = std::max(r.bottom, r.top + need.cy);
            place(foundLabel_, r);
        }
        if (found_) {
            RECT r = shifted(design_.found);
            r.right = std::max(r.right, r.left + FoundListWidth());
            place(found_, r);
        }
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

// Each column as wide as its widest text (a state column fits both states, so a browser that
// starts or stops moves nothing); the list's width for both columns and a scroll bar.
LONG CleanerWnd::FoundListWidth() {
    const int pad = platform::ScaleToDpi(8, dpi_);
    const auto widest = [&](std::initializer_list<std::string_view> fixed, int column) {
        int width = 0;
        for (std::string_view text : fixed)
            width = std::max(width, ui::TextWidth(found_, text));
        if (column == 0) {
            for (const FoundProfileRow& row : foundRows_)
                width = std::max(width, ui::TextWidth(found_, row.label));
        }
        return width + pad;
    };
    const int first = widest({texts_.foundColumnProfile, texts_.foundNone}, 0);
    const int second = widest({texts_.foundColumnState, texts_.foundIdle, texts_.foundRunning}, 1);
    ui::SetColumnWidth(found_, 0, first);
    ui::SetColumnWidth(found_, 1, second);
    return first + second + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
}

void CleanerWnd::ShowFound(const std::vector<FoundProfileRow>& rows) {
    if (!found_)
        return;
    foundRows_ = rows;
    {
        const ui::Refill refill(found_, std::max<std::size_t>(rows.size(), 1));
        if (rows.empty())
            ui::InsertRow(found_, 0, texts_.foundNone);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int row = ui::InsertRow(found_, static_cast<int>(i), rows[i].label);
            if (row >= 0)
                ui::SetCellText(found_, row, 1,
                                rows[i].running ? texts_.foundRunning : texts_.foundIdle);
        }
    }
    Layout(true);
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

}  // namespace vorlane::cleaners::detail

namespace vorlane::cleaners {

using detail::CleanerWnd;
using detail::Objects;
using detail::ShowMenuCallback;

bool OpenCleaner(const ui::Services& services, CleanerKind kind, std::function<void()> showMenu) {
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
