// The two cleaner windows on screen: the Browser Cleaner ("temptrace") and the Windows Cleaner
// ("tempwin"), one design. Four check boxes (the Browser Cleaner: nine, and the list of the
// browsers found), Select All, Clean, Analyze, Save log, Cancel, the
// progress line and the log list. Each click becomes one call on the CleanerController; the
// controller tells the window what to show through CleanerView. Every opening builds the window
// anew; closing it shows the menu again.
#pragma once

#include <functional>

#include "cleaners/cleaner_controller.h"
#include "cleaners/cleaner_design.h"
#include "language/language.h"
#include "platform/shell.h"
#include "ui/services.h"

namespace vorlane::cleaners {

inline constexpr wchar_t kBrowserCleanerClass[] = L"VorlaneBrowserCleaner";
inline constexpr wchar_t kWindowsCleanerClass[] = L"VorlaneWindowsCleaner";

// Control ids, for the view and for drivers that work the window from outside.
enum CleanerControlId : int {
    kIdCleanerHeading = 700,
    // Check box n (0-based, the task's place in AllCleanerTasks) is kIdCheck1 + n: the four
    // legacy boxes, then the Browser Cleaner's five browsers' items.
    kIdCheck1 = 701,
    kIdCheck2 = 702,
    kIdCheck3 = 703,
    kIdCheck4 = 704,
    kIdCheck5 = 705,
    kIdCheck9 = 709,
    kIdCleanerLog = 710,
    kIdSelectAll = 711,
    kIdClean = 712,
    kIdAnalyze = 713,
    kIdSaveLog = 714,
    kIdCancel = 715,
    kIdProgress = 716,
    kIdBrowsersHeading = 717,
    kIdFoundLabel = 718,
    kIdFound = 719,  // the browsers and profiles found: columns label and state
    kIdFootnote = 720,
    kIdMarker1 = 721,  // the Windows Cleaner's three markers
    kIdMarker2 = 722,
    kIdMarker3 = 723,
};

// The menu's Browser Cleaner or Windows Cleaner command: creates the window, loads it (skin,
// cache walk) and shows it, modeless and without an owner; when it is open already, brings it
// to the front. `showMenu` makes the menu visible again when the window closes. True when the
// window is open, so the menu then hides.
bool OpenCleaner(const ui::Services& services, CleanerKind kind, std::function<void()> showMenu);

// The window's handle, 0 while it is not open.
platform::WindowRef CleanerWindow(CleanerKind kind);

}  // namespace vorlane::cleaners
