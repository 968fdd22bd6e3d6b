// The menu's off-screen frame: where the canvas and GDI draw a whole picture before it reaches
// the screen.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "menu/canvas.h"
#include "platform/win32/handles.h"

namespace vorlane::menu {

// A 32-bit top-down DIB section selected into its own memory DC: the canvas draws a frame into
// its pixels, GDI adds the text, and the frame reaches the screen in one BitBlt, so nothing
// flickers. The DC goes before the bitmap (members end in reverse order), so the bitmap is no
// longer selected anywhere when it is deleted.
class FrameBuffer {
public:
    // A buffer of that size, made anew when the size changed; false (and no buffer) when it
    // cannot be made.
    bool Ensure(HDC reference, int width, int height);

    HDC dc() const { return dc_.get(); }
    std::uint32_t* bits() const { return bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t pixels() const { return static_cast<std::size_t>(width_) * height_; }
    Canvas canvas() const { return Canvas(bits_, width_, height_); }

private:
    win32::UniqueBitmap bitmap_;
    win32::MemoryDc dc_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace vorlane::menu
