/*
 * Puts a language pack's texts into a menu layout, finding each button's keys by its command.
 * MenuLanguage starts from the untouched design each time, so a text one pack lacks falls back to
 * the menu file's wording and not to the previous language's.
 */
#include "menu/menu_texts.h"

namespace vorlane::menu {
namespace {

const MenuTextKeys* KeysFor(std::string_view command) {
    for (const MenuTextKeys& keys : kMenuTextKeys) {
        if (keys.command == command)
            return &keys;
    }
    return nullptr;
}

void Translate(std::string& text, std::string_view key, const TextLookup& lookup) {
    if (key.empty())
        return;
    // The fallback is the current text itself; it stays readable during the call because the
    // assignment happens only after the lookup has returned.
    text = lookup(key, text);
    // The menu draws no more than a file may hold; a longer pack text is cut, not refused.
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
}

}  // namespace

MenuLayout TranslateMenuLayout(MenuLayout layout, const TextLookup& lookup) {
    if (!lookup)
        return layout;
    Translate(layout.tagline, kTaglineKey, lookup);
    Translate(layout.footer, kFooterKey, lookup);
    for (MenuButton& button : layout.buttons) {
        const MenuTextKeys* keys = KeysFor(button.command);
        if (keys == nullptr)
            continue;
        Translate(button.caption, keys->captionKey, lookup);
        Translate(button.hint, keys->hintKey, lookup);
    }
    return layout;
}

std::optional<MenuLayout> MenuLanguage::Follow(std::string_view pack, const TextLookup& lookup) {
    if (shownPack_ && *shownPack_ == pack)
        return std::nullopt;
    MenuLayout shown = TranslateMenuLayout(design_, lookup);
    // Recorded only after the translation succeeded, so a lookup that throws leaves the pack to be
    // tried again.
    shownPack_ = std::string(pack);
    return shown;
}

}  // namespace vorlane::menu
