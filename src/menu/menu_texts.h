// The main menu in the user's language. The menu file holds the design texts; each tool card
// and title-bar button has keys of its own in the language pack, looked up by the command the
// button sends, with the file's text as the default. So a pack without the keys, or a menu file
// with buttons of its own, shows the file's texts as they are (docs/menu-file.md).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "language/language.h"
#include "menu/menu_file.h"
#include "platform/files.h"

namespace vorlane::menu {

// The pack keys of one command's caption and hint ("" for none).
struct MenuTextKeys {
    std::string_view command;
    std::string_view captionKey;
    std::string_view hintKey;
};

inline constexpr std::string_view kTaglineKey = "650";
inline constexpr std::string_view kFooterKey = "651";
inline constexpr MenuTextKeys kMenuTextKeys[] = {
    {"ID_Fs_unistallPro", "660", "661"},
    {"ID_Fs_unistallStartup", "662", "663"},
    {"ID_Fs_cleanBrowser", "664", "665"},
    {"ID_Fs_windowsCleaner", "666", "667"},
    {"ID_FS_Help", "668", ""},
    {"ID_FS_about", "669", ""},
    {"ID_FS_Minimize", "670", ""},
    {"ID_FS_Quit", "671", ""},
};

// The text of `key` in the current pack, `fallback` when the pack does not hold it.
using TextLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;

// The layout with its tagline, footer and the texts of every button whose command has keys
// replaced by the pack's. The title (the program's name) and the buttons of other commands keep
// the file's texts. Texts longer than a menu file allows are cut to that length.
MenuLayout TranslateMenuLayout(MenuLayout layout, const TextLookup& lookup);

// Keeps the menu in the language of the current pack. The menu stays loaded while a tool window
// is open, and the user may choose another pack there (the startup manager's language list):
// the menu file's design texts are kept, and translated again whenever the pack to show
// differs from the one last shown.
class MenuLanguage {
public:
    explicit MenuLanguage(MenuLayout design) : design_(std::move(design)) {}

    const MenuLayout& design() const noexcept { return design_; }
    // The design layout in the texts of `pack` (looked up through `lookup`) when `pack` is not
    // the pack last shown, always on the first call; nullopt while it is the same pack.
    std::optional<MenuLayout> Follow(std::string_view pack, const TextLookup& lookup);

private:
    MenuLayout design_;
    std::optional<std::string> shownPack_;
};

}  // namespace vorlane::menu
