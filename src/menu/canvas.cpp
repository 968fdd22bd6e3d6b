/*
 * Draws soft-edged shapes into a 32-bit pixel buffer. Most shapes hand Paint a bounding area and a
 * small function that gives a colour and an opacity for a pixel's centre; Paint clips the area to
 * the canvas and blends the result over what is there. Outlined shapes get that opacity from a
 * signed distance to their edge, turned into coverage, while the light effects use squared
 * falloffs. Drawing order therefore matters: later shapes lie over earlier ones, and
 * VerticalGradient replaces every pixel, so it belongs first.
 */
#include "menu/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vorlane::menu {

namespace {

using textfile::Mix;

// std::hypot guards against overflow and is several times slower; these distances are small.
double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// How much of a pixel a shape covers, from the signed distance of the pixel's centre to the
// shape's edge (negative inside): a one-pixel ramp, which is what keeps the edges smooth.
double Coverage(double distance) {
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

// Signed distance to a rounded rectangle, found by shrinking it by `radius` on each side and
// measuring from that inner box. For a 10 by 10 box at the origin with radius 2, the point (5,
// 0.5) gives qx = -3 and qy = 1.5, so 1.5 - 2 = -0.5, half a pixel inside. The corner pixel's
// centre (0.5, 0.5) gives about 2.12 - 2 = 0.12, which is outside and covers about 0.38.
double RoundRectDistance(double x, double y, const Area& r, double radius) {
    const double qx = std::abs(x - (r.left + r.right) / 2) - ((r.right - r.left) / 2 - radius);
    const double qy = std::abs(y - (r.top + r.bottom) / 2) - ((r.bottom - r.top) / 2 - radius);
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistance(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double lengthSquared = dx * dx + dy * dy;
    // t is the nearest point's place along the segment. Clamping it to 0..1 measures from the end
    // points beyond the ends, which rounds a line's ends; a segment of no length is treated as a
    // single point.
    const double t = lengthSquared > 0
                         ? std::clamp(((x - x0) * dx + (y - y0) * dy) / lengthSquared, 0.0, 1.0)
                         : 0.0;
    return Length(x - (x0 + t * dx), y - (y0 + t * dy));
}

// `ink` over the pixel `under` with `alpha` in (0, 1]: what textfile::Mix gives, without its
// library rounding call, which is most of the cost of a pixel. The blended value is never
// negative, so adding one half and truncating rounds halves up, as Mix does.
std::uint32_t Blend(std::uint32_t under, Color ink, double alpha) {
    // The mask picks one channel after the caller's shift. From 10 to 13 at alpha 0.5 gives 11.5,
    // plus 0.5 is 12. The top byte of the blended pixel comes out as 0.
    const auto channel = [alpha](std::uint32_t from, std::uint8_t to) {
        const double f = static_cast<double>(from & 0xFF);
        return static_cast<std::uint32_t>(f + (to - f) * alpha + 0.5);
    };
    return (channel(under >> 16, ink.r) << 16) | (channel(under >> 8, ink.g) << 8) |
           channel(under, ink.b);
}

// The extra pixel on each side leaves room for the coverage ramp, which reaches half a pixel
// beyond the radius.
Area Around(double cx, double cy, double radius) {
    return Area{cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1};
}

// A pixel index from a coordinate, kept inside [0, limit]: shapes far outside (or NaN from a
// degenerate size) must not overflow the conversion.
int ClampedIndex(double value, int limit) {
    // Written as a negated test so that NaN, which fails every comparison, also ends up at 0.
    if (!(value > 0))
        return 0;
    if (value >= limit)
        return limit;
    return static_cast<int>(value);
}

}  // namespace

// Red lies in bits 16 to 23, green in 8 to 15, blue in 0 to 7: {255, 128, 0} becomes 0xFF8000. The
// top byte is 0, and UnpackPixel ignores it.
std::uint32_t PackPixel(Color c) noexcept {
    return (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

Color UnpackPixel(std::uint32_t pixel) noexcept {
    return Color{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                 static_cast<std::uint8_t>(pixel)};
}

// A null buffer or a negative size gives a canvas of size 0, on which every drawing loop runs zero
// times. Otherwise `bits` must hold width * height pixels, rows packed without padding, the top
// row first.
Canvas::Canvas(std::uint32_t* bits, int width, int height) noexcept
    : bits_(bits),
      width_(bits != nullptr ? std::max(width, 0) : 0),
      height_(bits != nullptr ? std::max(height, 0) : 0) {}

// Calls the shader row by row, left to right, which FillRoundRect relies on. The area is widened
// to whole pixels: left 2.3 and right 5.7 visit columns 2 to 5.
template <typename Shader>
void Canvas::Paint(const Area& area, Shader shader) {
    const int x0 = ClampedIndex(std::floor(area.left), width_);
    const int y0 = ClampedIndex(std::floor(area.top), height_);
    const int x1 = ClampedIndex(std::ceil(area.right), width_);
    const int y1 = ClampedIndex(std::ceil(area.bottom), height_);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = bits_ + static_cast<std::ptrdiff_t>(y) * width_;
        for (int x = x0; x < x1; ++x) {
            const Ink ink = shader(x + 0.5, y + 0.5);
            // Skips untouched pixels, and a NaN opacity as well, so that Blend gets an alpha above
            // 0 and, with the cap below, at most 1.
            if (!(ink.alpha > 0.0))
                continue;
            row[x] = Blend(row[x], ink.color, std::min(ink.alpha, 1.0));
        }
    }
}

void Canvas::VerticalGradient(Color top, Color bottom) {
    for (int y = 0; y < height_; ++y) {
        // A canvas one row high takes the top colour, which avoids dividing by zero. The
        // polynomial eases both ends while keeping 0 and 1 exact: t = 0.25 becomes about 0.16.
        const double t = height_ > 1 ? static_cast<double>(y) / (height_ - 1) : 0.0;
        const std::uint32_t pixel = PackPixel(Mix(top, bottom, t * t * (3 - 2 * t)));
        std::fill_n(bits_ + static_cast<std::ptrdiff_t>(y) * width_, width_, pixel);
    }
}

void Canvas::Glow(double cx, double cy, double radius, Color color, double strength) {
    if (!(radius > 0))
        return;
    const double radiusSquared = radius * radius;
    Paint(Area{cx - radius, cy - radius, cx + radius, cy + radius}, [&](double x, double y) {
        const double dx = x - cx;
        const double dy = y - cy;
        // Comparing squares spares the root for the corners of the square area. Inside, the light
        // falls with the square of the distance left: halfway out a quarter of the strength
        // remains.
        if (dx * dx + dy * dy >= radiusSquared)
            return Ink{color, 0.0};
        const double d = std::sqrt(dx * dx + dy * dy) / radius;
        return Ink{color, strength * (1 - d) * (1 - d)};
    });
}

void Canvas::Halo(const Area& r, double radius, double spread, Color color, double strength) {
    if (!(spread > 0))
        return;
    const Area around{r.left - spread, r.top - spread, r.right + spread, r.bottom + spread};
    Paint(around, [&](double x, double y) {
        const double d = RoundRectDistance(x, y, r, radius);
        // Inside the shape d is negative and this value exceeds 1, but the last factor below is 0
        // there, so the halo shows only around the shape. With spread 10, a point 5 pixels out
        // gets 0.25 of the strength.
        const double falloff = d < spread ? (1 - d / spread) * (1 - d / spread) : 0.0;
        return Ink{color, strength * falloff * (1 - Coverage(d))};
    });
}

void Canvas::Spark(double cx, double cy, double halfWidth, double halfHeight, Color color,
                   double strength) {
    if (!(halfWidth > 0) || !(halfHeight > 0))
        return;
    Paint(Area{cx - halfWidth, cy - halfHeight, cx + halfWidth, cy + halfHeight},
          [&](double x, double y) {
              const double u = (x - cx) / halfWidth;
              const double v = (y - cy) / halfHeight;
              // q is 0 at the centre and 1 on the ellipse, already a square, so the falloff needs
              // no root.
              const double q = u * u + v * v;
              return Ink{color, q < 1 ? strength * (1 - q) * (1 - q) : 0.0};
          });
}

void Canvas::FillRoundRect(const Area& r, double radius, Color top, Color bottom, double alpha) {
    // The colour changes only from row to row.
    double rowY = -1;
    Color rowColor = top;
    Paint(r, [&](double x, double y) {
        if (y != rowY) {
            rowY = y;
            // The divisor is at least 1, so that a flat area does not divide by zero.
            rowColor = Mix(top, bottom, (y - r.top) / std::max(1.0, r.bottom - r.top));
        }
        return Ink{rowColor, alpha * Coverage(RoundRectDistance(x, y, r, radius))};
    });
}

void Canvas::StrokeRoundRect(const Area& r, double radius, double width, Color color,
                             double alpha) {
    Paint(r, [&](double x, double y) {
        const double d = RoundRectDistance(x, y, r, radius);
        // The stroke lies wholly inside the edge, from d = -width to 0. With width 2, d = -1 gives
        // -1 and full cover, while d = 0 and d = -2 both give 0 and half cover.
        return Ink{color, alpha * Coverage(std::abs(d + width / 2) - width / 2)};
    });
}

void Canvas::FillCircle(double cx, double cy, double radius, Color color, double alpha) {
    Paint(Around(cx, cy, radius), [&](double x, double y) {
        return Ink{color, alpha * Coverage(Length(x - cx, y - cy) - radius)};
    });
}

void Canvas::Ring(double cx, double cy, double radius, double width, Color color, double alpha,
                  double gap) {
    Paint(Around(cx, cy, radius + width), [&](double x, double y) {
        // The angle is measured in radians from straight up, so `gap` is the half-width of an
        // opening at the top of the ring.
        if (gap > 0 && y < cy && std::abs(std::atan2(x - cx, cy - y)) < gap)
            return Ink{color, 0.0};
        const double d = std::abs(Length(x - cx, y - cy) - radius) - width / 2;
        return Ink{color, alpha * Coverage(d)};
    });
}

void Canvas::EllipseRing(double cx, double cy, double rx, double ry, double width, Color color,
                         double alpha) {
    if (!(rx > 0) || !(ry > 0))
        return;
    Paint(Area{cx - rx - width, cy - ry - width, cx + rx + width, cy + ry + width},
          [&](double x, double y) {
              const double k = Length((x - cx) / rx, (y - cy) / ry);
              // k is 1 on the ellipse itself; scaling by the shorter radius turns its offset into
              // an approximate pixel distance, exact when both radii are equal. The band is
              // centred on the ellipse.
              const double d = std::abs((k - 1) * std::min(rx, ry)) - width / 2;
              return Ink{color, alpha * Coverage(d)};
          });
}

void Canvas::Line(double x0, double y0, double x1, double y1, double width, Color color,
                  double alpha) {
    const double pad = width;
    Paint(Area{std::min(x0, x1) - pad, std::min(y0, y1) - pad, std::max(x0, x1) + pad,
               std::max(y0, y1) + pad},
          [&](double x, double y) {
              const double d = SegmentDistance(x, y, x0, y0, x1, y1) - width / 2;
              return Ink{color, alpha * Coverage(d)};
          });
}

void Canvas::Sheen(const Area& r, double radius, double position, double strength) {
    const double span = (r.right - r.left) + (r.bottom - r.top);
    if (!(span > 0))
        return;
    // Position 0 to 1 moves the band's centre from -0.25 to 1.25. With a half-width of 0.14 the
    // band is wholly off the shape at both ends, so a sweep starts and finishes unseen.
    const double centre = -0.25 + position * 1.5;
    Paint(r, [&](double x, double y) {
        // Runs from 0 at the bottom left corner to 1 at the top right, which makes the band a
        // diagonal one.
        const double u = ((x - r.left) + (r.bottom - y)) / span;
        const double band = std::max(0.0, 1.0 - std::abs(u - centre) / 0.14);
        const double inside = Coverage(RoundRectDistance(x, y, r, radius));
        return Ink{Color{255, 255, 255}, strength * band * band * inside};
    });
}

}  // namespace vorlane::menu
