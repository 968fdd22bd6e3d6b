/*
 * Reads the run's backup, then imports it inside a run of its own, so that the import's changes
 * are backed up too.
 */
#include "journal/journal_restore.h"

#include <optional>

#include "journal/journaled_registry.h"

namespace vorlane::journal {

RestoreOutcome RestoreRun(platform::Registry& registry, std::string_view id, bool preview) {
    RestoreOutcome outcome;
    Journal* kept = JournalOf(registry);
    if (kept == nullptr)
        return outcome;
    RegFileParse backup;
    if (kept->ReadBackup(id, backup) != platform::kOk)
        return outcome;
    outcome.found = true;
    outcome.folder = std::string(kept->Folder());
    std::optional<RunScope> run;
    if (!preview)
        run.emplace(registry, kRestoreTool);
    outcome.import = ImportRegFile(registry, backup, preview);
    // Stays false without a run. The run itself ends on return, when the optional is destroyed.
    outcome.backupRefused = run && run->Refused();
    return outcome;
}

}  // namespace vorlane::journal
