/*
 * Checks what a purge removes, what it leaves and which rows it writes, on a fake file system. A
 * test builds a tree, hands FolderPurge the files and a guard, and calls Clear with a CleanRun,
 * which carries the mode, the cancel state and the totals and writes into a CleanLog. The root is
 * judged before anything is touched: a refused one gives a single row and leaves the tree as it
 * was. The tests then cover the rules of the walk below an accepted root, the match between
 * preview and Clean, cancelling, and the guard itself, both as a check on path text and as built
 * from the shell's folders.
 */
#include "cleaners/folder_purge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_files.h"
#include "fakes/fake_shell.h"

namespace vorlane::cleaners {
namespace {

using platform::kFileAttributeArchive;
using platform::kFileAttributeHidden;
using platform::kFileAttributeReadOnly;
using platform::kFileAttributeSystem;

// Its parent is not listed in the guard, which lets the tests ask for a folder that merely holds a
// protected one.
constexpr const char* kProfile = "C:\\Documents and Settings\\ann";

// Protected folders are refused themselves, and so is a folder that holds one, yet a folder below
// them may be purged: C:\WINDOWS\TEMP passes although C:\WINDOWS does not. Closed folders are
// refused together with what lies beneath them. The guard is returned by value, so a test can add
// to its own copy.
PurgeGuard TestGuard() {
    PurgeGuard guard;
    guard.protectedFolders = {"C:\\WINDOWS", kProfile};
    guard.closedFolders = {"C:\\Program Files", "C:\\Program Files (x86)"};
    guard.windowsFolder = "C:\\WINDOWS";
    return guard;
}

std::vector<std::string> Rows(const CleanLog& log) {
    return log.Rows();
}

// The rows of files gone, without the rows that say why something was left.
std::vector<std::string> Removals(const CleanLog& log) {
    std::vector<std::string> rows;
    for (const std::string& row : log.Rows()) {
        // A backward search from position 0 can match only at the very start, so this is a prefix
        // test. Rows giving a reason open with a bracket and do not pass.
        if (row.rfind("-->", 0) == 0) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool StartsWith(const std::string& text, std::string_view start) {
    return text.rfind(start, 0) == 0;
}

TEST(FolderPurge, EmptiesATreeDepthFirstLoggingOnlyWhatIsGone) {
    // The same folder with and without its closing backslash, and in lower case with forward
    // slashes.
    for (const char* given : {"C:\\T", "C:\\T\\", "c:/t/"}) {
        SCOPED_TRACE(given);
        fakes::FakeFiles files;
        files.AddFile("C:\\T\\a.txt", "12345");
        files.AddFile("C:\\T\\ro.txt", "x", kFileAttributeReadOnly);
        files.AddFile("C:\\T\\hidden.txt", "x", kFileAttributeHidden);
        files.AddFile("C:\\T\\S1\\b.txt", "x");
        files.AddFile("C:\\T\\S1\\D\\c.txt", "x");
        // This one system file keeps three levels of folders in place, since a folder goes only
        // once it is empty.
        files.AddFile("C:\\T\\S1\\D\\E\\sys.dat", "x", kFileAttributeSystem);
        files.AddFile("C:\\T\\S2\\d.txt", "x");
        files.AddFile("C:\\T\\S3\\busy.txt", "x");
        // Two nested folders without a file: both are removed, and neither gets a row.
        files.AddFolder("C:\\T\\S4\\Empty");
        files.HoldOpen("C:\\T\\S3\\busy.txt");
        CleanLog log;
        CleanRun run(log);
        FolderPurge purge(files, TestGuard());

        EXPECT_EQ(purge.Clear(given, run), PurgeOutcome::kDone);

        // Rows show the normalised root: slashes are turned and the last one is dropped, but the
        // letter case stays as given.
        const std::string root = given[0] == 'c' ? "c:\\t" : "C:\\T";
        // A folder's own files come before those of its subfolders. The hidden, the system and the
        // held-open file have no row, because they are still there.
        EXPECT_EQ(Rows(log), (std::vector<std::string>{
                                 "-->" + root + "\\a.txt", "-->" + root + "\\ro.txt",
                                 "-->" + root + "\\S1\\b.txt", "-->" + root + "\\S1\\D\\c.txt",
                                 "-->" + root + "\\S2\\d.txt"}));
        EXPECT_EQ(run.RemovedCount(), 5u);
        // a.txt holds 5 bytes and the other four files gone hold 1 each: 5 + 4 = 9.
        EXPECT_EQ(run.RemovedBytes(), 9u);
        // The root itself stays; only what is below it may go.
        EXPECT_TRUE(files.FolderExists("C:\\T"));
        EXPECT_TRUE(files.FileExists("C:\\T\\hidden.txt"));
        EXPECT_TRUE(files.FileExists("C:\\T\\S1\\D\\E\\sys.dat"));  // keeps S1, D and E
        EXPECT_FALSE(files.FolderExists("C:\\T\\S2"));
        EXPECT_TRUE(files.FileExists("C:\\T\\S3\\busy.txt"));
        EXPECT_FALSE(files.FolderExists("C:\\T\\S4"));
    }
}

// Each row: what the folder or the registry held when users lost files to a cleaner, the folder
// the purge was given, and what must still be there afterwards.
struct SafetyCase {
    const char* name;
    // Fills a file system that belongs to this case alone.
    std::function<void(fakes::FakeFiles&)> setUp;
    std::string root;
    PurgeOutcome outcome;
    std::vector<std::string> survivors;
    // Removal rows only; the row of a refusal is checked separately in the loop.
    std::vector<std::string> rows;
};

TEST(FolderPurge, NeverReachesOutsideTheTreeItWasGiven) {
    const std::string profileFile = std::string(kProfile) + "\\My Documents\\thesis.doc";
    const SafetyCase kCases[] = {
        {"a junction to the profile inside the temporary folder",
         [&](fakes::FakeFiles& f) {
             f.AddFile(profileFile, "x");
             f.AddFile("C:\\T\\old.tmp", "x");
             // The link is listed among the survivors too: the walk neither follows nor removes
             // it, and the purge still counts as done.
             f.AddLink("C:\\T\\Profile", kProfile, true);
         },
         "C:\\T",
         PurgeOutcome::kDone,
         {profileFile, "C:\\T\\Profile"},
         {"-->C:\\T\\old.tmp"}},
        {"a symbolic link to the Windows folder deep in the tree",
         [](fakes::FakeFiles& f) {
             // The link sits two folders down, so looking for links at the root alone would not be
             // enough.
             f.AddFile("C:\\WINDOWS\\system.ini", "x");
             f.AddLink("C:\\T\\a\\b\\win", "C:\\WINDOWS", true);
         },
         "C:\\T",
         PurgeOutcome::kDone,
         {"C:\\WINDOWS\\system.ini"},
         {}},
        {"a file link to a read-only system file: the link goes, the target stays as it was",
         [](fakes::FakeFiles& f) {
             f.AddFile("C:\\WINDOWS\\win.ini", "x", kFileAttributeReadOnly);
             // A link to a file is removed as an entry of its own, with a row, while a link to a
             // folder is left in place.
             f.AddLink("C:\\T\\win.ini", "C:\\WINDOWS\\win.ini", false);
         },
         "C:\\T",
         PurgeOutcome::kDone,
         {"C:\\WINDOWS\\win.ini"},
         {"-->C:\\T\\win.ini"}},
        {"a drive root in the Shell Folders value",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\boot.ini", "x"); },
         "C:\\",
         PurgeOutcome::kRefused,
         {"C:\\boot.ini"},
         {}},
        {"a drive root without its backslash",
         [](fakes::FakeFiles& f) { f.AddFile("D:\\x", "x"); },
         "D:",
         PurgeOutcome::kRefused,
         {"D:\\x"},
         {}},
        {"a share root",
         [](fakes::FakeFiles&) {},
         "\\\\server\\share\\",
         PurgeOutcome::kRefused,
         {},
         {}},
        {"the Windows folder in another case and spelling",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\WINDOWS\\a.dll", "x"); },
         "c:/windows/.",
         PurgeOutcome::kRefused,
         {"C:\\WINDOWS\\a.dll"},
         {}},
        {"the Windows folder with a trailing dot",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\WINDOWS\\a.dll", "x"); },
         "C:\\WINDOWS.",
         PurgeOutcome::kRefused,
         {"C:\\WINDOWS\\a.dll"},
         {}},
        {"the profile folder itself",
         [&](fakes::FakeFiles& f) { f.AddFile(profileFile, "x"); },
         kProfile,
         PurgeOutcome::kRefused,
         {profileFile},
         {}},
        {"a folder that holds the profile",
         [&](fakes::FakeFiles& f) { f.AddFile(profileFile, "x"); },
         "C:\\Documents and Settings",
         PurgeOutcome::kRefused,
         {profileFile},
         {}},
        {"Program Files through a long-path prefix",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\Program Files\\App\\app.exe", "x"); },
         "\\\\?\\C:\\Program Files",
         PurgeOutcome::kRefused,
         {"C:\\Program Files\\App\\app.exe"},
         {}},
        {"a path that climbs out with ..",
         [&](fakes::FakeFiles& f) {
             f.AddFile(profileFile, "x");
             // Makes the way through C:\T exist, so the refusal comes from the .. part and not
             // from a missing folder, which would give kMissing.
             f.AddFolder("C:\\T");
         },
         "C:\\T\\..\\Documents and Settings\\ann\\My Documents",
         PurgeOutcome::kRefused,
         {profileFile},
         {}},
        {"a relative path",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\T\\a", "x"); },
         "T",
         PurgeOutcome::kRefused,
         {"C:\\T\\a"},
         {}},
        {"a drive-relative path",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\T\\a", "x"); },
         "C:T",
         PurgeOutcome::kRefused,
         {"C:\\T\\a"},
         {}},
        {"a purge root that is itself a junction to the profile",
         [&](fakes::FakeFiles& f) {
             f.AddFile(profileFile, "x");
             // The text C:\Cache matches no guarded folder; the refusal has to come from finding
             // the link.
             f.AddLink("C:\\Cache", kProfile, true);
         },
         "C:\\Cache",
         PurgeOutcome::kRefused,
         {profileFile},
         {}},
        {"the profile behind a junction on the way (the root itself is no link)",
         [&](fakes::FakeFiles& f) {
             f.AddFile(profileFile, "x");
             f.AddLink("C:\\T\\users", "C:\\Documents and Settings", true);
         },
         "C:\\T\\users\\ann",
         PurgeOutcome::kRefused,
         {profileFile},
         {}},
        {"a drive's administrative share onto the Windows folder",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\WINDOWS\\a.dll", "x"); },
         "\\\\localhost\\C$\\WINDOWS",
         PurgeOutcome::kRefused,
         {"C:\\WINDOWS\\a.dll"},
         {}},
        {"a drive's administrative share onto the drive root",
         [](fakes::FakeFiles&) {},
         "\\\\localhost\\d$\\",
         PurgeOutcome::kRefused,
         {},
         {}},
        {"a folder that does not exist",
         [](fakes::FakeFiles&) {},
         "C:\\Nowhere",
         PurgeOutcome::kMissing,
         {},
         {}},
        {"a file given as the folder",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\T\\a", "x"); },
         "C:\\T\\a",
         PurgeOutcome::kMissing,
         {"C:\\T\\a"},
         {}},
        {"a folder that cannot be entered",
         [](fakes::FakeFiles& f) {
             f.AddFile("C:\\T\\a", "x");
             // The folder exists but cannot be listed, which gives the same outcome as a folder
             // that is not there.
             f.FailOperation(fakes::FakeFiles::Op::kList, 5);
         },
         "C:\\T",
         PurgeOutcome::kMissing,
         {"C:\\T\\a"},
         {}},
        {"an empty path (a missing Shell Folders value)",
         [](fakes::FakeFiles& f) { f.AddFile("C:\\T\\a", "x"); },
         "",
         PurgeOutcome::kNothingToDo,
         {"C:\\T\\a"},
         {}},
    };
    for (const SafetyCase& c : kCases) {
        SCOPED_TRACE(c.name);
        fakes::FakeFiles files;
        c.setUp(files);
        CleanLog log;
        CleanRun run(log);
        FolderPurge purge(files, TestGuard());
        EXPECT_EQ(purge.Clear(c.root, run), c.outcome);
        for (const std::string& survivor : c.survivors) {
            // Survivors may be files or folder links, so the test asks for attributes, which does
            // not depend on the kind of entry.
            EXPECT_NE(files.Attributes(survivor), platform::kInvalidFileAttributes) << survivor;
        }
        EXPECT_EQ(Removals(log), c.rows);
        // A refusal writes exactly one row, the one with the reason, so no removal row can stand
        // beside it.
        if (c.outcome == PurgeOutcome::kRefused) {
            ASSERT_EQ(log.Rows().size(), 1u);
            EXPECT_TRUE(StartsWith(log.Rows()[0], "[refused] ")) << log.Rows()[0];
        }
    }
    // The read-only target of the file link keeps its attribute.
    fakes::FakeFiles files;
    files.AddFile("C:\\WINDOWS\\win.ini", "x", kFileAttributeReadOnly);
    files.AddLink("C:\\T\\win.ini", "C:\\WINDOWS\\win.ini", false);
    CleanLog log;
    CleanRun run(log);
    // The table only asks whether the target still exists. Clearing its read-only attribute
    // through the link would go unnoticed there, so the attribute itself is compared here.
    FolderPurge(files, TestGuard()).Clear("C:\\T", run);
    EXPECT_EQ(files.Attributes("C:\\WINDOWS\\win.ini"), kFileAttributeReadOnly);
}

// A root given in short 8.3 form is spelt out before the guard looks at it.
TEST(FolderPurge, AShortNameOfAProtectedFolderIsRefused) {
    const std::string profileFile = std::string(kProfile) + "\\My Documents\\thesis.doc";
    // The guard holds long names, so "PROGRA~1" compared as plain text would match none of them.
    // Each root must be judged by the folder it spells out to.
    const struct {
        const char* root;
        PurgeOutcome outcome;
    } kCases[] = {
        {"C:\\PROGRA~1", PurgeOutcome::kRefused},
        {"c:\\progra~1\\", PurgeOutcome::kRefused},
        {"C:\\PROGRA~2", PurgeOutcome::kRefused},
        {"C:\\DOCUME~1", PurgeOutcome::kRefused},         // holds the profile
        {"C:\\DOCUME~1\\ann", PurgeOutcome::kRefused},  // the profile
        {"C:\\Documents and Settings\\ANNSHO~1", PurgeOutcome::kRefused},
        {"C:\\WINDOWS\\TEMP\\LONGNA~1", PurgeOutcome::kDone},  // a plain folder, purged
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.root);
        fakes::FakeFiles files;
        files.AddFile("C:\\Program Files\\App\\app.exe", "x");
        files.AddFile("C:\\Program Files (x86)\\App\\app.exe", "x");
        files.AddFile(profileFile, "x");
        // Two steps lead from ANNSHO~1 to the profile: the short name stands for "ann short", and
        // that folder is a link to the profile.
        files.AddLink("C:\\Documents and Settings\\ann short", kProfile, true);
        // A short name alone is no ground for refusal: LONGNA~1 spells out to a folder below a
        // protected one, and is purged.
        files.AddFile("C:\\WINDOWS\\TEMP\\Long Name\\t.tmp", "x");
        files.AddShortName("C:\\Program Files", "PROGRA~1");
        files.AddShortName("C:\\Program Files (x86)", "PROGRA~2");
        files.AddShortName("C:\\Documents and Settings", "DOCUME~1");
        files.AddShortName("C:\\Documents and Settings\\ann short", "ANNSHO~1");
        files.AddShortName("C:\\WINDOWS\\TEMP\\Long Name", "LONGNA~1");
        const std::string before = files.Describe();
        CleanLog log;
        CleanRun run(log);
        EXPECT_EQ(FolderPurge(files, TestGuard()).Clear(c.root, run), c.outcome);
        if (c.outcome == PurgeOutcome::kRefused) {
            // The whole description is compared, so a refusal cannot have changed any other part
            // of the tree either.
            EXPECT_EQ(files.Describe(), before);
            ASSERT_EQ(log.Rows().size(), 1u);
            EXPECT_TRUE(StartsWith(log.Rows()[0], "[refused] ")) << log.Rows()[0];
        } else {
            EXPECT_FALSE(files.FileExists("C:\\WINDOWS\\TEMP\\Long Name\\t.tmp"));
        }
    }
}

// A preview walks what Clean walks, under the same rules, and writes the same rows; it changes
// nothing, and the Clean that follows still finds everything to do.
TEST(FolderPurge, APreviewWritesTheRowsOfTheCleanThatFollowsAndChangesNothing) {
    fakes::FakeFiles files;
    files.AddFile("C:\\T\\a.txt", "12345");
    files.AddFile("C:\\T\\ro.txt", "xy", kFileAttributeReadOnly);
    files.AddFile("C:\\T\\hidden.txt", "x", kFileAttributeHidden);
    files.AddFile("C:\\T\\S1\\b.txt", "x");
    files.AddFile("C:\\T\\S1\\D\\c.txt", "x");
    files.AddFile("C:\\T\\S3\\busy.txt", "x");
    files.AddFolder("C:\\T\\S4\\Empty");
    files.AddFile("C:\\WINDOWS\\win.ini", "x", kFileAttributeReadOnly);
    files.AddLink("C:\\T\\win.ini", "C:\\WINDOWS\\win.ini", false);
    files.AddLink("C:\\T\\win", "C:\\WINDOWS", true);
    files.AddFolder("C:\\T\\sealed");
    // An empty read-only folder. Preparing it is itself a SetAttributes call, which is why the
    // counts below are measured against a starting value and not against zero.
    files.SetAttributes("C:\\T\\sealed", kFileAttributeReadOnly);
    files.HoldOpen("C:\\T\\S3\\busy.txt");
    const std::string before = files.Describe();
    const auto kChanges = {fakes::FakeFiles::Op::kSetAttributes, fakes::FakeFiles::Op::kRemoveFile,
                           fakes::FakeFiles::Op::kRemoveFolder};
    std::vector<std::size_t> callsBefore;
    for (const auto op : kChanges) {
        callsBefore.push_back(files.Calls(op));
    }

    CleanLog previewLog;
    // The empty second argument is the callback for each turn, not needed here. The mode comes
    // third; a run built without it, like the one further down, cleans.
    CleanRun preview(previewLog, {}, RunMode::kPreview);
    EXPECT_EQ(FolderPurge(files, TestGuard()).Clear("C:\\T", preview), PurgeOutcome::kDone);
    EXPECT_EQ(files.Describe(), before);
    // Steps through callsBefore in the order of kChanges, the same order in which it was filled.
    std::size_t i = 0;
    for (const auto op : kChanges) {
        EXPECT_EQ(files.Calls(op), callsBefore[i++]) << static_cast<int>(op);
    }

    CleanLog cleanLog;
    CleanRun clean(cleanLog);
    EXPECT_EQ(FolderPurge(files, TestGuard()).Clear("C:\\T", clean), PurgeOutcome::kDone);
    EXPECT_EQ(Rows(previewLog), Rows(cleanLog));
    EXPECT_EQ(Rows(cleanLog).size(), 5u);  // a, ro, the file link, b, c
    EXPECT_EQ(preview.RemovedCount(), clean.RemovedCount());
    EXPECT_EQ(preview.RemovedBytes(), clean.RemovedBytes());
    // a, ro, b and c give 5 + 2 + 1 + 1 = 9. The file link counts as an item but adds no bytes,
    // not even those of its target.
    EXPECT_EQ(clean.RemovedBytes(), 9u);
    // Shows that the preview left real work behind; otherwise equal rows would prove little.
    EXPECT_NE(files.Describe(), before);
    EXPECT_FALSE(files.FolderExists("C:\\T\\sealed"));  // read-only, cleared, then removed
    EXPECT_TRUE(files.FileExists("C:\\T\\S3\\busy.txt"));
}

TEST(FolderPurge, ATreeDeeperThanAnyCallStackIsEmptied) {
    fakes::FakeFiles files;
    std::string path = "C:\\T";
    // Each level adds two characters, so the path is 4 + 400 * 2 = 804 long before the file name,
    // far beyond the classic Windows limit of 260.
    for (int level = 0; level < 400; ++level) {
        path += "\\d";
    }
    files.AddFile(path + "\\deep.txt", "x");
    CleanLog log;
    CleanRun run(log);
    EXPECT_EQ(FolderPurge(files, TestGuard()).Clear("C:\\T", run), PurgeOutcome::kDone);
    EXPECT_EQ(Rows(log), std::vector<std::string>{"-->" + path + "\\deep.txt"});
    // The topmost d can go only after the 399 below it, so this one check covers the whole chain.
    EXPECT_FALSE(files.FolderExists("C:\\T\\d"));
    EXPECT_TRUE(files.FolderExists("C:\\T"));
}

TEST(FolderPurge, CancelStopsBetweenTwoFilesAndEveryFileGoneHasItsRow) {
    fakes::FakeFiles files;
    for (int i = 0; i < 10; ++i) {
        files.AddFile("C:\\T\\S\\f" + std::to_string(i), "x");
    }
    CleanLog log;
    int turns = 0;
    // The callback needs the run, but the run takes the callback when it is built, so a pointer
    // joins the two. It must be set before the fourth turn, or the callback would go through a
    // null pointer.
    CleanRun* self = nullptr;
    CleanRun run(log, [&] {
        if (++turns == 4) {
            self->Cancel();
        }
    });
    self = &run;
    EXPECT_EQ(FolderPurge(files, TestGuard()).Clear("C:\\T", run), PurgeOutcome::kCancelled);
    std::size_t gone = 0;
    for (int i = 0; i < 10; ++i) {
        gone += files.FileExists("C:\\T\\S\\f" + std::to_string(i)) ? 0 : 1;
    }
    EXPECT_GT(gone, 0u);
    EXPECT_LT(gone, 10u);
    // Clear writes one row per file gone and no closing row, neither a count nor a word about the
    // cancelling.
    EXPECT_EQ(log.Rows().size(), gone);
    // Files are left in it, so the folder has to stay as well.
    EXPECT_TRUE(files.FolderExists("C:\\T\\S"));
}

TEST(FolderPurge, TempPurgesTheTemporaryFolder) {
    fakes::FakeFiles files;
    files.AddFile("C:\\WINDOWS\\TEMP\\x.tmp", "x");
    CleanLog log;
    CleanRun run(log);
    // Takes no folder: the path is the one the file system names as temporary. It lies below the
    // protected C:\WINDOWS, which bars that folder itself but not this one.
    FolderPurge(files, TestGuard()).ClearTemp(run);
    EXPECT_EQ(Rows(log), std::vector<std::string>{"-->C:\\WINDOWS\\TEMP\\x.tmp"});
}

// The guard of a machine with two profiles, a program run from inside the temporary folder,
// and its administrative shares. Rows hold the folder given and whether it may be purged.
TEST(FolderPurge, GuardKeepsEveryProtectedFolderInEverySpelling) {
    PurgeGuard guard;
    // The ADMIN$ cases depend on this: \\host\ADMIN$\Temp is judged as C:\WINDOWS\Temp and passes,
    // while \\host\admin$\system32\drivers falls under the closed system32.
    guard.windowsFolder = "C:\\WINDOWS";
    // D:\Profiles is not listed, yet it is refused below because it holds D:\Profiles\bob.
    guard.protectedFolders = {"C:\\WINDOWS",     "C:\\ProgramData",  "C:\\Users",
                              "C:\\Users\\ann", "D:\\Profiles\\bob", "C:\\Users\\Public"};
    // The last entry lies inside the temporary folder. A closed folder bars itself and what is
    // beneath it but not its parent, so Temp may still be purged.
    guard.closedFolders = {"C:\\WINDOWS\\system32", "C:\\Program Files",
                           "C:\\Users\\ann\\Documents", "C:\\Users\\ann\\Downloads",
                           "C:\\Users\\ann\\OneDrive", "C:\\Users\\ann\\AppData\\Local\\Temp\\Tool"};
    // A drive share is read as that drive: \\host\C$\Users\ann\Documents\x is refused like its
    // local twin, while the Temp folder passes. PRINT$ and the root of an ordinary share are
    // refused, though no guard entry names them.
    const struct {
        const char* folder;
        bool purged;
    } kCases[] = {
        {"C:\\Users\\ann\\AppData\\Local\\Temp", true},  // holds the program: walked around
        {"C:\\WINDOWS\\Temp", true},
        {"C:\\ProgramData\\App\\Cache", true},
        {"C:\\", false},
        {"C:\\WINDOWS", false},
        {"C:\\ProgramData", false},
        {"C:\\Users", false},
        {"C:\\Users\\ann", false},
        {"c:\\users\\ANN\\", false},
        {"D:\\Profiles", false},  // holds another account's profile
        {"D:\\Profiles\\bob", false},
        {"C:\\Users\\Public", false},
        {"C:\\Users\\ann\\Documents", false},
        {"C:\\Users\\ann\\Documents\\Cache", false},
        {"C:\\Users\\ann\\Downloads\\x", false},
        {"C:\\Users\\ann\\OneDrive\\Temp", false},
        {"C:\\WINDOWS\\system32\\spool", false},
        {"C:\\Program Files\\App\\cache", false},
        {"C:\\Users\\ann\\AppData\\Local\\Temp\\Tool", false},
        {"C:\\Users\\ann\\AppData\\Local\\Temp\\Tool\\sub", false},
        {"\\\\?\\C:\\Users", false},
        {"\\\\host\\share", false},
        {"\\\\host\\C$", false},
        {"\\\\host\\c$\\Users", false},
        {"\\\\host\\C$\\Users\\ann\\Documents\\x", false},
        {"\\\\host\\C$\\Users\\ann\\AppData\\Local\\Temp", true},
        {"\\\\host\\ADMIN$", false},
        {"\\\\host\\admin$\\system32\\drivers", false},
        {"\\\\host\\ADMIN$\\Temp", true},
        {"\\\\host\\PRINT$", false},
        {"\\\\host\\print$\\x64", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.folder);
        std::string reason;
        // This check sees only the path text and the guard, not the file system, so links and
        // short names play no part in it. Here kDone means that the folder may be purged; nothing
        // is removed.
        EXPECT_EQ(CheckPurgeRoot(NormalisedFolder(c.folder), guard, &reason),
                  c.purged ? PurgeOutcome::kDone : PurgeOutcome::kRefused);
        // A reason is given exactly when the folder is refused.
        EXPECT_EQ(reason.empty(), c.purged) << reason;
    }
    // With this text set, even C:\WINDOWS\Temp is refused, which the table above lets through, and
    // the text is handed back unchanged as the reason.
    guard.incomplete = "the protected folders are not all known (Public)";
    std::string reason;
    EXPECT_EQ(CheckPurgeRoot("C:\\WINDOWS\\Temp", guard, &reason), PurgeOutcome::kRefused);
    EXPECT_EQ(reason, guard.incomplete);
}

// The guard as the shell names it: each folder it needs is there, and one the shell cannot name
// refuses every purge, with a row saying why.
TEST(FolderPurge, SystemGuardNamesEveryFolderOrRefusesEveryPurge) {
    fakes::FakeFiles files;
    fakes::FakeShell shell(files);
    const struct {
        int csidl;
        const char* path;
    } kSpecial[] = {
        {0x24, "C:\\WINDOWS"},          {0x25, "C:\\WINDOWS\\system32"},
        {0x26, "C:\\Program Files"},    {0x23, "C:\\ProgramData"},
        {0x28, "C:\\Users\\ann"},       {0x05, "C:\\Users\\ann\\Documents"},
        {0x10, "C:\\Users\\ann\\Desktop"}, {0x27, "C:\\Users\\ann\\Pictures"},
        {0x0d, "C:\\Users\\ann\\Music"},   {0x0e, "C:\\Users\\ann\\Videos"},
        {0x06, "C:\\Users\\ann\\Favorites"}, {0x0b, "C:\\Users\\ann\\Start Menu"},
    };
    for (const auto& folder : kSpecial) {
        files.AddFolder(folder.path);
        shell.SetSpecialFolder(folder.csidl, folder.path);
    }
    shell.SetKnownFolder(platform::Shell::KnownFolder::kUsers, "C:\\Users");
    shell.SetKnownFolder(platform::Shell::KnownFolder::kPublic, "C:\\Users\\Public");
    shell.SetKnownFolder(platform::Shell::KnownFolder::kDownloads, "C:\\Users\\ann\\Downloads");
    // The second profile is on another drive. Its parent E:\Home is named nowhere else, so its
    // refusal below rests on this entry.
    shell.SetProfileFolders({"C:\\Users\\ann", "E:\\Home\\bob"});
    files.AddFile("C:\\Users\\ann\\AppData\\Temp\\x.tmp", "x");

    const PurgeGuard guard = SystemPurgeGuard(files, shell);
    EXPECT_EQ(guard.incomplete, "");
    // E:\Home is refused as the holder of a profile. The paths ending in x do not exist and are
    // refused for the closed folder above them, so the check does not depend on the folder being
    // there.
    for (const char* folder : {"C:\\Users", "C:\\Users\\Public", "E:\\Home", "C:\\ProgramData",
                               "C:\\Users\\ann\\Downloads\\x", "C:\\Users\\ann\\Music\\x",
                               "C:\\Program Files\\Vorlane\\x"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(CheckPurgeRoot(folder, guard), PurgeOutcome::kRefused);
    }
    CleanLog log;
    CleanRun run(log);
    // Below the protected profile but in no closed folder, so the purge goes ahead. Without this
    // step, a guard that refuses everything would pass the checks above.
    EXPECT_EQ(FolderPurge(files, guard).Clear("C:\\Users\\ann\\AppData\\Temp", run),
              PurgeOutcome::kDone);
    EXPECT_EQ(Rows(log), std::vector<std::string>{"-->C:\\Users\\ann\\AppData\\Temp\\x.tmp"});

    // From here on the shell cannot name its special folders. The guard built earlier is a
    // finished value, so a new one has to be built to meet the failure.
    shell.FailSpecialFolders(5);
    files.AddFile("C:\\Users\\ann\\AppData\\Temp\\y.tmp", "x");
    const PurgeGuard broken = SystemPurgeGuard(files, shell);
    EXPECT_NE(broken.incomplete, "");
    CleanLog refusedLog;
    CleanRun refused(refusedLog);
    EXPECT_EQ(FolderPurge(files, broken).Clear("C:\\Users\\ann\\AppData\\Temp", refused),
              PurgeOutcome::kRefused);
    // The row is made of the mark, the folder, a colon and the guard's own reason.
    EXPECT_EQ(Rows(refusedLog),
              std::vector<std::string>{"[refused] C:\\Users\\ann\\AppData\\Temp: " +
                                       broken.incomplete});
    EXPECT_TRUE(files.FileExists("C:\\Users\\ann\\AppData\\Temp\\y.tmp"));
}

// What a walk leaves, each with the row it gets (or none), the same in a preview: a name that
// is not one plain name, a file with other hard links, one the user may not delete, and the
// program's own folder inside the tree. The first and the third make the purge partial.
TEST(FolderPurge, WalkLeavesWhatItMayNotTouchAndThePreviewSaysTheSame) {
    fakes::FakeFiles files;
    files.AddFile("C:\\T\\a.txt", "12");
    // Windows drops trailing dots from a name, so a path through this one could come out at
    // another folder. It is left alone together with what is in it.
    files.AddFile("C:\\T\\...\\inside.txt", "x");
    files.AddFile("C:\\T\\linked.txt", "x");
    // A count of 2 means that the same data also has another name. The file stays, without a row.
    files.SetLinkCount("C:\\T\\linked.txt", 2);
    files.AddFile("C:\\T\\denied.txt", "x");
    // The preview has to learn this without trying the deletion, or it would list a file that the
    // Clean then leaves.
    files.DenyDelete("C:\\T\\denied.txt");
    files.AddFile("C:\\T\\Tool\\vorlane.exe", "x");
    // The bytes are two full-width full stops, U+FF0E. They look like .. but form an ordinary
    // name, so the folder is entered, emptied and removed.
    files.AddFile("C:\\T\\\xEF\xBC\x8E\xEF\xBC\x8E\\b.txt", "x");
    // Stands one level above the tree, where a real .. would lead, and must survive.
    files.AddFile("C:\\acc.txt", "x");
    PurgeGuard guard = TestGuard();
    // The root holds this folder and may still be purged; the walk goes around it and writes a
    // [kept] row.
    guard.closedFolders.push_back("C:\\T\\Tool");
    const std::vector<std::string> expected = {
        "-->C:\\T\\a.txt",
        "[skipped] C:\\T\\...: not one plain name",
        "[kept] C:\\T\\Tool: a protected folder",
        "-->C:\\T\\\xEF\xBC\x8E\xEF\xBC\x8E\\b.txt",
    };
    // Both modes share one file system and the preview goes first, so equal rows in the Clean also
    // show that the preview took nothing away.
    for (const RunMode mode : {RunMode::kPreview, RunMode::kClean}) {
        SCOPED_TRACE(mode == RunMode::kPreview ? "preview" : "clean");
        CleanLog log;
        CleanRun run(log, {}, mode);
        EXPECT_EQ(FolderPurge(files, guard).Clear("C:\\T", run), PurgeOutcome::kPartly);
        EXPECT_EQ(Rows(log), expected);
    }
    for (const char* survivor : {"C:\\T\\...\\inside.txt", "C:\\T\\linked.txt",
                                 "C:\\T\\denied.txt", "C:\\T\\Tool\\vorlane.exe", "C:\\acc.txt"}) {
        EXPECT_NE(files.Attributes(survivor), platform::kInvalidFileAttributes) << survivor;
    }
    EXPECT_FALSE(files.FolderExists("C:\\T\\\xEF\xBC\x8E\xEF\xBC\x8E"));
    // Each walk over a folder must be closed again, also where entries were skipped or kept.
    EXPECT_EQ(files.WalksOpen(), 0u);
}

TEST(FolderPurge, TemporaryPathThatIsEmptyOrRelativeIsRefusedWithARow) {
    for (const char* temp : {"", "tmp\\", "C:tmp"}) {
        SCOPED_TRACE(temp);
        fakes::FakeFiles::Places places;
        places.tempPath = temp;
        fakes::FakeFiles files(places);
        // Where "tmp" would lead if it were taken from the root of drive C.
        files.AddFile("C:\\tmp\\keep.txt", "x");
        CleanLog log;
        CleanRun run(log);
        // An empty temporary path is refused with a row, whereas Clear given an empty path reports
        // kNothingToDo.
        EXPECT_EQ(FolderPurge(files, TestGuard()).ClearTemp(run), PurgeOutcome::kRefused);
        ASSERT_EQ(Rows(log).size(), 1u);
        EXPECT_TRUE(StartsWith(Rows(log)[0], "[refused] ")) << Rows(log)[0];
        EXPECT_TRUE(files.FileExists("C:\\tmp\\keep.txt"));
    }
}

TEST(FolderPurge, NormalisedFolderNamesWhatThePlatformWouldReach) {
    // An empty result stands for a path that is not accepted: relative or drive-relative, a server
    // without a share, or one with a . or .. part, which is not resolved. Otherwise slashes are
    // unified, doubled ones merged, dots and blanks at the end of a part dropped and the long-path
    // prefix taken off, while letter case is kept. So "C:\a.\b. ." gives C:\a\b.
    const struct {
        const char* in;
        const char* out;
    } kCases[] = {
        {"C:\\a\\b\\", "C:\\a\\b"},
        {"c:/a//b", "c:\\a\\b"},
        {"C:\\a.\\b. .", "C:\\a\\b"},
        {"\\\\?\\C:\\a", "C:\\a"},
        {"\\\\?\\UNC\\s\\h\\x", "\\\\s\\h\\x"},
        {"\\\\s\\h", "\\\\s\\h"},
        {"\\\\s", ""},
        {"C:\\a\\..\\b", ""},
        {"C:\\a\\.", ""},
        {"a\\b", ""},
        {"C:a", ""},
        {"\\a", ""},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(NormalisedFolder(c.in), c.out) << c.in;
    }
}

}  // namespace
}  // namespace vorlane::cleaners
