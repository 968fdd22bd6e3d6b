// 64-bit Windows: the machine keys of both registry views, and the marks by which Windows itself
// keeps an entry from starting.
#include <gtest/gtest.h>

#include "startup/apply_engine.h"
#include "startup/startup_approved.h"
#include "startup/startup_scan.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::RegView;

// Where 64-bit Windows keeps the 32-bit view's machine keys.
constexpr char kRun32Stored[] = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunOnce32Stored[] =
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// Ends in a backslash because the name of a mark key, such as Run32 or StartupFolder, is appended
// directly.
constexpr char kApproved[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// A mark as Windows writes it: four bytes of flags, then the time it was switched off.
std::string Mark(unsigned char flag) {
    // The three zero bytes are built by count because a literal would stop at the first of them.
    // The time has no zero byte, so it can be appended as a literal: 1 + 3 + 8 = 12 bytes.
    return std::string(1, static_cast<char>(flag)) + std::string(3, '\0') +
           "\x10\x20\x30\x40\x50\x60\x70\x01";
}

// Keeps four of the six fields, leaving out for whom and when an entry starts, so that the
// expected tables stay small.
std::vector<std::vector<std::string>> RowsOf(const StartupList& list) {
    std::vector<std::vector<std::string>> rows;
    for (const StartupRow& row : list.Rows())
        rows.push_back({row.item.TaskName, row.item.Status, row.item.LoadFrom, row.item.Location});
    return rows;
}

// Fixture for a cycle of scanning, editing a row's status and applying. The list and snapshot
// outlive the scan and engine objects, which are built anew for each call, so Apply works on what
// the last Scan left together with the statuses changed since. Tests that depend on the registry's
// own view set it before scanning, since the labels follow from it. No test here fills the
// profile.
class StartupViewsTest : public ::testing::Test {
protected:
    void Scan() {
        list_.Clear();
        StartupScan(world_.ports(), list_).FullScan(snapshot_);
    }
    std::vector<std::vector<std::string>> Rows() const { return RowsOf(list_); }
    StartupRow& RowAt(std::size_t index) { return list_.Row(index); }
    ApplyReport Apply() {
        return ApplyEngine(world_.ports(), list_, snapshot_, profile_).ApplyNow();
    }
    // The path is the stored one and is not redirected by the own view: kRunPath names the 64-bit
    // key even while the registry plays a 32-bit build, and 32-bit data needs the Wow6432Node
    // path.
    std::optional<std::string> Stored(platform::RegHandle root, std::string_view path,
                                      std::string_view name) const {
        return world_.registry.ValueBytes(root, path, name);
    }
    void SeedMark(platform::RegHandle root, std::string_view key, std::string_view name,
                  unsigned char flag) {
        world_.registry.SeedValue(root, std::string(kApproved) + std::string(key), name,
                                  platform::kRegBinary, Mark(flag));
    }
    std::optional<std::string> MarkOf(platform::RegHandle root, std::string_view key,
                                      std::string_view name) const {
        return Stored(root, std::string(kApproved) + std::string(key), name);
    }

    World world_;
    StartupList list_;
    Snapshot snapshot_;
    std::vector<StartupItem> profile_;
};

TEST_F(StartupViewsTest, EachMachineKeyOfTheOtherViewFollowsItsCounterpart) {
    struct {
        const char* name;
        // The view the build sees when it names none; its rows carry the plain label, those of the
        // other view a suffix.
        RegView own;
        std::vector<std::vector<std::string>> rows;
    } const kCases[] = {
        {"64-bit build on 64-bit Windows",
         RegView::k64,
         {{"Tool64", "Enabled", "Registry(Machine Run)", "t64.exe"},
          {"Tool32", "Enabled", "Registry(Machine Run 32-bit)", "t32.exe"},
          {"Once32", "Enabled", "Registry(Machine RunOnce 32-bit)", "o32.exe"}}},
        {"32-bit build on 64-bit Windows",
         RegView::k32,
         {{"Tool32", "Enabled", "Registry(Machine Run)", "t32.exe"},
          {"Tool64", "Enabled", "Registry(Machine Run 64-bit)", "t64.exe"},
          {"Once32", "Enabled", "Registry(Machine RunOnce)", "o32.exe"}}},
        // One view: Wow6432Node is then no key Windows starts anything from.
        {"32-bit Windows", RegView::kOnly, {{"Tool64", "Enabled", "Registry(Machine Run)", "t64.exe"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        World w;
        w.registry.SetOwnView(c.own);
        // The stored data is the same in each case; just the own view changes, and with it the
        // order and the labels. Under k64 Tool64 is the plain Machine Run, under k32 it becomes
        // the 64-bit row after Tool32.
        w.SeedRun(kHkeyLocalMachine, "Tool64", "t64.exe");
        w.SeedRun(kHkeyLocalMachine, "Tool32", "t32.exe", kRun32Stored);
        w.SeedRun(kHkeyLocalMachine, "Once32", "o32.exe", kRunOnce32Stored);
        StartupList list;
        Snapshot snapshot;
        StartupScan(w.ports(), list).FullScan(snapshot);
        EXPECT_EQ(RowsOf(list), c.rows);
        EXPECT_EQ(snapshot.Count(), c.rows.size());
    }
}

TEST_F(StartupViewsTest, AnEntryOfTheOtherViewGoesBackIntoTheViewItCameFrom) {
    world_.registry.SetOwnView(RegView::k64);
    // The same name in both views: two programs.
    world_.SeedRun(kHkeyLocalMachine, "Tool", "t64.exe");
    world_.SeedRun(kHkeyLocalMachine, "Tool", "t32.exe", kRun32Stored);
    Scan();
    ASSERT_EQ(list_.Count(), 2u);
    RowAt(1).item.Status = "Disabled";
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(Stored(kHkeyLocalMachine, kRun32Stored, "Tool"));
    EXPECT_TRUE(Stored(kHkeyLocalMachine, kRunPath, "Tool")) << "the 64-bit one stays";
    EXPECT_EQ(world_.files.Contents(kRecordFile),
              "Tool\r\nDisabled\r\nRegistry(Machine Run 32-bit)\r\nAll Users\r\n"
              "Any User Logs On\r\nt32.exe\r\n");

    // The 32-bit build reads the record and puts the entry back where it was, although the
    // 32-bit view is its own; the key is made when it is gone.
    world_.registry.SetOwnView(RegView::k32);
    // The flag picks the 32-bit view, so this removes the Wow6432Node Run key; the 64-bit one
    // keeps its entry.
    world_.registry.DeleteKeyEx(kHkeyLocalMachine, kRunPath, platform::kKeyWow64_32Key);
    Scan();
    // The live 64-bit entry is row 0 and the recorded one row 1, because records follow the live
    // sources.
    ASSERT_EQ(list_.Count(), 2u);
    // The recorded label is kept, although a live entry of this view would now be labelled plain
    // Registry(Machine Run).
    EXPECT_EQ(RowAt(1).item.LoadFrom, "Registry(Machine Run 32-bit)");
    RowAt(1).item.Status = "Enabled";
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(Stored(kHkeyLocalMachine, kRun32Stored, "Tool"), std::string("t32.exe\0", 8));
    EXPECT_EQ(Stored(kHkeyLocalMachine, kRunPath, "Tool"), std::string("t64.exe\0", 8));
    // The one record has been used up, and with no record left the file goes as well.
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
}

// Records that name no view were written by a program that named none: the 32-bit one.
TEST_F(StartupViewsTest, RecordsWrittenBeforeGoBackIntoThe32BitView) {
    world_.registry.SetOwnView(RegView::k64);
    const std::vector<StartupItem> records = {Disabled("Old", kMachineRun, "old.exe")};
    world_.files.AddFile(kRecordFile, FormatRecords(records));
    Scan();
    ASSERT_EQ(list_.Count(), 1u);
    // The plain label is read in two ways: for a live row it would mean the own 64-bit view, for a
    // record it means the 32-bit one, so the value must land under Wow6432Node.
    RowAt(0).item.Status = "Enabled";
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(Stored(kHkeyLocalMachine, kRun32Stored, "Old"), std::string("old.exe\0", 8));
    EXPECT_FALSE(Stored(kHkeyLocalMachine, kRunPath, "Old"));
}

TEST(FindSource, LabelsOfANamedViewNameThatView) {
    const SourceLabels labels;
    struct {
        const char* loadFrom;
        Source source;
    } const kCases[] = {
        {"Registry(Machine Run 32-bit)", Source::kMachineRun32},
        {"Registry(Machine RunOnce 32-bit)", Source::kMachineRunOnce32},
        {"Registry(Machine RunOnceEx 32-bit)", Source::kMachineRunOnceEx32},
        {"Registry(Machine RunServices 32-bit)", Source::kMachineRunServices32},
        {"Registry(Machine Run 64-bit)", Source::kMachineRun64},
        {"Registry(Machine RunOnce 64-bit)", Source::kMachineRunOnce64},
        {"Registry(Machine RunOnceEx 64-bit)", Source::kMachineRunOnceEx64},
        {"Registry(Machine RunServices 64-bit)", Source::kMachineRunServices64},
        {"Registry(Machine Run 16-bit)", Source::kNone},
        {"Registry(Machine Run 32-Bit)", Source::kNone},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.loadFrom);
        // Labels that name a view resolve without reference to the build's own view. The match is
        // exact: "16-bit" and "32-Bit" find no source.
        EXPECT_EQ(FindSource(c.loadFrom, labels), c.source);
    }
}

TEST(StartupApproved, TheFirstBytesLowestBitDisables) {
    // 3 is binary 11 and 7 is 111, both with the lowest bit set; 2 and 6 are 10 and 110, without
    // it. One byte is enough to decide, and no data at all counts as not disabled.
    struct {
        std::string data;
        bool disabled;
    } const kCases[] = {
        {Mark(3), true}, {Mark(7), true}, {Mark(2), false}, {Mark(6), false},
        {"", false},     {std::string(1, '\x01'), true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.data.empty() ? -1 : c.data[0]));
        EXPECT_EQ(MarksDisabled(c.data), c.disabled);
    }
    // Clearing the lowest bit turns 3 into 2 and 7 into 6, keeping the other flags; the time is
    // zeroed and the length stays at 12 bytes.
    EXPECT_EQ(EnabledMark(Mark(3)), std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(EnabledMark(Mark(7)).front(), '\x06');
}

TEST(StartupApproved, EachRunKeyAndFolderHasItsKey) {
    struct {
        const char* name;
        platform::RegHandle root;
        const char* runKey;
        // kOnly here means that no view is named, and the own view then decides. With own k32 an
        // unnamed view leads to Run32, while a named k64 leads to Run; with both kOnly there is no
        // second view and the key is Run.
        RegView view;
        RegView own;
        std::optional<ApprovalKey> key;
    } const kCases[] = {
        {"user Run", kHkeyCurrentUser, "Run", RegView::kOnly, RegView::k64,
         ApprovalKey{kHkeyCurrentUser, "Run"}},
        {"machine Run, 64-bit own view", kHkeyLocalMachine, "Run", RegView::kOnly, RegView::k64,
         ApprovalKey{kHkeyLocalMachine, "Run"}},
        {"machine Run, 32-bit other view", kHkeyLocalMachine, "Run", RegView::k32, RegView::k64,
         ApprovalKey{kHkeyLocalMachine, "Run32"}},
        {"machine Run, 32-bit own view", kHkeyLocalMachine, "Run", RegView::kOnly, RegView::k32,
         ApprovalKey{kHkeyLocalMachine, "Run32"}},
        {"machine Run, 64-bit other view", kHkeyLocalMachine, "Run", RegView::k64, RegView::k32,
         ApprovalKey{kHkeyLocalMachine, "Run"}},
        {"32-bit Windows", kHkeyLocalMachine, "Run", RegView::kOnly, RegView::kOnly,
         ApprovalKey{kHkeyLocalMachine, "Run"}},
        {"RunOnce has none", kHkeyLocalMachine, "RunOnce", RegView::kOnly, RegView::k64,
         std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ApprovalKeyForRun(c.root, c.runKey, c.view, c.own), c.key);
    }
    // The flag says whether the folder is the common one: false leads to the user's root, true to
    // the machine's.
    EXPECT_EQ(ApprovalKeyForFolder(false), (ApprovalKey{kHkeyCurrentUser, "StartupFolder"}));
    EXPECT_EQ(ApprovalKeyForFolder(true), (ApprovalKey{kHkeyLocalMachine, "StartupFolder"}));
}

TEST_F(StartupViewsTest, EntriesWindowsKeepsFromStartingShowItAndEnablingClearsTheMark) {
    world_.registry.SetOwnView(RegView::k64);
    world_.SeedRun(kHkeyCurrentUser, "Chat", "chat.exe");
    world_.SeedRun(kHkeyCurrentUser, "Sync", "sync.exe");
    world_.SeedRun(kHkeyLocalMachine, "Agent", "agent32.exe", kRun32Stored);
    world_.SeedRun(kHkeyLocalMachine, "Once", "once.exe", kRunOnce32Stored);
    world_.SeedShortcut(kUserStartup, "Notes.lnk", "C:\\notes.exe");
    world_.SeedShortcut(kCommonStartup, "Tray.lnk", "C:\\tray.exe");
    SeedMark(kHkeyCurrentUser, "Run", "Chat", 3);
    SeedMark(kHkeyCurrentUser, "Run", "Sync", 2);  // switched on again: started
    SeedMark(kHkeyLocalMachine, "Run32", "Agent", 7);
    SeedMark(kHkeyLocalMachine, "Run", "Agent", 3);  // the other view's key: not Agent's mark
    SeedMark(kHkeyLocalMachine, "Run32", "Once", 3);  // RunOnce entries have no marks
    // A folder entry's mark goes by the file name with its extension, although the row is titled
    // just Notes.
    SeedMark(kHkeyCurrentUser, "StartupFolder", "Notes.lnk", 3);
    SeedMark(kHkeyLocalMachine, "StartupFolder", "Tray.lnk", 3);
    Scan();
    const std::vector<std::vector<std::string>> expected = {
        {"Chat", "Disabled (by Windows)", kUserRun, "chat.exe"},
        {"Sync", "Enabled", kUserRun, "sync.exe"},
        {"Agent", "Disabled (by Windows)", "Registry(Machine Run 32-bit)", "agent32.exe"},
        {"Once", "Enabled", "Registry(Machine RunOnce 32-bit)", "once.exe"},
        {"Notes", "Disabled (by Windows)", kStartupUser, "C:\\notes.exe"},
        {"Tray", "Disabled (by Windows)", kStartupAll, "C:\\tray.exe"},
    };
    ASSERT_EQ(Rows(), expected);

    // Applying with nothing marked records none of them: they are still in their sources.
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));

    // Chat, Agent and Notes are enabled and Tray is disabled, so one run covers clearing marks in
    // three keys and taking a marked entry out.
    for (std::size_t i : {0u, 2u, 4u})
        RowAt(i).item.Status = "Enabled";
    RowAt(5).item.Status = "Disabled";
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(MarkOf(kHkeyCurrentUser, "Run", "Chat"), std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12));
    // 7 becomes 6: just the disabling bit is cleared, and in Run32, the key that belongs to the
    // 32-bit Run key.
    EXPECT_EQ(MarkOf(kHkeyLocalMachine, "Run32", "Agent")->front(), '\x06');
    EXPECT_EQ(MarkOf(kHkeyLocalMachine, "Run", "Agent"), Mark(3)) << "another entry's mark";
    EXPECT_EQ(MarkOf(kHkeyCurrentUser, "StartupFolder", "Notes.lnk")->front(), '\x02');
    // Enabling such an entry changes its mark; the value in the Run key was there throughout and
    // keeps its data.
    EXPECT_EQ(Stored(kHkeyCurrentUser, kRunPath, "Chat"), std::string("chat.exe\0", 9));
    EXPECT_EQ(Stored(kHkeyLocalMachine, kRun32Stored, "Agent"), std::string("agent32.exe\0", 12));
    // Disabled here: taken out of its folder and recorded, as any enabled entry would be.
    EXPECT_FALSE(world_.Shortcut(kCommonStartup, "Tray.lnk"));
    ASSERT_TRUE(world_.files.Contents(kRecordFile));
    const std::vector<StartupItem> records = ParseRecords(*world_.files.Contents(kRecordFile));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].TaskName, "Tray");
    EXPECT_EQ(records[0].Status, "Disabled");

    // A fresh scan must agree with what was applied. The rows keep their places, since Tray, now a
    // record, comes last as before.
    Scan();
    EXPECT_EQ(RowAt(0).item.Status, "Enabled");
    EXPECT_EQ(RowAt(2).item.Status, "Enabled");
    EXPECT_EQ(RowAt(4).item.Status, "Enabled");
}

TEST_F(StartupViewsTest, AMarkThatCannotBeClearedLeavesTheEntryDisabledByWindows) {
    world_.SeedRun(kHkeyCurrentUser, "Chat", "chat.exe");
    SeedMark(kHkeyCurrentUser, "Run", "Chat", 3);
    Scan();
    RowAt(0).item.Status = "Enabled";
    // Reading the mark works; writing it back does not.
    world_.registry.FailCall(fakes::FakeRegistry::Op::SetValue, platform::kErrorAccessDenied,
                             /*skip=*/1);
    const ApplyReport report = Apply();
    ASSERT_EQ(report.failures.size(), 1u);
    // takingOut is false because the failed step was putting an entry into effect, not removing
    // it.
    EXPECT_FALSE(report.failures[0].takingOut);
    EXPECT_EQ(report.failures[0].result.status, platform::kErrorAccessDenied);
    // The row falls back to what the registry still says, so the list does not claim an entry is
    // enabled while its mark disables it.
    EXPECT_EQ(RowAt(0).item.Status, "Disabled (by Windows)");
    EXPECT_EQ(MarkOf(kHkeyCurrentUser, "Run", "Chat"), Mark(3));
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
}

}  // namespace
}  // namespace vorlane::startup
