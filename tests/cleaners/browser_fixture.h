// Browser profiles for the native tests: folders and plain files in the fake file system, and
// SQLite databases as real files in a temporary folder of the test's own, which the fake tree
// names by a placeholder and SQLite opens through the database path map.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "cleaners/registry_text.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"

namespace vorlane::test_browsers {

inline constexpr char kLocal[] = "C:\\Users\\me\\AppData\\Local";
inline constexpr char kRoaming[] = "C:\\Users\\me\\AppData\\Roaming";
inline constexpr char kChrome[] = "C:\\Users\\me\\AppData\\Local\\Google\\Chrome\\User Data";
inline constexpr char kFirefox[] = "C:\\Users\\me\\AppData\\Roaming\\Mozilla\\Firefox";
inline constexpr char kFirefoxLocal[] = "C:\\Users\\me\\AppData\\Local\\Mozilla\\Firefox";

// Minimal schemas: the tables and columns the cleaner uses, and a few it must leave alone.
inline constexpr char kChromiumHistorySchema[] =
    "CREATE TABLE urls(id INTEGER PRIMARY KEY, url TEXT, title TEXT, visit_count INTEGER,"
    " typed_count INTEGER, last_visit_time INTEGER);"
    "CREATE TABLE visits(id INTEGER PRIMARY KEY, url INTEGER, visit_time INTEGER);"
    "CREATE TABLE keyword_search_terms(keyword_id INTEGER, url_id INTEGER, term TEXT);"
    "CREATE TABLE downloads(id INTEGER PRIMARY KEY, target_path TEXT);"
    "CREATE TABLE downloads_url_chains(id INTEGER, chain_index INTEGER, url TEXT);"
    "CREATE TABLE segments(id INTEGER PRIMARY KEY, name TEXT, url_id INTEGER);"
    "CREATE TABLE segment_usage(id INTEGER PRIMARY KEY, segment_id INTEGER);"
    "CREATE TABLE meta(key TEXT, value TEXT);"
    "INSERT INTO meta VALUES('version', '60');";

// Three addresses (the first bookmarked), four visits, a search, a download, a segment.
inline constexpr char kChromiumHistoryRows[] =
    "INSERT INTO urls VALUES(1, 'https://kept.example/', 'Kept', 3, 1, 13300000000000000);"
    "INSERT INTO urls VALUES(2, 'https://b.example/', 'B', 1, 0, 13300000000000001);"
    "INSERT INTO urls VALUES(3, 'https://c.example/', 'C', 0, 0, 13300000000000002);"
    "INSERT INTO visits VALUES(1, 1, 1), (2, 1, 2), (3, 2, 3), (4, 3, 4);"
    "INSERT INTO keyword_search_terms VALUES(1, 2, 'secret search');"
    "INSERT INTO downloads VALUES(1, 'C:\\Users\\me\\Downloads\\a.zip');"
    "INSERT INTO downloads_url_chains VALUES(1, 0, 'https://b.example/a.zip');"
    "INSERT INTO segments VALUES(1, 'b.example', 2);"
    "INSERT INTO segment_usage VALUES(1, 1);";

inline constexpr char kChromiumBookmarks[] =
    R"({"roots": {"bookmark_bar": {"children": [{"type": "folder", "children": [
        {"type": "url", "name": "Kept", "url": "https://kept.example/"}]}]},
        "other": {"children": []}, "synced": {"children": []}}, "version": 1})";

inline constexpr char kChromiumCookies[] =
    "CREATE TABLE cookies(creation_utc INTEGER, host_key TEXT, name TEXT, value TEXT);"
    "INSERT INTO cookies VALUES(1, '.a.example', 'sid', 'x'), (2, '.b.example', 'id', 'y');";

inline constexpr char kFirefoxPlaces[] =
    "CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url TEXT, title TEXT, visit_count INTEGER,"
    " last_visit_date INTEGER, origin_id INTEGER);"
    "CREATE TABLE moz_historyvisits(id INTEGER PRIMARY KEY, place_id INTEGER, visit_date INTEGER);"
    "CREATE TABLE moz_inputhistory(place_id INTEGER, input TEXT, use_count INTEGER);"
    "CREATE TABLE moz_bookmarks(id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER, title TEXT);"
    "CREATE TABLE moz_origins(id INTEGER PRIMARY KEY, host TEXT);"
    "INSERT INTO moz_origins VALUES(1, 'kept.example'), (2, 'gone.example');"
    "INSERT INTO moz_places VALUES(1, 'https://kept.example/', 'Kept', 2, 5, 1),"
    " (2, 'https://gone.example/', 'Gone', 1, 6, 2), (3, 'https://gone.example/2', '', 1, 7, 2);"
    "INSERT INTO moz_historyvisits VALUES(1, 1, 5), (2, 2, 6), (3, 3, 7);"
    "INSERT INTO moz_inputhistory VALUES(2, 'gon', 1);"
    "INSERT INTO moz_bookmarks VALUES(1, 2, NULL, 'menu'), (2, 1, 1, 'Kept');";

inline constexpr char kFirefoxCookies[] =
    "CREATE TABLE moz_cookies(id INTEGER PRIMARY KEY, host TEXT, name TEXT, value TEXT);"
    "INSERT INTO moz_cookies VALUES(1, '.a.example', 'sid', 'x'), (2, '.b.example', 'id', 'y'),"
    " (3, '.c.example', 'k', 'z');";

// What a browser keeps that the cleaner never touches.
inline constexpr char kPrivateSchema[] =
    "CREATE TABLE logins(origin_url TEXT, password_value BLOB);"
    "INSERT INTO logins VALUES('https://a.example/', x'00112233');";

class BrowserMachine {
public:
    BrowserMachine() : BrowserMachine(ownFiles_, ownRegistry_) {}
    // A machine over another test world's fakes (the command line's).
    BrowserMachine(fakes::FakeFiles& worldFiles, fakes::FakeRegistry& worldRegistry)
        : files(worldFiles), registry(worldRegistry) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlane-browsers-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
        }
        real_ = pattern;
        registry.SeedString(platform::kHkeyCurrentUser, std::string(cleaners::kShellFoldersKey),
                            "Local AppData", kLocal);
        registry.SeedString(platform::kHkeyCurrentUser, std::string(cleaners::kShellFoldersKey),
                            "AppData", kRoaming);
    }
    ~BrowserMachine() {
        std::error_code ignored;
        std::filesystem::remove_all(real_, ignored);
    }
    BrowserMachine(const BrowserMachine&) = delete;
    BrowserMachine& operator=(const BrowserMachine&) = delete;

    // The real file that SQLite opens for the fake path: one flat name per path.
    std::string RealPath(std::string_view path) const {
        std::string name;
        for (const char c : path) {
            name += (c == '\\' || c == ':' || c == '/') ? '_' : c;
        }
        return (real_ / name).string();
    }

    // A database at `path`, made by running `sql`; the fake tree gets a file there.
    void AddDatabase(const std::string& path, std::string_view sql) {
        files.AddFile(path, "");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(RealPath(path).c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int code = sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(code, SQLITE_OK) << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // A file of any bytes where a database is expected.
    void AddRawDatabase(const std::string& path, std::string_view bytes) {
        files.AddFile(path, "");
        std::ofstream(RealPath(path), std::ios::binary) << bytes;
    }
    std::string Bytes(const std::string& path) const {
        std::ifstream in(RealPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The first column of the first row of `sql` in the database at `path`.
    std::int64_t Count(const std::string& path, const std::string& sql) const {
        sqlite3* db = nullptr;
        std::int64_t value = -1;
        if (sqlite3_open_v2(RealPath(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW) {
                value = sqlite3_column_int64(statement, 0);
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return value;
    }
    std::function<std::string(std::string_view)> DatabasePath() const {
        return [this](std::string_view path) { return RealPath(path); };
    }

    // Chrome with the profiles that its Local State lists.
    void AddChrome(const std::string& localState) {
        files.AddFile(std::string(kChrome) + "\\Local State", localState);
    }

private:
    fakes::FakeFiles ownFiles_;
    fakes::FakeRegistry ownRegistry_;

public:
    fakes::FakeFiles& files;
    fakes::FakeRegistry& registry;

private:
    std::filesystem::path real_;
};

}  // namespace vorlane::test_browsers
