/*
 * Takes the browser tasks through the whole command line, from the arguments to the exit code and
 * the JSON document. Each test builds a fake machine with browser profiles, runs /clean browser on
 * it, then looks at the rows as well as the files and databases left behind. Covered are a full
 * clean and its preview, profiles that have to be skipped, and an /out file that is refused.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "cleaners/browser_fixture.h"
#include "cli/cli_world.h"
#include "cli/command_line.h"

namespace vorlane::cli {
namespace {

using nlohmann::json;
using test_browsers::BrowserMachine;
using test_browsers::kChrome;
using test_browsers::kFirefox;

// A profile list that names one profile, so the tests seed their files under the folder Default.
constexpr char kDefaultOnly[] = R"({"profile": {"info_cache": {"Default": {}}}})";

struct BrowserWorld {
    // Set in the body because machine is built after world. The two members must keep their order,
    // since machine takes references to world's files and registry.
    BrowserWorld() { world.services.databasePath = machine.DatabasePath(); }
    test_world::World world;
    BrowserMachine machine{world.files, world.registry};
};

TEST(CliBrowsers, CleansTheBrowsersItemsInTheCleanersOrderAndSucceeds) {
    BrowserWorld b;
    b.machine.AddChrome(kDefaultOnly);
    const std::string profile = std::string(kChrome) + "\\Default";
    b.machine.AddDatabase(profile + "\\Network\\Cookies", test_browsers::kChromiumCookies);
    b.machine.AddDatabase(profile + "\\History", std::string(test_browsers::kChromiumHistorySchema) +
                                                     test_browsers::kChromiumHistoryRows);
    b.world.files.AddFile(profile + "\\Bookmarks", test_browsers::kChromiumBookmarks);
    b.world.files.AddFile(profile + "\\Cache\\Cache_Data\\f_1", "1234");

    const std::vector<std::string> args = {"/clean", "browser", "/tasks",
                                           "browsers-history,browsers-cookies,browsers-cache",
                                           "/format", "json"};
    // The same arguments plus /preview, run first on the same machine: had the preview removed
    // anything, the clean after it would show fewer rows.
    std::vector<std::string> previewArgs = args;
    previewArgs.push_back("/preview");
    ASSERT_EQ(b.world.Run(previewArgs), kExitOk) << b.world.console.err;
    const json preview = json::parse(b.world.console.out);
    ASSERT_EQ(b.world.Run(args), kExitOk) << b.world.console.err;
    const json clean = json::parse(b.world.console.out);
    // The tasks were given as history, cookies, cache but run as cache, cookies, history. The 11
    // items are 1 cache file, 2 cookies, 4 visits, 2 addresses, 1 search and 1 download; the 4
    // bytes are the cache file's alone.
    EXPECT_EQ(clean["rows"],
              json({"->Deleting Browsers' Cache", "-->" + profile + "\\Cache\\Cache_Data\\f_1",
                    "->Deleting Browsers' Cookies", "-->" + profile + "\\Network\\Cookies: 2 cookies",
                    "->Deleting Browsers' History",
                    "-->" + profile + "\\History: 4 visits, 2 addresses, 1 search, 1 download",
                    "->Removed 11 items, 4 bytes", "->Completed<-"}));
    EXPECT_EQ(clean["tasks"], json({"browsers-cache", "browsers-cookies", "browsers-history"}));
    EXPECT_EQ(preview["rows"], clean["rows"]);
    EXPECT_EQ(preview["count"], clean["count"]);
    // The database file itself stays and can still be queried; only its rows are gone.
    EXPECT_EQ(b.machine.Count(profile + "\\Network\\Cookies", "SELECT count(*) FROM cookies"), 0);
}

// Like a refused folder: the other items still run, a row says why, and the code is 4.
TEST(CliBrowsers, ARunningBrowserOrADamagedDatabaseEndsIncomplete) {
    struct Case {
        const char* name;
        bool running;
        std::string row;
    };
    const std::string cookies = std::string(kFirefox) + "\\Profiles\\p\\cookies.sqlite";
    const Case kCases[] = {
        {"running", true,
         "->Skipped Mozilla Firefox, profile p: it is running (close it, then clean again)"},
        {"damaged", false, "->Not cleaned: " + cookies + " (damaged, or not a database)"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BrowserWorld b;
        b.world.files.AddFile(std::string(kFirefox) + "\\profiles.ini",
                              "[Profile0]\nName=p\nIsRelative=1\nPath=Profiles/p\n");
        // Begins like a SQLite header but goes on with 200 filler bytes, so it cannot be read as a
        // database. The running case has the same file, yet reports only the running browser: the
        // profile is skipped before the damage is reported.
        b.machine.AddRawDatabase(cookies, "SQLite format 3" + std::string(200, '\x7f'));
        if (c.running) {
            b.world.files.AddFile(std::string(kFirefox) + "\\Profiles\\p\\parent.lock", "");
            // The lock file being held open is what marks this profile as in use.
            b.world.files.HoldOpen(std::string(kFirefox) + "\\Profiles\\p\\parent.lock");
        }
        // A second task with something to remove, to show that the skipped profile does not stop
        // the rest.
        b.world.registry.SeedString(platform::kHkeyCurrentUser,
                                    "Software\\Microsoft\\Internet Explorer\\TypedURLs", "url1",
                                    "https://a.example/");
        const std::string before = b.machine.Bytes(cookies);
        EXPECT_EQ(b.world.Run({"/clean", "browser", "/tasks", "typed,browsers-cookies", "/format",
                               "json"}),
                  kExitIncomplete);
        const json document = json::parse(b.world.console.out);
        EXPECT_EQ(document["rows"],
                  json({"->Deleting Typed urls", "-->https://a.example/",
                        "->Deleting Browsers' Cookies", c.row, "->Removed 1 item, 0 bytes",
                        "->Completed<-"}));
        EXPECT_EQ(document["incomplete"], true);
        // Neither case may touch the cookie database, not even the damaged one.
        EXPECT_EQ(b.machine.Bytes(cookies), before);
    }
}

// The /out file may not sit in a folder that the clean empties: a browser's cache counts.
TEST(CliBrowsers, AnOutFileInsideABrowsersCacheIsRefusedBeforeTheClean) {
    BrowserWorld b;
    b.machine.AddChrome(kDefaultOnly);
    const std::string cache = std::string(kChrome) + "\\Default\\Cache";
    b.world.files.AddFile(cache + "\\f_1", "1");
    EXPECT_EQ(b.world.Run({"/clean", "browser", "/tasks", "browsers-cache", "/out",
                           cache + "\\log.txt"}),
              kExitOutputFailed);
    // The cached file is still there, so the refusal came before the first removal.
    EXPECT_TRUE(b.world.files.FileExists(cache + "\\f_1"));
}

}  // namespace
}  // namespace vorlane::cli
