/*
 * Runs whole command lines on a fake machine and checks what a caller can see: the exit code,
 * standard output, standard error, and the files and registry afterwards. Most tests seed a World,
 * call Run and read the console's text, often parsed as JSON. JournaledWorld puts the journal
 * between the commands and the same kind of fake registry, so that a clean can be listed, put
 * back, or held off when its backup fails. Several tests share SeedWindowsTraces, whose names and
 * sizes are fixed by the counts and rows they expect.
 */
#include "cli/cli_runner.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "cleaners/registry_text.h"
#include "cli/cli_world.h"
#include "cli/command_line.h"
#include "cli/list_commands.h"
#include "journal/journaled_registry.h"
#include "startup/startup_scan.h"

namespace vorlane::cli {
namespace {

using nlohmann::json;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using test_world::World;

// Ends in a backslash so that a program's key name can be appended directly; the three paths below
// do not.
constexpr char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kRunMru[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
// The startup entries that /list startup reads, not to be mixed up with kRunMru, the typed
// commands that the run task clears.
constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kTemp[] = "C:\\WINDOWS\\TEMP";

// Since C++20 a u8 literal is made of char8_t and does not convert to std::string, so its bytes
// are copied as they are, up to the first nul.
std::string Utf8(const char8_t* text) {
    return std::string(reinterpret_cast<const char*>(text));
}

// Two temporary files, one in a sub-folder, and two Run commands.
void SeedWindowsTraces(World& w) {
    // The sizes matter: 5 bytes here and 3 in the sub-folder give the 8 bytes that the preview
    // test expects, and the cancelled clean reports the 5 alone.
    w.files.AddFile(std::string(kTemp) + "\\caf\xC3\xA9.tmp", "12345");
    w.files.AddFile(std::string(kTemp) + "\\sub\\b.tmp", "123");
    w.registry.SeedString(kHkeyCurrentUser, kRunMru, "a", "notepad\\1");
    w.registry.SeedString(kHkeyCurrentUser, kRunMru, "b", "cmd\\1");
    w.registry.SeedString(kHkeyCurrentUser, kRunMru, "MRUList", "ab");
}

// Zeta is seeded before Alpha and still comes second, so the order does not depend on the seeding.
TEST(CliRunner, ListsProgramsInCatalogueOrderAsJson) {
    World w;
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "Zeta", "DisplayName",
                          "Z\xC3\xBCrich Tools");
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "Zeta", "Publisher",
                          "Z, \"Q\"");
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "Hidden", "Publisher", "x");
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "Alpha", "DisplayName",
                          "Alpha");
    ASSERT_EQ(w.Run({"/list", "programs", "/format", "json"}), kExitOk) << w.console.err;
    const json rows = json::parse(w.console.out);
    // The registry's order (by name); the key without a DisplayName is not listed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["displayName"], "Alpha");
    // A value that the program did not register is shown as a question mark.
    EXPECT_EQ(rows[0]["contact"], "?");
    EXPECT_EQ(rows[1]["displayName"], Utf8(u8"Zürich Tools"));
    EXPECT_EQ(rows[1]["publisher"], "Z, \"Q\"");
    EXPECT_EQ(rows[1]["registryName"], "Zeta");
    EXPECT_EQ(rows[1]["registryLocation"], "HKLM");
    EXPECT_EQ(w.console.err, "");
}

// The old text is longer than the new one, so an overwrite in place would leave its tail behind
// and fail the comparison.
TEST(CliRunner, OutReplacesTheFileWholeAndPrintsNothing) {
    World w;
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "A", "DisplayName", "A");
    w.files.AddFile("C:\\out\\list.csv", "an older and much longer list that must not survive");
    ASSERT_EQ(w.Run({"/list", "programs", "/format", "csv", "/out", "C:\\out\\list.csv"}),
              kExitOk);
    EXPECT_EQ(w.console.out, "");
    // The byte order mark is a literal of its own because a hex escape takes every hex digit that
    // follows: joined to "Display", its last byte would swallow the D. The row has nine fields,
    // with a question mark for each of the six values that are not registered.
    EXPECT_EQ(w.files.Contents("C:\\out\\list.csv"),
              "\xEF\xBB\xBF"
              "Display Name,Uninstall String,Registry Name,Publisher,Display Version,"
              "Help Link,URL Info About,Contact,Registry Location\r\n"
              "A,?,A,?,?,?,?,?,HKLM\r\n");
}

// Covers both targets, a file that another program holds open and a standard output that fails;
// they share one exit code.
TEST(CliRunner, OutputThatCannotBeWrittenIsAFailure) {
    World w;
    w.files.AddFile("C:\\out\\list.txt", "old");
    w.files.HoldOpen("C:\\out\\list.txt");
    EXPECT_EQ(w.Run({"/list", "programs", "/out", "C:\\out\\list.txt"}), kExitOutputFailed);
    EXPECT_NE(w.console.err.find("could not write \"C:\\out\\list.txt\" (error 32)"),
              std::string::npos);
    // Released first so that the old text can be read back: a failed write must leave the file as
    // it was.
    w.files.Release("C:\\out\\list.txt");
    EXPECT_EQ(w.files.Contents("C:\\out\\list.txt"), "old");

    w.console.failWrites = true;
    EXPECT_EQ(w.Run({"/list", "programs"}), kExitOutputFailed);
}

// The /out name is UTF-8, whatever the code page: a CJK name is written as itself.
TEST(CliRunner, ProgramsNamedOutsideTheCodePageAreWrittenAsRegistered) {
    World w;
    // One name in Cyrillic and one in Chinese, written as UTF-8 bytes so that the test does not
    // depend on the encoding of the source file.
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "Editor", "DisplayName",
                          "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80 "
                          "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 3");
    w.registry.SeedString(kHkeyLocalMachine, std::string(kUninstall) + "Viewer", "DisplayName",
                          "\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 2026");
    w.files.AddFolder("C:\\out");
    // The file name itself is a Chinese character, so the path has to reach the file system as
    // UTF-8 too.
    const std::string csvPath = "C:\\out\\\xE6\x97\xA5.csv";
    ASSERT_EQ(w.Run({"/list", "programs", "/format", "csv", "/out", csvPath}), kExitOk)
        << w.console.err;
    EXPECT_EQ(w.files.Contents(csvPath),
              "\xEF\xBB\xBF"
              "Display Name,Uninstall String,Registry Name,Publisher,Display Version,"
              "Help Link,URL Info About,Contact,Registry Location\r\n"
              "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80 "
              "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 3,?,Editor,?,?,?,?,?,HKLM\r\n"
              "\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 2026,?,Viewer,"
              "?,?,?,?,?,HKLM\r\n");

    ASSERT_EQ(w.Run({"/list", "programs", "/format", "json"}), kExitOk) << w.console.err;
    EXPECT_NE(w.console.out.find("\"displayName\": \"\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA"
                                 "\xD1\x82\xD0\xBE\xD1\x80 \xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 3\""),
              std::string::npos)
        << w.console.out;
    EXPECT_NE(w.console.out.find("\"displayName\": \"\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8"
                                 "\xA7\x88\xE5\x99\xA8 2026\""),
              std::string::npos)
        << w.console.out;
}

// Each /out is refused whole before the clean starts: exit 3, nothing written anywhere, and the
// temporary files and Run commands are all still there.
TEST(CliRunner, AnOutFileThatCannotTakeTheLogStopsTheCleanBeforeItStarts) {
    struct Case {
        const char* name;
        std::string out;
        // A part of the message on standard error, enough to tell one reason for refusal from
        // another.
        const char* why;
    };
    // Windows keeps device names reserved in any folder, in any letter case and with an extension,
    // hence nul.txt and "Con .log". The purged tree must also be recognised in other letters and
    // with forward slashes. A bare log.txt is refused because it does not say which folder it
    // would land in.
    const Case kCases[] = {
        {"a folder", "C:\\logs", "is a folder"},
        {"ending in a separator", "C:\\logs\\", "names no file"},
        {"a device", "C:\\logs\\NUL", "is a device"},
        {"a device with an extension", "C:\\logs\\nul.txt", "is a device"},
        {"a device with blanks and dots", "C:\\logs\\Con .log", "is a device"},
        {"a numbered device", "C:\\logs\\com1.csv", "is a device"},
        {"a superscript device", "C:\\logs\\LPT\xC2\xB9.txt", "is a device"},
        {"the console", "C:\\logs\\CONOUT$", "is a device"},
        {"the device namespace", "\\\\.\\C:\\logs\\x.txt", "is a device"},
        {"a read-only file", "C:\\logs\\ro.txt", "is read-only"},
        {"a missing folder", "C:\\nowhere\\log.txt", "does not exist"},
        {"inside the purged tree", "C:\\WINDOWS\\TEMP\\log.txt", "which the clean empties"},
        {"deeper, in other letters", "c:\\windows\\temp\\SUB\\log.txt",
         "which the clean empties"},
        {"the tree by a forward slash", "C:/WINDOWS/TEMP/log.txt", "which the clean empties"},
        {"a place that cannot be told", "log.txt", "cannot be told"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        World w;
        SeedWindowsTraces(w);
        w.files.AddFolder("C:\\logs");
        w.files.AddFile("C:\\logs\\ro.txt", "kept", platform::kFileAttributeReadOnly);
        // A description of all the fake files, compared after the run, so a stray output file
        // shows up as well as a missing one.
        const std::string before = w.files.Describe();
        // Both tasks have something to remove, one in files and one in the registry, so a clean
        // that started in spite of the refusal would be noticed in either place.
        EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp,run", "/out", c.out}),
                  kExitOutputFailed);
        EXPECT_EQ(w.console.out, "");
        EXPECT_NE(w.console.err.find(c.why), std::string::npos) << w.console.err;
        EXPECT_EQ(w.files.Describe(), before);
        EXPECT_TRUE(w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a").has_value());
    }
}

// Names that only look like devices are files, and a list may go beside the purged tree.
TEST(CliRunner, AnOutFileThatOnlyLooksLikeADeviceIsWritten) {
    // Each name is one step away from a refused one: NULL and console only begin like a device,
    // COM10 has two digits, LPT has no number. TEMPORARY.txt begins with the text of the purged
    // path but is not inside that folder, so comparing bare prefixes would refuse it wrongly.
    for (const char* out : {"C:\\logs\\NULL.txt", "C:\\logs\\console.txt", "C:\\logs\\COM10.txt",
                            "C:\\logs\\LPT.txt", "C:\\WINDOWS\\TEMPORARY.txt"}) {
        SCOPED_TRACE(out);
        World w;
        SeedWindowsTraces(w);
        w.files.AddFolder("C:\\logs");
        EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp", "/out", out}), kExitOk)
            << w.console.err;
        // If no file was written, value_or gives an empty text, and the search fails as a normal
        // test failure.
        EXPECT_NE(w.files.Contents(out).value_or("").find("->Completed<-"), std::string::npos);
    }
}

// A task whose folder was refused, is missing or was only partly cleaned is no success: a row
// says which folder and why, and the exit code says the clean is incomplete.
TEST(CliRunner, ATaskWhoseFolderWasNotCleanedEndsIncomplete) {
    struct Case {
        const char* name;
        const char* tasks;
        const char* recent;  // the Recent Shell Folders value; nullptr: not set
        // Removes the temporary folder before the run, so that the task finds nothing to list.
        bool removeTemp;
        const char* row;
        bool denied = false;  // a file in the temporary folder that the user may not remove
    };
    // Three outcomes with three wordings: a folder that is missing, a path that is refused before
    // anything is listed, and a folder that was purged but kept a file. A drive root and a
    // relative path fall in the second group, since Recent is read from the registry and could
    // hold either.
    const Case kCases[] = {
        {"temporary folder missing", "temp", nullptr, true,
         "->Not cleaned: C:\\WINDOWS\\TEMP\\ (missing, or it could not be listed)"},
        {"recent folder missing", "recent", "C:\\Gone\\Recent", false,
         "->Not cleaned: C:\\Gone\\Recent (missing, or it could not be listed)"},
        {"recent folder a drive root", "recent", "C:\\", false,
         "->Not cleaned: C:\\ (refused: a protected folder, a link, or not a plain path)"},
        {"recent folder relative", "recent", "Recent", false,
         "->Not cleaned: Recent (refused: a protected folder, a link, or not a plain path)"},
        {"a file the user may not remove", "temp", nullptr, false,
         "->Not cleaned completely: C:\\WINDOWS\\TEMP\\ (some stayed: no right to remove "
         "them, reached through a link, a folder that could not be opened, or not one plain "
         "name)",
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        World w;
        if (c.removeTemp) {
            ASSERT_EQ(w.files.RemoveFolder("C:\\WINDOWS\\TEMP"), platform::kOk);
        }
        if (c.denied) {
            w.files.AddFile("C:\\WINDOWS\\TEMP\\locked.tmp", "x");
            // The file exists and is not in use; it is the missing right to delete it that makes
            // the clean incomplete.
            w.files.DenyDelete("C:\\WINDOWS\\TEMP\\locked.tmp");
        }
        if (c.recent != nullptr) {
            w.registry.SeedString(kHkeyCurrentUser, std::string(cleaners::kShellFoldersKey),
                                  "Recent", c.recent);
        }
        EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", c.tasks, "/format", "json"}),
                  kExitIncomplete)
            << w.console.err;
        const json document = json::parse(w.console.out);
        EXPECT_EQ(document["incomplete"], true);
        // Looked up anywhere in the document, because headings and totals stand around it.
        EXPECT_NE(std::find(document["rows"].begin(), document["rows"].end(), c.row),
                  document["rows"].end())
            << document["rows"].dump();
        // Completed means that the run reached its end; whether all of it was cleaned is told by
        // the incomplete flag and the exit code.
        EXPECT_EQ(document["rows"].back(), "->Completed<-");
    }
    // A preview says the same, with the same code.
    World w;
    ASSERT_EQ(w.files.RemoveFolder("C:\\WINDOWS\\TEMP"), platform::kOk);
    EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp", "/preview"}), kExitIncomplete);
}

// A temporary folder always holds files that running programs have open, and files that share
// their data with another hard link free nothing: both stay without making the clean a failure.
TEST(CliRunner, FilesInUseOrHardLinkedElsewhereStayAndTheCleanStillSucceeds) {
    World w;
    w.files.AddFile("C:\\WINDOWS\\TEMP\\held.tmp", "x");
    w.files.HoldOpen("C:\\WINDOWS\\TEMP\\held.tmp");
    w.files.AddFile("C:\\WINDOWS\\TEMP\\linked.tmp", "x");
    w.files.SetLinkCount("C:\\WINDOWS\\TEMP\\linked.tmp", 2);
    w.files.AddFile("C:\\WINDOWS\\TEMP\\old.tmp", "x");
    EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp", "/format", "json"}), kExitOk)
        << w.console.err;
    const json document = json::parse(w.console.out);
    // Unlike the file without delete rights in the test above, a held or hard-linked file does not
    // set the flag, and it gets no row either.
    EXPECT_EQ(document["incomplete"], false);
    EXPECT_EQ(document["rows"],
              json({"->Deleting Temp Files", "-->C:\\WINDOWS\\TEMP\\old.tmp",
                    "->Removed 1 item, 1 bytes", "->Completed<-"}));
    EXPECT_TRUE(w.files.FileExists("C:\\WINDOWS\\TEMP\\held.tmp"));
    EXPECT_TRUE(w.files.FileExists("C:\\WINDOWS\\TEMP\\linked.tmp"));
}

// One unknown name refuses the whole line. The two valid tasks before it must not run, so the
// names are checked before any cleaning starts.
TEST(CliRunner, BadCommandLineChangesNothing) {
    World w;
    SeedWindowsTraces(w);
    EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp,run,bogus"}), kExitBadCommandLine);
    EXPECT_EQ(w.console.out, "");
    EXPECT_EQ(w.console.err,
              "vorlane: unknown task \"bogus\" of the windows cleaner: use temp, recent, run, "
              "searched\r\nType vorlane.exe /? for the usage.\r\n");
    EXPECT_TRUE(w.files.FileExists(std::string(kTemp) + "\\caf\xC3\xA9.tmp"));
    EXPECT_TRUE(w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a").has_value());
}

// Help that was asked for is a success on standard output, whereas the usage hint after a mistake
// goes to standard error.
TEST(CliRunner, UsageGoesToStandardOutput) {
    World w;
    EXPECT_EQ(w.Run({"/?"}), kExitOk);
    EXPECT_EQ(w.console.out, UsageText());
}

TEST(CliRunner, PreviewRemovesNothingAndItsRowsAreTheRowsOfTheCleanThatFollows) {
    World w;
    SeedWindowsTraces(w);
    const std::vector<std::string> args = {"/clean", "windows", "/tasks", "run,temp",
                                           "/format", "json"};
    std::vector<std::string> previewArgs = args;
    previewArgs.push_back("/preview");

    // The preview has to come first: it is compared with a real clean of the same world, which
    // works only if the preview left everything in place.
    ASSERT_EQ(w.Run(previewArgs), kExitOk) << w.console.err;
    const json preview = json::parse(w.console.out);
    EXPECT_TRUE(w.files.FileExists(std::string(kTemp) + "\\caf\xC3\xA9.tmp"));
    EXPECT_TRUE(w.files.FileExists(std::string(kTemp) + "\\sub\\b.tmp"));
    EXPECT_TRUE(w.files.FolderExists(std::string(kTemp) + "\\sub"));
    EXPECT_TRUE(w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "b").has_value());
    EXPECT_TRUE(w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "MRUList").has_value());
    EXPECT_EQ(preview["preview"], true);
    // Given as run,temp but reported as temp, run: the cleaner's own order counts, not the order
    // on the command line.
    EXPECT_EQ(preview["tasks"], json({"temp", "run"}));
    // Two files and two commands. The sub-folder and the MRUList value are removed by the clean
    // but not counted as items.
    EXPECT_EQ(preview["count"], 4);
    EXPECT_EQ(preview["bytes"], 8);

    ASSERT_EQ(w.Run(args), kExitOk) << w.console.err;
    const json clean = json::parse(w.console.out);
    EXPECT_EQ(clean["preview"], false);
    EXPECT_EQ(clean["rows"], preview["rows"]);
    EXPECT_EQ(clean["count"], 4);
    EXPECT_EQ(clean["bytes"], 8);
    EXPECT_FALSE(w.files.FileExists(std::string(kTemp) + "\\caf\xC3\xA9.tmp"));
    EXPECT_FALSE(w.files.FolderExists(std::string(kTemp) + "\\sub"));
    // The emptied sub-folder goes, but the temporary folder itself has to stay.
    EXPECT_TRUE(w.files.FolderExists(kTemp));
    EXPECT_FALSE(w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a").has_value());

    // The rows as the window writes them: the headings in its order, each item, the closing rows.
    const json& rows = clean["rows"];
    // Guards the fixed positions used below, which would be out of range in a shorter list.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0], "->Deleting Temp Files");
    // Searched for instead of indexed, so this check does not depend on the order in which the
    // folder lists its files.
    EXPECT_NE(std::find(rows.begin(), rows.end(), Utf8(u8"-->C:\\WINDOWS\\TEMP\\café.tmp")),
              rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "-->notepad\\1"), rows.end());
    EXPECT_EQ(rows[rows.size() - 2], "->Removed 4 items, 8 bytes");
    EXPECT_EQ(rows.back(), "->Completed<-");
}

TEST(CliRunner, CtrlCStopsACleanAtItsNextStepAndItsLogIsStillWritten) {
    World w;
    SeedWindowsTraces(w);
    w.console.stopAfter = 2;  // before the first task, before the first file, then stop
    EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp,run"}), kExitCancelled);
    // The first two checks let the heading and the first file through, and the third stops the
    // clean. The totals cover only what is already gone, 1 item of 5 bytes, and the closing row
    // says Cancelled. The run task never starts, so it has no heading.
    EXPECT_EQ(w.console.out, "->Deleting Temp Files\r\n-->C:\\WINDOWS\\TEMP\\caf\xC3\xA9.tmp\r\n"
                             "->Removed 1 item, 5 bytes\r\n->Cancelled<-\r\n");
    EXPECT_TRUE(w.files.FileExists(std::string(kTemp) + "\\sub\\b.tmp"));
    EXPECT_TRUE(w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a").has_value());
}

TEST(CliRunner, CleanWithAnOutFolderThatIsMissingRemovesNothing) {
    World w;
    SeedWindowsTraces(w);
    EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "temp", "/out", "C:\\nowhere\\log.txt"}),
              kExitOutputFailed);
    EXPECT_TRUE(w.files.FileExists(std::string(kTemp) + "\\caf\xC3\xA9.tmp"));
    EXPECT_NE(w.console.err.find("does not exist"), std::string::npos);
}

TEST(CliRunner, CleanLogThatCannotBeWrittenGoesToStandardOutputInstead) {
    World w;
    SeedWindowsTraces(w);
    w.files.AddFolder("C:\\logs");
    // The folder exists, so the check before the clean passes and the failure comes only when the
    // finished log is saved. By then the entries are gone.
    w.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, platform::kErrorAccessDenied);
    EXPECT_EQ(w.Run({"/clean", "windows", "/tasks", "run", "/out", "C:\\logs\\clean.txt"}),
              kExitOutputFailed);
    // The log is the only record of what was removed, so it is printed when its file fails; the
    // exit code still reports the failure.
    EXPECT_NE(w.console.out.find("-->notepad\\1\r\n"), std::string::npos);
    EXPECT_NE(w.console.err.find("(error 5)"), std::string::npos);
}

// Seeds one entry for each kind of source, then checks twice: first the order and the source
// names, then the items against a scan made directly.
TEST(CliRunner, StartupRowsCarryTheirSourceAndAreTheManagersRows) {
    World w;
    w.registry.SeedString(kHkeyCurrentUser, kRun, "Mine", "mine.exe");
    w.registry.SeedString(kHkeyLocalMachine, kRun, "Theirs", "theirs.exe");
    w.registry.SeedString(kHkeyLocalMachine,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\RunServices", "Svc",
                          "svc.exe");
    w.ini.WriteString("C:\\WINDOWS\\win.ini", "windows", "run", "old.exe");
    // Both Startup folders are known but only the shared one has a shortcut, so the source text
    // must tell which of the two it came from.
    w.shell.SetSpecialFolder(platform::Shell::kCsidlStartup, "C:\\Start\\Me");
    w.shell.SetSpecialFolder(platform::Shell::kCsidlCommonStartup, "C:\\Start\\All");
    w.shell.AddShortcut("C:\\Start\\All\\Tray.lnk", "C:\\tray.exe");
    // An entry that was switched off: it is in no Run key, only in the saved records, and must
    // still be listed, after the active ones.
    const startup::StartupItem gone{"Gone", "Disabled", "Registry(User Run)", "Current User",
                                    "Current User logs On", "gone.exe"};
    // The braces make a view of one item from its address and the count 1.
    w.files.AddFile("C:\\WINDOWS\\SaveProf.pro", startup::FormatRecords({&gone, 1}));

    ASSERT_EQ(w.Run({"/list", "startup", "/format", "json"}), kExitOk) << w.console.err;
    const json rows = json::parse(w.console.out);
    std::vector<std::pair<std::string, std::string>> got;
    for (const json& row : rows) {
        got.emplace_back(row["taskName"], row["source"]);
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Mine", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {"Theirs", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {"Svc", "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\RunServices"},
        {"Win.ini Run", "win.ini run"},
        {"Tray", "Startup folder (all users)"},
        {"Gone", "Disabled entries (SaveProf.pro)"},
    };
    EXPECT_EQ(got, expected);
    // The location is the shortcut's target, not the path of the .lnk file.
    EXPECT_EQ(rows[4]["location"], "C:\\tray.exe");
    EXPECT_EQ(rows[5]["status"], "Disabled");

    // The same six fields, row for row, as the startup manager's own scan gives.
    startup::StartupList list;
    // Filled by a scan over the same fakes, so any difference comes from ListStartup itself.
    startup::Snapshot snapshot;
    startup::StartupScan(startup::StartupPorts{w.registry, w.files, w.ini, w.shell, w.language},
                         list)
        .FullScan(snapshot);
    const StartupRows listed =
        ListStartup(startup::StartupPorts{w.registry, w.files, w.ini, w.shell, w.language});
    // Ends the test on different lengths, because the loop uses one index for both lists.
    ASSERT_EQ(listed.rows.size(), list.Count());
    for (std::size_t i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(listed.rows[i].item, list.Row(i).item) << i;
    }
}

// Losing one source does not lose the list: the entries that were found are still printed, while
// the message and the exit code say that something is absent.
TEST(CliRunner, StartupListWhoseDisabledEntriesCannotBeReadIsIncomplete) {
    World w;
    w.registry.SeedString(kHkeyCurrentUser, kRun, "Mine", "mine.exe");
    w.files.AddFile("C:\\WINDOWS\\SaveProf.pro", "x\r\n");
    w.files.HoldOpen("C:\\WINDOWS\\SaveProf.pro");
    EXPECT_EQ(w.Run({"/list", "startup", "/format", "csv"}), kExitIncomplete);
    EXPECT_NE(w.console.out.find("Mine,Enabled"), std::string::npos);
    EXPECT_NE(w.console.err.find("SaveProf.pro) could not be read (error 32)"), std::string::npos);
}

}  // namespace
}  // namespace vorlane::cli

namespace vorlane::cli {
namespace {

// The command line's registry goes through the journal, as the program's does.
struct JournaledWorld {
    // Only Roaming is made here. The folders below it are left for the journal to create, and
    // NoBackupNoChange relies on that by making folder creation fail.
    JournaledWorld() { w.files.AddFolder("C:\\Users\\ann\\AppData\\Roaming"); }
    // Calls RunCommandLine with the services below, so that commands reach the registry through
    // the journal. Both texts are cleared first because one test makes several calls and parses
    // each output alone.
    int Run(std::vector<std::string> args) {
        w.console.out.clear();
        w.console.err.clear();
        return RunCommandLine(args, CliPorts{services, w.console});
    }

    // Members are built in the order of declaration, and each of the next three takes references
    // to those above it: journal to w, journaled to w.registry and journal, services to journaled.
    // Changing the order would hand out references to objects not yet built.
    World w;
    journal::Journal journal{w.files, w.clock, "C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal"};
    // Wraps the fake registry. The tests seed and inspect w.registry directly, which shows what
    // really changed underneath the journal.
    journal::JournaledRegistry journaled{w.registry, journal};
    ui::Services services{journaled, w.files,   w.ini,     w.shell, w.processes, w.settings,
                          w.clock,   w.session, w.browser, w.codec, w.language};
};

TEST(CliRunner, ACleanIsJournaledAndItsRunPutsTheRegistryBack) {
    JournaledWorld j;
    SeedWindowsTraces(j.w);
    EXPECT_EQ(j.Run({"/clean", "windows", "/tasks", "run"}), kExitOk) << j.w.console.err;
    EXPECT_FALSE(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a").has_value());

    ASSERT_EQ(j.Run({"/journal", "list", "/format", "json"}), kExitOk);
    const json runs = json::parse(j.w.console.out);
    ASSERT_EQ(runs.size(), 1u);
    // The run's name joins the fake clock's time and the tool's name, so the restore commands
    // below can spell it out.
    EXPECT_EQ(runs[0]["run"], "20261215-160405-windows-cleaner");
    EXPECT_EQ(runs[0]["tool"], "windows-cleaner");
    EXPECT_EQ(runs[0]["when"], "2026-12-15 16:04:05");
    // The values a, b and MRUList. The journal counts each deleted value, MRUList too, although
    // the cleaner's own totals leave it out.
    EXPECT_EQ(runs[0]["changes"], "3");

    // A preview says what it would write, and writes nothing.
    ASSERT_EQ(j.Run({"/journal", "restore", "20261215-160405-windows-cleaner", "/preview",
                     "/format", "csv"}),
              kExitOk)
        << j.w.console.err;
    EXPECT_NE(j.w.console.out.find(
                  "set HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                  "RunMRU\\a (REG_SZ)"),
              std::string::npos)
        << j.w.console.out;
    EXPECT_FALSE(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a").has_value());

    ASSERT_EQ(j.Run({"/journal", "restore", "20261215-160405-windows-cleaner"}), kExitOk)
        << j.w.console.err;
    // The explicit length keeps the closing nul, which the bare literal would drop: nine
    // characters and the nul make 10 bytes. The stored bytes must come back exactly, not just the
    // readable text.
    EXPECT_EQ(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a"), std::string("notepad\\1\0", 10));
    EXPECT_EQ(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "b"), std::string("cmd\\1\0", 6));
    EXPECT_EQ(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "MRUList"), std::string("ab\0", 3));

    // The restore is a run of its own, so it can be undone too; an unknown run is refused.
    ASSERT_EQ(j.Run({"/journal", "list", "/format", "json"}), kExitOk);
    // The clean and the restore. The restore's preview added no run, or there would be three.
    EXPECT_EQ(json::parse(j.w.console.out).size(), 2u);
    EXPECT_EQ(j.Run({"/journal", "restore", "20200101-000000-nothing"}), kExitBadCommandLine);
    EXPECT_EQ(j.w.console.err,
              "vorlane: no run \"20200101-000000-nothing\" in the journal (see /journal list)\r\n");
}

TEST(CliRunner, NoBackupNoChange) {
    JournaledWorld j;
    SeedWindowsTraces(j.w);
    // With no folder for the backup, the deletions have to be held back; the clean then ends as
    // incomplete instead of going on without a way to undo it.
    j.w.files.FailOperation(fakes::FakeFiles::Op::kCreateFolder, platform::kErrorAccessDenied);
    EXPECT_EQ(j.Run({"/clean", "windows", "/tasks", "run", "/format", "json"}), kExitIncomplete);
    const json document = json::parse(j.w.console.out);
    EXPECT_NE(std::find(document["rows"].begin(), document["rows"].end(),
                        "->Not cleaned: registry entries whose backup could not be written in "
                        "C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal (they were left as "
                        "they were)"),
              document["rows"].end())
        << document["rows"].dump();
    // No row claims an entry that stayed.
    EXPECT_EQ(std::find(document["rows"].begin(), document["rows"].end(), "-->notepad\\1"),
              document["rows"].end());
    // Read from the registry below the journal, so these bytes prove that the values were left
    // alone and not deleted and written again with other content.
    EXPECT_EQ(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "a"), std::string("notepad\\1\0", 10));
    EXPECT_EQ(j.w.registry.ValueBytes(kHkeyCurrentUser, kRunMru, "MRUList"), std::string("ab\0", 3));
}

}  // namespace
}  // namespace vorlane::cli
