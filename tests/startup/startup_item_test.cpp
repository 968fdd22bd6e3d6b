/*
 * Checks how startup items are turned into record text and back, how that text is put on disk, and
 * how list rows are tied to a snapshot of a scan. Formatting and parsing are tested against the
 * same literal bytes, and writing against the formatter's output, so a change to the form shows up
 * in the first test. The snapshot tests build lists by hand and follow each row's entry number,
 * which is the index of its item in the snapshot.
 */
#include "startup/startup_item.h"

#include <gtest/gtest.h>

#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;

TEST(RecordForm, SixCrLfLinesPerItemBytesAsTheyAre) {
    const std::vector<StartupItem> items = {
        Item("Tool", "Disabled", "Registry(Machine Run)", "All Users", "Any User Logs On",
             "C:\\Program Files\\Tool\\tool.exe /min"),
        Item("", "Enabled", "StartUp (All Users)", "All Users", "", "\"C:\\x y\\\xe9t\xe9.exe\""),
    };
    // An empty field still takes a line: the second record opens with a bare CR LF for its missing
    // name, and its empty fifth field leaves two line ends together. Two items therefore give 2 x
    // 6 = 12 line ends.
    const std::string expected =
        "Tool\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\nAny User Logs On\r\n"
        "C:\\Program Files\\Tool\\tool.exe /min\r\n"
        "\r\nEnabled\r\nStartUp (All Users)\r\nAll Users\r\n\r\n\"C:\\x y\\\xe9t\xe9.exe\"\r\n";
    EXPECT_EQ(FormatRecords(items), expected);
    EXPECT_EQ(ParseRecords(expected), items);
    EXPECT_EQ(FormatRecords({}), "");
}

TEST(RecordForm, ReadingKeepsWhatADamagedFileHolds) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::vector<std::string>> rows;  // fields read, the rest empty
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"twelve lines: two rows",
         "a\r\n1\r\n2\r\n3\r\n4\r\n5\r\nb\r\n1\r\n2\r\n3\r\n4\r\n5\r\n",
         {{"a", "1", "2", "3", "4", "5"}, {"b", "1", "2", "3", "4", "5"}}},
        {"eight lines: the second row has a text and one sub-item",
         "a\r\n1\r\n2\r\n3\r\n4\r\n5\r\nb\r\n1\r\n",
         {{"a", "1", "2", "3", "4", "5"}, {"b", "1"}}},
        {"last line without its line end", "a\r\n1\r\n2", {{"a", "1", "2"}}},
        {"empty first line, then the next record",
         "\r\n1\r\n2\r\n3\r\n4\r\n5\r\nb\r\n",
         {{"", "1", "2", "3", "4", "5"}, {"b"}}},
        {"lines ended by LF alone or CR alone",
         "a\n1\r2\r\n3\n4\n5\n",
         {{"a", "1", "2", "3", "4", "5"}}},
        {"one empty line", "\r\n", {{""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<StartupItem> items = ParseRecords(c.bytes);
        ASSERT_EQ(items.size(), c.rows.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Going through the full field count, not just the fields given, proves that a short
            // record leaves its remaining fields empty: for {"b", "1"} fields 2 to 5 must be "".
            for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
                EXPECT_EQ(items[i].Field(f), f < c.rows[i].size() ? c.rows[i][f] : "");
            }
        }
    }
}

TEST(RecordForm, ALineBreakInAFieldDoesNotFit) {
    StartupItem item = Item("a", "b", "c", "d", "e", "f");
    // Parsing ends a line at a lone CR or LF too, so a field with either would come back as two
    // fields and shift those after it.
    EXPECT_TRUE(FitsRecordForm(item));
    item.Location = "one\ntwo";
    EXPECT_FALSE(FitsRecordForm(item));
    item.Location = "one\rtwo";
    EXPECT_FALSE(FitsRecordForm(item));
}

TEST(RecordForm, WriteProfileReplacesTheFileWholeAndSkipsAnEmptyPath) {
    fakes::FakeFiles files;
    files.AddFile(kRecordFile, "old");
    const std::vector<StartupItem> items = {Disabled("A", kUserRun, "a.exe")};
    EXPECT_EQ(WriteProfile(files, items, ""), platform::kOk);
    EXPECT_EQ(files.Contents(kRecordFile), "old");
    ASSERT_EQ(WriteProfile(files, items, kRecordFile), platform::kOk);
    EXPECT_EQ(files.Contents(kRecordFile), FormatRecords(items));

    files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, platform::kErrorAccessDenied);
    EXPECT_EQ(WriteProfile(files, {}, kRecordFile), platform::kErrorAccessDenied);
    EXPECT_EQ(files.Contents(kRecordFile), FormatRecords(items));
}

TEST(Snapshot, HoldsOneElementPerRowAndASpare) {
    Snapshot snapshot;
    EXPECT_EQ(snapshot.Count(), 0u);
    EXPECT_EQ(snapshot.Items().size(), 1u);

    StartupList list;
    list.Append(Item("a", "Enabled", kUserRun, "", "", ""));
    list.Append(Item("b", "Disabled", kUserRun, "", "", ""));
    snapshot.Take(list);
    ASSERT_EQ(snapshot.Count(), 2u);
    ASSERT_EQ(snapshot.Items().size(), 3u);
    EXPECT_EQ(snapshot.Item(1).TaskName, "b");
    // Index 2 equals the count and is still readable: it is the spare, a blank item.
    EXPECT_EQ(snapshot.Item(2), StartupItem{});
    EXPECT_EQ(list.Row(0).entry, 0u);
    EXPECT_EQ(list.Row(1).entry, 1u);

    // Growing fills the spare and adds a fresh one: with two items the new one lands at index 2,
    // and the size goes from 3 to 4.
    const std::size_t grown = snapshot.Grow(Item("c", "Enabled", kUserRun, "", "", ""));
    EXPECT_EQ(grown, 2u);
    EXPECT_EQ(snapshot.Count(), 3u);
    EXPECT_EQ(snapshot.Items().size(), 4u);
    EXPECT_EQ(snapshot.Item(2).TaskName, "c");
}

TEST(Snapshot, RowsFindTheirOwnEntryFirstByAllFieldsThenByPlace) {
    StartupList scanned;
    scanned.Append(Item("a", "Enabled", kUserRun, "", "", "a.exe"));
    scanned.Append(Item("b", "Disabled", kUserRun, "", "", "b.exe"));
    scanned.Append(Item("b", "Disabled", kUserRun, "", "", "b2.exe"));
    scanned.Append(Item("c", "Disabled", kStartupUser, "", "", "c.exe"));
    Snapshot snapshot;
    snapshot.Take(scanned);

    StartupList list;
    // This row brings its entry along, so entry 0 is taken before pairing starts.
    list.Append(Item("a", "Enabled", kUserRun, "", "", "a.exe"), 0);
    list.Append(Item("b", "Disabled", kUserRun, "", "", "b2.exe"));
    list.Append(Item("c", "Enabled", kStartupUser, "", "", "other.exe"));
    list.Append(Item("a", "Enabled", kUserRun, "", "", "a.exe"));  // its entry is taken
    list.Append(Item("d", "Disabled", kUserRun, "", "", "d.exe"));
    PairRowsWithSnapshot(list, snapshot);
    EXPECT_EQ(list.Row(0).entry, 0u);
    // Entry 1 has the same name and place but holds b.exe; the full match with entry 2 wins.
    EXPECT_EQ(list.Row(1).entry, 2u);
    // No entry matches in full, since status and location differ; name and LoadFrom still lead to
    // entry 3.
    EXPECT_EQ(list.Row(2).entry, 3u);
    EXPECT_EQ(list.Row(3).entry, kNoEntry);
    EXPECT_EQ(list.Row(4).entry, kNoEntry);
}

}  // namespace
}  // namespace vorlane::startup
