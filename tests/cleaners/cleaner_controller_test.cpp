/*
 * Drives the cleaner window's controller against a fake registry, file system, browser and view,
 * and checks the log rows, view events and leftover data it produces. A test seeds a World, asks
 * it for a controller of one cleaner kind, checks boxes, then starts Analyze or Clean and reads
 * the log afterwards. The whole run happens inside that one call, and the view's pump callback is
 * how a test acts in the middle of it, to cancel or to ask for closing. The World owns the fakes
 * the controller works on, so it is declared first and outlives it.
 */
#include "cleaners/cleaner_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cleaners/browser_fixture.h"
#include "cleaners/list_clearers.h"
#include "cleaners/registry_text.h"
#include "fakes/fake_browser.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_text_codec.h"

namespace vorlane::cleaners {
namespace {

using platform::kHkeyCurrentUser;

// Check, busy and saved calls go into one ordered list, so a test can compare their sequence. Log
// updates are only counted and progress is dropped, so the many updates of a run do not disturb
// that comparison.
class FakeView : public CleanerView {
public:
    std::vector<std::string> events;
    // Called on every pump, in the middle of a run; while it is empty, pumping does nothing.
    std::function<void()> onPump;
    std::optional<std::string> savePath;
    // One entry per ShowFound call: an empty outer list means the call never came, an empty entry
    // means it came with nothing found.
    std::vector<std::vector<FoundProfileRow>> found;
    int logUpdates = 0;
    bool closed = false;
    bool timer = false;

    void ShowChecked(int box, bool checked) override {
        events.push_back("check " + std::to_string(box) + (checked ? " on" : " off"));
    }
    void ShowFound(const std::vector<FoundProfileRow>& rows) override { found.push_back(rows); }
    void ShowBusy(bool busy) override { events.push_back(busy ? "busy" : "idle"); }
    void ShowLog(const CleanLog&) override { ++logUpdates; }
    void ShowProgress(std::string_view, std::uint64_t) override {}
    void PumpMessages() override {
        if (onPump) {
            onPump();
        }
    }
    std::optional<std::string> AskSavePath() override { return savePath; }
    void ShowLogSaved() override { events.push_back("saved"); }
    void SetBannerTimer(bool on) override { timer = on; }
    void Close() override { closed = true; }
};

struct World {
    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    fakes::FakeBrowser browser;
    fakes::FakeTextCodec codec;
    FakeView view;
    // Fake time, raised by 100 at each reading, so no two readings are equal: the first gives 100,
    // the second 200.
    std::uint64_t now = 0;
    // The clock lambda holds this World's address, so the World must stay in place while the
    // controller lives. The guard is left at its defaults, and the tests rely on the temporary
    // folder being purgeable under it.
    CleanerController Make(CleanerKind kind) {
        // Every tick is a turn for the view.
        return CleanerController(kind, CleanerPorts{registry, files, browser, PurgeGuard{}}, codec,
                                 view, [this] { return now += 100; });
    }
};

TEST(CleanerController, NoBoxCheckedGivesTheClosingRowsAlone) {
    World w;
    CleanerController c = w.Make(CleanerKind::kBrowser);
    c.OnLoad();
    c.OnClean();
    EXPECT_EQ(c.Log().Rows(),
              (std::vector<std::string>{"->Removed 0 items, 0 bytes", "->Completed<-"}));
    // The selection is a zero-based row index: with two rows, 1 is the last one, the completion
    // row.
    EXPECT_EQ(c.Log().Selected(), 1u);
    // Events are kept from the start, so "busy" at the front also shows that loading raised no
    // check event.
    EXPECT_EQ(w.view.events.front(), "busy");
    EXPECT_EQ(w.view.events.back(), "idle");
}

TEST(CleanerController, SelectAllRunsEveryTaskInItsOrderOnAnEmptySystem) {
    for (const auto kind : {CleanerKind::kBrowser, CleanerKind::kWindows}) {
        World w;
        CleanerController c = w.Make(kind);
        c.OnSelectAll();
        // The Browser Cleaner's browsers' items are boxes 4 to 8; the Windows Cleaner has four.
        const int boxes = kind == CleanerKind::kBrowser ? 9 : 4;
        EXPECT_EQ(c.BoxCount(), boxes);
        std::vector<std::string> shown;
        for (int box = 0; box < boxes; ++box) {
            shown.push_back("check " + std::to_string(box) + " on");
            EXPECT_TRUE(c.Checked(box)) << box;
        }
        // Compared before the run starts, while the list holds check events alone: one per box, in
        // box order.
        EXPECT_EQ(w.view.events, shown);
        c.OnClean();
        std::vector<std::string> expected;
        // A task with nothing to clean still writes its heading, so the log is the headings in
        // table order and the two closing rows: 9 + 2 = 11 for the Browser Cleaner, 4 + 2 = 6 for
        // the Windows Cleaner.
        for (const CleanerTaskInfo& task : AllCleanerTasks(kind)) {
            expected.emplace_back(task.heading);
        }
        expected.push_back("->Removed 0 items, 0 bytes");
        expected.push_back("->Completed<-");
        EXPECT_EQ(c.Log().Rows(), expected);
    }
    EXPECT_EQ(CleanerTasks(CleanerKind::kBrowser)[0].heading, "->Deleting History");
    EXPECT_EQ(CleanerTasks(CleanerKind::kBrowser)[1].caption, "Internet Temporary  Files");
    EXPECT_EQ(CleanerTasks(CleanerKind::kWindows)[2].heading, "->Deleting Typed Commands In Run");
}

TEST(CleanerController, CheckedTasksRunInOrderWithTheirRowsAndTheClosingCount) {
    World w;
    w.registry.SeedString(kHkeyCurrentUser, "Software\\Microsoft\\Search Assistant\\ACMru\\", "a",
                          "report");
    // A second search list, which the checked box must not touch: "other list" gets no row below.
    w.registry.SeedString(
        kHkeyCurrentUser,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Doc Find Spec MRU\\", "a",
        "other list");
    // The task learns the folder from this registry value, so the file in it is reached only by
    // way of the value.
    w.registry.SeedString(kHkeyCurrentUser, std::string(kShellFoldersKey), "Recent", "C:\\Recent");
    w.files.AddFile("C:\\Recent\\a.lnk", std::string(2048, 'x'));
    // Belongs to box 0, which stays unchecked, so it must survive the run.
    w.files.AddFile("C:\\WINDOWS\\TEMP\\t.tmp", "x");
    CleanerController c = w.Make(CleanerKind::kWindows);
    c.OnCheck(1, true);
    c.OnCheck(3, true);
    c.OnClean();
    // The two items are one file and one list value. The file's 2048 bytes show as 2048 / 1024 =
    // 2.0 KB.
    EXPECT_EQ(c.Log().Rows(),
              (std::vector<std::string>{"->Deleting Recent Documents", "-->C:\\Recent\\a.lnk",
                                        "->Deleting Searched Files", "-->report",
                                        "->Removed 2 items, 2.0 KB", "->Completed<-"}));
    EXPECT_TRUE(w.files.FileExists("C:\\WINDOWS\\TEMP\\t.tmp"));
    // The second run starts with an empty log.
    c.OnClean();
    EXPECT_EQ(c.Log().Rows().front(), "->Deleting Recent Documents");
    // Two headings and two closing rows, as the first run has removed both items. A log carried
    // over would hold 6 + 4 = 10 rows.
    EXPECT_EQ(c.Log().Rows().size(), 4u);
}

// Analyze runs every task of the window as a preview: the rows (and the closing count) are
// those of the Clean that follows, and no file, folder, registry value or browser store changes.
TEST(CleanerController, AnalyzeWritesTheRowsOfTheCleanThatFollowsAndRemovesNothing) {
    for (const auto kind : {CleanerKind::kBrowser, CleanerKind::kWindows}) {
        SCOPED_TRACE(kind == CleanerKind::kBrowser ? "browser" : "windows");
        World w;
        const std::string folders(kShellFoldersKey);
        const char* const kFolders[][2] = {{"History", "C:\\Hist"},
                                           {"Cache", "C:\\Cache"},
                                           {"Cookies", "C:\\Cookies"},
                                           {"Recent", "C:\\Recent"}};
        for (const auto& [value, folder] : kFolders) {
            w.registry.SeedString(kHkeyCurrentUser, folders, value, folder);
            w.files.AddFile(std::string(folder) + "\\sub\\one.dat", "12345");
            // Windows does not delete a read-only file until the attribute is cleared. A preview
            // must list the file without making that change, and the kSetAttributes count below
            // watches for it.
            w.files.AddFile(std::string(folder) + "\\ro.dat", "x", platform::kFileAttributeReadOnly);
        }
        w.files.AddFile("C:\\Hist\\busy.dat", "x");
        // A file held open cannot be removed, so the preview has to leave it out too, or the two
        // logs would differ.
        w.files.HoldOpen("C:\\Hist\\busy.dat");
        w.files.AddFile("C:\\WINDOWS\\TEMP\\t.tmp", "x");
        w.files.AddFile("C:\\WINDOWS\\TEMP\\h.tmp", "x", platform::kFileAttributeHidden);
        for (const std::string_view key :
             {FindListClearer("Run")->keys.front(), FindListClearer("SearchedWindows")->keys.front(),
              FindListClearer("SearchedBrowser")->keys.front(), kRecentDocsKey}) {
            w.registry.SeedString(kHkeyCurrentUser, key, "a", "first in " + std::string(key));
            w.registry.SeedString(kHkeyCurrentUser, key, "c", "third");
            // In such a list MRUList names the lettered values in order of use, here c and then a,
            // which is not their alphabetical order.
            w.registry.SeedString(kHkeyCurrentUser, key, "MRUList", "ca");
        }
        w.registry.SeedString(kHkeyCurrentUser, "Software\\Microsoft\\Internet Explorer\\TypedURLs\\",
                              "url2", "http://example.test/");
        w.browser.entries = {{"http://example.test/a"}, {"Cookie:ann@example.test/"}};
        const std::string filesBefore = w.files.Describe();

        CleanerController c = w.Make(kind);
        c.OnLoad();
        c.OnSelectAll();
        c.OnAnalyze();
        // Kept as a copy, since the Clean below starts the log afresh.
        const std::vector<std::string> preview = c.Log().Rows();
        EXPECT_EQ(w.files.Describe(), filesBefore);
        // Calls are counted as well, because a change made and then put back would leave the
        // description equal.
        EXPECT_EQ(w.files.Calls(fakes::FakeFiles::Op::kRemoveFile), 0u);
        EXPECT_EQ(w.files.Calls(fakes::FakeFiles::Op::kSetAttributes), 0u);
        EXPECT_EQ(w.files.Calls(fakes::FakeFiles::Op::kRemoveFolder), 0u);
        EXPECT_EQ(w.registry.Calls(fakes::FakeRegistry::Op::DeleteValue), 0u);
        EXPECT_EQ(w.registry.Calls(fakes::FakeRegistry::Op::SetValue), 0u);
        EXPECT_EQ(w.registry.Calls(fakes::FakeRegistry::Op::DeleteKey), 0u);
        EXPECT_EQ(w.browser.clearHistoryCalls, 0);
        EXPECT_TRUE(w.browser.deleted.empty());

        c.OnClean();
        EXPECT_EQ(preview, c.Log().Rows());
        EXPECT_NE(w.files.Describe(), filesBefore);  // the Clean did find work to do
        // For the Windows Cleaner four headings and two closing rows make 6, so more than 8 needs
        // at least three rows beyond them.
        EXPECT_GT(preview.size(), 8u);
    }
}

TEST(CleanerController, CancelStopsTheRunBetweenTwoFilesAndSaysSo) {
    World w;
    for (int i = 0; i < 50; ++i) {
        w.files.AddFile("C:\\WINDOWS\\TEMP\\f" + std::to_string(i) + ".tmp", "x");
    }
    CleanerController c = w.Make(CleanerKind::kWindows);
    int pumps = 0;
    // The callback refers to the controller, so it is set only once that exists. The sixth pump
    // falls within the temporary files, the first task in order, so no other heading is written.
    w.view.onPump = [&] {
        if (++pumps == 6) {
            c.OnCancel();
            c.OnClean();  // a second click during the run does nothing
        }
    };
    c.OnSelectAll();
    c.OnClean();
    const std::vector<std::string>& rows = c.Log().Rows();
    // Protects the index taken two from the end below.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows.back(), "->Cancelled<-");
    std::size_t gone = 0;
    for (int i = 0; i < 50; ++i) {
        gone += w.files.FileExists("C:\\WINDOWS\\TEMP\\f" + std::to_string(i) + ".tmp") ? 0 : 1;
    }
    // How many pumps one file takes is left open; the bounds only ask for a stop somewhere in the
    // middle.
    EXPECT_GT(gone, 0u);
    EXPECT_LT(gone, 50u);
    EXPECT_EQ(rows.size(), gone + 3);  // heading, a row per file gone, count, cancelled
    // Each file holds one byte, so the item count and the byte total are the same number.
    EXPECT_EQ(rows[rows.size() - 2], RemovedSummaryRow(gone, gone));
    EXPECT_FALSE(c.Busy());
}

TEST(CleanerController, ClosingDuringARunCancelsItAndClosesAfterwards) {
    World w;
    for (int i = 0; i < 20; ++i) {
        w.files.AddFile("C:\\WINDOWS\\TEMP\\f" + std::to_string(i), "x");
    }
    CleanerController c = w.Make(CleanerKind::kWindows);
    w.view.onPump = [&] {
        // A request made during a run is put off, and each further pump asks again and gets the
        // same answer. The view must still be open here, because the run goes on using it until it
        // returns.
        if (c.Busy()) {
            EXPECT_FALSE(c.OnCloseRequest());
            EXPECT_FALSE(w.view.closed);
        }
    };
    c.OnCheck(0, true);
    c.OnClean();
    EXPECT_TRUE(w.view.closed);
    EXPECT_EQ(c.Log().Rows().back(), "->Cancelled<-");
    // With no run going, the request is granted at once.
    EXPECT_TRUE(c.OnCloseRequest());
}

TEST(CleanerController, SaveLogWritesTheHeaderTheRowsAndAClosingEmptyLine) {
    World w;
    CleanerController c = w.Make(CleanerKind::kWindows);
    c.OnCheck(0, true);
    // The folder must exist for the save to succeed; the last part of this test names one that
    // does not.
    w.files.AddFolder("C:\\Logs");
    c.OnClean();
    w.view.savePath = "C:\\Logs\\clean.txt";
    c.OnSaveLog();
    // Each row ends in CR LF, with one empty line after the version line and another after the
    // last row.
    EXPECT_EQ(w.files.Contents("C:\\Logs\\clean.txt"),
              "Pellium   Version 1.20\r\n\r\n->Deleting Temp Files\r\n->Removed 0 items, 0 "
              "bytes\r\n->Completed<-\r\n\r\n");
    EXPECT_EQ(w.view.events.back(), "saved");
    // A cancelled dialog, or a file that cannot be written, shows nothing.
    w.view.events.clear();
    w.view.savePath.reset();
    c.OnSaveLog();
    w.view.savePath = "C:\\Missing\\clean.txt";
    c.OnSaveLog();
    EXPECT_TRUE(w.view.events.empty());
}

// Windows-1252 is the code page here. A log whose rows it can write is saved in it, byte for
// byte as before; one with a name it cannot write is saved as UTF-8 behind a byte-order mark.
TEST(CleanerController, SavedLogIsInTheCodePageUnlessARowNeedsUtf8) {
    struct Case {
        const char* name;
        std::string file;  // in the temporary folder, as the ports name it (UTF-8)
        std::string saved;
    };
    // Ends with the removal mark, so a case adds only the path of its file.
    const std::string header = "Pellium   Version 1.20\r\n\r\n->Deleting Temp Files\r\n-->";
    const std::string footer = "\r\n->Removed 1 item, 1 bytes\r\n->Completed<-\r\n\r\n";
    const Case kCases[] = {
        {"code page", "C:\\WINDOWS\\TEMP\\caf\xC3\xA9.tmp", header + "C:\\WINDOWS\\TEMP\\caf\xE9.tmp" + footer},
        {"Cyrillic", "C:\\WINDOWS\\TEMP\\\xD0\x81.tmp",
         "\xEF\xBB\xBF" + header + "C:\\WINDOWS\\TEMP\\\xD0\x81.tmp" + footer},
        {"CJK", "C:\\WINDOWS\\TEMP\\\xE5\x9B\xBE.tmp",
         "\xEF\xBB\xBF" + header + "C:\\WINDOWS\\TEMP\\\xE5\x9B\xBE.tmp" + footer},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        World w;
        w.files.AddFile(c.file, "x");
        w.files.AddFolder("C:\\Logs");
        CleanerController controller = w.Make(CleanerKind::kWindows);
        controller.OnCheck(0, true);
        controller.OnClean();
        w.view.savePath = "C:\\Logs\\clean.txt";
        controller.OnSaveLog();
        // In the first case the UTF-8 bytes C3 A9 become the single byte E9 of Windows-1252, with
        // no mark in front. The other names have characters outside that code page, so their bytes
        // stay as they are and EF BB BF opens the file.
        EXPECT_EQ(w.files.Contents("C:\\Logs\\clean.txt"), c.saved);
    }
}

TEST(CleanerController, TheBannerAddsItsFourRowsWithoutMovingTheSelection) {
    World w;
    CleanerController c = w.Make(CleanerKind::kBrowser);
    c.OnStartBanner();
    EXPECT_TRUE(w.view.timer);
    // Six ticks for four rows: the surplus ticks must add nothing, and the timer must be off by
    // then.
    for (int tick = 0; tick < 6; ++tick) {
        c.OnBannerTick();
    }
    EXPECT_FALSE(w.view.timer);
    ASSERT_EQ(c.Log().Rows().size(), 4u);
    EXPECT_EQ(c.Log().Rows()[0], "                  Pellium");
    EXPECT_EQ(c.Log().Rows()[1], "                Version 1.20");
    // A run leaves its last row selected; banner rows leave the log with no selection at all.
    EXPECT_FALSE(c.Log().Selected().has_value());
    EXPECT_EQ(c.BannerStep(), 3);
}

TEST(CleanerController, LoadWalksTheCacheAndClearsTheLog) {
    World w;
    w.browser.entries = {{"http://a/", false, 0}};
    CleanerController c = w.Make(CleanerKind::kBrowser);
    c.OnLoad();
    EXPECT_TRUE(c.Log().Rows().empty());
    // One walk is begun, and the entry it meets puts nothing into the log.
    EXPECT_EQ(w.browser.firstReads, 1);
}

// The browsers found are listed as the window loads and again as each run starts (a browser
// may have started meanwhile); a box of a browsers' item runs that item alone, and a running
// browser's profile is left alone with a row saying so.
TEST(CleanerController, BrowsersBoxesRunTheirItemAndTheFoundListMarksRunningBrowsers) {
    World w;
    test_browsers::BrowserMachine m(w.files, w.registry);
    // The list shows the profile's key "Default", not its display name "Me".
    m.AddChrome(R"({"profile": {"info_cache": {"Default": {"name": "Me"}}}})");
    const std::string chromeCache =
        std::string(test_browsers::kLocal) + "\\Google\\Chrome\\User Data\\Default\\Cache\\f_1";
    w.files.AddFile(chromeCache, std::string(10, 'x'));
    // Path is relative to the folder of this file, and its last part, p1.default, is what the list
    // shows, not Name.
    w.files.AddFile(std::string(test_browsers::kFirefox) + "\\profiles.ini",
                    "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/p1.default\n");
    w.files.AddFolder(std::string(test_browsers::kFirefox) + "\\Profiles\\p1.default");
    // The cache lies under a second root, at the same relative path as the profile, so the item
    // has to combine the two.
    const std::string firefoxCache = std::string(test_browsers::kFirefoxLocal) +
                                     "\\Profiles\\p1.default\\cache2\\entries\\A1";
    w.files.AddFile(firefoxCache, std::string(20, 'x'));
    w.files.AddFile(std::string(test_browsers::kChrome) + "\\lockfile", "");
    // Held open, this file marks Chrome as running; nothing of the kind is set up for Firefox,
    // which is listed as not running.
    w.files.HoldOpen(std::string(test_browsers::kChrome) + "\\lockfile");

    CleanerController c = w.Make(CleanerKind::kBrowser);
    c.OnLoad();
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Google Chrome, profile Default", true}, {"Mozilla Firefox, profile p1.default", false}};
    ASSERT_EQ(w.view.found.size(), 1u);
    std::vector<std::pair<std::string, bool>> listed;
    for (const FoundProfileRow& row : w.view.found[0])
        listed.emplace_back(row.label, row.running);
    EXPECT_EQ(listed, expected);

    c.OnCheck(9, true);  // past the last box: nothing
    c.OnCheck(4, true);  // Browsers' Cache
    EXPECT_FALSE(c.Checked(9));
    c.OnClean();
    EXPECT_EQ(w.view.found.size(), 2u) << "the list was not asked again before the run";
    // The skipped browser adds nothing to the count: Chrome's 10 bytes stay, and the total is
    // Firefox's one file of 20 bytes.
    EXPECT_EQ(c.Log().Rows(),
              (std::vector<std::string>{
                  "->Deleting Browsers' Cache",
                  "->Skipped Google Chrome: it is running (close it, then clean again)",
                  "-->" + firefoxCache, "->Removed 1 item, 20 bytes", "->Completed<-"}));
    EXPECT_TRUE(w.files.FileExists(chromeCache));
    EXPECT_FALSE(w.files.FileExists(firefoxCache));

    // The Windows Cleaner lists nothing.
    World other;
    CleanerController windows = other.Make(CleanerKind::kWindows);
    windows.OnLoad();
    windows.OnClean();
    // ShowFound was not called at all, neither at load nor at the run; a call with an empty list
    // would have left an entry.
    EXPECT_TRUE(other.view.found.empty());
}

}  // namespace
}  // namespace vorlane::cleaners
