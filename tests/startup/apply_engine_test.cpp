/*
 * Runs the engine that turns marked rows of a startup list into changes of the machine, against a
 * fake registry, file system, win.ini and shell. A test seeds the fakes, a scan fills the list and
 * the snapshot, the test edits the Status of some rows, and ApplyNow moves those entries between
 * their sources and the record file SaveProf.pro. The checks then read the fakes, the rows, the
 * snapshot and the report, which must all agree. Marking comes after scanning, because a mark is
 * only text in a scanned row. The last two tests put a journal between the engine and the registry
 * and look at the backups it leaves.
 */
#include "startup/apply_engine.h"

#include <gtest/gtest.h>

#include "journal/journaled_registry.h"
#include "journal/reg_import.h"
#include "startup/startup_scan.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::kOk;
using Op = fakes::FakeRegistry::Op;

// Holds what must outlive a single apply. An engine is built anew for each one, so whatever a
// second apply knows about the first comes from these members alone.
class ApplyTest : public ::testing::Test {
protected:
    // Empties the list first, so a second scan in the same test doesn't add its rows to the old
    // ones. Marks that were not applied are lost with the old rows, and references got from RowOf
    // must not be used after this.
    void Scan() {
        list_.Clear();
        StartupScan(world_.ports(), list_).FullScan(snapshot_);
    }
    // Finds the first row of that name, so a test that uses it needs distinct names. The reference
    // points into the list and is good only until rows are added, removed or scanned again.
    StartupRow& RowOf(std::string_view taskName) {
        for (std::size_t i = 0; i < list_.Count(); ++i) {
            if (list_.Row(i).item.TaskName == taskName) {
                return list_.Row(i);
            }
        }
        ADD_FAILURE() << "no row " << taskName;
        // Static, so that the reference stays valid after the return and the test can run on to
        // its other checks once the failure is noted. Later misses share this row, with whatever
        // was written to it.
        static StartupRow none;
        return none;
    }
    // Changes the row and nothing else. The snapshot still has the old status, and that difference
    // is what the next apply acts on.
    void Mark(std::string_view taskName, std::string status) {
        RowOf(taskName).item.Status = std::move(status);
    }
    ApplyReport Apply() {
        return ApplyEngine(world_.ports(), list_, snapshot_, profile_).ApplyNow();
    }
    // The records of SaveProf.pro; nothing when there is no such file.
    std::optional<std::vector<StartupItem>> Records() {
        const auto bytes = world_.files.Contents(kRecordFile);
        if (!bytes) {
            return std::nullopt;
        }
        return ParseRecords(*bytes);
    }
    // Uses the program's own formatter, so seeded records read back as the same items. The format
    // itself is pinned by the literal text in the first test below.
    void SeedRecords(const std::vector<StartupItem>& items) {
        world_.files.AddFile(kRecordFile, FormatRecords(items));
    }

    World world_;
    StartupList list_;
    Snapshot snapshot_;
    // The engine fills this with the records it saved plus one spare item at the end: one record
    // gives a size of 2, no record a size of 1.
    std::vector<StartupItem> profile_;
};

TEST_F(ApplyTest, DisablingAndEnablingAUserRunEntryGoesThroughTheRecordFile) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "C:\\Tool\\tool.exe /min");
    world_.SeedRun(kHkeyCurrentUser, "Other", "other.exe");
    Scan();
    Mark("Tool", "Disabled");
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "Tool"));
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Other"), "other.exe");
    // Compared as literal bytes, so that a mistake made alike by formatter and parser would still
    // show. A record is six lines, each ended by CRLF, with the name first, the status second, the
    // source third and the command last. "Other" is still enabled and has no record.
    EXPECT_EQ(world_.files.Contents(kRecordFile),
              "Tool\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\nCurrent User logs On\r\n"
              "C:\\Tool\\tool.exe /min\r\n");
    EXPECT_EQ(list_.Count(), 2u);
    // The snapshot has to follow a successful change. If it still said "Enabled", the next apply
    // would take the row for a new change.
    EXPECT_EQ(snapshot_.Item(RowOf("Tool").entry).Status, "Disabled");
    ASSERT_EQ(profile_.size(), 2u);  // the record and the spare
    EXPECT_EQ(profile_[0].TaskName, "Tool");

    // A new scan lists it from the record file; enabling it puts it back as it was.
    Scan();
    ASSERT_EQ(TaskNames(list_), (std::vector<std::string>{"Other", "Tool"}));
    Mark("Tool", "Enabled");
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Tool"), "C:\\Tool\\tool.exe /min");
    // When the last record goes, the file goes too; it is not left behind empty.
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
}

TEST_F(ApplyTest, EachSourceLosesAndRegainsItsEntry) {
    world_.SeedRun(kHkeyLocalMachine, "Once", "once.exe", kRunOncePath);
    world_.SeedShortcut(kUserStartup, "App.lnk", "C:\\App\\app.exe");
    world_.SeedShortcut(kCommonStartup, "Common.lnk", "C:\\common.exe");
    world_.SeedWinIni("load", "load.exe");
    world_.SeedWinIni("run", "run.exe /x");
    Scan();
    // These are row names, not file or key names: a shortcut's row drops ".lnk", so "App.lnk" is
    // marked as "App", and the two win.ini values have fixed names made from their keys.
    for (const char* name : {"Once", "App", "Common", "Win.ini Load", "Win.ini Run"}) {
        Mark(name, "Disabled");
    }
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(world_.RunValue(kHkeyLocalMachine, "Once", kRunOncePath));
    EXPECT_FALSE(world_.Shortcut(kUserStartup, "App.lnk"));
    EXPECT_FALSE(world_.Shortcut(kCommonStartup, "Common.lnk"));
    EXPECT_EQ(world_.WinIniValue("load"), "");  // the key stays, empty
    EXPECT_EQ(world_.WinIniValue("run"), "");
    ASSERT_TRUE(Records());
    EXPECT_EQ(Records()->size(), 5u);

    Scan();
    EXPECT_EQ(list_.Count(), 5u);  // all from the record file
    for (const char* name : {"Once", "App", "Common", "Win.ini Load", "Win.ini Run"}) {
        Mark(name, "Enabled");
    }
    ASSERT_TRUE(Apply().ok());
    // "once.exe" must return to the RunOnce key and not to the plain Run key. After the rescan,
    // the record is the only place that still tells where it came from.
    EXPECT_EQ(world_.RunValue(kHkeyLocalMachine, "Once", kRunOncePath), "once.exe");
    EXPECT_EQ(world_.Shortcut(kUserStartup, "App.lnk"), "C:\\App\\app.exe");
    EXPECT_EQ(world_.Shortcut(kCommonStartup, "Common.lnk"), "C:\\common.exe");
    EXPECT_EQ(world_.WinIniValue("load"), "load.exe");
    EXPECT_EQ(world_.WinIniValue("run"), "run.exe /x");
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
}

TEST_F(ApplyTest, RemovedEntriesLeaveSourceListAndRecords) {
    world_.SeedShortcut(kUserStartup, "App.lnk", "C:\\App\\app.exe");
    // "Old" exists only as a record. Removing it must drop the record without first putting the
    // value back, which is why the registry is checked for it below.
    SeedRecords({Disabled("Old", kUserRun, "old.exe")});
    Scan();
    Mark("App", "Removed");
    Mark("Old", "Removed");
    const ApplyReport report = Apply();
    ASSERT_TRUE(report.ok());
    EXPECT_FALSE(world_.Shortcut(kUserStartup, "App.lnk"));
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "Old"));
    EXPECT_TRUE(list_.Empty());
    // These are the positions the rows had before any was removed. Counted while erasing from the
    // front, the second would have moved up and the result would be 0, 0.
    EXPECT_EQ(report.removedRows, (std::vector<std::size_t>{0, 1}));
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
    // The snapshot keeps both, Removed.
    EXPECT_EQ(snapshot_.Count(), 2u);
    EXPECT_EQ(snapshot_.Item(0).Status, "Removed");
}

TEST_F(ApplyTest, NothingMarkedChangesNothing) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    SeedRecords({Disabled("Old", kUserRun, "old.exe")});
    const std::string before = *world_.files.Contents(kRecordFile);
    Scan();
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(world_.files.Contents(kRecordFile), before);
    // Calls are counted because writing "tool.exe" over "tool.exe" would leave the same value and
    // go unseen. Seeding does not count as a call, so the expected number is zero.
    EXPECT_EQ(world_.registry.Calls(Op::SetValue), 0u);
    EXPECT_EQ(world_.registry.Calls(Op::DeleteValue), 0u);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Tool"), "tool.exe");
}

// Once a removal has moved the rows, each row is still judged against its own entry: paired by
// position, the re-enabled C would meet B's "Enabled", be left out of its source, and then drop
// out of the record file, lost.
TEST_F(ApplyTest, RowsAreJudgedAgainstTheirOwnEntryAfterRowsMoved) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    world_.SeedRun(kHkeyCurrentUser, "B", "b.exe");
    SeedRecords({Disabled("C", kUserRun, "c.exe")});
    Scan();
    Mark("A", "Removed");
    ASSERT_TRUE(Apply().ok());
    // The rows B and C now stand at positions 0 and 1, but their snapshot entries are still 1 and
    // 2, since the removed A keeps entry 0. Position 1 therefore means C in the list and B in the
    // snapshot.
    ASSERT_EQ(TaskNames(list_), (std::vector<std::string>{"B", "C"}));

    Mark("C", "Enabled");
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "C"), "c.exe");
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "B"), "b.exe");
    EXPECT_EQ(world_.registry.Calls(Op::SetValue), 1u);  // C alone was written

    // And a row left as it was is not written back again.
    Mark("B", "Disabled");
    // C was enabled by the apply before, and its snapshot entry says so by now. Only B differs
    // from its entry, so the count of writes stays at 1.
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "B"));
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "C"), "c.exe");
    EXPECT_EQ(world_.registry.Calls(Op::SetValue), 1u);
}

TEST_F(ApplyTest, RowsOfNoEntryArePutBackWhenEnabledAndJoinTheSnapshot) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    Scan();
    // Appended rows come from no scan and have no snapshot entry to be compared with, so their own
    // status decides. "New" is written to its source, "Kept" is only recorded, and "Gone" is
    // dropped without touching a source.
    list_.Append(Item("New", "Enabled", kUserRun, "Current User", "", "new.exe"));
    list_.Append(Disabled("Kept", kMachineRun, "kept.exe"));
    list_.Append(Item("Gone", "Removed", kUserRun, "", "", "gone.exe"));
    ASSERT_TRUE(Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "New"), "new.exe");
    EXPECT_FALSE(world_.RunValue(kHkeyLocalMachine, "Kept"));
    EXPECT_EQ(TaskNames(list_), (std::vector<std::string>{"A", "New", "Kept"}));
    // The snapshot has A and New. "Kept" was put into no source, so it gets no entry and its row
    // still carries kNoEntry.
    ASSERT_EQ(snapshot_.Count(), 2u);
    EXPECT_EQ(snapshot_.Item(1).TaskName, "New");
    EXPECT_EQ(RowOf("New").entry, 1u);
    EXPECT_EQ(RowOf("Kept").entry, kNoEntry);
    ASSERT_TRUE(Records());
    EXPECT_EQ(*Records(), (std::vector<StartupItem>{Disabled("Kept", kMachineRun, "kept.exe")}));
}

TEST_F(ApplyTest, AnUnwritableRecordFileChangesNothingAtAll) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    world_.SeedShortcut(kUserStartup, "App.lnk", "app.exe");
    SeedRecords({Disabled("Old", kUserRun, "old.exe")});
    Scan();
    Mark("Tool", "Disabled");
    Mark("App", "Removed");
    Mark("Old", "Enabled");
    // The record file is written before any source is touched. If that write is refused the apply
    // must end there, or "Tool" would be taken out of the registry with no record to bring it
    // back.
    world_.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, platform::kErrorAccessDenied);

    const ApplyReport report = Apply();
    EXPECT_FALSE(report.applied);
    EXPECT_EQ(report.recordStatus, platform::kErrorAccessDenied);
    EXPECT_EQ(report.recordPath, kRecordFile);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Tool"), "tool.exe");
    EXPECT_EQ(world_.Shortcut(kUserStartup, "App.lnk"), "app.exe");
    // Putting an entry back waits for the record file as well, although by itself it could lose
    // nothing.
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "Old"));
    EXPECT_EQ(*Records(), (std::vector<StartupItem>{Disabled("Old", kUserRun, "old.exe")}));
    // The marks stay in the rows, so the user's choices survive the failure and can be applied
    // again without being made again.
    EXPECT_EQ(RowOf("Tool").item.Status, "Disabled");
    EXPECT_EQ(RowOf("App").item.Status, "Removed");
    EXPECT_EQ(RowOf("Old").item.Status, "Enabled");
    for (std::size_t e = 0; e < snapshot_.Count(); ++e) {
        EXPECT_NE(snapshot_.Item(e).Status, "Removed");
    }
    // The snapshot must not run ahead of the machine. Had it taken over "Disabled" here, the
    // second apply would see no difference and leave "Tool" in place.
    EXPECT_EQ(snapshot_.Item(RowOf("Tool").entry).Status, "Enabled");

    // Once the file can be written, the same marks go through.
    world_.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, kOk);
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "Tool"));
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Old"), "old.exe");
}

TEST_F(ApplyTest, AnEntryThatCannotBeChangedKeepsTheStatusItReallyHas) {
    world_.SeedRun(kHkeyLocalMachine, "Locked", "locked.exe");
    world_.SeedRun(kHkeyCurrentUser, "Free", "free.exe");
    world_.SeedShortcut(kUserStartup, "ReadOnly.lnk", "ro.exe");
    // A read-only shortcut is refused and reported, not forced. The engine's own record file is
    // treated otherwise: a later test expects it to be deleted even when read-only.
    world_.files.SetAttributes(std::string(kUserStartup) + "\\ReadOnly.lnk",
                               platform::kFileAttributeReadOnly);
    // A plain file in the Startup folder gets a row under its full name, extension included. It
    // has no shortcut target that could be recorded, so it can't be disabled.
    world_.files.AddFile(std::string(kUserStartup) + "\\readme.txt", "text");
    SeedRecords({Disabled("Back", kMachineRun, "back.exe")});
    Scan();
    Mark("Locked", "Disabled");
    Mark("Free", "Disabled");
    Mark("ReadOnly", "Removed");
    Mark("readme.txt", "Disabled");
    Mark("Back", "Enabled");
    // Free goes first and goes; Locked and Back meet "access denied".
    world_.registry.FailCall(Op::DeleteValue, platform::kErrorAccessDenied, 1);
    world_.registry.FailCall(Op::SetValue, platform::kErrorAccessDenied);

    const ApplyReport report = Apply();
    // Applied is true although four entries failed: it tells that the record file was written and
    // the entries were tried. Single refusals stand in the failures and do not stop the entries
    // after them.
    EXPECT_TRUE(report.applied);
    EXPECT_EQ(report.recordStatus, kOk);
    // The three entries that could not be taken out come first and the one that could not be put
    // back comes last, so the indexes below depend on that order.
    ASSERT_EQ(report.failures.size(), 4u);
    EXPECT_EQ(report.failures[0].item.TaskName, "Locked");
    EXPECT_EQ(report.failures[0].result.problem, Problem::kPlatform);
    EXPECT_EQ(report.failures[0].result.status, platform::kErrorAccessDenied);
    EXPECT_EQ(report.failures[1].item.TaskName, "ReadOnly");
    EXPECT_EQ(report.failures[1].result.status, platform::kErrorAccessDenied);
    EXPECT_EQ(report.failures[2].item.TaskName, "readme.txt");
    EXPECT_EQ(report.failures[2].result.problem, Problem::kNotAShortcut);
    EXPECT_EQ(report.failures[3].item.TaskName, "Back");
    EXPECT_FALSE(report.failures[3].takingOut);

    // In their sources, and shown so; not recorded as disabled.
    EXPECT_EQ(world_.RunValue(kHkeyLocalMachine, "Locked"), "locked.exe");
    EXPECT_EQ(RowOf("Locked").item.Status, "Enabled");
    EXPECT_EQ(world_.Shortcut(kUserStartup, "ReadOnly.lnk"), "ro.exe");
    // The mark was "Removed", but the link is still there, so the row goes back to "Enabled" and
    // stays in the list.
    EXPECT_EQ(RowOf("ReadOnly").item.Status, "Enabled");
    EXPECT_TRUE(world_.files.FileExists(std::string(kUserStartup) + "\\readme.txt"));
    EXPECT_EQ(RowOf("readme.txt").item.Status, "Enabled");
    // Could not be put back: still disabled, and still recorded.
    EXPECT_EQ(RowOf("Back").item.Status, "Disabled");
    EXPECT_FALSE(world_.RunValue(kHkeyLocalMachine, "Back"));
    // "Locked" was marked for disabling too, yet has no record: it never left its source, and a
    // record would list it a second time as disabled. "Back" keeps its record because that is the
    // only copy of it.
    EXPECT_EQ(*Records(), (std::vector<StartupItem>{
                              Disabled("Free", kUserRun, "free.exe"),
                              Disabled("Back", kMachineRun, "back.exe"),
                          }));
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "Free"));

    // The next apply tries again.
    Mark("Locked", "Disabled");
    ASSERT_TRUE(Apply().ok());
    EXPECT_FALSE(world_.RunValue(kHkeyLocalMachine, "Locked"));
}

TEST(TaskNames, OnlyANameThatStaysInItsFolderIsSafe) {
    struct Case {
        // A std::string and not a char pointer, because one of the names has a zero byte in the
        // middle.
        std::string name;
        bool safe;
    };
    // Device names are matched as a whole, in either case, and also before an extension or a
    // trailing blank: "Aux.txt" and "LPT9 " are refused, while "CONSOLE" and "COM0" are ordinary
    // names. Bytes above 0x7f are allowed. The explicit length 5 keeps the zero byte and the "x"
    // behind it; without it the string would end early and merely repeat the "nul" case.
    const Case cases[] = {
        {"Tool", true},
        {"My Tool 2.0", true},
        {"\xe9t\xe9", true},
        {".lnk", true},
        {"CONSOLE", true},
        {"COM0", true},
        {"", false},
        {".", false},
        {"..", false},
        {"..\\..\\evil", false},
        {"sub/evil", false},
        {"C:evil", false},
        {"C:\\evil", false},
        {"a<b", false},
        {"a>b", false},
        {"a\"b", false},
        {"a|b", false},
        {"a?b", false},
        {"a*b", false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
        {"CON", false},
        {"nul", false},
        {"Aux.txt", false},
        {"com1", false},
        {"LPT9 ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeTaskName(c.name), c.safe);
    }
}

// A TaskName read from SaveProf.pro (or a profile) becomes part of "<Startup folder>\<name>.lnk":
// a name that would leave the folder is never used as a path.
TEST_F(ApplyTest, AnUnsafeRecordedNameIsNeverUsedAsAPath) {
    // This is the link that the first two names below would reach if they were joined into a path.
    // Its target must be the same at the end.
    world_.SeedShortcut("C:\\WINDOWS", "evil.lnk", "keep.exe");
    SeedRecords({
        Disabled("..\\..\\..\\..\\..\\..\\..\\WINDOWS\\evil", kStartupUser, "bad.exe"),
        Disabled("C:\\WINDOWS\\evil", kStartupAll, "bad.exe"),
        Disabled("CON", kStartupUser, "bad.exe"),
        Disabled("Dropped/..", kStartupUser, "bad.exe"),
    });
    Scan();
    // Rows are picked by number here: the records are the only entries of this world, and their
    // rows keep the order of the file.
    for (std::size_t i = 0; i < 3; ++i) {
        list_.Row(i).item.Status = "Enabled";
    }
    list_.Row(3).item.Status = "Removed";

    const ApplyReport report = Apply();
    EXPECT_TRUE(report.applied);
    // Three failures and not four. Removing an entry that is only recorded needs no path, so its
    // name is not in the way and the user can still get rid of it.
    ASSERT_EQ(report.failures.size(), 3u);
    for (const EntryFailure& failure : report.failures) {
        EXPECT_EQ(failure.result.problem, Problem::kUnsafeName);
    }
    EXPECT_EQ(world_.Shortcut("C:\\WINDOWS", "evil.lnk"), "keep.exe");
    std::vector<std::string> names;
    ASSERT_EQ(world_.files.ListFiles(kUserStartup, names), kOk);
    // An empty folder shows that the names were not trimmed into something usable either: no link
    // was made under a shortened name.
    EXPECT_TRUE(names.empty());
    // Still disabled and recorded; the removed record is simply gone.
    ASSERT_EQ(Records()->size(), 3u);
    EXPECT_EQ(TaskNames(list_).size(), 3u);
}

// Records written under another language: their LoadFrom names no place this language knows and
// their status is no status text of it. They are left alone in every source, and kept.
TEST_F(ApplyTest, RecordsOfAnotherLanguageAreKept) {
    const StartupItem german =
        Item("Alt", "Deaktiviert", "Registrierung(Benutzer)", "Benutzer", "Anmeldung", "alt.exe");
    const StartupItem germanAgain =
        Item("Zwei", "Deaktiviert", "Registrierung(Benutzer)", "Benutzer", "Anmeldung", "zwei.exe");
    SeedRecords({german, germanAgain});
    Scan();
    Mark("Zwei", "Enabled");
    const ApplyReport report = Apply();
    // "Alt" was not marked, so its unknown source is not even tried and causes no failure.
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].result.problem, Problem::kUnknownSource);
    // The row gets back the very text it had, not this language's "Disabled". The record below
    // stays equal to the seeded one for that reason.
    EXPECT_EQ(RowOf("Zwei").item.Status, "Deaktiviert");
    EXPECT_EQ(world_.registry.Calls(Op::SetValue), 0u);
    EXPECT_EQ(*Records(), (std::vector<StartupItem>{german, germanAgain}));
}

TEST_F(ApplyTest, AnEntryWhoseTextCannotBeRecordedStaysInItsSource) {
    // In a record the line break separates the fields. Written as it is, this command would give
    // seven lines in place of six and shift the records after it. The entry must be refused before
    // it is taken out of the registry.
    world_.SeedRun(kHkeyCurrentUser, "Odd", "odd.exe\r\nsecond line");
    Scan();
    Mark("Odd", "Disabled");
    const ApplyReport report = Apply();
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].result.problem, Problem::kNoRecordForm);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Odd"), "odd.exe\r\nsecond line");
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
}

TEST_F(ApplyTest, SaveDisabledItemsDeletesAReadOnlyRecordFileWhenNothingIsDisabled) {
    world_.files.AddFile(kRecordFile, "", platform::kFileAttributeReadOnly);
    Scan();
    EXPECT_EQ(ApplyEngine(world_.ports(), list_, snapshot_, profile_).SaveDisabledItems(), kOk);
    EXPECT_FALSE(world_.files.FileExists(kRecordFile));
    // Only the spare item is left when there are no records.
    ASSERT_EQ(profile_.size(), 1u);
}

TEST_F(ApplyTest, LoadFromIsComparedWithTheCurrentLabelsInTableOrder) {
    // Labels not set here keep their defaults, so the table mixes short labels of its own with the
    // standard English ones.
    SourceLabels labels;
    labels.userRun = "U";
    labels.startupCurrentUser = "S";
    // "S" could mean either Startup folder. The current user's comes first, so a record with this
    // text goes back there.
    labels.startupAllUsers = "S";  // two labels alike: the first in the table wins
    labels.winIniLoad = "L";
    labels.winIniRun = "R";
    struct Case {
        const char* loadFrom;
        Source source;
    };
    // The whole text has to match, in case and to the last blank. For the machine keys the word
    // before the bracket may also be another language's, as in "Registri(Machine RunOnce)", but it
    // can't be left out or be in lower case.
    const Case cases[] = {
        {"U", Source::kUserRun},
        {"Registry(Machine Run)", Source::kMachineRun},
        {"Registry(Machine RunOnce)", Source::kMachineRunOnce},
        {"Registry(Machine RunOnceEx)", Source::kMachineRunOnceEx},
        {"Registry(Machine RunServices)", Source::kMachineRunServices},
        {"S", Source::kStartupCurrentUser},
        {"L", Source::kWinIniLoad},
        {"R", Source::kWinIniRun},
        {"registry(machine run)", Source::kNone},
        {"Registrierung(Machine Run)", Source::kMachineRun},  // the German pack's word
        {"Registri(Machine RunOnce)", Source::kMachineRunOnce},
        {"(Machine Run)", Source::kNone},
        {"Registry(Machine Run) ", Source::kNone},
        {"", Source::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loadFrom);
        EXPECT_EQ(FindSource(c.loadFrom, labels), c.source);
    }
}

}  // namespace
}  // namespace vorlane::startup

namespace vorlane::startup {
namespace {

// The apply journals its registry changes: each is backed up before it is made, and one whose
// backup cannot be written is left in place with that reason.
TEST(ApplyJournal, AnApplyIsBackedUpFirstAndNoBackupMeansNoChange) {
    using platform::kHkeyCurrentUser;
    for (const bool backupFails : {false, true}) {
        SCOPED_TRACE(backupFails ? "backup fails" : "backup written");
        test_world::World world;
        // Only the parent folder exists at the start. The journal has to create its own folders
        // below it, and that is the step made to fail in the second round.
        world.files.AddFolder("C:\\Users\\ann\\AppData\\Roaming");
        journal::Journal kept(world.files, world.clock,
                              "C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal");
        journal::JournaledRegistry journaled(world.registry, kept);
        // The engine gets the journaled registry while the test seeds and checks the fake below
        // it. The seeding is thus not recorded, and the run counts just the engine's one change.
        StartupPorts ports{journaled, world.files, world.ini, world.shell, world.language};
        world.SeedRun(kHkeyCurrentUser, "Tool", "C:\\Tool\\tool.exe /min");
        StartupList list;
        Snapshot snapshot;
        std::vector<StartupItem> profile;
        StartupScan(ports, list).FullScan(snapshot);
        ASSERT_EQ(list.Count(), 1u);
        list.Row(0).item.Status = "Disabled";
        if (backupFails) {
            // Set after the scan and just before the apply, so that only the backup is hit. The
            // record file is written by another operation and still succeeds.
            world.files.FailOperation(fakes::FakeFiles::Op::kCreateFolder,
                                      platform::kErrorAccessDenied);
        }
        const ApplyReport report = ApplyEngine(ports, list, snapshot, profile).ApplyNow();
        if (backupFails) {
            ASSERT_EQ(report.failures.size(), 1u);
            // The status names the missing backup, not the "access denied" that caused it, so the
            // caller can tell this case from a registry that refused the change.
            EXPECT_EQ(report.failures[0].result.status, journal::kErrorNoBackup);
            EXPECT_EQ(world.RunValue(kHkeyCurrentUser, "Tool"), "C:\\Tool\\tool.exe /min");
            EXPECT_TRUE(kept.Runs().empty());
            continue;
        }
        EXPECT_TRUE(report.ok());
        EXPECT_FALSE(world.RunValue(kHkeyCurrentUser, "Tool"));
        const std::vector<journal::RunInfo> runs = kept.Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].tool, "startup");
        EXPECT_EQ(runs[0].changes, 1u);
        const std::string backup =
            *world.files.Contents("C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal\\" +
                                  runs[0].id + "\\backup.reg");
        // UTF-16LE: the value's line as the Registry Editor writes it.
        std::string line;
        // A .reg file doubles each backslash inside quotes, and the C++ literal doubles it once
        // more. All characters here are ASCII, so a zero byte after each one is its full UTF-16LE
        // form.
        for (const char c : std::string("\"Tool\"=\"C:\\\\Tool\\\\tool.exe /min\"")) {
            line += c;
            line += '\0';
        }
        EXPECT_NE(backup.find(line), std::string::npos);
    }
}

}  // namespace
}  // namespace vorlane::startup

namespace vorlane::startup {
namespace {

// Enabling an entry that Windows disabled clears Windows' own mark; its run puts the mark back.
TEST(ApplyJournal, AWindowsMarkClearedByAnApplyComesBackFromItsRun) {
    using platform::kHkeyCurrentUser;
    constexpr char kApprovedRun[] =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    // The length is given because the data has zero bytes: 1 + 3 + 8 = 12 bytes. Without it the
    // string would end after the first one.
    const std::string mark("\x03\0\0\0\x10\x20\x30\x40\x50\x60\x70\x01", 12);
    test_world::World world;
    world.files.AddFolder("C:\\Users\\ann\\AppData\\Roaming");
    journal::Journal kept(world.files, world.clock,
                          "C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal");
    journal::JournaledRegistry journaled(world.registry, kept);
    StartupPorts ports{journaled, world.files, world.ini, world.shell, world.language};
    world.SeedRun(kHkeyCurrentUser, "Chat", "chat.exe");
    world.registry.SeedValue(kHkeyCurrentUser, kApprovedRun, "Chat", platform::kRegBinary, mark);
    StartupList list;
    Snapshot snapshot;
    std::vector<StartupItem> profile;
    StartupScan(ports, list).FullScan(snapshot);
    ASSERT_EQ(list.Count(), 1u);
    // The value is in its Run key, but the mark makes the scan show it as disabled. Setting the
    // row to "Enabled" therefore has to change the mark and not the Run value.
    ASSERT_EQ(list.Row(0).item.Status, "Disabled (by Windows)");
    list.Row(0).item.Status = "Enabled";
    ASSERT_TRUE(ApplyEngine(ports, list, snapshot, profile).ApplyNow().ok());
    // Checked first, because the comparison at the end would prove nothing if the apply had left
    // the mark alone.
    ASSERT_NE(world.registry.ValueBytes(kHkeyCurrentUser, kApprovedRun, "Chat"), mark);

    const std::vector<journal::RunInfo> runs = kept.Runs();
    ASSERT_EQ(runs.size(), 1u);
    journal::RegFileParse backup;
    ASSERT_EQ(kept.ReadBackup(runs[0].id, backup), platform::kOk);
    // The backup is imported through the fake registry directly, so putting the mark back is not
    // journaled as a change of its own.
    EXPECT_EQ(journal::ImportRegFile(world.registry, backup, false).failures,
              std::vector<std::string>{});
    EXPECT_EQ(world.registry.ValueBytes(kHkeyCurrentUser, kApprovedRun, "Chat"), mark);
    EXPECT_EQ(world.RunValue(kHkeyCurrentUser, "Chat"), "chat.exe");
}

}  // namespace
}  // namespace vorlane::startup
