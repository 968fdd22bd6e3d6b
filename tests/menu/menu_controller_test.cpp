/*
 * Drives MenuController with mouse, keyboard and clock input and watches what it asks of its two
 * collaborators, MenuActions and MenuView. Time is fake: it passes only when a test calls Tick,
 * directly or through Menu::Run. The controller decides itself when the view's timer runs, and the
 * fake view fails a test that sees it started or stopped twice in a row. The first tests cover hit
 * testing, clicks, dragging and keys, the middle ones the animation curves, and the later ones
 * when the menu plays, rests or is unseen. The last one replaces the texts of a live menu.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_controller.h"

namespace vorlane::menu {
namespace {

class RecordingActions final : public MenuActions {
public:
    std::vector<std::string> calls;

    void ShowHelp() override { calls.push_back("help"); }
    void Minimize() override { calls.push_back("minimize"); }
    void Quit() override { calls.push_back("quit"); }
    void Drag() override { calls.push_back("drag"); }
    void OpenUninstallManager() override { calls.push_back("uninstall"); }
    void OpenBrowserCleaner() override { calls.push_back("browser"); }
    void OpenStartupManager() override { calls.push_back("startup"); }
    void OpenWindowsCleaner() override { calls.push_back("windows"); }
    void ShowAbout() override { calls.push_back("about"); }
};

// Keeps the latest state the controller asked for instead of a history, except for redraws, which
// are counted.
class FakeView final : public MenuView {
public:
    int redraws = 0;
    bool captured = false;
    bool timer = false;

    void Redraw() override { ++redraws; }
    void CaptureMouse(bool capture) override { captured = capture; }
    void RunTimer(bool run) override {
        // The flag starts as false, so even a first request to stop counts as an error. The
        // controller must call this only on a real change, and each test using this view checks
        // that along the way.
        EXPECT_NE(run, timer) << "the timer was started or stopped twice";
        timer = run;
    }
};

MenuButton Button(std::string name, Rect place, std::string command, ButtonKind kind,
                  std::string argument = {}) {
    MenuButton b;
    b.name = std::move(name);
    b.place = place;
    b.command = std::move(command);
    b.kind = kind;
    b.argument = std::move(argument);
    return b;
}

// Two tool cards side by side, a caption button on top of the first card's corner, and a card
// that sends a text no row has.
MenuLayout SmallLayout() {
    MenuLayout m = BuiltInMenuLayout();
    // Later tests count on these times: a sheen every 2000 ms, a pulse of 1000 ms and an intro of
    // 200 ms for each button.
    m.animation = MenuAnimation{true, 2000, 1000, 50, 200};
    // The tests address buttons by index: 0 uninstall, 1 startup, 2 close, 3 odd. Later entries
    // lie on top of earlier ones, which is why close must come after the card it overlaps.
    m.buttons = {
        Button("uninstall", Rect{10, 10, 100, 50}, "ID_Fs_unistallPro", ButtonKind::Tool),
        Button("startup", Rect{120, 10, 100, 50}, "ID_Fs_unistallStartup", ButtonKind::Tool,
               "with an argument"),
        Button("close", Rect{90, 10, 20, 20}, "ID_FS_Quit", ButtonKind::Caption),
        Button("odd", Rect{10, 100, 100, 50}, "id_fs_quit", ButtonKind::Tool),
    };
    return m;
}

struct Menu {
    RecordingActions actions;
    FakeView view;
    // Must stay below the other two members: members are built in the order of declaration, and
    // the controller is given references to both.
    MenuController controller{SmallLayout(), actions, view};

    // A menu that was never shown runs no timer, so without this the animation tests would have
    // nothing to watch.
    Menu() { controller.SetShown(true); }

    // Runs the view's timer for `ms` as the window would, 20 ms a frame, on a fake clock.
    void Run(int ms) {
        // Ends early once the controller stops the timer, so a long Run on a menu that comes to
        // rest does no harm. Time is rounded up to whole frames: Run(270) makes 14 ticks, or 280
        // ms.
        for (int t = 0; t < ms && view.timer; t += 20)
            controller.Tick(20);
    }

    // Moves first, as a real mouse would, so a click also sets the hovered button and wakes the
    // light.
    void Click(int x, int y) {
        controller.OnMouseMove(x, y);
        controller.OnLeftDown(x, y);
        controller.OnLeftUp(x, y);
    }
};

TEST(MenuController, HitTestFindsTheTopmostButtonAtTheScreenDpi) {
    const struct {
        // Right and bottom edges are exclusive. The first card spans 10 to 110 across, so 109 hits
        // and 110 misses; at 144 dpi that edge moves to 110 * 1.5 = 165, so 164 hits and 165
        // misses.
        int dpi, x, y, expected;
    } kCases[] = {
        {96, 10, 10, 0},
        {96, 109, 59, 0},
        {96, 110, 30, MenuController::kNone},
        {96, 95, 15, 2},  // the close button lies over the first card
        {96, 120, 10, 1},
        {96, 0, 0, MenuController::kNone},
        {96, 219, 59, 1},
        {96, 220, 59, MenuController::kNone},
        {144, 15, 15, 0},
        {144, 164, 88, 0},
        {144, 165, 88, MenuController::kNone},
        {144, 180, 15, 1},
        {192, 20, 20, 0},
        {192, 19, 20, MenuController::kNone},
    };
    Menu menu;
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.dpi << " dpi at " << c.x << "," << c.y);
        // One controller goes through all the resolutions, so a rectangle kept from the previous
        // dpi would show up as a wrong hit.
        menu.controller.SetDpi(c.dpi);
        EXPECT_EQ(menu.controller.HitTest(c.x, c.y), c.expected);
    }
}

TEST(MenuController, PressAndReleaseOnTheSameButtonSendsItsCommand) {
    Menu menu;
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::None);
    menu.Click(30, 40);
    EXPECT_EQ(menu.actions.calls, std::vector<std::string>{"uninstall"});
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::UninstallManager);
    EXPECT_FALSE(menu.view.captured);
    EXPECT_EQ(menu.controller.pressed(), MenuController::kNone);

    // The argument goes along and changes nothing.
    menu.Click(150, 40);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(menu.actions.calls, (std::vector<std::string>{"uninstall", "startup"}));
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::StartupManager);
}

TEST(MenuController, ReleaseAwayFromThePressedButtonIsNoClick) {
    Menu menu;
    menu.controller.OnLeftDown(30, 40);
    EXPECT_EQ(menu.controller.pressed(), 0);
    // Capture is what lets the window hear of a release outside its own area; it is held from the
    // press until the release or until the system takes it.
    EXPECT_TRUE(menu.view.captured);
    menu.controller.OnLeftUp(150, 40);  // on another button
    menu.controller.OnLeftDown(30, 40);
    menu.controller.OnLeftUp(500, 500);  // outside the window
    menu.controller.OnLeftDown(30, 40);
    // Losing the capture has to forget the pressed button, or the release on that same button just
    // below would count as a click.
    menu.controller.OnCaptureLost();  // the system took the mouse away
    menu.controller.OnLeftUp(30, 40);
    EXPECT_TRUE(menu.actions.calls.empty());
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::None);
    EXPECT_FALSE(menu.view.captured);
}

TEST(MenuController, ReleaseWithoutAPressIsNoClick) {
    Menu menu;
    menu.controller.OnLeftUp(30, 40);
    EXPECT_TRUE(menu.actions.calls.empty());
}

TEST(MenuController, PressOnTheBackgroundDragsTheMenu) {
    Menu menu;
    // This point lies outside all four buttons. The drag is sent on the press, and with no button
    // pressed the mouse is not captured.
    menu.controller.OnLeftDown(300, 150);
    EXPECT_EQ(menu.actions.calls, std::vector<std::string>{"drag"});
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::Drag);
    EXPECT_FALSE(menu.view.captured);
    menu.controller.OnLeftUp(300, 150);
    // The release adds nothing: the count is still the one from the press.
    EXPECT_EQ(menu.actions.calls.size(), 1u);
}

TEST(MenuController, ButtonWithAnUnknownCommandDoesNothing) {
    Menu menu;
    menu.Click(150, 40);
    menu.Click(30, 120);  // sends "id_fs_quit"
    EXPECT_EQ(menu.actions.calls, std::vector<std::string>{"startup"});
    // A text without a row leaves lastCommand alone, so it still names the last command that
    // really ran.
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::StartupManager);
}

TEST(MenuController, HoverFollowsTheMouseAndFadesIn) {
    Menu menu;
    menu.controller.OnMouseMove(30, 40);
    EXPECT_EQ(menu.controller.hovered(), 0);
    // Moving the mouse only sets the target; the level changes in Tick.
    EXPECT_EQ(menu.controller.HoverLevel(0), 0.0);
    menu.controller.Tick(60);
    // The fade in lasts 120 ms, so 60 ms gives 60 / 120 = 0.5.
    EXPECT_NEAR(menu.controller.HoverLevel(0), 0.5, 1e-9);
    menu.controller.Tick(60);
    EXPECT_EQ(menu.controller.HoverLevel(0), 1.0);
    const int redraws = menu.view.redraws;
    menu.controller.OnMouseMove(31, 41);  // same button: nothing to redraw
    EXPECT_EQ(menu.view.redraws, redraws);
    menu.controller.OnMouseLeave();
    EXPECT_EQ(menu.controller.hovered(), MenuController::kNone);
    // One tick counts as at most 250 ms, however large the number, and that is still enough to
    // fade out completely.
    menu.controller.Tick(1000);
    EXPECT_EQ(menu.controller.HoverLevel(0), 0.0);
}

TEST(MenuController, KeyboardMovesTheFocusAndPressesTheFocusedButton) {
    Menu menu;
    EXPECT_FALSE(menu.controller.focusVisible());
    menu.controller.OnKey(MenuKey::Activate);  // nothing focused yet
    EXPECT_TRUE(menu.actions.calls.empty());

    // With nothing focused, going back starts at the last button, index 3.
    menu.controller.OnKey(MenuKey::Previous);
    EXPECT_EQ(menu.controller.focused(), 3);
    EXPECT_TRUE(menu.controller.focusVisible());
    menu.controller.OnKey(MenuKey::Next);
    EXPECT_EQ(menu.controller.focused(), 0);  // wraps round
    menu.controller.OnKey(MenuKey::Next);
    EXPECT_EQ(menu.controller.focused(), 1);
    menu.controller.OnKey(MenuKey::Activate);
    EXPECT_EQ(menu.actions.calls, std::vector<std::string>{"startup"});
    // Escape minimises the menu whatever has the focus, without going through a button.
    menu.controller.OnKey(MenuKey::Escape);
    EXPECT_EQ(menu.actions.calls, (std::vector<std::string>{"startup", "minimize"}));
    EXPECT_EQ(menu.controller.lastCommand(), MenuCommand::Minimize);
}

TEST(MenuController, MenuWithoutButtonsIgnoresKeysAndClicks) {
    RecordingActions actions;
    FakeView view;
    MenuLayout empty = SmallLayout();
    // Stepping the focus round a list of zero buttons must not divide by the count; the focus has
    // to stay at kNone.
    empty.buttons.clear();
    MenuController controller(empty, actions, view);
    controller.OnKey(MenuKey::Next);
    controller.OnKey(MenuKey::Activate);
    EXPECT_EQ(controller.focused(), MenuController::kNone);
    controller.Tick(100);
    EXPECT_TRUE(actions.calls.empty());
}

TEST(MenuController, IntroRaisesTheButtonsOneAfterAnother) {
    Menu menu;  // intro 200 ms, 50 ms apart
    EXPECT_EQ(menu.controller.IntroLevel(0), 0.0);
    menu.controller.Tick(100);
    const double first = menu.controller.IntroLevel(0);
    const double second = menu.controller.IntroLevel(1);
    EXPECT_GT(first, second);
    EXPECT_GT(second, 0.0);
    EXPECT_LT(first, 1.0);
    // Two calls because a single tick counts for no more than 250 ms. Together with the first 100
    // ms that makes 600 ms, enough for the last button to finish.
    menu.controller.Tick(250);
    menu.controller.Tick(250);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu.controller.IntroLevel(i), 1.0) << i;
}

TEST(MenuController, SheenCrossesOnlyTheToolCardsInTurn) {
    Menu menu;  // sheen every 2000 ms, after the 200 ms intro, cards 160 ms apart
    std::vector<double> firstCard;
    bool captionLit = false;
    for (int t = 0; t < 4000; t += 20) {
        menu.controller.Tick(20);
        // Entry k is the position after (k + 1) * 20 ms, so entry 10 is at 220 ms, just after the
        // intro, and entry 110 at 2220 ms, one period later. A negative position means no sheen is
        // on the card.
        firstCard.push_back(menu.controller.SheenPosition(0));
        captionLit = captionLit || menu.controller.SheenPosition(2) >= 0;
        EXPECT_LT(menu.controller.SheenPosition(0), 1.0);
    }
    EXPECT_FALSE(captionLit);
    // Before 200 ms nothing; then one sweep of 900 ms; again 2000 ms later.
    EXPECT_LT(firstCard[5], 0.0);
    EXPECT_GE(firstCard[10], 0.0);
    EXPECT_LT(firstCard[70], 0.0);
    // The same point of the next sweep, 2000 ms after entry 10, hence the equal position below.
    // Entry 70, at 1420 ms, falls in the pause after the first sweep, which ended by 1100 ms.
    EXPECT_GE(firstCard[110], 0.0);
    EXPECT_NEAR(firstCard[110], firstCard[10], 1e-9);
}

TEST(MenuController, PulseIsASmoothWaveOverItsPeriod) {
    Menu menu;  // pulse 1000 ms
    EXPECT_NEAR(menu.controller.PulseLevel(), 0.0, 1e-9);
    // Quarter steps of the 1000 ms period give 0, 0.5, 1, 0.5 and 0. They are sent one by one
    // because a longer tick would be cut to 250 ms.
    menu.controller.Tick(250);
    EXPECT_NEAR(menu.controller.PulseLevel(), 0.5, 1e-9);
    menu.controller.Tick(250);
    EXPECT_NEAR(menu.controller.PulseLevel(), 1.0, 1e-9);
    menu.controller.Tick(250);
    menu.controller.Tick(250);
    EXPECT_NEAR(menu.controller.PulseLevel(), 0.0, 1e-9);
    // The light on the header line runs once in four seconds.
    EXPECT_NEAR(menu.controller.GlintPosition(), 0.25, 1e-9);
}

TEST(MenuController, LongGapsAreNotPlayedBack) {
    Menu menu;
    menu.controller.Tick(100000);                          // a machine waking from sleep
    EXPECT_NEAR(menu.controller.PulseLevel(), 0.5, 1e-9);  // 250 ms, not 100 s
    menu.controller.Tick(-40);                             // a clock that went back
    EXPECT_NEAR(menu.controller.PulseLevel(), 0.5, 1e-9);
}

TEST(MenuController, PausedOrStillMenuStopsTheClockButFinishesTheIntro) {
    Menu menu;
    menu.controller.Tick(30);
    // Pausing does not freeze the buttons half raised: the intro jumps to its end at once, while
    // the light is left to fade.
    menu.controller.SetPlaying(false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(menu.controller.IntroLevel(i), 1.0);
    // Taken after the pause. The ticks that follow still dim the light but must not move the
    // pulse.
    const double pulse = menu.controller.PulseLevel();
    // Tick returns true while there is something left to animate, and this is only part of the 500
    // ms fade.
    EXPECT_TRUE(menu.controller.Tick(250));  // the light fades out
    menu.Run(500);
    EXPECT_EQ(menu.controller.LightLevel(), 0.0);
    EXPECT_FALSE(menu.view.timer);
    EXPECT_FALSE(menu.controller.Tick(500));
    EXPECT_EQ(menu.controller.PulseLevel(), pulse);
    // Restart also lifts the pause and plays the intro from the beginning.
    menu.controller.Restart();
    EXPECT_TRUE(menu.controller.playing());
    EXPECT_EQ(menu.controller.IntroLevel(0), 0.0);

    RecordingActions actions;
    FakeView view;
    MenuLayout still = SmallLayout();
    // With animation off the menu starts in its final state: buttons raised, no light, and
    // negative positions for sheen and glint because neither is drawn.
    still.animation.enabled = false;
    MenuController controller(still, actions, view);
    controller.SetShown(true);
    EXPECT_FALSE(view.timer);
    EXPECT_EQ(controller.LightLevel(), 0.0);
    EXPECT_EQ(controller.IntroLevel(3), 1.0);
    EXPECT_LT(controller.SheenPosition(0), 0.0);
    EXPECT_LT(controller.GlintPosition(), 0.0);
    EXPECT_FALSE(controller.Tick(30));
    controller.OnMouseMove(30, 40);
    EXPECT_TRUE(view.timer);  // the hover still fades in,
    EXPECT_TRUE(controller.Tick(30));
    // 30 + 100 ms exceeds the 120 ms of the hover fade. The timer then stops although the pointer
    // has not left, unlike in an animated menu.
    controller.Tick(100);
    EXPECT_EQ(controller.HoverLevel(0), 1.0);
    EXPECT_FALSE(view.timer);  // and then the still menu rests under the pointer
}

TEST(MenuController, OpenMenuPlaysAFewSecondsThenRests) {
    Menu menu;
    EXPECT_TRUE(menu.view.timer);
    EXPECT_EQ(menu.controller.LightLevel(), 1.0);
    // One frame short of four seconds, so the light must still be at full strength.
    menu.Run(4000 - 20);
    EXPECT_EQ(menu.controller.LightLevel(), 1.0);
    EXPECT_TRUE(menu.view.timer);
    // Runs 280 ms, to 4260 ms in all: 260 ms into the 500 ms fade. The next 500 ms are more than
    // the rest of it needs.
    menu.Run(500 / 2 + 20);
    EXPECT_GT(menu.controller.LightLevel(), 0.0);  // fading, not cut
    EXPECT_LT(menu.controller.LightLevel(), 1.0);
    menu.Run(500);
    EXPECT_EQ(menu.controller.LightLevel(), 0.0);
    EXPECT_FALSE(menu.view.timer);
    // At rest a stray tick changes nothing and the light's clock stands still.
    const double glint = menu.controller.GlintPosition();
    // The window may still deliver a tick after the timer was stopped; it reports that nothing is
    // left to do.
    EXPECT_FALSE(menu.controller.Tick(20));
    EXPECT_EQ(menu.controller.GlintPosition(), glint);
}

// What wakes a resting menu, and for how long the light then plays: four seconds, then half a
// second of fading; while the pointer is over it, as long as it stays.
TEST(MenuController, RestingMenuWakesForAFewSecondsOrWhileThePointerIsOverIt) {
    const struct {
        const char* name;
        void (*wake)(MenuController&);
        void (*after)(MenuController&);  // then, while it plays
        // How long the light stays full after waking. 60000 is not a limit of the menu but a span
        // long enough to show that a resting pointer keeps it awake.
        int playsMs;
    } kCases[] = {
        {"activated or restored", [](MenuController& c) { c.Wake(); }, nullptr,
         4000},
        {"shown again",
         [](MenuController& c) {
             c.SetShown(false);
             c.SetShown(true);
         },
         nullptr, 4000},
        {"pointer over a button", [](MenuController& c) { c.OnMouseMove(30, 40); }, nullptr, 60000},
        {"pointer over the background", [](MenuController& c) { c.OnMouseMove(300, 150); }, nullptr,
         60000},
        {"pointer over, then gone", [](MenuController& c) { c.OnMouseMove(300, 150); },
         [](MenuController& c) { c.OnMouseLeave(); }, 4000},
        {"keyboard focus moved", [](MenuController& c) { c.OnKey(MenuKey::Next); }, nullptr,
         4000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        // Long enough for four seconds of play and the fade; Run returns as soon as the timer
        // stops.
        menu.Run(10000);
        ASSERT_FALSE(menu.view.timer);
        const double glint = menu.controller.GlintPosition();

        c.wake(menu.controller);
        EXPECT_TRUE(menu.view.timer);
        menu.controller.Tick(20);
        // The light goes on from where it stood.
        EXPECT_NEAR(menu.controller.GlintPosition(), glint + 20.0 / 4000, 1e-9);
        // Comes after the first frame, so the menu is already playing when the pointer leaves.
        if (c.after != nullptr)
            c.after(menu.controller);
        // With the 20 ms tick above this ends one frame before the play time is over: 20 + 4000 -
        // 40 = 3980 ms.
        menu.Run(c.playsMs - 40);
        EXPECT_EQ(menu.controller.LightLevel(), 1.0);
        EXPECT_TRUE(menu.view.timer);
        // While the pointer stays, the countdown does not run out, so the pointer has to leave
        // before the menu can be expected to rest.
        if (c.playsMs > 4000)
            menu.controller.OnMouseLeave();
        // Four seconds of play, half a second of fading and two spare frames.
        menu.Run(4000 + 500 + 40);
        EXPECT_EQ(menu.controller.LightLevel(), 0.0);
        EXPECT_FALSE(menu.view.timer);
    }
}

// Where nobody can see the menu, no timer runs, whatever else would play.
TEST(MenuController, HiddenMinimisedOrCoveredMenuNeverTicks) {
    const struct {
        const char* name;
        void (*unseen)(MenuController&);
        void (*seen)(MenuController&);
    } kCases[] = {
        {"hidden or minimised", [](MenuController& c) { c.SetShown(false); },
         [](MenuController& c) { c.SetShown(true); }},
        {"covered", [](MenuController& c) { c.SetCovered(true); },
         [](MenuController& c) { c.SetCovered(false); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        menu.controller.OnMouseMove(30, 40);  // pointer over a button, hover fading in
        ASSERT_TRUE(menu.view.timer);
        c.unseen(menu.controller);
        EXPECT_FALSE(menu.view.timer);
        // Each of these three calls starts the timer on a visible menu. Here they may only change
        // state, which plays once the menu is seen again.
        menu.controller.Wake();
        menu.controller.OnKey(MenuKey::Next);
        menu.controller.Restart();
        EXPECT_FALSE(menu.view.timer);
        c.seen(menu.controller);
        EXPECT_TRUE(menu.view.timer);
    }
    // A menu that was never shown does not tick either.
    RecordingActions actions;
    FakeView view;
    MenuController hidden(SmallLayout(), actions, view);
    // A controller is unseen until SetShown(true), so waking and hovering alone must leave the
    // timer off.
    hidden.Wake();
    hidden.OnMouseMove(30, 40);
    EXPECT_FALSE(view.timer);
}

TEST(MenuController, NewTextsKeepTheButtonsAndTheirState) {
    Menu menu;
    menu.controller.OnMouseMove(30, 40);
    menu.controller.OnKey(MenuKey::Next);
    const int hovered = menu.controller.hovered();
    const int focused = menu.controller.focused();
    const int redraws = menu.view.redraws;

    MenuLayout german = SmallLayout();
    german.tagline = "Werkzeuge";
    german.buttons[0].caption = "Programme entfernen";
    german.buttons[1].hint = "Autostart";
    // Takes over the texts and asks for a redraw, while the hovered and focused buttons, both kept
    // as indices, stay valid because the buttons are the same.
    ASSERT_TRUE(menu.controller.SetTexts(german));
    EXPECT_EQ(menu.controller.layout().tagline, "Werkzeuge");
    EXPECT_EQ(menu.controller.layout().buttons[0].caption, "Programme entfernen");
    EXPECT_EQ(menu.controller.layout().buttons[1].hint, "Autostart");
    EXPECT_EQ(menu.controller.hovered(), hovered);
    EXPECT_EQ(menu.controller.focused(), focused);
    EXPECT_GT(menu.view.redraws, redraws);
    menu.Click(150, 40);
    EXPECT_EQ(menu.actions.calls, std::vector<std::string>{"startup"});

    // Texts of another file (other buttons) cannot be matched to these buttons.
    MenuLayout other = SmallLayout();
    other.buttons.pop_back();
    other.tagline = "other";
    EXPECT_FALSE(menu.controller.SetTexts(other));
    MenuLayout reordered = SmallLayout();
    // The count is the same but the order is not, so comparing the number of buttons is not enough
    // to accept new texts.
    std::swap(reordered.buttons[0], reordered.buttons[1]);
    EXPECT_FALSE(menu.controller.SetTexts(reordered));
    // A refusal changes nothing at all: the tagline of the rejected layout was not taken over
    // either.
    EXPECT_EQ(menu.controller.layout().tagline, "Werkzeuge");
    EXPECT_EQ(menu.controller.layout().buttons[0].command, "ID_Fs_unistallPro");
}

}  // namespace
}  // namespace vorlane::menu
