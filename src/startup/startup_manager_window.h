// The startup manager window `frmmanager` on screen. The main menu opens it; it lists every
// startup entry, lets the user mark rows, and carries the marks out through its Apply menu.
// Every opening builds it anew; closing it shows the menu again.
#pragma once

#include <functional>

#include "platform/shell.h"
#include "ui/services.h"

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
    kIdOpenJournal = 540,
};

// The menu's startup command: creates the window, loads it (skin, scan) and shows it, modeless
// and without an owner; when it is open already, brings it to the front. `showMenu` makes the
// menu visible again when the window closes. True when the window is open, so the menu then
// hides; false when it could not be created or closed itself during its load (another copy of
// the program runs, as `anotherInstanceRunning` tells; none is asked without it). Both come
// from the window that opens the manager, so that the manager knows nothing of it.
bool OpenStartupManager(const ui::Services& services, std::function<void()> showMenu,
                        std::function<bool()> anotherInstanceRunning = {});

// The window's handle, 0 while it is not open.
platform::WindowRef StartupManagerWindow();

}  // namespace vorlane::startup
