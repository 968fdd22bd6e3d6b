// The journal window on screen: a report list of the runs and two buttons under it, at the
// places designed below for 96 dpi, the buttons grown to the pack's captions. Each message
// becomes one call on the JournalController.
#include "ui/journal_window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "ui/caption_fit_window.h"
#include "ui/journal_controller.h"
#include "ui/push_button_window.h"
#include "ui/report_list_window.h"

namespace vorlane::ui {

namespace {

using platform::Rect;
using win32::PlaceAt;

// Places in twips (left, top, width, height); the size is the client area's.
constexpr int kWindowWidth = 7200;
constexpr int kWindowHeight = 4200;
// The list and Close both end at 7080 twips, 120 short of the window's 7200, and the buttons end
// at 4080, 120 short of its height. Layout takes its margin from the list's right edge, so these
// numbers must change together.
constexpr Rect kListPlace{120, 120, 6960, 3420};
constexpr Rect kRestorePlace{4440, 3705, 1260, 375};
constexpr Rect kClosePlace{5820, 3705, 1260, 375};
// The least room between the two buttons, at 96 dpi.
constexpr int kButtonGap = 8;
// Column widths in pixels at 96 dpi.
constexpr int kWhenWidth = 140;
// With 140 for When and 100 for Changes this makes 430 of the list's 464 pixels, which leaves 34
// for its edges and a vertical scroll bar.
constexpr int kToolWidth = 190;
constexpr int kChangesWidth = 100;

// The view and the owner of its controller in one object. The controller is given *this while the
// object is still being built, which works because its constructor only stores the reference.
// font_ is a member, so it is released after the destructor's body has destroyed the window whose
// controls draw with it.
class JournalWindow final : public JournalView {
public:
    JournalWindow(const Services& services, HWND owner)
        : owner_(owner),
          controller_(*this, services.registry, JournalTextsFrom(services.language)) {}
    ~JournalWindow() override {
        // Run leaves window_ null when it ends normally, so this serves the case where an
        // exception leaves Run with the window still open.
        if (window_)
            DestroyWindow(window_);
    }
    JournalWindow(const JournalWindow&) = delete;
    JournalWindow& operator=(const JournalWindow&) = delete;

    void Run();
    bool restored() const noexcept { return controller_.restored(); }
    friend LRESULT CALLBACK win32::BoundWindowProc<JournalWindow>(HWND, UINT, WPARAM, LPARAM);

    // JournalView
    void ShowRuns(const std::vector<JournalRow>& rows) override;
    void EnableRestore(bool enabled) override {
        // The handle is null before the button is made and again after WM_NCDESTROY.
        if (restore_)
            EnableWindow(restore_, enabled ? TRUE : FALSE);
    }
    bool Confirm(std::string_view text) override {
        // No is the default button, so pressing Enter alone does not start a restore.
        return MessageBoxW(window_, platform::Widen(text).c_str(),
                           platform::Widen(controller_.texts().caption).c_str(),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    }
    void ShowMessage(std::string_view text) override {
        MessageBoxW(window_, platform::Widen(text).c_str(),
                    platform::Widen(controller_.texts().caption).c_str(), MB_OK | MB_ICONINFORMATION);
    }
    // Only sets the flag that Run's loop watches. The window is destroyed in Run, after the loop,
    // and not from inside its own message handler.
    void Close() override { closed_ = true; }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Button(std::string_view text, int id);
    void MakeFont();
    SIZE Layout();

    HWND owner_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND restore_ = nullptr;
    HWND close_ = nullptr;
    int dpi_ = platform::kBaseDpi;
    bool closed_ = false;
    // True while ShowRuns fills the list, so that WM_NOTIFY does not take the list's own changes
    // for a choice by the user.
    bool filling_ = false;
    win32::UniqueFont font_;
    JournalController controller_;
};

// A window class is registered once per process, so later openings find the flag set. After a
// failure the flag stays false and the next opening tries again.
bool RegisterJournalClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<JournalWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Windows takes a system colour in place of a brush when it is given as the colour's index
    // plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_3DFACE + 1));
    wc.lpszClassName = kJournalWindowClass;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

HWND JournalWindow::Button(std::string_view text, int id) {
    return ui::CreatePushButton(window_, text, id);
}

// Used both at the start and after a change of dpi. WM_SETFONT does not hand the font over to the
// control, so font_ has to keep it alive as long as the controls draw with it.
void JournalWindow::MakeFont() {
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    for (HWND control : {list_, restore_, close_}) {
        if (control != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the old font goes only now that no control uses it
}

// The buttons keep their right edges' order and grow to the left for a longer caption; the
// window grows when they would pass its left margin.
SIZE JournalWindow::Layout() {
    // Measures with font_, so MakeFont must have run for the current dpi. No bold font is needed,
    // because neither button is measured as turning bold.
    const CaptionMeasure measure(font_.get(), nullptr, dpi_);
    const int gap = platform::ScaleToDpi(kButtonGap, dpi_);
    // Only the sizes and tops of the grown places are kept. Their left and right edges are worked
    // out again below, from the window's right margin inward.
    RECT close = CaptionMeasure::Grown(PlaceAt(kClosePlace, dpi_),
                                       measure.Button(controller_.texts().close, false));
    RECT restore = CaptionMeasure::Grown(PlaceAt(kRestorePlace, dpi_),
                                         measure.Button(controller_.texts().restore, false));
    const RECT list = PlaceAt(kListPlace, dpi_);
    const int designedWidth = platform::TwipsToPixels(kWindowWidth, dpi_);
    const int margin = designedWidth - static_cast<int>(list.right);
    const LONG closeWidth = close.right - close.left;
    const LONG restoreWidth = restore.right - restore.left;
    // At 96 dpi the design is 480 pixels wide with a margin of 8. Two buttons of 240 need 8 + 240
    // + 8 + 240 + 8 = 504, so the client area becomes 504 wide, Close runs from 256 to 496 and
    // Restore from 8 to 248.
    const int width = std::max(designedWidth, static_cast<int>(list.left + restoreWidth + gap +
                                                               closeWidth) + margin);
    close.right = width - margin;
    close.left = close.right - closeWidth;
    restore.right = close.left - gap;
    restore.left = restore.right - restoreWidth;
    RECT listPlace = list;
    listPlace.right = width - margin;
    win32::MoveControl(list_, listPlace);
    win32::MoveControl(restore_, restore);
    win32::MoveControl(close_, close);
    // The buttons keep their tops and grow downward, so a taller caption adds to the window's
    // height and leaves the list's height alone. As designed at 96 dpi, 272 + 8 gives just the 280
    // of kWindowHeight.
    const int height = std::max(platform::TwipsToPixels(kWindowHeight, dpi_),
                                static_cast<int>(std::max(close.bottom, restore.bottom)) + margin);
    return SIZE{width, height};
}

void JournalWindow::ShowRuns(const std::vector<JournalRow>& rows) {
    filling_ = true;
    {
        // The inner block ends the refill, and so turns drawing on again, while filling_ is still
        // set.
        const Refill refill(list_, rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The cells are addressed by the index the list returns, since the list decides where
            // the row goes.
            const int index = InsertRow(list_, static_cast<int>(i), rows[i].when);
            if (index < 0)
                continue;
            SetCellText(list_, index, 1, rows[i].tool);
            SetCellText(list_, index, 2, rows[i].changes);
        }
    }
    filling_ = false;
}

// The controls come before the font and the font before the layout that measures with it. Load
// comes after them all, because it calls back into ShowRuns and EnableRestore, which need the list
// and the button. A failure to register the class or make the window returns before the owner is
// disabled.
void JournalWindow::Run() {
    if (!RegisterJournalClass())
        return;
    const JournalTexts& texts = controller_.texts();
    window_ = win32::CreateOwnedDialog(owner_, kJournalWindowClass, texts.caption, kWindowWidth,
                                       kWindowHeight, this, dpi_);
    if (!window_)
        return;
    // The order here fixes the column numbers ShowRuns writes to: 0 for When, 1 for Tool and 2 for
    // Changes.
    const std::array<ReportColumn, 3> columns = {{
        {texts.whenColumn, kWhenWidth},
        {texts.toolColumn, kToolWidth},
        {texts.changesColumn, kChangesWidth},
    }};
    list_ = CreateReportList(window_, kIdJournalList, 0, columns, dpi_);
    restore_ = Button(texts.restore, kIdJournalRestore);
    close_ = Button(texts.close, kIdJournalClose);
    MakeFont();
    const SIZE client = Layout();
    win32::SetClientSize(window_, client.cx, client.cy, true);
    controller_.Load();

    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(list_);
    win32::RunModalLoop(window_, [this] { return closed_; });
    // The owner is enabled before the window goes. Otherwise Windows could not activate it when
    // the dialog is destroyed and might bring another program's window forward.
    EnableWindow(owner_, TRUE);
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    SetForegroundWindow(owner_);
}

LRESULT JournalWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCDESTROY: {
            // Gone, perhaps with its owner: the loop ends, and nothing uses the handle again.
            HWND gone = window_;
            // Cleared before the default handling, which still needs the handle and so gets the
            // local copy. Run tests window_ after its loop and does not destroy the window twice.
            window_ = nullptr;
            list_ = restore_ = close_ = nullptr;
            return DefWindowProcW(gone, message, wParam, lParam);
        }
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            if (LOWORD(wParam) == kIdJournalRestore) {
                controller_.OnRestoreClick();
                return 0;
            }
            // No control here has the id IDCANCEL; it is what dialog keyboard handling sends for
            // Esc.
            if (LOWORD(wParam) == kIdJournalClose || LOWORD(wParam) == IDCANCEL) {
                controller_.OnCloseClick();
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            if (header.hwndFrom != list_ || header.code != LVN_ITEMCHANGED || filling_)
                break;
            const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
            // Passes on only a row that goes from unselected to selected. Changes of focus alone
            // are left out, and so are notices with item -1, which speak of all the items at once
            // and would turn into a huge row number.
            if ((change.uChanged & LVIF_STATE) && change.iItem >= 0 &&
                (change.uNewState & LVIS_SELECTED) && !(change.uOldState & LVIS_SELECTED))
                controller_.OnRowSelected(static_cast<std::size_t>(change.iItem));
            return 0;
        }
        case WM_CLOSE:
            controller_.OnCloseClick();
            return 0;
        case WM_DPICHANGED: {
            // The columns are scaled by the ratio of new to old dpi, so the old value is kept
            // before dpi_ changes.
            const int old = dpi_;
            dpi_ = HIWORD(wParam) > 0 ? HIWORD(wParam) : platform::kBaseDpi;
            MakeFont();
            // The 3 is the number of columns made in Run and must follow it.
            RescaleColumns(list_, 3, old, dpi_);
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                         suggested.right - suggested.left, suggested.bottom - suggested.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // The suggested rectangle places the window on its new monitor. Its size knows nothing
            // of the captions, so the layout, measured in the new font, then sets the client area.
            const SIZE client = Layout();
            win32::SetClientSize(window_, client.cx, client.cy, false);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

bool RunJournalWindow(const Services& services, platform::WindowRef owner) {
    try {
        JournalWindow dialog(services, reinterpret_cast<HWND>(owner));
        dialog.Run();
        return dialog.restored();
    } catch (...) {
        return false;  // out of memory: no window
    }
}

}  // namespace vorlane::ui
