// The Win32 half of the menu's guard against the player's own context menu (player_hook.h):
// the player window's procedure is replaced by one that passes its messages through the filter,
// and put back as the menu closes.
#pragma once

#include <windows.h>

namespace vorlane::menu {

namespace hook {

// The player window's procedure before SetHook replaced it; 0 while none was replaced. It keeps
// its value after the hook is taken off.
extern LONG_PTR PrevWndProc;

LRESULT CALLBACK MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Installs (or takes off) the replacement procedure on `window`; installing twice is harmless.
void SetHook(HWND window, bool install);

}  // namespace hook

// The hook on the player window among the children of `menu`, found as FindPlayerWindow finds
// it; nothing happens when there is none.
void HookFlash(HWND menu);
void UnhookFlash(HWND menu);

}  // namespace vorlane::menu
