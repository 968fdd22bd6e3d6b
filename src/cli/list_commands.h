// /list programs and /list startup: the rows the uninstall list and the startup manager show,
// gathered without a window, with where each came from.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"
#include "startup/startup_item.h"
#include "uninstall/catalogue.h"

namespace vorlane::cli {

// Where a program's key lives (root and view), as one label. The catalogue reads one place
// today, HKEY_LOCAL_MACHINE in the process's own view, so every row is "HKLM"; when rows carry
// their place, this is the one function to change.
std::string ProgramLocation(const uninstall::UninstallRow& row);

// The catalogue's rows in its order.
std::vector<uninstall::UninstallRow> ProgramRows(platform::Registry& registry);

struct SourcedStartupItem {
    startup::StartupItem item;
    // Which of the scan's sources gave the row, named the same in every language:
    // "HKCU\Software\Microsoft\Windows\CurrentVersion\Run", ..., "win.ini load",
    // "Startup folder (current user)", "Disabled entries (SaveProf.pro)".
    std::string source;
};

struct StartupRows {
    std::vector<SourcedStartupItem> rows;
    // kOk, or why the disabled entries' file could not be read (its rows are then missing).
    platform::Status disabledEntries = platform::kOk;
};

// The full scan, source by source in the startup manager's order. Reads only.
StartupRows ListStartup(const startup::StartupPorts& ports);

}  // namespace vorlane::cli
