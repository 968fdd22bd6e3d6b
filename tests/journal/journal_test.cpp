/*
 * Runs the registry journal against fake registry, files and clock. The tests change keys through
 * JournaledRegistry, which has the journal save the old state before each change, then read that
 * backup and feed it to ImportRegFile to see whether the old state returns. They also cover
 * changes refused for want of a backup, the naming of 32-bit keys, files the import turns down,
 * and the choice of old runs to remove. Changes are journaled only between Begin and End.
 */
#include "journal/journal.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"
#include "journal/journaled_registry.h"
#include "journal/reg_import.h"
#include "platform/reg_key.h"

namespace vorlane::journal {
namespace {

using namespace std::string_literals;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::kOk;
using platform::RegHandle;
using platform::RegView;

constexpr const char* kFolder = "C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal";
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The journal is built from files and clock and the journaled registry from registry and journal,
// so the members must stay in this order. Tests seed and inspect through registry, which bypasses
// the journal, and make the changes under test through journaled.
struct World {
    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    fakes::FakeClock clock;
    Journal journal{files, clock, kFolder};
    JournaledRegistry journaled{registry, journal};

    World() {
        files.AddFolder("C:\\Users\\ann\\AppData\\Roaming");
        // An expandable string with a variable in it shows whether the backup keeps the raw text:
        // the expected bytes still hold %ProgramFiles%.
        registry.SeedValue(kHkeyCurrentUser, kRun, "Tool", platform::kRegExpandSz,
                           "%ProgramFiles%\\Tool\\tool.exe /tray\0"s);
        registry.SeedString(kHkeyCurrentUser, kRun, "Other", "C:\\other.exe");
        // Both the parent and the child key hold a value, so each deleted key has content that its
        // backup must bring back.
        registry.SeedValue(kHkeyCurrentUser, "Software\\Old\\Sub", "n", platform::kRegDword,
                           "\x07\x00\x00\x00"s);
        registry.SeedString(kHkeyCurrentUser, "Software\\Old", "", "default");
    }

    std::optional<std::string> Bytes(RegHandle root, const char* path, const char* name) {
        return registry.ValueBytes(root, path, name);
    }

    // Changes of the kinds the tools make, through the journaled registry.
    void Change() {
        platform::RegKey run;
        ASSERT_EQ(platform::RegKey::OpenEx(journaled, kHkeyCurrentUser, kRun,
                                           platform::kKeyAllAccess, run),
                  kOk);
        EXPECT_EQ(journaled.DeleteValue(run.Get(), "Tool"), kOk);
        const std::string data = "C:\\new.exe\0"s;
        // This overwrites a value that exists, so undoing it means writing the old data. The next
        // call adds a value that was not there, so undoing that means deleting it.
        EXPECT_EQ(journaled.SetValue(run.Get(), "Other", platform::kRegSz,
                                     reinterpret_cast<const std::uint8_t*>(data.data()),
                                     static_cast<std::uint32_t>(data.size())),
                  kOk);
        EXPECT_EQ(journaled.SetValue(run.Get(), "Added", platform::kRegSz,
                                     reinterpret_cast<const std::uint8_t*>(data.data()),
                                     static_cast<std::uint32_t>(data.size())),
                  kOk);
        RegHandle made = 0;
        // One call makes two levels, Made and Deep. The journal notes only the topmost new key,
        // since removing that takes the rest with it.
        ASSERT_EQ(journaled.CreateKey(kHkeyCurrentUser, "Software\\Made\\Deep", made), kOk);
        EXPECT_EQ(journaled.SetValue(made, "x", platform::kRegSz,
                                     reinterpret_cast<const std::uint8_t*>(data.data()),
                                     static_cast<std::uint32_t>(data.size())),
                  kOk);
        journaled.CloseKey(made);
        // The child goes first, as a registry key that still has subkeys cannot be deleted this
        // way.
        EXPECT_EQ(journaled.DeleteKey(kHkeyCurrentUser, "Software\\Old\\Sub"), kOk);
        EXPECT_EQ(journaled.DeleteKey(kHkeyCurrentUser, "Software\\Old"), kOk);
    }
};

TEST(Journal, EveryChangeOfARunIsBackedUpFirstAndTheBackupPutsTheMachineBack) {
    World w;
    w.journal.Begin("startup");
    w.Change();
    // The folder is read and copied while the run is still open.
    const std::string runFolder(w.journal.RunFolder());
    w.journal.End();
    // The name is made of the run's date, time and tool. No test code sets the clock here, so this
    // is the time the fake clock starts with.
    EXPECT_EQ(runFolder, std::string(kFolder) + "\\20261215-160405-startup");
    EXPECT_FALSE(w.Bytes(kHkeyCurrentUser, kRun, "Tool").has_value());
    EXPECT_FALSE(w.registry.HasKey(kHkeyCurrentUser, "Software\\Old"));

    const std::string list = *w.files.Contents(runFolder + "\\changes.txt");
    // The whole file is compared, so its byte order mark, line ends, wording and order of changes
    // are all fixed by this test. The changes appear in the order Change made them.
    EXPECT_EQ(list,
              "\xEF\xBB\xBFTool: startup\r\nWhen: 2026-12-15 16:04:05\r\n"
              "Files removed by a clean are not backed up: they were temporary files and "
              "traces.\r\n\r\n"
              "value deleted: HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Tool\r\n"
              "value set: HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Other\r\n"
              "value set: HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Added\r\n"
              "key created: HKEY_CURRENT_USER\\Software\\Made\r\n"
              "value set: HKEY_CURRENT_USER\\Software\\Made\\Deep\\x\r\n"
              "key deleted: HKEY_CURRENT_USER\\Software\\Old\\Sub\r\n"
              "key deleted: HKEY_CURRENT_USER\\Software\\Old\r\n");

    const std::vector<RunInfo> runs = w.journal.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, "20261215-160405-startup");
    EXPECT_EQ(runs[0].tool, "startup");
    EXPECT_EQ(runs[0].when, "2026-12-15 16:04:05");
    // One for each changing call in Change: three on the Run key, two for Made and two deleted
    // keys.
    EXPECT_EQ(runs[0].changes, 7u);

    RegFileParse backup;
    ASSERT_EQ(w.journal.ReadBackup(runs[0].id, backup), kOk);
    ASSERT_EQ(backup.error, "");
    // The last argument asks for a preview: the rows say what would be written, and the registry
    // stays as it is.
    const ImportResult preview = ImportRegFile(w.registry, backup, true);
    EXPECT_EQ(preview.refused, "");
    EXPECT_FALSE(preview.rows.empty());
    EXPECT_FALSE(w.Bytes(kHkeyCurrentUser, kRun, "Tool").has_value());  // a preview writes nothing

    // The import goes to the plain registry, so this restore is not journaled.
    const ImportResult restored = ImportRegFile(w.registry, backup, false);
    EXPECT_EQ(restored.failures, std::vector<std::string>{});
    EXPECT_EQ(w.Bytes(kHkeyCurrentUser, kRun, "Tool"),
              "%ProgramFiles%\\Tool\\tool.exe /tray\0"s);
    EXPECT_EQ(w.Bytes(kHkeyCurrentUser, kRun, "Other"), "C:\\other.exe\0"s);
    // Added and Made did not exist before the run, so putting the machine back means removing
    // them.
    EXPECT_FALSE(w.Bytes(kHkeyCurrentUser, kRun, "Added").has_value());
    EXPECT_FALSE(w.registry.HasKey(kHkeyCurrentUser, "Software\\Made"));
    EXPECT_EQ(w.Bytes(kHkeyCurrentUser, "Software\\Old\\Sub", "n"), "\x07\x00\x00\x00"s);
    EXPECT_EQ(w.Bytes(kHkeyCurrentUser, "Software\\Old", ""), "default\0"s);
}

TEST(Journal, AChangeWhoseBackupCannotBeWrittenIsNotMade) {
    World w;
    // Set before the run begins, so no backup of this run can reach the disk.
    w.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, platform::kErrorAccessDenied);
    w.journal.Begin("windows-cleaner");
    platform::RegKey run;
    ASSERT_EQ(platform::RegKey::OpenEx(w.journaled, kHkeyCurrentUser, kRun,
                                       platform::kKeyAllAccess, run),
              kOk);
    // The caller gets the journal's own code and not the access error from the file write, so it
    // can tell a missing backup from a registry failure.
    EXPECT_EQ(w.journaled.DeleteValue(run.Get(), "Tool"), kErrorNoBackup);
    EXPECT_EQ(w.journaled.DeleteKey(kHkeyCurrentUser, "Software\\Old\\Sub"), kErrorNoBackup);
    // The refusal has to come before the registry is touched; a change made first and reported as
    // failed would be caught here.
    EXPECT_TRUE(w.Bytes(kHkeyCurrentUser, kRun, "Tool").has_value());
    EXPECT_TRUE(w.registry.HasKey(kHkeyCurrentUser, "Software\\Old\\Sub"));

    // A journal with no folder backs nothing up, so it lets no change through either.
    fakes::FakeFiles files;
    // These files are new and have no scripted failure, so the refusal below can only come from
    // the empty folder name.
    Journal nowhere(files, w.clock, "");
    JournaledRegistry refused(w.registry, nowhere);
    nowhere.Begin("startup");
    EXPECT_EQ(refused.DeleteValue(run.Get(), "Tool"), kErrorNoBackup);

    // With no run open the registry is the program's own settings' way: nothing is journaled.
    w.journal.End();
    // The write failure is still in place, so this success shows that a change outside a run does
    // not depend on a backup.
    EXPECT_EQ(w.journaled.DeleteValue(run.Get(), "Other"), kOk);
    EXPECT_FALSE(w.Bytes(kHkeyCurrentUser, kRun, "Other").has_value());
}

TEST(Journal, TheThirtyTwoBitViewIsNamedAsWindowsNamesIt) {
    struct Case {
        RegHandle root;
        const char* path;
        RegView view;
        RegView own;
        const char* expected;
    };
    // WOW6432Node is added only when a 64-bit process uses the 32-bit view of the machine's
    // SOFTWARE key. It is not added for the 64-bit view, a second time where the path already has
    // it, under SYSTEM, on a machine with a single view, or under the current user. The last case
    // also shows doubled and trailing backslashes being dropped.
    const Case kCases[] = {
        {kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Run", RegView::k32, RegView::k64,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Run"},
        {kHkeyLocalMachine, "Software\\X", RegView::k64, RegView::k32,
         "HKEY_LOCAL_MACHINE\\Software\\X"},
        {kHkeyLocalMachine, "Software\\Wow6432Node\\X", RegView::k32, RegView::k64,
         "HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\X"},
        {kHkeyLocalMachine, "SYSTEM\\X", RegView::k32, RegView::k64,
         "HKEY_LOCAL_MACHINE\\SYSTEM\\X"},
        {kHkeyLocalMachine, "SOFTWARE\\X", RegView::kOnly, RegView::kOnly,
         "HKEY_LOCAL_MACHINE\\SOFTWARE\\X"},
        {kHkeyCurrentUser, "Software\\\\X\\", RegView::k32, RegView::k64,
         "HKEY_CURRENT_USER\\Software\\X"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(RegFilePath(c.root, c.path, c.view, c.own), c.expected);
    }

    // A machine entry changed in the 32-bit view is backed up under that name, and comes back
    // into that view.
    World w;
    // With a 64-bit own view, the 32-bit flag used below leads to a different key from the plain
    // path.
    w.registry.SetOwnView(RegView::k64);
    // Seeded under its full name, the value is then reached through the plain path with
    // kKeyWow64_32Key; both lead to the same key.
    w.registry.SeedString(kHkeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Run", "Old32",
                          "C:\\old32.exe");
    platform::RegKey run;
    ASSERT_EQ(platform::RegKey::OpenEx(w.journaled, kHkeyLocalMachine, "SOFTWARE\\Microsoft\\Run",
                                       platform::kKeyAllAccess | platform::kKeyWow64_32Key, run),
              kOk);
    // The key was opened before the run. That is enough, because what counts is that the run is
    // open when the change is made.
    w.journal.Begin("startup");
    ASSERT_EQ(w.journaled.DeleteValue(run.Get(), "Old32"), kOk);
    RegFileParse backup;
    // The run has not ended yet, but it is already listed and its backup can be read, so a program
    // that stops midway still leaves a usable backup.
    ASSERT_EQ(w.journal.ReadBackup(w.journal.Runs()[0].id, backup), kOk);
    ASSERT_EQ(backup.keys.size(), 1u);
    EXPECT_EQ(backup.keys[0].path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Run");
    // The import finds the key by its full name, so the backup needs no separate note of the view.
    EXPECT_EQ(ImportRegFile(w.registry, backup, false).failures, std::vector<std::string>{});
    EXPECT_EQ(w.Bytes(kHkeyLocalMachine, "SOFTWARE\\WOW6432Node\\Microsoft\\Run", "Old32"),
              "C:\\old32.exe\0"s);
}

TEST(Journal, ImportRefusesAFileItCannotWholeBeforeWritingAnything) {
    World w;
    RegFileParse file;
    // The acceptable key comes first on purpose: an import that checked and wrote key by key would
    // have created it before reaching the bad one.
    file.keys.push_back({"HKEY_CURRENT_USER\\Software\\Fine", false,
                         {{"a", false, false, platform::kRegSz, "x\0"s}}});
    file.keys.push_back({"HKEY_CLASSES_ROOT\\.txt", true, {}});
    const ImportResult result = ImportRegFile(w.registry, file, false);
    EXPECT_EQ(result.refused,
              "a key outside HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE: HKEY_CLASSES_ROOT\\.txt");
    EXPECT_FALSE(w.registry.HasKey(kHkeyCurrentUser, "Software\\Fine"));

    RegFileParse broken;
    // A parse error alone is enough for a refusal, and its text is passed on to the user after a
    // fixed start.
    broken.error = "line 3: a value before any key";
    EXPECT_EQ(ImportRegFile(w.registry, broken, false).refused,
              "the file does not parse: line 3: a value before any key");
}

TEST(Journal, OldRunsArePrunedByCountAndAgeButTheNewestStay) {
    platform::LocalTime now{2026, 12, 16, 12, 0, 0};
    // Forty runs, one a day back from today (16 December to 7 November): the thirty newest stay.
    std::vector<std::string> ids;
    for (int day = 0; day < 40; ++day) {
        char id[32];
        // Days 0 to 15 run from 16 December down to 1 December, and days 16 to 39 from 30 November
        // down to 7 November: day 39 gives 30 - 23 = 7.
        const int month = day < 16 ? 12 : 11;
        const int dom = day < 16 ? 16 - day : 30 - (day - 16);
        std::snprintf(id, sizeof id, "2026%02d%02d-120000-startup", month, dom);
        ids.push_back(id);
    }
    const std::vector<std::string> pruned = RunsToPrune(ids, now);
    // All forty runs are less than 90 days old, so only the count matters: 40 - 30 = 10 go. Day
    // 30, 16 November, is the first beyond the limit, and the result lists the newest of them
    // first.
    ASSERT_EQ(pruned.size(), 10u);
    EXPECT_EQ(pruned.front(), "20261116-120000-startup");
    EXPECT_EQ(pruned.back(), "20261107-120000-startup");

    // Old runs go after 90 days, except the five newest.
    const std::vector<std::string> old = {"20250101-000000-a", "20250102-000000-b",
                                          "20250103-000000-c", "20250104-000000-d",
                                          "20250105-000000-e", "20250106-000000-f",
                                          "20260920-000000-g"};
    // Six of the seven are past 90 days; 20 September is only 87 days back. The five newest are
    // that one and 3 to 6 January, so just 1 and 2 January go. The ids were given oldest first and
    // come back newest first, so the result does not depend on the order of the input.
    EXPECT_EQ(RunsToPrune(old, now),
              (std::vector<std::string>{"20250102-000000-b", "20250101-000000-a"}));
}

}  // namespace
}  // namespace vorlane::journal
