#include "platform/geometry.h"

#include <gtest/gtest.h>

namespace vorlane::platform {
namespace {

TEST(Geometry, ScalesLengthsByOneRoundingRule) {
    struct {
        const char* name;
        int length;
        int dpi;
        int pixels;
    } const kCases[] = {
        {"base dpi unchanged", 7, 96, 7},
        {"150 %, half rounds up", 5, 144, 8},        // 7.5
        {"125 %, below half rounds down", 1, 120, 1},  // 1.25
        {"negative half rounds away from zero", -5, 144, -8},
        {"no dpi read counts as 96", 9, 0, 9},
        {"200 %", 320, 192, 640},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaleToDpi(c.length, c.dpi), c.pixels);
    }
}

TEST(Geometry, TwipsFollowTheSameRule) {
    EXPECT_EQ(TwipsToPixels(1440, 96), 96);
    EXPECT_EQ(TwipsToPixels(15, 96), 1);
    EXPECT_EQ(TwipsToPixels(15, 144), 2);  // 1.5 rounds up, as MulDiv does
    EXPECT_EQ(TwipsToPixels(1440, 0), 96);
}

TEST(Geometry, NeighboursStayNeighboursWhenScaled) {
    // Two rectangles side by side at 96 dpi: at 150 % the first one's right edge is still the
    // second one's left edge, although each size alone would round differently.
    const Rect first{1, 0, 5, 5};
    const Rect second{6, 0, 5, 5};
    for (int dpi : {120, 144, 168}) {
        SCOPED_TRACE(dpi);
        EXPECT_EQ(ScaleToDpi(first, dpi).right(), ScaleToDpi(second, dpi).left);
        EXPECT_EQ(TwipsToPixels(Rect{15, 0, 75, 75}, dpi).right(),
                  TwipsToPixels(Rect{90, 0, 75, 75}, dpi).left);
    }
}

}  // namespace
}  // namespace vorlane::platform
