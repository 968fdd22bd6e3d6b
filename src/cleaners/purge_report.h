// What a task tells about a folder it gave to the purge: a folder that was refused, missing or
// not set is not cleaned, and the log says so in a row of its own instead of passing over it
// in silence.
#pragma once

#include <string_view>

#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"

namespace vorlane::cleaners {

// Writes the shortfall row for `outcome` of purging `folder` (empty when the task's folder is
// not set) and gives the outcome back; kDone and kCancelled write nothing.
PurgeOutcome ReportPurge(CleanRun& run, std::string_view folder, PurgeOutcome outcome);

}  // namespace vorlane::cleaners
