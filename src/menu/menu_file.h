// The main menu's layout and the menu file "vorlane.swf" that describes it. The file is a small
// text format of our own (docs/menu-file.md): a signature line, then sections of `key = value`
// lines for the title, colours, fonts, animation and one section per button. The program shows
// the built-in layout when the file is missing or damaged, so the menu always works.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/text_codec.h"
#include "skin/sectioned_text.h"

namespace vorlane::menu {

// The menu's drawing area in pixels at 96 dpi; every place in the file is inside it.
inline constexpr int kMenuWidth = 320;
inline constexpr int kMenuHeight = 200;

// The first line of every menu file (after comments and blank lines).
inline constexpr std::string_view kMenuFileSignature = "vorlane-menu 1";
// Larger files are not menu files; they are refused before parsing.
inline constexpr std::size_t kMaxMenuFileSize = 64 * 1024;
inline constexpr std::size_t kMaxButtons = 32;
inline constexpr std::size_t kMaxTextLength = 80;

// Colours are the type shared with the skin file.
using textfile::Color;
using textfile::Mix;

using platform::kBaseDpi;
using platform::Rect;
using platform::ScaleToDpi;

enum class ButtonKind {
    Tool,     // a large card with an icon, a caption and a hint line
    Caption,  // a small round button with a glyph, as in a title bar
};

enum class ButtonIcon { None, Uninstall, Startup, Browser, Windows, Help, About, Minimize, Close };

struct MenuButton {
    std::string name;  // the section name, for messages
    ButtonKind kind = ButtonKind::Tool;
    Rect place;
    std::string caption;
    std::string hint;
    std::string command;
    std::string argument;
    ButtonIcon icon = ButtonIcon::None;
    Color accent;  // the icon's colour

    bool operator==(const MenuButton&) const = default;
};

struct MenuColors {
    Color backgroundTop;
    Color backgroundBottom;
    Color glow;  // the soft light drifting behind the buttons
    Color accent;
    Color text;
    Color subtext;
    Color button;
    Color buttonHover;
    Color buttonPressed;
    Color border;
    Color danger;  // the close button under the mouse

    bool operator==(const MenuColors&) const = default;
};

struct MenuFonts {
    std::string face;
    int titleSize = 0;  // points
    int captionSize = 0;
    int hintSize = 0;

    bool operator==(const MenuFonts&) const = default;
};

struct MenuAnimation {
    bool enabled = true;
    int sheenPeriodMs = 0;  // a light sweeps over each tool card once per period
    int pulsePeriodMs = 0;  // the glow breathes once per period
    int glowPercent = 0;    // how strong the glow is, 0..100
    int introMs = 0;        // the buttons rise into place after start; 0 for none

    bool operator==(const MenuAnimation&) const = default;
};

struct MenuLayout {
    std::string title;
    std::string tagline;
    std::string footer;
    MenuColors colors;
    MenuFonts fonts;
    MenuAnimation animation;
    std::vector<MenuButton> buttons;

    bool operator==(const MenuLayout&) const = default;
};

// The layout the program shows without a usable menu file. data/vorlane.swf describes the same.
MenuLayout BuiltInMenuLayout();

struct MenuFileResult {
    MenuLayout layout;
    // True when the built-in layout is shown because the file was unusable; `error` says why.
    bool builtIn = false;
    std::string error;
    // Values that did not read (kept at their defaults) and buttons left out, one line each.
    std::vector<std::string> warnings;
};

// Reads a menu file's text. Values that do not read keep the built-in value and buttons that
// do not read are left out (both noted in `warnings`). The whole file is refused (built-in
// layout, `error` set) when it is too large, has no signature, holds a line that is neither a
// comment, a section nor `key = value`, or leaves no button.
MenuFileResult ParseMenuFile(std::string_view text);

// The layout for a file that the caller tried to read: `readStatus` is the Win32 status of the
// read (0 when `bytes` holds the file). The file is in the ANSI code page unless it starts with
// the UTF-8 byte-order mark; `codec` turns it into the layout's UTF-8.
MenuFileResult LoadMenuFile(std::int32_t readStatus, std::string_view bytes,
                            platform::TextCodec& codec);

// The button that sends `command` (the first such in the layout), or nullptr.
const MenuButton* FindButtonByCommand(const MenuLayout& layout, std::string_view command);

// For the test driver: where the menu shows the button that sends `command`, in client pixels
// of the drawing surface at `dpi`, given the menu file's text (the built-in layout when the
// text is unusable, as in the program). nullopt when no button sends it.
std::optional<Rect> MenuButtonRect(std::string_view menuFileText, std::string_view command,
                                   int dpi);

}  // namespace vorlane::menu
