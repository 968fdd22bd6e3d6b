// The details dialog `frmInformasi`: everything the Uninstall key says about one program, read
// again as it opens, with the program's help and web links a click away.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/handles.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"
#include "ui/caption_fit_window.h"
#include "ui/push_button_window.h"
#include "ui/services.h"
#include "uninstall/program_details.h"
#include "uninstall/uninstall_list.h"
#include "uninstall/uninstall_list_window.h"
#include "uninstall/uninstall_texts.h"

namespace vorlane::uninstall {

namespace {

constexpr COLORREF kBackground = RGB(0xC0, 0xC0, 0xC0);

using platform::Rect;
using ui::CaptionMeasure;
using win32::PlaceAt;
// Sizes and places here are in twips, 1440 to the inch, and become pixels only for a given DPI: at
// 96 DPI, 5970 twips are 398 pixels.
constexpr int kDialogWidth = 5970;
// Ours: one row more than the eight of the registry values, telling where the program lives;
// the buttons and the dialog's bottom move down by one row for it.
constexpr std::size_t kShownRows = kDetailRows + 1;
// Index 8, just past the registry values; the location row shares the control arrays with them.
constexpr std::size_t kLocationRow = kDetailRows;
constexpr int kDialogHeight = 3915 + 360;
constexpr int kFirstRowTop = 480;
constexpr int kRowStep = 360;
constexpr int kCaptionLeft = 240;
constexpr int kCaptionWidth = 1215;
constexpr int kCaptionHeight = 255;
constexpr int kTextLeft = 1680;
constexpr int kTextWidth = 3975;
constexpr int kTextHeight = 285;
constexpr Rect kOkPlace{4440, 3720, 1215, 375};
// Ours: the two link commands share the bottom row with "OK".
constexpr Rect kHelpLinkPlace{240, 3720, 1815, 375};
constexpr Rect kUrlInfoPlace{2160, 3720, 1815, 375};
// The designed space between the link buttons: the first ends at 240 + 1815 = 2055 and the second
// starts at 2160.
constexpr int kButtonGap = 105;

constexpr Rect CaptionPlace(std::size_t row) {
    return Rect{kCaptionLeft, kFirstRowTop + static_cast<int>(row) * kRowStep, kCaptionWidth,
                kCaptionHeight};
}
// The last row, 8, starts at 480 + 8 * 360 = 3360 and its box ends at 3645, which leaves 75 twips
// above the buttons at 3720. Another row would need the buttons and the dialog height moved again.
constexpr Rect TextPlace(std::size_t row) {
    return Rect{kTextLeft, kFirstRowTop + static_cast<int>(row) * kRowStep, kTextWidth,
                kTextHeight};
}

class DetailsWindow final : public ProgramDetailsView {
public:
    // The controller gets the list's own catalogue and shell, so the list must outlive this
    // dialog.
    DetailsWindow(const ui::Services& services, HWND owner, UninstallListController& list,
                  ProgramRef program)
        : services_(services),
          owner_(owner),
          controller_(*this, list.catalogue(), list.shell(), std::move(program)) {}
    // Covers the ways out of Run that leave the window standing, such as a skin that did not load.
    // After a normal run window_ is already null.
    ~DetailsWindow() override {
        if (window_)
            DestroyWindow(window_);
    }
    DetailsWindow(const DetailsWindow&) = delete;
    DetailsWindow& operator=(const DetailsWindow&) = delete;

    void Run();
    friend LRESULT CALLBACK win32::BoundWindowProc<DetailsWindow>(HWND, UINT, WPARAM, LPARAM);

    // ProgramDetailsView
    platform::WindowRef Window() noexcept override {
        return reinterpret_cast<platform::WindowRef>(window_);
    }
    // Stops at kDetailRows, not kShownRows: the ninth box belongs to SetLocation.
    void SetTexts(const std::array<std::string, kDetailRows>& texts) override {
        for (std::size_t i = 0; i < kDetailRows; ++i) {
            SetWindowTextW(texts_[i], platform::Widen(texts[i]).c_str());
        }
    }
    void SetLocation(std::string_view label) override {
        SetWindowTextW(texts_[kLocationRow], platform::Widen(label).c_str());
    }
    void ShowInformation(std::string_view text, std::string_view title) override {
        MessageBoxW(window_, platform::Widen(text).c_str(), platform::Widen(title).c_str(),
                    MB_OK | MB_ICONINFORMATION);
    }
    // Only raises the flag that the modal loop in Run tests. Run destroys the window itself, after
    // it has enabled the owner again.
    void Close() override { closed_ = true; }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    HWND Button(std::string_view text, int id);
    void MakeFonts();
    // The controls at their designed places for dpi_: the caption column as wide as its
    // widest caption (the value column and the dialog moving right with it), every button
    // grown to its caption. Returns the dialog's client size that holds them.
    SIZE Layout();
    const std::string& Caption(std::size_t row) const {
        return row < kDetailRows ? uiTexts_.labels[row] : locationCaption_;
    }

    const ui::Services& services_;
    DetailsTexts uiTexts_;
    std::string locationCaption_;
    HWND owner_;
    HWND window_ = nullptr;
    std::array<HWND, kShownRows> captions_{};
    std::array<HWND, kShownRows> texts_{};
    HWND helpLink_ = nullptr;
    HWND urlInfo_ = nullptr;
    HWND ok_ = nullptr;
    int dpi_ = platform::kBaseDpi;
    win32::UniqueFont font_;
    win32::UniqueFont bold_;  // measures "OK", which turns bold under the mouse
    bool closed_ = false;
    skin::Skin skin_;
    ProgramDetailsController controller_;
};

// Registers the class once for the process. A failed attempt leaves the flag false, so the next
// opening tries again.
bool RegisterDetailsClass() {
    static bool registered = false;
    if (registered)
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win32::BoundWindowProc<DetailsWindow>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The class keeps its brush for as long as the program runs.
    wc.hbrBackground = CreateSolidBrush(kBackground);
    wc.lpszClassName = kDetailsWindowClass;
    registered = RegisterClassExW(&wc) != 0;
    return registered;
}

HWND DetailsWindow::Button(std::string_view text, int id) {
    return ui::CreatePushButton(window_, text, id);
}

// Runs when the dialog is built and again at each DPI change. Layout measures with both fonts, so
// it has to follow this call.
void DetailsWindow::MakeFonts() {
    win32::UniqueFont font(win32::CreateDialogFont(dpi_));
    bold_.reset(win32::CreateDialogFont(dpi_, true));
    auto set = [&font](HWND control) {
        if (control != nullptr)
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    };
    for (std::size_t i = 0; i < kShownRows; ++i) {
        set(captions_[i]);
        set(texts_[i]);
    }
    for (HWND button : {helpLink_, urlInfo_, ok_})
        set(button);
    font_ = std::move(font);  // the old font goes only now that no control uses it
}

// Works from left to right, because each place depends on what was measured before it: the widest
// of the nine captions gives the shift of the value column, and each button starts no nearer than
// the gap to the one before it.
SIZE DetailsWindow::Layout() {
    const CaptionMeasure measure(font_.get(), bold_.get(), dpi_);
    const RECT designedCaption = PlaceAt(CaptionPlace(0), dpi_);
    LONG captionWidth = designedCaption.right - designedCaption.left;
    LONG captionHeight = designedCaption.bottom - designedCaption.top;
    for (std::size_t i = 0; i < kShownRows; ++i) {
        const SIZE needs = measure.Label(Caption(i));
        captionWidth = std::max(captionWidth, needs.cx);
        captionHeight = std::max(captionHeight, needs.cy);
    }
    // How far the value column moves right to make room for the widest caption.
    const LONG extra = captionWidth - (designedCaption.right - designedCaption.left);
    for (std::size_t i = 0; i < kShownRows; ++i) {
        RECT caption = PlaceAt(CaptionPlace(i), dpi_);
        caption.right = caption.left + std::max(caption.right - caption.left, captionWidth);
        // Rows keep their designed step, so a taller caption grows downwards within its row and
        // does not push the next one.
        caption.bottom = caption.top + captionHeight;
        win32::MoveControl(captions_[i], caption);
        RECT text = PlaceAt(TextPlace(i), dpi_);
        OffsetRect(&text, extra, 0);
        win32::MoveControl(texts_[i], text);
    }

    const int gap = platform::TwipsToPixels(kButtonGap, dpi_);
    const RECT help = CaptionMeasure::Grown(PlaceAt(kHelpLinkPlace, dpi_),
                                            measure.Button(uiTexts_.openHelpLink, false));
    RECT url = PlaceAt(kUrlInfoPlace, dpi_);
    // Moves only when the first button has grown. In twips, a right edge at 2055 plus the gap of
    // 105 gives 2160, the designed left edge, so the shift is 0; a right edge at 2400 would give
    // 345.
    OffsetRect(&url, std::max(0L, help.right + gap - url.left), 0);
    url = CaptionMeasure::Grown(url, measure.Button(uiTexts_.openUrlInfo, false));
    RECT ok = PlaceAt(kOkPlace, dpi_);
    // "OK" and the value boxes share the right edge 5655 (4440 + 1215 and 1680 + 3975), so it
    // moves with them first. The next step pushes it further only if the second link button still
    // comes too close.
    OffsetRect(&ok, extra, 0);
    OffsetRect(&ok, std::max(0L, url.right + gap - ok.left), 0);
    ok = CaptionMeasure::Grown(ok, measure.Button(uiTexts_.ok, true));
    win32::MoveControl(helpLink_, help);
    win32::MoveControl(urlInfo_, url);
    win32::MoveControl(ok_, ok);

    // The designed margins right of the values and of "OK", below "OK".
    const int designedWidth = platform::TwipsToPixels(kDialogWidth, dpi_);
    const int designedHeight = platform::TwipsToPixels(kDialogHeight, dpi_);
    const RECT designedOk = PlaceAt(kOkPlace, dpi_);
    const auto rightMargin = static_cast<int>(designedWidth - designedOk.right);
    const auto bottomMargin = static_cast<int>(designedHeight - designedOk.bottom);
    // If only the captions grew, both widths agree, since "OK" moved by the same extra. The second
    // one wins when wide buttons pushed "OK" further or it grew itself.
    const int width =
        std::max(designedWidth + static_cast<int>(extra), static_cast<int>(ok.right) + rightMargin);
    const int height = std::max(designedHeight, static_cast<int>(ok.bottom) + bottomMargin);
    return SIZE{width, height};
}

// Prepares everything before the owner is disabled, so each early return leaves the owner usable.
void DetailsWindow::Run() {
    if (!RegisterDetailsClass())
        return;
    skin::RegisterSkinLabelClass();
    // The pack is read as the dialog opens, so a language chosen meanwhile is shown.
    uiTexts_ = DetailsTextsFrom(services_.language);
    // The captions must be known before the controls are made: Caption() supplies their texts and
    // Layout measures the same strings.
    locationCaption_ = services_.language.SetCaptionfromINI(language::keys::kDetailsLocationLabel);
    // The values follow the member order of Messages. All three are strings, so a swapped pair
    // would still compile.
    controller_.SetMessages(ProgramDetailsController::Messages{
        uiTexts_.messageTitle, uiTexts_.helpLinkNotFound, uiTexts_.urlInfoAboutNotFound});
    window_ = win32::CreateOwnedDialog(owner_, kDetailsWindowClass, kListWindowTitle, kDialogWidth,
                                       kDialogHeight, this, dpi_);
    if (!window_)
        return;

    // The controls start without a size; the Layout call below gives them their places.
    for (std::size_t i = 0; i < kShownRows; ++i) {
        captions_[i] = skin::CreateSkinLabel(window_, kIdDetailCaption + static_cast<int>(i),
                                             Caption(i), RECT{0, 0, 0, 0});
        // Read-only edit boxes let the user select and copy a value and scroll one that is too
        // long. Their ids run on from kIdDetailText without a gap, which the colour handling in
        // Handle relies on.
        texts_[i] = CreateWindowExW(
            WS_EX_CLIENTEDGE, L"EDIT", L"",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL, 0, 0, 0, 0, window_,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdDetailText + static_cast<int>(i))),
            GetModuleHandleW(nullptr), nullptr);
    }
    helpLink_ = Button(uiTexts_.openHelpLink, kIdOpenHelpLink);
    urlInfo_ = Button(uiTexts_.openUrlInfo, kIdOpenUrlInfo);
    ok_ = Button(uiTexts_.ok, kIdOk);
    MakeFonts();
    Layout();

    if (!skin::SkinWindowAtLoad(window_, skin_, skin::SkinnedWindow::Details, services_.files,
                                services_.files.ProgramFolder())) {
        return;  // "Can't load skin file" was shown; the dialog does not open
    }
    skin::AttachHoverBold({ok_});
    // Measured again in the skin's fonts; the dialog keeps its centre as it grows.
    const SIZE client = Layout();
    win32::SetClientSize(window_, client.cx, client.cy, true);
    // Writes into the text boxes, so it needs them created; done before the window is shown, the
    // dialog appears already filled.
    controller_.OnLoad();

    EnableWindow(owner_, FALSE);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetFocus(ok_);
    win32::RunModalLoop(window_, [this] { return closed_; });
    // The owner is enabled before the dialog is destroyed; otherwise Windows would find it
    // disabled and activate some other window.
    EnableWindow(owner_, TRUE);
    if (IsWindow(owner_))
        SetForegroundWindow(owner_);
    // Null here if the window was already destroyed during the loop, since WM_NCDESTROY clears the
    // member.
    if (window_ != nullptr)
        DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT DetailsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCDESTROY: {
            // Gone, perhaps with its owner: the loop ends, and nothing uses the handle again.
            HWND gone = window_;
            // Cleared before the default handling, which therefore needs the copy.
            window_ = nullptr;
            return DefWindowProcW(gone, message, wParam, lParam);
        }
        case WM_COMMAND:
            // Edit boxes report focus and other changes through WM_COMMAND too; those carry a
            // different notification code and go to the default handling.
            if (HIWORD(wParam) != BN_CLICKED)
                break;
            switch (LOWORD(wParam)) {
                case kIdOk:
                // Standard dialog key handling sends IDOK for Enter and IDCANCEL for Escape, with
                // a high word of 0, which equals BN_CLICKED.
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
            // Not passed on, because DefWindowProcW would destroy the window at once, while the
            // owner is still disabled.
            closed_ = true;
            return 0;
        case WM_DPICHANGED: {
            // Set first, as MakeFonts and Layout both read dpi_.
            dpi_ = HIWORD(wParam) > 0 ? HIWORD(wParam) : platform::kBaseDpi;
            MakeFonts();
            const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
            // Takes the position Windows suggests. The size is provisional: captions do not scale
            // exactly with the DPI, so Layout measures again and sets the final client size.
            SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                         suggested.right - suggested.left, suggested.bottom - suggested.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            const SIZE client = Layout();
            win32::SetClientSize(window_, client.cx, client.cy, false);
            skin::SkinForm(window_);
            return 0;
        }
        // Read-only edit boxes ask for their colours with this message, not with WM_CTLCOLOREDIT.
        // The id range picks out the nine value boxes; other controls keep the default colours.
        case WM_CTLCOLORSTATIC: {
            const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (id >= kIdDetailText && id < kIdDetailText + static_cast<int>(kShownRows)) {
                return win32::PaintAsTextBox(reinterpret_cast<HDC>(wParam));
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

// Returns only once the dialog has closed. The dialog keeps its own copy of program, so the
// caller's entry may change while it is open.
void RunProgramDetails(const ui::Services& services, platform::WindowRef owner,
                       UninstallListController& list, const ProgramRef& program) {
    try {
        DetailsWindow dialog(services, reinterpret_cast<HWND>(owner), list, program);
        dialog.Run();
    } catch (...) {
        // Out of memory: no dialog.
    }
}

}  // namespace vorlane::uninstall
