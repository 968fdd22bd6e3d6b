// The confirmation dialog `frmUninstall`: asks before an uninstaller runs, and stays open (with
// "Uninstall" disabled) while it is waited for.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "ui/caption_fit_window.h"
#include "ui/services.h"
#include "uninstall/confirm_uninstall.h"
#include "uninstall/uninstall_list.h"
#include "uninstall/uninstall_list_window.h"
#include "uninstall/uninstall_texts.h"

namespace vorlane::uninstall {

namespace {

constexpr COLORREF kBackground = RGB(0xC0, 0xC0, 0xC0);

using platform::Rect;
using ui::CaptionMeasure;
using win32::PlaceAt;
constexpr int kDialogWidth = 4035;
constexpr int kDialogHeight = 2055;
constexpr Rect kQuestionPlace{360, 480, 2895, 255};
constexpr Rect kNamePlace{240, 1080, 3615, 285};
constexpr Rect kUninstallPlace{1680, 1440, 1095, 375};
constexpr Rect kCancelPlace{2760, 1440, 975, 375};

class ConfirmWindow final : public ConfirmUninstallView {
public:
    ConfirmWindow(const ui::Services& services, HWND owner, UninstallListController& list,
                  ProgramRef program)
        : services_(services),
          owner_(owner),
          controller_(
              *this, [&list, program] { list.Get_Uninstall(program); },
              [&list] { list.OnConfirmationClosed(); }) {}
    ~ConfirmWindow() override {
        if (window_)
            DestroyWindow(window_);
    }
    ConfirmWindow(const ConfirmWindow&) = delete;
    ConfirmWindow& operator=(const ConfirmWindow&) = delete;

    void Run(const std::string& displayName);
    friend LRESULT CALLBACK win32::BoundWindowProc<ConfirmWindow>(HWND, UINT, WPARAM, LPARAM);

    // ConfirmUninstallView
    void EnableUninstall(bool enable) override { EnableWindow(uninstall_, enable); }
    // Closed at once for the user: hidden, its owner usable again. The window itself goes when
    // the dialog's own loop ends, since an uninstaller may still be waited for in one of its
    // handlers.
    void Close() override {
        EnableWindow(owner_, TRUE);
        if (window_ == nullptr)
            return;
        ShowWindow(window_, SW_HIDE);
        if (GetForegroundWindow() == window_ || GetForegroundWindow() == nullptr) {
            SetForegroundWindow(owner_);
        }
    }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Child(const wchar_t* cls, std::string_view text, DWORD style, int id);
    void MakeFonts();
    // The controls at their designed places for dpi_, grown to their captions; the dialog's
    // client size that holds them.
    SIZE Layout();

    const ui::Services& services_;
    ConfirmTexts uiTexts_;
    HWND owner_;
    HWND window_ = nullptr;
    HWND question_ = nullptr;
    HWND name_ = nullptr;
    HWND uninstall_ = nullptr;
    HWND cancel_ = nullptr;
    int dpi_ = platform::kBaseDpi;
    win32::UniqueFont font_;
    win32::UniqueFont bold_;  // measures the captions that turn bold under the mouse
    skin::Skin skin_;
    ConfirmUninstall controller_;
};

bool RegisterConfirmClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<ConfirmWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The class keeps its brush for as long as the program runs.
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = kConfirmWindowClass;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

HWND ConfirmWindow::Child(const wchar_t* cls, std::string_view text, DWORD style, int id) {
    return CreateWindowExW(cls[0] == L'E' ? WS_EX_CLIENTEDGE : 0, cls, platform::Widen(text).c_str(),
                           WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void ConfirmWindow::MakeFonts() {
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    bold_.reset(win32::CreateDialogFont(dpi_, true));
    for (HWND control : {question_, name_, uninstall_, cancel_}) {
        if (control != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the old font goes only now that no control uses it
}

SIZE ConfirmWindow::Layout() {
    const CaptionMeasure measure(font_.get(), bold_.get(), dpi_);
    const RECT question =
        CaptionMeasure::Grown(PlaceAt(kQuestionPlace, dpi_), measure.Label(uiTexts_.question));
    const RECT uninstall = CaptionMeasure::Grown(PlaceAt(kUninstallPlace, dpi_),
                                                 measure.Button(uiTexts_.uninstall, true));
    RECT cancel = PlaceAt(kCancelPlace, dpi_);
    // As designed, "Cancel" overlaps "Uninstall" by a hair; a wider "Uninstall" pushes it on.
    const RECT designedUninstall = PlaceAt(kUninstallPlace, dpi_);
    OffsetRect(&cancel, std::max(0L, uninstall.right - designedUninstall.right), 0);
    cancel = CaptionMeasure::Grown(cancel, measure.Button(uiTexts_.cancel, true));

    // The dialog grows to keep its designed margins right of the question and the buttons.
    const int designedWidth = platform::TwipsToPixels(kDialogWidth, dpi_);
    const auto questionMargin =
        static_cast<int>(designedWidth - PlaceAt(kQuestionPlace, dpi_).right);
    const auto cancelMargin = static_cast<int>(designedWidth - PlaceAt(kCancelPlace, dpi_).right);
    const int width = std::max({designedWidth, static_cast<int>(question.right) + questionMargin,
                                static_cast<int>(cancel.right) + cancelMargin});
    RECT name = PlaceAt(kNamePlace, dpi_);
    name.right += width - designedWidth;

    win32::MoveControl(question_, question);
    win32::MoveControl(name_, name);
    win32::MoveControl(uninstall_, uninstall);
    win32::MoveControl(cancel_, cancel);
    const int height =
        std::max(platform::TwipsToPixels(kDialogHeight, dpi_), static_cast<int>(cancel.bottom));
    return SIZE{width, height};
}

void ConfirmWindow::Run(const std::string& displayName) {
    if (!RegisterConfirmClass())
        return;
    skin::RegisterSkinLabelClass();
    uiTexts_ = ConfirmTextsFrom(services_.language);  // read as the dialog opens
    window_ = win32::CreateOwnedDialog(owner_, kConfirmWindowClass, kListWindowTitle, kDialogWidth,
                                       kDialogHeight, this, dpi_);
    if (!window_)
        return;

    question_ = skin::CreateSkinLabel(window_, kIdQuestion, uiTexts_.question, RECT{0, 0, 0, 0});
    name_ = Child(L"EDIT", displayName, ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, kIdDisplayName);
    uninstall_ = Child(L"BUTTON", uiTexts_.uninstall, BS_PUSHBUTTON | WS_TABSTOP, kIdConfirm);
    cancel_ = Child(L"BUTTON", uiTexts_.cancel, BS_PUSHBUTTON | WS_TABSTOP, kIdCancel);
    MakeFonts();
    Layout();

    skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::Confirmation, services_.files,
                           services_.files.ProgramFolder());
    skin::AttachHoverBold({uninstall_, cancel_});
    // Measured again in the skin's fonts; the dialog keeps its centre as it grows.
    const SIZE client = Layout();
    win32::SetClientSize(window_, client.cx, client.cy, true);

    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(uninstall_);
    win32::RunModalLoop(window_, [this] { return controller_.closed(); });
    EnableWindow(owner_, TRUE);
    if (window_ != nullptr)
        DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT ConfirmWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCDESTROY: {
            // Gone, perhaps with its owner: the loop ends, and nothing uses the handle again.
            HWND gone = window_;
            window_ = nullptr;
            return DefWindowProcW(gone, message, wParam, lParam);
        }
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            if (LOWORD(wParam) == kIdConfirm) {
                controller_.OnUninstallClick();
                return 0;
            }
            if (LOWORD(wParam) == kIdCancel || LOWORD(wParam) == IDCANCEL) {
                controller_.OnCancelClick();
                return 0;
            }
            break;
        case WM_CLOSE:
            controller_.OnCloseBox();
            return 0;
        case WM_DPICHANGED: {
            dpi_ = HIWORD(wParam) > 0 ? HIWORD(wParam) : platform::kBaseDpi;
            MakeFonts();
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                         suggested.right - suggested.left, suggested.bottom - suggested.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            const SIZE client = Layout();
            win32::SetClientSize(window_, client.cx, client.cy, false);
            skin::SkinForm(window_);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            // The display name: black on white, read-only or not.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kIdDisplayName) {
                return win32::PaintAsTextBox(reinterpret_cast<HDC>(wParam));
            }
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

void RunConfirmUninstall(const ui::Services& services, platform::WindowRef owner,
                         UninstallListController& list, const std::string& displayName,
                         const ProgramRef& program) {
    try {
        ConfirmWindow dialog(services, reinterpret_cast<HWND>(owner), list, program);
        dialog.Run(displayName);
    } catch (...) {
        // Out of memory: no dialog.
    }
}

}  // namespace vorlane::uninstall
