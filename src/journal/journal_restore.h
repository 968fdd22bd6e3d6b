// Putting a run of the journal back: its backup read and imported, the import itself journaled
// as a run of its own ("restore"), so that a restore can be undone in turn. The command line and
// the journal window both restore through here and report the outcome in their own way.
#pragma once

#include <string>
#include <string_view>

#include "journal/reg_import.h"
#include "platform/registry.h"

namespace vorlane::journal {

inline constexpr std::string_view kRestoreTool = "restore";

struct RestoreOutcome {
    // False when `registry` keeps no journal or the run's backup could not be read; nothing was
    // done then.
    bool found = false;
    // The import's rows, failures and refusal (see ImportResult).
    ImportResult import;
    // True when the restore's own backup could not be written, so that what it would have
    // changed was left as it was.
    bool backupRefused = false;
    // Where the journal keeps its runs, for a message.
    std::string folder;
};

// Restores run `id` of the journal behind `registry`; a preview writes nothing (and opens no
// run) and gives the rows it would write.
RestoreOutcome RestoreRun(platform::Registry& registry, std::string_view id, bool preview);

}  // namespace vorlane::journal
