// What the skin's window files share: where each role keeps its state on a window, the drawing
// primitives they all paint with, and the few calls one part makes into another. Not for use
// outside src/skin (the public side is skin/skin_window.h).
//
// The parts: skin_drawing_window.cpp (what is declared here first), skinned_label_window.cpp,
// control_painting_window.cpp, window_chrome_window.cpp, hover_bold_window.cpp, and
// skin_form_window.cpp (applying elements, SkinForm, a window's load).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin.h"

namespace vorlane::skin::detail {

// ---- where each role keeps its state ---------------------------------------------------------

// One subclass per role, so that the roles stack on one window: a top-level window wears the
// chrome and is the parent hook of its controls; a control keeps its look in its own state.
inline constexpr UINT_PTR kChromeId = 0x564C5331;
inline constexpr UINT_PTR kParentId = 0x564C5332;
inline constexpr UINT_PTR kControlId = 0x564C5333;
inline constexpr UINT_PTR kHoverId = 0x564C5334;
inline constexpr UINT_PTR kPlainBoldId = 0x564C5335;

// Each role keeps its state where it can be found again, in a window property of its own: the
// subclass data itself cannot be looked up everywhere (the 64-bit import library has no
// GetWindowSubclass).
const wchar_t* PropertyOf(UINT_PTR id) noexcept;

template <typename T>
T* StateOf(HWND window, UINT_PTR id) noexcept {
    return window ? static_cast<T*>(GetPropW(window, PropertyOf(id))) : nullptr;
}

// Subclasses `window` with `proc`, `state` as its data; false (nothing attached) on failure.
bool Attach(HWND window, SUBCLASSPROC proc, UINT_PTR id, void* state) noexcept;
void Detach(HWND window, SUBCLASSPROC proc, UINT_PTR id) noexcept;

// ---- drawing ---------------------------------------------------------------------------------

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};

inline COLORREF Ref(Color c) noexcept {
    return RGB(c.r, c.g, c.b);
}
Color Sys(int index) noexcept;

inline RECT ToRect(const Rect& r) noexcept {
    return RECT{r.left, r.top, r.right(), r.bottom()};
}

void Fill(HDC dc, const RECT& r, Color c) noexcept;
// A box with rounded corners, its outline inside `r`; no face leaves the inside as it is.
void RoundedBox(HDC dc, const RECT& r, Color border, std::optional<Color> face, int penWidth,
                int radius) noexcept;
// Two-tone edges `width` thick, for the raised and sunken borders.
void Edges(HDC dc, const RECT& r, Color topLeft, Color bottomRight, int width) noexcept;
win32::UniquePen MakePen(Color c, int width) noexcept;

inline constexpr char kFallbackFace[] = "Tahoma";
inline constexpr int kFallbackSize = 8;  // points

// A font at `dpi` of the skin's face and size (Tahoma 8 where it names none).
win32::UniqueFont MakeFont(const SkinFont& font, int dpi, bool bold) noexcept;
win32::UniqueFont MakeFont(const std::optional<std::string>& face, int points, bool bold,
                           int dpi) noexcept;

using win32::WindowText;
// True when `window`'s class is `name`, compared without regard to case as Windows does.
bool HasClass(HWND window, std::string_view name) noexcept;
int DrawTextIn(HDC dc, std::string_view text, RECT& r, UINT flags) noexcept;
// Keyboard cues (the "&" underlines) show only after the keyboard has been used, as Windows
// does for its own controls.
bool HidesAccelerators(HWND window) noexcept;

// Paints a rectangle off screen and copies it to the target in one go when the scope ends, so
// nothing flickers. Without memory for the bitmap it paints straight onto the target.
class OffscreenPaint {
public:
    OffscreenPaint(HDC target, const RECT& area) noexcept;
    OffscreenPaint(const OffscreenPaint&) = delete;
    OffscreenPaint& operator=(const OffscreenPaint&) = delete;
    ~OffscreenPaint();

    HDC dc() const noexcept { return bitmap_ ? memory_.get() : target_; }

private:
    HDC target_;
    RECT area_;
    win32::MemoryDc memory_;
    win32::UniqueBitmap bitmap_;
    std::optional<win32::Selected> selected_;  // the bitmap, in the memory DC
};

// ---- control painting (control_painting_window.cpp) ------------------------------------------

struct ControlState {
    ControlKind kind = ControlKind::CommandButton;
    SkinElement element;
    int dpi = kBaseDpi;
    // The font the control draws with, and the one WM_GETFONT returns: the element's.
    win32::UniqueFont font;
    win32::UniqueFont boldFont;     // a push button's caption under the hover effect
    win32::UniqueBrush background;  // the element's own background, when it names one
    bool hot = false;               // the mouse is over the button
    bool tracking = false;
    bool bold = false;       // the hover effect's bold caption
    bool isDefault = false;  // a default push button before it was owner-drawn
    bool notify = false;     // BS_NOTIFY: double-clicks are the parent's business
};

ControlState* ControlOf(HWND window) noexcept;

// The brush and colours a parent gives a child of the static kind, as the child would ask.
HBRUSH AskParent(HWND child, HDC dc, UINT message = WM_CTLCOLORSTATIC) noexcept;

// Gives `control` the look of `kind` from `element`, at the control's DPI.
void ApplyControl(HWND control, ControlKind kind, const SkinElement& element);

// The kinds SkinForm sees in a window: a push button stays a push button after it became
// owner-drawn.
ControlKinds KindsOf(HWND window);

// The window's background and text colours, from the window element applied to it.
void SetWindowColors(HWND window, const SkinElement& element) noexcept;

// Every skinned control under `window` takes fonts for `dpi`.
void RescaleControls(HWND window, int dpi) noexcept;

// ---- window chrome (window_chrome_window.cpp) ------------------------------------------------

void ApplyChrome(HWND window, const SkinElement& element,
                 std::weak_ptr<const ElementEvents> events);
// The window element the chrome of `window` wears, or nullptr.
const SkinElement* ChromeElementOf(HWND window) noexcept;

}  // namespace vorlane::skin::detail
