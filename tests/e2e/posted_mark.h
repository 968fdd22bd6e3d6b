// "Nothing happened" needs a positive sign that the action has been handled before the test
// looks for what must be absent: a fixed sleep passes on a slow machine whatever the program
// does. The sign used here is a mark posted behind the action: a program's thread handles its
// posted messages in order, so once the mark shows, everything posted before it has been handled
// — by the thread's own loop, or by the modal loop of a box that the handling opened, in which
// case that box exists by then.
#pragma once

#include <windows.h>

#include <chrono>

#include "e2e/driver.h"

namespace vorlane::e2e {

// Posts the mark to `button` (a push button of the program's thread, shown pressed for a moment,
// never clicked), waits until the thread has handled it, and takes the mark back. False when the
// mark never showed.
inline bool WaitForPostedMessages(HWND button) {
    wchar_t kind[16] = {};
    GetClassNameW(button, kind, 16);
    if (lstrcmpiW(kind, L"Button") != 0)
        return false;
    PostMessageW(button, BM_SETSTATE, TRUE, 0);
    const bool seen = WaitFor(
        [&] { return (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; },
        std::chrono::seconds(20));
    PostMessageW(button, BM_SETSTATE, FALSE, 0);
    WaitFor([&] { return (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) == 0; });
    return seen;
}

}  // namespace vorlane::e2e
