/*
 * Runs the startup scan and its helper routines against a fake registry, win.ini, shell and file
 * system. A full scan fills the list from the live sources in a fixed order, appends the items of
 * the record file, and leaves a snapshot whose indexes match the rows. Single sources can also be
 * read on their own, after the labels have been loaded. The helpers for shell folders and ini text
 * answer with an empty string when a read fails, while writes and deletions return a status. Tests
 * that seed anything build their own World, so nothing carries over between them.
 */
#include "startup/startup_scan.h"

#include <gtest/gtest.h>

#include "startup/startup_routines.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;

constexpr char kRunOnceExPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx";
constexpr char kRunServicesPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

TEST(StartupScan, NineSourcesInOrderThenTheDisabledOnesWithTheirLabels) {
    World world;
    world.SeedRun(kHkeyCurrentUser, "Zeta", "z.exe");
    world.SeedRun(kHkeyCurrentUser, "alpha", "\"C:\\a b\\a.exe\" /min");
    world.SeedRun(kHkeyCurrentUser, "UserOnce", "never.exe", kRunOncePath);  // not a source
    world.SeedRun(kHkeyLocalMachine, "Machine", "m.exe");
    world.SeedRun(kHkeyLocalMachine, "Once", "o.exe", kRunOncePath);
    world.SeedRun(kHkeyLocalMachine, "OnceEx", "x.exe", kRunOnceExPath);
    world.SeedRun(kHkeyLocalMachine, "Service", "s.exe", kRunServicesPath);
    // The explicit length is needed because the data contains zero bytes. A value that is not a
    // string still gets a row, with an empty location.
    world.registry.SeedValue(kHkeyLocalMachine, kRunPath, "Number", platform::kRegDword,
                             std::string("\x01\0\0\0", 4));
    world.SeedWinIni("load", "l.exe");
    world.SeedWinIni("run", "r.exe");
    world.SeedShortcut(kUserStartup, "App.lnk", "C:\\App\\app.exe");
    world.files.AddFile(std::string(kUserStartup) + "\\readme.txt", "text");
    // The upper-case extension matters: this row keeps its full file name and gets no target,
    // although the shortcut has one.
    world.SeedShortcut(kUserStartup, "Other.LNK", "C:\\other.exe");
    // Hidden files in a Startup folder get no row; readme.txt, which is plain, does.
    world.files.AddFile(std::string(kUserStartup) + "\\hidden.lnk", "x",
                        platform::kFileAttributeHidden);
    world.SeedShortcut(kCommonStartup, "Common.lnk", "C:\\common.exe");
    // Recorded items come after the live ones with their texts as stored, even where the label,
    // such as StartUp (Alle), is not one of the current pack's.
    world.files.AddFile(kRecordFile,
                        FormatRecords(std::vector<StartupItem>{
                            Disabled("Old", kUserRun, "old.exe"),
                            Item("Alt", "Deaktiviert", "StartUp (Alle)", "x", "y", "alt.exe")}));

    StartupList list;
    Snapshot snapshot;
    StartupScan(world.ports(), list).FullScan(snapshot);

    // Within a key, the values in the registry's order: on Windows, the order written.
    const std::vector<StartupItem> expected = {
        Item("Zeta", "Enabled", kUserRun, "Current User", "Current User logs On", "z.exe"),
        Item("alpha", "Enabled", kUserRun, "Current User", "Current User logs On",
             "\"C:\\a b\\a.exe\" /min"),
        Item("Machine", "Enabled", kMachineRun, "All Users", "Any User Logs On", "m.exe"),
        Item("Number", "Enabled", kMachineRun, "All Users", "Any User Logs On", ""),
        Item("Once", "Enabled", "Registry(Machine RunOnce)", "All Users", "Any User Logs On",
             "o.exe"),
        Item("OnceEx", "Enabled", "Registry(Machine RunOnceEx)", "All Users", "Any User Logs On",
             "x.exe"),
        Item("Service", "Enabled", "Registry(Machine RunServices)", "All Users", "Any User Logs On",
             "s.exe"),
        Item("Win.ini Load", "Enabled", kWinIniLoad, "All Users", "Any User Logs On", "l.exe"),
        Item("Win.ini Run", "Enabled", kWinIniRun, "All users", "Any User Logs On", "r.exe"),
        Item("App", "Enabled", kStartupUser, "Current User", "Current User Logs On",
             "C:\\App\\app.exe"),
        Item("readme.txt", "Enabled", kStartupUser, "Current User", "Current User Logs On", ""),
        Item("Other.LNK", "Enabled", kStartupUser, "Current User", "Current User Logs On", ""),
        Item("Common", "Enabled", kStartupAll, "All Users", "Any User Logs On", "C:\\common.exe"),
        Disabled("Old", kUserRun, "old.exe"),
        Item("Alt", "Deaktiviert", "StartUp (Alle)", "x", "y", "alt.exe"),
    };
    ASSERT_EQ(list.Count(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].TaskName);
        // The comparison is exact, including the differences in letter case between sources: "logs
        // On" for the user's Run key but "Logs On" for the Startup folder, and "All users" for the
        // win.ini Run row.
        EXPECT_EQ(list.Row(i).item, expected[i]);
        EXPECT_EQ(list.Row(i).entry, i);
    }
    ASSERT_EQ(snapshot.Count(), expected.size());
    // 15 rows, 13 live and 2 recorded, give 16 elements with the spare.
    EXPECT_EQ(snapshot.Items().size(), expected.size() + 1);
    EXPECT_EQ(snapshot.Item(3), expected[3]);
}

TEST(StartupScan, TextsComeFromTheCurrentPack) {
    World world;
    // Row 0 takes its whole label from 426, whereas the label of row 1 is 419 with "(Machine
    // RunOnce)" added to it.
    world.UsePack("German.ini",
                  "[Language Pack]\r\n413=Aktiv\r\n419=Registrierung\r\n415=Benutzer\r\n"
                  "416=Alle\r\n418=Anmeldung\r\n420=Jede Anmeldung\r\n426=Registrierung(Benutzer)"
                  "\r\n433=Win.ini Ausf\r\n");
    world.SeedRun(kHkeyCurrentUser, "u", "u.exe");
    world.SeedRun(kHkeyLocalMachine, "o", "o.exe", kRunOncePath);
    world.SeedWinIni("run", "r.exe");
    StartupList list;
    Snapshot snapshot;
    StartupScan(world.ports(), list).FullScan(snapshot);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Row(0).item,
              Item("u", "Aktiv", "Registrierung(Benutzer)", "Benutzer", "Anmeldung", "u.exe"));
    EXPECT_EQ(list.Row(1).item, Item("o", "Aktiv", "Registrierung(Machine RunOnce)", "Alle",
                                     "Jede Anmeldung", "o.exe"));
    // The TaskName of a win.ini row is fixed; its label is not.
    EXPECT_EQ(list.Row(2).item,
              Item("Win.ini Run", "Aktiv", "Win.ini Ausf", "Alle", "Jede Anmeldung", "r.exe"));
}

TEST(StartupScan, NothingAnywhereGivesAnEmptyListAndTheSpareAlone) {
    World world;
    StartupList list;
    Snapshot snapshot;
    StartupScan(world.ports(), list).FullScan(snapshot);
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(snapshot.Count(), 0u);
    EXPECT_EQ(snapshot.Items().size(), 1u);
    // The Startup folders were made as they were asked for.
    EXPECT_TRUE(world.files.FolderExists(kUserStartup));
    EXPECT_TRUE(world.files.FolderExists(kCommonStartup));
}

TEST(StartupScan, WinIniValuesOfTwoCharactersAndMoreAreListedWhole) {
    struct Case {
        const char* name;
        std::string load;
        std::string run;
        std::vector<std::string> locations;
    };
    // 9 + 600 + 10 = 619 characters, long enough to expose a fixed buffer of a few hundred.
    const std::string longValue = "C:\\Tools\\" + std::string(600, 'x') + ".exe /a /b";
    const Case cases[] = {
        {"one character counts as empty, two do not", "a", "ab", {"ab"}},
        {"a long value is not cut", longValue, "", {longValue}},
        {"several programs on one line give one row",
         "a.exe b.exe",
         "c.exe",
         {"a.exe b.exe", "c.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.SeedWinIni("load", c.load);
        world.SeedWinIni("run", c.run);
        StartupList list;
        StartupScan scan(world.ports(), list);
        // FullScan is bypassed here, so the labels are loaded by hand before the one source is
        // read.
        scan.LoadSourceLabels();
        scan.SetWinIniIntoList();
        std::vector<std::string> locations;
        for (const StartupRow& row : list.Rows()) {
            locations.push_back(row.item.Location);
        }
        EXPECT_EQ(locations, c.locations);
    }
}

TEST(StartupScan, ShortcutNamesLoseLnkOnlyAfterTheFirstCharacterCaseSensitively) {
    struct Case {
        const char* file;
        const char* taskName;
    };
    // The results follow one rule: if ".lnk" occurs anywhere after the first character, the last
    // four characters go, whatever they are. "x.lnkfoo" has 8 characters and keeps 4, "x.ln";
    // "a.lnk.txt" loses ".txt"; ".lnk" has its match at the very start and stays whole.
    const Case cases[] = {
        {"Tool.lnk", "Tool"}, {"Tool.LNK", "Tool.LNK"}, {"notes.txt", "notes.txt"},
        {".lnk", ".lnk"},     {"a.lnk", "a"},           {"a.lnk.txt", "a.lnk"},
        {"x.lnkfoo", "x.ln"}, {"lnk", "lnk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(TaskNameForFile(c.file), c.taskName);
    }
}

TEST(StartupScan, ValueNamesAndDataOfAnyLength) {
    World world;
    const std::string name(300, 'n');
    const std::string data(5000, 'd');
    world.SeedRun(kHkeyCurrentUser, name, data);
    StartupList list;
    StartupScan scan(world.ports(), list);
    scan.LoadSourceLabels();
    scan.SetRegRunIntoList(kHkeyCurrentUser, "Run");
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.Row(0).item.TaskName, name);
    EXPECT_EQ(list.Row(0).item.Location, data);
}

TEST(StartupRoutines, ShellFolderAndIniTextFollowTheirRules) {
    World world;
    // The trailing backslash is dropped, so a file name can be joined on with one of its own.
    world.shell.SetSpecialFolder(0x1a, "C:\\Users\\me\\AppData\\Roaming\\");
    EXPECT_EQ(GetShellFolder(world.shell, 0x1a), "C:\\Users\\me\\AppData\\Roaming");
    EXPECT_EQ(GetShellFolder(world.shell, 0x55), "");
    // A failing shell call and a folder that was never set both read as an empty path; the caller
    // is not told which it was.
    world.shell.FailSpecialFolders(5);
    EXPECT_EQ(GetShellFolder(world.shell, platform::Shell::kCsidlStartup), "");

    world.SeedWinIni("load", "x");
    // A one-character value reads as empty here as well, the same rule the scan shows for win.ini
    // entries.
    EXPECT_EQ(ReadIniText(world.ini, "Windows", "Load", kWinIni), "");
    ASSERT_EQ(ClearIniText(world.ini, "Windows", "Load", kWinIni), platform::kOk);
    EXPECT_EQ(world.WinIniValue("load"), "");
    ASSERT_EQ(WriteIniText(world.ini, "Windows", "Load", kWinIni, std::string(127, 'y')),
              platform::kOk);
    EXPECT_EQ(ReadIniText(world.ini, "Windows", "Load", kWinIni), std::string(127, 'y'));
    // The value is still there; a failed read just looks like an empty one.
    world.ini.FailReads(5);
    EXPECT_EQ(ReadIniText(world.ini, "Windows", "Load", kWinIni), "");
}

TEST(StartupRoutines, Reg1ReadsWritesAndDeletesOneStringValue) {
    World world;
    // Root, key path and value name stay set between calls, so the steps below change just the
    // part that differs.
    Reg1 reg1(world.registry);
    reg1.SetRoot(kHkeyLocalMachine);
    reg1.SetKeyPath(kRunOncePath);
    reg1.SetValueName("Tool");
    EXPECT_EQ(reg1.ReadValue(), "");
    EXPECT_EQ(reg1.DeleteValue(), platform::kOk);  // neither key nor value: nothing to do
    reg1.SetValueData("tool.exe /x");
    ASSERT_EQ(reg1.WriteValue(), platform::kOk);  // the key is made
    // The stored string includes its terminating zero: 11 characters and 1 make 12 bytes.
    EXPECT_EQ(world.registry.ValueBytes(kHkeyLocalMachine, kRunOncePath, "Tool"),
              std::string("tool.exe /x\0", 12));
    EXPECT_EQ(reg1.ReadValue(), "tool.exe /x");
    // Reading stops at the first zero byte, so of 19 bytes the first 14 come back, and %windir% is
    // left unexpanded.
    world.registry.SeedValue(kHkeyLocalMachine, kRunOncePath, "Expand", platform::kRegExpandSz,
                             std::string("%windir%\\x.exe\0junk", 19));
    reg1.SetValueName("Expand");
    EXPECT_EQ(reg1.ReadValue(), "%windir%\\x.exe");
    reg1.SetValueName("Tool");
    ASSERT_EQ(reg1.DeleteValue(), platform::kOk);
    EXPECT_FALSE(world.registry.ValueBytes(kHkeyLocalMachine, kRunOncePath, "Tool"));

    world.registry.FailCall(fakes::FakeRegistry::Op::DeleteValue, platform::kErrorAccessDenied);
    world.SeedRun(kHkeyLocalMachine, "Kept", "k.exe");
    reg1.SetKeyPath(kRunPath);
    reg1.SetValueName("Kept");
    EXPECT_EQ(reg1.DeleteValue(), platform::kErrorAccessDenied);
    EXPECT_EQ(world.RunValue(kHkeyLocalMachine, "Kept"), "k.exe");
    // Keys opened along the way must be closed on the failing path too.
    EXPECT_EQ(world.registry.OpenHandles(), 0u);
}

}  // namespace
}  // namespace vorlane::startup
