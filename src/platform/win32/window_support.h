// What every window of the program needs from Win32 alike: designed places in twips turned into
// pixels for a DPI, the dialogs' font, text measured as the controls draw it, the modal loop of a
// dialog, and a window procedure that hands each message to the window's own object.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/win32/wide.h"

namespace vorlane::win32 {

// A place designed in twips (left, top, width, height), in pixels at `dpi`. The edges are
// scaled, not the size, so that controls designed side by side stay side by side.
RECT PlaceAt(const platform::Rect& twips, int dpi) noexcept;

// The system's dialog font: its message font (SystemParametersInfoForDpi where the system has
// it, so the face is the one it uses at that DPI) at 8 points for `dpi`, bold or not. The
// caller owns it (UniqueFont).
HFONT CreateDialogFont(int dpi, bool bold = false) noexcept;

// The size `text` takes on one line in `font`. With `keyPrefix`, "&" marks the next character
// as the keyboard key, as buttons draw it; without, "&" is drawn as itself, as our labels do.
SIZE TextExtent(HFONT font, std::string_view text, bool keyPrefix) noexcept;

// DrawTextW of a UTF-8 text: the program's texts are UTF-8, the window's are UTF-16.
int DrawUtf8(HDC dc, std::string_view text, RECT* rect, UINT format);

// Gives the window's client area this size, keeping the window's centre where it was, or its
// top-left corner. Whatever frame the window wears (the system's or a skin's) keeps its size.
void SetClientSize(HWND window, int width, int height, bool keepCentre) noexcept;

// Moves a control to `place`, in its parent's client coordinates.
void MoveControl(HWND control, const RECT& place) noexcept;

// A dialog's window, owned by `owner` (so not in the taskbar) and centred on it, with the designed
// size in twips given to its client area: the controls' places are inside it, and a skin's title
// band, which replaces the caption, keeps the client's size. `object` becomes the creation
// parameter; `dpi` receives the owner's DPI, which the dialog's places use.
HWND CreateOwnedDialog(HWND owner, const wchar_t* windowClass, std::string_view title,
                       int widthTwips, int heightTwips, void* object, int& dpi) noexcept;

// The message loop of a modal dialog: runs until `closed` holds or the dialog's window is gone,
// whatever destroyed it (its owner going takes it along), giving the dialog its keyboard (Tab,
// Enter, Esc). A WM_QUIT ends the loop and is posted again for the main loop.
template <typename Closed>
void RunModalLoop(HWND dialog, Closed closed) {
    MSG msg;
    while (!closed() && IsWindow(dialog)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        if (IsDialogMessageW(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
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
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    }
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (self == nullptr || self->window_ != window) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        return self->Handle(message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A window's text (a control's caption), empty when it has none.
std::string WindowText(HWND window);

// Counts a window's handlers on the stack, so that its object is freed only once the outermost
// has returned (a dialog's loop, a wait or a Clean pumps messages, and the window can go inside
// that).
class HandlerDepth {
public:
    explicit HandlerDepth(int& depth) noexcept : depth_(++depth) {}
    ~HandlerDepth() { --depth_; }
    HandlerDepth(const HandlerDepth&) = delete;
    HandlerDepth& operator=(const HandlerDepth&) = delete;

private:
    int& depth_;
};

// One message of a window that is unloaded on close: `dispatch` runs with the window's handlers
// counted, and a handler that throws gets the default answer. Once the outermost handler has
// returned after the window went (`orphaned`), `forget` frees the object; nothing of it is used
// after.
template <typename Dispatch, typename Forget>
LRESULT HandleCounted(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int& depth,
                      const bool& orphaned, Dispatch dispatch, Forget forget) {
    LRESULT result = 0;
    {
        const HandlerDepth handling(depth);
        try {
            result = dispatch(message, wParam, lParam);
        } catch (...) {
            result = DefWindowProcW(window, message, wParam, lParam);
        }
    }
    if (depth == 0 && orphaned)
        forget();
    return result;
}

// The common file dialog, owned by `owner`. `filter` is written the common-dialog way with "|"
// between its parts ("Text Files (*.txt)|*.txt"). The chosen path, or the empty text when the
// user cancels.
struct FileDialog {
    bool saving = false;
    // Added to a name typed without one ("txt"), or nullptr.
    const char* defaultExtension = nullptr;
    // Saving over an existing file asks first.
    bool askBeforeReplacing = false;
};
std::string AskFileName(HWND owner, std::string_view filter, const FileDialog& dialog);

// The objects of a window that is unloaded when it closes and loaded anew at its next opening:
// the current one, and those whose window went while one of their handlers still ran (a
// dialog's loop, a wait), which live on until that handler returns and forgets them.
template <typename T>
class WindowObjects {
public:
    std::unique_ptr<T>& current() noexcept { return current_; }
    // The current object stops being the current one but lives on; may throw on out of memory,
    // and then it stays current.
    void Retire() {
        if (current_)
            retired_.push_back(std::move(current_));
    }
    // Frees the object, current or retired.
    void Forget(const T* object) noexcept {
        if (current_.get() == object) {
            current_.reset();
            return;
        }
        retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                      [object](const auto& o) { return o.get() == object; }),
                       retired_.end());
    }

private:
    std::unique_ptr<T> current_;
    std::vector<std::unique_ptr<T>> retired_;
};

}  // namespace vorlane::win32
