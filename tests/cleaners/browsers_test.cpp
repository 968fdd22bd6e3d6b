/*
 * Tests how installed browsers and their profiles are found, and how a chosen item (history,
 * cookies, cache, session or compacting) is cleaned in them. A BrowserMachine supplies a fake
 * registry, fake files and SQLite databases; RunItem sends one item through RunBrowserItem with a
 * new log and run and hands back the results. PreviewThenClean calls it twice, first as a preview
 * that must change nothing and then for real, and expects both to report the same. The tests then
 * look into the databases and folders to see what went and, just as important, what stayed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cleaners/browsers/browser_catalog.h"
#include "cleaners/browsers/browser_items.h"
#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"
#include "cleaners/browser_fixture.h"

namespace vorlane::cleaners::browsers {
namespace {

using test_browsers::BrowserMachine;
using test_browsers::kChrome;
using test_browsers::kFirefox;
using test_browsers::kFirefoxLocal;
using test_browsers::kLocal;
using test_browsers::kRoaming;

// The smallest Local State that lists a profile: Default, without a display name.
constexpr char kDefaultOnly[] = R"({"profile": {"info_cache": {"Default": {}}}})";

// A u8 literal consists of char8_t in C++20 and does not convert to std::string. Reading the same
// bytes through a char pointer is allowed and leaves the UTF-8 unchanged.
std::string Utf8(const char8_t* text) {
    return std::string(reinterpret_cast<const char*>(text));
}

// Holds copies of the results, so they can still be compared after the log and the run that made
// them are gone.
struct Outcome {
    std::vector<std::string> rows;
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    std::size_t shortfalls = 0;
};

// Log, run and purge are new on each call, so counts and rows do not add up across calls. What
// carries over from one call to the next is the state of the machine, which is how a repeated
// clean can show that nothing is left.
Outcome RunItem(BrowserMachine& m, BrowserItem item, RunMode mode) {
    CleanLog log;
    CleanRun run(log, {}, mode);
    FolderPurge purge(m.files, PurgeGuard{});
    RunBrowserItem(item, BrowserPorts{m.registry, m.files, m.DatabasePath()}, purge, run);
    return Outcome{log.Rows(), run.RemovedCount(), run.RemovedBytes(), run.Shortfalls()};
}

// Analyze, then Clean: the same rows, count and size, and the preview changed nothing.
Outcome PreviewThenClean(BrowserMachine& m, BrowserItem item,
                         const std::vector<std::string>& databases = {}) {
    std::vector<std::string> before;
    for (const std::string& path : databases) {
        before.push_back(m.Bytes(path));
    }
    // The folder tree is compared through its description. Database contents are compared byte by
    // byte, but only for the paths the caller passes; with the default empty list the caller has
    // to check its databases itself.
    const std::string tree = m.files.Describe();
    const Outcome preview = RunItem(m, item, RunMode::kPreview);
    EXPECT_EQ(m.files.Describe(), tree);
    for (std::size_t i = 0; i < databases.size(); ++i) {
        EXPECT_EQ(m.Bytes(databases[i]), before[i]) << databases[i];
    }
    // The clean has to come second, since after it a preview would find nothing to list.
    // Shortfalls are not compared here, so a test that cares about them checks the returned
    // outcome. The checks are EXPECT and not ASSERT because ASSERT returns without a value, which
    // a function returning Outcome does not allow.
    const Outcome clean = RunItem(m, item, RunMode::kClean);
    EXPECT_EQ(preview.rows, clean.rows);
    EXPECT_EQ(preview.count, clean.count);
    EXPECT_EQ(preview.bytes, clean.bytes);
    return clean;
}

// Puts a browser on one line as name, then [name|displayName|folder|localFolder] for each profile,
// then its problems. A profile without a display name shows as two bars in a row, as in
// "[Default||", so a missing name is visible in a failed comparison.
std::string Described(const FoundBrowser& browser) {
    std::string text = std::string(browser.definition->name) + ":";
    for (const BrowserProfile& profile : browser.profiles) {
        text += " [" + profile.name + "|" + profile.displayName + "|" + profile.folder + "|" +
                profile.localFolder + "]";
    }
    for (const std::string& problem : browser.problems) {
        text += " " + problem;
    }
    return text;
}

TEST(BrowserCatalog, FindsTheProfilesThatEachBrowsersOwnRecordsList) {
    BrowserMachine m;
    const std::string chrome = kChrome;
    // Chrome: three profiles listed, one of them gone, and a key that would climb out.
    m.AddChrome(Utf8(u8R"({"profile": {"info_cache": {
        "Default": {"name": "Person 1"}, "Profile 3": {"name": "Gone"},
        "Профиль 1": {"name": "Работа"}, "..": {"name": "Up"}, "Profile 2": {}}}})"));
    // Profile 3 is listed but gets no folder, and Profile 9 gets a folder but is not listed; both
    // must be absent from the result, which shows that a profile needs the listing and the folder.
    // The key ".." is dropped as well, and none of the three causes a problem row.
    for (const std::string& name : {std::string("Default"), Utf8(u8"Профиль 1"), std::string("Profile 2"),
                                   std::string("Profile 9")}) {
        m.files.AddFolder(chrome + "\\" + name);
    }
    // Edge: a damaged Local State. Brave: none at all. Vivaldi: only a stray profile folder,
    // but no user-data folder (it moved).
    const std::string edge = std::string(kLocal) + "\\Microsoft\\Edge\\User Data";
    // The JSON breaks off in the middle. Profile 1 has a folder but can no longer be confirmed, so
    // the search falls back to Default alone and says so in a problem row. Brave, with no Local
    // State at all, gets the same fallback without a row.
    m.files.AddFile(edge + "\\Local State", "{\"profile\": {\"info_cache\": ");
    m.files.AddFolder(edge + "\\Default");
    m.files.AddFolder(edge + "\\Profile 1");
    const std::string brave = std::string(kLocal) + "\\BraveSoftware\\Brave-Browser\\User Data";
    m.files.AddFolder(brave + "\\Default");
    m.files.AddFolder(std::string(kLocal) + "\\Vivaldi\\Default");
    // Opera: its folder is its profile, its cache under Local.
    m.files.AddFolder(std::string(kRoaming) + "\\Opera Software\\Opera Stable");
    // Firefox: relative and absolute profiles, one that climbs, one gone, one without
    // IsRelative.
    m.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                    "\xEF\xBB\xBF[General]\r\nStartWithLastProfile=1\r\n\r\n"
                    "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\n"
                    "Path=Profiles/ab12.default-release\r\n\r\n"
                    "[Profile1]\r\nName=Away\r\nIsRelative=0\r\nPath=D:\\Fx\\away\r\n\r\n"
                    "[Profile2]\r\nName=Up\r\nIsRelative=1\r\nPath=Profiles/../../x\r\n\r\n"
                    "[Profile3]\r\nName=Gone\r\nIsRelative=1\r\nPath=Profiles/gone\r\n\r\n"
                    "[Profile4]\r\nName=Odd\r\nPath=Profiles/odd\r\n\r\n"
                    "[Install308046B0AF4A39CB]\r\nDefault=Profiles/ab12.default-release\r\n");
    m.files.AddFolder(std::string(kFirefox) + "\\Profiles\\ab12.default-release");
    // This folder exists so that only the missing IsRelative can explain why Profile4 is left out.
    // Profile3 is dropped because its folder is absent, again without a row, while the climbing
    // path of Profile2 is reported. The leading byte order mark must not hide the first section,
    // and the Install section must not add a second entry for ab12.default-release.
    m.files.AddFolder(std::string(kFirefox) + "\\Profiles\\odd");
    m.files.AddFolder("D:\\Fx\\away");

    std::vector<std::string> found;
    for (const FoundBrowser& browser : FindBrowsers(m.registry, m.files)) {
        found.push_back(Described(browser));
    }
    const std::string fxLocal = kFirefoxLocal;
    // The whole list is compared, so the order of browsers and profiles counts and Vivaldi must be
    // absent. Chrome's profiles come as Default, Profile 2, Профиль 1, not in the order in which
    // Local State names them. Forward slashes from profiles.ini have become backslashes, and a
    // profile with an absolute path has the same folder for both roles.
    const std::vector<std::string> expected = {
        "Google Chrome: [Default|Person 1|" + chrome + "\\Default|" + chrome + "\\Default]" +
            " [Profile 2||" + chrome + "\\Profile 2|" + chrome + "\\Profile 2]" +
            Utf8(u8" [Профиль 1|Работа|") + chrome + Utf8(u8"\\Профиль 1|") + chrome +
            Utf8(u8"\\Профиль 1]"),
        "Microsoft Edge: [Default||" + edge + "\\Default|" + edge + "\\Default]" +
            " ->Not cleaned completely: Microsoft Edge (its Local State could not be read, so "
            "only its Default profile is cleaned)",
        "Brave: [Default||" + brave + "\\Default|" + brave + "\\Default]",
        "Opera: [Default||" + std::string(kRoaming) + "\\Opera Software\\Opera Stable|" +
            std::string(kLocal) + "\\Opera Software\\Opera Stable]",
        "Mozilla Firefox: [ab12.default-release|default-release|" + std::string(kFirefox) +
            "\\Profiles\\ab12.default-release|" + fxLocal + "\\Profiles\\ab12.default-release]" +
            " [away|Away|D:\\Fx\\away|D:\\Fx\\away]" +
            " ->Not cleaned: Mozilla Firefox profile \"Profiles/../../x\" (profiles.ini gives no "
            "plain relative path)",
    };
    EXPECT_EQ(found, expected);
}

TEST(BrowserCatalog, NothingIsFoundWithoutTheShellFoldersThatHoldTheBrowsers) {
    BrowserMachine m;
    m.AddChrome("{}");
    // Chrome's files are in place, so the empty result comes from the blank folder value alone: a
    // blank value must count as no folder and not as the root of some path.
    m.registry.SeedString(platform::kHkeyCurrentUser, std::string(kShellFoldersKey),
                          "Local AppData", "");
    EXPECT_TRUE(FindBrowsers(m.registry, m.files).empty());
}

// What is never touched cannot be named: no part of the table reaches saved passwords, form
// data or bookmarks.
TEST(BrowserItems, TheTableNamesNoPasswordFormOrBookmarkStore) {
    // These names are in lower case because they are searched for in lowered text; one with a
    // capital letter would never match and its check would pass for nothing.
    const std::vector<std::string> forbidden = {"login data", "logins.json", "key4.db",
                                                "web data", "formhistory.sqlite", "bookmarks",
                                                "logins", "moz_formhistory", "autofill"};
    // Changes just A to Z and leaves other bytes alone, so the result does not depend on the
    // locale and UTF-8 sequences stay whole.
    const auto lower = [](std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        return out;
    };
    for (const ItemPart& part : ItemParts()) {
        for (const std::string& name : forbidden) {
            EXPECT_EQ(lower(part.path).find(name), std::string::npos) << part.path;
        }
        // A part without a recipe runs no SQL, so its path is all there is to check.
        if (part.recipe == nullptr) {
            continue;
        }
        for (const SqlStep& step : part.recipe->steps) {
            const std::string sql = lower(step.sql);
            // Only the text before the first " where " is checked, because that is where the
            // changed table is named. A condition may well read bookmarks to decide what to keep:
            // "delete from a where b not in (select c from bookmarks)" gives the target "delete
            // from a". Without a condition find returns npos and substr keeps the whole statement.
            const std::string target = sql.substr(0, sql.find(" where "));
            EXPECT_EQ(target.find("bookmark"), std::string::npos) << step.sql;
            EXPECT_EQ(target.find("login"), std::string::npos) << step.sql;
            // The trailing blank makes the prefix a whole word. A step that drops, creates or
            // inserts fails here.
            EXPECT_TRUE(sql.starts_with("delete from ") || sql.starts_with("update ")) << step.sql;
        }
    }
}

TEST(BrowserItems, ChromiumHistoryGoesRowByRowAndBookmarkedAddressesStay) {
    BrowserMachine m;
    const std::string profile = std::string(kChrome) + "\\Default";
    m.AddChrome(kDefaultOnly);
    const std::string history = profile + "\\History";
    m.AddDatabase(history, std::string(test_browsers::kChromiumHistorySchema) +
                               test_browsers::kChromiumHistoryRows);
    m.files.AddFile(profile + "\\Bookmarks", test_browsers::kChromiumBookmarks);
    m.AddDatabase(profile + "\\Login Data", test_browsers::kPrivateSchema);
    m.AddDatabase(profile + "\\Web Data", test_browsers::kPrivateSchema);
    // Taken before the run, so that the stores beside the history can be compared byte for byte
    // afterwards.
    const std::string loginData = m.Bytes(profile + "\\Login Data");
    const std::string webData = m.Bytes(profile + "\\Web Data");

    const Outcome clean = PreviewThenClean(m, BrowserItem::kHistory, {history});
    // The count of 8 is the sum of the row's numbers, 4 + 2 + 1 + 1. The bookmarked address that
    // is merely reset is not part of it, and neither are the rows removed from the chain and
    // segment tables.
    EXPECT_EQ(clean.rows, std::vector<std::string>(
                              {"-->" + history + ": 4 visits, 2 addresses, 1 search, 1 download"}));
    EXPECT_EQ(clean.count, 8u);
    EXPECT_EQ(clean.shortfalls, 0u);
    // The bookmarked address keeps its row but loses its counters and its time, so it no longer
    // tells of a visit. The next check shows that it is the only address left.
    EXPECT_EQ(m.Count(history, "SELECT count(*) FROM urls WHERE url = 'https://kept.example/'"
                               " AND visit_count = 0 AND typed_count = 0 AND last_visit_time = 0"),
              1);
    EXPECT_EQ(m.Count(history, "SELECT count(*) FROM urls"), 1);
    for (const char* table : {"visits", "keyword_search_terms", "downloads",
                              "downloads_url_chains", "segments", "segment_usage"}) {
        EXPECT_EQ(m.Count(history, std::string("SELECT count(*) FROM ") + table), 0) << table;
    }
    EXPECT_EQ(m.Count(history, "SELECT count(*) FROM meta"), 1);
    EXPECT_EQ(m.Bytes(profile + "\\Login Data"), loginData);
    EXPECT_EQ(m.Bytes(profile + "\\Web Data"), webData);
    EXPECT_EQ(m.files.Contents(profile + "\\Bookmarks"), test_browsers::kChromiumBookmarks);
    // Cleaned again: nothing left to list.
    EXPECT_TRUE(RunItem(m, BrowserItem::kHistory, RunMode::kClean).rows.empty());
}

TEST(BrowserItems, FirefoxHistoryAndCookiesGoAndBookmarkedPlacesStay) {
    BrowserMachine m;
    m.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                    "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/p1.default\n");
    const std::string profile = std::string(kFirefox) + "\\Profiles\\p1.default";
    const std::string places = profile + "\\places.sqlite";
    const std::string cookies = profile + "\\cookies.sqlite";
    m.AddDatabase(places, test_browsers::kFirefoxPlaces);
    m.AddDatabase(cookies, test_browsers::kFirefoxCookies);
    m.AddDatabase(profile + "\\formhistory.sqlite", test_browsers::kPrivateSchema);
    m.AddDatabase(profile + "\\key4.db", test_browsers::kPrivateSchema);
    m.files.AddFile(profile + "\\logins.json", "{\"logins\": []}");
    const std::string form = m.Bytes(profile + "\\formhistory.sqlite");
    const std::string keys = m.Bytes(profile + "\\key4.db");

    const Outcome history = PreviewThenClean(m, BrowserItem::kHistory, {places});
    EXPECT_EQ(history.rows, std::vector<std::string>(
                                {"-->" + places + ": 3 visits, 2 addresses, 1 typed entry"}));
    // Here the bookmarks are in the same database as the visits, so place 1 has to stay for them.
    // Its count becomes 0 but its last visit becomes NULL, unlike the Chromium table, where the
    // time is set to 0.
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_places WHERE id = 1 AND visit_count = 0"
                              " AND last_visit_date IS NULL"),
              1);
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_places"), 1);
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_historyvisits"), 0);
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_inputhistory"), 0);
    // Both bookmark rows survive, and origin 1 is the one origin left beside the kept place.
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_bookmarks"), 2);
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_origins WHERE id = 1"), 1);
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_origins"), 1);

    // This run follows on the same machine. The cookie rows go while the database file itself
    // stays, as the checks below require.
    const Outcome cookieRun = PreviewThenClean(m, BrowserItem::kCookies, {cookies});
    EXPECT_EQ(cookieRun.rows, std::vector<std::string>({"-->" + cookies + ": 3 cookies"}));
    EXPECT_EQ(m.Count(cookies, "SELECT count(*) FROM moz_cookies"), 0);
    EXPECT_TRUE(m.files.FileExists(cookies));
    EXPECT_EQ(m.Bytes(profile + "\\formhistory.sqlite"), form);
    EXPECT_EQ(m.Bytes(profile + "\\key4.db"), keys);
    EXPECT_EQ(m.files.Contents(profile + "\\logins.json"), "{\"logins\": []}");
}

// A database that cannot be cleaned as a whole is left exactly as it was, with a row.
TEST(BrowserItems, ADatabaseThatIsNotAsExpectedIsLeftAsItWas) {
    // One way in which a History database can be unfit, with the reason expected in the row. The
    // text in `why` is compared in full, so a change of wording in the cleaner has to be made here
    // too.
    struct Case {
        const char* name;
        std::string sql;        // the History database; empty: `raw` bytes instead
        std::string raw;
        const char* bookmarks;  // nullptr: no Bookmarks file
        bool lock;              // another connection holds a write lock meanwhile
        std::string why;
    };
    const std::string schema = test_browsers::kChromiumHistorySchema;
    const std::string rows = test_browsers::kChromiumHistoryRows;
    std::string noSegments = schema;
    // The 22 is the length of "CREATE TABLE segments(" and the 11 below that of "typed_count". If
    // the schema text changes so that find fails, replace throws on npos, and the test stops
    // instead of running with an unchanged schema.
    noSegments.replace(noSegments.find("CREATE TABLE segments("), 22, "CREATE TABLE notsegs(");
    std::string noTypedCount = schema;
    noTypedCount.replace(noTypedCount.find("typed_count"), 11, "typed_cnt");
    // The rows of the first case are cut off before the insert into segments, as that statement
    // would fail once the table is renamed. The missing-column case leaves both `sql` and `raw`
    // empty and is built by its name in the loop, from the changed schema without rows.
    const Case kCases[] = {
        {"a missing table", noSegments + rows.substr(0, rows.find("INSERT INTO segments")), "",
         nullptr, false, "its tables are not as expected: no table segments"},
        {"a missing column", "", "", nullptr, false,
         "its tables are not as expected: no column urls.typed_count"},
        {"locked by another program", schema + rows, "", nullptr, true,
         "locked by another program"},
        {"not a database", "", std::string(4096, 'x'), nullptr, false,
         "damaged, or not a database"},
        {"damaged bookmarks", schema + rows, "", "{\"roots\": [", false,
         "its Bookmarks file could not be read, so the addresses to keep are not known"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrowserMachine m;
        m.AddChrome(kDefaultOnly);
        const std::string history = std::string(kChrome) + "\\Default\\History";
        // Has to be asked before the test for an empty `sql`, which would otherwise take this case
        // too and write a file of no bytes in place of the changed schema.
        if (std::string(c.name) == "a missing column") {
            m.AddDatabase(history, noTypedCount);
        } else if (c.sql.empty()) {
            m.AddRawDatabase(history, c.raw);
        } else {
            m.AddDatabase(history, c.sql);
        }
        if (c.bookmarks != nullptr) {
            m.files.AddFile(std::string(kChrome) + "\\Default\\Bookmarks", c.bookmarks);
        }
        sqlite3* holder = nullptr;
        if (c.lock) {
            ASSERT_EQ(sqlite3_open(m.RealPath(history).c_str(), &holder), SQLITE_OK);
            // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first change.
            // Other connections can still read, so a preview that only counted rows would succeed
            // and promise what the clean cannot do; the test expects the lock to be reported in
            // both modes.
            ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        const std::string before = m.Bytes(history);
        // Each mode has its own run, so one shortfall is expected from each and not two from the
        // second. The lock is held across both.
        for (const RunMode mode : {RunMode::kPreview, RunMode::kClean}) {
            const Outcome outcome = RunItem(m, BrowserItem::kHistory, mode);
            EXPECT_EQ(outcome.rows,
                      std::vector<std::string>({"->Not cleaned: " + history + " (" + c.why + ")"}));
            EXPECT_EQ(outcome.shortfalls, 1u);
            EXPECT_EQ(outcome.count, 0u);
        }
        if (holder != nullptr) {
            sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
        }
        EXPECT_EQ(m.Bytes(history), before);
    }
}

TEST(BrowserItems, ARunningBrowserIsSkippedWithARowAndOthersAreCleaned) {
    BrowserMachine m;
    m.AddChrome(kDefaultOnly);
    const std::string chromeCookies = std::string(kChrome) + "\\Default\\Network\\Cookies";
    m.AddDatabase(chromeCookies, test_browsers::kChromiumCookies);
    m.files.AddFile(std::string(kChrome) + "\\lockfile", "");
    // A held lock file is what marks a browser as running. Chrome's is in the user-data folder and
    // stops all of its profiles, while Firefox's parent.lock is in a profile and stops that one
    // alone.
    m.files.HoldOpen(std::string(kChrome) + "\\lockfile");
    // Firefox: the first profile runs, the second does not (its stale parent.lock is free).
    m.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                    "[Profile0]\nName=work\nIsRelative=1\nPath=Profiles/w.work\n"
                    "[Profile1]\nName=home\nIsRelative=1\nPath=Profiles/h.home\n");
    const std::string work = std::string(kFirefox) + "\\Profiles\\w.work";
    const std::string home = std::string(kFirefox) + "\\Profiles\\h.home";
    m.AddDatabase(work + "\\cookies.sqlite", test_browsers::kFirefoxCookies);
    m.AddDatabase(home + "\\cookies.sqlite", test_browsers::kFirefoxCookies);
    m.files.AddFile(work + "\\parent.lock", "");
    m.files.HoldOpen(work + "\\parent.lock");
    m.files.AddFile(home + "\\parent.lock", "");
    const std::string chromeBefore = m.Bytes(chromeCookies);
    const std::string workBefore = m.Bytes(work + "\\cookies.sqlite");

    // No database paths are passed, so the two that must stay unchanged are compared by hand
    // below.
    const Outcome outcome = PreviewThenClean(m, BrowserItem::kCookies);
    EXPECT_EQ(outcome.rows,
              std::vector<std::string>({
                  "->Skipped Google Chrome: it is running (close it, then clean again)",
                  "->Skipped Mozilla Firefox, profile w.work: it is running (close it, then "
                  "clean again)",
                  "-->" + home + "\\cookies.sqlite: 3 cookies",
              }));
    // Each skip counts as a shortfall: one for Chrome as a whole, one for the profile w.work.
    EXPECT_EQ(outcome.shortfalls, 2u);
    EXPECT_EQ(m.Bytes(chromeCookies), chromeBefore);
    EXPECT_EQ(m.Bytes(work + "\\cookies.sqlite"), workBefore);
    EXPECT_EQ(m.Count(home + "\\cookies.sqlite", "SELECT count(*) FROM moz_cookies"), 0);
}

TEST(BrowserItems, CacheAndSessionFilesGoThroughThePurgeAndTheirFoldersStay) {
    BrowserMachine m;
    const std::string chrome = kChrome;
    const std::string other = chrome + Utf8(u8"\\Профиль 1");
    m.AddChrome(Utf8(u8R"({"profile": {"info_cache": {"Default": {}, "Профиль 1": {}}}})"));
    // The contents matter only by their length, which is what the byte total is added up from.
    m.files.AddFile(chrome + "\\Default\\Cache\\Cache_Data\\data_0", "12345");
    m.files.AddFile(chrome + "\\Default\\Code Cache\\js\\index", "12");
    // Has "Cache" in its path but holds a site's offline data, so the cache item must leave it;
    // the check after the run looks for it.
    m.files.AddFile(chrome + "\\Default\\Service Worker\\CacheStorage\\a\\b", "offline");
    m.files.AddFile(chrome + "\\GrShaderCache\\data_1", "1");
    m.files.AddFile(other + "\\GPUCache\\data_2", "123");
    m.files.AddFile(other + "\\Sessions\\Session_1", "1234");
    m.files.AddFile(other + "\\Current Session", "12");
    m.files.AddFile(other + "\\Login Data", "secret");
    m.files.AddFile(other + "\\Bookmarks", "{}");
    // Opera: the cache is under Local, the session under Roaming.
    const std::string operaLocal = std::string(kLocal) + "\\Opera Software\\Opera Stable";
    const std::string operaRoaming = std::string(kRoaming) + "\\Opera Software\\Opera Stable";
    m.files.AddFile(operaLocal + "\\Cache\\f_000001", "123456");
    m.files.AddFile(operaRoaming + "\\Last Tabs", "1");
    // Firefox: cache under Local, session files in the profile.
    m.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                    "[Profile0]\nName=x\nIsRelative=1\nPath=Profiles/x.default\n");
    const std::string fx = std::string(kFirefox) + "\\Profiles\\x.default";
    const std::string fxLocal = std::string(kFirefoxLocal) + "\\Profiles\\x.default";
    m.files.AddFile(fxLocal + "\\cache2\\entries\\ABCD", "1234567");
    m.files.AddFile(fx + "\\sessionstore.jsonlz4", "12345678");
    m.files.AddFile(fx + "\\sessionstore-backups\\recovery.jsonlz4", "123");
    m.files.AddFile(fx + "\\key4.db", "k");

    const Outcome cache = PreviewThenClean(m, BrowserItem::kCache);
    // Chrome's shared shader cache lies outside the profiles and is listed once, ahead of them.
    // The profiles and the other browsers follow in the order in which they are found.
    EXPECT_EQ(cache.rows, std::vector<std::string>({
                              "-->" + chrome + "\\GrShaderCache\\data_1",
                              "-->" + chrome + "\\Default\\Cache\\Cache_Data\\data_0",
                              "-->" + chrome + "\\Default\\Code Cache\\js\\index",
                              "-->" + other + "\\GPUCache\\data_2",
                              "-->" + operaLocal + "\\Cache\\f_000001",
                              "-->" + fxLocal + "\\cache2\\entries\\ABCD",
                          }));
    // The file lengths in the order of the rows, 24 bytes in all.
    EXPECT_EQ(cache.bytes, 1u + 5 + 2 + 3 + 6 + 7);
    EXPECT_EQ(cache.shortfalls, 0u);
    EXPECT_TRUE(m.files.FolderExists(chrome + "\\Default\\Cache"));
    EXPECT_TRUE(m.files.FolderExists(fxLocal + "\\cache2"));
    EXPECT_TRUE(m.files.FileExists(chrome + "\\Default\\Service Worker\\CacheStorage\\a\\b"));

    const Outcome session = PreviewThenClean(m, BrowserItem::kSession);
    EXPECT_EQ(session.rows, std::vector<std::string>({
                                "-->" + other + "\\Sessions\\Session_1",
                                "-->" + other + "\\Current Session",
                                "-->" + operaRoaming + "\\Last Tabs",
                                "-->" + fx + "\\sessionstore.jsonlz4",
                                "-->" + fx + "\\sessionstore-backups\\recovery.jsonlz4",
                            }));
    EXPECT_TRUE(m.files.FolderExists(other + "\\Sessions"));
    // Checked after both items have run. The list includes profiles.ini and Local State, without
    // which the next search could not tell which profiles exist.
    for (const std::string& kept :
         {other + "\\Login Data", other + "\\Bookmarks", fx + "\\key4.db",
          std::string(kFirefox) + "\\profiles.ini", chrome + "\\Local State"}) {
        EXPECT_TRUE(m.files.FileExists(kept)) << kept;
    }
}

TEST(BrowserItems, CompactGivesBackUnusedPagesAndItsPreviewNamesTheSame) {
    BrowserMachine m;
    m.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                    "[Profile0]\nName=x\nIsRelative=1\nPath=Profiles/x.default\n");
    const std::string places = std::string(kFirefox) + "\\Profiles\\x.default\\places.sqlite";
    // Dropping a filled table leaves its pages in the file as free ones. At 4096 bytes a page, the
    // 200000 bytes take about 49 pages, which compacting can then give back.
    m.AddDatabase(places, std::string(test_browsers::kFirefoxPlaces) +
                              "CREATE TABLE filler(b BLOB);"
                              "INSERT INTO filler VALUES(zeroblob(200000));"
                              "DROP TABLE filler;");
    const std::int64_t unused = m.Count(places, "PRAGMA freelist_count") *
                                m.Count(places, "PRAGMA page_size");
    // Makes sure that the setup really left free pages; with none, the checks below would say
    // nothing about compacting.
    ASSERT_GT(unused, 100000);
    // Measured before the run, because the clean shortens the file.
    const std::size_t sizeBefore = m.Bytes(places).size();
    const Outcome outcome = PreviewThenClean(m, BrowserItem::kCompact, {places});
    EXPECT_EQ(outcome.rows, std::vector<std::string>(
                                {"-->" + places + ": " + SizeText(static_cast<std::uint64_t>(unused)) +
                                 " unused"}));
    EXPECT_EQ(outcome.bytes, static_cast<std::uint64_t>(unused));
    EXPECT_EQ(m.Count(places, "PRAGMA freelist_count"), 0);
    // At least the free pages must be gone; rebuilding the file may save more, hence "at most" and
    // not "equal". The subtraction cannot wrap, since the free pages are part of the size measured
    // before.
    EXPECT_LE(m.Bytes(places).size(), sizeBefore - static_cast<std::size_t>(unused));
    // Compacting removes space and no rows, so all three places are still there.
    EXPECT_EQ(m.Count(places, "SELECT count(*) FROM moz_places"), 3);
    EXPECT_TRUE(RunItem(m, BrowserItem::kCompact, RunMode::kClean).rows.empty());
}

TEST(BrowserItems, CancelStopsBetweenTwoProfiles) {
    BrowserMachine m;
    m.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                    "[Profile0]\nName=a\nIsRelative=1\nPath=Profiles/a\n"
                    "[Profile1]\nName=b\nIsRelative=1\nPath=Profiles/b\n");
    const std::string first = std::string(kFirefox) + "\\Profiles\\a\\cookies.sqlite";
    const std::string second = std::string(kFirefox) + "\\Profiles\\b\\cookies.sqlite";
    m.AddDatabase(first, test_browsers::kFirefoxCookies);
    m.AddDatabase(second, test_browsers::kFirefoxCookies);
    CleanLog log;
    // The callback needs the run, but is itself an argument of the run's constructor, so it
    // reaches the run through this pointer, which is set right after construction. Until then it
    // is null, which does no harm because the callback uses it only once the log has a row, and
    // the first row comes from RunBrowserItem.
    CleanRun* running = nullptr;
    CleanRun run(log, [&] {
        if (!log.Rows().empty()) {
            running->Cancel();
        }
    });
    running = &run;
    FolderPurge purge(m.files, PurgeGuard{});
    RunBrowserItem(BrowserItem::kCookies, BrowserPorts{m.registry, m.files, m.DatabasePath()},
                   purge, run);
    // The first profile was finished and logged before the cancel took effect, so its row stands.
    EXPECT_EQ(log.Rows(), std::vector<std::string>({"-->" + first + ": 3 cookies"}));
    // All three cookies are still there: the second profile was not begun, let alone left half
    // done.
    EXPECT_EQ(m.Count(second, "SELECT count(*) FROM moz_cookies"), 3);
}

}  // namespace
}  // namespace vorlane::cleaners::browsers
