// The browsers' items on real profile folders in the prefix: SQLite through the Windows build of
// the library, the running-browser check through a lock file this test holds open.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <windows.h>

#include <string>
#include <vector>

#include "cleaners/browsers/browser_items.h"
#include "cleaners/clean_log.h"
#include "cleaners/registry_text.h"
#include "fakes/fake_registry.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/wide.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::cleaners::browsers {
namespace {

// Builds two Firefox profiles in a scratch folder, one held by an open lock file and one idle, and
// runs the cookie and cache items over them, first as a preview and then as a cleaning. A fake
// registry leads the items to the scratch folders, while files and databases are real. Each run
// gets its own log and counters, so the rows of a preview can be compared directly with those of
// the cleaning after it. The order matters: a preview has to come first and leave everything in
// place for the cleaning to remove.
constexpr char kCookies[] =
    "CREATE TABLE moz_cookies(id INTEGER PRIMARY KEY, host TEXT, name TEXT, value TEXT);"
    "INSERT INTO moz_cookies VALUES(1, '.a.example', 'sid', 'x'), (2, '.b.example', 'id', 'y');";

// Creates every level of the path in turn. The search starts at index 3 to step over a drive such
// as "C:\": for C:\a\b it creates C:\a, then finds no further backslash and creates the whole
// path. Levels that already exist just fail to be created, which is ignored.
void MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('\\', 3); ; slash = path.find('\\', slash + 1)) {
        CreateDirectoryW(platform::Widen(path.substr(0, slash)).c_str(), nullptr);
        if (slash == std::string::npos) {
            return;
        }
    }
}

void MakeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // SQLite takes the path as UTF-8, which the profile with the Cyrillic name relies on. It
    // creates the file but not its folder, so MakeFolders has to run first.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Gives -1 when the database cannot be opened or queried, so a damaged or missing file is never
// mistaken for an emptied table. Opening it read-only also keeps the check from creating a missing
// file.
std::int64_t CookieCount(const std::string& path) {
    sqlite3* db = nullptr;
    std::int64_t count = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM moz_cookies", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            count = sqlite3_column_int64(statement, 0);
        }
        // A statement must be finalized before its connection is closed. After a failed prepare
        // the pointer is null, which SQLite accepts here.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

struct Result {
    std::vector<std::string> rows;
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
};

Result RunItem(BrowserItem item, platform::Registry& registry, platform::Files& files,
               RunMode mode) {
    // A new log and run for each call keep rows and totals from adding up across calls.
    CleanLog log;
    CleanRun run(log, {}, mode);
    FolderPurge purge(files, PurgeGuard{});
    RunBrowserItem(item, BrowserPorts{registry, files, {}}, purge, run);
    return Result{log.Rows(), run.RemovedCount(), run.RemovedBytes()};
}

TEST(BrowsersWin32, ARunningFirefoxProfileIsLeftAndAnalyzeListsWhatCleanRemoves) {
    testing_win32::ScratchFolder root("browsers");
    const std::string local = root.path() + "\\Local";
    const std::string roaming = root.path() + "\\Roaming";
    fakes::FakeRegistry registry;
    // Only these two shell folders are seeded, and both point below the scratch root: cookies are
    // looked for under Roaming and the cache under Local.
    registry.SeedString(platform::kHkeyCurrentUser, std::string(kShellFoldersKey),
                        "Local AppData", local);
    registry.SeedString(platform::kHkeyCurrentUser, std::string(kShellFoldersKey), "AppData",
                        roaming);
    platform::FilesWin32 files;
    const std::string firefox = roaming + "\\Mozilla\\Firefox";
    // The running profile is named outside the ANSI code page.
    const std::string work = firefox + "\\Profiles\\\xD1\x80\xD0\xB0\xD0\xB1.work";
    const std::string home = firefox + "\\Profiles\\h.home";
    MakeFolders(work);
    MakeFolders(home);
    ASSERT_EQ(files.WriteFile(firefox + "\\profiles.ini",
                              "[Profile0]\r\nName=work\r\nIsRelative=1\r\nPath=Profiles/"
                              "\xD1\x80\xD0\xB0\xD0\xB1.work\r\n"
                              "[Profile1]\r\nName=home\r\nIsRelative=1\r\nPath=Profiles/h.home\r\n"),
              platform::kOk);
    MakeDatabase(work + "\\cookies.sqlite", kCookies);
    MakeDatabase(home + "\\cookies.sqlite", kCookies);
    const std::string cache = local + "\\Mozilla\\Firefox\\Profiles\\h.home\\cache2\\entries";
    MakeFolders(cache);
    ASSERT_EQ(files.WriteFile(cache + "\\ABCDEF", "12345"), platform::kOk);
    ASSERT_EQ(files.WriteFile(home + "\\parent.lock", ""), platform::kOk);  // left by a crash
    // Held as Firefox holds it while it runs: open, shared with nobody.
    const HANDLE lock = CreateFileW(platform::Widen(work + "\\parent.lock").c_str(), GENERIC_READ,
                                    0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    // Shared by preview and cleaning, so both have to give the same rows in the same order, the
    // skipped profile included.
    const std::vector<std::string> expected = {
        "->Skipped Mozilla Firefox, profile \xD1\x80\xD0\xB0\xD0\xB1.work: it is running (close "
        "it, then clean again)",
        "-->" + home + "\\cookies.sqlite: 2 cookies",
    };
    const Result analyze = RunItem(BrowserItem::kCookies, registry, files, RunMode::kPreview);
    EXPECT_EQ(analyze.rows, expected);
    // The preview has reported 2 cookies but must not have removed them; the cleaning below brings
    // the count to 0.
    EXPECT_EQ(CookieCount(home + "\\cookies.sqlite"), 2);
    const Result clean = RunItem(BrowserItem::kCookies, registry, files, RunMode::kClean);
    EXPECT_EQ(clean.rows, expected);
    EXPECT_EQ(clean.count, analyze.count);
    EXPECT_EQ(CookieCount(home + "\\cookies.sqlite"), 0);
    // The held profile keeps both cookies, so the skip row is more than a message.
    EXPECT_EQ(CookieCount(work + "\\cookies.sqlite"), 2);

    const Result cacheAnalyze = RunItem(BrowserItem::kCache, registry, files, RunMode::kPreview);
    // The skip row is the same for the cache item, although the held profile has no cache folder
    // here.
    EXPECT_EQ(cacheAnalyze.rows, std::vector<std::string>({expected[0], "-->" + cache + "\\ABCDEF"}));
    EXPECT_TRUE(files.FileExists(cache + "\\ABCDEF"));
    const Result cacheClean = RunItem(BrowserItem::kCache, registry, files, RunMode::kClean);
    EXPECT_EQ(cacheClean.rows, cacheAnalyze.rows);
    // The one cache file holds "12345", hence 5 bytes.
    EXPECT_EQ(cacheClean.bytes, 5u);
    EXPECT_FALSE(files.FileExists(cache + "\\ABCDEF"));
    // Cleaning empties the cache but leaves its folder standing.
    EXPECT_TRUE(files.FolderExists(local + "\\Mozilla\\Firefox\\Profiles\\h.home\\cache2"));
    // The lock has to be held through the last run, or the profile would no longer count as
    // running.
    CloseHandle(lock);
}

}  // namespace
}  // namespace vorlane::cleaners::browsers
