/*
 * Builds the new bitmap and DC in locals and hands them to the members only when both exist, so a
 * failed call leaves an empty buffer of size zero.
 */
#include "menu/frame_buffer_window.h"

#include <utility>

namespace vorlane::menu {

bool FrameBuffer::Ensure(HDC reference, int width, int height) {
    if (dc_ && width == width_ && height == height_)
        return true;
    dc_.reset();
    bitmap_.reset();
    bits_ = nullptr;
    width_ = height_ = 0;
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 at the top, the order in which the canvas addresses its rows.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    win32::UniqueBitmap bitmap(
        CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    win32::MemoryDc dc(CreateCompatibleDC(reference));
    if (!bitmap || !dc || bits == nullptr)
        return false;
    // The pixels can be reached through GDI only while the bitmap is selected here.
    SelectObject(dc.get(), bitmap.get());
    bitmap_ = std::move(bitmap);
    dc_ = std::move(dc);
    bits_ = static_cast<std::uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
}

}  // namespace vorlane::menu
