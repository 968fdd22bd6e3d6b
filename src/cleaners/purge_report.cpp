#include "cleaners/purge_report.h"

#include <string>

namespace vorlane::cleaners {

PurgeOutcome ReportPurge(CleanRun& run, std::string_view folder, PurgeOutcome outcome) {
    std::string_view why;
    switch (outcome) {
        case PurgeOutcome::kDone:
        case PurgeOutcome::kCancelled:
        case PurgeOutcome::kNothingToDo:
            return outcome;
        case PurgeOutcome::kRefused:
            why = "refused: a protected folder, a link, or not a plain path";
            break;
        case PurgeOutcome::kMissing:
            why = "missing, or it could not be listed";
            break;
    }
    std::string row = "->Not cleaned: ";
    row += folder;
    row += " (";
    row += why;
    row += ")";
    run.Shortfall(std::move(row));
    return outcome;
}

}  // namespace vorlane::cleaners
