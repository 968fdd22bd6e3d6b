/*
 * Turns a purge outcome that left something behind into one row handed to CleanRun::Shortfall, and
 * passes the outcome through unchanged so that a caller can still act on it.
 */
#include "cleaners/purge_report.h"

#include <string>

namespace vorlane::cleaners {

PurgeOutcome ReportPurge(CleanRun& run, std::string_view folder, PurgeOutcome outcome) {
    std::string_view why;
    switch (outcome) {
        case PurgeOutcome::kDone:
        case PurgeOutcome::kCancelled:
        case PurgeOutcome::kNothingToDo:
            // Leaves before a row is built, so a cancelled purge is not reported as a shortfall.
            return outcome;
        case PurgeOutcome::kRefused:
            why = "refused: a protected folder, a link, or not a plain path";
            break;
        case PurgeOutcome::kMissing:
            why = "missing, or it could not be listed";
            break;
        case PurgeOutcome::kPartly:
            why = "some stayed: no right to remove them, reached through a link, a folder that "
                  "could not be opened, or not one plain name";
            break;
    }
    // A missing folder C:\X gives "->Not cleaned: C:\X (missing, or it could not be listed)".
    std::string row =
        outcome == PurgeOutcome::kPartly ? "->Not cleaned completely: " : "->Not cleaned: ";
    row += folder;
    row += " (";
    row += why;
    row += ")";
    run.Shortfall(std::move(row));
    return outcome;
}

}  // namespace vorlane::cleaners
