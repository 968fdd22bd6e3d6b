// The confirmation dialog `frmUninstall`: asks before an uninstaller runs, and stays open (with
// "Uninstall" disabled) while it is waited for.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/files_win32.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "uninstall/uninstall_list.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::uninstall {

namespace {

constexpr COLORREF kBackground = RGB(0xC0, 0xC0, 0xC0);

using win32::Twips;
using win32::TwipsToPixels;
constexpr int kDialogWidth = 4035;
constexpr int kDialogHeight = 2055;
constexpr Twips kQuestionPlace{360, 480, 2895, 255};
constexpr Twips kNamePlace{240, 1080, 3615, 285};
constexpr Twips kUninstallPlace{1680, 1440, 1095, 375};
constexpr Twips kCancelPlace{2760, 1440, 975, 375};

HWND Child(HWND parent, const char* cls, std::string_view text, DWORD style, const Twips& t,
           int dpi, int id, HFONT font) {
    HWND child = CreateWindowExA(
        cls[0] == 'E' ? WS_EX_CLIENTEDGE : 0, cls, std::string(text).c_str(),
        WS_CHILD | WS_VISIBLE | style, TwipsToPixels(t.left, dpi), TwipsToPixels(t.top, dpi),
        TwipsToPixels(t.width, dpi), TwipsToPixels(t.height, dpi), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (child)
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

class ConfirmWindow final : public ConfirmUninstallView {
public:
    ConfirmWindow(HWND owner, UninstallListController& list, std::string registryName)
        : owner_(owner),
          controller_(
              *this, [&list, registryName] { list.Get_Uninstall(registryName); },
              [&list] { list.ShowUninstallList(); }) {}
    ~ConfirmWindow() override {
        if (window_)
            DestroyWindow(window_);
        if (font_)
            DeleteObject(font_);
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
        ShowWindow(window_, SW_HIDE);
        if (GetForegroundWindow() == window_ || GetForegroundWindow() == nullptr) {
            SetForegroundWindow(owner_);
        }
    }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    HWND owner_;
    HWND window_ = nullptr;
    HWND uninstall_ = nullptr;
    HWND cancel_ = nullptr;
    HFONT font_ = nullptr;
    skin::Skin skin_;
    ConfirmUninstall controller_;
};

bool RegisterConfirmClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<ConfirmWindow>;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = kConfirmWindowClass;
    registered = RegisterClassExA(&wc) != 0;
    return registered;
}

void ConfirmWindow::Run(const std::string& displayName) {
    if (!RegisterConfirmClass())
        return;
    skin::RegisterSkinLabelClass();
    const std::string title(kListWindowTitle);
    int dpi = 96;
    window_ = win32::CreateOwnedDialog(owner_, kConfirmWindowClass, title.c_str(), kDialogWidth,
                                       kDialogHeight, this, dpi);
    if (!window_)
        return;

    font_ = win32::CreateDialogFont(dpi);

    const RECT q = win32::PlaceAt(kQuestionPlace, dpi);
    HWND question = skin::CreateSkinLabel(window_, kIdQuestion, kConfirmQuestion, q);
    if (question)
        SendMessageA(question, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    Child(window_, "EDIT", displayName, ES_READONLY | ES_AUTOHSCROLL | WS_TABSTOP, kNamePlace, dpi,
          kIdDisplayName, font_);
    uninstall_ = Child(window_, "BUTTON", kUninstallCaption, BS_PUSHBUTTON | WS_TABSTOP,
                       kUninstallPlace, dpi, kIdConfirm, font_);
    cancel_ = Child(window_, "BUTTON", kCancelCaption, BS_PUSHBUTTON | WS_TABSTOP, kCancelPlace,
                    dpi, kIdCancel, font_);

    platform::FilesWin32 files;
    skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::Confirmation, files,
                           files.ProgramFolder());
    skin::AttachHoverBold({uninstall_, cancel_});

    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(uninstall_);
    win32::RunModalLoop(window_, [this] { return controller_.closed(); });
    EnableWindow(owner_, TRUE);
    DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT ConfirmWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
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
        case WM_CTLCOLORSTATIC:
            // The display name: black on white, read-only or not.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kIdDisplayName) {
                return win32::PaintAsTextBox(reinterpret_cast<HDC>(wParam));
            }
            break;
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace

void RunConfirmUninstall(platform::WindowRef owner, UninstallListController& list,
                         const std::string& displayName, const std::string& registryName) {
    try {
        ConfirmWindow dialog(reinterpret_cast<HWND>(owner), list, registryName);
        dialog.Run(displayName);
    } catch (...) {
        // Out of memory: no dialog.
    }
}

}  // namespace vorlane::uninstall
