/*
 * Draws shapes through Canvas into plain arrays of 32-bit pixels and compares what lands there
 * with colours worked out by hand. The tests own the memory and hand Canvas a pointer, a width and
 * a height, then read the results straight from the array, row by row from the top. The table test
 * gives each row a fresh black buffer, so its cases are independent. The clipping test instead
 * sends many shapes to one canvas with guard words on both sides of it. The last two tests cover
 * canvases without pixels and the background gradient, including one of a single row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "menu/canvas.h"

namespace vorlane::menu {
namespace {

constexpr Color kBlack{0, 0, 0};
constexpr Color kWhite{255, 255, 255};
constexpr Color kHalf{128, 128, 128};  // white over black at half strength, rounded

struct Pixel {
    int x, y;
    Color expected;
};

// Each case draws on a black canvas and names pixels whose colour the geometry decides: pixel
// (x, y) covers [x, x+1) x [y, y+1) and is sampled at its centre.
TEST(Canvas, DrawsWhatTheGeometrySays) {
    const struct {
        const char* name;
        int width, height;
        std::function<void(Canvas&)> draw;
        std::vector<Pixel> pixels;
    } kCases[] = {
        {"square fill covers exactly its pixels",
         8,
         8,
         [](Canvas& c) {
             // Area holds left, top, right and bottom, with right and bottom exclusive: this one
             // covers columns 2 to 5 and rows 2 to 4. Its edges lie on pixel borders, so no pixel
             // is partly covered and the neighbours stay pure black.
             c.FillRoundRect(Area{2, 2, 6, 5}, 0, kWhite, kWhite, 1.0);
         },
         {{2, 2, kWhite},
          {5, 4, kWhite},
          {1, 2, kBlack},
          {6, 2, kBlack},
          {2, 1, kBlack},
          {2, 5, kBlack}}},
        {"half alpha blends half way",
         8,
         8,
         [](Canvas& c) {
             c.FillRoundRect(Area{0, 0, 8, 8}, 0, kWhite, kWhite, 0.5);
         },
         {{0, 0, kHalf}, {7, 7, kHalf}}},
        {"blends over what is there",
         8,
         8,
         [](Canvas& c) {
             c.FillRoundRect(Area{0, 0, 8, 8}, 0, kWhite, kWhite, 0.5);
             // The second fill must start from the 128 left by the first, not from black: 128 +
             // (255 - 128) * 0.5 = 191.5, which rounds to 192. Pixels right of column 3 get the
             // first fill only.
             c.FillRoundRect(Area{0, 0, 4, 8}, 0, kWhite, kWhite, 0.5);
         },
         {{0, 0, Color{192, 192, 192}}, {4, 0, kHalf}}},
        {"zero alpha changes nothing",
         8,
         8,
         [](Canvas& c) {
             c.FillRoundRect(Area{0, 0, 8, 8}, 0, kWhite, kWhite, 0.0);
         },
         {{3, 3, kBlack}}},
        {"fill blends from its top colour to its bottom colour",
         8,
         9,
         [](Canvas& c) {
             // The first row is not pure red because the colour is taken at the row's centre: 255
             // * 17/18 = 240.8 gives 241 red, and 255 / 18 = 14.2 gives 14 blue. The last row
             // mirrors it.
             c.FillRoundRect(Area{0, 0, 8, 9}, 0, Color{255, 0, 0}, Color{0, 0, 255}, 1.0);
         },
         // Sampled at centres 0.5, 4.5 and 8.5 of 9 rows: t = 1/18, 1/2, 17/18.
         {{0, 0, Color{241, 0, 14}}, {0, 4, Color{128, 0, 128}}, {0, 8, Color{14, 0, 241}}}},
        {"round corner leaves the corner pixel",
         10,
         10,
         [](Canvas& c) {
             // The corner arc has its centre at (4, 4). The centre of pixel (0, 0) is 3.5 *
             // sqrt(2) = 4.95 away, nearly a whole pixel outside the radius of 4, so not even a
             // softened edge may reach it. At (4, 0) the straight edge has begun.
             c.FillRoundRect(Area{0, 0, 10, 10}, 4, kWhite, kWhite, 1.0);
         },
         {{0, 0, kBlack}, {4, 0, kWhite}, {0, 4, kWhite}, {5, 5, kWhite}, {9, 9, kBlack}}},
        {"one-pixel line on a pixel edge shares two rows",
         8,
         8,
         [](Canvas& c) { c.Line(0, 4, 8, 4, 1.0, kWhite, 1.0); },
         {{3, 3, kHalf}, {3, 4, kHalf}, {3, 2, kBlack}, {3, 5, kBlack}}},
        {"two-pixel line on a pixel edge is crisp",
         8,
         8,
         [](Canvas& c) { c.Line(0, 4, 8, 4, 2.0, kWhite, 1.0); },
         {{3, 3, kWhite}, {3, 4, kWhite}, {3, 2, kBlack}, {3, 5, kBlack}}},
        {"stroke draws the rim and leaves the inside",
         10,
         10,
         [](Canvas& c) {
             // The stroke lies inside the area's edge instead of straddling it: with a width of 1
             // it fills columns 1 and 8 completely and column 0 not at all.
             c.StrokeRoundRect(Area{1, 1, 9, 9}, 0, 1.0, kWhite, 1.0);
         },
         {{1, 5, kWhite},
          {8, 5, kWhite},
          {5, 1, kWhite},
          {5, 8, kWhite},
          {5, 5, kBlack},
          {0, 5, kBlack}}},
        {"circle covers its centre and not beyond its radius",
         12,
         12,
         [](Canvas& c) { c.FillCircle(6, 6, 3, kWhite, 1.0); },
         {{5, 5, kWhite}, {6, 6, kWhite}, {4, 5, kWhite}, {1, 5, kBlack}, {10, 10, kBlack}}},
        {"ring has an opening straight up and none straight down",
         20,
         20,
         [](Canvas& c) { c.Ring(10, 10, 6, 2, kWhite, 1.0, 0.6); },
         {{9, 3, kBlack}, {10, 3, kBlack}, {9, 15, kWhite}, {10, 10, kBlack}}},
        {"halo lights around a card and leaves the card",
         20,
         20,
         [](Canvas& c) {
             // Pixel (3, 10) has its centre at x = 3.5, which is 1.5 from the card's left edge at
             // 5, so it gets 0.625 squared * 255 = 99.6, or 100. Pixel (0, 10) is 4.5 away, past
             // the reach of 4.
             c.Halo(Area{5, 5, 15, 15}, 0, 4, kWhite, 1.0);
         },
         // 1.5 px out: (1 - 1.5/4)^2 of white.
         {{10, 10, kBlack}, {6, 10, kBlack}, {3, 10, Color{100, 100, 100}}, {0, 10, kBlack}}},
        {"glow is strongest at its centre and gone at its radius",
         20,
         20,
         [](Canvas& c) { c.Glow(10, 10, 8, kWhite, 1.0); },
         // The centre pixel's centre lies 0.5*sqrt(2) from the light's: (1 - 0.0884)^2.
         {{10, 10, Color{212, 212, 212}}, {10, 19, kBlack}, {1, 10, kBlack}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Zero is black in the packed format, so each case begins on a black canvas untouched by
        // the case before.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width * c.height), 0);
        Canvas canvas(pixels.data(), c.width, c.height);
        c.draw(canvas);
        for (const Pixel& p : c.pixels) {
            SCOPED_TRACE(::testing::Message() << "pixel " << p.x << "," << p.y);
            // Rows follow each other without padding, so on a canvas 8 wide pixel (5, 4) is
            // element 4 * 8 + 5 = 37.
            const Color got = UnpackPixel(pixels[static_cast<std::size_t>(p.y * c.width + p.x)]);
            // The casts make the channels print as numbers; an 8-bit integer type would be
            // streamed as a character.
            EXPECT_EQ(got, p.expected) << int(got.r) << " " << int(got.g) << " " << int(got.b);
        }
    }
}

TEST(Canvas, ShapesOverTheEdgesAreClippedAndNothingOutsideIsWritten) {
    constexpr int kWidth = 6;
    constexpr int kHeight = 5;
    // The top byte is not zero, unlike in the packed colours expected here (0xFFFFFF, 0x010203),
    // so a stray colour cannot pass for an intact guard.
    constexpr std::uint32_t kGuard = 0xDEADBEEF;
    // More than two rows of 6 pixels: a shape that spills one or two rows above or below still
    // lands in memory the vector owns, where the check finds it.
    constexpr std::size_t kPad = 16;
    // The order and the colours matter. The first shape turns the canvas white and each colour
    // passed afterwards is white too, so the final check can expect white everywhere; a shape in
    // another colour would break it.
    const std::function<void(Canvas&)> kShapes[] = {
        [](Canvas& c) {
            c.FillRoundRect(Area{-50, -50, 50, 50}, 3, kWhite, kWhite, 1.0);
        },
        [](Canvas& c) { c.Line(-10, 2, 20, 2, 3, kWhite, 1.0); },
        [](Canvas& c) { c.FillCircle(0, 0, 4, kWhite, 1.0); },
        [](Canvas& c) { c.Ring(6, 5, 3, 2, kWhite, 1.0); },
        [](Canvas& c) { c.Glow(-1, 6, 5, kWhite, 1.0); },
        [](Canvas& c) {
            c.Halo(Area{-3, -3, 2, 2}, 1, 6, kWhite, 1.0);
        },
        [](Canvas& c) { c.Spark(5, 0, 10, 3, kWhite, 1.0); },
        [](Canvas& c) {
            c.Sheen(Area{-4, -4, 10, 9}, 2, 0.5, 1.0);
        },
        [](Canvas& c) { c.EllipseRing(3, 2, 9, 1, 2, kWhite, 1.0); },
        [](Canvas& c) {
            c.StrokeRoundRect(Area{-2, -2, 8, 7}, 2, 2, kWhite, 1.0);
        },
        [](Canvas& c) {
            // These coordinates are far outside the range of int, and converting such a double to
            // int is undefined in C++. The bounds therefore have to be cut to the canvas while
            // they are still doubles.
            c.FillRoundRect(Area{1e300, -1e300, 1e301, 1e300}, 0, kWhite, kWhite, 1);
        },
        [](Canvas& c) {
            // NaN compares false with everything, so a clip that only asks whether a bound is too
            // small or too large would let it through.
            c.FillRoundRect(Area{NAN, NAN, NAN, NAN}, 0, kWhite, kWhite, 1.0);
        },
        [](Canvas& c) { c.VerticalGradient(kWhite, kWhite); },
    };
    // Guard words, then the 30 canvas pixels, then guard words again, in one allocation.
    std::vector<std::uint32_t> memory(kPad + kWidth * kHeight + kPad, kGuard);
    std::fill_n(memory.begin() + kPad, kWidth * kHeight, 0u);
    Canvas canvas(memory.data() + kPad, kWidth, kHeight);
    for (const auto& draw : kShapes)
        draw(canvas);
    for (std::size_t i = 0; i < kPad; ++i) {
        EXPECT_EQ(memory[i], kGuard) << "before the canvas, " << i;
        EXPECT_EQ(memory[memory.size() - 1 - i], kGuard) << "after the canvas, " << i;
    }
    // The first shape alone covers the whole canvas except its corner roundings, which lie
    // outside: every pixel is white.
    for (int i = 0; i < kWidth * kHeight; ++i)
        EXPECT_EQ(memory[kPad + static_cast<std::size_t>(i)], 0xFFFFFFu) << i;
}

TEST(Canvas, EmptyCanvasDrawsNothing) {
    // A null buffer has to count as empty even though the size given is positive.
    Canvas none(nullptr, 10, 10);
    none.VerticalGradient(kWhite, kBlack);
    none.FillCircle(5, 5, 5, kWhite, 1.0);
    std::uint32_t one = 0;
    // The opposite case: the memory is real but there are no rows. The fill below covers pixel (0,
    // 0), so a write that ignored the height would change the variable.
    Canvas flat(&one, 1, 0);
    flat.VerticalGradient(kWhite, kBlack);
    flat.FillRoundRect(Area{0, 0, 1, 1}, 0, kWhite, kWhite, 1.0);
    EXPECT_EQ(one, 0u);
}

TEST(Canvas, GradientRunsFromTopToBottomEasedAtBothEnds) {
    constexpr int kHeight = 8;
    std::vector<std::uint32_t> pixels(3 * kHeight, 0);
    Canvas canvas(pixels.data(), 3, kHeight);
    canvas.VerticalGradient(kBlack, kWhite);
    // Reads the last of a row's three pixels. Red alone is enough, since between black and white
    // the three channels are equal.
    auto level = [&](int row) { return int(UnpackPixel(pixels[std::size_t(row) * 3 + 2]).r); };
    // The end rows hold the end colours exactly. FillRoundRect differs: it samples at row centres,
    // so its first row is already a little way into the blend.
    EXPECT_EQ(level(0), 0);
    EXPECT_EQ(level(kHeight - 1), 255);
    for (int y = 1; y < kHeight; ++y)
        EXPECT_GT(level(y), level(y - 1)) << y;
    // Eased: symmetric about the middle, and slower at the ends than in the middle.
    for (int y = 0; y < kHeight; ++y)
        EXPECT_NEAR(level(y) + level(kHeight - 1 - y), 255, 1) << y;
    EXPECT_LT(level(1) - level(0), level(4) - level(3));
    // Every pixel of a row alike.
    EXPECT_EQ(pixels[3 * 3], pixels[3 * 3 + 1]);

    // With a single row there is no distance from top to bottom to divide by; the top colour is
    // what must come out.
    std::uint32_t single = 0;
    Canvas one(&single, 1, 1);
    one.VerticalGradient(Color{1, 2, 3}, kWhite);
    EXPECT_EQ(single, 0x010203u);
}

}  // namespace
}  // namespace vorlane::menu
