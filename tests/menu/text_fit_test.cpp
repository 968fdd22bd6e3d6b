#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "menu/text_fit.h"

namespace vorlane::menu {
namespace {

// A stand-in for a font: every character is `percent` percent of the font's height wide, and
// `boldPercent` in bold.
TextMeasure Proportional(int percent, int boldPercent) {
    return [=](std::string_view text, int height, bool bold) {
        return static_cast<int>(text.size()) * height * (bold ? boldPercent : percent) / 100;
    };
}

TEST(TextFit, ShrinksStepByStepToTheFloorAndSaysWhenEvenThatIsTooWide) {
    const struct {
        const char* name;
        std::string text;
        int width, height, floor;
        FittedText expected;
    } kCases[] = {
        {"fits as designed", "Short", 100, 12, 9, {12, true}},
        {"exactly as wide as the room", "0123456789", 60, 10, 8, {10, true}},
        // 17 characters at 60 %: 122 px at 12, 112 at 11, 102 at 10.
        {"one step is not enough", "Uninstall Manager", 110, 12, 8, {10, true}},
        {"fits only at the floor", "Uninstall Manager", 92, 12, 9, {9, true}},
        {"too wide even at the floor", std::string(40, 'x'), 100, 12, 9, {9, false}},
        {"empty text", "", 0, 12, 9, {12, true}},
        {"floor above the designed size", "x", 1, 7, 8, {7, false}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitText(c.text, false, c.width, c.height, c.floor, Proportional(60, 99)),
                  c.expected);
    }
}

TEST(TextFit, MeasuresOnlyTheSizesItTries) {
    int calls = 0;
    const TextMeasure counting = [&calls](std::string_view, int height, bool bold) {
        ++calls;
        return height * (bold ? 20 : 10);
    };
    EXPECT_EQ(FitText("abc", false, 95, 12, 6, counting), (FittedText{9, true}));
    EXPECT_EQ(calls, 4);  // 12, 11, 10, 9
    EXPECT_EQ(FitText("abc", true, 95, 12, 6, counting), (FittedText{6, false}));
}

TEST(TextFit, CardTextsFitTheCardAtEveryDpi) {
    // The built-in cards are 144 px wide at 96 dpi, the text 12 px in from the left and 8 px
    // from the right: 124 px of room, 186 at 144 dpi (card 216 px, margins 18 and 12).
    // Caption 9 pt (12 px at 96 dpi, 18 at 144), floor 7 pt (9 px, 14 px); hint 7 pt (9 px,
    // 14 px), floor 6 pt (8 px, 12 px).
    MenuButton card;
    card.caption = "Uninstall Manager";       // 17 characters
    card.hint = "Remove installed programs";  // 25 characters
    MenuFonts fonts;
    fonts.captionSize = 9;
    fonts.hintSize = 7;
    const struct {
        const char* name;
        int dpi, cardWidth, percent;  // the caption's font; the hint's is 5 % narrower
        CardText expected;
    } kCases[] = {
        // 17 * 12 * 55 % = 112 and 25 * 9 * 50 % = 112: both fit as designed.
        {"narrow font at 96 dpi", 96, 144, 55, {{12, true}, {9, true}}},
        // Caption 142 at 12, 130 at 11, 119 at 10; hint 146 at 9, 130 at 8 (the floor).
        {"wide font at 96 dpi", 96, 144, 70, {{10, true}, {8, false}}},
        // Caption 214 at 18 ... 178 at 15; hint 227 at 14 ... 175 at 11, but the floor is 12:
        // 195, too wide.
        {"wide font at 144 dpi", 144, 216, 70, {{15, true}, {12, false}}},
        {"narrow font at 144 dpi", 144, 216, 50, {{18, true}, {14, true}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const CardText got =
            FitCardText(card, fonts, c.cardWidth, c.dpi, Proportional(c.percent - 5, c.percent));
        EXPECT_EQ(got.caption, c.expected.caption);
        EXPECT_EQ(got.hint, c.expected.hint);
    }
}

}  // namespace
}  // namespace vorlane::menu
