/*
 * Runs a list of SQL steps on one SQLite file, or measures and gives back its unused pages, and
 * turns SQLite's codes into outcomes the rows can show. Both entry points open the file, take the
 * write lock at once and stop with a result, not an exception, when SQLite reports an error.
 * CleanDatabase checks the needed tables and columns, fills the kept addresses, then runs the
 * steps in order; one transaction spans all of that. The connection belongs to the call and closes
 * when it returns.
 */
#include "cleaners/browsers/browser_database.h"

#include <sqlite3.h>

#include <memory>
#include <utility>

namespace vorlane::cleaners::browsers {
namespace {

// A browser that runs holds its databases for a long time; a short wait tells a lock from a
// moment's work of another reader.
constexpr int kBusyTimeoutMs = 500;

// SQLite refuses to close a connection that still has unfinalized statements, so the helpers below
// keep their Statement local and it is gone before the Database is.
struct CloseDatabase {
    void operator()(sqlite3* db) const noexcept { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const noexcept { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xFF is 5, SQLITE_BUSY. The message text belongs to the latest call on the connection, so call
// this before using the connection again.
DatabaseResult Failure(int code, sqlite3* db) {
    DatabaseResult result;
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            result.outcome = DatabaseOutcome::kBusy;
            break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            result.outcome = DatabaseOutcome::kDamaged;
            break;
        default:
            result.outcome = DatabaseOutcome::kFailed;
            result.why = "SQLite: ";
            result.why += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
            break;
    }
    return result;
}

DatabaseResult Unexpected(std::string why) {
    DatabaseResult result;
    result.outcome = DatabaseOutcome::kUnexpected;
    result.why = std::move(why);
    return result;
}

// Opens an existing database for writing; nothing is created. Schemas are not trusted: a
// trigger or view of the file cannot call functions with side effects.
int Open(const std::string& path, Database& db) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_PRIVATECACHE,
        nullptr);
    // SQLite usually hands out a handle even when opening fails, and it must be closed. Taking it
    // before the check does that, and lets the caller read its error message.
    db.reset(raw);
    if (opened != SQLITE_OK) {
        return opened;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Keeps the table of kept addresses in memory instead of a temporary file. It must come before
    // that table is made, as changing the setting drops existing temporary tables.
    return sqlite3_exec(raw, "PRAGMA temp_store = MEMORY", nullptr, nullptr, nullptr);
}

// The view is copied because sqlite3_exec needs text that ends in a null character, which a view
// doesn't promise.
int Exec(sqlite3* db, std::string_view sql) {
    return sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr);
}

// One row's first column of `sql` with `text` bound to its parameter, as an integer.
int QueryInt(sqlite3* db, std::string_view sql, std::string_view text, std::int64_t& value) {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) {
        return code;
    }
    if (!text.empty()) {
        sqlite3_bind_text(raw, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    code = sqlite3_step(raw);
    if (code == SQLITE_ROW) {
        value = sqlite3_column_int64(raw, 0);
        return SQLITE_OK;
    }
    // A query without a row succeeds and leaves the value untouched, so callers must set it to 0
    // first.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

int TableExists(sqlite3* db, std::string_view table, bool& exists) {
    std::int64_t count = 0;
    const int code = QueryInt(
        db, "SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name = ?1", table,
        count);
    exists = count > 0;
    return code;
}

int ColumnExists(sqlite3* db, std::string_view table, std::string_view column, bool& exists) {
    std::int64_t count = 0;
    // The table name goes into the SQL as text and must hold no quote; the column is bound as a
    // parameter. A table that doesn't exist would give 0 rows, not an error.
    const std::string sql = "SELECT count(*) FROM pragma_table_info('" + std::string(table) +
                            "', 'main') WHERE name = ?1";
    const int code = QueryInt(db, sql, column, count);
    exists = count > 0;
    return code;
}

// The first need that the database does not meet, or empty; `code` gets a failure to ask.
std::string MissingNeed(sqlite3* db, std::span<const TableNeed> needs, int& code) {
    for (const TableNeed& need : needs) {
        bool exists = false;
        // An empty return stands for both "all there" and "could not ask", so the caller must look
        // at the code before it trusts the text.
        if ((code = TableExists(db, need.table, exists)) != SQLITE_OK) {
            return {};
        }
        if (!exists) {
            return "no table " + std::string(need.table);
        }
        std::string_view columns = need.columns;
        while (!columns.empty()) {
            const std::size_t comma = columns.find(',');
            const std::string_view column = columns.substr(0, comma);
            // Cuts one name off the front: "id,url" gives "id" and leaves "url", which has no
            // comma, so the list is empty after it and the loop ends.
            columns = comma == std::string_view::npos ? std::string_view() : columns.substr(comma + 1);
            if ((code = ColumnExists(db, need.table, column, exists)) != SQLITE_OK) {
                return {};
            }
            if (!exists) {
                return "no column " + std::string(need.table) + "." + std::string(column);
            }
        }
    }
    return {};
}

int InsertKept(sqlite3* db, const std::vector<std::string>& urls) {
    // Made even when there is nothing to keep: a step that names temp.kept_urls would otherwise
    // fail. With the table empty, that step's NOT IN holds for every address.
    int code = Exec(db, "CREATE TEMP TABLE kept_urls(url TEXT PRIMARY KEY)");
    if (code != SQLITE_OK || urls.empty()) {
        return code;
    }
    sqlite3_stmt* raw = nullptr;
    // Several bookmarks may name the same address; OR IGNORE passes over the repeats, which the
    // primary key would otherwise turn into an error.
    code = sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO temp.kept_urls(url) VALUES (?1)", -1,
                              &raw, nullptr);
    Statement statement(raw);
    for (const std::string& url : urls) {
        if (code != SQLITE_OK) {
            break;
        }
        sqlite3_bind_text(raw, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
        code = sqlite3_step(raw);
        code = code == SQLITE_DONE ? SQLITE_OK : code;
        // A stepped statement must be reset before new text can be bound to it.
        sqlite3_reset(raw);
    }
    return code;
}

}  // namespace

DatabaseResult CleanDatabase(const std::string& path, const DatabaseRecipe& recipe,
                             const std::vector<std::string>& keptUrls, bool preview) {
    Database db;
    if (const int opened = Open(path, db); opened != SQLITE_OK) {
        return Failure(opened, db.get());
    }
    sqlite3* raw = db.get();
    // The write lock first: a database another program holds is left before anything is read
    // from it twice.
    if (const int begun = Exec(raw, "BEGIN IMMEDIATE"); begun != SQLITE_OK) {
        return Failure(begun, raw);
    }
    DatabaseResult result;
    int code = SQLITE_OK;
    const std::string missing = MissingNeed(raw, recipe.needs, code);
    // SQLite itself reported no error here, so the reason is the missing table or column and not
    // its message.
    if (code == SQLITE_OK && !missing.empty()) {
        Exec(raw, "ROLLBACK");
        return Unexpected(missing);
    }
    if (code == SQLITE_OK) {
        code = InsertKept(raw, keptUrls);
    }
    for (const SqlStep& step : recipe.steps) {
        if (code != SQLITE_OK) {
            break;
        }
        if (!step.onlyIfTable.empty()) {
            bool exists = false;
            if ((code = TableExists(raw, step.onlyIfTable, exists)) != SQLITE_OK) {
                break;
            }
            if (!exists) {
                // A skipped step still gets its 0, because counts are matched to steps by
                // position. Without it, the figures after it would be shown under the wrong names.
                result.counts.push_back(0);
                continue;
            }
        }
        code = Exec(raw, step.sql);
        result.counts.push_back(static_cast<std::uint64_t>(sqlite3_changes64(raw)));
    }
    if (code == SQLITE_OK && !preview) {
        code = Exec(raw, "COMMIT");
    }
    if (code != SQLITE_OK || preview) {
        // The failure is recorded before the rollback, whose own call would replace SQLite's error
        // message. A preview without a failure rolls back as well, then goes on to return its
        // counts.
        DatabaseResult failed = code != SQLITE_OK ? Failure(code, raw) : DatabaseResult{};
        Exec(raw, "ROLLBACK");
        if (code != SQLITE_OK) {
            return failed;
        }
    }
    return result;
}

DatabaseResult CompactDatabase(const std::string& path, bool preview) {
    Database db;
    if (const int opened = Open(path, db); opened != SQLITE_OK) {
        return Failure(opened, db.get());
    }
    sqlite3* raw = db.get();
    if (const int begun = Exec(raw, "BEGIN IMMEDIATE"); begun != SQLITE_OK) {
        return Failure(begun, raw);
    }
    std::int64_t pages = 0;
    std::int64_t pageSize = 0;
    int code = QueryInt(raw, "PRAGMA main.freelist_count", {}, pages);
    if (code == SQLITE_OK) {
        code = QueryInt(raw, "PRAGMA main.page_size", {}, pageSize);
    }
    // VACUUM can't run inside a transaction, so the lock is given up first. Another program may
    // take it in between; VACUUM then fails and the result says busy.
    Exec(raw, "ROLLBACK");
    if (code != SQLITE_OK) {
        return Failure(code, raw);
    }
    if (!preview && pages > 0) {
        if ((code = Exec(raw, "VACUUM")) != SQLITE_OK) {
            return Failure(code, raw);
        }
    }
    DatabaseResult result;
    // Pages times page size, measured before the VACUUM: 120 free pages of 4096 bytes give 491520.
    // Both are widened first, so the product is formed in 64 bits.
    result.counts.push_back(static_cast<std::uint64_t>(pages) *
                            static_cast<std::uint64_t>(pageSize));
    return result;
}

std::string DatabaseProblem(const DatabaseResult& result) {
    switch (result.outcome) {
        case DatabaseOutcome::kDone:
            return {};
        case DatabaseOutcome::kBusy:
            return "locked by another program";
        case DatabaseOutcome::kDamaged:
            return "damaged, or not a database";
        case DatabaseOutcome::kUnexpected:
            return "its tables are not as expected: " + result.why;
        case DatabaseOutcome::kFailed:
            return result.why;
    }
    return result.why;
}

}  // namespace vorlane::cleaners::browsers
