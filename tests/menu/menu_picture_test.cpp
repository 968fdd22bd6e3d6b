#include <gtest/gtest.h>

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

TEST(MenuPicture, EveryButtonIsCompleteInTheFirstFrame) {
    // The first frame (nothing ticked yet) and a frame long after show the same buttons: the
    // scene does not depend on the intro.
    Picture first(96);
    first.Draw();
    Picture later(96);
    later.menu.Tick(250);
    later.menu.Tick(250);
    later.menu.Tick(250);
    later.Draw();
    EXPECT_EQ(first.scene, later.scene);
}

}  // namespace
}  // namespace vorlane::menu
