// The details dialog `frmInformasi`: everything the Uninstall key says about one program, read
// again as it opens, with the program's help and web links a click away.
#include <windows.h>

#include <array>
#include <string>

#include "platform/win32/files_win32.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "uninstall/program_details.h"
#include "uninstall/uninstall_list.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::uninstall {

namespace {

constexpr COLORREF kBackground = RGB(0xC0, 0xC0, 0xC0);

using win32::PlaceAt;
using win32::Twips;
using win32::TwipsToPixels;
constexpr int kDialogWidth = 5970;
constexpr int kDialogHeight = 3915;
constexpr int kFirstRowTop = 480;
constexpr int kRowStep = 360;
constexpr int kCaptionLeft = 240;
constexpr int kCaptionWidth = 1215;
constexpr int kCaptionHeight = 255;
constexpr int kTextLeft = 1680;
constexpr int kTextWidth = 3975;
constexpr int kTextHeight = 285;
constexpr Twips kOkPlace{4440, 3360, 1215, 375};
// Ours: the two link commands share the bottom row with "OK".
constexpr Twips kHelpLinkPlace{240, 3360, 1815, 375};
constexpr Twips kUrlInfoPlace{2160, 3360, 1815, 375};

class DetailsWindow final : public ProgramDetailsView {
public:
    DetailsWindow(HWND owner, UninstallListController& list, std::string registryName)
        : owner_(owner),
          controller_(*this, list.catalogue(), list.shell(), std::move(registryName)) {}
    ~DetailsWindow() override {
        if (window_)
            DestroyWindow(window_);
        if (font_)
            DeleteObject(font_);
    }
    DetailsWindow(const DetailsWindow&) = delete;
    DetailsWindow& operator=(const DetailsWindow&) = delete;

    void Run();
    friend LRESULT CALLBACK win32::BoundWindowProc<DetailsWindow>(HWND, UINT, WPARAM, LPARAM);

    // ProgramDetailsView
    platform::WindowRef Window() noexcept override {
        return reinterpret_cast<platform::WindowRef>(window_);
    }
    void SetTexts(const std::array<std::string, kDetailRows>& texts) override {
        for (std::size_t i = 0; i < kDetailRows; ++i) {
            SetWindowTextA(texts_[i], texts[i].c_str());
        }
    }
    void ShowInformation(std::string_view text, std::string_view title) override {
        MessageBoxA(window_, std::string(text).c_str(), std::string(title).c_str(),
                    MB_OK | MB_ICONINFORMATION);
    }
    void Close() override { closed_ = true; }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Button(const Twips& t, std::string_view text, int id, int dpi);

    HWND owner_;
    HWND window_ = nullptr;
    std::array<HWND, kDetailRows> texts_{};
    HWND ok_ = nullptr;
    HFONT font_ = nullptr;
    bool closed_ = false;
    skin::Skin skin_;
    ProgramDetailsController controller_;
};

bool RegisterDetailsClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<DetailsWindow>;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = kDetailsWindowClass;
    registered = RegisterClassExA(&wc) != 0;
    return registered;
}

HWND DetailsWindow::Button(const Twips& t, std::string_view text, int id, int dpi) {
    const RECT r = PlaceAt(t, dpi);
    HWND b = CreateWindowExA(
        0, "BUTTON", std::string(text).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
        r.left, r.top, r.right - r.left, r.bottom - r.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    if (b)
        SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return b;
}

void DetailsWindow::Run() {
    if (!RegisterDetailsClass())
        return;
    skin::RegisterSkinLabelClass();
    const std::string title(kListWindowTitle);
    int dpi = 96;
    window_ = win32::CreateOwnedDialog(owner_, kDetailsWindowClass, title.c_str(), kDialogWidth,
                                       kDialogHeight, this, dpi);
    if (!window_)
        return;

    font_ = win32::CreateDialogFont(dpi);

    for (std::size_t i = 0; i < kDetailRows; ++i) {
        const int top = kFirstRowTop + static_cast<int>(i) * kRowStep;
        HWND caption = skin::CreateSkinLabel(
            window_, kIdDetailCaption + static_cast<int>(i), kDetailCaptions[i],
            PlaceAt(Twips{kCaptionLeft, top, kCaptionWidth, kCaptionHeight}, dpi));
        if (caption)
            SendMessageA(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        const RECT r = PlaceAt(Twips{kTextLeft, top, kTextWidth, kTextHeight}, dpi);
        texts_[i] = CreateWindowExA(
            WS_EX_CLIENTEDGE, "EDIT", "",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, r.left, r.top,
            r.right - r.left, r.bottom - r.top, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdDetailText + static_cast<int>(i))),
            GetModuleHandleA(nullptr), nullptr);
        if (texts_[i]) {
            SendMessageA(texts_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        }
    }
    Button(kHelpLinkPlace, kOpenHelpLinkCaption, kIdOpenHelpLink, dpi);
    Button(kUrlInfoPlace, kOpenUrlInfoCaption, kIdOpenUrlInfo, dpi);
    ok_ = Button(kOkPlace, kOkCaption, kIdOk, dpi);

    platform::FilesWin32 files;
    if (!skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::Details, files,
                                files.ProgramFolder())) {
        return;  // "Can't load skin file" was shown; the dialog does not open
    }
    skin::AttachHoverBold({ok_});
    controller_.OnLoad();

    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(ok_);
    win32::RunModalLoop(window_, [this] { return closed_; });
    EnableWindow(owner_, TRUE);
    SetForegroundWindow(owner_);
    DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT DetailsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            switch (LOWORD(wParam)) {
                case kIdOk:
                case IDOK:
                case IDCANCEL:
                    controller_.OnOk();
                    return 0;
                case kIdOpenHelpLink:
                    controller_.OpenHelpLink();
                    return 0;
                case kIdOpenUrlInfo:
                    controller_.OpenUrlInfoAbout();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CLOSE:
            closed_ = true;
            return 0;
        case WM_CTLCOLORSTATIC: {
            const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (id >= kIdDetailText && id < kIdDetailText + static_cast<int>(kDetailRows)) {
                return win32::PaintAsTextBox(reinterpret_cast<HDC>(wParam));
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace

void RunProgramDetails(platform::WindowRef owner, UninstallListController& list,
                       const std::string& registryName) {
    try {
        DetailsWindow dialog(reinterpret_cast<HWND>(owner), list, registryName);
        dialog.Run();
    } catch (...) {
        // Out of memory: no dialog.
    }
}

}  // namespace vorlane::uninstall
