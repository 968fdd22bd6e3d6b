// What a task tells about a folder it gave to the purge: a folder that was refused or is missing
// is not cleaned, and the log says so in a row of its own instead of passing over it in
// silence. A task whose folder this system does not name at all (no such Shell Folders value)
// has nothing to clean, and no row.
#pragma once

#include <string_view>

#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"

namespace vorlane::cleaners {

// Writes the shortfall row for `outcome` of purging `folder` and gives the outcome back;
// kDone, kNothingToDo and kCancelled write nothing.
PurgeOutcome ReportPurge(CleanRun& run, std::string_view folder, PurgeOutcome outcome);

}  // namespace vorlane::cleaners
