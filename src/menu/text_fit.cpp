/*
 * Chooses font heights by measuring a text at each height, from the largest down. FitCardText
 * converts point sizes and margins to pixels for the dpi, then fits caption and hint
 * independently.
 */
#include "menu/text_fit.h"

#include <algorithm>

namespace vorlane::menu {

FittedText FitText(std::string_view text, bool bold, int width, int height, int floor,
                   const TextMeasure& measure) {
    // Without this a height of 8 with a floor of 9 would skip the loop; now 8 is tried once.
    floor = std::min(floor, height);
    for (int h = height; h >= floor; --h) {
        if (measure(text, h, bold) <= width)
            return FittedText{h, true};
    }
    return FittedText{floor, false};
}

int PointsToPixels(int points, int dpi) noexcept {
    // At 96 dpi, 9 points become 9 * 96 / 72 = 12 pixels.
    return platform::ScaleRounded(points, dpi > 0 ? dpi : kBaseDpi, 72);
}

CardText FitCardText(const MenuButton& button, const MenuFonts& fonts, int cardWidth, int dpi,
                     const TextMeasure& measure) {
    const int width = cardWidth - ScaleToDpi(kCardTextLeft + kCardTextRight, dpi);
    CardText fitted;
    fitted.caption = FitText(button.caption, true, width, PointsToPixels(fonts.captionSize, dpi),
                             PointsToPixels(kCaptionFloorPoints, dpi), measure);
    fitted.hint = FitText(button.hint, false, width, PointsToPixels(fonts.hintSize, dpi),
                          PointsToPixels(kHintFloorPoints, dpi), measure);
    return fitted;
}

}  // namespace vorlane::menu
