#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "menu/menu_picture.h"

namespace vorlane::menu {
namespace {

class NoActions final : public MenuActions {
public:
    void ShowHelp() override {}
    void Minimize() override {}
    void Quit() override {}
    void Drag() override {}
    void OpenUninstallManager() override {}
    void OpenBrowserCleaner() override {}
    void OpenStartupManager() override {}
    void OpenWindowsCleaner() override {}
    void ShowAbout() override {}
};

class TimerView final : public MenuView {
public:
    bool timer = false;
    void Redraw() override {}
    void CaptureMouse(bool) override {}
    void RunTimer(bool run) override { timer = run; }
};

// The picture of the built-in menu at `dpi`: the scene, then the light over it.
struct Picture {
    NoActions actions;
    TimerView view;
    MenuController menu{BuiltInMenuLayout(), actions, view};
    int width, height;
    std::vector<std::uint32_t> scene, frame;

    explicit Picture(int dpi)
        : width(ScaleToDpi(kMenuWidth, dpi)), height(ScaleToDpi(kMenuHeight, dpi)) {
        menu.SetDpi(dpi);
        menu.SetShown(true);
    }
    void Draw() {
        scene.assign(static_cast<std::size_t>(width) * height, 0);
        Canvas canvas(scene.data(), width, height);
        DrawMenuScene(canvas, menu, false);
        frame = scene;
        Canvas over(frame.data(), width, height);
        DrawMenuLight(over, menu);
    }
};

TEST(MenuPicture, TheLightShowsWhilePlayingAndTheRestingPictureIsTheSceneAlone) {
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        Picture picture(dpi);
        picture.menu.Tick(1000);  // past the intro: the sheen crosses the first card
        picture.Draw();
        EXPECT_NE(picture.frame, picture.scene) << "no light while the menu plays";

        for (int i = 0; i < 1000 && picture.view.timer; ++i)
            picture.menu.Tick(30);
        ASSERT_FALSE(picture.view.timer);
        picture.Draw();
        EXPECT_EQ(picture.frame, picture.scene) << "the resting menu still draws light";
    }
}

// The pixels of `area` that differ between two scenes of the same size.
int DifferingPixels(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                    int width, Area area) {
    int count = 0;
    for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
        for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x);
            count += a[at] != b[at] ? 1 : 0;
        }
    }
    return count;
}

TEST(MenuPicture, EveryButtonIsCompleteInTheFirstFrame) {
    // The first frame (nothing ticked yet) draws each button: its place looks different from
    // the same menu drawn without that button, over much of the button's area. A scene that
    // waits for the intro, or draws nothing, fails here.
    Picture first(96);
    first.Draw();
    const MenuLayout full = BuiltInMenuLayout();
    ASSERT_GE(full.buttons.size(), 4u);
    for (std::size_t i = 0; i < full.buttons.size(); ++i) {
        SCOPED_TRACE(full.buttons[i].name);
        MenuLayout without = full;
        without.buttons.erase(without.buttons.begin() + static_cast<std::ptrdiff_t>(i));
        NoActions actions;
        TimerView view;
        MenuController menu(without, actions, view);
        menu.SetDpi(96);
        menu.SetShown(true);
        std::vector<std::uint32_t> scene(first.scene.size(), 0);
        Canvas canvas(scene.data(), first.width, first.height);
        DrawMenuScene(canvas, menu, false);

        const Area area = ButtonArea(first.menu, static_cast<int>(i));
        const int pixels =
            static_cast<int>((area.right - area.left) * (area.bottom - area.top));
        ASSERT_GT(pixels, 100);
        // A card fills its place; a caption button is a ring and a glyph.
        const int drawn = full.buttons[i].kind == ButtonKind::Tool ? pixels / 2 : pixels / 10;
        EXPECT_GT(DifferingPixels(first.scene, scene, first.width, area), drawn);
    }

    // A frame long after shows the same buttons: the scene does not depend on the intro.
    Picture later(96);
    later.menu.Tick(250);
    later.menu.Tick(250);
    later.menu.Tick(250);
    later.Draw();
    EXPECT_EQ(first.scene, later.scene);
}

}  // namespace
}  // namespace vorlane::menu
