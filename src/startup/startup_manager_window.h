// The startup manager window `frmmanager` on screen. The main menu opens it; it lists every
// startup entry, lets the user mark rows, and carries the marks out through its Apply menu.
// Every opening builds it anew; closing it shows the menu again.
#pragma once

#include <functional>

#include "app/services.h"
#include "platform/shell.h"

namespace vorlane::startup {

inline constexpr wchar_t kManagerWindowClass[] = L"VorlaneStartupManager";

// Control and menu item ids, for the view and for drivers that work the window from outside.
enum ManagerControlId : int {
    kIdManagerList = 500,
    kIdToggle = 501,
    kIdRemove = 502,
    kIdResetAll = 503,
    kIdNote = 504,
    kIdLanguageCombo = 505,
    kIdLanguageLabel = 506,
    kIdSaveProfile = 520,
    kIdLoadProfile = 521,
    kIdApplyAndRestart = 530,
    kIdApplyAndLogOff = 531,
    kIdApplyAndExit = 532,
    kIdJustApply = 533,
};

// The menu's startup command: creates the window, loads it (skin, scan) and shows it, modeless
// and without an owner; when it is open already, brings it to the front. `showMenu` makes the
// menu visible again when the window closes. True when the window is open, so the menu then
// hides; false when it could not be created or closed itself during its load (another copy of
// the program runs).
bool OpenStartupManager(const app::Services& services, std::function<void()> showMenu);

// The window's handle, 0 while it is not open.
platform::WindowRef StartupManagerWindow();

}  // namespace vorlane::startup
