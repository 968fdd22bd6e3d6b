// Captions that fit their controls, on every window that shows language texts: a caption is
// measured in every font its control can be drawn in (the dialog font; its bold for a button
// that turns bold under the mouse; the skin's "Label" or "Button" element, which SkinForm gives
// the control) and the control is made large enough for the widest.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/win32/handles.h"

namespace vorlane::ui {

class CaptionMeasure {
public:
    // The dialog font and its bold at `dpi`, as the window made them; the skin's fonts are
    // made here, from the skin object SkinForm applies through.
    CaptionMeasure(HFONT font, HFONT bold, int dpi);

    // The size a label needs for `text` on one line ("&" drawn as itself).
    SIZE Label(std::string_view text) const noexcept;
    // The size a push button needs for `text` with its edges and focus frame around it;
    // `turnsBold`: the caption is bold under the mouse.
    SIZE Button(std::string_view text, bool turnsBold) const noexcept;

    // A place `needed` wide and high at least, from `designed` (left and top kept).
    static RECT Grown(const RECT& designed, SIZE needed) noexcept;

private:
    HFONT font_;
    HFONT bold_;
    int dpi_;
    win32::UniqueFont skinLabel_;
    win32::UniqueFont skinButton_;
    win32::UniqueFont skinButtonBold_;
};

}  // namespace vorlane::ui
