/*
 * Gives Win32 windows and controls the look of a skin element by subclassing them. Applying an
 * element leads either to a top-level window, whose caption and frame are replaced by a painted
 * band, or to a child control, which gets its own state plus a hook on its parent for colours and
 * owner drawing. Each role keeps a heap-allocated state in a window property, handed over once the
 * subclass is attached and deleted when WM_NCDESTROY arrives. Painting, hit testing and menu
 * handling each recompute the same layout from the live window, so they agree without a cache.
 * Hover bolding and the label class sit on the same mechanism.
 */
#include "skin/skin_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "platform/win32/files_win32.h"

namespace vorlane::skin {

namespace {

// One subclass per role, so that the roles stack on one window: a top-level window wears the
// chrome and is the parent hook of its controls; a control keeps its look in its own state.
constexpr UINT_PTR kChromeId = 0x564C5331;
constexpr UINT_PTR kParentId = 0x564C5332;
constexpr UINT_PTR kControlId = 0x564C5333;
constexpr UINT_PTR kHoverId = 0x564C5334;
constexpr UINT_PTR kPlainBoldId = 0x564C5335;

// Used where an element names no face or size, so an empty font section still gives a usable font.
constexpr char kFallbackFace[] = "Tahoma";
constexpr int kFallbackSize = 8;

// ---- GDI helpers ---------------------------------------------------------------------------

class GdiObject {
public:
    GdiObject() = default;
    // Takes ownership: the handle is deleted with this object. Borrowed fonts, such as the one a
    // label gets with WM_SETFONT, are kept as plain HFONT instead.
    explicit GdiObject(HGDIOBJ handle) noexcept : handle_(handle) {}
    ~GdiObject() { reset(); }
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    // The old object is deleted during the assignment. If a control may still be using it, move it
    // aside first, as ApplyControl does with its fonts.
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    HGDIOBJ get() const noexcept { return handle_; }
    HFONT font() const noexcept { return static_cast<HFONT>(handle_); }
    HBRUSH brush() const noexcept { return static_cast<HBRUSH>(handle_); }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // GDI does not delete a pen, brush or font properly while it is selected into a DC, so a
    // Selected that uses this handle has to end first.
    void reset() noexcept {
        if (handle_)
            DeleteObject(handle_);
        handle_ = nullptr;
    }

private:
    HGDIOBJ handle_ = nullptr;
};

// Selects an object into a DC for a scope.
class Selected {
public:
    // A null object selects nothing and leaves nothing to restore. Declare a Selected after the
    // GdiObject it uses: locals are destroyed in reverse order, so the object is deselected before
    // it is deleted.
    Selected(HDC dc, HGDIOBJ object) noexcept
        : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selected() {
        if (old_)
            SelectObject(dc_, old_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Paints a rectangle off screen and copies it in one go, so nothing flickers. Without memory
// for the bitmap it paints straight onto the target.
class Buffer {
public:
    Buffer(HDC target, const RECT& area) noexcept : target_(target), area_(area) {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        // An empty area gets no DC at all; dc() then hands out the target, and the destructor
        // copies nothing.
        if (width <= 0 || height <= 0)
            return;
        dc_ = CreateCompatibleDC(target);
        // The bitmap is made to match the target, not dc_: a new memory DC holds a monochrome
        // bitmap, and one compatible with it would lose the colours.
        bitmap_ = dc_ ? CreateCompatibleBitmap(target, width, height) : nullptr;
        if (!bitmap_)
            return;
        old_ = SelectObject(dc_, bitmap_);
        // Shifts the origin so that callers draw in the target's coordinates. For an area that
        // starts at (10, 40), drawing at (10, 40) lands on the bitmap's pixel (0, 0).
        SetWindowOrgEx(dc_, area.left, area.top, nullptr);
    }
    ~Buffer() {
        if (bitmap_) {
            // The picture reaches the target here, when the buffer goes out of scope. The target
            // DC must still be valid then, which is why the users of a buffer end its scope before
            // they release the DC. The source position is the area's corner again because of the
            // shifted origin.
            BitBlt(target_, area_.left, area_.top, area_.right - area_.left,
                   area_.bottom - area_.top, dc_, area_.left, area_.top, SRCCOPY);
            // The bitmap has to leave the DC before it can be deleted.
            SelectObject(dc_, old_);
            DeleteObject(bitmap_);
        }
        // Also covers the case where the DC was made but the bitmap was not.
        if (dc_)
            DeleteDC(dc_);
    }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    HDC dc() const noexcept { return bitmap_ ? dc_ : target_; }

private:
    HDC target_;
    RECT area_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

COLORREF Ref(Color c) noexcept {
    return RGB(c.r, c.g, c.b);
}

Color FromRef(COLORREF c) noexcept {
    return Color{GetRValue(c), GetGValue(c), GetBValue(c)};
}

Color Sys(int index) noexcept {
    return FromRef(GetSysColor(index));
}

constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};

RECT ToRect(const Rect& r) noexcept {
    return RECT{r.left, r.top, r.right(), r.bottom()};
}

void Fill(HDC dc, const RECT& r, Color c) noexcept {
    // The stock DC brush takes its colour from the DC, so a fill creates no object that could fail
    // or need deleting. The DC's brush colour stays changed afterwards.
    SetDCBrushColor(dc, Ref(c));
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

GdiObject MakePen(Color c, int width) noexcept {
    // Wide pens are geometric with flat ends, as a plain wide pen would round the ends of a
    // glyph's strokes.
    if (width <= 1)
        return GdiObject(CreatePen(PS_SOLID, 1, Ref(c)));
    LOGBRUSH brush{BS_SOLID, Ref(c), 0};
    return GdiObject(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                  static_cast<DWORD>(width), &brush, 0, nullptr));
}

// The font of a skin font at `dpi`: the skin's face and size (Tahoma 8 where it names none).
GdiObject MakeFont(const SkinFont& font, int dpi, bool bold) noexcept {
    // `bold` forces the heavy weight; when it is false, the skin's own setting decides. That is
    // how one SkinFont yields both the normal and the bold font of a control.
    const std::string face = font.face.value_or(kFallbackFace);
    const int points = font.size.value_or(kFallbackSize);
    const int weight = bold || font.bold.value_or(false) ? FW_BOLD : FW_NORMAL;
    // A negative height asks for the height of the characters without internal leading, which is
    // what a point size means. 8 points at 96 dpi is 8 * 96 / 72 = 10.67, rounded to 11, so the
    // height passed is -11.
    return GdiObject(CreateFontA(-MulDiv(points, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str()));
}

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    if (length <= 0)
        return {};
    // One extra byte for the terminating null that GetWindowTextA writes.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(window, text.data(), length + 1);
    // The length asked for beforehand can be larger than what is copied, so the string is cut to
    // the count really received.
    text.resize(static_cast<std::size_t>(std::max(0, got)));
    return text;
}

std::string ClassName(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

int DrawTextIn(HDC dc, std::string_view text, RECT& r, UINT flags) noexcept {
    // The length is passed because a string_view need not end in a null. With DT_CALCRECT in the
    // flags nothing is drawn, and `r` is set to the size needed.
    return DrawTextA(dc, text.data(), static_cast<int>(text.size()), &r, flags);
}

// Keyboard cues (the "&" underlines) show only after the keyboard has been used, as Windows
// does for its own controls.
bool HidesAccelerators(HWND window) noexcept {
    return (SendMessageA(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) != 0;
}

// Each role keeps its state where it can be found again, in a window property of its own: the
// subclass data itself cannot be looked up everywhere (the 64-bit import library has no
// GetWindowSubclass).
const char* PropertyOf(UINT_PTR id) noexcept {
    // These names tie each id to one state type, and StateOf casts without a check. Attach, Detach
    // and StateOf must therefore use the same id for the same type.
    switch (id) {
        case kChromeId:
            return "VorlaneSkinChrome";
        case kParentId:
            return "VorlaneSkinParent";
        case kControlId:
            return "VorlaneSkinControl";
        case kHoverId:
            return "VorlaneSkinHover";
        default:
            return "VorlaneSkinBold";
    }
}

template <typename T>
T* StateOf(HWND window, UINT_PTR id) noexcept {
    // A null window gives null, so results of GetParent or the item of a draw request can be
    // passed in untested.
    return window ? static_cast<T*>(GetPropA(window, PropertyOf(id))) : nullptr;
}

bool Attach(HWND window, SUBCLASSPROC proc, UINT_PTR id, void* state) noexcept {
    // The property goes in first, so that the state can already be found when the subclass
    // procedure starts to run. On failure neither property nor subclass is left, and the caller
    // still owns the state; release the unique_ptr only after true.
    if (!SetPropA(window, PropertyOf(id), state))
        return false;
    if (SetWindowSubclass(window, proc, id, reinterpret_cast<DWORD_PTR>(state)))
        return true;
    RemovePropA(window, PropertyOf(id));
    return false;
}

void Detach(HWND window, SUBCLASSPROC proc, UINT_PTR id) noexcept {
    // Takes away the hook and the property but does not free the state. The caller deletes it,
    // after this call, so nobody can look up a dead pointer.
    RemoveWindowSubclass(window, proc, id);
    RemovePropA(window, PropertyOf(id));
}

// ---- control state -------------------------------------------------------------------------

struct ControlState {
    // Set when the control is first skinned and kept from then on. A push button turned
    // owner-drawn no longer shows its kind in its style, so KindsOf reads it from here.
    ControlKind kind = ControlKind::CommandButton;
    SkinElement element;
    int dpi = kBaseDpi;
    // Check boxes and frames are given this handle with WM_SETFONT, so it has to live until they
    // hold another one.
    GdiObject font;
    GdiObject boldFont;
    GdiObject background;  // the element's own background, when it names one
    bool hot = false;      // the mouse is over the button
    bool tracking = false;
    bool bold = false;       // the hover effect's bold caption
    bool isDefault = false;  // a default push button before it was owner-drawn
    bool notify = false;     // BS_NOTIFY: double-clicks are the parent's business
};

LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

ControlState* ControlOf(HWND window) noexcept {
    return StateOf<ControlState>(window, kControlId);
}

// ---- parent hook: background, control colours, owner-drawn buttons ---------------------------

struct ParentState {
    std::optional<Color> background;  // from the window element applied to this window
    std::optional<Color> text;
    GdiObject brush;
    // Stays false when the hook exists just for the sake of skinned children; ApplyChrome sets it,
    // and from then on the hook erases the window's background too.
    bool paintsBackground = false;
};

LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

ParentState* ParentOf(HWND window) noexcept {
    return StateOf<ParentState>(window, kParentId);
}

ParentState* EnsureParentHook(HWND window) noexcept {
    if (!window)
        return nullptr;
    // One hook serves all children, so asking again returns the state that is already there. This
    // is also how ApplyChrome and ApplyControl share it, whichever comes first.
    if (ParentState* state = ParentOf(window))
        return state;
    auto state = std::make_unique<ParentState>();
    if (!Attach(window, ParentProc, kParentId, state.get()))
        return nullptr;
    // From here ParentProc owns the state and deletes it on WM_NCDESTROY.
    return state.release();
}

void DrawButton(const DRAWITEMSTRUCT& item, const ControlState& state);

// The brush a window's own procedure gives a static-like child when nobody colours it.
bool IsDefaultBrush(LRESULT brush) noexcept {
    // GetSysColorBrush returns the system's shared brush, so comparing handles is enough to
    // recognise the default answer.
    return brush == 0 || reinterpret_cast<HBRUSH>(brush) == GetSysColorBrush(COLOR_3DFACE);
}

LRESULT ControlColor(HWND window, UINT message, WPARAM wParam, LPARAM lParam, ParentState& parent) {
    // The window's own procedure goes first, for two reasons: it may set colours in the DC that
    // stay valid where nothing below replaces them, and its brush is the answer when neither the
    // element nor the parent has a background.
    const LRESULT answer = DefSubclassProc(window, message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND child = reinterpret_cast<HWND>(lParam);
    // Both are tested because the brush can be missing though a colour is set, when creating it
    // failed.
    const bool parentPaints = parent.background.has_value() && parent.brush;
    if (const ControlState* state = ControlOf(child)) {
        const SkinElement& e = state->element;
        const bool enabled = IsWindowEnabled(child) != FALSE;
        // An enabled child without a skin text colour keeps what the window's procedure chose. A
        // disabled child gets a colour in any case, the system's grey if the skin names none.
        const std::optional<Color> text =
            enabled ? e.text : std::optional<Color>(e.disabledText.value_or(Sys(COLOR_GRAYTEXT)));
        if (text)
            SetTextColor(dc, Ref(*text));
        // A push button's own face is the element's; around it shows the parent.
        if (state->kind != ControlKind::CommandButton && state->background) {
            // Dereferencing is allowed here: ApplyControl makes the brush only when the element
            // has a background. The text background is set to match, or the letters would stand in
            // boxes of another colour.
            SetBkColor(dc, Ref(*e.background));
            return reinterpret_cast<LRESULT>(state->background.brush());
        }
        if (parentPaints) {
            SetBkColor(dc, Ref(*parent.background));
            // The brush stays owned by the parent's state; the system uses it for this paint and
            // does not delete it.
            return reinterpret_cast<LRESULT>(parent.brush.brush());
        }
        return answer;
    }
    // Plain controls of the static kind (option buttons, plain labels) stand on the window's
    // background instead of a grey box, unless the window colours them itself.
    if (parentPaints && IsDefaultBrush(answer)) {
        const std::string cls = ClassName(child);
        // Only these classes are recoloured. The comparison ignores letter case, as Windows does
        // for class names.
        if (lstrcmpiA(cls.c_str(), "Button") == 0 || lstrcmpiA(cls.c_str(), "Static") == 0 ||
            lstrcmpiA(cls.c_str(), std::string(kSkinLabelClass).c_str()) == 0) {
            if (parent.text)
                SetTextColor(dc, Ref(*parent.text));
            SetBkColor(dc, Ref(*parent.background));
            return reinterpret_cast<LRESULT>(parent.brush.brush());
        }
    }
    return answer;
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR data) {
    // The pointer handed to Attach. It is valid until the WM_NCDESTROY case below deletes it.
    auto* state = reinterpret_cast<ParentState*>(data);
    try {
        switch (message) {
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                // Drawing requests for buttons without a skin state, for menus and for other
                // controls fall through to the window's own procedure.
                if (item && item->CtlType == ODT_BUTTON) {
                    const ControlState* button = ControlOf(item->hwndItem);
                    if (button && button->kind == ControlKind::CommandButton) {
                        DrawButton(*item, *button);
                        return TRUE;
                    }
                }
                break;
            }
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
                return ControlColor(window, message, wParam, lParam, *state);
            case WM_ERASEBKGND:
                if (state->paintsBackground && state->brush) {
                    RECT client;
                    GetClientRect(window, &client);
                    FillRect(reinterpret_cast<HDC>(wParam), &client, state->brush.brush());
                    // Nonzero tells the system that the background is done, so it does not erase
                    // again with the class brush.
                    return 1;
                }
                break;
            case WM_NCDESTROY:
                // The order matters: unhook, delete, then pass the message on with values that do
                // not come from the state. The window is not gone until its own procedure has seen
                // this message as well.
                Detach(window, ParentProc, kParentId);
                delete state;
                return DefSubclassProc(window, message, wParam, lParam);
            default:
                break;
        }
    } catch (...) {
        // Out of memory while painting: the window's own procedure answers instead.
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The brush and colours a parent gives a child of the static kind, as the child would ask.
HBRUSH AskParent(HWND child, HDC dc, UINT message = WM_CTLCOLORSTATIC) noexcept {
    // Starting colours for a parent that returns a brush without setting any. What the parent sets
    // stays in the DC on return, and PaintFrame and PaintLabel draw their text with it.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    HWND parent = GetParent(child);
    auto brush =
        parent
            ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(child)))
            : nullptr;
    // The result is never null, so callers can fill with it directly. It belongs to the parent or
    // the system and must not be deleted.
    return brush ? brush : GetSysColorBrush(COLOR_3DFACE);
}

// ---- push buttons ----------------------------------------------------------------------------

// A box with rounded corners, its outline inside `r`.
void RoundedBox(HDC dc, const RECT& r, Color border, std::optional<Color> face, int penWidth,
                int radius) noexcept {
    // PS_INSIDEFRAME keeps a thick outline within the rectangle instead of centring it on the
    // edge.
    GdiObject pen(CreatePen(PS_INSIDEFRAME, std::max(1, penWidth), Ref(border)));
    // Without a face colour the hollow brush leaves the inside untouched, as the focus ring and
    // the group box need: both are drawn round or over something already painted.
    HGDIOBJ brush = GetStockObject(NULL_BRUSH);
    if (face) {
        SetDCBrushColor(dc, Ref(*face));
        brush = GetStockObject(DC_BRUSH);
    }
    Selected selectPen(dc, pen.get());
    Selected selectBrush(dc, brush);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
}

// Two-tone edges for the raised and sunken borders.
void Edges(HDC dc, const RECT& r, Color topLeft, Color bottomRight, int width) noexcept {
    // The bottom and right strips come last, so the two corners they share with the top and left
    // strips take the bottomRight colour.
    Fill(dc, RECT{r.left, r.top, r.right, r.top + width}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + width, r.bottom}, topLeft);
    Fill(dc, RECT{r.left, r.bottom - width, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.right - width, r.top, r.right, r.bottom}, bottomRight);
}

void DrawButton(const DRAWITEMSTRUCT& item, const ControlState& state) {
    const SkinElement& e = state.element;
    // Draws one push button completely: parent background, face and border, focus mark, caption.
    // The parent's hook calls it for WM_DRAWITEM; the item's state bits say what Windows knows of
    // the button, and the control state adds hover, default and bold.
    const RECT rc = item.rcItem;
    Buffer buffer(item.hDC, rc);
    HDC dc = buffer.dc();
    // The parent's background goes down first because it shows in the corners outside the rounded
    // box.
    FillRect(dc, &rc, AskParent(item.hwndItem, dc, WM_CTLCOLORBTN));

    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    const bool hot = state.hot && !disabled;
    const Color base = e.background.value_or(Sys(COLOR_BTNFACE));
    const Color accent = e.accent.value_or(Sys(COLOR_HIGHLIGHT));
    Color face = base;
    // Being pressed wins over hovering, and a disabled button shows neither. Colours that the skin
    // leaves out are derived from the button's own background, so a skin with just `background`
    // still reacts to the mouse.
    if (!disabled && pressed) {
        face = e.pressedBackground.value_or(Mix(base, kBlack, 0.15));
    } else if (hot) {
        face = e.hoverBackground.value_or(Mix(base, accent, 0.12));
    }
    Color border = e.borderColor.value_or(Sys(COLOR_3DSHADOW));
    if (disabled) {
        // A disabled button fades its border halfway towards the face; otherwise the accent marks
        // the hovered, focused or default button.
        border = Mix(border, base, 0.5);
    } else if (hot || focused || state.isDefault) {
        border = accent;
    }
    // At least one pixel, so that the outline does not vanish at a small scale.
    const int pen = std::max(1, ScaleToDpi(1, state.dpi));
    const int radius = ScaleToDpi(6, state.dpi);
    switch (e.border.value_or(BorderStyle::Flat)) {
        case BorderStyle::None:
            Fill(dc, rc, face);
            break;
        case BorderStyle::Flat:
            RoundedBox(dc, rc, border, face, pen, radius);
            // The focused button gets a second ring, for the keyboard user.
            if (focused && !(item.itemState & ODS_NOFOCUSRECT) && !disabled) {
                // The ring lies just inside the outline: one pen width in on each side, with the
                // corner radius reduced by the same amount so that the curves run parallel.
                const RECT inner{rc.left + pen, rc.top + pen, rc.right - pen, rc.bottom - pen};
                RoundedBox(dc, inner, accent, std::nullopt, std::max(1, pen / 2),
                           std::max(0, radius - pen));
            }
            break;
        case BorderStyle::Raised:
        case BorderStyle::Sunken: {
            Fill(dc, rc, face);
            // Pressing turns the edges round. A raised button looks sunken while it is pressed,
            // and one that is sunken by style looks raised.
            const bool sunken = pressed != (e.border == BorderStyle::Sunken);
            const Color light = Mix(border, kWhite, 0.75);
            Edges(dc, rc, sunken ? border : light, sunken ? light : border, pen);
            if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
                // Three pen widths in, clear of the light and dark edges.
                RECT ring{rc.left + 3 * pen, rc.top + 3 * pen, rc.right - 3 * pen,
                          rc.bottom - 3 * pen};
                DrawFocusRect(dc, &ring);
            }
            break;
        }
    }

    const std::string text = WindowText(item.hwndItem);
    Color ink = e.text.value_or(Sys(COLOR_BTNTEXT));
    if (disabled) {
        ink = e.disabledText.value_or(Sys(COLOR_GRAYTEXT));
    } else if (hot && e.hoverText) {
        ink = *e.hoverText;
    }
    // SetButtonBold just flips state.bold; the choice takes effect here. If the bold font could
    // not be made, the normal one is used.
    Selected font(dc, state.bold && state.boldFont ? state.boldFont.get() : state.font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(ink));
    RECT textRect{rc.left + pen * 2, rc.top, rc.right - pen * 2, rc.bottom};
    // A pressed caption moves down by one pixel at the usual pen width of 1, since pen / 2 is then
    // 0 and the minimum applies.
    if (pressed)
        OffsetRect(&textRect, 0, std::max(1, pen / 2));
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    // Windows sets this bit while the keyboard cues are hidden; the "&" is then removed without
    // underlining the letter.
    if (item.itemState & ODS_NOACCEL)
        flags |= DT_HIDEPREFIX;
    DrawTextIn(dc, text, textRect, flags);
}

// ---- frames (group boxes) and status bars --------------------------------------------------

void PaintFrame(HWND window, HDC dc, const ControlState& state) {
    const SkinElement& e = state.element;
    RECT rc;
    GetClientRect(window, &rc);
    // Besides the brush, this leaves the caption's colour in the DC, put there by ControlColor in
    // the parent's hook. It is read at once, before other drawing can change it.
    HBRUSH behind = AskParent(window, dc);
    const COLORREF ink = GetTextColor(dc);
    Selected font(dc, state.font.get());
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    const int pen = std::max(1, ScaleToDpi(1, state.dpi));
    // The box starts half a line down, so its top edge runs through the middle of the caption.
    // With a text height of 13 that is 6 pixels below the top.
    const RECT box{rc.left, rc.top + metrics.tmHeight / 2, rc.right, rc.bottom};
    const Color border = e.borderColor.value_or(Sys(COLOR_3DSHADOW));
    switch (e.border.value_or(BorderStyle::Flat)) {
        case BorderStyle::None:
            break;
        case BorderStyle::Flat:
            RoundedBox(dc, box, border, std::nullopt, pen, ScaleToDpi(6, state.dpi));
            break;
        case BorderStyle::Raised:
        case BorderStyle::Sunken: {
            // Etched: a dark and a light line, one pixel apart.
            const Color light = Mix(border, kWhite, 0.8);
            const bool sunken = e.border == BorderStyle::Sunken;
            const RECT outer{box.left, box.top, box.right - pen, box.bottom - pen};
            const RECT inner{box.left + pen, box.top + pen, box.right, box.bottom};
            // The light line goes first and the dark one over it. For a sunken frame the dark line
            // is the outer one; for a raised frame the two change places.
            RoundedBox(dc, sunken ? inner : outer, light, std::nullopt, pen, 0);
            RoundedBox(dc, sunken ? outer : inner, border, std::nullopt, pen, 0);
            break;
        }
    }
    const std::string text = WindowText(window);
    if (text.empty())
        return;
    const int pad = ScaleToDpi(4, state.dpi);
    UINT flags = DT_SINGLELINE | DT_LEFT | DT_TOP;
    if (HidesAccelerators(window))
        flags |= DT_HIDEPREFIX;
    RECT measure{0, 0, 0, 0};
    DrawTextIn(dc, text, measure, flags | DT_CALCRECT);
    const int left = rc.left + ScaleToDpi(8, state.dpi);
    // Room for the caption with a margin on both sides, kept within the frame. At 96 dpi a 40
    // pixel caption gives a label from 8 to 8 + 40 + 2 * 4 = 56, and its text starts at 12.
    RECT label{left, rc.top, std::min<LONG>(rc.right - pad, left + measure.right + 2 * pad),
               rc.top + metrics.tmHeight};
    // Wipes the piece of the top edge behind the caption with the parent's brush. It has to come
    // after the border and before the text.
    FillRect(dc, &label, behind);
    label.left += pad;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextIn(dc, text, label, flags | DT_END_ELLIPSIS);
}

std::vector<std::string> SplitTabs(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        // Status bar texts use tabs for alignment: text before the first is left-aligned, after it
        // centred, after the second right-aligned. Further tabs stay in the last piece, so
        // "a\tb\tc\td" gives "a", "b" and "c\td", and there are never more than three pieces.
        if (c == '\t' && parts.size() < 3) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// True when the bar shows something only its own painting knows (simple mode, owner-drawn
// parts); it then paints itself.
bool StatusBarPaintsItself(HWND window) noexcept {
    if (SendMessageA(window, SB_ISSIMPLE, 0, 0))
        return true;
    const auto count = static_cast<int>(SendMessageA(window, SB_GETPARTS, 0, 0));
    for (int i = 0; i < count && i < 256; ++i) {
        // The low word of the answer is the text's length, the high word its drawing type.
        // Owner-drawn parts are known to the program behind the bar, so one of them is enough to
        // leave the painting alone.
        const LRESULT info = SendMessageA(window, SB_GETTEXTLENGTHA, static_cast<WPARAM>(i), 0);
        if (HIWORD(info) & SBT_OWNERDRAW)
            return true;
    }
    return false;
}

void PaintStatusBar(HWND window, HDC target, const ControlState& state) {
    // With a count of 0 the message just returns the number of parts; the second call below fills
    // in their right edges. The clamp guards the buffer size against a negative or huge answer.
    const int count = static_cast<int>(SendMessageA(window, SB_GETPARTS, 0, 0));
    std::vector<int> rights(static_cast<std::size_t>(std::clamp(count, 0, 256)));
    if (!rights.empty()) {
        SendMessageA(window, SB_GETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    }
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rights.size(); ++i) {
        const LRESULT info = SendMessageA(window, SB_GETTEXTLENGTHA, i, 0);
        // The message writes a terminating null as well, hence the extra byte.
        std::string text(static_cast<std::size_t>(LOWORD(info)) + 1, '\0');
        SendMessageA(window, SB_GETTEXTA, i, reinterpret_cast<LPARAM>(text.data()));
        // Cuts at the first null or at the announced length, whichever comes first, so the padding
        // does not get drawn.
        text.resize(std::min<std::size_t>(LOWORD(info), text.find('\0')));
        texts.push_back(std::move(text));
    }

    const SkinElement& e = state.element;
    RECT rc;
    GetClientRect(window, &rc);
    Buffer buffer(target, rc);
    HDC dc = buffer.dc();
    const Color background = e.background.value_or(Sys(COLOR_BTNFACE));
    const Color border = e.borderColor.value_or(Sys(COLOR_3DSHADOW));
    const Color ink = e.text.value_or(Sys(COLOR_BTNTEXT));
    const int pen = std::max(1, ScaleToDpi(1, state.dpi));
    Fill(dc, rc, background);
    Fill(dc, RECT{rc.left, rc.top, rc.right, rc.top + pen}, border);

    Selected font(dc, state.font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(ink));
    const int pad = ScaleToDpi(6, state.dpi);
    const int gap = ScaleToDpi(4, state.dpi);
    int left = rc.left;
    for (std::size_t i = 0; i < rights.size(); ++i) {
        // A right edge of -1 means that the part reaches to the end of the bar. Other edges are
        // held inside the client area, as the window may be narrower than its parts.
        const int right = rights[i] < 0 ? rc.right : std::min<int>(rights[i], rc.right);
        if (i > 0)
            Fill(dc, RECT{left, rc.top + gap, left + pen, rc.bottom - gap}, border);
        RECT part{left + pad, rc.top + pen, right - pad, rc.bottom};
        const std::vector<std::string> pieces = SplitTabs(texts[i]);
        static constexpr UINT kAlign[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        // Indexing kAlign by piece is in range because SplitTabs returns at most three. All pieces
        // are drawn into the same rectangle and differ in alignment alone.
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            DrawTextIn(dc, pieces[p], part,
                       kAlign[p] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        left = right;
    }
    if (GetWindowLongA(window, GWL_STYLE) & SBARS_SIZEGRIP) {
        // Six dots in a corner triangle.
        const int dot = std::max(2, ScaleToDpi(2, state.dpi));
        const int step = dot * 2;
        const Color grip = Mix(ink, background, 0.55);
        for (int row = 0; row < 3; ++row) {
            // Row 0 is the top one and has a single dot, row 2 has three, and all start at the
            // right edge. With dots of 2 pixels the step is 4: row 0 lies at right - 4, bottom -
            // 12, and the last dot of row 2 at right - 12, bottom - 4.
            for (int col = 0; col <= row; ++col) {
                const int x = rc.right - step * (col + 1);
                const int y = rc.bottom - step * (3 - row);
                Fill(dc, RECT{x, y, x + dot, y + dot}, grip);
            }
        }
    }
}

void PaintControl(HWND window, const ControlState& state, HDC given) {
    PAINTSTRUCT ps{};
    // A DC that came with the message is painted on as it is. Otherwise BeginPaint supplies one
    // and marks the window as painted, and the matching EndPaint below runs in that case alone.
    HDC dc = given ? given : BeginPaint(window, &ps);
    if (!dc)
        return;
    if (state.kind == ControlKind::Frame) {
        PaintFrame(window, dc, state);
    } else {
        PaintStatusBar(window, dc, state);
    }
    if (!given)
        EndPaint(window, &ps);
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR data) {
    // Handles the messages of a skinned control. Push buttons need mouse tracking and a memory of
    // being the default, while frames and status bars are painted here; a check box passes nearly
    // everything on and gets its colours through the parent's hook.
    auto* state = reinterpret_cast<ControlState*>(data);
    try {
        const bool button = state->kind == ControlKind::CommandButton;
        switch (message) {
            case WM_NCDESTROY:
                Detach(window, ControlProc, kControlId);
                delete state;
                return DefSubclassProc(window, message, wParam, lParam);
            case WM_MOUSEMOVE:
                if (button && !state->hot) {
                    state->hot = true;
                    // The system reports the mouse leaving once per request, so a new request is
                    // made on each entry; `hot` keeps the moves in between from asking again.
                    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                    state->tracking = TrackMouseEvent(&track) != FALSE;
                    InvalidateRect(window, nullptr, FALSE);
                }
                break;
            case WM_MOUSELEAVE:
                state->tracking = false;
                if (button && state->hot) {
                    state->hot = false;
                    InvalidateRect(window, nullptr, FALSE);
                }
                break;
            case WM_LBUTTONDBLCLK:
                // An owner-drawn button turns a quick second click into a double-click
                // notification; a push button clicks twice.
                if (button && !state->notify) {
                    // Passing the second click on as a plain press makes two quick clicks press
                    // the button twice. With BS_NOTIFY set, the message goes through unchanged.
                    return DefSubclassProc(window, WM_LBUTTONDOWN, wParam, lParam);
                }
                break;
            case BM_SETSTYLE:
                // The dialog manager moves the default between push buttons; it stays
                // owner-drawn and remembers being the default.
                if (button) {
                    const auto type = static_cast<DWORD>(wParam & 0x0F);
                    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                        state->isDefault = type == BS_DEFPUSHBUTTON;
                        // The altered wParam is what DefSubclassProc receives at the end. Without
                        // this the base control would drop its owner-drawn type and paint itself.
                        // The low four bits hold the button type; the other style bits are kept.
                        wParam = (wParam & ~WPARAM{0x0F}) | BS_OWNERDRAW;
                        InvalidateRect(window, nullptr, FALSE);
                    }
                }
                break;
            case WM_GETDLGCODE:
                if (button) {
                    LRESULT code = DefSubclassProc(window, message, wParam, lParam);
                    // An owner-drawn button does not report itself as a push button that can be
                    // the default. One of the two flags is put in its place, so that the dialog
                    // manager goes on moving the default to and from it.
                    code &= ~static_cast<LRESULT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
                    return code | (state->isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
                }
                break;
            case WM_ERASEBKGND:
                if (button)
                    return 1;
                if (state->kind == ControlKind::StatusBar && !StatusBarPaintsItself(window)) {
                    return 1;
                }
                break;
            case WM_PAINT:
            case WM_PRINTCLIENT:
                if (state->kind == ControlKind::Frame ||
                    (state->kind == ControlKind::StatusBar && !StatusBarPaintsItself(window))) {
                    // wParam is the DC for WM_PRINTCLIENT and normally 0 for WM_PAINT, which makes
                    // PaintControl call BeginPaint.
                    PaintControl(window, *state, reinterpret_cast<HDC>(wParam));
                    return 0;
                }
                break;
            case WM_SETTEXT:
            case WM_SETFONT:
            case WM_ENABLE:
            case WM_UPDATEUISTATE:
                if (state->kind == ControlKind::Frame) {
                    // A group box is transparent: what stood under its old caption must be
                    // painted again by the parent.
                    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                    RECT r;
                    GetWindowRect(window, &r);
                    HWND parent = GetParent(window);
                    // Turns the frame's screen rectangle into the parent's client coordinates,
                    // which RedrawWindow expects. The count of 2 treats the RECT as its two corner
                    // points.
                    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
                    RedrawWindow(parent, &r, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    return result;
                }
                if (state->kind == ControlKind::StatusBar) {
                    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                    // These messages can change text, font or colours in any part, and painting
                    // works on the whole bar, so all of it is invalidated after the control has
                    // stored the new value.
                    InvalidateRect(window, nullptr, FALSE);
                    return result;
                }
                break;
            default:
                break;
        }
    } catch (...) {
        // Out of memory while painting: the control's own procedure answers.
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// ---- skinned labels --------------------------------------------------------------------------

struct LabelData {
    HFONT font = nullptr;  // set with WM_SETFONT; not owned
};

void PaintLabel(HWND window, HDC target) {
    RECT rc;
    GetClientRect(window, &rc);
    Buffer buffer(target, rc);
    HDC dc = buffer.dc();
    // Also sets the DC's text colour through the parent. For a skinned label, and for an enabled
    // plain one, no other colour is set before the text is drawn.
    FillRect(dc, &rc, AskParent(window, dc));

    const ControlState* state = ControlOf(window);
    const auto* data = reinterpret_cast<const LabelData*>(GetWindowLongPtrA(window, 0));
    const std::string text = WindowText(window);
    const bool enabled = IsWindowEnabled(window) != FALSE;
    if (text.empty()) {
        // A skinned label without text is a marker, as on the cleaner windows.
        if (state && state->element.accent && enabled) {
            // A circle in the middle of the label, one sixth of the shorter side away from its
            // edge. A label of 20 by 12 gives side 12, inset 2 and size 8, placed at x = 4 + 2 = 6
            // and y = 0 + 2 = 2.
            const int side = std::min(rc.right - rc.left, rc.bottom - rc.top);
            const int inset = std::max(1, side / 6);
            const int x = rc.left + (rc.right - rc.left - side) / 2 + inset;
            const int y = rc.top + (rc.bottom - rc.top - side) / 2 + inset;
            const int size = side - 2 * inset;
            SetDCBrushColor(dc, Ref(*state->element.accent));
            SetDCPenColor(dc, Ref(*state->element.accent));
            Selected brush(dc, GetStockObject(DC_BRUSH));
            Selected pen(dc, GetStockObject(DC_PEN));
            Ellipse(dc, x, y, x + size, y + size);
        }
        return;
    }
    // The skin's font wins over one set with WM_SETFONT, and the system's GUI font serves a label
    // that has neither.
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    if (state) {
        font = state->bold && state->boldFont ? state->boldFont.get() : state->font.get();
    } else if (data && data->font) {
        font = data->font;
    }
    // A skinned label already has its disabled colour from ControlColor, so the grey is for plain
    // labels alone.
    if (!enabled && !state)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    Selected selectFont(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    // The low two bits of the style select the alignment; values other than centre and right fall
    // back to left.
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
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    if (style & kLabelVCenter) {
        // Vertical centring works in DrawText for a single line only, so this style rules out
        // wrapping.
        flags |= DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    } else if (rc.bottom - rc.top >= 2 * metrics.tmHeight) {
        // Wraps when at least two full lines fit. With a text height of 13, a label of 26 pixels
        // wraps and one of 25 stays on one line.
        flags |= DT_WORDBREAK;
    }
    // A label one line high keeps its text on that line: wrapped, the rest would be cut off
    // below the label instead of at its end.
    DrawTextIn(dc, text, rc, flags);
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        // The extra window bytes start as zero, so `data` is null for messages that come before
        // WM_NCCREATE. The cases below that use it test for that.
        auto* data = reinterpret_cast<LabelData*>(GetWindowLongPtrA(window, 0));
        switch (message) {
            case WM_NCCREATE:
                data = new LabelData;
                SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(data));
                break;
            case WM_NCDESTROY:
                // Deleting null is harmless, so this also holds when creation failed early. The
                // slot is cleared so that later messages do not meet a dead pointer.
                delete data;
                SetWindowLongPtrA(window, 0, 0);
                break;
            case WM_SETFONT:
                // The label stores the handle without owning it: whoever sent the font must keep
                // it alive while the label uses it.
                if (data)
                    data->font = reinterpret_cast<HFONT>(wParam);
                // The low word of lParam is the sender's wish for an immediate redraw.
                if (LOWORD(lParam))
                    InvalidateRect(window, nullptr, FALSE);
                return 0;
            case WM_GETFONT:
                return reinterpret_cast<LRESULT>(data ? data->font : nullptr);
            case WM_SETTEXT: {
                const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
                InvalidateRect(window, nullptr, FALSE);
                return result;
            }
            case WM_ENABLE:
            case WM_SIZE:
                InvalidateRect(window, nullptr, FALSE);
                return 0;
            case WM_ERASEBKGND:
                // PaintLabel fills its whole area itself, through a buffer, so there is nothing to
                // erase.
                return 1;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                if (HDC dc = BeginPaint(window, &ps)) {
                    PaintLabel(window, dc);
                    EndPaint(window, &ps);
                }
                return 0;
            }
            case WM_PRINTCLIENT:
                // wParam is the DC to draw on; BeginPaint must not be used for this message.
                PaintLabel(window, reinterpret_cast<HDC>(wParam));
                return 0;
            case WM_GETDLGCODE:
                return DLGC_STATIC;
            default:
                break;
        }
    } catch (...) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- window chrome ---------------------------------------------------------------------------

struct ChromeState {
    // A copy of the element, so the chrome does not depend on the skin's list after ApplyChrome
    // has run.
    SkinElement element;
    // Held weakly: the chrome does not keep the listeners alive, and when they are gone the lock
    // fails and the skin buttons disappear from the layout.
    std::weak_ptr<const ElementEvents> events;
    int dpi = kBaseDpi;
    GdiObject titleFont;
    GdiObject textFont;   // skin button captions and the menu bar
    GdiObject glyphFont;  // the "?" and "i" glyphs
    bool active = true;
    int hot = -1;      // index into the layout's buttons
    // Set on button down, cleared on release or when the mouse leaves the buttons. -1 means that
    // no press is under way, for this and the other indexes.
    int pressed = -1;  // index into the layout's buttons
    int hotMenu = -1;  // index of a menu bar item
    // Position of the item whose popup is showing; it stays lit while the mouse is inside the
    // popup.
    int openMenu = -1;
    // True while a leave request is pending, so that SetHot does not repeat it on each change.
    bool tracking = false;
    int menuBarHeight = 0;  // for the font, should the window have a menu
};

LRESULT CALLBACK ChromeProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

ChromeState* ChromeOf(HWND window) noexcept {
    return StateOf<ChromeState>(window, kChromeId);
}

HICON WindowIcon(HWND window) noexcept {
    // Small icons are preferred and the window's own answer goes before its class's. The big icon
    // comes last, as it has to be scaled down. The handle stays with the window or its class and
    // must not be destroyed.
    auto icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_SMALL2, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICONSM));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON));
    return icon;
}

int MenuBarHeight(HFONT font, int dpi) noexcept {
    TEXTMETRICA metrics{};
    if (HDC dc = GetDC(nullptr)) {
        {
            // The inner braces put the old font back before the DC is released.
            Selected select(dc, font);
            GetTextMetricsA(dc, &metrics);
        }
        ReleaseDC(nullptr, dc);
    }
    // Text height plus 10 pixels at 96 dpi for the space around it: a font 13 high gives a strip
    // of 23.
    return metrics.tmHeight + ScaleToDpi(10, dpi);
}

// Works out the chrome anew from the window's present size, styles, icon and menu. Nothing is
// cached, so a change to one of these shows at the next call. Button indexes kept in the state
// refer to the order of this layout's buttons.
ChromeLayout LayoutOf(HWND window, const ChromeState& state) {
    RECT r;
    GetWindowRect(window, &r);
    const auto style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    ChromeOptions options;
    options.dpi = state.dpi;
    // The style bits still answer this after the caption is gone, because ApplyChrome leaves
    // WS_SYSMENU and WS_MINIMIZEBOX alone.
    options.closeBox = (style & WS_SYSMENU) != 0;
    options.minimizeBox = (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX);
    options.icon = WindowIcon(window) != nullptr;
    const auto events = state.events.lock();
    // Without a listener a click would have no effect, so the buttons are then not laid out at
    // all.
    options.skinButtons = events && events->listening();
    options.menuBarHeight = GetMenu(window) ? state.menuBarHeight : 0;
    return LayoutChrome(state.element, r.right - r.left, r.bottom - r.top, options);
}

// The top-level items of the window's menu bar, where the strip shows them.
struct MenuBarItem {
    // Position in the menu itself, not in the vector: separators are skipped here, so the two can
    // differ.
    int index = 0;
    std::string text;
    RECT place{};
    bool enabled = true;
};

std::vector<MenuBarItem> MenuBarItems(HWND window, const ChromeState& state,
                                      const ChromeLayout& layout, HDC dc) {
    std::vector<MenuBarItem> items;
    HMENU menu = GetMenu(window);
    if (!menu || layout.menuBar.height <= 0)
        return items;
    // The widths are measured with this font, whatever DC the caller brings. Painting, hit testing
    // and opening a popup therefore all get the same places.
    Selected font(dc, state.textFont.get());
    const int pad = ScaleToDpi(9, state.dpi);
    int x = layout.menuBar.left + ScaleToDpi(4, state.dpi);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && i < 64; ++i) {
        char text[128] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        // One less than the buffer, which starts zeroed, so a long text is cut off and still ends
        // in a null.
        info.cch = sizeof text - 1;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR)
            continue;
        MenuBarItem item;
        item.index = i;
        item.text = text;
        item.enabled = !(info.fState & MFS_DISABLED);
        RECT measure{0, 0, 0, 0};
        DrawTextIn(dc, item.text, measure, DT_SINGLELINE | DT_CALCRECT);
        // At 96 dpi the margin is 9 on each side. With the strip starting at 1 the first item
        // begins at 5; a text 30 wide makes it end at 5 + 30 + 18 = 53, where the next one begins.
        item.place =
            RECT{x, layout.menuBar.top, x + measure.right + 2 * pad, layout.menuBar.bottom()};
        // The first item that does not fit ends the list. It and those after it are neither drawn
        // nor clickable, and OpenMenu does not find them.
        if (item.place.right > layout.menuBar.right())
            break;
        x = item.place.right;
        items.push_back(std::move(item));
    }
    return items;
}

struct ChromeColors {
    Color band, band2, text, inactiveText, hover, pressed, closeHover, border;
    Color menuBar, menuHover, menuText;
};

ChromeColors ColorsOf(const SkinElement& e) noexcept {
    // Fills in what the skin leaves out. The order counts: the later defaults are mixed from the
    // band and text colours settled above them, so a skin that sets just `titlebackground` gets
    // matching hover, pressed and inactive shades.
    ChromeColors c{};
    c.band = e.titleBackground.value_or(Sys(COLOR_ACTIVECAPTION));
    c.band2 = e.titleBackground2.value_or(c.band);
    c.text = e.titleText.value_or(Sys(COLOR_CAPTIONTEXT));
    c.inactiveText = e.titleInactiveText.value_or(Mix(c.text, c.band, 0.45));
    c.hover = e.titleButtonHover.value_or(Mix(c.band, kWhite, 0.15));
    c.pressed = e.titleButtonPressed.value_or(Mix(c.band, kBlack, 0.25));
    c.closeHover = e.closeHover.value_or(Color{0xD2, 0x40, 0x3A});
    c.border = e.borderColor.value_or(Sys(COLOR_WINDOWFRAME));
    const Color client = e.background.value_or(Sys(COLOR_BTNFACE));
    c.menuBar = Mix(client, c.band, 0.05);
    c.menuHover = e.hoverBackground.value_or(Mix(client, c.band, 0.16));
    c.menuText = e.text.value_or(Sys(COLOR_MENUTEXT));
    return c;
}

void DrawGlyph(HDC dc, const RECT& r, Glyph glyph, Color ink, const ChromeState& state) {
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const int half = ScaleToDpi(5, state.dpi);
    const int width = std::max(1, ScaleToDpi(1, state.dpi));
    switch (glyph) {
        case Glyph::Close: {
            GdiObject pen = MakePen(ink, width);
            Selected select(dc, pen.get());
            // LineTo leaves out its end point, hence the extra 1. With a half size of 5 and the
            // centre at 20, the stroke covers 15 to 25, which is 11 pixels, and the crossing one
            // does the same from the other side.
            MoveToEx(dc, cx - half, cy - half, nullptr);
            LineTo(dc, cx + half + 1, cy + half + 1);
            MoveToEx(dc, cx + half, cy - half, nullptr);
            LineTo(dc, cx - half - 1, cy + half + 1);
            break;
        }
        case Glyph::Minimize:
            Fill(dc, RECT{cx - half, cy, cx + half + 1, cy + width}, ink);
            break;
        case Glyph::Help:
        case Glyph::Info: {
            Selected font(dc, state.glyphFont.get());
            SetTextColor(dc, Ref(ink));
            // A copy, since DrawTextIn takes a rectangle it may change.
            RECT box = r;
            DrawTextIn(dc, glyph == Glyph::Help ? "?" : "i", box,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            break;
        }
        case Glyph::None:
            break;
    }
}

void PaintChrome(HWND window, ChromeState& state) {
    // A minimized window shows no band, and its rectangle is not one to lay out.
    if (IsIconic(window))
        return;
    // Draws everything outside the client area: border, band with its buttons, and menu strip. It
    // runs on WM_NCPAINT and is also called directly whenever the state changes, so it paints at
    // once and does not wait for a paint message.
    const ChromeLayout layout = LayoutOf(window, state);
    RECT outer;
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // This DC covers the whole window with its origin at the outer top left corner, the same
    // coordinates the layout uses.
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    // Cuts the client area out, so that nothing here can draw over the window's controls.
    ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right(),
                    layout.client.bottom());
    const ChromeColors colors = ColorsOf(state.element);

    // The border all round.
    const int b = layout.border;
    if (b > 0) {
        const RECT all{0, 0, width, height};
        switch (state.element.border.value_or(BorderStyle::Flat)) {
            case BorderStyle::Raised:
                Edges(dc, all, Mix(colors.border, kWhite, 0.6), colors.border, b);
                break;
            case BorderStyle::Sunken:
                Edges(dc, all, colors.border, Mix(colors.border, kWhite, 0.6), b);
                break;
            default:
                Edges(dc, all, colors.border, colors.border, b);
                break;
        }
    }

    // The band, painted off screen.
    {
        const RECT band = ToRect(layout.band);
        Buffer buffer(dc, band);
        HDC bd = buffer.dc();
        const int rows = std::max(1, layout.band.height);
        for (int y = 0; y < rows; ++y) {
            // Dividing by rows - 1 makes the last row exactly the second colour: 5 rows give 0,
            // 0.25, 0.5, 0.75 and 1. A single row takes 0, which avoids dividing by zero.
            const double t = rows > 1 ? static_cast<double>(y) / (rows - 1) : 0.0;
            Fill(bd, RECT{band.left, band.top + y, band.right, band.top + y + 1},
                 Mix(colors.band, colors.band2, t));
        }
        SetBkMode(bd, TRANSPARENT);
        const Color ink = state.active ? colors.text : colors.inactiveText;

        if (layout.icon.width > 0) {
            DrawIconEx(bd, layout.icon.left, layout.icon.top, WindowIcon(window), layout.icon.width,
                       layout.icon.height, 0, nullptr, DI_NORMAL);
        }
        {
            Selected font(bd, state.titleFont.get());
            SetTextColor(bd, Ref(ink));
            RECT title = ToRect(layout.title);
            DrawTextIn(bd, WindowText(window), title,
                       DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        }
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const ChromeButton& button = layout.buttons[i];
            const bool hot = state.hot == static_cast<int>(i);
            // A pressed button looks pressed only while the mouse is on it, which shows that a
            // release elsewhere will not count.
            const bool down = hot && state.pressed == static_cast<int>(i);
            const RECT place = ToRect(button.place);
            Color glyphInk = ink;
            if (button.part == ChromePart::SkinButton) {
                const int pen = std::max(1, ScaleToDpi(1, state.dpi));
                // The outline is the text colour blended into the band, and less of the band is
                // mixed in while hovering, so it stands out more.
                const Color outline = Mix(ink, colors.band, hot ? 0.3 : 0.6);
                std::optional<Color> face;
                if (down) {
                    face = colors.pressed;
                } else if (hot) {
                    face = colors.hover;
                }
                RoundedBox(bd, place, outline, face, pen, ScaleToDpi(6, state.dpi));
                if (button.glyph == Glyph::None) {
                    Selected font(bd, state.textFont.get());
                    SetTextColor(bd, Ref(ink));
                    RECT text = place;
                    DrawTextIn(bd, button.caption, text,
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                    // The caption takes the place of a glyph, so DrawGlyph is skipped.
                    continue;
                }
            } else if (button.part == ChromePart::Close && hot) {
                Fill(bd, place, down ? Mix(colors.closeHover, kBlack, 0.2) : colors.closeHover);
                glyphInk = kWhite;
            } else if (hot) {
                Fill(bd, place, down ? colors.pressed : colors.hover);
            }
            DrawGlyph(bd, place, button.glyph, glyphInk, state);
        }
    }

    // The menu bar strip.
    if (layout.menuBar.height > 0) {
        const RECT strip = ToRect(layout.menuBar);
        Buffer buffer(dc, strip);
        HDC md = buffer.dc();
        Fill(md, strip, colors.menuBar);
        Fill(md,
             RECT{strip.left, strip.bottom - std::max(1, ScaleToDpi(1, state.dpi)), strip.right,
                  strip.bottom},
             Mix(colors.menuBar, colors.border, 0.25));
        const std::vector<MenuBarItem> items = MenuBarItems(window, state, layout, md);
        Selected font(md, state.textFont.get());
        SetBkMode(md, TRANSPARENT);
        const bool hidePrefix = HidesAccelerators(window);
        for (const MenuBarItem& item : items) {
            // While its popup is open the item stays lit although the mouse has left the strip.
            const bool lit =
                item.enabled && (state.hotMenu == item.index || state.openMenu == item.index);
            if (lit)
                Fill(md, item.place, colors.menuHover);
            SetTextColor(md, Ref(item.enabled ? colors.menuText : Sys(COLOR_GRAYTEXT)));
            RECT text = item.place;
            DrawTextIn(md, item.text, text,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | (hidePrefix ? DT_HIDEPREFIX : 0u));
        }
    }
    ReleaseDC(window, dc);
}

POINT WindowPoint(HWND window, LPARAM screen) noexcept {
    RECT r;
    GetWindowRect(window, &r);
    // From screen to window coordinates, which match the layout. The macros read the halves as
    // signed, as a monitor left of the main one has negative positions: the point (-100, 50) in a
    // window at (-300, 20) becomes (200, 30).
    return POINT{GET_X_LPARAM(screen) - r.left, GET_Y_LPARAM(screen) - r.top};
}

int MenuItemAt(HWND window, const ChromeState& state, const ChromeLayout& layout, POINT p) {
    HDC dc = GetDC(window);
    if (!dc)
        return -1;
    // Measured again with the same font as in painting, so the hit areas are those on the screen.
    const std::vector<MenuBarItem> items = MenuBarItems(window, state, layout, dc);
    ReleaseDC(window, dc);
    for (const MenuBarItem& item : items) {
        // A disabled item counts as no item: it neither lights up nor opens.
        if (item.enabled && PtInRect(&item.place, p))
            return item.index;
    }
    return -1;
}

// Opens the popup of a menu bar item below it; its commands reach the window as they would
// from the window's own menu bar.
void OpenMenu(HWND window, ChromeState& state, int index) {
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    const ChromeLayout layout = LayoutOf(window, state);
    HDC dc = GetDC(window);
    if (!dc)
        return;
    const std::vector<MenuBarItem> items = MenuBarItems(window, state, layout, dc);
    ReleaseDC(window, dc);
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const MenuBarItem& i) { return i.index == index; });
    // The item can be missing here though the menu has it, when it did not fit on the strip and a
    // mnemonic asked for it.
    if (item == items.end() || !item->enabled)
        return;
    RECT outer;
    GetWindowRect(window, &outer);
    RECT place = item->place;
    // Popup menus are placed in screen coordinates, while the item's place is relative to the
    // window.
    OffsetRect(&place, outer.left, outer.top);
    HMENU popup = GetSubMenu(menu, index);
    if (!popup) {
        // An item without a popup is a command by itself. It is posted as the menu bar would send
        // it; the id -1 means that the item has no command.
        const UINT id = GetMenuItemID(menu, index);
        if (id != static_cast<UINT>(-1))
            PostMessageA(window, WM_COMMAND, id, 0);
        return;
    }
    // Set and painted before the next call, because TrackPopupMenuEx does not return until the
    // popup closes.
    state.openMenu = index;
    state.hotMenu = -1;
    PaintChrome(window, state);
    // Names the item as an area the popup must not cover, so near the bottom of the screen it
    // opens above the item.
    TPMPARAMS exclude{sizeof exclude, place};
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_VERTICAL,
                     place.left, place.bottom, window, &exclude);
    // The window may have gone while the menu was open.
    if (ChromeState* still = ChromeOf(window)) {
        // The state is looked up again by its window property, which Detach removes. The `state`
        // reference may be dead by now and is not used any more.
        still->openMenu = -1;
        PaintChrome(window, *still);
    }
}

char LowerAnsi(char c) noexcept {
    // Converts one byte by the system's rules for the ANSI code page, so mnemonics beyond plain
    // ASCII match too.
    CharLowerBuffA(&c, 1);
    return c;
}

// The menu bar item whose "&" mnemonic is this key, or -1.
int MenuItemForKey(HWND window, char key) {
    HMENU menu = GetMenu(window);
    if (!menu)
        return -1;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        if (GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION) <= 0) {
            continue;
        }
        const std::string_view s(text);
        // A doubled "&" stands for a literal one and is stepped over as a pair. In "Save && &Exit"
        // the search meets the pair at 5, goes on from 7 and finds the mnemonic E after the "&" at
        // 8.
        for (std::size_t at = s.find('&'); at != std::string_view::npos && at + 1 < s.size();
             at = s.find('&', at + 2)) {
            if (s[at + 1] == '&')
                continue;
            if (LowerAnsi(s[at + 1]) == LowerAnsi(key))
                return i;
            // Only the first real mnemonic of an item counts.
            break;
        }
    }
    return -1;
}

void SetHot(HWND window, ChromeState& state, int hot, int hotMenu) {
    // Mouse moves come in a stream; without this test each one would repaint the band.
    if (state.hot == hot && state.hotMenu == hotMenu)
        return;
    state.hot = hot;
    state.hotMenu = hotMenu;
    // Leaving the buttons gives up a press that was under way. Moving straight to another button
    // keeps it, and the release then finds that the buttons differ.
    if (hot < 0)
        state.pressed = -1;
    if (!state.tracking && (hot >= 0 || hotMenu >= 0)) {
        // TME_NONCLIENT is needed because band and strip lie outside the client area, where the
        // ordinary leave message does not apply.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, window, 0};
        state.tracking = TrackMouseEvent(&track) != FALSE;
    }
    PaintChrome(window, state);
}

LRESULT CALLBACK ChromeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR data) {
    auto* state = reinterpret_cast<ChromeState*>(data);
    try {
        switch (message) {
            case WM_NCCALCSIZE: {
                // With wParam set the message carries a structure whose first rectangle is the
                // proposed window; otherwise it carries a bare RECT. Either way that rectangle is
                // shrunk in place to the client area.
                auto* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                 : reinterpret_cast<RECT*>(lParam);
                const ChromeLayout layout = LayoutOf(window, *state);
                const int top = layout.client.top;
                const int b = layout.border;
                r->left += b;
                // Keeps the rectangle from turning inside out in a tiny window. With a border of
                // 1, edges at 100 and 101 become 101 and 101, an empty width.
                r->right = std::max(r->left, r->right - b);
                r->top += top;
                r->bottom = std::max(r->top, r->bottom - b);
                return 0;
            }
            case WM_NCPAINT:
                PaintChrome(window, *state);
                return 0;
            case WM_NCACTIVATE: {
                // lParam -1: the default keeps the activation state but paints nothing; its
                // painting would put the menu bar where our band is.
                const LRESULT result = DefSubclassProc(window, message, wParam, -1);
                // Updated before painting, since the title's colour depends on it.
                state->active = wParam != FALSE;
                PaintChrome(window, *state);
                return result;
            }
            case WM_SETTEXT:
            case WM_SETICON: {
                // The default handling stores the new text or icon and may draw a caption of its
                // own, so the band is painted after it.
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                PaintChrome(window, *state);
                return result;
            }
            case WM_NCHITTEST: {
                // Most points are in the client area, with the mouse moving over it.
                RECT client;
                GetClientRect(window, &client);
                MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
                const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (PtInRect(&client, screen))
                    break;
                // Reached only for points outside the client area, so the costlier layout is not
                // built for each move over the controls.
                const ChromeLayout layout = LayoutOf(window, *state);
                const POINT p = WindowPoint(window, lParam);
                switch (HitTestChrome(layout, p.x, p.y).part) {
                    case ChromePart::Client:
                        break;
                    case ChromePart::Border:
                        return HTBORDER;
                    case ChromePart::Caption:
                        return HTCAPTION;
                    case ChromePart::MenuBar:
                        // The codes tell the system to send non-client mouse messages for these
                        // parts. The cases below handle them before the default can act on them.
                        return HTMENU;
                    case ChromePart::Close:
                        return HTCLOSE;
                    case ChromePart::Minimize:
                        return HTMINBUTTON;
                    case ChromePart::SkinButton:
                        return HTOBJECT;
                }
                break;
            }
            case WM_NCMOUSEMOVE: {
                const ChromeLayout layout = LayoutOf(window, *state);
                const POINT p = WindowPoint(window, lParam);
                const ChromeHit hit = HitTestChrome(layout, p.x, p.y);
                const bool onButton = hit.part == ChromePart::Close ||
                                      hit.part == ChromePart::Minimize ||
                                      hit.part == ChromePart::SkinButton;
                const int menu =
                    hit.part == ChromePart::MenuBar ? MenuItemAt(window, *state, layout, p) : -1;
                // The index is used only when a button was hit; for other parts of the chrome it
                // has no meaning.
                SetHot(window, *state, onButton ? static_cast<int>(hit.button) : -1, menu);
                break;
            }
            case WM_NCMOUSELEAVE:
                // The request ended with this message, so the next time the mouse comes over the
                // chrome SetHot has to ask again.
                state->tracking = false;
                SetHot(window, *state, -1, -1);
                break;
            case WM_NCLBUTTONDOWN:
            case WM_NCLBUTTONDBLCLK: {
                const ChromeLayout layout = LayoutOf(window, *state);
                const POINT p = WindowPoint(window, lParam);
                const ChromeHit hit = HitTestChrome(layout, p.x, p.y);
                switch (hit.part) {
                    case ChromePart::Close:
                    case ChromePart::Minimize:
                    case ChromePart::SkinButton:
                        // The click happens on release over the same button, so it can be
                        // taken back by moving away.
                        state->hot = static_cast<int>(hit.button);
                        state->pressed = state->hot;
                        PaintChrome(window, *state);
                        // Not passed on: the default handling would start its own tracking of the
                        // system's caption buttons and draw them over the band.
                        return 0;
                    case ChromePart::MenuBar: {
                        const int item = MenuItemAt(window, *state, layout, p);
                        if (item >= 0)
                            OpenMenu(window, *state, item);
                        // Handled even when no item was hit, so that the system's menu bar does
                        // not react to the click.
                        return 0;
                    }
                    case ChromePart::Caption:
                        if (message == WM_NCLBUTTONDBLCLK &&
                            !(GetWindowLongA(window, GWL_STYLE) & WS_MAXIMIZEBOX)) {
                            return 0;  // nothing to maximize
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
            case WM_NCLBUTTONUP: {
                // A release whose press began elsewhere is none of ours.
                if (state->pressed < 0)
                    break;
                const ChromeLayout layout = LayoutOf(window, *state);
                const POINT p = WindowPoint(window, lParam);
                const ChromeHit hit = HitTestChrome(layout, p.x, p.y);
                // The press is over whatever happens next; clearing it first makes the repaint
                // show the button released.
                const int pressed = std::exchange(state->pressed, -1);
                const bool onButton = hit.part == ChromePart::Close ||
                                      hit.part == ChromePart::Minimize ||
                                      hit.part == ChromePart::SkinButton;
                const bool same = onButton && static_cast<int>(hit.button) == pressed;
                PaintChrome(window, *state);
                if (!same)
                    return 0;
                // The index is in range: the hit test has just returned the same number for this
                // very layout.
                const ChromeButton button = layout.buttons[static_cast<std::size_t>(pressed)];
                if (button.part == ChromePart::Close) {
                    // Posted and not sent, so this procedure has returned before the window can be
                    // destroyed by it.
                    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
                } else if (button.part == ChromePart::Minimize) {
                    PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                } else if (const auto events = state->events.lock()) {
                    // The handler may close this window: nothing of it is touched after.
                    events->Raise(button.name);
                }
                return 0;
            }
            case WM_NCRBUTTONDOWN:
            case WM_NCRBUTTONUP: {
                const POINT p = WindowPoint(window, lParam);
                const ChromePart part = HitTestChrome(LayoutOf(window, *state), p.x, p.y).part;
                // On the strip and the skin buttons a right click does nothing; elsewhere it goes
                // on to the default handling, which can show the system menu.
                if (part == ChromePart::MenuBar || part == ChromePart::SkinButton)
                    return 0;
                break;
            }
            case WM_SYSCOMMAND:
                // The keyboard reaches the menu bar strip through its mnemonics; the system's
                // own menu bar tracking would draw where the band is.
                if ((wParam & 0xFFF0) == SC_KEYMENU && GetMenu(window) && lParam != ' ') {
                    // lParam is the key pressed with Alt, or 0 for Alt or F10 alone. With 0 the
                    // message is swallowed and nothing opens. A space is left out above, so
                    // Alt+Space still reaches the system menu.
                    if (lParam != 0) {
                        const int item = MenuItemForKey(window, static_cast<char>(lParam));
                        if (item >= 0) {
                            OpenMenu(window, *state, item);
                        } else {
                            MessageBeep(0);
                        }
                    }
                    return 0;
                }
                break;
            case WM_NCDESTROY:
                Detach(window, ChromeProc, kChromeId);
                delete state;
                return DefSubclassProc(window, message, wParam, lParam);
            default:
                break;
        }
    } catch (...) {
        // Out of memory while painting: the window's own procedure answers.
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void ApplyChrome(HWND window, const SkinElement& element,
                 std::weak_ptr<const ElementEvents> events) {
    // Can be called again to change the skin of a window. The first time a new state is attached
    // and the styles are changed; later calls refill the existing state and renew the fonts.
    ChromeState* state = ChromeOf(window);
    std::unique_ptr<ChromeState> fresh;
    if (!state) {
        fresh = std::make_unique<ChromeState>();
        state = fresh.get();
    }
    RECT client;
    RECT outer;
    // Both are measured before the frame changes, because the new window size is worked out from
    // the old client area.
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);

    state->element = element;
    state->events = std::move(events);
    state->dpi = WindowDpi(window);
    // The new element can have other buttons, so old indexes could point at the wrong ones.
    state->hot = state->pressed = state->hotMenu = state->openMenu = -1;
    state->titleFont = MakeFont(element.titleFont, state->dpi, false);
    state->textFont = MakeFont(element.font, state->dpi, false);
    // Glyph letters use the element's face with a fixed size of 9 points in bold, independent of
    // the skin's font size.
    state->glyphFont = MakeFont(SkinFont{element.font.face, 9, true}, state->dpi, true);
    state->menuBarHeight = MenuBarHeight(state->textFont.font(), state->dpi);

    if (fresh) {
        // The state is filled in before this point, so ChromeProc meets complete data from its
        // first message. If attaching fails, `fresh` frees it and the window keeps its ordinary
        // frame.
        if (!Attach(window, ChromeProc, kChromeId, fresh.get())) {
            return;
        }
        fresh.release();
        // Our band and border replace the caption and frame; the system menu and the
        // minimize box stay, as our band draws their buttons.
        const LONG style = GetWindowLongA(window, GWL_STYLE);
        SetWindowLongA(window, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
        const LONG exStyle = GetWindowLongA(window, GWL_EXSTYLE);
        SetWindowLongA(window, GWL_EXSTYLE,
                       exStyle & ~static_cast<LONG>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE |
                                                    WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    }

    // The same hook that serves skinned children is told the window's colours here. It has to be
    // in place before the redraw below asks for the background.
    if (ParentState* parent = EnsureParentHook(window)) {
        parent->background = element.background;
        parent->text = element.text;
        // An element without a background gets an empty brush, and the hook then passes erasing
        // and colouring on to the window.
        parent->brush = element.background ? GdiObject(CreateSolidBrush(Ref(*element.background)))
                                           : GdiObject();
        parent->paintsBackground = true;
    }

    // Keep the client area's size, and the window's centre where it was.
    const ChromeLayout layout = LayoutOf(window, *state);
    // GetClientRect starts at 0, so right and bottom are the sizes. A client area of 300 by 200, a
    // border of 1 and a client top of 31 give 302 by 232. If the window was 316 by 239 at (100,
    // 100), it moves to 100 + 14 / 2 = 107 and 100 + 7 / 2 = 103.
    const int width = client.right + 2 * layout.border;
    const int height = client.bottom + layout.client.top + layout.border;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    // A minimized or maximized window keeps its place and size; SWP_FRAMECHANGED still makes
    // Windows ask for the client area anew.
    if (IsIconic(window) || IsZoomed(window))
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(window, nullptr, outer.left + (outer.right - outer.left - width) / 2,
                 outer.top + (outer.bottom - outer.top - height) / 2, width, height, flags);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void ApplyControl(HWND control, ControlKind kind, const SkinElement& element) {
    ControlState* state = ControlOf(control);
    std::unique_ptr<ControlState> fresh;
    if (!state) {
        fresh = std::make_unique<ControlState>();
        state = fresh.get();
        state->kind = kind;
        const auto style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
        // Read from the original style, before BS_OWNERDRAW replaces the type further down. On a
        // later call the information is gone from the style, so it is taken once. Both flags
        // matter to push buttons alone.
        state->isDefault = (style & 0x0F) == BS_DEFPUSHBUTTON;
        state->notify = (style & BS_NOTIFY) != 0;
    }
    // The control may still hold the old fonts, so they are moved aside and not deleted by the
    // assignments below.
    GdiObject oldFont = std::move(state->font);
    GdiObject oldBold = std::move(state->boldFont);
    state->element = element;
    state->dpi = WindowDpi(control);
    state->font = MakeFont(element.font, state->dpi, false);
    state->boldFont = MakeFont(element.font, state->dpi, true);
    state->background =
        element.background ? GdiObject(CreateSolidBrush(Ref(*element.background))) : GdiObject();
    if (fresh) {
        if (!Attach(control, ControlProc, kControlId, fresh.get())) {
            return;
        }
        fresh.release();
    }
    // Skinned controls depend on their parent for colours and owner drawing, so the hook goes in
    // before the button is made owner-drawn and starts asking to be drawn.
    EnsureParentHook(GetParent(control));

    switch (kind) {
        case ControlKind::CommandButton: {
            const LONG style = GetWindowLongA(control, GWL_STYLE);
            // The button type sits in the low four bits and is replaced as a whole; the remaining
            // style bits are kept.
            SetWindowLongA(control, GWL_STYLE, (style & ~0x0FL) | BS_OWNERDRAW);
            break;
        }
        case ControlKind::CheckBox:
        case ControlKind::Frame:
            // No redraw is asked for here, as the control is invalidated at the end.
            SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font.get()), FALSE);
            break;
        default:
            break;
    }
    // The old fonts go only now that nothing uses them.
    oldFont.reset();
    oldBold.reset();
    InvalidateRect(control, nullptr, TRUE);
}

// Push buttons keep being push buttons for the table after they became owner-drawn.
ControlKinds KindsOf(HWND window) {
    if (const ControlState* state = ControlOf(window))
        return ControlKinds{state->kind};
    return ClassifyControl(ClassName(window),
                           static_cast<std::uint32_t>(GetWindowLongA(window, GWL_STYLE)));
}

void CollectControls(HWND parent, std::vector<HWND>& controls) {
    // The limit is tested before each addition, at each depth, so the list stops at 4096 handles
    // in all. A parent comes before its own children.
    for (HWND child = GetWindow(parent, GW_CHILD); child && controls.size() < 4096;
         child = GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(child);
        CollectControls(child, controls);
    }
}

// ---- the hover effect ------------------------------------------------------------------------

struct HoverGroup {
    // The members are initialised in the order they are declared, so the size is read before the
    // vector is moved from. Swapping the two declarations would give the state a size of 0.
    explicit HoverGroup(std::vector<HWND> b) : state(b.size()), buttons(std::move(b)) {}
    HoverBold state;
    std::vector<HWND> buttons;
};

struct HoverLink {
    // Shared by the links of the group's buttons, so the group lives until the last of them is
    // destroyed or joins another group.
    std::shared_ptr<HoverGroup> group;
    std::size_t index = 0;
};

LRESULT CALLBACK HoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
    auto* link = reinterpret_cast<HoverLink*>(data);
    if (message == WM_NCDESTROY) {
        // After this the link is gone; the call at the end uses none of its data.
        Detach(window, HoverProc, kHoverId);
        delete link;
    } else if (message == WM_MOUSEMOVE) {
        try {
            HoverGroup& group = *link->group;
            // MouseOver takes the button now under the mouse and returns the indexes to update,
            // whose weight is then read back with IsBold. The mouse leaving is not handled, so the
            // last button stays as it is.
            for (std::size_t i : group.state.MouseOver(link->index)) {
                // Other buttons of the group may have been destroyed already, as their handles
                // stay in the list.
                if (IsWindow(group.buttons[i])) {
                    SetButtonBold(group.buttons[i], group.state.IsBold(i));
                }
            }
        } catch (...) {
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The bold caption of a push button that is not skinned: a bold copy of its own font.
struct PlainBold {
    // Owned here and deleted with the button. The normal font below is just remembered, since it
    // belongs to whoever gave it to the button.
    GdiObject bold;
    HFONT normal = nullptr;
    bool isBold = false;
};

LRESULT CALLBACK PlainBoldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    if (message == WM_NCDESTROY) {
        Detach(window, PlainBoldProc, kPlainBoldId);
        delete reinterpret_cast<PlainBold*>(data);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// ---- SkinForm's provider ---------------------------------------------------------------------

// Why a skin file was refused, and what in it did not read, for whoever writes skins: the
// debugger output (WINEDEBUG=+debugstr under Wine).
void ReportLoad(const Skin& skin) {
    const std::string where = "Vorlane skin " + skin.path() + ": ";
    if (!skin.error().empty())
        OutputDebugStringA((where + skin.error() + "\n").c_str());
    for (const std::string& warning : skin.warnings()) {
        OutputDebugStringA((where + warning + "\n").c_str());
    }
}

SkinFormProvider& Provider() {
    static SkinFormProvider provider;
    return provider;
}

}  // namespace

// ---- public ----------------------------------------------------------------------------------

bool RegisterSkinLabelClass() noexcept {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    // Already registered counts as success, so CreateSkinLabel can call this each time.
    if (GetClassInfoExA(instance, std::string(kSkinLabelClass).c_str(), &existing))
        return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Global to the process, so that a window of any module can make one.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = LabelProc;
    // Room for one pointer per window, which LabelProc keeps at offset 0.
    wc.cbWndExtra = sizeof(LabelData*);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    static const std::string name(kSkinLabelClass);
    wc.lpszClassName = name.c_str();
    return RegisterClassExA(&wc) != 0;
}

HWND CreateSkinLabel(HWND parent, int id, std::string_view text, const RECT& place,
                     DWORD align) noexcept {
    if (!RegisterSkinLabelClass())
        return nullptr;
    try {
        const std::string caption(text);
        // The position is in the parent's client coordinates. For a child window the menu argument
        // carries the control id, hence the cast.
        HWND label = CreateWindowExA(
            0, std::string(kSkinLabelClass).c_str(), caption.c_str(), WS_CHILD | WS_VISIBLE | align,
            place.left, place.top, place.right - place.left, place.bottom - place.top, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
        return label;
    } catch (...) {
        return nullptr;
    }
}

void ApplyElement(const Skin& skin, std::string_view element, HWND window) noexcept {
    try {
        if (!IsWindow(window))
            return;
        const SkinElement* e = skin.Find(element);
        if (!e)
            return;
        // The style decides: a window without WS_CHILD gets the chrome, anything else is treated
        // as a control.
        if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
            ApplyChrome(window, *e, skin.events());
            return;
        }
        // A control kind that cannot be skinned gives nullopt and is left as it is.
        if (const std::optional<ControlKind> kind = SkinnedKind(KindsOf(window))) {
            ApplyControl(window, *kind, *e);
        }
    } catch (...) {
        // Out of memory: the window keeps the look it had.
    }
}

std::string AppliedElement(HWND window) {
    // The chrome is asked first, then the control state; a window with neither gives an empty
    // name.
    if (const ChromeState* chrome = ChromeOf(window))
        return chrome->element.name;
    if (const ControlState* control = ControlOf(window))
        return control->element.name;
    return {};
}

void SetSkinFormProvider(SkinFormProvider provider) noexcept {
    Provider() = std::move(provider);
}

const Skin* DefaultSkinFormSkin() noexcept {
    // Runs once, at the first call, and the outcome is kept. If it throws, null stays the answer
    // for the rest of the run and no second attempt is made.
    static const Skin* const skin = []() -> const Skin* {
        try {
            // Static, so that the address returned stays valid after the lambda has ended.
            static Skin loaded;
            platform::FilesWin32 files;
            loaded.Load(files, SkinFilePath(files.ProgramFolder()));
            ReportLoad(loaded);
            return &loaded;
        } catch (...) {
            return nullptr;
        }
    }();
    return skin;
}

const Skin* SkinFormSkin() noexcept {
    try {
        if (const SkinFormProvider& provider = Provider())
            return provider();
    } catch (...) {
        return nullptr;
    }
    return DefaultSkinFormSkin();
}

void SkinForm(HWND window) noexcept {
    try {
        // First the skin object: asking for it may bring the list window into being.
        const Skin* skin = SkinFormSkin();
        // Tested after the provider has run, since that can execute other code in which this
        // window might go.
        if (!skin || !IsWindow(window))
            return;
        std::vector<HWND> controls;
        // The handles are gathered first and skinned afterwards, so the walk through the siblings
        // is not disturbed by style changes. ApplyElement checks each handle again.
        CollectControls(window, controls);
        for (HWND control : controls) {
            const std::string_view element = ControlElementFor(KindsOf(control));
            if (!element.empty())
                ApplyElement(*skin, element, control);
        }
    } catch (...) {
        // Out of memory: the controls left keep their plain look.
    }
}

bool SkinWindowAtLoad(HWND window, Skin& skin, SkinnedWindow which, platform::Files& files,
                      std::string_view programFolder) noexcept {
    // Checked before the window is touched: on false the caller gets back a window that has no
    // skin parts attached.
    if (StopsForMissingSkin(which, files, programFolder)) {
        ShowCantLoadSkinMessage(GetWindow(window, GW_OWNER));
        return false;
    }
    try {
        skin.Load(files, SkinFilePath(programFolder));
        ReportLoad(skin);
    } catch (...) {
        // Out of memory: the plain look.
    }
    ApplyElement(skin, WindowElementFor(which), window);
    // The controls take their look from the skin object SkinFormSkin supplies, which need not be
    // the `skin` that dressed the window just above.
    SkinForm(window);
    return true;
}

void ShowCantLoadSkinMessage(HWND owner) noexcept {
    const std::string text(kCantLoadSkinMessage);
    MessageBoxA(owner, text.c_str(), "Vorlane", MB_OK);
}

void AttachHoverBold(const std::vector<HWND>& buttons) noexcept {
    try {
        auto group = std::make_shared<HoverGroup>(buttons);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // A null entry is skipped but keeps its place, so indexes in the links, the handles
            // and the bold state stay in step.
            if (!buttons[i])
                continue;
            // A button attached again leaves its old group.
            if (auto* old = StateOf<HoverLink>(buttons[i], kHoverId)) {
                // The link is redirected in place, so the button is not hooked twice. Dropping the
                // last reference to the old group frees it.
                old->group = group;
                old->index = i;
                continue;
            }
            auto link = std::make_unique<HoverLink>(HoverLink{group, i});
            // If attaching fails, the link is freed again and that button simply does not react.
            if (Attach(buttons[i], HoverProc, kHoverId, link.get()))
                link.release();
        }
    } catch (...) {
        // Out of memory: the captions keep their weight.
    }
}

void SetButtonBold(HWND button, bool bold) noexcept {
    if (ControlState* state = ControlOf(button)) {
        // A skinned button changes just a flag, and drawing then picks the bold font. The
        // control's own font is not touched.
        if (state->bold != bold) {
            state->bold = bold;
            InvalidateRect(button, nullptr, FALSE);
        }
        return;
    }
    auto* plain = StateOf<PlainBold>(button, kPlainBoldId);
    if (!plain) {
        // A button that was never bold needs no state for being told to be normal.
        if (!bold || !IsWindow(button))
            return;
        auto fresh = std::make_unique<PlainBold>();
        // Null means that the button uses the system font; the bold copy is then made from that
        // font.
        fresh->normal = reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0));
        LOGFONTA font{};
        GetObjectA(
            fresh->normal ? static_cast<HGDIOBJ>(fresh->normal) : GetStockObject(SYSTEM_FONT),
            sizeof font, &font);
        font.lfWeight = FW_BOLD;
        fresh->bold = GdiObject(CreateFontIndirectA(&font));
        // Without the font or the hook nothing is changed. The hook's only task is to free this
        // record together with the button.
        if (!fresh->bold || !Attach(button, PlainBoldProc, kPlainBoldId, fresh.get())) {
            return;
        }
        plain = fresh.release();
    }
    if (plain->isBold == bold)
        return;
    plain->isBold = bold;
    // Going back sends the remembered handle, which may be null; WM_SETFONT takes that as the
    // system font.
    SendMessageA(button, WM_SETFONT,
                 reinterpret_cast<WPARAM>(bold ? plain->bold.font() : plain->normal), TRUE);
}

bool IsButtonBold(HWND button) noexcept {
    if (const ControlState* state = ControlOf(button))
        return state->bold;
    const auto* plain = StateOf<PlainBold>(button, kPlainBoldId);
    // A button without either state has never been made bold through here, so the answer is false.
    return plain && plain->isBold;
}

int WindowDpi(HWND window) noexcept {
    HDC dc = GetDC(window);
    if (!dc)
        return kBaseDpi;
    // Uses the vertical resolution of the window's DC, because font heights are computed from it.
    // Without a DC or a positive value the base resolution is assumed.
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return dpi > 0 ? dpi : kBaseDpi;
}

ChromeLayout CurrentChrome(HWND window) {
    // A window without chrome gives a default-constructed layout.
    if (const ChromeState* state = ChromeOf(window))
        return LayoutOf(window, *state);
    return {};
}

}  // namespace vorlane::skin
