/*
 * Every conversion ends in ScaleRounded, with the DPI as numerator and 96 or 1440 as denominator;
 * a DPI of zero or less is replaced by 96 first.
 */
#include "platform/geometry.h"

namespace vorlane::platform {

namespace {

int UsableDpi(int dpi) noexcept {
    return dpi > 0 ? dpi : kBaseDpi;
}

// At 120 dpi, left 1 and width 1 give edges 1 and 3, hence width 2; a rectangle starting at 2 also
// lands on 3.
Rect ScaleEdges(const Rect& rect, int numerator, int denominator) noexcept {
    const int left = ScaleRounded(rect.left, numerator, denominator);
    const int top = ScaleRounded(rect.top, numerator, denominator);
    return Rect{left, top, ScaleRounded(rect.right(), numerator, denominator) - left,
                ScaleRounded(rect.bottom(), numerator, denominator) - top};
}

}  // namespace

int ScaleRounded(int value, int numerator, int denominator) noexcept {
    if (denominator == 0)
        return 0;
    // The product can exceed int before the division brings it down.
    long long product = static_cast<long long>(value) * numerator;
    long long divisor = denominator;
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Division truncates toward zero, so half is added to the magnitude: -240 / 96 becomes -((240
    // + 48) / 96) = -3.
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor
                                         : -((-product + half) / divisor));
}

int ScaleToDpi(int length, int dpi) noexcept {
    return ScaleRounded(length, UsableDpi(dpi), kBaseDpi);
}

Rect ScaleToDpi(const Rect& rect, int dpi) noexcept {
    return ScaleEdges(rect, UsableDpi(dpi), kBaseDpi);
}

int TwipsToPixels(int twips, int dpi) noexcept {
    return ScaleRounded(twips, UsableDpi(dpi), kTwipsPerInch);
}

Rect TwipsToPixels(const Rect& twips, int dpi) noexcept {
    return ScaleEdges(twips, UsableDpi(dpi), kTwipsPerInch);
}

}  // namespace vorlane::platform
