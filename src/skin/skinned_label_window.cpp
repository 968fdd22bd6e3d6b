// The skinned label ("VorlaneSkinLabel"): a text on its parent's background, drawn with the
// font WM_GETFONT returns, so that whoever measures the label's text measures what it shows.
#include <algorithm>
#include <new>

#include "skin/skin_window.h"
#include "skin/skin_window_internal.h"

namespace vorlane::skin {

namespace {

using detail::ControlOf;
using detail::ControlState;

struct LabelData {
    // Set with WM_SETFONT, not owned; the default GUI font until then (a stock object).
    HFONT font = nullptr;
};

HFONT DefaultFont() noexcept {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

LabelData* DataOf(HWND window) noexcept {
    return reinterpret_cast<LabelData*>(GetWindowLongPtrW(window, 0));
}

// The font the label draws with: the one WM_GETFONT answers.
HFONT FontOf(HWND window) noexcept {
    const LabelData* data = DataOf(window);
    return data && data->font ? data->font : DefaultFont();
}

// A skinned label without text is a marker, as on the cleaner windows: a dot in the element's
// accent colour.
void PaintMarker(HDC dc, const RECT& rc, Color accent) noexcept {
    const int side = std::min(rc.right - rc.left, rc.bottom - rc.top);
    const int inset = std::max(1, side / 6);
    const int x = rc.left + (rc.right - rc.left - side) / 2 + inset;
    const int y = rc.top + (rc.bottom - rc.top - side) / 2 + inset;
    const int size = side - 2 * inset;
    SetDCBrushColor(dc, detail::Ref(accent));
    SetDCPenColor(dc, detail::Ref(accent));
    const win32::Selected brush(dc, GetStockObject(DC_BRUSH));
    const win32::Selected pen(dc, GetStockObject(DC_PEN));
    Ellipse(dc, x, y, x + size, y + size);
}

void PaintLabel(HWND window, HDC target) {
    RECT rc;
    GetClientRect(window, &rc);
    const detail::OffscreenPaint buffer(target, rc);
    HDC dc = buffer.dc();
    // The parent's answer sets the text colour too: the skin's, once the label is skinned.
    FillRect(dc, &rc, detail::AskParent(window, dc));

    const ControlState* state = ControlOf(window);
    const std::string text = detail::WindowText(window);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    if (text.empty()) {
        if (state && state->element.accent && enabled)
            PaintMarker(dc, rc, *state->element.accent);
        return;
    }
    if (!enabled && !state)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const win32::Selected selectFont(dc, FontOf(window));
    SetBkMode(dc, TRANSPARENT);
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    switch (style & 0x3) {
        case kLabelCenter:
            flags |= DT_CENTER;
            break;
        case kLabelRight:
            flags |= DT_RIGHT;
            break;
        default:
            flags |= DT_LEFT;
            break;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // A label one line high keeps its text on that line: wrapped, the rest would be cut off
    // below the label instead of at its end.
    if (style & kLabelVCenter) {
        flags |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    } else if (rc.bottom - rc.top >= 2 * metrics.tmHeight) {
        flags |= DT_WORDBREAK;
    }
    detail::DrawTextIn(dc, text, rc, flags);
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        LabelData* data = DataOf(window);
        switch (message) {
            case WM_NCCREATE:
                data = new (std::nothrow) LabelData;
                if (!data)
                    return FALSE;  // the window is not created
                data->font = DefaultFont();
                SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(data));
                break;
            case WM_NCDESTROY:
                delete data;
                SetWindowLongPtrW(window, 0, 0);
                break;
            case WM_SETFONT:
                // No font is the default font, as for the system's own controls.
                if (data)
                    data->font = wParam ? reinterpret_cast<HFONT>(wParam) : DefaultFont();
                if (LOWORD(lParam))
                    InvalidateRect(window, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(FontOf(window));
            case WM_SETTEXT: {
                const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
                InvalidateRect(window, nullptr, FALSE);
                return result;
            }
            case WM_ENABLE:
            case WM_SIZE:
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT: {
                const win32::PaintScope paint(window);
                if (paint.dc())
                    PaintLabel(window, paint.dc());
                return 0;
            }
            case WM_PRINTCLIENT:
                PaintLabel(window, reinterpret_cast<HDC>(wParam));
                return 0;
            case WM_GETDLGCODE:
                return DLGC_STATIC;
            default:
                break;
        }
    } catch (...) {
        // Out of memory while painting: the label stays as it was.
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

namespace {

constexpr wchar_t kLabelClass[] = L"VorlaneSkinLabel";
static_assert(std::wstring_view(kLabelClass).size() == kSkinLabelClass.size(),
              "one name for the class");

}  // namespace

bool RegisterSkinLabelClass() noexcept {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, kLabelClass, &existing))
        return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Global to the process, so that a window of any module can make one.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = LabelProc;
    wc.cbWndExtra = sizeof(LabelData*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kLabelClass;
    return RegisterClassExW(&wc) != 0;
}

HWND CreateSkinLabel(HWND parent, int id, std::string_view text, const RECT& place,
                     DWORD align) noexcept {
    if (!RegisterSkinLabelClass())
        return nullptr;
    try {
        const std::wstring caption = platform::Widen(text);
        return CreateWindowExW(
            0, kLabelClass, caption.c_str(), WS_CHILD | WS_VISIBLE | align, place.left,
            place.top, place.right - place.left, place.bottom - place.top, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    } catch (...) {
        return nullptr;  // no memory for the caption
    }
}

}  // namespace vorlane::skin
