// The base syntax our own text files share (the menu file and the skin file): a signature line,
// `[section]` lines and `key = value` lines, with `#` and `;` comments, and the small value
// readers both formats use. The reader walks the text and hands each section and value, with its
// line number, to the format's own parser; the format keeps its own keys, defaults and limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::textfile {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Color&) const = default;
};

// 0xRRGGBB as a colour.
constexpr Color Rgb(std::uint32_t rgb) noexcept {
    return Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                 static_cast<std::uint8_t>(rgb)};
}

// Linear mix of two colours: t = 0 gives `from`, t = 1 gives `to` (t is clamped).
Color Mix(Color from, Color to, double t) noexcept;

// ---- values ---------------------------------------------------------------------------------

// Without spaces and tabs at both ends (and a CR at the end).
std::string_view Trim(std::string_view s) noexcept;
// ASCII letters only: names and keys are ASCII, and folding bytes of a double-byte code page
// could join two different names.
char LowerChar(char c) noexcept;
std::string Lower(std::string_view s);
// A whole decimal number, spaces around it allowed.
std::optional<int> ReadInt(std::string_view s) noexcept;
std::optional<int> ReadInt(std::string_view s, int low, int high) noexcept;
// "#RRGGBB", hex digits in either case.
std::optional<Color> ReadColor(std::string_view s) noexcept;
// yes/no, on/off, true/false, 1/0 in any case.
std::optional<bool> ReadSwitch(std::string_view s);
// True for a value in one pair of double quotes.
bool IsQuoted(std::string_view s) noexcept;
// The length of a UTF-8 text in UTF-16 units, as Windows counts a caption or a face name
// (LOGFONT's 32): a character beyond U+FFFF counts twice, a continuation byte not at all.
std::size_t Utf16Length(std::string_view utf8) noexcept;
// The value without one pair of double quotes around it, when it has them.
std::string_view Unquote(std::string_view s) noexcept;
// The text in double quotes, for messages.
std::string Quote(std::string_view s);
// "line 12: ", the start of a message about one line.
std::string AtLine(int line);

// ---- the reader -----------------------------------------------------------------------------

struct SectionedTextRules {
    std::string_view signature;  // the first line that is not a comment, exactly
    std::size_t maxSize = 0;     // larger texts are refused before reading
    std::string_view name;       // "menu file": for "not a Vorlane menu file"
};

// What a format does with the lines the reader hands it. A non-empty return refuses the whole
// file with that text (the reader puts the line number in front).
class SectionedTextParser {
public:
    // A `[name]` line; `name` is trimmed and may be empty.
    virtual std::string OnSection(std::string_view name, int line) = 0;
    // A `key = value` line; both trimmed, `key` never empty and as the file spells it.
    virtual std::string OnValue(std::string_view key, std::string_view value, int line) = 0;

protected:
    ~SectionedTextParser() = default;
};

// Walks `text`: refuses it when larger than the rules allow, skips a UTF-8 byte-order mark,
// refuses control characters other than tab and CR, skips blank lines and `#`/`;` comments,
// checks the signature, then passes sections and values to `parser`. Returns the reason the
// text was refused, or an empty string when every line read.
std::string ReadSectionedText(std::string_view text, const SectionedTextRules& rules,
                              SectionedTextParser& parser);

}  // namespace vorlane::textfile
