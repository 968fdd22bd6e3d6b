/*
 * Turns a command text into at most one call on MenuActions: a linear search of the table gives
 * the row, and a switch maps the row to its action. Nothing is remembered between calls.
 */
#include "menu/menu_commands.h"

namespace vorlane::menu {

MenuCommand FindMenuCommand(std::string_view command) noexcept {
    for (const MenuCommandRow& row : kMenuCommandTable) {
        // The comparison covers the whole text: "Drag" gives row 4, while "drag" or "ID_Fs_about"
        // falls through to None.
        if (row.text == command)
            return row.command;
    }
    return MenuCommand::None;
}

void RunMenuCommand(MenuCommand command, MenuActions& actions) {
    // Without a default case, compilers that check enum switches can warn when a new row has no
    // action here.
    switch (command) {
        case MenuCommand::None:
            break;
        case MenuCommand::Help:
            actions.ShowHelp();
            break;
        case MenuCommand::Minimize:
            actions.Minimize();
            break;
        case MenuCommand::Quit:
            actions.Quit();
            break;
        case MenuCommand::Drag:
            actions.Drag();
            break;
        case MenuCommand::UninstallManager:
            actions.OpenUninstallManager();
            break;
        case MenuCommand::BrowserCleaner:
            actions.OpenBrowserCleaner();
            break;
        case MenuCommand::StartupManager:
            actions.OpenStartupManager();
            break;
        case MenuCommand::WindowsCleaner:
            actions.OpenWindowsCleaner();
            break;
        case MenuCommand::About:
            actions.ShowAbout();
            break;
    }
}

MenuCommand DispatchCommand(std::string_view command, std::string_view /*argument*/,
                            MenuActions& actions) {
    const MenuCommand found = FindMenuCommand(command);
    RunMenuCommand(found, actions);
    // Reached only if the action returns, so SendCommand looks the row up itself beforehand to
    // record it.
    return found;
}

}  // namespace vorlane::menu
