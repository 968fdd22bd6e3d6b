#include "platform/win32/window_support.h"

namespace vorlane::win32 {

RECT PlaceAt(const Twips& place, int dpi) noexcept {
    return RECT{TwipsToPixels(place.left, dpi), TwipsToPixels(place.top, dpi),
                TwipsToPixels(place.left + place.width, dpi),
                TwipsToPixels(place.top + place.height, dpi)};
}

int ScreenDpi() noexcept {
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return 96;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : 96;
}

HFONT CreateDialogFont(int dpi) noexcept {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTA font{};
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        lstrcpynA(font.lfFaceName, "Tahoma", LF_FACESIZE);
    }
    font.lfHeight = -MulDiv(8, dpi, 72);
    return CreateFontIndirectA(&font);
}

HWND CreateOwnedDialog(HWND owner, const char* windowClass, const char* title, int widthTwips,
                       int heightTwips, void* object, int& dpi) noexcept {
    HDC dc = GetDC(owner);
    dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc != nullptr)
        ReleaseDC(owner, dc);

    constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
    RECT outer{0, 0, TwipsToPixels(widthTwips, dpi), TwipsToPixels(heightTwips, dpi)};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    RECT ownerPlace{};
    GetWindowRect(owner, &ownerPlace);
    const int x = (ownerPlace.left + ownerPlace.right - width) / 2;
    const int y = (ownerPlace.top + ownerPlace.bottom - height) / 2;
    return CreateWindowExA(kExStyle, windowClass, title, kStyle, x, y, width, height, owner,
                           nullptr, GetModuleHandleA(nullptr), object);
}

LRESULT PaintAsTextBox(HDC dc) noexcept {
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(0xFF, 0xFF, 0xFF));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

}  // namespace vorlane::win32
