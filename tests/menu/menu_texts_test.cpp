/*
 * Checks how the texts of a language pack are laid over a menu layout, both in a single
 * translation and while the chosen pack changes between showings. The pack reaches the code under
 * test as a lookup taking a key and a fallback, so in-memory tables stand in for pack files.
 * Buttons are looked up by command because their captions change with the language.
 */
#include "menu/menu_texts.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::menu {
namespace {

// A pack as a table: keys it holds give its text, others the caller's default.
TextLookup PackOf(std::map<std::string, std::string, std::less<>> pack) {
    // The closure owns the moved table, so the lookup stays usable after PackOf returns. The map's
    // transparent comparison lets find take the string_view without building a string.
    return [pack = std::move(pack)](std::string_view key, std::string_view fallback) {
        const auto found = pack.find(key);
        return found == pack.end() ? std::string(fallback) : found->second;
    };
}

// An unknown command records a failure naming it and yields an empty button, so the test goes on
// instead of dereferencing null. That button is static because it is returned by reference.
const MenuButton& ButtonFor(const MenuLayout& layout, std::string_view command) {
    const MenuButton* button = FindButtonByCommand(layout, command);
    EXPECT_NE(button, nullptr) << command;
    static const MenuButton none;
    return button ? *button : none;
}

TEST(MenuTexts, PackTextsReplaceTheFileTextsByCommand) {
    MenuLayout file = BuiltInMenuLayout();
    MenuButton own;
    own.name = "own";
    own.caption = "My Tool";
    own.hint = "Something of my own";
    own.command = "ID_Own_Tool";
    file.buttons.push_back(own);

    const MenuLayout shown =
        TranslateMenuLayout(file, PackOf({{"650", "Werkzeuge zur Systempflege"},
                                          {"660", "Programme entfernen"},
                                          {"671", "Schliessen"},
                                          {"662", std::string(200, 'x')}}));
    EXPECT_EQ(shown.title, file.title) << "the program's name stays";
    EXPECT_EQ(shown.tagline, "Werkzeuge zur Systempflege");
    EXPECT_EQ(shown.footer, file.footer) << "a key the pack lacks keeps the file's text";
    EXPECT_EQ(ButtonFor(shown, "ID_Fs_unistallPro").caption, "Programme entfernen");
    // The table replaces this button's caption only, so its hint has to stay the file's.
    EXPECT_EQ(ButtonFor(shown, "ID_Fs_unistallPro").hint,
              ButtonFor(file, "ID_Fs_unistallPro").hint);
    EXPECT_EQ(ButtonFor(shown, "ID_FS_Quit").caption, "Schliessen");
    // The pack gives 200 characters here: a text that is too long is cut, not dropped for the
    // file's caption. The check needs kMaxTextLength to be at most 200.
    EXPECT_EQ(ButtonFor(shown, "ID_Fs_unistallStartup").caption, std::string(kMaxTextLength, 'x'));
    EXPECT_EQ(ButtonFor(shown, "ID_Own_Tool").caption, "My Tool");
    EXPECT_EQ(ButtonFor(shown, "ID_Own_Tool").hint, "Something of my own");
    // Nothing but texts changes.
    EXPECT_EQ(shown.buttons.size(), file.buttons.size());
    EXPECT_EQ(shown.colors, file.colors);
    EXPECT_EQ(ButtonFor(shown, "ID_Fs_unistallPro").place,
              ButtonFor(file, "ID_Fs_unistallPro").place);
}

TEST(MenuTexts, AnEmptyPackLeavesTheFileAsItIs) {
    const MenuLayout file = BuiltInMenuLayout();
    EXPECT_EQ(TranslateMenuLayout(file, PackOf({})), file);
    // A default-built lookup with no pack behind it must give the same result as a pack without
    // keys.
    EXPECT_EQ(TranslateMenuLayout(file, TextLookup{}), file);
}

// The menu stays loaded while the startup manager switches the pack: it shows the new pack's
// texts when it is shown again, and reads nothing while the pack stays the same.
TEST(MenuTexts, MenuFollowsThePackChosenWhileItWasHidden) {
    int lookups = 0;
    std::string current = "English.ini";
    const std::map<std::string, std::map<std::string, std::string, std::less<>>> packs = {
        {"English.ini", {{"660", "Uninstall Manager"}}},
        {"German.ini", {{"660", "Programme entfernen"}, {"651", "Werkzeug waehlen"}}},
    };
    // Captures by reference, so each call reads the pack named by current at that moment; a name
    // missing from packs would make at() throw.
    const TextLookup lookup = [&](std::string_view key, std::string_view fallback) {
        ++lookups;
        const auto& pack = packs.at(current);
        const auto found = pack.find(key);
        return found == pack.end() ? std::string(fallback) : found->second;
    };
    const MenuLayout file = BuiltInMenuLayout();
    MenuLanguage language(file);

    std::optional<MenuLayout> shown = language.Follow(current, lookup);
    ASSERT_TRUE(shown.has_value()) << "the first showing is always translated";
    EXPECT_EQ(ButtonFor(*shown, "ID_Fs_unistallPro").caption, "Uninstall Manager");

    // Reset so that the count covers only the repeated call with an unchanged pack name.
    lookups = 0;
    EXPECT_FALSE(language.Follow(current, lookup).has_value());
    EXPECT_EQ(lookups, 0);

    current = "German.ini";
    shown = language.Follow(current, lookup);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(ButtonFor(*shown, "ID_Fs_unistallPro").caption, "Programme entfernen");
    EXPECT_EQ(shown->footer, "Werkzeug waehlen");
    // Translated from the file's texts, not from the English ones shown before.
    EXPECT_EQ(shown->tagline, file.tagline);

    // Only the German table holds 651, so switching back shows whether its footer lingers.
    current = "English.ini";
    shown = language.Follow(current, lookup);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->footer, file.footer) << "no German text is left behind";
}

}  // namespace
}  // namespace vorlane::menu
