// Control elements on real controls: push buttons become owner-drawn and paint the element's
// face, frames (group boxes) and status bars paint themselves, check boxes and skinned labels
// take the element's font and colours. The parent of skinned controls is hooked too: it answers
// its children's colour questions and paints its own background from the window element.
#include <algorithm>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "platform/win32/dpi.h"
#include "skin/skin_window_internal.h"

namespace vorlane::skin::detail {

namespace {

// ---- the parent hook: background, control colours, owner-drawn buttons -----------------------

struct ParentState {
    std::optional<Color> background;  // from the window element applied to this window
    // Text colour for the plain static-like children; skinned children use their own element's
    // colour instead.
    std::optional<Color> text;
    // Solid brush of the background colour. It is handed to children as the answer to their colour
    // messages and used after the handler has returned, so it has to live in the state and not in
    // the handler.
    win32::UniqueBrush brush;
    // Set by SetWindowColors. A window hooked only because it holds a skinned control leaves this
    // false and keeps erasing its own background.
    bool paintsBackground = false;
};

LRESULT CALLBACK ParentProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

ParentState* ParentOf(HWND window) noexcept {
    return StateOf<ParentState>(window, kParentId);
}

// Returns the window's existing state, or attaches a new one. Once attached, the state is owned by
// the hook and deleted by ParentProc at WM_NCDESTROY. The result is null for no window, for lack
// of memory or when attaching fails.
ParentState* EnsureParentHook(HWND window) noexcept {
    if (!window)
        return nullptr;
    if (ParentState* state = ParentOf(window))
        return state;
    auto* state = new (std::nothrow) ParentState;
    if (state && !Attach(window, ParentProc, kParentId, state)) {
        delete state;
        return nullptr;
    }
    return state;
}

void DrawButton(const DRAWITEMSTRUCT& item, const ControlState& state);

// The brush a window's own procedure gives a static-like child when nobody colours it.
bool IsDefaultBrush(LRESULT brush) noexcept {
    // System colour brushes are shared handles, so comparing handles is enough to recognise the
    // default answer. A different brush means that the window chose a colour itself.
    return brush == 0 || reinterpret_cast<HBRUSH>(brush) == GetSysColorBrush(COLOR_3DFACE);
}

LRESULT ControlColor(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                     const ParentState& parent) noexcept {
    // The window answers first, because its handler may set colours in the DC; whatever is set
    // below then overrides them, and whatever is not set stays as the window wanted it.
    const LRESULT answer = DefSubclassProc(window, message, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND child = reinterpret_cast<HWND>(lParam);
    const bool parentPaints = parent.background.has_value() && parent.brush;
    if (const ControlState* state = ControlOf(child)) {
        const SkinElement& e = state->element;
        const bool enabled = IsWindowEnabled(child) != FALSE;
        // An enabled child without a text colour in its element yields nothing here, and the
        // colour already in the DC stands. A disabled child gets a colour in either case.
        const std::optional<Color> text =
            enabled ? e.text : std::optional<Color>(e.disabledText.value_or(Sys(COLOR_GRAYTEXT)));
        if (text)
            SetTextColor(dc, Ref(*text));
        // A push button's own face is the element's; around it shows the parent.
        if (state->kind != ControlKind::CommandButton && state->background) {
            // The text background has to match the brush, or text drawn in opaque mode would stand
            // in a box of another colour.
            SetBkColor(dc, Ref(*e.background));
            return reinterpret_cast<LRESULT>(state->background.get());
        }
        // Reached by push buttons and by elements without a background of their own: they show the
        // parent's brush if there is one, else the window's answer.
        if (parentPaints) {
            SetBkColor(dc, Ref(*parent.background));
            return reinterpret_cast<LRESULT>(parent.brush.get());
        }
        return answer;
    }
    // Plain controls of the static kind (option buttons, plain labels) stand on the window's
    // background instead of a grey box, unless the window colours them itself.
    if (parentPaints && IsDefaultBrush(answer) &&
        (HasClass(child, "Button") || HasClass(child, "Static") ||
         HasClass(child, kSkinLabelClass))) {
        if (parent.text)
            SetTextColor(dc, Ref(*parent.text));
        SetBkColor(dc, Ref(*parent.background));
        return reinterpret_cast<LRESULT>(parent.brush.get());
    }
    return answer;
}

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR data) {
    auto* state = reinterpret_cast<ParentState*>(data);
    try {
        switch (message) {
            case WM_DRAWITEM: {
                const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
                // Other owner-drawn items, and owner-drawn buttons that are not skinned, stay with
                // the window's own procedure.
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
                // The brush is tested as well, since it is null when the element has no background
                // or the brush could not be made; the window then erases itself.
                if (state->paintsBackground && state->brush) {
                    RECT client;
                    GetClientRect(window, &client);
                    FillRect(reinterpret_cast<HDC>(wParam), &client, state->brush.get());
                    return 1;
                }
                break;
            case WM_NCDESTROY:
                // The hook is removed before its state is deleted, so no further message can reach
                // a dangling pointer. The message then goes on without touching the state.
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

// ---- push buttons ----------------------------------------------------------------------------

void DrawButton(const DRAWITEMSTRUCT& item, const ControlState& state) {
    const SkinElement& e = state.element;
    const RECT rc = item.rcItem;
    const OffscreenPaint buffer(item.hDC, rc);
    HDC dc = buffer.dc();
    // A rounded face leaves the corners uncovered, so the whole rectangle is first filled with
    // what the parent shows around the button.
    FillRect(dc, &rc, AskParent(item.hwndItem, dc, WM_CTLCOLORBTN));

    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    // The flag alone is not enough: a button disabled while the mouse is over it may still have it
    // set.
    const bool hot = state.hot && !disabled;
    const Color base = e.background.value_or(Sys(COLOR_BTNFACE));
    const Color accent = e.accent.value_or(Sys(COLOR_HIGHLIGHT));
    Color face = base;
    // Pressed outranks hot for the face only. A button held down under the mouse gets the pressed
    // face, but the accent border and the hover text colour of a hot one.
    if (!disabled && pressed) {
        face = e.pressedBackground.value_or(Mix(base, kBlack, 0.15));
    } else if (hot) {
        face = e.hoverBackground.value_or(Mix(base, accent, 0.12));
    }
    Color border = e.borderColor.value_or(Sys(COLOR_3DSHADOW));
    if (disabled) {
        border = Mix(border, base, 0.5);
    } else if (hot || focused || state.isDefault) {
        // The default button wears the accent even without the focus, so the user can see which
        // button Enter would press.
        border = accent;
    }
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
                // The inner ring lies one pen width further in and its radius shrinks by the same
                // amount, so both curves stay parallel: pen 1 and radius 6 give an inner radius of
                // 5.
                const RECT inner{rc.left + pen, rc.top + pen, rc.right - pen, rc.bottom - pen};
                RoundedBox(dc, inner, accent, std::nullopt, std::max(1, pen / 2),
                           std::max(0, radius - pen));
            }
            break;
        case BorderStyle::Raised:
        case BorderStyle::Sunken: {
            Fill(dc, rc, face);
            // Pressing inverts the relief. Raised is sunken only while pressed (true != false);
            // Sunken starts sunken (false != true) and looks raised while pressed (true != true is
            // false).
            const bool sunken = pressed != (e.border == BorderStyle::Sunken);
            const Color light = Mix(border, kWhite, 0.75);
            Edges(dc, rc, sunken ? border : light, sunken ? light : border, pen);
            if (focused && !(item.itemState & ODS_NOFOCUSRECT)) {
                RECT ring{rc.left + 3 * pen, rc.top + 3 * pen, rc.right - 3 * pen,
                          rc.bottom - 3 * pen};
                // Drawn by inverting pixels, so it shows on any face colour; it has to come after
                // the face has been filled.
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
    // The normal font steps in when no bold one could be made.
    const win32::Selected font(
        dc, state.bold && state.boldFont ? state.boldFont.get() : state.font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(ink));
    RECT textRect{rc.left + pen * 2, rc.top, rc.right - pen * 2, rc.bottom};
    // With a pen of 1, the integer division pen / 2 gives 0, so the maximum keeps the text moving
    // by at least one pixel.
    if (pressed)
        OffsetRect(&textRect, 0, std::max(1, pen / 2));
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    // Hides the underline of the keyboard key but still swallows the "&", unlike DT_NOPREFIX,
    // which would print it.
    if (item.itemState & ODS_NOACCEL)
        flags |= DT_HIDEPREFIX;
    DrawTextIn(dc, text, textRect, flags);
}

// ---- frames (group boxes) and status bars --------------------------------------------------

void PaintFrame(HWND window, HDC dc, const ControlState& state) {
    const SkinElement& e = state.element;
    RECT rc;
    GetClientRect(window, &rc);
    // Besides the brush, the question leaves the caption's colour in the DC, where ControlColor
    // puts the element's text or disabled colour. It is read right away, before other drawing can
    // change it.
    HBRUSH behind = AskParent(window, dc);
    const COLORREF ink = GetTextColor(dc);
    const win32::Selected font(dc, state.font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int pen = std::max(1, ScaleToDpi(1, state.dpi));
    // The box starts half a text line down, so that its top edge runs through the middle of the
    // caption: a line height of 16 puts the edge at 8.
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
            // The two boxes are equally large and shifted by one pen width. A sunken frame has the
            // dark line at the upper left, a raised one the light line; the dark box is drawn
            // second and wins where they cross.
            const RECT outer{box.left, box.top, box.right - pen, box.bottom - pen};
            const RECT inner{box.left + pen, box.top + pen, box.right, box.bottom};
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
    // Only measures; the ellipsis flag is left out here and added for the drawing, where the label
    // may have been cut.
    DrawTextIn(dc, text, measure, flags | DT_CALCRECT);
    const int left = rc.left + ScaleToDpi(8, state.dpi);
    // The label is the text plus a pad on each side, stopped one pad before the right edge. A text
    // 50 wide with a pad of 4 gives a label 58 wide.
    RECT label{left, rc.top, std::min<LONG>(rc.right - pad, left + measure.right + 2 * pad),
               rc.top + metrics.tmHeight};
    // Wipes the border line from behind the caption, so this has to follow the box and precede the
    // text. The left pad is added only afterwards, to leave a gap between line and text.
    FillRect(dc, &label, behind);
    label.left += pad;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    DrawTextIn(dc, text, label, flags | DT_END_ELLIPSIS);
}

// A part's text: left, then centred and right-aligned pieces after tabs.
std::vector<std::string> SplitTabs(const std::string& text) {
    // Starts with one empty piece, so the result holds one to three pieces, even for an empty
    // text. Further tabs stay in the third: "a\tb\tc\td" gives "a", "b" and "c\td". PaintStatusBar
    // relies on the limit of three for its alignment table.
    std::vector<std::string> parts(1);
    for (char c : text) {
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
    if (SendMessageW(window, SB_ISSIMPLE, 0, 0))
        return true;
    const auto count = static_cast<int>(SendMessageW(window, SB_GETPARTS, 0, 0));
    // A status bar has at most 256 parts, and PaintStatusBar uses the same bound.
    for (int i = 0; i < count && i < 256; ++i) {
        const LRESULT info = SendMessageW(window, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0);
        // The low word of the answer is the text length, the high word holds the drawing flags.
        if (HIWORD(info) & SBT_OWNERDRAW)
            return true;
    }
    return false;
}

void PaintStatusBar(HWND window, HDC target, const ControlState& state) {
    // Asked with a count of 0, the bar only tells how many parts it has; the second call fetches
    // the right edges.
    const int count = static_cast<int>(SendMessageW(window, SB_GETPARTS, 0, 0));
    std::vector<int> rights(static_cast<std::size_t>(std::clamp(count, 0, 256)));
    if (!rights.empty()) {
        SendMessageW(window, SB_GETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
    }
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < rights.size(); ++i) {
        const LRESULT info = SendMessageW(window, SB_GETTEXTLENGTHW, i, 0);
        // One character more than the length, for the terminator.
        std::wstring text(static_cast<std::size_t>(LOWORD(info)) + 1, L'\0');
        SendMessageW(window, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(text.data()));
        // Cuts at the first NUL if there is one. Without one, find returns npos, the largest
        // value, and the minimum picks the reported length.
        text.resize(std::min<std::size_t>(LOWORD(info), text.find(L'\0')));
        texts.push_back(platform::Narrow(text));
    }

    const SkinElement& e = state.element;
    RECT rc;
    GetClientRect(window, &rc);
    const OffscreenPaint buffer(target, rc);
    HDC dc = buffer.dc();
    const Color background = e.background.value_or(Sys(COLOR_BTNFACE));
    const Color border = e.borderColor.value_or(Sys(COLOR_3DSHADOW));
    const Color ink = e.text.value_or(Sys(COLOR_BTNTEXT));
    const int pen = std::max(1, ScaleToDpi(1, state.dpi));
    Fill(dc, rc, background);
    Fill(dc, RECT{rc.left, rc.top, rc.right, rc.top + pen}, border);

    const win32::Selected font(dc, state.font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(ink));
    const int pad = ScaleToDpi(6, state.dpi);
    const int gap = ScaleToDpi(4, state.dpi);
    int left = rc.left;
    for (std::size_t i = 0; i < rights.size(); ++i) {
        // A right edge of -1 means that the part reaches to the end of the bar. In a bar 400 wide,
        // the edges 100 and -1 give parts from 0 to 100 and from 100 to 400; edges beyond the bar
        // are cut to it.
        const int right = rights[i] < 0 ? rc.right : std::min<int>(rights[i], rc.right);
        // The separator stands at the left of each part but the first, so a single part has none.
        if (i > 0)
            Fill(dc, RECT{left, rc.top + gap, left + pen, rc.bottom - gap}, border);
        RECT part{left + pad, rc.top + pen, right - pad, rc.bottom};
        const std::vector<std::string> pieces = SplitTabs(texts[i]);
        // Indexed by the piece's position. All pieces share the part's rectangle and differ only
        // in alignment, so long ones can overlap.
        static constexpr UINT kAlign[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        for (std::size_t p = 0; p < pieces.size(); ++p) {
            DrawTextIn(dc, pieces[p], part,
                       kAlign[p] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
        left = right;
    }
    if (GetWindowLongW(window, GWL_STYLE) & SBARS_SIZEGRIP) {
        // Six dots in a corner triangle.
        const int dot = std::max(2, ScaleToDpi(2, state.dpi));
        const int step = dot * 2;
        const Color grip = Mix(ink, background, 0.55);
        // Row 0 has one dot, row 1 two and row 2 three, all counted from the right. With a dot of
        // 2 the step is 4: the top row has its dot 4 from the right and 12 from the bottom, while
        // the lowest row has dots at 4, 8 and 12 from the right.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col <= row; ++col) {
                const int x = rc.right - step * (col + 1);
                const int y = rc.bottom - step * (3 - row);
                Fill(dc, RECT{x, y, x + dot, y + dot}, grip);
            }
        }
    }
}

void PaintControl(HWND window, const ControlState& state, HDC dc) {
    // ControlProc calls this for frames and status bars only, so the other branch needs no test of
    // the kind.
    if (state.kind == ControlKind::Frame) {
        PaintFrame(window, dc, state);
    } else {
        PaintStatusBar(window, dc, state);
    }
}

// Windows 10's message to a child after its top-level window moved to another DPI (newer than
// the headers' Windows 7 target).
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// Takes fonts for `dpi`; the control keeps the ones it has when new ones cannot be made.
void Rescale(HWND control, ControlState& state, int dpi) noexcept {
    // A control can be reached both by its own DPI message and by RescaleControls; the second
    // visit ends here.
    if (dpi == state.dpi)
        return;
    win32::UniqueFont font = MakeFont(state.element.font, dpi, false);
    win32::UniqueFont bold = MakeFont(state.element.font, dpi, true);
    // Both fonts are replaced or neither. The DPI is recorded only with them, so after a failure a
    // later call for the same DPI tries again.
    if (!font || !bold)
        return;
    state.dpi = dpi;
    // The old fonts go only at the end of the scope, once the control no longer uses them.
    const win32::UniqueFont oldFont = std::exchange(state.font, std::move(font));
    const win32::UniqueFont oldBold = std::exchange(state.boldFont, std::move(bold));
    // The message passes through ControlProc, which puts in state.font, so the new font has to be
    // in the state before it is sent.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font.get()), TRUE);
}

// EnumChildWindows' callback: `dpi` is the new DPI.
BOOL CALLBACK RescaleChild(HWND child, LPARAM dpi) {
    if (ControlState* state = ControlOf(child))
        Rescale(child, *state, static_cast<int>(dpi));
    // Continues the enumeration; children without a skin are simply passed over.
    return TRUE;
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                             DWORD_PTR data) {
    auto* state = reinterpret_cast<ControlState*>(data);
    try {
        const bool button = state->kind == ControlKind::CommandButton;
        switch (message) {
            case WM_NCDESTROY:
                // The state belongs to this hook: it is detached first, then freed, and the
                // message goes on without it.
                Detach(window, ControlProc, kControlId);
                delete state;
                return DefSubclassProc(window, message, wParam, lParam);
            case WM_MOUSEMOVE:
                // The system reports the mouse leaving only once per request, so tracking is asked
                // for at the first move over the button. WM_MOUSELEAVE clears the flag, and the
                // next entry asks again.
                if (button && !state->hot) {
                    state->hot = true;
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
                    // Passing the second press on as a plain one makes the button go down again
                    // and send a second click. A button that had BS_NOTIFY keeps its double-click
                    // notification.
                    return DefSubclassProc(window, WM_LBUTTONDOWN, wParam, lParam);
                }
                break;
            case BM_SETSTYLE:
                // The dialog manager moves the default between push buttons; it stays
                // owner-drawn and remembers being the default.
                if (button) {
                    // The button's type is the low four bits of the style; the other bits are
                    // passed on as they came.
                    const auto type = static_cast<DWORD>(wParam & 0x0F);
                    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                        state->isDefault = type == BS_DEFPUSHBUTTON;
                        // The changed wParam reaches the control through the call at the end of
                        // the procedure. BS_DEFPUSHBUTTON, for example, arrives there as
                        // BS_OWNERDRAW, while the default state lives on in isDefault.
                        wParam = (wParam & ~WPARAM{0x0F}) | BS_OWNERDRAW;
                        InvalidateRect(window, nullptr, FALSE);
                    }
                }
                break;
            case WM_GETDLGCODE:
                if (button) {
                    // The dialog manager finds the default button by these codes, and an
                    // owner-drawn style no longer tells it. Both bits are cleared and the
                    // remembered one is set, so Enter keeps pressing the right button.
                    LRESULT code = DefSubclassProc(window, message, wParam, lParam);
                    code &= ~static_cast<LRESULT>(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
                    return code | (state->isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
                }
                break;
            case kDpiChangedAfterParent:
                Rescale(window, *state, win32::WindowDpi(window));
                break;
            case WM_ERASEBKGND:
                // DrawButton fills the whole rectangle itself, and erasing before it would only
                // show as flicker. The same holds for a status bar painted here.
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
                    // WM_PRINTCLIENT, and WM_PAINT sent by a control printing its children,
                    // name the DC to paint into.
                    if (HDC given = reinterpret_cast<HDC>(wParam)) {
                        // The DC belongs to the sender, so there is no paint scope around it and
                        // the update region is left alone.
                        PaintControl(window, *state, given);
                    } else {
                        const win32::PaintScope paint(window);
                        if (paint.dc())
                            PaintControl(window, *state, paint.dc());
                    }
                    return 0;
                }
                break;
            case WM_SETFONT:
                // A skinned control draws with its element's font, whatever the window sets, so
                // that WM_GETFONT answers the font its text is measured and drawn with.
                if (state->font)
                    wParam = reinterpret_cast<WPARAM>(state->font.get());
                [[fallthrough]];
            case WM_SETTEXT:
            case WM_ENABLE:
            case WM_UPDATEUISTATE:
                if (state->kind == ControlKind::Frame) {
                    // A group box is transparent: what stood under its old caption must be
                    // painted again by the parent.
                    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                    RECT r;
                    GetWindowRect(window, &r);
                    HWND parent = GetParent(window);
                    // Treats the rectangle as two points, turning both corners from screen into
                    // parent coordinates.
                    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
                    // The parent erases first and then the children in that area are redrawn, the
                    // frame and the controls inside it alike. RDW_UPDATENOW does this before the
                    // message returns.
                    RedrawWindow(parent, &r, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                    return result;
                }
                if (state->kind == ControlKind::StatusBar) {
                    // The bar takes in the new text or font first, so that the repainting reads
                    // the new values from it.
                    const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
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

}  // namespace

// Null for a window without a control skin; callers use this to tell skinned controls from plain
// ones.
ControlState* ControlOf(HWND window) noexcept {
    return StateOf<ControlState>(window, kControlId);
}

// Asks the parent which brush and colours belong behind a child, and leaves the colours in the DC.
// System colours are set first, for a parent that sets none, and the face brush replaces a missing
// answer, so the result can be used directly. The brush stays the property of the parent or the
// system; callers must not delete it.
HBRUSH AskParent(HWND child, HDC dc, UINT message) noexcept {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    HWND parent = GetParent(child);
    auto brush =
        parent
            ? reinterpret_cast<HBRUSH>(SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(child)))
            : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_3DFACE);
}

void ApplyControl(HWND control, ControlKind kind, const SkinElement& element) {
    // Everything that can fail is made first: a failure leaves the control as it was.
    SkinElement copy = element;
    const int dpi = win32::WindowDpi(control);
    win32::UniqueFont font = MakeFont(element.font, dpi, false);
    win32::UniqueFont bold = MakeFont(element.font, dpi, true);
    // Without a background in the element the brush stays null, and ControlColor then falls back
    // to the parent's.
    win32::UniqueBrush background(element.background ? CreateSolidBrush(Ref(*element.background))
                                                     : nullptr);
    // A control that is already skinned keeps its hook and only gets new contents. Kind, default
    // state and notify flag are read at the first application alone: afterwards a push button's
    // style says BS_OWNERDRAW and no longer tells whether it was the default.
    ControlState* state = ControlOf(control);
    std::unique_ptr<ControlState> fresh;
    if (!state) {
        fresh = std::make_unique<ControlState>();
        state = fresh.get();
        state->kind = kind;
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        // For controls other than buttons these bits mean something else; the result does no harm
        // there, as both flags are read for push buttons only.
        state->isDefault = (style & 0x0F) == BS_DEFPUSHBUTTON;
        state->notify = (style & BS_NOTIFY) != 0;
    }
    // The old fonts go only at the end, once the control no longer uses them.
    const win32::UniqueFont oldFont = std::exchange(state->font, std::move(font));
    const win32::UniqueFont oldBold = std::exchange(state->boldFont, std::move(bold));
    const win32::UniqueBrush oldBackground =
        std::exchange(state->background, std::move(background));
    state->element = std::move(copy);
    state->dpi = dpi;
    if (fresh) {
        // If attaching fails, the new state is freed on return and the control's style has not
        // been touched yet.
        if (!Attach(control, ControlProc, kControlId, fresh.get()))
            return;
        // From here on the hook owns the state, and ControlProc deletes it at WM_NCDESTROY.
        fresh.release();
    }
    // Comes before the style change below, because an owner-drawn button is painted by its
    // parent's hook through WM_DRAWITEM.
    EnsureParentHook(GetParent(control));

    if (kind == ControlKind::CommandButton) {
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        SetWindowLongW(control, GWL_STYLE, (style & ~0x0FL) | BS_OWNERDRAW);
    }
    // Through the subclass, which puts the element's font in.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font.get()), FALSE);
    InvalidateRect(control, nullptr, TRUE);
}

ControlKinds KindsOf(HWND window) {
    // The recorded kind comes first, since skinning changes a push button's style and a
    // classification by style would see an owner-drawn button.
    if (const ControlState* state = ControlOf(window))
        return ControlKinds{state->kind};
    wchar_t name[64] = {};
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return ClassifyControl(
        platform::Narrow(std::wstring_view(name, static_cast<std::size_t>(std::max(0, length)))),
                           static_cast<std::uint32_t>(GetWindowLongW(window, GWL_STYLE)));
}

// Gives the window itself the element's colours, hooking it if needed; without a hook nothing
// changes. Nothing is invalidated here, so the new colours show at the next painting.
void SetWindowColors(HWND window, const SkinElement& element) noexcept {
    ParentState* parent = EnsureParentHook(window);
    if (!parent)
        return;
    parent->background = element.background;
    parent->text = element.text;
    // The old brush is freed and replaced. Null, for no background or a failed creation, makes
    // both the erasing and ControlColor fall back to the window's own answer.
    parent->brush.reset(element.background ? CreateSolidBrush(Ref(*element.background)) : nullptr);
    parent->paintsBackground = true;
}

void RescaleControls(HWND window, int dpi) noexcept {
    // The enumeration includes children of children, so controls inside nested containers are
    // rescaled too.
    EnumChildWindows(window, RescaleChild, static_cast<LPARAM>(dpi));
}

}  // namespace vorlane::skin::detail
