// The menu's picture apart from its texts, drawn on a Canvas from the controller's state at the
// controller's DPI: the still scene (background, header, buttons), which is drawn again only
// when what it shows changes, and the moving light over it, drawn every frame while it plays.
// The window adds the texts with GDI and copies the pixels to the screen.
#pragma once

#include "menu/canvas.h"
#include "menu/menu_controller.h"

namespace vorlane::menu {

// Where button `index` is drawn, in pixels.
Area ButtonArea(const MenuController& menu, int index);

// Every pixel of the canvas. `hasFocus`: the menu has the keyboard focus, so the focused button
// shows its ring once the keyboard was used.
void DrawMenuScene(Canvas& canvas, const MenuController& menu, bool hasFocus);

// The light, scaled by the controller's LightLevel; at rest it draws only the hover rims of
// buttons still highlighted.
void DrawMenuLight(Canvas& canvas, const MenuController& menu);

// A button's glyph, `s` times its size at 96 dpi, centred on (cx, cy).
void DrawButtonIcon(Canvas& canvas, ButtonIcon icon, double cx, double cy, double s, Color ink,
                    double alpha);

}  // namespace vorlane::menu
