// What every window of the program needs from Win32 alike: designed places in twips turned into
// pixels for the screen's DPI, the dialogs' font, and a window procedure that hands each message
// to the window's own object.
#pragma once

#include <windows.h>

namespace vorlane::win32 {

// A place as the window designs give it, in twips (1440 per inch).
struct Twips {
    int left;
    int top;
    int width;
    int height;
};

inline int TwipsToPixels(int twips, int dpi) noexcept {
    return MulDiv(twips, dpi, 1440);
}

// The edges are scaled, not the size, so that controls designed side by side stay side by side.
RECT PlaceAt(const Twips& place, int dpi) noexcept;

// The screen's dots per inch (96 when it cannot be read).
int ScreenDpi() noexcept;

// The system's message font at 8 points for `dpi`; the caller deletes it.
HFONT CreateDialogFont(int dpi) noexcept;

// A dialog's window, owned by `owner` (so not in the taskbar) and centred on it, with the designed
// size in twips given to its client area: the controls' places are inside it, and a skin's title
// band, which replaces the caption, keeps the client's size. `object` becomes the creation
// parameter; `dpi` receives the owner's DPI, which the dialog's places use.
HWND CreateOwnedDialog(HWND owner, const char* windowClass, const char* title, int widthTwips,
                       int heightTwips, void* object, int& dpi) noexcept;

// The message loop of a modal dialog: runs until `closed` holds, giving the dialog its keyboard
// (Tab, Enter, Esc). A WM_QUIT ends the loop and is posted again for the main loop.
template <typename Closed>
void RunModalLoop(HWND dialog, Closed closed) {
    MSG msg;
    while (!closed()) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (IsDialogMessageA(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Colours a read-only edit black on white, as the program's text boxes are, from
// WM_CTLCOLORSTATIC.
LRESULT PaintAsTextBox(HDC dc) noexcept;

// The window procedure of a window whose object `T` was passed as the creation parameter: it
// keeps the object in GWLP_USERDATA, sets `T::window_`, and sends every later message to
// `T::Handle(message, wParam, lParam)`. Nothing thrown leaves the procedure.
template <typename T>
LRESULT CALLBACK BoundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<T*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    if (message == WM_NCDESTROY)
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (self == nullptr || self->window_ != window) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    try {
        return self->Handle(message, wParam, lParam);
    } catch (...) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace vorlane::win32
