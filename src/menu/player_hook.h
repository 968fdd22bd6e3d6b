// The portable half of the menu's guard against the player's own context menu: which messages
// the replacement window procedure turns into WM_NULL, and how the player window is found among
// the menu window's children. The Win32 half (subclassing) lives in player_hook_window.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane::menu {

// Window handles as the portable code sees them: opaque, 0 for none.
using WindowId = std::uintptr_t;

inline constexpr unsigned kWmNull = 0x0000;
inline constexpr unsigned kWmKeyDown = 0x0100;
inline constexpr unsigned kWmKeyUp = 0x0101;
inline constexpr unsigned kWmRButtonDown = 0x0204;
inline constexpr unsigned kWmRButtonUp = 0x0205;
inline constexpr unsigned kWmContextMenu = 0x007B;
inline constexpr std::uintptr_t kVkApps = 0x5D;

// The class of the window that draws the menu. It stands where a movie player's window would
// be, and the search below looks for it the way one looks for a player window.
inline constexpr std::string_view kPlayerClassName = "VorlaneMenuPlayer";
// GetClassNameA is given a buffer of this many characters (the terminating NUL included).
inline constexpr std::size_t kClassNameBufferSize = 250;

// The message the player window gets in place of `message`: a right-button press and a press
// of the context-menu key become WM_NULL; everything else (the right button's release, other
// keys) passes unchanged.
unsigned FilterPlayerMessage(unsigned message, std::uintptr_t wParam) noexcept;

// The chain of a window's children as GetWindow walks it.
class ChildWindowChain {
public:
    virtual ~ChildWindowChain() = default;

    // GetWindow(parent, GW_CHILD): the first child, 0 when there is none.
    virtual WindowId FirstChild(WindowId parent) noexcept = 0;
    // GetWindow(window, GW_HWNDNEXT): the next sibling, 0 at the end of the chain.
    virtual WindowId NextSibling(WindowId window) noexcept = 0;
    // GetClassNameA with a buffer of kClassNameBufferSize characters: at most 249 characters.
    virtual std::string ClassName(WindowId window) noexcept = 0;
};

// The first child of `menu` whose lower-cased class name contains `playerClass` lower-cased;
// 0 when the chain ends without one.
WindowId FindPlayerWindow(WindowId menu, ChildWindowChain& chain,
                          std::string_view playerClass = kPlayerClassName) noexcept;

}  // namespace vorlane::menu
