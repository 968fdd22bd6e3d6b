// The menu's software rasteriser: anti-aliased shapes drawn straight into a block of 32-bit
// pixels (0x00RRGGBB, rows top-down, as a top-down DIB section holds them). Every shape is a
// distance function sampled at pixel centres and blended over what is there, so edges are soft
// and nothing depends on the platform's drawing calls; the window draws only the text with GDI
// and copies the finished pixels to the screen.
#pragma once

#include <cstdint>

#include "skin/sectioned_text.h"

namespace vorlane::menu {

using textfile::Color;

// A rectangle in pixel coordinates with fractional edges; (0,0) is the top left corner of the
// first pixel, whose centre is (0.5, 0.5).
struct Area {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

std::uint32_t PackPixel(Color c) noexcept;
Color UnpackPixel(std::uint32_t pixel) noexcept;

// Draws on `width` x `height` pixels at `bits` (not owned; row after row, no padding). Shapes
// partly or wholly outside are clipped to the pixels there; nothing outside is ever written.
// `alpha` and `strength` scale how much of a colour covers what is under it (0 to 1).
class Canvas {
public:
    Canvas(std::uint32_t* bits, int width, int height) noexcept;

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

    // Every pixel, from `top` in the first row to `bottom` in the last, eased at both ends.
    void VerticalGradient(Color top, Color bottom);
    // A round light fading to nothing at `radius`.
    void Glow(double cx, double cy, double radius, Color color, double strength);
    // Light spreading `spread` pixels outward from a rounded rectangle, which stays untouched.
    void Halo(const Area& r, double radius, double spread, Color color, double strength);
    // A soft elliptic spot of light, as on a polished edge.
    void Spark(double cx, double cy, double halfWidth, double halfHeight, Color color,
               double strength);
    // Filled with a vertical blend from `top` to `bottom`.
    void FillRoundRect(const Area& r, double radius, Color top, Color bottom, double alpha);
    // A line of `width` pixels just inside the rounded rectangle's edge.
    void StrokeRoundRect(const Area& r, double radius, double width, Color color, double alpha);
    void FillCircle(double cx, double cy, double radius, Color color, double alpha);
    // A ring centred on `radius`; `gap` (radians either side of straight up) leaves an opening
    // at the top.
    void Ring(double cx, double cy, double radius, double width, Color color, double alpha,
              double gap = 0.0);
    void EllipseRing(double cx, double cy, double rx, double ry, double width, Color color,
                     double alpha);
    // A segment with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Color color, double alpha);
    // A soft diagonal band of white light across a rounded card; `position` from 0 (entering at
    // the bottom left) to 1 (gone at the top right).
    void Sheen(const Area& r, double radius, double position, double strength);

private:
    struct Ink {
        Color color;
        double alpha;
    };

    template <typename Shader>
    void Paint(const Area& area, Shader shader);

    std::uint32_t* bits_;
    int width_;
    int height_;
};

}  // namespace vorlane::menu
