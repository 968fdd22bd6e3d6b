// A push button as every window makes it: a visible, tab-stop child with its UTF-8 caption and
// its command id, placed later by the window's layout.
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/win32/wide.h"

namespace vorlane::ui {

inline HWND CreatePushButton(HWND parent, std::string_view text, int id) {
    return CreateWindowExW(0, L"BUTTON", platform::Widen(text).c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

}  // namespace vorlane::ui
