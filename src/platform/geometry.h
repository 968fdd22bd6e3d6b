// Places and sizes on the screen, as every window of the program computes them: designed at 96
// dots per inch (or in twips) and scaled to the screen's DPI by one rounding rule.
#pragma once

namespace vorlane::platform {

inline constexpr int kBaseDpi = 96;
inline constexpr int kTwipsPerInch = 1440;

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const noexcept { return left + width; }
    int bottom() const noexcept { return top + height; }
    bool Contains(int x, int y) const noexcept {
        return x >= left && x < right() && y >= top && y < bottom();
    }
    bool operator==(const Rect&) const = default;
};

// `value` * `numerator` / `denominator`, rounded to the nearest integer, halves away from zero
// (the rule of Win32's MulDiv, which the controls' own scaling follows).
int ScaleRounded(int value, int numerator, int denominator) noexcept;

// A length designed at 96 dpi, in pixels at `dpi` (96 when `dpi` is not positive).
int ScaleToDpi(int length, int dpi) noexcept;

// A rectangle designed at 96 dpi, in pixels at `dpi`. The edges are scaled, not the size, so
// rectangles designed side by side stay side by side.
Rect ScaleToDpi(const Rect& rect, int dpi) noexcept;

// A length in twips (1440 per inch), in pixels at `dpi`.
int TwipsToPixels(int twips, int dpi) noexcept;

// A place designed in twips, in pixels at `dpi`; edges scaled as for ScaleToDpi.
Rect TwipsToPixels(const Rect& twips, int dpi) noexcept;

}  // namespace vorlane::platform
