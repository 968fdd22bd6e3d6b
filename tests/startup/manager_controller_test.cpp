/*
 * Drives the startup manager's controller through its handlers and checks the outcome in a
 * recording view and in a faked registry, file system, settings store and session. Toggle and
 * remove set marks in the controller's list, and an apply writes them out; a reset, a profile load
 * or a language switch replaces the list and drops them. An apply that cannot write the record
 * file stops with the registry unchanged and the session running. Tests seed the world before
 * opening the controller, because opening it runs the scan. Profiles, the language switch and the
 * session-ending flags follow at the end.
 */
#include "startup/manager_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "fakes/fake_session.h"
#include "startup/exit_windows.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;

// Keys 107 and 102 carry the toggle button's texts, 413, 423 and 424 the status words of the rows.
// The two groups differ, Enable against Enabled, so a mix-up between them shows.
constexpr char kEnglishPack[] =
    "[Language Pack]\r\n107=Enable\r\n102=Disable\r\n413=Enabled\r\n423=Disabled\r\n"
    "424=Removed\r\n";

// Stands in for the window: it answers dialogs from preset fields and records the rest. rows
// mirrors what the user would see, so a change that stays inside the controller is noticed. calls
// holds row, status, caption and remove-button updates; messages, notes and questions have their
// own lists.
class FakeView : public ManagerView {
public:
    void ShowRows(const StartupList& list, std::size_t row) override {
        rows.clear();
        for (const StartupRow& r : list.Rows()) {
            rows.push_back(r.item);
        }
        selected = row;
        calls.push_back("rows");
    }
    void ShowRowStatus(std::size_t row, std::string_view status) override {
        rows.at(row).Status = status;
        calls.push_back("status");
    }
    void SetToggleCaption(std::string_view caption) override {
        toggleCaption = caption;
        calls.push_back("caption");
    }
    void EnableRemove(bool enabled) override {
        removeEnabled = enabled;
        calls.push_back("remove");
    }
    void ShowNote(bool shown) override { notes.push_back(shown); }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void Close() override { ++closes; }
    void ShowMainMenu() override { ++menuShown; }
    std::string AskSaveFileName(std::string_view filter) override {
        filters.emplace_back(filter);
        return fileAnswer;
    }
    std::string AskOpenFileName(std::string_view filter) override {
        filters.emplace_back(filter);
        return fileAnswer;
    }
    bool AskYesNo(std::string_view question) override {
        questions.emplace_back(question);
        return yes;
    }
    void ShowLanguageName(std::string_view name) override { languageNames.emplace_back(name); }
    void BringToFront() override { ++broughtToFront; }
    void RepaintButtons() override { ++repaints; }

    std::vector<StartupItem> rows;
    std::size_t selected = kNoRow;
    std::string toggleCaption{kDesignToggleCaption};
    bool removeEnabled = true;
    std::vector<bool> notes;
    std::vector<std::string> messages;
    std::vector<std::string> calls;
    int closes = 0;
    int menuShown = 0;
    // An empty answer is how a cancelled file dialog looks to the controller.
    std::string fileAnswer;
    std::vector<std::string> filters;
    bool yes = false;
    std::vector<std::string> questions;
    std::vector<std::string> languageNames;
    int broughtToFront = 0;
    int repaints = 0;
};

class PacksFound : public LanguagePass {
public:
    bool FillLanguageList() override { return true; }
    void ApplyWindowCaptions() override { ++passes; }
    int passes = 0;
};

class ManagerTest : public ::testing::Test {
protected:
    ManagerTest() { world_.UsePack("English.ini", kEnglishPack); }

    // Seed the world first, since OnLoad scans at once. The instance check reads anotherInstance_
    // when it is called, so setting that flag before Open is enough. A second Open in one test
    // replaces the controller through emplace, while the world, view and session keep their
    // contents.
    ManagerController& Open(LanguagePass& pass) {
        controller_.emplace(view_, world_.ports(), session_, pass,
                            [this] { return anotherInstance_; });
        controller_->OnLoad();
        return *controller_;
    }
    ManagerController& Open() { return Open(packs_); }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> statuses;
        for (const StartupItem& item : view_.rows) {
            statuses.push_back(item.Status);
        }
        return statuses;
    }

    World world_;
    FakeView view_;
    fakes::FakeSession session_;
    PacksFound packs_;
    bool anotherInstance_ = false;
    // Declared last so that it is destroyed first, before the view, session and pass that were
    // handed to its constructor.
    std::optional<ManagerController> controller_;
};

// The scan joins two sources: the Run value becomes row 0 and the entry in the record file row 1.
// Row 0 is selected and enabled, so the button offers Disable.
TEST_F(ManagerTest, StartUpScansShowsTheRowsAndRunsTheButtonRule) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    world_.files.AddFile(
        kRecordFile, FormatRecords(std::vector<StartupItem>{Disabled("Old", kUserRun, "old.exe")}));
    ManagerController& manager = Open();
    EXPECT_EQ(packs_.passes, 1);
    EXPECT_EQ(world_.language.LanguageFile(), "English.ini");
    ASSERT_EQ(view_.rows.size(), 2u);
    EXPECT_EQ(view_.selected, 0u);
    EXPECT_EQ(manager.enableCaption(), "Enable");
    EXPECT_EQ(manager.disableCaption(), "Disable");
    EXPECT_EQ(view_.toggleCaption, "Disable");
    EXPECT_TRUE(view_.removeEnabled);
    EXPECT_EQ(manager.snapshot().Count(), 2u);
}

// Without packs the button takes the status words, although this world's pack does define 107 and
// 102. The toggle therefore reads Disabled for a row that is enabled.
TEST_F(ManagerTest, WithoutPacksTheToggleTextsComeFromTheStatusKeys) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    NoLanguagePacks none;
    ManagerController& manager = Open(none);
    EXPECT_FALSE(manager.languageFilesFound());
    EXPECT_EQ(manager.disableCaption(), "Disabled");
    EXPECT_EQ(manager.enableCaption(), "Enabled");
    EXPECT_EQ(view_.toggleCaption, "Disabled");
}

// The caption names what the next click does, so status and caption move in opposite directions: a
// row turned Disabled leaves the button at Enable. Nothing is applied here, so these are marks in
// the list and the registry keeps its values.
TEST_F(ManagerTest, ToggleSwapsStatusAndCaptionAndRemoveMarksForRemoval) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    world_.SeedRun(kHkeyCurrentUser, "B", "b.exe");
    ManagerController& manager = Open();

    manager.OnToggleClick();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Disabled", "Enabled"}));
    EXPECT_EQ(view_.toggleCaption, "Enable");
    manager.OnToggleClick();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Enabled", "Enabled"}));
    EXPECT_EQ(view_.toggleCaption, "Disable");

    manager.OnRemoveClick();
    EXPECT_EQ(Statuses()[0], "Removed");
    EXPECT_FALSE(view_.removeEnabled);
    manager.OnRowSelected(1);
    EXPECT_TRUE(view_.removeEnabled);
    manager.OnRowSelected(0);
    EXPECT_FALSE(view_.removeEnabled);
    EXPECT_EQ(view_.toggleCaption, "Disable");  // unchanged for a Removed row
    manager.OnRemoveClick();
    EXPECT_EQ(Statuses()[0], "Removed");

    // The caption the controller last set decides what a Removed row becomes.
    manager.OnToggleClick();
    EXPECT_EQ(Statuses()[0], "Disabled");
    EXPECT_EQ(view_.toggleCaption, "Enable");
    EXPECT_TRUE(view_.removeEnabled);
    // This time the caption reads Enable when the row is marked, so the next click gives Enabled.
    // Earlier the same click on a Removed row gave Disabled, because the caption read Disable.
    manager.OnRemoveClick();
    manager.OnToggleClick();
    EXPECT_EQ(Statuses()[0], "Enabled");
    EXPECT_EQ(view_.toggleCaption, "Disable");
    EXPECT_EQ(manager.list().Row(0).item.Status, "Enabled");
}

TEST_F(ManagerTest, AnEntryWindowsDisabledTogglesToEnabledAndCanBeRemoved) {
    world_.SeedRun(kHkeyCurrentUser, "Chat", "chat.exe");
    // The length is given explicitly because the value holds zero bytes: a string built from the
    // literal alone would end after its first byte.
    world_.registry.SeedValue(
        kHkeyCurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run",
        "Chat", platform::kRegBinary, std::string("\x03\0\0\0\0\0\0\0\0\0\0\0", 12));
    ManagerController& manager = Open();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Disabled (by Windows)"}));
    EXPECT_EQ(view_.toggleCaption, "Enable");
    EXPECT_TRUE(view_.removeEnabled);
    manager.OnToggleClick();
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Enabled"}));
    EXPECT_EQ(view_.toggleCaption, "Disable");
}

TEST_F(ManagerTest, ACaptionThatIsNeitherTextLeavesARemovedRowAlone) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    NoLanguagePacks none;  // captions "Enabled"/"Disabled": neither is "Enable" nor "Disable"
    ManagerController& manager = Open(none);
    // A Removed status does not say which way to toggle, so the click goes by the caption. That
    // reads Disabled here, which matches neither action text, and the row stays as it is.
    manager.OnRemoveClick();
    manager.OnToggleClick();
    EXPECT_EQ(Statuses()[0], "Removed");
}

// A record may carry a status word written under another language. It matches no status word of
// the current pack, so remove is switched off and the caption is left as it was.
TEST_F(ManagerTest, AStatusOfAnotherLanguageDisablesRemove) {
    world_.files.AddFile(kRecordFile, FormatRecords(std::vector<StartupItem>{
                                          Item("Alt", "Deaktiviert", "x", "y", "z", "alt.exe")}));
    Open();
    EXPECT_FALSE(view_.removeEnabled);
    EXPECT_EQ(view_.toggleCaption, "Enable");  // the caption pass's, unchanged by the rule
}

// A is toggled and B marked Removed before the reset, so a reset that kept marks, or listed both a
// mark and its scanned entry, would give other rows. Expected are the two Run values followed by
// the two records, including the one with a foreign status word.
TEST_F(ManagerTest, ResetAllDropsTheMarksAndListsEveryDisabledEntryOnce) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    world_.SeedRun(kHkeyCurrentUser, "B", "b.exe");
    world_.files.AddFile(kRecordFile, FormatRecords(std::vector<StartupItem>{
                                          Disabled("Old", kUserRun, "old.exe"),
                                          Item("Alt", "Deaktiviert", "x", "y", "z", "alt.exe")}));
    ManagerController& manager = Open();
    manager.OnToggleClick();
    manager.OnRowSelected(1);
    manager.OnRemoveClick();
    const std::vector<std::string> callsBefore = view_.calls;
    const std::string captionBefore = view_.toggleCaption;
    const bool removeBefore = view_.removeEnabled;

    manager.OnResetAllClick();
    EXPECT_EQ(view_.rows,
              (std::vector<StartupItem>{
                  Item("A", "Enabled", kUserRun, "Current User", "Current User logs On", "a.exe"),
                  Item("B", "Enabled", kUserRun, "Current User", "Current User logs On", "b.exe"),
                  Disabled("Old", kUserRun, "old.exe"),
                  Item("Alt", "Deaktiviert", "x", "y", "z", "alt.exe"),
              }));
    EXPECT_EQ(view_.selected, 0u);
    // No button rule: the buttons stay as they were.
    EXPECT_EQ(view_.calls.size(), callsBefore.size() + 1);
    EXPECT_EQ(view_.toggleCaption, captionBefore);
    EXPECT_EQ(view_.removeEnabled, removeBefore);
    EXPECT_EQ(manager.snapshot().Count(), 4u);
    // Each row stands for its own entry again: an apply now changes nothing.
    manager.OnJustApply();
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "A"), "a.exe");
    EXPECT_EQ(ParseRecords(*world_.files.Contents(kRecordFile)).size(), 2u);
    EXPECT_TRUE(view_.messages.empty());
}

// The apply takes the removed row off the list and deletes its registry value, yet a later reset
// lists it again, ahead of B. A fresh scan alone could not do that, as the value is gone by then.
TEST_F(ManagerTest, AnEntryRemovedByAnApplyComesBackFromResetAllAsRemoved) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    world_.SeedRun(kHkeyCurrentUser, "B", "b.exe");
    ManagerController& manager = Open();
    manager.OnRemoveClick();
    manager.OnJustApply();
    ASSERT_EQ(view_.rows.size(), 1u);
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "A"));

    manager.OnResetAllClick();
    ASSERT_EQ(view_.rows.size(), 2u);
    EXPECT_EQ(view_.rows[0].Status, "Removed");
    manager.OnRowSelected(0);
    EXPECT_FALSE(view_.removeEnabled);
    // Put back by the toggle (the caption reads "Disable", so it comes back disabled) and
    // applied: it goes into the record file, B is left alone.
    manager.OnToggleClick();
    manager.OnJustApply();
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "A"));
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "B"), "b.exe");
    EXPECT_EQ(ParseRecords(*world_.files.Contents(kRecordFile)),
              (std::vector<StartupItem>{Item("A", "Disabled", kUserRun, "Current User",
                                             "Current User logs On", "a.exe")}));
}

// With no row there is no selection either, so toggle and remove must cope with kNoRow instead of
// indexing the list. The count of status calls stays at 0 because there is no row to update.
TEST_F(ManagerTest, AnEmptyListLeavesEveryCommandWithNothingToDo) {
    ManagerController& manager = Open();
    EXPECT_TRUE(view_.rows.empty());
    EXPECT_EQ(view_.selected, kNoRow);
    EXPECT_EQ(view_.toggleCaption, "Enable");  // the caption pass's, no rule ran
    manager.OnToggleClick();
    manager.OnRemoveClick();
    manager.OnResetAllClick();
    EXPECT_TRUE(view_.rows.empty());
    EXPECT_EQ(std::count(view_.calls.begin(), view_.calls.end(), "status"), 0);
}

// The first tick shows the note, so the state starts as hidden and flips on each call.
TEST_F(ManagerTest, TheNoteBlinksOnEveryTick) {
    ManagerController& manager = Open();
    for (int i = 0; i < 4; ++i) {
        manager.OnTimer();
    }
    EXPECT_EQ(view_.notes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ManagerTest, ClosingStoresThePackOpenedWithAndShowsTheMenu) {
    world_.settings.Save("Vodivuduvuvov", "Language", "Name", "German.ini");
    world_.files.AddFile(std::string(kLangFolder) + "German.ini", "[Language Pack]\r\n");
    ManagerController& manager = Open();
    EXPECT_EQ(world_.language.LanguageFile(), "German.ini");
    // Overwriting the setting behind the controller's back tells a real write from a value merely
    // left alone: German.ini can come back only if OnClose stores it.
    world_.settings.Save("Vodivuduvuvov", "Language", "Name", "changed meanwhile");
    manager.OnClose();
    EXPECT_EQ(world_.settings.Stored("Vodivuduvuvov", "Language", "Name"), "German.ini");
    EXPECT_EQ(view_.menuShown, 1);
}

// A second instance stops in OnLoad before the caption pass or a row update and asks the window to
// close. OnClose still brings up the menu, but it must leave the stored language alone, because
// this controller did not get as far as opening with one.
TEST_F(ManagerTest, AnotherInstanceClosesTheWindowAndLeavesTheStoredPackAlone) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    world_.settings.Save("Vodivuduvuvov", "Language", "Name", "German.ini");
    world_.language.SetLanguageFile("");
    anotherInstance_ = true;
    ManagerController& manager = Open();
    EXPECT_EQ(view_.closes, 1);
    EXPECT_TRUE(view_.calls.empty());
    EXPECT_EQ(packs_.passes, 0);
    manager.OnClose();
    EXPECT_EQ(world_.settings.Stored("Vodivuduvuvov", "Language", "Name"), "German.ini");
    EXPECT_EQ(view_.menuShown, 1);
    EXPECT_EQ(world_.language.LanguageFile(), "");
}

TEST_F(ManagerTest, ApplyMenuCommandsApplyThenDoWhatTheyName) {
    struct Case {
        const char* name;
        void (ManagerController::*command)();
        int closes;
        // Empty for the commands that leave the session running. The list also steers the checks
        // in the loop: appliedAtEnd can become true only through the session's callback, so it
        // must stay false when no flags are expected.
        std::vector<std::uint32_t> flags;
    };
    const Case cases[] = {
        {"just apply", &ManagerController::OnJustApply, 0, {}},
        {"apply and exit", &ManagerController::OnApplyAndExit, 1, {}},
        {"apply and log off", &ManagerController::OnApplyAndLogOff, 0, {0x10}},
        {"apply and restart", &ManagerController::OnApplyAndRestart, 0, {0x13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        world.UsePack("English.ini", kEnglishPack);
        world.SeedRun(kHkeyCurrentUser, "A", "a.exe");
        FakeView view;
        fakes::FakeSession session;
        ManagerController manager(view, world.ports(), session, packs_, [] { return false; });
        manager.OnLoad();
        manager.OnToggleClick();
        // The session ends only once the entry is out and the record file holds it.
        bool appliedAtEnd = false;
        session.OnEnd([&] {
            appliedAtEnd =
                !world.RunValue(kHkeyCurrentUser, "A") && world.files.FileExists(kRecordFile);
        });
        (manager.*c.command)();
        EXPECT_EQ(appliedAtEnd, !c.flags.empty());
        EXPECT_FALSE(world.RunValue(kHkeyCurrentUser, "A"));
        EXPECT_TRUE(world.files.FileExists(kRecordFile));
        EXPECT_EQ(view.closes, c.closes);
        std::vector<std::uint32_t> flags;
        for (const auto& end : session.ends()) {
            flags.push_back(end.flags);
            EXPECT_EQ(end.reason, 0xFFFFFFFFu);
        }
        EXPECT_EQ(flags, c.flags);
        if (!c.flags.empty()) {
            // The order matters, not just the presence of both calls: the privilege has to be
            // requested before the session is ended.
            EXPECT_EQ(session.calls(), (std::vector<std::string>{"privilege", "end"}));
        }
        EXPECT_TRUE(view.messages.empty());
        EXPECT_EQ(view.rows[0].Status, "Disabled");
    }
}

// Disabling A needs a record before its registry value may go, so a failed record write has to
// stop the whole apply, B's removal included. Exit and restart must stop as well, since leaving at
// that point would lose the marks the user still sees.
TEST_F(ManagerTest, AnUnwritableRecordFileKeepsTheMarksAndSaysWhyOnce) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    world_.SeedRun(kHkeyCurrentUser, "B", "b.exe");
    ManagerController& manager = Open();
    manager.OnToggleClick();
    manager.OnRowSelected(1);
    manager.OnRemoveClick();
    world_.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, platform::kErrorAccessDenied);
    for (auto command : {&ManagerController::OnApplyAndRestart, &ManagerController::OnApplyAndExit,
                         &ManagerController::OnJustApply}) {
        view_.messages.clear();
        (manager.*command)();
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(view_.messages[0], std::string(kRecordNotWrittenText.fallback) +
                                         "\r\n\r\nC:\\WINDOWS\\SaveProf.pro: access is denied.");
    }
    EXPECT_TRUE(session_.calls().empty());
    EXPECT_EQ(view_.closes, 0);
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Disabled", "Removed"}));
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "A"), "a.exe");
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "B"), "b.exe");
}

// A record file that is there but cannot be read leaves its entries out of the list: replacing
// it then would lose them, so nothing is applied until a scan has read it.
TEST_F(ManagerTest, ARecordFileThatCouldNotBeReadIsNeverReplaced) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    const std::string records =
        FormatRecords(std::vector<StartupItem>{Disabled("Old", kUserRun, "old.exe")});
    world_.files.AddFile(kRecordFile, records);
    // Held open during the scan and released before the apply. By then the file could be read and
    // written again, so what blocks the apply is that the controller remembers its failed scan.
    world_.files.HoldOpen(kRecordFile);
    ManagerController& manager = Open();
    world_.files.Release(kRecordFile);
    ASSERT_EQ(view_.rows.size(), 1u);
    manager.OnToggleClick();
    manager.OnApplyAndLogOff();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_NE(view_.messages[0].find("another program is using the file"), std::string::npos);
    EXPECT_EQ(world_.files.Contents(kRecordFile), records);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "A"), "a.exe");
    EXPECT_TRUE(session_.calls().empty());

    // RestLang scans again and can now read the file, so Old joins the list and the mark on A is
    // gone. The next apply then writes both entries, A as newly disabled and Old as before, which
    // makes 2 records.
    manager.RestLang();
    ASSERT_EQ(view_.rows.size(), 2u);
    manager.OnToggleClick();
    manager.OnJustApply();
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "A"));
    EXPECT_EQ(ParseRecords(*world_.files.Contents(kRecordFile)).size(), 2u);
}

// Two rows fail for different reasons: the registry refuses to delete Locked's value, and
// notes.txt lies in the Startup folder but is no shortcut. One failure must not hide the other, so
// both appear in row order, each with its name and location. Since neither entry was changed, both
// rows return to Enabled.
TEST_F(ManagerTest, EntriesLeftAsTheyWereAreNamedInOneMessage) {
    world_.SeedRun(kHkeyLocalMachine, "Locked", "locked.exe");
    world_.files.AddFile(std::string(kUserStartup) + "\\notes.txt", "x");
    ManagerController& manager = Open();
    manager.OnToggleClick();
    manager.OnRowSelected(1);
    manager.OnToggleClick();
    world_.registry.FailCall(fakes::FakeRegistry::Op::DeleteValue, platform::kErrorAccessDenied);
    manager.OnJustApply();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0],
              std::string(kEntriesLeftText.fallback) +
                  "\r\n\r\nLocked (Registry(Machine Run)): access is denied."
                  "\r\nnotes.txt (StartUp (Current User)): the file is no shortcut (.lnk).");
    EXPECT_EQ(Statuses(), (std::vector<std::string>{"Enabled", "Enabled"}));
    EXPECT_EQ(view_.toggleCaption, "Disable");  // the rule ran for the row as it now is
}

// ---- profiles ---------------------------------------------------------------------------------

constexpr char kProfile[] = "C:\\profiles\\mine.Pro";

// A record is six lines, one per field, so three rows make 3 * 6 = 18, each ended by CRLF, the
// last included. The profile takes the marks of the moment: row 0 goes out as Disabled although
// nothing has been applied.
TEST_F(ManagerTest, AProfileOfThreeRowsIsEighteenLinesAndLoadsBackTheSame) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    world_.SeedRun(kHkeyLocalMachine, "Agent", "agent.exe");
    world_.files.AddFile(
        kRecordFile, FormatRecords(std::vector<StartupItem>{Disabled("Old", kUserRun, "old.exe")}));
    world_.files.AddFolder("C:\\profiles");
    ManagerController& manager = Open();
    ASSERT_EQ(manager.list().Count(), 3u);
    manager.OnToggleClick();  // row 0 marked Disabled before saving
    std::vector<StartupItem> saved;
    for (const StartupRow& row : manager.list().Rows()) {
        saved.push_back(row.item);
    }

    view_.fileAnswer = kProfile;
    manager.OnSaveProfile();
    EXPECT_EQ(view_.filters,
              std::vector<std::string>{
                  "Profiles (*.Pro)|*.Pro|Text Files (*.txt)|*.txt|All Files (*.*)|*.*"});
    const auto bytes = world_.files.Contents(kProfile);
    ASSERT_TRUE(bytes.has_value());
    std::size_t lines = 0;
    // Steps 2 past each hit to skip the CRLF just counted; searching again from the hit itself
    // would find the same one forever.
    for (std::size_t at = bytes->find("\r\n"); at != std::string::npos;
         at = bytes->find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 18u);
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");

    // Other marks, then the profile back: the saved rows, the snapshot as it was.
    const std::size_t snapshotCount = manager.snapshot().Count();
    manager.OnRowSelected(1);
    manager.OnRemoveClick();
    manager.OnLoadProfile();
    ASSERT_EQ(view_.rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
            EXPECT_EQ(view_.rows[i].Field(f), saved[i].Field(f)) << i << "/" << f;
        }
    }
    EXPECT_EQ(manager.snapshot().Count(), snapshotCount);
    EXPECT_TRUE(view_.messages.empty());
}

// The right number of lines is not enough: the plain-text case and the one with status An both
// have six lines and are refused. The cut-short case has seven, a good record and one line more,
// and nothing of it is loaded, not even the good part. A refusal leaves the list at Tool and gives
// one message.
TEST_F(ManagerTest, OnlyAProfileIsLoadedAndAnyOtherTextIsRefused) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    ManagerController& manager = Open();
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> names;  // empty: refused, the list stays
    };
    const Case kCases[] = {
        {"a profile",
         "A\r\nEnabled\r\nRegistry(User Run)\r\nCurrent User\r\nwhen\r\na.exe\r\n"
         "B\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\nwhen\r\nb.exe\r\n",
         {"A", "B"}},
        {"a last record cut short",
         "A\r\nEnabled\r\nRegistry(User Run)\r\nCurrent User\r\nwhen\r\na.exe\r\nB\r\n", {}},
        {"six lines of any text", "line one\r\nline two\r\n3\r\n4\r\n5\r\n6\r\n", {}},
        {"a status of no language", "A\r\nAn\r\nRegistry(User Run)\r\nx\r\ny\r\nz\r\n", {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Back to the scanned list first; otherwise rows A and B from the first case would still
        // be listed when the refused cases expect Tool.
        manager.RestLang();
        view_.messages.clear();
        world_.files.AddFile(kProfile, c.bytes);
        view_.fileAnswer = kProfile;
        manager.OnLoadProfile();
        if (c.names.empty()) {
            EXPECT_EQ(TaskNames(manager.list()), (std::vector<std::string>{"Tool"}));
            ASSERT_EQ(view_.messages.size(), 1u);
            EXPECT_NE(view_.messages[0].find("not of the expected kind"), std::string::npos);
        } else {
            EXPECT_EQ(TaskNames(manager.list()), c.names);
            EXPECT_TRUE(view_.messages.empty());
        }
    }
}

// The scan at start-up read the record file, but the reset could not, so Old is missing from the
// list. Writing the file from that list would drop Old for good, so the apply must refuse even
// though the file is free again by then.
TEST_F(ManagerTest, ResetAllThatCannotReadTheRecordFileReplacesNoRecord) {
    world_.SeedRun(kHkeyCurrentUser, "A", "a.exe");
    const std::string records =
        "Old\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\nCurrent User logs On\r\n"
        "old.exe\r\n";
    world_.files.AddFile(kRecordFile, records);
    ManagerController& manager = Open();
    world_.files.HoldOpen(kRecordFile);
    manager.OnResetAllClick();
    world_.files.Release(kRecordFile);
    ASSERT_EQ(TaskNames(manager.list()), (std::vector<std::string>{"A"}));
    manager.OnRowSelected(0);
    manager.OnToggleClick();
    manager.OnJustApply();
    // A must keep its registry value as well: taking it out of Run without writing a record would
    // leave no trace of the entry.
    EXPECT_EQ(world_.files.Contents(kRecordFile), records);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "A"), "a.exe");
}

// The setting follows the pack the controller opened with, not the one in use at closing.
// Otherwise a pack missing just once would turn the stored German.ini into English.ini for good.
// The running language is not switched back.
TEST_F(ManagerTest, APackMissingForAMomentIsNotStoredInPlaceOfTheChoice) {
    world_.settings.Save("Vodivuduvuvov", "Language", "Name", "German.ini");
    ManagerController& manager = Open();
    // The pass found no German pack and stood in with the English one.
    world_.language.SetLanguageFile("English.ini");
    manager.OnClose();
    EXPECT_EQ(world_.settings.Stored("Vodivuduvuvov", "Language", "Name"), "German.ini");
    EXPECT_EQ(world_.language.LanguageFile(), "English.ini");
}

// Nothing calls OnClose here, so the stored German.ini comes from the command itself. With the
// session going down, a later OnClose could not be relied on to store it.
TEST_F(ManagerTest, TheLanguageIsStoredBeforeTheSessionEnds) {
    world_.files.AddFile(std::string(kLangFolder) + "German.ini", "[Language Pack]\r\n");
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restart" : "log off");
        world_.settings.Save("Vodivuduvuvov", "Language", "Name", "German.ini");
        ManagerController& manager = Open();
        world_.settings.Save("Vodivuduvuvov", "Language", "Name", "changed meanwhile");
        restart ? manager.OnApplyAndRestart() : manager.OnApplyAndLogOff();
        ASSERT_FALSE(session_.calls().empty());
        EXPECT_EQ(world_.settings.Stored("Vodivuduvuvov", "Language", "Name"), "German.ini");
    }
}

// A path that was not added and a file that is held open must look alike to the user: the list
// keeps its row and its mark, and the single message names the path.
TEST_F(ManagerTest, AProfileThatCannotBeReadLeavesTheListAndSaysSo) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    ManagerController& manager = Open();
    manager.OnToggleClick();
    const std::string held = "C:\\profiles\\held.Pro";
    world_.files.AddFile(held, "X\r\n");
    world_.files.HoldOpen(held);
    for (const std::string& path : {std::string("C:\\profiles\\gone.Pro"), held}) {
        SCOPED_TRACE(path);
        view_.messages.clear();
        view_.fileAnswer = path;
        manager.OnLoadProfile();
        EXPECT_EQ(TaskNames(manager.list()), std::vector<std::string>{"Tool"});
        EXPECT_EQ(manager.list().Row(0).item.Status, "Disabled");  // the mark is kept
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_NE(view_.messages[0].find(kProfileNotLoadedText.fallback), std::string::npos);
        EXPECT_NE(view_.messages[0].find(path), std::string::npos);
    }
}

// The old profile lies at kProfile so that a save made in spite of the empty file name would have
// something to damage.
TEST_F(ManagerTest, ACancelledDialogChangesNothing) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    ManagerController& manager = Open();
    world_.files.AddFile(kProfile, "old");
    view_.fileAnswer.clear();
    manager.OnSaveProfile();
    manager.OnLoadProfile();
    EXPECT_EQ(world_.files.Contents(kProfile), std::optional<std::string>("old"));
    EXPECT_EQ(TaskNames(manager.list()), std::vector<std::string>{"Tool"});
    EXPECT_TRUE(view_.messages.empty());
}

// A save goes through the atomic write, so a failure leaves the previous profile whole instead of
// half overwritten. The message gives the fixed text, then after a blank line the path and the
// reason.
TEST_F(ManagerTest, ASaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    ManagerController& manager = Open();
    world_.files.AddFile(kProfile, "old");
    world_.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, platform::kErrorAccessDenied);
    view_.fileAnswer = kProfile;
    manager.OnSaveProfile();
    EXPECT_EQ(world_.files.Contents(kProfile), std::optional<std::string>("old"));
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0], std::string(kProfileNotSavedText.fallback) + "\r\n\r\n" +
                                     kProfile + ": access is denied.");
}

// On Windows the user's Startup folder lies directly under Programs, so ..\evil joined to it would
// lead to Programs\evil.lnk. The file there must keep its contents through load and apply, and the
// user is told that the name cannot be used.
TEST_F(ManagerTest, ALoadedRowNamingAPlaceOutsideTheStartupFolderIsRefused) {
    ManagerController& manager = Open();
    const std::string outside = "C:\\Users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
    world_.files.AddFile(outside + "\\evil.lnk", "keep");
    world_.files.AddFile(kProfile,
                         FormatRecords(std::vector<StartupItem>{Item(
                             "..\\evil", "Enabled", kStartupUser, "Current User",
                             "Current User Logs On", "C:\\x.exe")}));
    view_.fileAnswer = kProfile;
    manager.OnLoadProfile();
    manager.OnJustApply();
    EXPECT_EQ(world_.files.Contents(outside + "\\evil.lnk"), std::optional<std::string>("keep"));
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_NE(view_.messages[0].find("its name cannot be used as a file name"), std::string::npos);
}

// ---- the language switch ---------------------------------------------------------------------

constexpr char kGermanPack[] =
    "[Language Pack]\r\n107=&Aktivieren\r\n102=&Deaktivieren\r\n413=Aktiviert\r\n"
    "423=Deaktiviert\r\n424=Entfernt\r\n";

// Accepting renews what depends on the language: the caption pass runs a second time, the statuses
// come from the new pack and the button reads &Deaktivieren, where & marks the access key of a
// Windows caption. The list is built anew and loses its marks, which is what the question warns
// about.
TEST_F(ManagerTest, SwitchingAsksThenTakesThePackAndRebuildsTheList) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    world_.files.AddFile(std::string(kLangFolder) + "German.ini", kGermanPack);
    ManagerController& manager = Open();
    manager.OnToggleClick();  // a mark the switch drops
    view_.yes = true;
    manager.OnLanguageChosen("German");
    EXPECT_EQ(view_.questions,
              std::vector<std::string>{"This will reset the startup list,continue?!"});
    EXPECT_EQ(world_.language.LanguageFile(), "German.ini");
    EXPECT_EQ(packs_.passes, 2);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Aktiviert"});
    EXPECT_EQ(view_.toggleCaption, "&Deaktivieren");
    EXPECT_EQ(view_.repaints, 1);

    // The same pack again: no caption pass, but the list is rebuilt.
    manager.OnToggleClick();
    manager.OnLanguageChosen("German");
    EXPECT_EQ(packs_.passes, 2);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Aktiviert"});
}

// After a no, the view is given the current language's name again, English without its .ini, so
// the choice on display matches the pack still in use.
TEST_F(ManagerTest, DecliningTheSwitchLeavesListMarksAndPackAsTheyWere) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "tool.exe");
    ManagerController& manager = Open();
    manager.OnToggleClick();
    view_.yes = false;
    manager.OnLanguageChosen("German");
    EXPECT_EQ(world_.language.LanguageFile(), "English.ini");
    EXPECT_EQ(packs_.passes, 1);
    EXPECT_EQ(Statuses(), std::vector<std::string>{"Disabled"});
    EXPECT_EQ(view_.languageNames, std::vector<std::string>{"English"});
    EXPECT_EQ(view_.broughtToFront, 1);
}

// Each accepted option keeps its own bits and gains 0x10, the Windows flag that forces programs to
// end only when they hang. Restart gains the shutdown bit too: 2 + 1 + 0x10 = 0x13. The options 3,
// 4 and 0xFFFFFFFF still ask for the privilege but end nothing.
TEST(ExitWindows, FlagTableAskProgramsToCloseAndEndOnlyHungOnes) {
    struct Case {
        std::uint32_t option;
        std::vector<std::uint32_t> flags;
    };
    const Case cases[] = {
        {0, {0x10}},  // log off
        {1, {0x11}},  // shut down
        {2, {0x13}},  // restart: shutdown and reboot
        {8, {0x18}},  // power off
        {3, {}},     {4, {}}, {0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        fakes::FakeSession session;
        session.FailPrivilege(1300);  // a refused privilege does not stop the request
        ClsExitWindows(session).ExitWindows(c.option);
        ASSERT_FALSE(session.calls().empty());
        EXPECT_EQ(session.calls()[0], "privilege");
        std::vector<std::uint32_t> flags;
        for (const auto& end : session.ends()) {
            flags.push_back(end.flags);
            EXPECT_EQ(end.reason, kExitReason);
        }
        EXPECT_EQ(flags, c.flags);
    }
}

}  // namespace
}  // namespace vorlane::startup
