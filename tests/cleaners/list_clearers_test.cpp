/*
 * Runs the registry reader and the list clearers against fake registries and files, and checks
 * what is removed, what is logged and what must stay. ClearList walks the keys and value names of
 * a clearer found by name, while ClearRecent purges a folder and then clears one fixed key. Both
 * write their rows through a CleanRun into a CleanLog. The tests seed values, clear, then compare
 * the rows and ask the fakes what is left.
 */
#include "cleaners/list_clearers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaners/registry_text.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"

namespace vorlane::cleaners {
namespace {

using platform::kHkeyCurrentUser;

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
// The closing backslash is part of the expected text: the table test compares keys character for
// character, and kRunKey has none.
constexpr const char* kTypedKey = "Software\\Microsoft\\Internet Explorer\\TypedURLs\\";

// Lengths 127, 128 and 1000 must come back whole, so a reader that cuts at a fixed size fails
// here.
TEST(ReadRegText, ReadsValuesOfAnyLengthUpToTheirFirstNul) {
    fakes::FakeRegistry registry;
    const std::string long1000(1000, 'u');
    registry.SeedString(kHkeyCurrentUser, "K", "127", std::string(127, 'a'));
    registry.SeedString(kHkeyCurrentUser, "K", "128", std::string(128, 'b'));
    registry.SeedString(kHkeyCurrentUser, "K", "1000", long1000);
    // SeedValue stores just these three bytes with no closing nul, so the reader has to take the
    // end from the value's size.
    registry.SeedValue(kHkeyCurrentUser, "K", "nonul", platform::kRegSz, "abc");
    // The length 5 is needed: built from the bare literal, the string would stop at the inner nul.
    // The value holds a, b, nul, c, d, and the read gives "ab".
    registry.SeedValue(kHkeyCurrentUser, "K", "inner", platform::kRegSz, std::string("ab\0cd", 5));
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "K", "127", "-"), std::string(127, 'a'));
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "K", "128", "-"), std::string(128, 'b'));
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "K", "1000", "-"), long1000);
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "K", "nonul", "-"), "abc");
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "K", "inner", "-"), "ab");
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "K", "missing", "-"), "-");
    EXPECT_EQ(ReadRegText(registry, kHkeyCurrentUser, "Nokey", "x", "-"), "-");
    // Checked after the two misses, so a failed read must leave no key open either.
    EXPECT_EQ(registry.OpenHandles(), 0u);
}

// The lists as the requirement names them: keys exactly as written, prefix, first and last
// value name, closing delete.
TEST(ListClearers, EveryListOfTheTableWithItsKeysAndRange) {
    const struct {
        const char* name;
        std::vector<std::string_view> keys;
        const char* firstName;
        const char* lastName;
        // The size of the whole range, which its two ends alone would not prove: url1 to url100 is
        // 100 names, 0 to 100 is 101.
        std::size_t count;
        // Whether clearing ends by deleting MRUList: true for the lists lettered a to j, false for
        // the numbered ones.
        bool mru;
    } kTable[] = {
        {"Run", {kRunKey}, "a", "j", 10, true},
        {"SearchedWindows", {"Software\\Microsoft\\Search Assistant\\ACMru\\"}, "a", "j", 10, true},
        {"SearchedBrowser",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Doc Find Spec MRU\\"},
         "a",
         "j",
         10,
         true},
        {"Typed", {kTypedKey}, "url1", "url100", 100, false},
        {"VBR",
         {"Software\\Microsoft\\Visual Basic\\6.0\\RecentFiles",
          "Software\\Microsoft\\Visual Basic\\5.0\\RecentFiles"},
         "1",
         "100",
         100,
         false},
        {"Cover",
         {"Software\\Ahead\\Cover Designer\\Recent File List"},
         "file1",
         "file100",
         100,
         false},
        {"nero",
         {"Software\\Ahead\\Nero - Burning Rom\\Recent File List"},
         "file1",
         "file100",
         100,
         false},
        {"Rar",
         {"Software\\WinRAR\\ArcHistory", "Software\\WinRAR\\DialogEditHistory\\ArcName",
          "Software\\WinRAR\\DialogEditHistory\\ExtrPath"},
         "0",
         "100",
         101,
         false},
        {"Zip",
         {"Software\\Nico Mak Computing\\WinZip\\filemenu"},
         "filemenu1",
         "filemenu100",
         100,
         false},
        {"Word",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\WordPad 2.0\\Recent File List"},
         "File1",
         "File100",
         100,
         false},
        {"Paint",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Paint\\Recent File List"},
         "File1",
         "File100",
         100,
         false},
        {"WM",
         {"Software\\Microsoft\\MediaPlayer\\Player\\RecentURLList"},
         "URL0",
         "URL100",
         101,
         false},
    };
    // With the lookup by name below, equal sizes make a new clearer fail here until it has a row.
    EXPECT_EQ(ListClearers().size(), std::size(kTable));
    for (const auto& row : kTable) {
        SCOPED_TRACE(row.name);
        const ListClearer* clearer = FindListClearer(row.name);
        ASSERT_NE(clearer, nullptr);
        EXPECT_EQ(clearer->keys, row.keys);
        const std::vector<std::string> names = ValueNames(*clearer);
        // front() and back() are undefined on an empty vector, so a wrong count must end the test
        // first.
        ASSERT_EQ(names.size(), row.count);
        EXPECT_EQ(names.front(), row.firstName);
        EXPECT_EQ(names.back(), row.lastName);
        EXPECT_EQ(clearer->closingMruList, row.mru);
    }
}

// Seeded b before a, yet logged a before b: the clearer follows its own names from a to j, not the
// order of seeding.
TEST(ListClearers, RunLogsEachEntryInOrderAndDeletesTheListWithItsMruList) {
    fakes::FakeRegistry registry;
    registry.SeedString(kHkeyCurrentUser, kRunKey, "b", "notepad\\1");
    registry.SeedString(kHkeyCurrentUser, kRunKey, "a", "regedit\\1");
    // One letter past the range: neither logged nor deleted, although MRUList names it.
    registry.SeedString(kHkeyCurrentUser, kRunKey, "k", "beyond j");
    // An empty entry is deleted like the others but gets no row, hence two rows for three deleted
    // letters.
    registry.SeedString(kHkeyCurrentUser, kRunKey, "c", "");
    registry.SeedString(kHkeyCurrentUser, kRunKey, "MRUList", "abck");
    CleanLog log;
    CleanRun run(log);
    ClearList(registry, *FindListClearer("Run"), run);
    EXPECT_EQ(log.Rows(), (std::vector<std::string>{"-->regedit\\1", "-->notepad\\1"}));
    for (const char* gone : {"a", "b", "c", "MRUList"}) {
        EXPECT_FALSE(registry.ValueBytes(kHkeyCurrentUser, kRunKey, gone)) << gone;
    }
    EXPECT_TRUE(registry.ValueBytes(kHkeyCurrentUser, kRunKey, "k"));
    EXPECT_EQ(registry.OpenHandles(), 0u);
}

TEST(ListClearers, NumberedListsGoIndexByIndexAcrossTheirKeys) {
    fakes::FakeRegistry registry;
    registry.SeedString(kHkeyCurrentUser, "Software\\Microsoft\\Visual Basic\\6.0\\RecentFiles",
                        "2", "six-2");
    registry.SeedString(kHkeyCurrentUser, "Software\\Microsoft\\Visual Basic\\5.0\\RecentFiles",
                        "1", "five-1");
    registry.SeedString(kHkeyCurrentUser, "Software\\Microsoft\\Visual Basic\\6.0\\RecentFiles",
                        "1", "six-1");
    registry.SeedString(kHkeyCurrentUser, kTypedKey, "url1", "http://one/");
    registry.SeedString(kHkeyCurrentUser, kTypedKey, "url3", "http://three/");
    registry.SeedString(kHkeyCurrentUser, kTypedKey, "url100", "http://" + std::string(200, 'x'));
    registry.SeedString(kHkeyCurrentUser, "Software\\WinRAR\\DialogEditHistory\\ExtrPath", "0",
                        "C:\\out");
    CleanLog log;
    CleanRun run(log);
    ClearList(registry, *FindListClearer("VBR"), run);
    ClearList(registry, *FindListClearer("Typed"), run);
    ClearList(registry, *FindListClearer("Rar"), run);
    EXPECT_EQ(log.Rows(),
              (std::vector<std::string>{"-->six-1", "-->five-1", "-->six-2", "-->http://one/",
                                        "-->http://three/", "-->http://" + std::string(200, 'x'),
                                        "-->C:\\out"}));
    EXPECT_FALSE(registry.ValueBytes(kHkeyCurrentUser, kTypedKey, "url100"));
    EXPECT_TRUE(registry.HasKey(kHkeyCurrentUser, kTypedKey));  // only values go
}

// The folder to purge comes from the Recent value of the shell folders key. Only the purged file
// gets a row; the letters, here up to z, and MRUList go without one.
TEST(ListClearers, RecentPurgesItsFolderThenDeletesItsValuesUnlogged) {
    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    files.AddFile("C:\\Recent\\letter.lnk", "x");
    registry.SeedString(kHkeyCurrentUser, std::string(kShellFoldersKey), "Recent", "C:\\Recent");
    registry.SeedValue(kHkeyCurrentUser, kRecentDocsKey, "a", platform::kRegBinary, "bin");
    registry.SeedValue(kHkeyCurrentUser, kRecentDocsKey, "z", platform::kRegBinary, "bin");
    registry.SeedValue(kHkeyCurrentUser, kRecentDocsKey, "MRUList", platform::kRegBinary, "az");
    CleanLog log;
    CleanRun run(log);
    FolderPurge purge(files, PurgeGuard{});
    ClearRecent(registry, purge, run);
    EXPECT_EQ(log.Rows(), std::vector<std::string>{"-->C:\\Recent\\letter.lnk"});
    for (const char* gone : {"a", "z", "MRUList"}) {
        EXPECT_FALSE(registry.ValueBytes(kHkeyCurrentUser, kRecentDocsKey, gone)) << gone;
    }
}

}  // namespace
}  // namespace vorlane::cleaners
