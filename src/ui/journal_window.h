// The journal window: the runs the journal keeps, newest first (When, Tool, Changes), with
// Restore and Close. A modal dialog of the window that opens it.
#pragma once

#include "platform/shell.h"
#include "ui/services.h"

namespace vorlane::ui {

inline constexpr wchar_t kJournalWindowClass[] = L"VorlaneJournal";

// Control ids, for the view and for drivers that work the window from outside.
enum JournalControlId : int {
    kIdJournalList = 560,
    kIdJournalRestore = 561,
    kIdJournalClose = 562,
};

// Opens the window owned by `owner` and returns when it is closed; true when a restore was
// carried out meanwhile. The journal is the one behind `services.registry`.
bool RunJournalWindow(const Services& services, platform::WindowRef owner);

}  // namespace vorlane::ui
