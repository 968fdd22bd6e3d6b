// The main menu window `frmMainMenu`: the window that starts the program and leads to the four
// tools. It draws its menu on a child surface of class "VorlaneMenuPlayer" and turns each
// click into a command text for the dispatch (menu_commands.h).
#pragma once

#include "ui/services.h"
#include "platform/shell.h"

namespace vorlane::menu {

inline constexpr wchar_t kMainMenuClassName[] = L"VorlaneMainMenu";
inline constexpr wchar_t kMainMenuTitle[] = L"Vorlane";
inline constexpr char kInstanceMutexName[] = "QuorvathVorlane";
// Sent to the menu window, this registered message returns the dispatch row of the last
// command that ran (MenuCommand), 0 before the first. For the end-to-end tests.
inline constexpr wchar_t kLastCommandMessage[] = L"Vorlane.LastCommand";
// Set on the menu window (to 1) once its first complete picture has reached the screen. For the
// start-up benchmark, which waits for it.
inline constexpr wchar_t kFirstPaintProperty[] = L"Vorlane.FirstPaint";
// Set on the menu window while its light rests, once the resting picture has reached the screen;
// its value counts the rests since the start (1, 2, ...), and it is gone while the light plays.
// For the end-to-end tests, which wait for a new rest instead of sleeping.
inline constexpr wchar_t kRestingProperty[] = L"Vorlane.Resting";

// Loads the menu as the program starts (instance mutex, surface, menu file, size, hook) and
// shows it with `showCommand`. False when the window could not be created.
bool CreateMainMenu(const ui::Services& services, int showCommand);

// The menu window, 0 before CreateMainMenu.
platform::WindowRef MainMenuWindow();

// Makes the menu visible again (a tool window does this when it closes).
void ShowMainMenu();

// True while another copy of the program holds the instance mutex. Asked afresh each time: once
// the copy that held it has quit, this copy takes the mutex over and the answer is false. Call
// it on the GUI thread, which owns the mutex.
bool AnotherInstanceRunning();

}  // namespace vorlane::menu
