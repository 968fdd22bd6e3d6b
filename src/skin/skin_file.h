// The skin file "unin.skn": our own text format (docs/skin-file.md). A signature line, then one
// section per skin element ("Form", "win", "about", "start", "Button", "Label", "Frame",
// "CheckBox", "Statusbar", or any other name a window asks for) holding `key = value` lines:
// colours, font and border, and for window elements the title band and the named skin buttons.
//
// Reading never fails hard: a value that does not read leaves that one property unset (the plain
// look for it) with a warning; a file that is missing, unreadable or damaged gives an empty
// definition, which every window shows in its plain look, and an error text saying why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/status.h"
#include "platform/text_codec.h"
#include "skin/sectioned_text.h"

namespace vorlane::skin {

inline constexpr std::string_view kSkinFileName = "unin.skn";
// The first line of every skin file (after comments and blank lines).
inline constexpr std::string_view kSkinFileSignature = "vorlane-skin 1";
// Larger files are not skin files; they are refused before parsing.
inline constexpr std::size_t kMaxSkinFileSize = 256 * 1024;
inline constexpr std::size_t kMaxSkinButtons = 8;
inline constexpr std::size_t kMaxCaptionLength = 40;
inline constexpr std::size_t kMaxFaceLength = 31;  // LOGFONTW's face name holds 32 units
inline constexpr int kMinFontSize = 6;             // points
inline constexpr int kMaxFontSize = 36;
inline constexpr int kMinTitleHeight = 16;  // pixels at 96 dpi
inline constexpr int kMaxTitleHeight = 64;

// Colours are the type shared with the menu file.
using textfile::Color;
using textfile::Mix;

enum class BorderStyle { None, Flat, Raised, Sunken };

// Which end of the title band a skin button's place is measured from.
enum class Anchor { Left, Right };

enum class Glyph { None, Close, Minimize, Help, Info };

// A button that the skin draws in a window's title band. Clicking it raises the element event
// with `name`, as the file spells it.
struct SkinButton {
    std::string name;
    Anchor anchor = Anchor::Right;
    // Pixels at 96 dpi. For Anchor::Left, x is the distance from the band's left edge to the
    // button's left edge; for Anchor::Right, from the button's right edge to the window's own
    // caption buttons. y is measured from the top of the band.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string caption;  // drawn when glyph is None
    Glyph glyph = Glyph::None;

    bool operator==(const SkinButton&) const = default;
};

struct SkinFont {
    std::optional<std::string> face;
    std::optional<int> size;  // points
    std::optional<bool> bold;

    bool operator==(const SkinFont&) const = default;
};

// One section of the file. Every property is optional: what the file leaves out, or what does
// not read, keeps the plain look for that property.
struct SkinElement {
    std::string name;  // as the section header spells it

    std::optional<Color> background;
    std::optional<Color> text;
    std::optional<Color> disabledText;
    std::optional<Color> hoverBackground;
    std::optional<Color> hoverText;
    std::optional<Color> pressedBackground;
    std::optional<Color> accent;  // default button, focus, label markers
    std::optional<BorderStyle> border;
    std::optional<Color> borderColor;
    SkinFont font;

    // Window elements: the title band that replaces the window's caption.
    std::optional<int> titleHeight;  // pixels at 96 dpi
    std::optional<Color> titleBackground;
    std::optional<Color> titleBackground2;  // bottom of a vertical gradient
    std::optional<Color> titleText;
    std::optional<Color> titleInactiveText;
    std::optional<Color> titleButtonHover;
    std::optional<Color> titleButtonPressed;
    std::optional<Color> closeHover;
    SkinFont titleFont;
    std::vector<SkinButton> buttons;

    bool operator==(const SkinElement&) const = default;
};

struct SkinDefinition {
    std::vector<SkinElement> elements;

    // The element of that name, letter case ignored; nullptr when the skin has none.
    const SkinElement* Find(std::string_view name) const noexcept;
    bool empty() const noexcept { return elements.empty(); }

    bool operator==(const SkinDefinition&) const = default;
};

struct SkinFileResult {
    SkinDefinition skin;
    // Set when the whole file was refused; `skin` is then empty (the plain look).
    std::string error;
    // Values that did not read and skin buttons left out, one line each.
    std::vector<std::string> warnings;
};

// Reads a skin file's text. The whole file is refused when it is too large, holds bytes that
// are not text, has no signature, holds a line that is neither a comment, a section nor
// `key = value`, or has a key before the first section.
SkinFileResult ParseSkinFile(std::string_view text);

// The skin for a file that the caller tried to read: `readStatus` is the status of the read
// (kOk when `bytes` holds the file). The file is in the ANSI code page unless it starts with
// the UTF-8 byte-order mark; `codec` turns it into the skin's UTF-8.
SkinFileResult LoadSkinFile(platform::Status readStatus, std::string_view bytes,
                            platform::TextCodec& codec);

// Reads and parses the file at `path` through the files port.
SkinFileResult ReadSkinFile(platform::Files& files, platform::TextCodec& codec,
                            std::string_view path);

}  // namespace vorlane::skin
