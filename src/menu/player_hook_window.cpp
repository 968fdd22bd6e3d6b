/*
 * Swaps the window procedure of the player window under a menu, and later restores it. HookFlash
 * and UnhookFlash each search the menu's children anew and pass the result to SetHook;
 * MenuWindowProc then filters messages and forwards them to the procedure saved in PrevWndProc.
 * There is one such variable, so it serves one hooked window at a time.
 */
#include "menu/player_hook_window.h"

#include <algorithm>
#include <string>

#include "menu/player_hook.h"
#include "platform/win32/wide.h"

namespace vorlane::menu {

namespace {

WindowId ToId(HWND window) {
    return reinterpret_cast<WindowId>(window);
}

HWND ToHwnd(WindowId id) {
    return reinterpret_cast<HWND>(id);
}

class Win32ChildChain final : public ChildWindowChain {
public:
    WindowId FirstChild(WindowId parent) noexcept override {
        return ToId(GetWindow(ToHwnd(parent), GW_CHILD));
    }
    WindowId NextSibling(WindowId window) noexcept override {
        return ToId(GetWindow(ToHwnd(window), GW_HWNDNEXT));
    }
    std::string ClassName(WindowId window) noexcept override {
        wchar_t name[kClassNameBufferSize];
        const int length =
            GetClassNameW(ToHwnd(window), name, static_cast<int>(kClassNameBufferSize));
        // An exception must not leave a noexcept method; the empty name returned instead matches
        // no class name that is not empty.
        try {
            // GetClassNameW gives 0 on failure, which makes an empty view, so the uninitialised
            // buffer is not read.
            return platform::Narrow(
                std::wstring_view(name, static_cast<std::size_t>(std::max(length, 0))));
        } catch (...) {
            return std::string();
        }
    }
};

}  // namespace

namespace hook {

LONG_PTR PrevWndProc = 0;

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const UINT passed = FilterPlayerMessage(message, wParam);
    if (PrevWndProc == 0)
        return DefWindowProcW(window, passed, wParam, lParam);
    // CallWindowProcW is needed because the saved value may be a special handle and not a callable
    // address.
    return CallWindowProcW(reinterpret_cast<WNDPROC>(PrevWndProc), window, passed, wParam, lParam);
}

void SetHook(HWND window, bool install) {
    if (window == nullptr)
        return;
    const auto ours = reinterpret_cast<LONG_PTR>(&MenuWindowProc);
    if (install) {
        // Installed twice, MenuWindowProc would become its own previous procedure and every
        // message would recurse until the stack ran out.
        if (GetWindowLongPtrW(window, GWLP_WNDPROC) == ours)
            return;
        const LONG_PTR previous = SetWindowLongPtrW(window, GWLP_WNDPROC, ours);
        // A result of 0 does not overwrite the saved procedure, which MenuWindowProc and the
        // removal below depend on.
        if (previous != 0)
            PrevWndProc = previous;
    } else if (PrevWndProc != 0) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, PrevWndProc);
    }
}

}  // namespace hook

namespace {

HWND FindPlayer(HWND menu) {
    Win32ChildChain chain;
    return ToHwnd(FindPlayerWindow(ToId(menu), chain));
}

}  // namespace

void HookFlash(HWND menu) {
    hook::SetHook(FindPlayer(menu), true);
}

void UnhookFlash(HWND menu) {
    hook::SetHook(FindPlayer(menu), false);
}

}  // namespace vorlane::menu
