/*
 * Holds the Win32 chores that the windows share: placing and sizing in pixels, the dialog font,
 * measuring and drawing UTF-8 text, and the file dialog. Designed sizes come in as twips and are
 * scaled with a DPI, and texts come in as UTF-8 and are widened just before the Windows call. The
 * functions keep no state between calls except the address of one system function, looked up at
 * first use.
 */
#include "platform/win32/window_support.h"

#include <commdlg.h>

#include "platform/win32/dpi.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"

namespace vorlane::win32 {

namespace {

constexpr int kDialogFontPoints = 8;

// Looked up at run time: it exists from Windows 10 version 1607 on.
using SystemParametersInfoForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
// Null where user32 does not export the function; CreateDialogFont then takes the older call.
SystemParametersInfoForDpiFn ForDpi() noexcept {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<SystemParametersInfoForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SystemParametersInfoForDpi")));
}

}  // namespace

RECT PlaceAt(const platform::Rect& twips, int dpi) noexcept {
    const platform::Rect r = platform::TwipsToPixels(twips, dpi);
    return RECT{r.left, r.top, r.right(), r.bottom()};
}

HFONT CreateDialogFont(int dpi, bool bold) noexcept {
    // A negative lfHeight asks for the height of the characters without the internal leading,
    // which is what a point size means. At 144 DPI, 8 points give 8 * 144 / 72 = 16, so the height
    // is -16.
    const int height =
        -platform::ScaleRounded(kDialogFontPoints, dpi > 0 ? dpi : platform::kBaseDpi, 72);
    const LONG weight = bold ? FW_BOLD : FW_NORMAL;
    // The lookup runs once, at the first call; later calls reuse the answer, null included.
    static const SystemParametersInfoForDpiFn forDpi = ForDpi();
    if (forDpi != nullptr && dpi > 0) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        // If this call fails, control falls through to the query without a DPI below.
        if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
            LOGFONTW font = metrics.lfMessageFont;
            font.lfHeight = height;
            // A width of 0 lets the font mapper choose the width that fits the new height; the one
            // in the metrics belonged to another size.
            font.lfWidth = 0;
            font.lfWeight = weight;
            return CreateFontIndirectW(&font);
        }
    }
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    // The metrics supply the face and its other attributes; height, width and weight are
    // overwritten below. Without the metrics only the face name is set, and the rest stays zero,
    // the defaults.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        lstrcpynW(font.lfFaceName, L"Tahoma", LF_FACESIZE);
    }
    font.lfHeight = height;
    font.lfWidth = 0;
    font.lfWeight = weight;
    return CreateFontIndirectW(&font);
}

SIZE TextExtent(HFONT font, std::string_view text, bool keyPrefix) noexcept {
    const WindowDc screen(nullptr, GetDC(nullptr));
    if (!screen)
        return SIZE{0, 0};
    const Selected selected(screen.get(), font != nullptr ? static_cast<HGDIOBJ>(font)
                                                          : GetStockObject(DEFAULT_GUI_FONT));
    // DT_CALCRECT draws nothing and instead grows this rectangle to the size of the text.
    RECT r{0, 0, 0, 0};
    UINT flags = DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS;
    if (!keyPrefix)
        flags |= DT_NOPREFIX;
    if (text.empty()) {
        // The height of a line all the same.
        DrawTextW(screen.get(), L" ", 1, &r, flags);
        return SIZE{0, r.bottom - r.top};
    }
    const std::wstring wide = platform::Widen(text);
    DrawTextW(screen.get(), wide.c_str(), static_cast<int>(wide.size()), &r, flags);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

int DrawUtf8(HDC dc, std::string_view text, RECT* rect, UINT format) {
    const std::wstring wide = platform::Widen(text);
    return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), rect, format);
}

void SetClientSize(HWND window, int width, int height, bool keepCentre) noexcept {
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client))
        return;
    // The frame is measured as outer minus client size, not computed from the styles. An outer
    // width of 316 around a client of 300 gives a frame of 16, so a wanted client of 400 makes the
    // window 416 wide.
    const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    const int newWidth = width + frameWidth;
    const int newHeight = height + frameHeight;
    // The size is already right, so the window is spared the messages of a move that changes
    // nothing.
    if (newWidth == outer.right - outer.left && newHeight == outer.bottom - outer.top)
        return;
    int x = outer.left;
    int y = outer.top;
    if (keepCentre) {
        // Half the sum of the edges is the centre. A window from 100 to 416 that becomes 416 wide
        // starts at (100 + 416 - 416) / 2 = 50 and ends at 466; the centre stays at 258.
        x = (outer.left + outer.right - newWidth) / 2;
        y = (outer.top + outer.bottom - newHeight) / 2;
    }
    // Window coordinates of an owned or top-level window are screen coordinates.
    SetWindowPos(window, nullptr, x, y, newWidth, newHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveControl(HWND control, const RECT& place) noexcept {
    if (control == nullptr)
        return;
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CreateOwnedDialog(HWND owner, const wchar_t* windowClass, std::string_view title, int widthTwips,
                       int heightTwips, void* object, int& dpi) noexcept {
    // Set before the window is created, because the messages sent during CreateWindowExW may
    // already reach the object and need the DPI.
    dpi = WindowDpi(owner);

    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
    RECT outer{0, 0, platform::TwipsToPixels(widthTwips, dpi),
               platform::TwipsToPixels(heightTwips, dpi)};
    // Grows the client rectangle outwards, so left and top can become negative; the outer size is
    // therefore taken as a difference of edges.
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT ownerPlace{};
    GetWindowRect(owner, &ownerPlace);
    const int x = (ownerPlace.left + ownerPlace.right - width) / 2;
    const int y = (ownerPlace.top + ownerPlace.bottom - height) / 2;
    return CreateWindowExW(kExStyle, windowClass, platform::Widen(title).c_str(), kStyle, x, y, width, height, owner,
                           nullptr, GetModuleHandleW(nullptr), object);
}

LRESULT PaintAsTextBox(HDC dc) noexcept {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
    // A stock brush belongs to the system, so whoever receives it must not delete it.
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    // One character more than the length, for the terminator that GetWindowTextW writes.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    // The reported length may be larger than the text actually copied, so the string is cut to
    // what arrived; this also drops the terminator.
    text.resize(static_cast<std::size_t>(std::clamp(got, 0, length)));
    return platform::Narrow(text);
}

std::string AskFileName(HWND owner, std::string_view filter, const FileDialog& options) {
    // The dialog takes its filter as NUL-separated parts ending with two NULs.
    std::wstring parts = platform::Widen(filter);
    // "Text Files (*.txt)|*.txt" becomes a description and a pattern, each ended by a NUL.
    std::replace(parts.begin(), parts.end(), L'|', L'\0');
    parts.append(2, L'\0');
    const std::wstring extension =
        options.defaultExtension != nullptr ? platform::Widen(options.defaultExtension) : L"";
    // Room for a long path: the dialog fails with FNERR_BUFFERTOOSMALL rather than cut a name.
    std::wstring file(32768, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = parts.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = options.defaultExtension != nullptr ? extension.c_str() : nullptr;
    // OFN_NOCHANGEDIR keeps the process's current folder as it was, so relative paths elsewhere
    // keep their meaning. No must-exist flag is set for opening, so a typed path may name no file.
    dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   (options.saving ? OFN_PATHMUSTEXIST : 0) |
                   (options.saving && options.askBeforeReplacing ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen = options.saving ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    // The buffer is longer than the path, so c_str() is used to stop at the first NUL. A dialog
    // that fails gives the empty text too, just like a cancelled one.
    return chosen ? platform::Narrow(file.c_str()) : std::string();
}

}  // namespace vorlane::win32
