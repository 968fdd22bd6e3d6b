#include "ui/caption_fit_window.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/window_support.h"
#include "skin/skin_window.h"

namespace vorlane::ui {

namespace {

// Around a button's caption: its 3-D edge and the focus frame inside it, each side, at 96 dpi.
constexpr int kButtonSideSpace = 6;
constexpr int kButtonEndSpace = 4;
// A pixel to spare each side of a label's text, so that rounding never cuts its last stroke.
constexpr int kLabelSpare = 1;

// The skin engine's rule for an element's font: its face and size, Tahoma 8 where it names none.
win32::UniqueFont SkinElementFont(std::string_view element, int dpi, bool bold) {
    const skin::Skin* skin = skin::SkinFormSkin();
    const skin::SkinElement* e = skin != nullptr ? skin->Find(element) : nullptr;
    if (e == nullptr)
        return {};
    const std::string face = e->font.face.value_or("Tahoma");
    const int points = e->font.size.value_or(8);
    const int weight = bold || e->font.bold.value_or(false) ? FW_BOLD : FW_NORMAL;
    return win32::UniqueFont(CreateFontW(-platform::ScaleRounded(points, dpi, 72), 0, 0, 0, weight,
                                         FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                         CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                                         DEFAULT_PITCH | FF_DONTCARE,
                                         platform::Widen(face).c_str()));
}

SIZE Widest(std::initializer_list<HFONT> fonts, std::string_view text, bool keyPrefix) noexcept {
    SIZE widest{0, 0};
    for (HFONT font : fonts) {
        if (font == nullptr)
            continue;
        const SIZE s = win32::TextExtent(font, text, keyPrefix);
        widest.cx = std::max(widest.cx, s.cx);
        widest.cy = std::max(widest.cy, s.cy);
    }
    return widest;
}

}  // namespace

CaptionMeasure::CaptionMeasure(HFONT font, HFONT bold, int dpi)
    : font_(font),
      bold_(bold),
      dpi_(dpi),
      skinLabel_(SkinElementFont("Label", dpi, false)),
      skinButton_(SkinElementFont("Button", dpi, false)),
      skinButtonBold_(SkinElementFont("Button", dpi, true)) {}

SIZE CaptionMeasure::Label(std::string_view text) const noexcept {
    SIZE s = Widest({font_, skinLabel_.get()}, text, false);
    s.cx += 2 * platform::ScaleToDpi(kLabelSpare, dpi_);
    return s;
}

SIZE CaptionMeasure::Button(std::string_view text, bool turnsBold) const noexcept {
    SIZE s = turnsBold
                 ? Widest({font_, bold_, skinButton_.get(), skinButtonBold_.get()}, text, true)
                 : Widest({font_, skinButton_.get()}, text, true);
    s.cx += 2 * platform::ScaleToDpi(kButtonSideSpace, dpi_);
    s.cy += 2 * platform::ScaleToDpi(kButtonEndSpace, dpi_);
    return s;
}

RECT CaptionMeasure::Grown(const RECT& designed, SIZE needed) noexcept {
    RECT r = designed;
    r.right = std::max(r.right, r.left + needed.cx);
    r.bottom = std::max(r.bottom, r.top + needed.cy);
    return r;
}

}  // namespace vorlane::ui
