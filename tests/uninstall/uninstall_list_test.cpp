/*
 * Drives the uninstall list's controller against fakes of the registry, processes, shell and
 * clock, and checks what it shows. The fixture seeds program keys, the controller scans them into
 * rows, and RecordingView keeps the row keys and logs calls as text lines. An uninstall command
 * leads to ShowConfirmation, whose dialog calls back into the controller to run the uninstaller
 * and to report its own closing. With a scripted click all of that happens inside
 * OnUninstallCommand, so process scripts and dialog callbacks must be set before it. The onPump
 * callback lets a test act in the middle of a wait.
 */
#include "uninstall/uninstall_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_shell.h"
#include "uninstall/confirm_uninstall.h"

namespace vorlane::uninstall {
namespace {

using fakes::FakeProcesses;
using fakes::FakeRegistry;
using platform::kHkeyLocalMachine;
using platform::WatchEvent;

// The parts are joined without a separator, so kUninstallKeyPath has to end in its own backslash.
std::string ProgramKey(std::string_view subkey) {
    return std::string(kUninstallKeyPath) + std::string(subkey);
}

// A program of the one machine view of 32-bit Windows, as the fake has by default.
ProgramRef Machine(std::string name) {
    // Root and view belong to a program's identity, so comparing with SelectedKey() checks where
    // the key lives as well as its name.
    return ProgramRef{{kHkeyLocalMachine, platform::RegView::kOnly}, std::move(name)};
}

// Records what the controller shows, as one log line per call, and plays the dialogs: the
// confirmation runs a ConfirmUninstall whose clicks the test scripts.
class RecordingView final : public UninstallListView, public ConfirmUninstallView {
public:
    // An arbitrary non-zero handle; the help test expects to find it again as the owner of the
    // shell call.
    platform::WindowRef Window() noexcept override { return 0x1234; }
    void ShowRows(const std::vector<const UninstallRow*>& rows, int selectedRow) override {
        // A call carries the whole list, so the previous one is dropped. Keys are copied out
        // because the row pointers are not owned here and a rescan may replace the rows.
        shown.clear();
        for (const UninstallRow* row : rows)
            shown.push_back(row->key);
        selected = selectedRow;
        // Three rows with the first selected give "rows 3 sel 0"; -1 stands for no selection.
        log.push_back("rows " + std::to_string(rows.size()) + " sel " +
                      std::to_string(selectedRow));
    }
    void SetStatusText(std::string_view text) override {
        log.push_back("status " + std::string(text));
    }
    void SetClockText(std::string_view text) override {
        log.push_back("clock " + std::string(text));
    }
    void RepaintList() override { log.push_back("repaint"); }
    // Left out of the log, so the expected logs hold no line for it; sorting is checked through
    // the row order in shown.
    void SetSortMark(int, bool) override {}
    void ShowConfirmation(const std::string& displayName, const ProgramRef& program) override {
        log.push_back("confirm " + displayName + " / " + program.name);
        // The first callback runs the uninstaller and keeps its report, the second tells the
        // controller that the dialog has closed. The program is captured by value because the
        // dialog outlives this call's reference parameter.
        dialog = std::make_unique<ConfirmUninstall>(
            *this, [this, program] { report = controller->Get_Uninstall(program); },
            [this] { controller->OnConfirmationClosed(); });
        // Runs before ShowConfirmation returns, as the loop of a modal dialog would. Without a
        // script the dialog simply stays open and nothing is started.
        if (onConfirm)
            onConfirm(*dialog);
    }
    void ShowDetails(const ProgramRef& program) override {
        log.push_back("details " + program.name);
        if (onDetails)
            onDetails();
    }
    void CloseDialogs() override {
        log.push_back("close dialogs");
        // The dialog object stays here after it has closed, so this can reach a closed one. That
        // adds no second "close dialog" line.
        if (dialog)
            dialog->OnCloseBox();
    }
    void ShowAboutBox() override { log.push_back("about"); }
    void ShowMainMenu() override { log.push_back("menu"); }
    bool PumpMessages() override {
        log.push_back("pump");
        if (onPump)
            onPump();
        // The run goes on after a true result. Whatever onPump did has already taken effect by
        // then, including a cancel or a close of the list.
        return true;
    }
    // The confirmation dialog.
    void EnableUninstall(bool enable) override { log.push_back(enable ? "enable" : "disable"); }
    // Only logs. The dialog calls this from its own click handlers, so destroying it here would
    // pull the object out from under them.
    void Close() override { log.push_back("close dialog"); }

    // Not owned. It must be set before a confirmation opens, since both dialog callbacks
    // dereference it.
    UninstallListController* controller = nullptr;
    std::function<void(ConfirmUninstall&)> onConfirm;
    std::function<void()> onDetails;
    std::function<void()> onPump;
    std::unique_ptr<ConfirmUninstall> dialog;
    // Overwritten by each confirmed uninstall; before the first one it holds the default report.
    RunReport report;
    std::vector<std::string> log;
    std::vector<std::string> shown;
    // Starts at -2, which is neither a row nor the -1 for no selection, so a view that was never
    // shown rows stands out.
    int selected = -2;
};

// Seeds four keys of which three are listable. A and C share a publisher, which gives the sort
// tests a tie to keep stable.
class UninstallListTest : public ::testing::Test {
protected:
    UninstallListTest() {
        // View and controller need each other: the controller takes the view at construction, so
        // the way back can only be set once both exist.
        view.controller = &controller;
        // Enumerated in this order by the fake: by name.
        Program("A", "Zeta Player", "Acme");
        // The small initial matters: by character code "alpha tools" would sort after "Zeta
        // Player", so only a sort that ignores case puts B first.
        Program("B", "alpha tools", "Bolt");
        Program("C", "Mango", "Acme");
        reg.SeedKey(kHkeyLocalMachine, ProgramKey("D"));  // no DisplayName: not listed
    }
    void Program(const std::string& key, const std::string& name, const std::string& publisher) {
        reg.SeedString(kHkeyLocalMachine, ProgramKey(key), "DisplayName", name);
        reg.SeedString(kHkeyLocalMachine, ProgramKey(key), "UninstallString",
                       "\"C:\\" + key + "\\uninst.exe\" /S");
        reg.SeedString(kHkeyLocalMachine, ProgramKey(key), "Publisher", publisher);
    }
    void Load() {
        // Loading logs four lines of its own; clearing them lets a test compare the log with just
        // what its own steps caused.
        controller.OnLoad();
        view.log.clear();
    }

    // Members are built in this order and destroyed in reverse. The controller works on the fakes
    // and the view, so it has to stay last.
    FakeRegistry reg;
    FakeProcesses processes;
    fakes::FakeShell shell;
    fakes::FakeClock clock;
    RecordingView view;
    UninstallListController controller{view, ListPorts{reg, processes, shell, clock},
                                       "C:\\Vorlane"};
};

TEST_F(UninstallListTest, LoadRepaintsScansThenShowsTheClock) {
    controller.OnLoad();
    // The count is 3 although four keys exist, because D has no DisplayName. The order is part of
    // the check: the repaint comes before the scan and the clock after it.
    const std::vector<std::string> expected = {
        "repaint", "rows 3 sel 0", "status 3 Installed Programs", "clock 15/12/2026 16:04:05"};
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(controller.SelectedKey(), Machine("A"));
}

TEST_F(UninstallListTest, EmptyUninstallKeyGivesNoRowsNoSelectionAndNoStatus) {
    FakeRegistry empty;
    empty.SeedKey(kHkeyLocalMachine, kUninstallKeyPath);
    // The fixture's own controller is not loaded here, so the log is this one's alone: repaint,
    // rows, status and clock, at indexes 0 to 3.
    UninstallListController bare(view, ListPorts{empty, processes, shell, clock}, "C:\\V");
    bare.OnLoad();
    EXPECT_EQ(view.log[1], "rows 0 sel -1");
    // With no programs the status text is empty instead of counting 0; the blank belongs to the
    // log format.
    EXPECT_EQ(view.log[2], "status ");
    bare.OnUninstallCommand();
    bare.OnDetailsCommand();
    EXPECT_EQ(view.log.size(), 4u);  // no dialog opened
}

TEST_F(UninstallListTest, ClockUsesTheUsersFormatsOnEveryTick) {
    Load();
    clock.SetTexts("2026-12-15", "4:04:06 PM");
    // A tick logs the clock line and nothing else, so it neither rescans the registry nor redraws
    // the rows.
    controller.OnTimer();
    EXPECT_EQ(view.log, (std::vector<std::string>{"clock 2026-12-15 4:04:06 PM"}));
}

TEST_F(UninstallListTest, CommandsWithoutASelectedRowDoNothing) {
    Load();
    controller.OnSelect(-1);
    controller.OnUninstallCommand();
    controller.OnDetailsCommand();
    // Index 7 with three rows must not be used to look up a row; the command after it finds
    // nothing selected.
    controller.OnSelect(7);  // beyond the rows
    controller.OnUninstallCommand();
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(processes.starts().empty());
}

TEST_F(UninstallListTest, ColumnClicksSortAndReverseStablyAndSurviveARescan) {
    // Clicks are column indexes played in order: 0 is the display name, 2 the registry key, 3 the
    // publisher. With {3, 3} the descending order is Bolt, then Acme, giving B, A, C. Merely
    // reversing the ascending A, C, B would also swap the two Acme programs and give B, C, A. With
    // {0, 0, 2} the descending direction of column 0 does not carry over to column 2.
    struct Case {
        const char* name;
        std::vector<int> clicks;
        std::vector<std::string> order;
    } const kCases[] = {
        {"scan order by default", {}, {"A", "B", "C"}},
        {"display name, case ignored", {0}, {"B", "C", "A"}},
        {"again reverses", {0, 0}, {"A", "C", "B"}},
        {"three times: ascending again", {0, 0, 0}, {"B", "C", "A"}},
        {"publisher: equal ones keep scan order", {3}, {"A", "C", "B"}},
        {"publisher reversed: equal ones still in scan order", {3, 3}, {"B", "A", "C"}},
        {"another column starts ascending", {0, 0, 2}, {"A", "B", "C"}},
        {"a column that does not exist is ignored", {0, 8, -1}, {"B", "C", "A"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new view and controller for each case, since the sort column and direction live on in
        // a controller. The registry can be shared because these steps only read it.
        RecordingView v;
        UninstallListController list(v, ListPorts{reg, processes, shell, clock}, "C:\\V");
        list.OnLoad();
        for (int column : c.clicks)
            list.OnColumnClick(column);
        EXPECT_EQ(v.shown, c.order);
        // The rescan reads the keys in the order A, B, C again, so the chosen sort has to be
        // applied anew to keep the order.
        list.ShowUninstallList();
        EXPECT_EQ(v.shown, c.order);
    }
}

TEST_F(UninstallListTest, SelectionFollowsTheProgramThroughSortsAndRescans) {
    Load();
    // An index counts rows as shown, here still in scan order. After the sort by name C stands at
    // index 1, and the selection has moved with it.
    controller.OnSelect(2);  // "C"
    controller.OnColumnClick(0);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(view.selected, 1);
    EXPECT_EQ(controller.SelectedKey(), Machine("C"));
    // Gone from the registry: the rescan selects the first row.
    reg.DeleteKey(kHkeyLocalMachine, ProgramKey("C"));
    // The sort by name still holds, so the rows are now B, A and falling back to row 0 selects B;
    // in scan order it would have been A.
    controller.ShowUninstallList();
    EXPECT_EQ(view.selected, 0);
    EXPECT_EQ(controller.SelectedKey(), Machine("B"));
}

TEST_F(UninstallListTest, SkinElementsMatchTheirNamesExactly) {
    // Help goes to the shell and not to the view, which is why its row has nothing logged but help
    // set.
    struct Case {
        const char* element;
        const char* logged;  // nullptr: nothing happens
        bool help;
    } const kCases[] = {
        {"about", "about", false}, {"help", nullptr, true},    {"About", nullptr, false},
        {"HELP", nullptr, false},  {"about ", nullptr, false}, {"", nullptr, false},
        {"close", nullptr, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.element);
        view.log.clear();
        // The fake keeps its calls over all cases, so the check is on the increase: one for
        // "help", none for the rest.
        const std::size_t executes = shell.executes().size();
        controller.OnSkinElement(c.element);
        EXPECT_EQ(view.log,
                  c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        EXPECT_EQ(shell.executes().size(), executes + (c.help ? 1u : 0u));
    }
    // One case alone reaches the shell, so the last call is the help call. Its file is built from
    // the folder given to the controller, while the working folder is not.
    const fakes::ExecuteCall& help = shell.executes().back();
    EXPECT_EQ(help.owner, 0x1234u);
    EXPECT_EQ(help.verb, "open");
    EXPECT_EQ(help.file, "C:\\Vorlane\\Help.chm");
    EXPECT_EQ(help.folder, "c:\\");
    EXPECT_EQ(help.show, 1);
}

TEST_F(UninstallListTest, CloseEmptiesTheKeyPathAndShowsTheMenu) {
    Load();
    // True means the window may unload at once, as no dialog is open and no uninstaller is being
    // waited for.
    EXPECT_TRUE(controller.OnClose());
    EXPECT_EQ(controller.catalogue().UninstallKeyPath(), "");
    EXPECT_EQ(view.log, (std::vector<std::string>{"menu"}));
}

TEST_F(UninstallListTest, ConfirmationShowsTheDisplayNameReadAgain) {
    Load();
    reg.SeedString(kHkeyLocalMachine, ProgramKey("A"), "DisplayName", "Zeta Player 2 ");
    controller.OnSelect(0);
    controller.OnUninstallCommand();
    // The name changed after the scan, so the new text can only come from a fresh read. Its
    // closing blank is kept, hence two blanks before the slash. No click is scripted, so nothing
    // follows.
    EXPECT_EQ(view.log, (std::vector<std::string>{"confirm Zeta Player 2  / A"}));
}

// The whole run: "Uninstall" disables itself, starts the stored command line, waits while
// messages flow, rebuilds when the uninstaller ends and again when the dialog closes.
TEST_F(UninstallListTest, ConfirmedUninstallRunsWaitsAndRebuildsTwice) {
    Load();
    controller.OnSelect(1);
    // One event is used up per wait: Messages leads to a pump, TimedOut to another wait, AllEnded
    // to the end of the run.
    processes.Script({WatchEvent::Messages, WatchEvent::TimedOut, WatchEvent::AllEnded});
    processes.BeforeWait([&](int n) {
        if (n == 2)
            reg.DeleteKey(kHkeyLocalMachine, ProgramKey("B"));  // it uninstalls
    });
    // This click does not return until the uninstaller has ended and the dialog has closed, so the
    // checks below see the finished run.
    view.onConfirm = [](ConfirmUninstall& d) { d.OnUninstallClick(); };
    controller.OnUninstallCommand();
    // B was selected and is gone, so both rebuilds show two rows and fall back to row 0. The first
    // comes from the run itself, the second from OnConfirmationClosed.
    const std::vector<std::string> expected = {"confirm alpha tools / B",
                                               "disable",
                                               "pump",
                                               "rows 2 sel 0",
                                               "status 2 Installed Programs",  // the wait ended
                                               "close dialog",
                                               "rows 2 sel 0",
                                               "status 2 Installed Programs"};
    EXPECT_EQ(view.log, expected);
    ASSERT_EQ(processes.starts().size(), 1u);
    EXPECT_EQ(processes.starts()[0].commandLine, "\"C:\\B\\uninst.exe\" /S");
    EXPECT_EQ(view.report.outcome, RunOutcome::Ended);
    EXPECT_FALSE(controller.waiting());
}

TEST_F(UninstallListTest, HelperStillRunningEndsTheWaitOnceTheKeyIsGone) {
    Load();
    // Once the started process has ended, a wait that times out leads to a look at the program's
    // key. It is gone by then, so two waits are enough and the third event stays unused.
    processes.Script({WatchEvent::StartedEnded, WatchEvent::TimedOut, WatchEvent::TimedOut});
    processes.BeforeWait([&](int n) {
        if (n == 1)
            reg.DeleteKey(kHkeyLocalMachine, ProgramKey("A"));
    });
    view.onConfirm = [](ConfirmUninstall& d) { d.OnUninstallClick(); };
    controller.OnUninstallCommand();
    EXPECT_EQ(view.report.outcome, RunOutcome::EndedKeyGone);
    EXPECT_EQ(processes.waitTimeouts().size(), 2u);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"B", "C"}));
}

TEST_F(UninstallListTest, CancelDuringTheWaitClosesAtOnceAndTheEndRebuildsAgain) {
    Load();
    processes.Script({WatchEvent::Messages, WatchEvent::Messages, WatchEvent::AllEnded});
    view.onConfirm = [](ConfirmUninstall& d) { d.OnUninstallClick(); };
    // Tells the two pumps apart: the first cancels the dialog, the second tries a new uninstall
    // and closes the dialog again, all while the same wait runs.
    int pumps = 0;
    view.onPump = [&] {
        if (++pumps == 1)
            view.dialog->OnCancelClick();
        if (pumps == 2) {
            // The list is usable again, but a second uninstall waits for the first to end.
            controller.OnUninstallCommand();
            view.dialog->OnCloseBox();
        }
    };
    controller.OnUninstallCommand();
    // There is one "confirm" and one "close dialog": the second uninstall is refused and the
    // second close does nothing. The first rebuild comes from the cancel, the second from the end
    // of the wait. A keeps its key, so the count stays at 3.
    const std::vector<std::string> expected = {"confirm Zeta Player / A",
                                               "disable",
                                               "pump",
                                               "close dialog",
                                               "rows 3 sel 0",
                                               "status 3 Installed Programs",
                                               "pump",
                                               "rows 3 sel 0",
                                               "status 3 Installed Programs"};
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(processes.starts().size(), 1u);
}

TEST_F(UninstallListTest, UninstallerThatCannotStartRebuildsOnlyWhenTheDialogCloses) {
    Load();
    // The empty command line is not filtered out beforehand: it reaches the process start as it
    // is, and the failed start decides the outcome.
    reg.SeedString(kHkeyLocalMachine, ProgramKey("A"), "UninstallString", "");
    processes.SetStartResult(platform::StartFailed(2));
    view.onConfirm = [](ConfirmUninstall& d) {
        d.OnUninstallClick();
        d.OnUninstallClick();  // disabled: nothing more
    };
    controller.OnUninstallCommand();
    // A run that did not start brings no rebuild of its own, so there is one pair of rows and
    // status lines, after the dialog has closed.
    const std::vector<std::string> expected = {"confirm Zeta Player / A", "disable", "close dialog",
                                               "rows 3 sel 0", "status 3 Installed Programs"};
    EXPECT_EQ(view.log, expected);
    ASSERT_EQ(processes.starts().size(), 1u);
    EXPECT_EQ(processes.starts()[0].commandLine, "");
    EXPECT_EQ(view.report.outcome, RunOutcome::NotStarted);
}

TEST_F(UninstallListTest, ClosingTheListDuringAWaitDefersItsUnload) {
    Load();
    processes.Script({WatchEvent::Messages, WatchEvent::AllEnded});
    view.onConfirm = [](ConfirmUninstall& d) { d.OnUninstallClick(); };
    view.onPump = [&] {
        // The cancelled dialog is gone, but the wait is still on the call stack below this
        // callback. Unloading now would free the controller under it, so OnClose answers false and
        // notes the close as pending.
        view.dialog->OnCancelClick();
        EXPECT_FALSE(controller.OnClose());
    };
    controller.OnUninstallCommand();
    EXPECT_TRUE(controller.closePending());
    // No rebuild for a window that has gone: after the menu came back, only the (already
    // closed) dialog is asked to close.
    const auto menu = std::find(view.log.begin(), view.log.end(), "menu");
    ASSERT_NE(menu, view.log.end());
    EXPECT_EQ(std::vector<std::string>(menu, view.log.end()),
              (std::vector<std::string>{"menu", "close dialogs"}));
    // Shown again before it unloaded: it loads anew.
    view.log.clear();
    controller.Reopen();
    EXPECT_FALSE(controller.closePending());
    EXPECT_EQ(view.log.front(), "repaint");
}

// A close that reaches the list while one of its dialogs runs (from the taskbar, or another
// program) must not free the window under the dialog's loop: the dialogs close, the menu comes
// back, and the unload waits for the handler; nothing is rebuilt for a closing window.
TEST_F(UninstallListTest, ClosingTheListWhileADialogIsOpenClosesItAndDefersTheUnload) {
    Load();
    // Starts as true, the opposite of the expected answer, so the check fails if the callback does
    // not run.
    bool closeResult = true;
    view.onConfirm = [&](ConfirmUninstall&) { closeResult = controller.OnClose(); };
    controller.OnUninstallCommand();
    EXPECT_FALSE(closeResult);
    EXPECT_TRUE(controller.closePending());
    EXPECT_EQ(view.log, (std::vector<std::string>{"confirm Zeta Player / A", "menu",
                                                  "close dialogs", "close dialog"}));
    EXPECT_EQ(controller.openDialogs(), 0);

    view.log.clear();
    // Clears the pending close left by the first half and loads again, so that the details dialog
    // starts from an open list.
    controller.Reopen();
    view.onDetails = [&] { closeResult = controller.OnClose(); };
    controller.OnDetailsCommand();
    EXPECT_FALSE(closeResult);
    EXPECT_TRUE(controller.closePending());
    // The view's dialog is still the confirmation closed earlier, so no "close dialog" line
    // follows this one.
    EXPECT_EQ(view.log.back(), "close dialogs");
    // With every dialog gone, a close unloads at once.
    EXPECT_EQ(controller.openDialogs(), 0);
    // A close still pending does not hold this one back; what counts is that no dialog is open and
    // nothing is being waited for.
    EXPECT_TRUE(controller.OnClose());
}

// The user declines the consent prompt of an uninstaller that asks for elevation: nothing ran,
// so only the dialog's close rebuilds the list.
TEST_F(UninstallListTest, DeclinedElevationClosesTheDialogAndRebuildsOnce) {
    Load();
    // Scripts both attempts: the plain start asks for elevation, and the elevated one that follows
    // is declined.
    processes.SetStartResult(platform::kNeedsElevation);
    processes.SetElevatedStartResult(platform::kDeclined);
    view.onConfirm = [](ConfirmUninstall& d) { d.OnUninstallClick(); };
    controller.OnUninstallCommand();
    const std::vector<std::string> expected = {"confirm Zeta Player / A", "disable", "close dialog",
                                               "rows 3 sel 0", "status 3 Installed Programs"};
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(view.report.outcome, RunOutcome::NotStarted);
    // Says that the elevated way was tried, not that anything ran; the outcome is still
    // NotStarted.
    EXPECT_TRUE(view.report.elevated);
    ASSERT_EQ(processes.starts().size(), 2u);
    EXPECT_TRUE(processes.starts()[1].elevated);
    EXPECT_EQ(processes.starts()[1].commandLine, "\"C:\\A\\uninst.exe\" /S");
}

TEST_F(UninstallListTest, ClockSamplesCoverEveryMonthAndHour) {
    Load();
    // The fake formats as dd/mm/yyyy and 24-hour time.
    const std::vector<std::string> samples = controller.ClockTextSamples();
    // Twelve months times 24 hours make 288 samples. They use day 28, a day that every month has.
    ASSERT_EQ(samples.size(), 12u * 24u);
    EXPECT_EQ(samples.front(), "28/01/2026 00:58:58");
    EXPECT_EQ(samples.back(), "28/12/2026 23:58:58");
}

// On 64-bit Windows one subkey name can stand for three programs: the machine's of either view
// and the current user's. Each row's confirmation, command line and "key gone" rule use the
// row's own key.
TEST(UninstallListLocations, ConfirmationAndWaitUseTheSelectedRowsOwnKey) {
    // The 32-bit view of the same key, spelled out as a 64-bit program sees it, so that both can
    // be seeded side by side.
    const std::string wow6432 =
        "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Same";
    FakeRegistry reg;
    // Turns the fake from its default single view into 64-bit Windows; otherwise there would be no
    // separate 32-bit program to list.
    reg.SetOwnView(platform::RegView::k64);
    const auto seed = [&](platform::RegHandle root, const std::string& path, const char* name,
                          const char* command) {
        reg.SeedString(root, path, "DisplayName", name);
        reg.SeedString(root, path, "UninstallString", command);
    };
    seed(kHkeyLocalMachine, ProgramKey("Same"), "Sixty-four", "u64.exe");
    seed(kHkeyLocalMachine, wow6432, "Thirty-two", "u32.exe");
    seed(platform::kHkeyCurrentUser, ProgramKey("Same"), "Per user", "user.exe");
    FakeProcesses processes;
    fakes::FakeShell shell;
    fakes::FakeClock clock;
    RecordingView view;
    UninstallListController controller(view, ListPorts{reg, processes, shell, clock}, "C:\\V");
    // There is no fixture to make this link here, and the dialog callbacks need it.
    view.controller = &controller;
    view.onConfirm = [](ConfirmUninstall& d) { d.OnUninstallClick(); };
    controller.OnLoad();
    ASSERT_EQ(view.shown.size(), 3u);

    // The 32-bit program: another program of its name going does not end its wait.
    view.log.clear();
    // The rows come as 64-bit, 32-bit, current user, so index 1 is the 32-bit program.
    controller.OnSelect(1);
    // Both time-outs make the run look at the key. The 64-bit "Same" is gone but the row's own key
    // remains, so the wait goes on to AllEnded and the outcome is Ended, not EndedKeyGone.
    processes.Script({WatchEvent::StartedEnded, WatchEvent::TimedOut, WatchEvent::TimedOut,
                      WatchEvent::AllEnded});
    processes.BeforeWait([&](int n) {
        if (n == 1)
            reg.DeleteKey(kHkeyLocalMachine, ProgramKey("Same"));
    });
    controller.OnUninstallCommand();
    EXPECT_EQ(view.log.front(), "confirm Thirty-two / Same");
    ASSERT_EQ(processes.starts().size(), 1u);
    EXPECT_EQ(processes.starts()[0].commandLine, "u32.exe");
    EXPECT_EQ(view.report.outcome, RunOutcome::Ended);
    EXPECT_EQ(controller.SelectedKey(),
              (ProgramRef{{kHkeyLocalMachine, platform::RegView::k32}, "Same"}));

    // The current user's program: its own key going ends the wait.
    view.log.clear();
    // With the 64-bit program gone two rows are left, and index 1 is now the current user's.
    controller.OnSelect(1);
    processes.Script({WatchEvent::StartedEnded, WatchEvent::TimedOut, WatchEvent::TimedOut});
    // The fake counts waits over both runs. The first run took four, so the number for this run
    // has to be offset by them.
    const auto waited = static_cast<int>(processes.waitTimeouts().size());
    processes.BeforeWait([&](int n) {
        if (n == waited + 1)
            reg.DeleteKey(platform::kHkeyCurrentUser, ProgramKey("Same"));
    });
    controller.OnUninstallCommand();
    EXPECT_EQ(view.log.front(), "confirm Per user / Same");
    ASSERT_EQ(processes.starts().size(), 2u);
    EXPECT_EQ(processes.starts()[1].commandLine, "user.exe");
    EXPECT_EQ(view.report.outcome, RunOutcome::EndedKeyGone);
    EXPECT_EQ(view.shown, (std::vector<std::string>{"Same"})) << "the 32-bit one is left";
}

}  // namespace
}  // namespace vorlane::uninstall
