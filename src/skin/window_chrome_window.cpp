// The window chrome: a window element replaces a top-level window's caption and frame by the
// skin's title band (icon, title, skin buttons, close and minimize) and border, with a strip for
// the window's menu bar below the band. The band follows the window to another DPI.
#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/dpi.h"
#include "skin/skin_window.h"
#include "skin/skin_window_internal.h"

namespace vorlane::skin {

namespace {

using detail::DrawTextIn;
using detail::Fill;
using detail::kBlack;
using detail::kWhite;
using detail::Ref;
using detail::Sys;
using detail::ToRect;

// Made by ApplyChrome, handed to the window once the subclass is attached, and freed in
// WM_NCDESTROY. No layout is kept here: LayoutOf works it out again on demand, so the button
// indexes below refer to whatever the current layout lists, and ApplyChrome resets them when the
// element changes.
struct ChromeState {
    SkinElement element;                  // its skin buttons in the language last shown
    std::vector<SkinButton> fileButtons;  // as the skin file has them
    std::weak_ptr<const ElementEvents> events;
    int dpi = kBaseDpi;
    win32::UniqueFont titleFont;
    win32::UniqueFont textFont;   // skin button captions and the menu bar
    win32::UniqueFont glyphFont;  // the "?" and "i" glyphs
    bool active = true;
    int hot = -1;      // index into the layout's buttons
    int pressed = -1;  // index into the layout's buttons
    int hotMenu = -1;  // index of a menu bar item
    int openMenu = -1;
    bool tracking = false;
    int menuBarHeight = 0;  // for the text font, should the window have a menu
};

LRESULT CALLBACK ChromeProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

// One lookup shared by the chromes of the process, built on first use. Replacing it changes no
// caption by itself; TranslateButtons has to run afterwards.
TextLookup& SkinTexts() noexcept {
    static TextLookup lookup;
    return lookup;
}

// The skin buttons in the current pack's texts, from the file's each time.
void TranslateButtons(ChromeState& state) {
    // Working on a copy of the file's texts means a lookup is not handed a caption that an earlier
    // one already replaced. The copy is moved in last, so an exception on the way leaves the old
    // captions in place.
    std::vector<SkinButton> buttons = state.fileButtons;
    TranslateSkinButtons(buttons, SkinTexts());
    state.element.buttons = std::move(buttons);
}

// Null for a window without chrome. Code that has let foreign handlers run uses this to learn
// whether its state still exists.
ChromeState* ChromeOf(HWND window) noexcept {
    return detail::StateOf<ChromeState>(window, detail::kChromeId);
}

// Asks for the small icons first, from the window and then its class, and falls back to the big
// ones, which get scaled down. The handle still belongs to the window or its class, so callers
// must not destroy it. Null makes LayoutOf ask for a band without an icon.
HICON WindowIcon(HWND window) noexcept {
    auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL2, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    if (!icon)
        icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    if (!icon)
        icon = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    return icon;
}

// Text height plus 10 units of padding scaled to the DPI: a font 13 pixels high gives 23 at the
// base DPI. Without a screen DC the metrics stay zero and the padding alone is returned.
int MenuBarHeight(HFONT font, int dpi) noexcept {
    TEXTMETRICW metrics{};
    if (const win32::WindowDc screen = win32::WindowDc::Client(nullptr)) {
        const win32::Selected select(screen.get(), font);
        GetTextMetricsW(screen.get(), &metrics);
    }
    return metrics.tmHeight + ScaleToDpi(10, dpi);
}

// The band's fonts and the menu strip's height for `dpi`. The fonts stay as they were when new
// ones cannot be made; the places follow `dpi` regardless.
void SetChromeDpi(ChromeState& state, int dpi) noexcept {
    state.dpi = dpi;
    win32::UniqueFont title = detail::MakeFont(state.element.titleFont, dpi, false);
    win32::UniqueFont text = detail::MakeFont(state.element.font, dpi, false);
    win32::UniqueFont glyph = detail::MakeFont(state.element.font.face, 9, true, dpi);
    // The fonts are exchanged together or not at all, so the band does not mix sizes from two
    // DPIs.
    if (title && text && glyph) {
        state.titleFont = std::move(title);
        state.textFont = std::move(text);
        state.glyphFont = std::move(glyph);
    }
    // Measured after the exchange, so the height fits the font that is really in use, even if that
    // is still the old one.
    state.menuBarHeight = MenuBarHeight(state.textFont.get(), dpi);
}

// Reads size, style, icon, menu and listeners from the live window at each call. Painting, hit
// testing and WM_NCCALCSIZE go through here, which keeps what is drawn and what can be clicked in
// step. The result is relative to the window's top left corner, not to the screen or the client
// area.
ChromeLayout LayoutOf(HWND window, const ChromeState& state) {
    RECT r;
    GetWindowRect(window, &r);
    const auto style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
    ChromeOptions options;
    options.dpi = state.dpi;
    options.closeBox = (style & WS_SYSMENU) != 0;
    // A minimize box counts only together with a system menu, as in a standard caption.
    options.minimizeBox = (style & WS_SYSMENU) && (style & WS_MINIMIZEBOX);
    options.icon = WindowIcon(window) != nullptr;
    const auto events = state.events.lock();
    // Skin buttons are requested only while somebody listens to the element events; once the
    // events object is gone or has no listener, the next layout is asked for without them.
    options.skinButtons = events && events->listening();
    options.menuBarHeight = GetMenu(window) ? state.menuBarHeight : 0;
    return LayoutChrome(state.element, r.right - r.left, r.bottom - r.top, options);
}

// ---- the menu strip --------------------------------------------------------------------------

// The top-level items of the window's menu bar, where the strip shows them.
struct MenuBarItem {
    // The position in the real menu, not in the vector: separators and unreadable items are left
    // out of the vector but still count here. GetSubMenu and GetMenuItemID need this number.
    int index = 0;
    std::string text;
    RECT place{};
    bool enabled = true;
};

// Walks the menu from left to right and gives each item that fits its rectangle. Painting, hit
// testing and opening share this walk, so they agree on the places as long as the text font is the
// same.
std::vector<MenuBarItem> MenuBarItems(HWND window, const ChromeState& state,
                                      const ChromeLayout& layout, HDC dc) {
    std::vector<MenuBarItem> items;
    HMENU menu = GetMenu(window);
    if (!menu || layout.menuBar.height <= 0)
        return items;
    const win32::Selected font(dc, state.textFont.get());
    const int pad = ScaleToDpi(9, state.dpi);
    int x = layout.menuBar.left + ScaleToDpi(4, state.dpi);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count && i < 64; ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        // One element less than the buffer holds, so the zero-filled last one ends the text; a
        // longer caption is cut.
        info.cch = static_cast<UINT>(std::size(text) - 1);
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        if (info.fType & MFT_SEPARATOR)
            continue;
        MenuBarItem item;
        item.index = i;
        item.text = platform::Narrow(text);
        // Disabled items stay in the list because they are painted grey; MenuItemAt and OpenMenu
        // pass over them.
        item.enabled = !(info.fState & MFS_DISABLED);
        // DT_CALCRECT measures without drawing, and since the rectangle starts at 0 its right edge
        // is the text width. At the base DPI a first text 40 wide, with 9 of padding on both
        // sides, runs from 4 to 62 in the strip, and the next item begins at 62.
        RECT measure{0, 0, 0, 0};
        DrawTextIn(dc, item.text, measure, DT_SINGLELINE | DT_CALCRECT);
        item.place =
            RECT{x, layout.menuBar.top, x + measure.right + 2 * pad, layout.menuBar.bottom()};
        // The first item that would pass the right edge ends the list, even if a later one is
        // narrow enough. What is left out is neither painted nor opened.
        if (item.place.right > layout.menuBar.right())
            break;
        x = item.place.right;
        items.push_back(std::move(item));
    }
    return items;
}

// The strip's items, measured with the window's own DC.
std::vector<MenuBarItem> MenuBarItems(HWND window, const ChromeState& state,
                                      const ChromeLayout& layout) {
    // For callers outside painting, which have no DC at hand. If none can be had the list is
    // empty, so the strip answers no clicks.
    const win32::WindowDc dc = win32::WindowDc::Client(window);
    if (!dc)
        return {};
    return MenuBarItems(window, state, layout, dc.get());
}

int MenuItemAt(HWND window, const ChromeState& state, const ChromeLayout& layout, POINT p) {
    // PtInRect leaves out the right and bottom edges, so a point on the line between two
    // neighbours belongs to the right one alone. A disabled item or the empty rest of the strip
    // gives -1.
    for (const MenuBarItem& item : MenuBarItems(window, state, layout)) {
        if (item.enabled && PtInRect(&item.place, p))
            return item.index;
    }
    return -1;
}

wchar_t Lower(wchar_t c) noexcept {
    CharLowerBuffW(&c, 1);
    return c;
}

// The menu bar item whose "&" mnemonic is this key, or -1.
int MenuItemForKey(HWND window, wchar_t key) noexcept {
    HMENU menu = GetMenu(window);
    if (!menu)
        return -1;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        if (GetMenuStringW(menu, static_cast<UINT>(i), text, static_cast<int>(std::size(text)),
                           MF_BYPOSITION) <= 0) {
            continue;
        }
        // A doubled "&" stands for a literal one and the search jumps past both. In "R&&D &Tools"
        // the "&" at 1 is skipped, the search resumes at 3 and finds the one at 5, so the mnemonic
        // is T. An "&" at the very end has no key and stops the search.
        const std::wstring_view s(text);
        for (std::size_t at = s.find(L'&'); at != std::wstring_view::npos && at + 1 < s.size();
             at = s.find(L'&', at + 2)) {
            if (s[at + 1] == L'&')
                continue;
            // With the same mnemonic on two items the first wins. Whether the item is enabled is
            // not looked at here; OpenMenu refuses a disabled one.
            if (Lower(s[at + 1]) == Lower(key))
                return i;
            // Only the first single "&" of a caption counts, so this leaves the inner loop for the
            // next menu item.
            break;
        }
    }
    return -1;
}

// ---- painting --------------------------------------------------------------------------------

struct ChromeColors {
    Color band, band2, text, inactiveText, hover, pressed, closeHover, border;
    Color menuBar, menuHover, menuText;
};

// Turns the element's optional colours into definite ones. The order matters: the band and its
// text come first because the inactive, hover and pressed colours are mixed from them. It runs at
// each painting, so a changed system colour shows the next time the chrome is drawn.
ChromeColors ColorsOf(const SkinElement& e) noexcept {
    ChromeColors c{};
    c.band = e.titleBackground.value_or(Sys(COLOR_ACTIVECAPTION));
    // Without a second colour both ends are equal and the gradient in PaintBand becomes a plain
    // fill.
    c.band2 = e.titleBackground2.value_or(c.band);
    c.text = e.titleText.value_or(Sys(COLOR_CAPTIONTEXT));
    c.inactiveText = e.titleInactiveText.value_or(Mix(c.text, c.band, 0.45));
    c.hover = e.titleButtonHover.value_or(Mix(c.band, kWhite, 0.15));
    c.pressed = e.titleButtonPressed.value_or(Mix(c.band, kBlack, 0.25));
    c.closeHover = e.closeHover.value_or(Color{0xD2, 0x40, 0x3A});
    c.border = e.borderColor.value_or(Sys(COLOR_WINDOWFRAME));
    // Not painted itself; the menu colours are mixed from it so that the strip stays close to the
    // client area and takes a little of the band.
    const Color client = e.background.value_or(Sys(COLOR_BTNFACE));
    c.menuBar = Mix(client, c.band, 0.05);
    c.menuHover = e.hoverBackground.value_or(Mix(client, c.band, 0.16));
    c.menuText = e.text.value_or(Sys(COLOR_MENUTEXT));
    return c;
}

// Draws around the centre of `r`. The letter glyphs rely on the caller having set the background
// mode to transparent; otherwise a box would show behind them.
void DrawGlyph(HDC dc, const RECT& r, Glyph glyph, Color ink, const ChromeState& state) noexcept {
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const int half = ScaleToDpi(5, state.dpi);
    const int width = std::max(1, ScaleToDpi(1, state.dpi));
    switch (glyph) {
        case Glyph::Close: {
            const win32::UniquePen pen = detail::MakePen(ink, width);
            // Declared after the pen so that it is destroyed first: the pen has to be out of the
            // DC before it is deleted.
            const win32::Selected select(dc, pen.get());
            MoveToEx(dc, cx - half, cy - half, nullptr);
            // LineTo leaves out its end point, hence the extra pixel. With cx 20 and half 5 the
            // stroke goes from 15 towards 26 and its last pixel is 25, which makes the cross
            // symmetrical.
            LineTo(dc, cx + half + 1, cy + half + 1);
            MoveToEx(dc, cx + half, cy - half, nullptr);
            LineTo(dc, cx - half - 1, cy + half + 1);
            break;
        }
        case Glyph::Minimize:
            // The extra pixel on the right makes up for the edge a RECT excludes, so the bar is as
            // wide as the cross: 11 pixels for a half of 5.
            Fill(dc, RECT{cx - half, cy, cx + half + 1, cy + width}, ink);
            break;
        case Glyph::Help:
        case Glyph::Info: {
            const win32::Selected font(dc, state.glyphFont.get());
            SetTextColor(dc, Ref(ink));
            RECT box = r;
            DrawTextIn(dc, glyph == Glyph::Help ? "?" : "i", box,
                       DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            break;
        }
        case Glyph::None:
            break;
    }
}

void PaintBorder(HDC dc, const ChromeLayout& layout, const ChromeState& state,
                 const ChromeColors& colors, int width, int height) noexcept {
    const int b = layout.border;
    if (b <= 0)
        return;
    const RECT all{0, 0, width, height};
    // Raised has the light edge at the top left, Sunken swaps the two tones, and other styles get
    // one colour all round.
    switch (state.element.border.value_or(BorderStyle::Flat)) {
        case BorderStyle::Raised:
            detail::Edges(dc, all, Mix(colors.border, kWhite, 0.6), colors.border, b);
            break;
        case BorderStyle::Sunken:
            detail::Edges(dc, all, colors.border, Mix(colors.border, kWhite, 0.6), b);
            break;
        default:
            detail::Edges(dc, all, colors.border, colors.border, b);
            break;
    }
}

void PaintBand(HWND window, HDC dc, const ChromeLayout& layout, const ChromeState& state,
               const ChromeColors& colors) {
    const RECT band = ToRect(layout.band);
    // The copy to the window happens when this goes out of scope, at the end of the function. The
    // layout's rectangles are used unchanged on the buffer's DC.
    const detail::OffscreenPaint buffer(dc, band);
    HDC bd = buffer.dc();
    const int rows = std::max(1, layout.band.height);
    for (int y = 0; y < rows; ++y) {
        // Runs from 0 on the top row to 1 on the last: with 31 rows, row 15 gets 0.5. A single row
        // takes the first colour, which also avoids dividing by zero.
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
        // The inner scope puts the old font back before the buttons select theirs.
        const win32::Selected font(bd, state.titleFont.get());
        SetTextColor(bd, Ref(ink));
        RECT title = ToRect(layout.title);
        DrawTextIn(bd, detail::WindowText(window), title,
                   DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const ChromeButton& button = layout.buttons[i];
        const bool hot = state.hot == static_cast<int>(i);
        // A button looks pressed only while the mouse is on it too. Sliding from it straight onto
        // a neighbour shows it released, and sliding back shows it pressed again.
        const bool down = hot && state.pressed == static_cast<int>(i);
        const RECT place = ToRect(button.place);
        Color glyphInk = ink;
        if (button.part == ChromePart::SkinButton) {
            const int pen = std::max(1, ScaleToDpi(1, state.dpi));
            const Color outline = Mix(ink, colors.band, hot ? 0.3 : 0.6);
            // Left empty for an idle button, so the gradient shows through inside the outline.
            std::optional<Color> face;
            if (down) {
                face = colors.pressed;
            } else if (hot) {
                face = colors.hover;
            }
            detail::RoundedBox(bd, place, outline, face, pen, ScaleToDpi(6, state.dpi));
            if (button.glyph == Glyph::None) {
                const win32::Selected font(bd, state.textFont.get());
                SetTextColor(bd, Ref(ink));
                RECT text = place;
                DrawTextIn(bd, button.caption, text,
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                continue;
            }
        } else if (button.part == ChromePart::Close && hot) {
            Fill(bd, place, down ? Mix(colors.closeHover, kBlack, 0.2) : colors.closeHover);
            // The close button's hover face is a colour of its own, so the band's ink might not
            // stand out on it.
            glyphInk = kWhite;
        } else if (hot) {
            Fill(bd, place, down ? colors.pressed : colors.hover);
        }
        DrawGlyph(bd, place, button.glyph, glyphInk, state);
    }
}

void PaintMenuStrip(HWND window, HDC dc, const ChromeLayout& layout, const ChromeState& state,
                    const ChromeColors& colors) {
    const RECT strip = ToRect(layout.menuBar);
    const detail::OffscreenPaint buffer(dc, strip);
    HDC md = buffer.dc();
    Fill(md, strip, colors.menuBar);
    // A thin line along the bottom edge, at least one pixel, sets the strip off from the client
    // area.
    Fill(md,
         RECT{strip.left, strip.bottom - std::max(1, ScaleToDpi(1, state.dpi)), strip.right,
              strip.bottom},
         Mix(colors.menuBar, colors.border, 0.25));
    const std::vector<MenuBarItem> items = MenuBarItems(window, state, layout, md);
    const win32::Selected font(md, state.textFont.get());
    SetBkMode(md, TRANSPARENT);
    // Hiding the prefix drops the underline but still takes the "&" out of the text, so the places
    // measured before stay right.
    const bool hidePrefix = detail::HidesAccelerators(window);
    for (const MenuBarItem& item : items) {
        // An item is lit under the mouse or while its popup is open. OpenMenu clears hotMenu
        // first, so the two do not light different items as the popup opens.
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

// Paints at once instead of invalidating, so whoever changes the state calls this afterwards. It
// draws the whole non-client area, whatever part of it changed.
void PaintChrome(HWND window, const ChromeState& state) {
    if (IsIconic(window))
        return;
    const ChromeLayout layout = LayoutOf(window, state);
    RECT outer;
    GetWindowRect(window, &outer);
    const win32::WindowDc dc = win32::WindowDc::Whole(window);
    if (!dc)
        return;
    // Keeps the border and band off the client area, which the window's own procedure paints. The
    // coordinates are the window's, as its whole DC has its origin at the outer top left corner.
    ExcludeClipRect(dc.get(), layout.client.left, layout.client.top, layout.client.right(),
                    layout.client.bottom());
    const ChromeColors colors = ColorsOf(state.element);
    PaintBorder(dc.get(), layout, state, colors, outer.right - outer.left,
                outer.bottom - outer.top);
    PaintBand(window, dc.get(), layout, state, colors);
    if (layout.menuBar.height > 0)
        PaintMenuStrip(window, dc.get(), layout, state, colors);
}

// ---- the mouse and the keyboard ----------------------------------------------------------------

POINT WindowPoint(HWND window, LPARAM screen) noexcept {
    RECT r;
    GetWindowRect(window, &r);
    // The coordinates are signed: on a monitor left of the primary one they are negative. Screen x
    // -1900 in a window whose left edge is at -1920 gives 20.
    return POINT{GET_X_LPARAM(screen) - r.left, GET_Y_LPARAM(screen) - r.top};
}

// Opens the popup of a menu bar item below it; its commands reach the window as they would
// from the window's own menu bar.
void OpenMenu(HWND window, ChromeState& state, int index) {
    HMENU menu = GetMenu(window);
    if (!menu)
        return;
    // Searching the items on show, not the raw menu, means that a mnemonic cannot open an item
    // which is disabled or did not fit the strip.
    const std::vector<MenuBarItem> items = MenuBarItems(window, state, LayoutOf(window, state));
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const MenuBarItem& i) { return i.index == index; });
    if (item == items.end() || !item->enabled)
        return;
    RECT outer;
    GetWindowRect(window, &outer);
    RECT place = item->place;
    // Item places are relative to the window, while the popup is placed in screen coordinates.
    OffsetRect(&place, outer.left, outer.top);
    HMENU popup = GetSubMenu(menu, index);
    if (!popup) {
        const UINT id = GetMenuItemID(menu, index);
        // An item without a popup acts as a command. It is posted, so the handler runs after this
        // call has returned and may destroy the window.
        if (id != static_cast<UINT>(-1))
            PostMessageW(window, WM_COMMAND, id, 0);
        return;
    }
    // Set and painted before the call below, which does not return until the menu closes.
    state.openMenu = index;
    state.hotMenu = -1;
    PaintChrome(window, state);
    // The popup must not cover the item: with TPM_VERTICAL, Windows moves it above when there is
    // no room below.
    TPMPARAMS exclude{sizeof exclude, place};
    // Messages are dispatched while this runs, so the window and its state can be destroyed in the
    // meantime. `state` must not be used after this line; the chrome is looked up afresh instead.
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_VERTICAL,
                     place.left, place.bottom, window, &exclude);
    // The window may have gone while the menu was open.
    if (ChromeState* still = ChromeOf(window)) {
        still->openMenu = -1;
        PaintChrome(window, *still);
    }
}

void SetHot(HWND window, ChromeState& state, int hot, int hotMenu) {
    // Mouse moves arrive in great numbers, and without this each one would repaint the chrome.
    if (state.hot == hot && state.hotMenu == hotMenu)
        return;
    state.hot = hot;
    state.hotMenu = hotMenu;
    // Leaving the buttons takes the press back for good. Moving directly from one button to
    // another keeps it, as `hot` does not become negative in between.
    if (hot < 0)
        state.pressed = -1;
    // A leave request is used up by the one WM_NCMOUSELEAVE it brings, so `tracking` records
    // whether one is pending and the next hover asks again.
    if (!state.tracking && (hot >= 0 || hotMenu >= 0)) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE | TME_NONCLIENT, window, 0};
        state.tracking = TrackMouseEvent(&track) != FALSE;
    }
    PaintChrome(window, state);
}

// The parts for which the callers read a hit's button index.
bool IsButtonPart(ChromePart part) noexcept {
    return part == ChromePart::Close || part == ChromePart::Minimize ||
           part == ChromePart::SkinButton;
}

LRESULT HitTest(HWND window, const ChromeState& state, LPARAM lParam) {
    const POINT p = WindowPoint(window, lParam);
    switch (HitTestChrome(LayoutOf(window, state), p.x, p.y).part) {
        case ChromePart::Client:
            return HTCLIENT;
        case ChromePart::Border:
            return HTBORDER;
        case ChromePart::Caption:
            return HTCAPTION;
        case ChromePart::MenuBar:
            return HTMENU;
        case ChromePart::Close:
            return HTCLOSE;
        case ChromePart::Minimize:
            return HTMINBUTTON;
        case ChromePart::SkinButton:
            // Keeps the pointer in the non-client area, so the WM_NC mouse messages still arrive;
            // ChromeProc then finds out which skin button it is with its own hit test.
            return HTOBJECT;
    }
    return HTNOWHERE;
}

// Release over the button that was pressed: the button's action. Returns after the element
// event without touching the window again, as its handler may have closed it.
void Release(HWND window, ChromeState& state, LPARAM lParam) {
    const ChromeLayout layout = LayoutOf(window, state);
    const POINT p = WindowPoint(window, lParam);
    const ChromeHit hit = HitTestChrome(layout, p.x, p.y);
    // Cleared before painting, so the button is drawn released whether or not its action follows.
    const int pressed = std::exchange(state.pressed, -1);
    // Compared with a layout made now. When they match, the index comes from this very layout and
    // is valid for its buttons.
    const bool same = IsButtonPart(hit.part) && static_cast<int>(hit.button) == pressed;
    PaintChrome(window, state);
    if (!same)
        return;
    const ChromeButton& button = layout.buttons[static_cast<std::size_t>(pressed)];
    if (button.part == ChromePart::Close) {
        // Posted, so that closing starts after this message has been handled and the state is no
        // longer in use.
        PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (button.part == ChromePart::Minimize) {
        PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    } else if (const auto events = state.events.lock()) {
        // `events` holds the object alive during the call and `button` lives in the local layout,
        // so both survive a handler that destroys the window and its chrome state.
        events->Raise(button.name);
    }
}

LRESULT CALLBACK ChromeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR data) {
    auto* state = reinterpret_cast<ChromeState*>(data);
    try {
        switch (message) {
            case WM_NCCALCSIZE: {
                // The message brings either a parameter block or a bare rectangle. In both cases
                // the first rectangle holds the proposed window on entry and must hold the client
                // area on return.
                auto* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                                 : reinterpret_cast<RECT*>(lParam);
                // GetWindowRect can still report the old size here, so only the border and the top
                // offset are taken from the layout; the right and bottom edges come from the
                // proposed rectangle.
                const ChromeLayout layout = LayoutOf(window, *state);
                const int b = layout.border;
                r->left += b;
                // A window smaller than its frame gets an empty client area, not an inverted one:
                // from 0 to 4 with a border of 3, left becomes 3 and right becomes max(3, 1), also
                // 3.
                r->right = std::max(r->left, r->right - b);
                r->top += layout.client.top;
                r->bottom = std::max(r->top, r->bottom - b);
                return 0;
            }
            case WM_NCPAINT:
                // The default is not called, as it would draw the system's frame. The update
                // region in wParam is ignored and the whole chrome is drawn.
                PaintChrome(window, *state);
                return 0;
            case WM_NCACTIVATE: {
                // lParam -1: the default keeps the activation state but paints nothing; its
                // painting would put the menu bar where our band is.
                const LRESULT result = DefSubclassProc(window, message, wParam, -1);
                state->active = wParam != FALSE;
                PaintChrome(window, *state);
                return result;
            }
            case WM_SETTEXT:
            case WM_SETICON: {
                // Goes first, so that the painting reads the new title or icon.
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                PaintChrome(window, *state);
                return result;
            }
            case WM_SHOWWINDOW:
                // A changed language thus reaches the captions when the window is next shown. The
                // message then goes on to the default.
                if (wParam != FALSE)
                    TranslateButtons(*state);
                break;
            case WM_DPICHANGED: {
                // The band, the border, the skin buttons and the fonts follow the window to its
                // new DPI first; then the window's own procedure places itself (at the suggested
                // rectangle) and its controls for that DPI.
                const int dpi = HIWORD(wParam) != 0 ? HIWORD(wParam) : win32::WindowDpi(window);
                SetChromeDpi(*state, dpi);
                detail::RescaleControls(window, dpi);
                // This may destroy the window and free the state. The test that follows only
                // compares the pointers and does not read through the old one.
                const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
                // Moved or not, the frame is measured again at the new DPI.
                if (ChromeOf(window) == state) {
                    // Without a move or a resize, SWP_FRAMECHANGED is what makes Windows send
                    // WM_NCCALCSIZE again.
                    SetWindowPos(
                        window, nullptr, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
                    RedrawWindow(window, nullptr, nullptr,
                                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
                }
                return result;
            }
            case WM_NCHITTEST: {
                // Most points are in the client area, with the mouse moving over it.
                RECT client;
                GetClientRect(window, &client);
                MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
                const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                // Leaves before a layout is built, which would send icon messages to the window on
                // each mouse move.
                if (PtInRect(&client, screen))
                    break;
                const LRESULT hit = HitTest(window, *state, lParam);
                if (hit != HTCLIENT)
                    return hit;
                break;
            }
            case WM_NCMOUSEMOVE: {
                const ChromeLayout layout = LayoutOf(window, *state);
                const POINT p = WindowPoint(window, lParam);
                const ChromeHit hit = HitTestChrome(layout, p.x, p.y);
                // Measuring the items needs a DC, so it is done only when the pointer is on the
                // strip.
                const int menu =
                    hit.part == ChromePart::MenuBar ? MenuItemAt(window, *state, layout, p) : -1;
                SetHot(window, *state, IsButtonPart(hit.part) ? static_cast<int>(hit.button) : -1,
                       menu);
                break;
            }
            case WM_NCMOUSELEAVE:
                // The request ended with this message. Clearing the flag lets the next hover ask
                // for another.
                state->tracking = false;
                SetHot(window, *state, -1, -1);
                break;
            case WM_NCLBUTTONDOWN:
            // A double click counts as a second press; otherwise every other click of a fast
            // series would be lost on the buttons and the strip.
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
                        // Not passed on: the default would run its own tracking loop for the
                        // system buttons and take the release that Release waits for.
                        return 0;
                    case ChromePart::MenuBar: {
                        const int item = MenuItemAt(window, *state, layout, p);
                        if (item >= 0)
                            OpenMenu(window, *state, item);
                        // Returns without reading the state, which may be gone after OpenMenu. A
                        // click on an empty part of the strip ends here too.
                        return 0;
                    }
                    case ChromePart::Caption:
                        if (message == WM_NCLBUTTONDBLCLK &&
                            !(GetWindowLongW(window, GWL_STYLE) & WS_MAXIMIZEBOX)) {
                            return 0;  // nothing to maximize
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
            case WM_NCLBUTTONUP:
                // A release with no press on one of our buttons belongs to the default.
                if (state->pressed < 0)
                    break;
                Release(window, *state, lParam);
                return 0;
            case WM_NCRBUTTONDOWN:
            case WM_NCRBUTTONUP: {
                const POINT p = WindowPoint(window, lParam);
                const ChromePart part = HitTestChrome(LayoutOf(window, *state), p.x, p.y).part;
                // On these parts a right click does nothing; elsewhere, as on the caption, the
                // default may show the system menu.
                if (part == ChromePart::MenuBar || part == ChromePart::SkinButton)
                    return 0;
                break;
            }
            case WM_SYSCOMMAND:
                // The keyboard reaches the menu bar strip through its mnemonics; the system's
                // own menu bar tracking would draw where the band is.
                if ((wParam & 0xFFF0) == SC_KEYMENU && GetMenu(window) && lParam != ' ') {
                    // Zero means that Alt or F10 was pressed alone. It is swallowed without
                    // opening anything.
                    if (lParam != 0) {
                        const int item = MenuItemForKey(window, static_cast<wchar_t>(lParam));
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
                // The order matters: the subclass goes first so that no later message arrives with
                // the freed state, and the message is then passed on without touching it.
                detail::Detach(window, ChromeProc, detail::kChromeId);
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

}  // namespace

void SetSkinTextLookup(TextLookup lookup) noexcept {
    // Windows that already have chrome keep their captions until they are shown again or
    // ApplyChrome runs for them.
    SkinTexts() = std::move(lookup);
}

namespace detail {

void ApplyChrome(HWND window, const SkinElement& element,
                 std::weak_ptr<const ElementEvents> events) {
    // Made first: a failure leaves the window as it was.
    SkinElement copy = element;
    // Taken before the translation, so that the file's texts remain available for later languages.
    std::vector<SkinButton> fileButtons = copy.buttons;
    TranslateSkinButtons(copy.buttons, SkinTexts());
    ChromeState* state = ChromeOf(window);
    std::unique_ptr<ChromeState> fresh;
    // A window that already has chrome keeps its state object and its subclass; only the contents
    // are replaced. Styles are removed just the first time.
    if (!state) {
        fresh = std::make_unique<ChromeState>();
        state = fresh.get();
    }
    RECT client;
    RECT outer;
    // Measured before the frame changes, as the new size and position at the end are worked out
    // from the old ones.
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);

    state->element = std::move(copy);
    state->fileButtons = std::move(fileButtons);
    state->events = std::move(events);
    // The old indexes refer to the previous element's buttons and could point past the end of the
    // new list.
    state->hot = state->pressed = state->hotMenu = state->openMenu = -1;
    // Needs the new element in place, as the fonts are made from its faces and sizes.
    SetChromeDpi(*state, win32::WindowDpi(window));

    if (fresh) {
        // On failure `fresh` still owns the state and frees it on return, before any style has
        // been changed.
        if (!Attach(window, ChromeProc, kChromeId, fresh.get()))
            return;
        // From here on the window owns the state, and WM_NCDESTROY deletes it.
        fresh.release();
        // Our band and border replace the caption and frame; the system menu and the
        // minimize box stay, as our band draws their buttons.
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        SetWindowLongW(window, GWL_STYLE, style & ~static_cast<LONG>(WS_CAPTION | WS_THICKFRAME));
        const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
        SetWindowLongW(window, GWL_EXSTYLE,
                       exStyle & ~static_cast<LONG>(WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE |
                                                    WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    }
    SetWindowColors(window, state->element);

    // Keep the client area's size, and the window's centre where it was.
    const ChromeLayout layout = LayoutOf(window, *state);
    // A client area of 400 by 300 with a border of 2 and a client top of 34 gives 404 by 336. If
    // the window was 416 by 339 at (100, 100), it moves to (106, 101), which keeps the centre to
    // within a pixel of rounding.
    const int width = client.right + 2 * layout.border;
    const int height = client.bottom + layout.client.top + layout.border;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    // A minimized or maximized window keeps its place and size; only its frame is worked out
    // again.
    if (IsIconic(window) || IsZoomed(window))
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    SetWindowPos(window, nullptr, outer.left + (outer.right - outer.left - width) / 2,
                 outer.top + (outer.bottom - outer.top - height) / 2, width, height, flags);
    RedrawWindow(window, nullptr, nullptr,
                 RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The pointer leads into the chrome's state: it is good until the window is destroyed, and a later
// ApplyChrome changes what it points to.
const SkinElement* ChromeElementOf(HWND window) noexcept {
    const ChromeState* state = ChromeOf(window);
    return state ? &state->element : nullptr;
}

}  // namespace detail

ChromeLayout CurrentChrome(HWND window) {
    // Worked out for the window as it is now, so the result goes stale when the window's size,
    // DPI, menu or style changes. A window without chrome gives a default layout.
    if (const ChromeState* state = ChromeOf(window))
        return LayoutOf(window, *state);
    return {};
}

}  // namespace vorlane::skin
