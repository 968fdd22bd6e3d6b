/*
 * Reads line-based settings text and hands its sections and values to a parser object, with
 * helpers that turn the value strings into numbers, colours, switches and unquoted text.
 * ReadSectionedText walks the text once, wants the signature before anything but blanks and
 * comments, then calls OnSection or OnValue in file order. An empty string means success; any
 * other result is the error message. The parser has already received the earlier lines when an
 * error comes back, so a failed read can leave it partly filled.
 */
#include "skin/sectioned_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vorlane::textfile {

Color Mix(Color from, Color to, double t) noexcept {
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](std::uint8_t a, std::uint8_t b) {
        // The subtraction is done in int, so a falling channel works too: 10 to 20 at 0.25 is
        // 12.5, rounded to 13.
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
    };
    return Color{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
}

std::string_view Trim(std::string_view s) noexcept {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Lines are split at '\n' alone, so the '\r' of a CRLF ending is dropped here.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

char LowerChar(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

std::optional<int> ReadInt(std::string_view s) noexcept {
    s = Trim(s);
    int value = 0;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, value);
    // The ptr check refuses trailing characters such as "12px"; a number too big for int fails
    // through ec. A leading '+' is refused as well, a '-' is not.
    if (s.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<int> ReadInt(std::string_view s, int low, int high) noexcept {
    const std::optional<int> value = ReadInt(s);
    if (!value || *value < low || *value > high)
        return std::nullopt;
    return value;
}

std::optional<Color> ReadColor(std::string_view s) noexcept {
    if (s.size() != 7 || s[0] != '#')
        return std::nullopt;
    for (char c : s.substr(1)) {
        const char l = LowerChar(c);
        if (!((l >= '0' && l <= '9') || (l >= 'a' && l <= 'f')))
            return std::nullopt;
    }
    std::uint32_t rgb = 0;
    // The result needs no check: six hex digits were verified above and fit in 32 bits.
    std::from_chars(s.data() + 1, s.data() + s.size(), rgb, 16);
    return Rgb(rgb);
}

std::optional<bool> ReadSwitch(std::string_view s) {
    const std::string v = Lower(s);
    if (v == "yes" || v == "on" || v == "true" || v == "1")
        return true;
    if (v == "no" || v == "off" || v == "false" || v == "0")
        return false;
    return std::nullopt;
}

bool IsQuoted(std::string_view s) noexcept {
    // The size test keeps a lone quote from counting as both ends.
    return s.size() >= 2 && s.front() == '"' && s.back() == '"';
}

std::string_view Unquote(std::string_view s) noexcept {
    return IsQuoted(s) ? s.substr(1, s.size() - 2) : s;
}

// Built by appending (GCC 12 warns falsely on "..." + string).
std::string Quote(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out.append(s);
    out += '"';
    return out;
}

std::string AtLine(int line) {
    std::string out("line ");
    out += std::to_string(line);
    out += ": ";
    return out;
}

std::string ReadSectionedText(std::string_view text, const SectionedTextRules& rules,
                              SectionedTextParser& parser) {
    if (text.size() > rules.maxSize) {
        std::string why("the file is larger than a ");
        why.append(rules.name);
        why += " can be";
        return why;
    }
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const auto fail = [](int line, std::string_view why) {
        std::string out = AtLine(line);
        out.append(why);
        return out;
    };
    bool sawSignature = false;
    int lineNumber = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view raw = text.substr(pos, eol - pos);
        // For a last line without '\n' this passes the end of the text, which ends the loop.
        pos = eol + 1;
        for (char c : raw) {
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be refused. Comment lines are checked too.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r')
                return fail(lineNumber, "holds bytes that are not text");
        }
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        std::string why;
        if (!sawSignature) {
            if (line != rules.signature) {
                why = "expected " + Quote(rules.signature) + ": not a Vorlane ";
                why.append(rules.name);
                return fail(lineNumber, why);
            }
            sawSignature = true;
        } else if (line.front() == '[') {
            // A lone "[" fails here, so the size minus 2 below cannot wrap.
            if (line.back() != ']')
                return fail(lineNumber, "a section name lacks its \"]\"");
            why = parser.OnSection(Trim(line.substr(1, line.size() - 2)), lineNumber);
        } else {
            // The first '=' splits the line: "a = b = c" gives key "a" and value "b = c".
            const std::size_t eq = line.find('=');
            if (eq == std::string_view::npos)
                return fail(lineNumber, "expected \"key = value\", a section or a comment");
            const std::string_view key = Trim(line.substr(0, eq));
            if (key.empty())
                return fail(lineNumber, "a value has no key");
            why = parser.OnValue(key, Trim(line.substr(eq + 1)), lineNumber);
        }
        if (!why.empty())
            return fail(lineNumber, why);
    }
    if (!sawSignature)
        return "the file is empty";
    return std::string();
}

std::size_t Utf16Length(std::string_view utf8) noexcept {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        // Continuation bytes add nothing; a lead byte from 0xF0 up starts a character that needs a
        // surrogate pair. One-, two- and four-byte characters together give 1 + 1 + 2 = 4 units
        // from 7 bytes.
        if ((b & 0xC0) != 0x80) {
            units += b >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

}  // namespace vorlane::textfile
