// How the menu fits its own texts: a caption or hint that is too wide for its card is drawn in a
// smaller font, one pixel of height at a time, down to a floor that stays readable; only a text
// that does not fit even there is cut with an ellipsis. The fonts on a machine differ (a fresh
// Wine prefix replaces the designed face by a wider one), so the rule works on measured widths.
#pragma once

#include <functional>
#include <string_view>

#include "menu/menu_file.h"

namespace vorlane::menu {

// The width in pixels of `text` in the menu's font `height` pixels tall, bold or not (the
// platform measures).
using TextMeasure = std::function<int(std::string_view text, int height, bool bold)>;

struct FittedText {
    int height = 0;     // the font height to draw with, in pixels
    bool fits = false;  // false: too wide even at the floor; drawn cut with an ellipsis

    bool operator==(const FittedText&) const = default;
};

// The largest height from `height` down to `floor` at which `text` is at most `width` pixels
// wide; the floor itself (fits = false) when none is. A floor above `height` is `height`.
FittedText FitText(std::string_view text, bool bold, int width, int height, int floor,
                   const TextMeasure& measure);

// Where a tool card's texts go, at 96 dpi: inside its left and right edges by these margins.
inline constexpr int kCardTextLeft = 12;
inline constexpr int kCardTextRight = 8;
// The smallest sizes a card's texts shrink to, in points.
inline constexpr int kCaptionFloorPoints = 7;
inline constexpr int kHintFloorPoints = 6;

// A font size in points as a height in pixels at `dpi` (as CreateFont's negative height).
int PointsToPixels(int points, int dpi) noexcept;

struct CardText {
    FittedText caption;
    FittedText hint;
};

// The caption's (bold) and the hint's (regular) fonts for a tool card `cardWidth` pixels wide
// at `dpi`.
CardText FitCardText(const MenuButton& button, const MenuFonts& fonts, int cardWidth, int dpi,
                     const TextMeasure& measure);

}  // namespace vorlane::menu
