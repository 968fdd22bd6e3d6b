// The drawing primitives every skinned part paints with, and how each part keeps its state on a
// window (a subclass and a window property per role).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/wide.h"
#include "skin/skin_window_internal.h"

namespace vorlane::skin::detail {

// ---- state on windows ------------------------------------------------------------------------

const wchar_t* PropertyOf(UINT_PTR id) noexcept {
    // Each role needs its own name, since a window holds one value per property name. A new id
    // without a case here would share the default's property and overwrite its state.
    switch (id) {
        case kChromeId:
            return L"VorlaneSkinChrome";
        case kParentId:
            return L"VorlaneSkinParent";
        case kControlId:
            return L"VorlaneSkinControl";
        case kHoverId:
            return L"VorlaneSkinHover";
        default:
            return L"VorlaneSkinBold";
    }
}

// Stores `state` twice, as a property for lookup from outside and as the subclass's reference
// data. The property goes first and is taken back if subclassing fails, so false means that
// nothing stays attached. Ownership doesn't pass: neither this nor Detach frees `state`.
bool Attach(HWND window, SUBCLASSPROC proc, UINT_PTR id, void* state) noexcept {
    if (!SetPropW(window, PropertyOf(id), state))
        return false;
    if (SetWindowSubclass(window, proc, id, reinterpret_cast<DWORD_PTR>(state)))
        return true;
    RemovePropW(window, PropertyOf(id));
    return false;
}

// Windows identifies a subclass by procedure and id together, so both must be those given to
// Attach.
void Detach(HWND window, SUBCLASSPROC proc, UINT_PTR id) noexcept {
    RemoveWindowSubclass(window, proc, id);
    RemovePropW(window, PropertyOf(id));
}

// ---- drawing ---------------------------------------------------------------------------------

Color Sys(int index) noexcept {
    const COLORREF c = GetSysColor(index);
    return Color{GetRValue(c), GetGValue(c), GetBValue(c)};
}

// The stock DC brush takes its colour from the DC, so there is no brush to create or delete. The
// DC keeps that colour afterwards.
void Fill(HDC dc, const RECT& r, Color c) noexcept {
    SetDCBrushColor(dc, Ref(c));
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Without a `face` the null brush leaves the inside as it was. PS_INSIDEFRAME keeps a thick border
// within `r`. RoundRect takes the width and height of the corner ellipse, so a `radius` of 8
// curves over 4 units.
void RoundedBox(HDC dc, const RECT& r, Color border, std::optional<Color> face, int penWidth,
                int radius) noexcept {
    const win32::UniquePen pen(CreatePen(PS_INSIDEFRAME, std::max(1, penWidth), Ref(border)));
    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    if (face) {
        SetDCBrushColor(dc, Ref(*face));
        brush = GetStockObject(DC_BRUSH);
    }
    // Declared after `pen`, so both selections end before the pen is deleted.
    const win32::Selected selectPen(dc, pen.get());
    const win32::Selected selectBrush(dc, brush);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
}

// The order decides the corners: the last two strips paint over the first two, so top right and
// bottom left take `bottomRight`.
void Edges(HDC dc, const RECT& r, Color topLeft, Color bottomRight, int width) noexcept {
    Fill(dc, RECT{r.left, r.top, r.right, r.top + width}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + width, r.bottom}, topLeft);
    Fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.right - width, r.top, r.right, r.bottom}, bottomRight);
}

// A wide pen from CreatePen has round ends and joins; the geometric pen gives flat ends and sharp
// corners instead.
win32::UniquePen MakePen(Color c, int width) noexcept {
    if (width <= 1)
        return win32::UniquePen(CreatePen(PS_SOLID, 1, Ref(c)));
    LOGBRUSH brush{BS_SOLID, Ref(c), 0};
    return win32::UniquePen(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                         static_cast<DWORD>(width), &brush, 0, nullptr));
}

// At 96 dpi, 9 points come to 9 * 96 / 72 = 12, so lfHeight is -12. The result is empty when the
// face name can't be converted.
win32::UniqueFont MakeFont(const std::optional<std::string>& face, int points, bool bold,
                           int dpi) noexcept {
    LOGFONTW font{};
    // Points are 1/72 inch; a negative height asks for the character height, as point sizes do.
    font.lfHeight = -platform::ScaleRounded(points, dpi > 0 ? dpi : kBaseDpi, 72);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const std::string_view name = face ? std::string_view(*face) : std::string_view(kFallbackFace);
    try {
        const std::wstring wide = platform::Widen(name);
        // wstring::copy writes no terminator. Stopping at 31 characters leaves the last of the 32
        // at the zero set above.
        wide.copy(font.lfFaceName, std::min<std::size_t>(wide.size(), LF_FACESIZE - 1));
    } catch (...) {
        return win32::UniqueFont();
    }
    return win32::UniqueFont(CreateFontIndirectW(&font));
}

win32::UniqueFont MakeFont(const SkinFont& font, int dpi, bool bold) noexcept {
    // The argument can only add weight: a font the skin makes bold stays bold when `bold` is
    // false.
    return MakeFont(font.face, font.size.value_or(kFallbackSize), bold || font.bold.value_or(false),
                    dpi);
}

bool HasClass(HWND window, std::string_view name) noexcept {
    wchar_t actual[64] = {};
    // A class name too long for the buffer arrives cut off.
    const int length = GetClassNameW(window, actual, static_cast<int>(std::size(actual)));
    if (length <= 0)
        return false;
    try {
        const std::wstring wanted = platform::Widen(name);
        return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, actual, length, wanted.c_str(),
                              static_cast<int>(wanted.size())) == CSTR_EQUAL;
    } catch (...) {
        return false;
    }
}

int DrawTextIn(HDC dc, std::string_view text, RECT& r, UINT flags) noexcept {
    return win32::DrawUtf8(dc, text, &r, flags);
}

bool HidesAccelerators(HWND window) noexcept {
    // The answer may carry other state bits, such as hidden focus marks, so only this one is
    // tested.
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
}

// Each early return leaves `bitmap_` empty, which tells the destructor that there is nothing to
// copy.
OffscreenPaint::OffscreenPaint(HDC target, const RECT& area) noexcept
    : target_(target), area_(area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    memory_.reset(CreateCompatibleDC(target));
    if (!memory_)
        return;
    bitmap_.reset(CreateCompatibleBitmap(target, width, height));
    if (!bitmap_)
        return;
    selected_.emplace(memory_.get(), bitmap_.get());
    // Lets callers draw in the target's own coordinates: for an area starting at (100, 50), a
    // point at (110, 55) lands on bitmap pixel (10, 5).
    SetWindowOrgEx(memory_.get(), area.left, area.top, nullptr);
}

OffscreenPaint::~OffscreenPaint() {
    // The copy happens only here, so `target_` must still be valid when this object ends. Source
    // and target use the same coordinates because of the shifted origin.
    if (bitmap_) {
        BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
               memory_.get(), area_.left, area_.top, SRCCOPY);
    }
    // The members go in reverse: the bitmap leaves the memory DC before either is deleted.
}

}  // namespace vorlane::skin::detail
