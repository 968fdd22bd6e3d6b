/*
 * Turns the text of a menu file into a MenuLayout, falling back to a layout compiled into the
 * program. ParseMenuFile starts from the built-in values and hands the text to a Parser, whose
 * OnSection and OnValue callbacks overwrite single fields as sections and keys arrive. A button is
 * gathered in a pending slot and judged only when the next section header or the end of the text
 * closes it. Small mistakes become warnings and leave the earlier value in place, while a failed
 * Run discards all that was read and puts the built-in layout back. LoadMenuFile adds the read
 * status and the decoding in front of this, and the two lookups at the end work on the finished
 * layout.
 */
#include "menu/menu_file.h"

#include <optional>

namespace vorlane::menu {

namespace {

// Builds a card for the built-in layout. The argument is not a parameter and stays empty.
MenuButton Tool(std::string name, Rect place, ButtonIcon icon, Color accent, std::string caption,
                std::string hint, std::string command) {
    MenuButton b;
    b.name = std::move(name);
    b.kind = ButtonKind::Tool;
    b.place = place;
    b.icon = icon;
    b.accent = accent;
    b.caption = std::move(caption);
    b.hint = std::move(hint);
    b.command = std::move(command);
    return b;
}

// Builds a title-bar button for the built-in layout. Only the left edge varies: the top is 10 and
// the size 18 x 18, so the row stays aligned. Hint and argument stay empty.
MenuButton Small(std::string name, int left, ButtonIcon icon, Color accent, std::string caption,
                 std::string command) {
    MenuButton b;
    b.name = std::move(name);
    b.kind = ButtonKind::Caption;
    b.place = Rect{left, 10, 18, 18};
    b.icon = icon;
    b.accent = accent;
    b.caption = std::move(caption);
    b.command = std::move(command);
    return b;
}

// ---- reading --------------------------------------------------------------------------------

using textfile::Lower;
using textfile::Quote;
using textfile::ReadColor;
using textfile::ReadInt;
using textfile::ReadSwitch;
using textfile::Rgb;
using textfile::Trim;

// "left, top, width, height"
std::optional<Rect> ReadPlace(std::string_view s) {
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = s.find(',');
        // A comma must follow each of the first three numbers and must not follow the fourth.
        // "1,2,3" therefore fails at i = 2 and "1,2,3,4,5" at i = 3.
        if ((comma == std::string_view::npos) != (i == 3))
            return std::nullopt;
        // For the fourth number comma is npos, so substr takes the whole rest.
        const std::optional<int> v = ReadInt(s.substr(0, comma));
        if (!v)
            return std::nullopt;
        values[i] = *v;
        if (comma != std::string_view::npos)
            s.remove_prefix(comma + 1);
    }
    return Rect{values[0], values[1], values[2], values[3]};
}

// True when the rectangle has an area and lies wholly within the menu; touching the edges is
// allowed, so 0, 0, 320, 200 passes.
bool InsideMenu(const Rect& r) {
    // The size is subtracted from the menu's instead of added to the position, because left +
    // width could overflow int for huge values from a file. The width > 0 test comes first and
    // keeps the subtraction in range. With width 144 the largest left is 320 - 144 = 176.
    return r.left >= 0 && r.top >= 0 && r.width > 0 && r.height > 0 &&
           r.left <= kMenuWidth - r.width && r.top <= kMenuHeight - r.height;
}

// Matches without regard to case. "none" is a valid answer, ButtonIcon::None, and differs from
// nullopt, which means the name is not known.
std::optional<ButtonIcon> ReadIcon(std::string_view s) {
    static constexpr std::pair<std::string_view, ButtonIcon> kIcons[] = {
        {"none", ButtonIcon::None},       {"uninstall", ButtonIcon::Uninstall},
        {"startup", ButtonIcon::Startup}, {"browser", ButtonIcon::Browser},
        {"windows", ButtonIcon::Windows}, {"help", ButtonIcon::Help},
        {"about", ButtonIcon::About},     {"minimize", ButtonIcon::Minimize},
        {"close", ButtonIcon::Close},
    };
    const std::string v = Lower(s);
    for (const auto& [name, icon] : kIcons) {
        if (v == name)
            return icon;
    }
    return std::nullopt;
}

// None holds until the first section header; Unknown stands for a header whose word is not
// recognised. Values under either are ignored.
enum class Section { None, Menu, Colors, Fonts, Animation, Button, Unknown };

// A button as it is being read: place and accent have no sensible default of their own.
struct PendingButton {
    MenuButton button;
    std::optional<Rect> place;
    std::optional<Color> accent;
    // The line of the section header, which the "left out" warnings point to.
    int line = 0;
    // Set by a place that does not read or lies outside the menu, and not cleared again: a later
    // valid place in the same section does not save the button.
    bool bad = false;
};

// Holds the state between callbacks. One parser serves one Run, since Run moves the collected
// buttons out.
class Parser final : public textfile::SectionedTextParser {
public:
    // The caller fills result.layout with defaults beforehand, because a missing or unreadable
    // value leaves its field as it was. The result must outlive the parser, which keeps references
    // into it.
    explicit Parser(MenuFileResult& result) : result_(result), layout_(result.layout) {}

    // False (with result_.error set) when the file is damaged.
    bool Run(std::string_view text) {
        static constexpr textfile::SectionedTextRules kRules{kMenuFileSignature, kMaxMenuFileSize,
                                                             "menu file"};
        // An empty string means the text was read to its end; anything else is the reason for
        // refusing it.
        if (std::string why = textfile::ReadSectionedText(text, kRules, *this); !why.empty())
            return Fail(std::move(why));
        // The last button has no header after it to close it, so it is closed here, before the
        // buttons are counted.
        CloseButton();
        if (buttons_.empty())
            return Fail("the file defines no usable button");
        // A button without an accent of its own takes the menu's, whichever section came first.
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            // Done only now because a colours section may follow the buttons and change the menu's
            // accent.
            buttons_[i].accent = accents_[i].value_or(layout_.colors.accent);
        }
        layout_.buttons = std::move(buttons_);
        return true;
    }

private:
    // Returns false so that Run can store the reason and leave in one statement.
    bool Fail(std::string why) {
        result_.error = std::move(why);
        return false;
    }

    void Warn(int line, std::string what) {
        result_.warnings.push_back(textfile::AtLine(line) + what);
    }

    // Splits the header at its first blank: "Button Disk Tool" gives the word "button" and the
    // name "Disk Tool". The word ignores case, the name keeps its own.
    std::string OnSection(std::string_view inner, int lineNumber) override {
        // Must run before section_ and pending_ change, or a button followed directly by another
        // button would be overwritten and lost.
        CloseButton();
        const std::size_t space = inner.find_first_of(" \t");
        const std::string word = Lower(inner.substr(0, space));
        const std::string_view name =
            space == std::string_view::npos ? std::string_view() : Trim(inner.substr(space));
        if (word == "menu") {
            section_ = Section::Menu;
        } else if (word == "colors" || word == "colours") {
            section_ = Section::Colors;
        } else if (word == "fonts") {
            section_ = Section::Fonts;
        } else if (word == "animation") {
            section_ = Section::Animation;
        } else if (word == "button") {
            section_ = Section::Button;
            pending_ = PendingButton{};
            pending_->line = lineNumber;
            // A nameless button is called after its line, such as "button 12", so that warnings
            // can still tell it from others.
            pending_->button.name = name.empty()
                                        ? std::string("button ") + std::to_string(lineNumber)
                                        : std::string(name);
        } else {
            // An unknown section is skipped without a warning, and so are its values.
            section_ = Section::Unknown;
        }
        return std::string();
    }

    // Sends each value to the handler of the current section. Keys arrive there in lower case and
    // values without their quotes; a key that a handler does not know is passed over silently.
    std::string OnValue(std::string_view rawKey, std::string_view rawValue,
                        int lineNumber) override {
        const std::string key = Lower(rawKey);
        const std::string_view value = textfile::Unquote(rawValue);
        switch (section_) {
            case Section::Menu:
                MenuKey(key, value, lineNumber);
                break;
            case Section::Colors:
                ColorKey(key, value, lineNumber);
                break;
            case Section::Fonts:
                FontKey(key, value, lineNumber);
                break;
            case Section::Animation:
                AnimationKey(key, value, lineNumber);
                break;
            case Section::Button:
                ButtonKey(key, value, lineNumber);
                break;
            case Section::None:
            case Section::Unknown:
                break;
        }
        return std::string();
    }

    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    // Exactly kMaxTextLength units are accepted; a longer text is dropped whole, not cut, and the
    // target keeps its earlier value.
    void Text(std::string& target, std::string_view value, int line) {
        if (textfile::Utf16Length(value) > kMaxTextLength) {
            Warn(line,
                 std::string("text longer than ") + std::to_string(kMaxTextLength) + " characters");
            return;
        }
        target = std::string(value);
    }

    // Both bounds are inclusive. Text that is no number and a number out of range get the same
    // warning and leave the target alone.
    void Number(int& target, std::string_view value, int low, int high, int line) {
        const std::optional<int> v = ReadInt(value);
        if (!v || *v < low || *v > high) {
            Warn(line, Quote(value) + " is not a number from " + std::to_string(low) + " to " +
                           std::to_string(high));
            return;
        }
        target = *v;
    }

    // A period: 0 turns the effect off; otherwise from 500 ms to one minute.
    void Period(int& target, std::string_view value, int line) {
        const std::optional<int> v = ReadInt(value);
        // Zero lies below Number's lower bound, so it is taken first. Everything else, unreadable
        // text included, goes on to Number for the range check and the warning: 250 is refused,
        // 500 is accepted.
        if (v && *v == 0) {
            target = 0;
            return;
        }
        Number(target, value, 500, 60000, line);
    }

    void MenuKey(const std::string& key, std::string_view value, int line) {
        if (key == "title")
            Text(layout_.title, value, line);
        if (key == "tagline")
            Text(layout_.tagline, value, line);
        if (key == "footer")
            Text(layout_.footer, value, line);
    }

    void ColorKey(const std::string& key, std::string_view value, int line) {
        MenuColors& c = layout_.colors;
        // Built on each call, unlike the icon table, because the pointers lead into this parser's
        // own layout.
        const std::pair<std::string_view, Color*> keys[] = {
            {"background-top", &c.backgroundTop},
            {"background-bottom", &c.backgroundBottom},
            {"glow", &c.glow},
            {"accent", &c.accent},
            {"text", &c.text},
            {"subtext", &c.subtext},
            {"button", &c.button},
            {"button-hover", &c.buttonHover},
            {"button-pressed", &c.buttonPressed},
            {"border", &c.border},
            {"danger", &c.danger},
        };
        for (const auto& [name, target] : keys) {
            if (key != name)
                continue;
            if (const std::optional<Color> color = ReadColor(value)) {
                *target = *color;
            } else {
                Warn(line, Quote(value) + " is not a colour (#RRGGBB)");
            }
        }
    }

    // Here "title" is a size in points, not the menu's title text; the section decides which
    // handler sees the key.
    void FontKey(const std::string& key, std::string_view value, int line) {
        MenuFonts& f = layout_.fonts;
        if (key == "face") {
            // LOGFONT holds 31 characters of a face name.
            if (value.empty() || textfile::Utf16Length(value) > 31) {
                Warn(line, "a font face name has 1 to 31 characters");
            } else {
                f.face = std::string(value);
            }
        }
        if (key == "title")
            Number(f.titleSize, value, 6, 48, line);
        if (key == "caption")
            Number(f.captionSize, value, 6, 48, line);
        if (key == "hint")
            Number(f.hintSize, value, 6, 48, line);
    }

    // "sheen" and "pulse" go through Period and so have a gap between 0 and 500, whereas "intro"
    // takes any value from 0 to 5000.
    void AnimationKey(const std::string& key, std::string_view value, int line) {
        MenuAnimation& a = layout_.animation;
        if (key == "enabled") {
            if (const std::optional<bool> on = ReadSwitch(value)) {
                a.enabled = *on;
            } else {
                Warn(line, Quote(value) + " is not yes or no");
            }
        }
        if (key == "sheen")
            Period(a.sheenPeriodMs, value, line);
        if (key == "pulse")
            Period(a.pulsePeriodMs, value, line);
        if (key == "glow")
            Number(a.glowPercent, value, 0, 100, line);
        if (key == "intro")
            Number(a.introMs, value, 0, 5000, line);
    }

    void ButtonKey(const std::string& key, std::string_view value, int line) {
        // pending_ always holds a button here: OnSection fills it whenever it sets section_ to
        // Button, and the next header closes it before the section changes.
        PendingButton& p = *pending_;
        MenuButton& b = p.button;
        if (key == "kind") {
            const std::string kind = Lower(value);
            if (kind == "tool") {
                b.kind = ButtonKind::Tool;
            } else if (kind == "caption") {
                b.kind = ButtonKind::Caption;
            } else {
                Warn(line, Quote(value) + " is not a button kind (tool, caption)");
            }
        } else if (key == "place") {
            const std::optional<Rect> place = ReadPlace(value);
            if (!place) {
                Warn(line, "a place is \"left, top, width, height\"");
                // Only the place is strict. A wrong kind, icon, accent or overlong text merely
                // warns and keeps what the button had, but without a good place it cannot be
                // drawn.
                p.bad = true;
            } else if (!InsideMenu(*place)) {
                Warn(line, "the place lies outside the 320 x 200 menu");
                p.bad = true;
            } else {
                p.place = place;
            }
        } else if (key == "icon") {
            if (const std::optional<ButtonIcon> icon = ReadIcon(value)) {
                b.icon = *icon;
            } else {
                Warn(line, Quote(value) + " is not an icon name");
            }
        } else if (key == "accent") {
            if (const std::optional<Color> color = ReadColor(value)) {
                // Stays optional until the end of Run, so that an accent the file never gave can
                // be told from one it did.
                p.accent = color;
            } else {
                Warn(line, Quote(value) + " is not a colour (#RRGGBB)");
            }
        } else if (key == "caption") {
            Text(b.caption, value, line);
        } else if (key == "hint") {
            Text(b.hint, value, line);
        } else if (key == "command") {
            Text(b.command, value, line);
        } else if (key == "argument") {
            Text(b.argument, value, line);
        }
    }

    // Decides whether the pending button joins the menu. Does nothing when none is pending, so it
    // can be called at every header and once more at the end.
    void CloseButton() {
        if (!pending_)
            return;
        PendingButton p = std::move(*pending_);
        // Moving out of an optional leaves it engaged; without the reset the same button would be
        // closed twice.
        pending_.reset();
        const std::string leftOut = std::string("button ") + Quote(p.button.name) + " left out: ";
        // Tested before the missing place, since a place that was refused usually leaves p.place
        // empty too and the message should name the real cause.
        if (p.bad) {
            Warn(p.line, leftOut + "its place does not read");
        } else if (!p.place) {
            Warn(p.line, leftOut + "it has no place");
        } else if (p.button.command.empty()) {
            // The first 32 usable buttons stay and later ones are left out. Buttons refused for
            // other reasons do not use up a slot.
            Warn(p.line, leftOut + "it sends no command");
        } else if (buttons_.size() >= kMaxButtons) {
            Warn(p.line, leftOut + "a menu has at most " + std::to_string(kMaxButtons));
        } else {
            p.button.place = *p.place;
            // Both vectors grow together, which keeps accents_[i] the accent of buttons_[i].
            accents_.push_back(p.accent);
            buttons_.push_back(std::move(p.button));
        }
    }

    MenuFileResult& result_;
    MenuLayout& layout_;
    Section section_ = Section::None;
    std::optional<PendingButton> pending_;
    // Kept apart from the layout until Run knows that the file is usable.
    std::vector<MenuButton> buttons_;
    // Same length and order as buttons_; nullopt where the button named no accent.
    std::vector<std::optional<Color>> accents_;
};

}  // namespace

// Serves both as the fallback and as the source of defaults for values a file does not give, so a
// change here also shows in menus read from a file.
MenuLayout BuiltInMenuLayout() {
    MenuLayout m;
    m.title = "Vorlane";
    m.tagline = "System maintenance toolkit";
    m.footer = "Choose a tool to begin";

    MenuColors& c = m.colors;
    c.backgroundTop = Rgb(0x25305F);
    c.backgroundBottom = Rgb(0x0B0F1E);
    c.glow = Rgb(0x5B6CFF);
    c.accent = Rgb(0x38BDF8);
    c.text = Rgb(0xF4F6FB);
    c.subtext = Rgb(0x9AA6C4);
    c.button = Rgb(0x1B2347);
    c.buttonHover = Rgb(0x2B3770);
    c.buttonPressed = Rgb(0x131A36);
    c.border = Rgb(0x3A4680);
    c.danger = Rgb(0xE5484D);

    m.fonts.face = "Tahoma";
    m.fonts.titleSize = 15;
    m.fonts.captionSize = 9;
    m.fonts.hintSize = 7;

    m.animation.enabled = true;
    m.animation.sheenPeriodMs = 4200;
    m.animation.pulsePeriodMs = 3600;
    m.animation.glowPercent = 45;
    m.animation.introMs = 450;

    // The cards form two columns with a gap of 8: 12 + 144 = 156, then 164 to 308, which leaves 12
    // at the right. The small buttons step by 22, their width of 18 plus a gap of 4. Commands are
    // compared exactly, so their spelling and case matter.
    m.buttons = {
        Tool("uninstall", Rect{12, 50, 144, 62}, ButtonIcon::Uninstall, Rgb(0xFF7A59),
             "Uninstall Manager", "Remove installed programs", "ID_Fs_unistallPro"),
        Tool("startup", Rect{164, 50, 144, 62}, ButtonIcon::Startup, Rgb(0x34D399),
             "Startup Manager", "Choose what runs at log-on", "ID_Fs_unistallStartup"),
        Tool("browser", Rect{12, 120, 144, 62}, ButtonIcon::Browser, Rgb(0x38BDF8),
             "Browser Cleaner", "History, cache and cookies", "ID_Fs_cleanBrowser"),
        Tool("windows", Rect{164, 120, 144, 62}, ButtonIcon::Windows, Rgb(0xA78BFA),
             "Windows Cleaner", "Temporary files and traces", "ID_Fs_windowsCleaner"),
        Small("help", 226, ButtonIcon::Help, Rgb(0x38BDF8), "Help", "ID_FS_Help"),
        Small("about", 248, ButtonIcon::About, Rgb(0x38BDF8), "About", "ID_FS_about"),
        Small("minimize", 270, ButtonIcon::Minimize, Rgb(0x38BDF8), "Minimise", "ID_FS_Minimize"),
        Small("close", 292, ButtonIcon::Close, Rgb(0xE5484D), "Close", "ID_FS_Quit"),
    };
    return m;
}

MenuFileResult ParseMenuFile(std::string_view text) {
    MenuFileResult result;
    try {
        result.layout = BuiltInMenuLayout();
        // The file's buttons replace the built-in ones; texts, colours, fonts and animation stay
        // as defaults.
        result.layout.buttons.clear();
        Parser parser(result);
        if (parser.Run(text))
            return result;
        // Run may have changed some fields before it failed, so the layout is built afresh and no
        // half-read mixture is shown. The error and the warnings so far are kept.
        result.layout = BuiltInMenuLayout();
        result.builtIn = true;
    } catch (...) {
        // Starts from an empty result, which also drops the warnings gathered before the
        // exception.
        result = MenuFileResult{};
        result.layout = BuiltInMenuLayout();
        result.builtIn = true;
        result.error = "out of memory while reading the menu file";
    }
    return result;
}

MenuFileResult LoadMenuFile(std::int32_t readStatus, std::string_view bytes,
                            platform::TextCodec& codec) {
    if (readStatus == 0) {
        // Too large to be a menu file: refused on the bytes read, before any decoding.
        if (bytes.size() > kMaxMenuFileSize)
            return ParseMenuFile(bytes);
        // Decoding can lengthen the text, as one ANSI byte may become two or three in UTF-8, so a
        // file within the limit on disk can still exceed it once decoded.
        return ParseMenuFile(platform::DecodeStoredText(codec, bytes));
    }
    MenuFileResult result;
    result.layout = BuiltInMenuLayout();
    result.builtIn = true;
    // 2 and 3 are the Win32 codes for a file and a path not found. Other codes are shown as
    // numbers: 5 gives "(error 5)".
    result.error = readStatus == 2 || readStatus == 3 ? std::string("the menu file is missing")
                                                      : "the menu file could not be read (error " +
                                                            std::to_string(readStatus) + ")";
    return result;
}

// The comparison is exact, case included. The pointer leads into layout.buttons and is valid only
// while that layout lives and its buttons are not changed.
const MenuButton* FindButtonByCommand(const MenuLayout& layout, std::string_view command) {
    for (const MenuButton& b : layout.buttons) {
        if (b.command == command)
            return &b;
    }
    return nullptr;
}

std::optional<Rect> MenuButtonRect(std::string_view menuFileText, std::string_view command,
                                   int dpi) {
    // Kept in a local because button points into it; the rectangle is returned by value and
    // outlives it.
    const MenuFileResult file = ParseMenuFile(menuFileText);
    const MenuButton* button = FindButtonByCommand(file.layout, command);
    // A usable file that lacks the command also ends here: the built-in buttons are not searched
    // in its place.
    if (button == nullptr)
        return std::nullopt;
    return ScaleToDpi(button->place, dpi);
}

}  // namespace vorlane::menu
