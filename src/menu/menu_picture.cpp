#include "menu/menu_picture.h"

#include <algorithm>

namespace vorlane::menu {

namespace {

double Scale(const MenuController& menu) {
    return menu.dpi() / static_cast<double>(kBaseDpi);
}

// The still picture of a button. From the first frame on every button is complete; only the
// light (DrawEffects) plays.
void DrawButton(Canvas& canvas, const MenuController& menu, int index, double s, bool hasFocus) {
    const MenuColors& c = menu.layout().colors;
    const MenuButton& b = menu.layout().buttons[static_cast<std::size_t>(index)];
    const double hover = menu.HoverLevel(index);
    const bool down = menu.pressed() == index && menu.hovered() == index;
    const bool focus = menu.focusVisible() && menu.focused() == index && hasFocus;
    const Area r = ButtonArea(menu, index);
    const double cx = (r.left + r.right) / 2;
    const double cy = (r.top + r.bottom) / 2;

    if (b.kind == ButtonKind::Caption) {
        const double radius = std::min(r.right - r.left, r.bottom - r.top) / 2;
        const Color fill = b.icon == ButtonIcon::Close ? c.danger : c.buttonHover;
        if (hover > 0)
            canvas.FillCircle(cx, cy, radius, down ? c.buttonPressed : fill, hover);
        canvas.Ring(cx, cy, radius - 0.5 * s, 1.0 * s, c.border, 0.7 * (1 - hover));
        if (focus)
            canvas.Ring(cx, cy, radius + 1.5 * s, 1.5 * s, c.accent, 0.9);
        DrawButtonIcon(canvas, b.icon, cx, cy, s, Mix(c.subtext, c.text, hover), 1.0);
        return;
    }

    const double radius = 8 * s;
    const Color face = down ? c.buttonPressed : Mix(c.button, c.buttonHover, hover);
    // A soft shadow, the card, and its rim, which takes the card's colour under the mouse.
    canvas.FillRoundRect(Area{r.left, r.top + 2 * s, r.right, r.bottom + 3 * s}, radius + s,
                         Color{0, 0, 0}, Color{0, 0, 0}, 0.28);
    canvas.FillRoundRect(r, radius, Mix(face, c.text, 0.04), face, 0.9);
    canvas.StrokeRoundRect(r, radius, 1.0 * s, Mix(c.border, b.accent, hover * 0.6), 1.0);
    if (focus) {
        canvas.StrokeRoundRect(
            Area{r.left - 3 * s, r.top - 3 * s, r.right + 3 * s, r.bottom + 3 * s}, radius + 3 * s,
            1.5 * s, c.accent, 0.9);
    }

    // The icon sits in a tinted disc at the top left; an arrow at the top right leans forward
    // under the mouse.
    const double ix = r.left + 22 * s;
    const double iy = r.top + 21 * s;
    canvas.FillCircle(ix, iy, 12.5 * s, b.accent, 0.16 + 0.14 * hover);
    canvas.Ring(ix, iy, 12.5 * s, 1.0 * s, b.accent, 0.35 + 0.4 * hover);
    DrawButtonIcon(canvas, b.icon, ix, iy, s, Mix(b.accent, c.text, 0.15), 1.0);
    const double ax = r.right - 16 * s + hover * 3 * s;
    const double ay = r.top + 17 * s;
    const Color arrow = Mix(c.subtext, b.accent, hover);
    canvas.Line(ax - 3 * s, ay - 4 * s, ax + 1 * s, ay, 1.5 * s, arrow, 0.5 + 0.5 * hover);
    canvas.Line(ax + 1 * s, ay, ax - 3 * s, ay + 4 * s, 1.5 * s, arrow, 0.5 + 0.5 * hover);
}

}  // namespace

Area ButtonArea(const MenuController& menu, int index) {
    const Rect r = menu.ButtonRect(index);
    return Area{static_cast<double>(r.left), static_cast<double>(r.top),
                static_cast<double>(r.right()), static_cast<double>(r.bottom())};
}

void DrawButtonIcon(Canvas& canvas, ButtonIcon icon, double cx, double cy, double s, Color ink,
                    double alpha) {
    const double t = 1.6 * s;  // stroke width
    switch (icon) {
        case ButtonIcon::Uninstall:  // a waste bin
            canvas.Line(cx - 6 * s, cy - 4.5 * s, cx + 6 * s, cy - 4.5 * s, t, ink, alpha);
            canvas.Line(cx - 2 * s, cy - 6.8 * s, cx + 2 * s, cy - 6.8 * s, t, ink, alpha);
            canvas.StrokeRoundRect(Area{cx - 4.6 * s, cy - 3.2 * s, cx + 4.6 * s, cy + 6.8 * s},
                                   1.8 * s, t, ink, alpha);
            canvas.Line(cx, cy - 0.5 * s, cx, cy + 4 * s, 1.3 * s, ink, 0.9 * alpha);
            break;
        case ButtonIcon::Startup:  // a power sign
            canvas.Ring(cx, cy + 0.8 * s, 6 * s, t, ink, alpha, 0.62);
            canvas.Line(cx, cy - 6.5 * s, cx, cy + 0.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Browser:  // a globe
            canvas.Ring(cx, cy, 6.6 * s, t, ink, alpha);
            canvas.EllipseRing(cx, cy, 2.8 * s, 6.6 * s, 1.3 * s, ink, 0.95 * alpha);
            canvas.Line(cx - 6.4 * s, cy, cx + 6.4 * s, cy, 1.3 * s, ink, 0.95 * alpha);
            break;
        case ButtonIcon::Windows:  // a window with a sparkle
            canvas.StrokeRoundRect(Area{cx - 7 * s, cy - 5 * s, cx + 5 * s, cy + 6 * s}, 2 * s, t,
                                   ink, alpha);
            canvas.Line(cx - 6 * s, cy - 1.6 * s, cx + 4 * s, cy - 1.6 * s, 1.3 * s, ink,
                        0.9 * alpha);
            canvas.Line(cx + 6 * s, cy - 9 * s, cx + 6 * s, cy - 3 * s, 1.4 * s, ink, alpha);
            canvas.Line(cx + 3 * s, cy - 6 * s, cx + 9 * s, cy - 6 * s, 1.4 * s, ink, alpha);
            break;
        case ButtonIcon::About:  // an "i"
            canvas.FillCircle(cx, cy - 4 * s, 1.3 * s, ink, alpha);
            canvas.Line(cx, cy - 1 * s, cx, cy + 4.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Minimize:
            canvas.Line(cx - 4 * s, cy + 0.5 * s, cx + 4 * s, cy + 0.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Close:
            canvas.Line(cx - 3.5 * s, cy - 3.5 * s, cx + 3.5 * s, cy + 3.5 * s, t, ink, alpha);
            canvas.Line(cx - 3.5 * s, cy + 3.5 * s, cx + 3.5 * s, cy - 3.5 * s, t, ink, alpha);
            break;
        case ButtonIcon::Help:  // drawn as text
        case ButtonIcon::None:
            break;
    }
}

void DrawMenuScene(Canvas& canvas, const MenuController& menu, bool hasFocus) {
    const MenuLayout& layout = menu.layout();
    const MenuColors& c = layout.colors;
    const double s = Scale(menu);
    const double w = canvas.width();
    const double h = canvas.height();

    // Background: a deep gradient with two soft lights behind the cards.
    canvas.VerticalGradient(c.backgroundTop, c.backgroundBottom);
    const double glow = layout.animation.glowPercent / 100.0;
    canvas.Glow(w * 0.20, h * 0.28, 150 * s, c.glow, glow * 0.8);
    canvas.Glow(w * 0.84, h * 0.90, 130 * s, c.accent, glow * 0.45);

    // Header: the mark and a hairline under the title.
    const Area mark{14 * s, 11 * s, 38 * s, 35 * s};
    canvas.Glow(26 * s, 23 * s, 22 * s, c.accent, 0.25);
    canvas.FillRoundRect(mark, 6 * s, c.accent, c.glow, 1.0);
    canvas.Line(20 * s, 17.5 * s, 26 * s, 29 * s, 2.6 * s, c.text, 1.0);
    canvas.Line(26 * s, 29 * s, 32 * s, 17.5 * s, 2.6 * s, c.text, 1.0);
    canvas.Line(14 * s, 42.5 * s, w - 14 * s, 42.5 * s, 1.0 * s, c.border, 0.55);

    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i)
        DrawButton(canvas, menu, i, s, hasFocus);
}

// The moving light, drawn over the scene every frame: small areas only, so a frame stays cheap.
// At rest (light 0, no hover) the scene alone is the picture.
void DrawMenuLight(Canvas& canvas, const MenuController& menu) {
    const double light = menu.LightLevel();
    const MenuLayout& layout = menu.layout();
    const MenuColors& c = layout.colors;
    const double s = Scale(menu);
    const double w = canvas.width();
    const double glow = layout.animation.glowPercent / 100.0;
    // At rest the glow stands at half its breath, so the picture does not jump as it fades.
    const double pulse = 0.5 + (menu.PulseLevel() - 0.5) * light;

    for (int i = 0; i < static_cast<int>(layout.buttons.size()); ++i) {
        const MenuButton& b = layout.buttons[static_cast<std::size_t>(i)];
        if (b.kind != ButtonKind::Tool)
            continue;
        const Area r = ButtonArea(menu, i);
        const double hover = menu.HoverLevel(i);
        if (hover > 0)
            canvas.StrokeRoundRect(r, 8 * s, 1.0 * s, b.accent, hover * 0.5 * pulse);
        if (light <= 0)
            continue;
        // A card's rim lights up as it arrives after start, one card after another.
        const double arriving = 1.0 - menu.IntroLevel(i);
        if (arriving > 0)
            canvas.StrokeRoundRect(r, 8 * s, 1.5 * s, b.accent, 0.9 * arriving * light);
        const double sheen = menu.SheenPosition(i);
        if (sheen >= 0)
            canvas.Sheen(r, 8 * s, sheen, (0.10 + 0.06 * hover) * light);
    }
    if (light <= 0)
        return;
    // The mark breathes: a halo round it, the mark itself untouched.
    const Area mark{14 * s, 11 * s, 38 * s, 35 * s};
    canvas.Halo(mark, 6 * s, 9 * s, c.accent, (0.15 + 0.45 * pulse) * glow * 2 * light);
    // A light runs along the hairline under the title.
    const double run = menu.GlintPosition();
    if (run >= 0) {
        canvas.Spark(14 * s + (w - 28 * s) * run, 42.5 * s, 36 * s, 2.5 * s, c.accent,
                     glow * 1.6 * light);
    }
}

}  // namespace vorlane::menu
