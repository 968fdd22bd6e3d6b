// The main menu's command dispatch: the menu reports each click as a command text (and an
// argument, which no command uses); the table below turns the text into one action.
#pragma once

#include <string_view>

namespace vorlane::menu {

// One row of the dispatch table; the value is the row's 1-based place in the table (0: none).
enum class MenuCommand {
    None = 0,
    Help = 1,
    Minimize = 2,
    Quit = 3,
    Drag = 4,
    UninstallManager = 5,
    BrowserCleaner = 6,
    StartupManager = 7,
    WindowsCleaner = 8,
    About = 9,
};

struct MenuCommandRow {
    std::string_view text;
    MenuCommand command;
};

// In the order the texts are compared. The texts are part of the menu file format and the
// spelling (lower-case "s" in "ID_Fs_", "unistall") is deliberate: menu files send them so.
inline constexpr MenuCommandRow kMenuCommandTable[] = {
    {"ID_FS_Help", MenuCommand::Help},
    {"ID_FS_Minimize", MenuCommand::Minimize},
    {"ID_FS_Quit", MenuCommand::Quit},
    {"Drag", MenuCommand::Drag},
    {"ID_Fs_unistallPro", MenuCommand::UninstallManager},
    {"ID_Fs_cleanBrowser", MenuCommand::BrowserCleaner},
    {"ID_Fs_unistallStartup", MenuCommand::StartupManager},
    {"ID_Fs_windowsCleaner", MenuCommand::WindowsCleaner},
    {"ID_FS_about", MenuCommand::About},
};

// What the menu window does for each row. Called on the GUI thread; Quit need not return.
class MenuActions {
public:
    virtual ~MenuActions() = default;

    virtual void ShowHelp() = 0;
    virtual void Minimize() = 0;
    virtual void Quit() = 0;
    virtual void Drag() = 0;
    virtual void OpenUninstallManager() = 0;
    virtual void OpenBrowserCleaner() = 0;
    virtual void OpenStartupManager() = 0;
    virtual void OpenWindowsCleaner() = 0;
    virtual void ShowAbout() = 0;
};

// The first row whose text equals `command` exactly (bytes, case included); None when no row
// does.
MenuCommand FindMenuCommand(std::string_view command) noexcept;

// Runs the action of one row; None does nothing.
void RunMenuCommand(MenuCommand command, MenuActions& actions);

// Looks the command up and runs its action. The argument is accepted and ignored: no command
// takes one. Returns the row that ran, None when the text matched nothing (and nothing ran).
MenuCommand DispatchCommand(std::string_view command, std::string_view argument,
                            MenuActions& actions);

}  // namespace vorlane::menu
