// The browsers' own SQLite databases, cleaned row by row through the SQLite library, each in
// one BEGIN IMMEDIATE transaction. Before a step runs, every table and column the recipe uses
// is checked; a database that is locked, damaged or not as expected is left exactly as it was.
// A preview runs the very same steps in the transaction and rolls it back, so its counts are
// the counts the clean then removes, and the file is not written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::cleaners::browsers {

// A table with the columns (comma-separated, no blanks) that the steps use.
struct TableNeed {
    std::string_view table;
    std::string_view columns;
};

struct SqlStep {
    std::string_view sql;
    // What a row it changes is, once and more than once, for the row text ("visit", "visits");
    // empty for a step whose changes are not shown (the rows that go along with another's).
    std::string_view one;
    std::string_view many;
    // The step runs only when this table exists (tables that only some versions have); empty
    // for a step whose tables are among the recipe's needs.
    std::string_view onlyIfTable = {};
};

struct DatabaseRecipe {
    std::span<const TableNeed> needs;
    std::span<const SqlStep> steps;
};

// The temporary table of addresses that a step may keep: temp.kept_urls(url TEXT PRIMARY KEY).
inline constexpr std::string_view kKeptUrlsTable = "temp.kept_urls";

enum class DatabaseOutcome {
    kDone,
    kBusy,        // another program holds it (SQLITE_BUSY, SQLITE_LOCKED)
    kDamaged,     // not a database, or a broken one (SQLITE_NOTADB, SQLITE_CORRUPT)
    kUnexpected,  // a table or column the recipe uses is missing
    kFailed,      // could not be opened or written (`why` says how)
};

struct DatabaseResult {
    DatabaseOutcome outcome = DatabaseOutcome::kDone;
    std::string why;
    // Rows each step changed, in the recipe's order (for a compaction: one figure, the unused
    // bytes). Set only for kDone.
    std::vector<std::uint64_t> counts;
};

// Cleans the database at `path` (UTF-8, as SQLite opens it): the recipe's needs are checked,
// `keptUrls` go into the kept-URLs table, the steps run in one transaction, which is committed,
// or rolled back for a `preview` or at the first failing step.
DatabaseResult CleanDatabase(const std::string& path, const DatabaseRecipe& recipe,
                             const std::vector<std::string>& keptUrls, bool preview);

// The bytes of unused pages a VACUUM would give back; a clean (not `preview`) with any such
// pages runs the VACUUM. The same lock is asked for in both.
DatabaseResult CompactDatabase(const std::string& path, bool preview);

// Why a result was not kDone, as a row shows it: "locked by another program", ...
std::string DatabaseProblem(const DatabaseResult& result);

}  // namespace vorlane::cleaners::browsers
