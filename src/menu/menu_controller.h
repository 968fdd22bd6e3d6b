// The main menu's state and event handling, apart from the window that shows it: which button
// is under the mouse, pressed or focused, where the animation stands, and what a click does.
// The view forwards mouse, key and timer events in client pixels and paints from the queries.
//
// The light (the moving part of the picture) plays only while someone may be looking: while the
// pointer is over the menu, and for a few seconds after the menu opens or changes (shown again,
// restored, activated, a hover change); never while the menu is hidden, minimised or covered.
// Otherwise it fades out and the menu rests: the controller stops the view's timer, and the
// picture stays still without costing the processor anything.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/menu_commands.h"
#include "menu/menu_file.h"

namespace vorlane::menu {

class MenuView {
public:
    virtual ~MenuView() = default;

    // The picture changed: paint again.
    virtual void Redraw() = 0;
    // Keep (or stop keeping) the mouse while a button is held, so the release is seen even
    // outside the window.
    virtual void CaptureMouse(bool capture) = 0;
    // Start (or stop) calling MenuController::Tick about every frame.
    virtual void RunTimer(bool run) = 0;
};

enum class MenuKey { Next, Previous, Activate, Escape };

class MenuController {
public:
    static constexpr int kNone = -1;
    // How long the light plays after the menu opens or changes, and how long it takes to fade
    // in or out.
    static constexpr int kAwakeMs = 4000;
    static constexpr int kLightFadeMs = 500;

    MenuController(MenuLayout layout, MenuActions& actions, MenuView& view);

    const MenuLayout& layout() const { return layout_; }
    // The texts of `texts` (tagline, footer, each button's caption and hint, matched by
    // position) replace the shown ones; places, commands and the state of every button stay. A
    // layout with other buttons than the shown one changes nothing. True when it was taken.
    bool SetTexts(const MenuLayout& texts);
    // Points reach the controller in client pixels at this dpi.
    void SetDpi(int dpi);
    int dpi() const { return dpi_; }
    // Where button `index` is drawn, in client pixels.
    Rect ButtonRect(int index) const;
    // The topmost button (the last drawn) under a point, or kNone.
    int HitTest(int x, int y) const;

    void OnMouseMove(int x, int y);
    void OnMouseLeave();
    // A press on a button holds it; a press on the background sends "Drag".
    void OnLeftDown(int x, int y);
    // A release over the held button is a click: the button's command goes to the dispatch.
    void OnLeftUp(int x, int y);
    // The mouse was taken away while a button was held: no click.
    void OnCaptureLost();
    // Next/Previous move the keyboard focus through the buttons (in file order, wrapping),
    // Activate clicks the focused button, Escape minimises the menu.
    void OnKey(MenuKey key);
    // Runs a command text as the menu would for a click; the row that ran (None if none).
    MenuCommand SendCommand(std::string_view command, std::string_view argument);

    // Advances the animation by `elapsedMs`. True when the picture changed.
    bool Tick(int elapsedMs);
    // Whether the menu can be seen: shown and not minimised (SetShown), not covered by other
    // windows (SetCovered). A menu opens hidden; showing it wakes the light.
    void SetShown(bool shown);
    void SetCovered(bool covered);
    // Something happened that the user may look at (the menu was activated or restored): the
    // light plays for kAwakeMs.
    void Wake();
    // Whether the view's timer runs now; the view is told of every change by RunTimer.
    bool ticking() const { return ticking_; }
    // Pauses or resumes the animation (the surface's own menu); Restart plays the intro again.
    void SetPlaying(bool playing);
    bool playing() const { return playing_; }
    void Restart();

    int hovered() const { return hovered_; }
    int pressed() const { return pressed_; }
    int focused() const { return focused_; }
    // The focus is drawn only once the keyboard was used, as Windows does.
    bool focusVisible() const { return focusVisible_; }
    // The row of the last command that ran, None before the first.
    MenuCommand lastCommand() const { return lastCommand_; }

    // Animation state for painting, each from 0 to 1.
    // How far the hover highlight of a button has faded in.
    double HoverLevel(int index) const;
    // How far a button has arrived after start (1 when the intro is over or off); the view
    // lights a card's rim while it arrives.
    double IntroLevel(int index) const;
    // How strongly the light shows: 1 while it plays, 0 at rest, between while it fades. The
    // view scales every moving effect by it.
    double LightLevel() const { return light_; }
    // The glow's breathing, a smooth wave.
    double PulseLevel() const;
    // Where the sheen stands on a tool card: from 0 (entering at the left) to 1 (gone at the
    // right); negative while no sheen crosses that card.
    double SheenPosition(int index) const;
    // Where the light that runs along the header line stands: 0 (left end) to 1 (right end),
    // then round again; negative when the menu does not move.
    double GlintPosition() const;

private:
    bool Valid(int index) const;
    void SetHovered(int index);
    void Run(const MenuButton& button);
    bool LightWanted() const;
    bool Moving() const;
    void UpdateTimer();

    MenuLayout layout_;
    MenuActions& actions_;
    MenuView& view_;
    int dpi_ = kBaseDpi;
    int hovered_ = kNone;
    int pressed_ = kNone;
    int focused_ = kNone;
    bool focusVisible_ = false;
    bool playing_ = true;
    MenuCommand lastCommand_ = MenuCommand::None;
    std::int64_t clockMs_ = 0;
    std::vector<double> hoverLevels_;
    bool shown_ = false;
    bool covered_ = false;
    bool pointerInside_ = false;
    int awakeMs_ = kAwakeMs;
    double light_ = 0.0;
    bool ticking_ = false;
};

}  // namespace vorlane::menu
