/*
 * Checks how a command text becomes a call on MenuActions. DispatchCommand looks the text up, runs
 * the matching action and returns its row, or returns MenuCommand::None and runs nothing. A
 * recorder stands behind the interface, so the tests see both the returned row and the calls made.
 * Matching is exact to the byte, and the argument has no influence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/menu_commands.h"

namespace vorlane::menu {
namespace {

// Each override adds one word to the list, so comparing the whole list shows which action ran, how
// often and in what order.
class RecordingActions final : public MenuActions {
public:
    std::vector<std::string> calls;

    void ShowHelp() override { calls.push_back("help"); }
    void Minimize() override { calls.push_back("minimize"); }
    void Quit() override { calls.push_back("quit"); }
    void Drag() override { calls.push_back("drag"); }
    void OpenUninstallManager() override { calls.push_back("uninstall"); }
    void OpenBrowserCleaner() override { calls.push_back("browser"); }
    void OpenStartupManager() override { calls.push_back("startup"); }
    void OpenWindowsCleaner() override { calls.push_back("windows"); }
    void ShowAbout() override { calls.push_back("about"); }
};

TEST(MenuCommands, EachTextRunsItsOwnActionAndReportsItsRow) {
    const struct {
        const char* text;
        MenuCommand row;
        const char* action;
    } kCases[] = {
        {"ID_FS_Help", MenuCommand::Help, "help"},
        {"ID_FS_Minimize", MenuCommand::Minimize, "minimize"},
        {"ID_FS_Quit", MenuCommand::Quit, "quit"},
        {"Drag", MenuCommand::Drag, "drag"},
        {"ID_Fs_unistallPro", MenuCommand::UninstallManager, "uninstall"},
        {"ID_Fs_cleanBrowser", MenuCommand::BrowserCleaner, "browser"},
        {"ID_Fs_unistallStartup", MenuCommand::StartupManager, "startup"},
        {"ID_Fs_windowsCleaner", MenuCommand::WindowsCleaner, "windows"},
        {"ID_FS_about", MenuCommand::About, "about"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        RecordingActions actions;
        EXPECT_EQ(DispatchCommand(c.text, "", actions), c.row);
        // Equality with a list of one also proves that no second action ran.
        EXPECT_EQ(actions.calls, std::vector<std::string>{c.action});
    }
}

TEST(MenuCommands, RowsAreNumberedInTableOrder) {
    // The end-to-end tests read the last row back as a number: 1 Help ... 9 about.
    int row = 1;
    for (const MenuCommandRow& r : kMenuCommandTable) {
        SCOPED_TRACE(std::string(r.text));
        // The counter moves on here, once per row, so the enum values must run from 1 without gaps
        // in the order of the table.
        EXPECT_EQ(static_cast<int>(r.command), row++);
        EXPECT_EQ(FindMenuCommand(r.text), r.command);
    }
    // Nine rows leave the counter at 10; an added or removed row has to be reflected here.
    EXPECT_EQ(row, 10);
}

TEST(MenuCommands, TextsThatAreNotExactlyInTheTableDoNothing) {
    // Near misses: other case, spaces at either end, a character short or extra, a trailing
    // carriage return, a prefix. The spelling "unistall" is part of the real texts, so "uninstall"
    // must fail.
    const char* kCases[] = {
        "id_fs_help",
        "ID_FS_HELP",
        "ID_Fs_Help",
        "ID_FS_UnistallPro",
        "drag",
        "DRAG",
        "ID_FS_Quit ",
        " ID_FS_Quit",
        "ID_FS_Qui",
        "ID_FS_QuitX",
        "",
        "ID_Fs_uninstallPro",
        "ID_FS_About",
        "ID_FS_Quit\r",
        "FSCommand:ID_FS_Quit",
    };
    for (const char* text : kCases) {
        SCOPED_TRACE(text);
        RecordingActions actions;
        EXPECT_EQ(DispatchCommand(text, "", actions), MenuCommand::None);
        EXPECT_TRUE(actions.calls.empty());
    }
}

TEST(MenuCommands, TheArgumentChangesNothing) {
    for (const char* argument : {"", "1", "ID_FS_Quit", "some argument text"}) {
        SCOPED_TRACE(argument);
        RecordingActions actions;
        EXPECT_EQ(DispatchCommand("ID_FS_Minimize", argument, actions), MenuCommand::Minimize);
        EXPECT_EQ(actions.calls, std::vector<std::string>{"minimize"});
        RecordingActions none;
        EXPECT_EQ(DispatchCommand("unknown", argument, none), MenuCommand::None);
        EXPECT_TRUE(none.calls.empty());
    }
}

TEST(MenuCommands, CommandTextWithAnEmbeddedNulIsNotTheCommand) {
    RecordingActions actions;
    // The length counts 10 characters, the NUL and 4 more. Without it the string would end at the
    // NUL and be exactly the Quit text.
    const std::string text("ID_FS_Quit\0junk", 15);
    EXPECT_EQ(DispatchCommand(text, "", actions), MenuCommand::None);
    EXPECT_TRUE(actions.calls.empty());
}

}  // namespace
}  // namespace vorlane::menu
