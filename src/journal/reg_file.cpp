/*
 * Turns lists of registry keys into the bytes of a Registry Editor version 5.00 file, and reads
 * such files and the older REGEDIT4 ones back into the same lists. In memory, text and string data
 * are UTF-8 and other data is raw bytes; the UTF-16LE of a version 5.00 file exists only at the
 * edges. Writing builds the whole text first and encodes it in one last step, so bad text anywhere
 * fails the whole file. Reading goes the other way: decode by the leading bytes, check the header,
 * join continued lines, then take each line as a key or as a value of the latest key. Either
 * direction gives everything or nothing: a failed write returns an empty string, a failed parse an
 * error and no keys.
 */
#include "journal/reg_file.h"

#include <cstdio>

namespace vorlane::journal {
namespace {

// These are the type numbers Windows itself uses. They go into the file as the n of "hex(n):" and
// are read back from there, so they cannot be renumbered.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegBinary = 3;
constexpr std::uint32_t kRegDword = 4;
constexpr std::uint32_t kRegMultiSz = 7;

constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHeader4 = "REGEDIT4";
// The Registry Editor's hex lines end near this column, continued with "\".
constexpr std::size_t kHexLineEnd = 77;

// The types whose data is held as UTF-8 and converted on the way to and from hex bytes.
// AppendValue and ReadData both ask here; if they disagreed about a type, its data would not
// survive a round trip.
bool IsStringType(std::uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// Strict UTF-8 to UTF-16LE bytes: false on anything that is not UTF-8 (overlong forms,
// surrogates, bytes past U+10FFFF).
bool Utf8ToUtf16Le(std::string_view utf8, std::string& out) {
    // Puts one 16-bit unit out low byte first, whatever the byte order of the machine.
    const auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = 0;
        std::size_t extra = 0;
        // The lead byte gives the length. A stray continuation byte (80 to BF), C0 and C1 (which
        // could only start overlong forms) and anything above F4 fall through to the refusal.
        if (c < 0x80) {
            code = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            code = c & 0x1Fu;
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            code = c & 0x0Fu;
            extra = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            code = c & 0x07u;
            extra = 3;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop below would
        // read past it.
        if (i + extra >= utf8.size() && extra > 0) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // The lead byte alone cannot rule these out: E0 80 80 has a valid shape but decodes to 0,
        // below the 0x800 where three-byte forms begin, and F4 90 80 80 decodes to 0x110000.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        // Code points past 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600: its
        // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00, written as 3D D8 00
        // DE.
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
        i += extra + 1;
    }
    return true;
}

// UTF-16LE bytes to UTF-8: false on an odd length or a lone surrogate.
bool Utf16LeToUtf8(std::string_view bytes, std::string& out) {
    if (bytes.size() % 2 != 0) {
        return false;
    }
    // Reads the unit at byte i. The even length checked above means byte i + 1 exists whenever i
    // does. The casts through unsigned char keep bytes from 0x80 up from being sign-extended.
    const auto at = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t code = at(i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 2 >= bytes.size()) {
                return false;
            }
            const std::uint32_t low = at(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            // The reverse of the split in Utf8ToUtf16Le: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600. The extra step of i skips the low half, which would otherwise be met next
            // and refused as a lone surrogate.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return true;
}

// Only the backslash and the quote are escaped, the two characters that would otherwise end or
// change the string for ReadQuoted. Line breaks are not handled, so string data has to pass
// FitsQuoted first.
std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// A REG_SZ that a quoted string gives back exactly: one string, its one NUL at the end, no line
// break (which a quoted string cannot hold in every reader).
bool FitsQuoted(std::string_view data) {
    if (data.empty() || data.back() != '\0') {
        return false;
    }
    // The length 3 is needed because the set itself starts with a NUL, at which a plain literal
    // would end. "abc" plus one NUL fits and so does a single NUL, written as ""; "abc" without
    // its NUL, or with two, goes out as hex.
    return data.substr(0, data.size() - 1).find_first_of(std::string_view("\0\r\n", 3)) ==
           std::string_view::npos;
}

// `line` holds the value's name and "="; the data as comma-separated hex bytes follows,
// continued onto new lines as the Registry Editor continues them.
void AppendHex(std::string& text, std::string line, std::string_view bytes) {
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(bytes[i]));
        line += hex;
        // The comma comes before the length check and only between bytes, so a line is broken only
        // when another byte follows. A continuation starts with two blanks and each byte takes
        // three columns: after 25 bytes it reaches 77 and is broken.
        if (i + 1 < bytes.size()) {
            line += ',';
            if (line.size() >= kHexLineEnd) {
                text += line + "\\\r\n";
                line = "  ";
            }
        }
    }
    text += line + "\r\n";
}

// Picks the shortest form that gives the data back exactly, with hex as the form that holds
// everything else. False means string data that is not UTF-8, and then nothing has been added to
// `text`. The quoted form does not check this itself; bad UTF-8 there, or in a name, is caught
// when WriteRegFile encodes the finished text.
bool AppendValue(std::string& text, const RegFileValue& value) {
    std::string line = value.isDefault ? "@" : Quoted(value.name);
    line += '=';
    if (value.remove) {
        text += line + "-\r\n";
        return true;
    }
    if (value.type == kRegSz && FitsQuoted(value.data)) {
        text += line + Quoted(std::string_view(value.data).substr(0, value.data.size() - 1)) +
                "\r\n";
        return true;
    }
    // A dword of any other size cannot be shown as eight digits, so it falls through to hex(4)
    // with its bytes as they are.
    if (value.type == kRegDword && value.data.size() == 4) {
        std::uint32_t number = 0;
        // The data is little-endian, so the number is built from the last byte down: 10 00 00 00
        // becomes dword:00000010.
        for (int i = 3; i >= 0; --i) {
            number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<std::size_t>(i)]);
        }
        char dword[16];
        std::snprintf(dword, sizeof dword, "dword:%08x", static_cast<unsigned>(number));
        text += line + dword + "\r\n";
        return true;
    }
    std::string bytes;
    if (IsStringType(value.type)) {
        if (!Utf8ToUtf16Le(value.data, bytes)) {
            return false;
        }
    } else {
        bytes = value.data;
    }
    if (value.type == kRegBinary) {
        line += "hex:";
    } else {
        char type[24];
        std::snprintf(type, sizeof type, "hex(%x):", static_cast<unsigned>(value.type));
        line += type;
    }
    AppendHex(text, std::move(line), bytes);
    return true;
}

// --- reading ---

struct Reader {
    std::vector<std::string> lines;
    // Set only after ParseRegFile has found `codec` to be non-null, which is why StringFromHex can
    // use it without a check.
    bool ansi = false;
    platform::TextCodec* codec = nullptr;
};

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Takes both "\r\n" and "\n" as line ends. The loop runs while start equals the size too, so text
// ending in a line break yields one more, empty line, and empty text yields a single empty one.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// A quoted string at the start of `s`; `s` is left after its closing quote.
bool ReadQuoted(std::string_view& s, std::string& out) {
    if (s.empty() || s.front() != '"') {
        return false;
    }
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        // Pairs are consumed from the left, so in "C:\\new" the two backslashes become one and the
        // n stays a letter. A backslash before any other character is kept as it stands.
        if (c == '\\' && i + 1 < s.size()) {
            const char next = s[i + 1];
            if (next == '\\' || next == '"') {
                out.push_back(next);
                ++i;
                continue;
            }
            if (next == 'n') {
                out.push_back('\n');
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return false;
}

// No bytes at all is valid and leaves `out` as it was. One or two digits make a byte, so "1, 2f,"
// gives 01 2F, while an empty place between two commas is refused.
bool ReadHexBytes(std::string_view s, std::string& out) {
    s = Trimmed(s);
    if (s.empty()) {
        return true;
    }
    std::size_t i = 0;
    while (true) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        unsigned value = 0;
        int digits = 0;
        // Up to three digits are taken so that "123" is seen as too long, not split into a byte
        // and a leftover.
        while (i < s.size() && digits < 3) {
            const char c = s[i];
            unsigned d = 0;
            if (c >= '0' && c <= '9') {
                d = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<unsigned>(c - 'A' + 10);
            } else {
                break;
            }
            value = value * 16 + d;
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 2) {
            return false;
        }
        out.push_back(static_cast<char>(value));
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
            ++i;
        }
        if (i == s.size()) {
            return true;
        }
        if (s[i] != ',') {
            return false;
        }
        ++i;
        if (Trimmed(s.substr(i)).empty()) {
            return true;  // a closing comma
        }
    }
}

// Both callers pass 8 as `maxDigits`, which is what keeps `value` within 32 bits. Empty input is
// refused, so "hex():" and "dword:" with nothing after it are errors.
bool ParseUnsignedHex(std::string_view s, std::uint32_t& value, std::size_t maxDigits) {
    if (s.empty() || s.size() > maxDigits) {
        return false;
    }
    value = 0;
    for (const char c : s) {
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        value = value * 16 + d;
    }
    return true;
}

// String data read from hex bytes: UTF-16LE in a version 5.00 file, ANSI in a REGEDIT4 one.
bool StringFromHex(const Reader& reader, std::string_view bytes, std::string& out) {
    if (!reader.ansi) {
        return Utf16LeToUtf8(bytes, out);
    }
    // The code page knows no NUL: each piece between them is read on its own.
    std::size_t start = 0;
    // A NUL is put back only where one was found, so the count of terminators is kept: "a", NUL,
    // "b", NUL, NUL comes out with all three, the last piece being empty.
    while (start <= bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = bytes.size();
        }
        out += reader.codec->AnsiToUtf8(bytes.substr(start, end - start));
        if (last) {
            break;
        }
        out.push_back('\0');
        start = end + 1;
    }
    return true;
}

// The data after "=": empty `error` when read.
std::string ReadData(const Reader& reader, std::string_view s, RegFileValue& value) {
    s = Trimmed(s);
    if (s == "-") {
        value.remove = true;
        return {};
    }
    if (!s.empty() && s.front() == '"') {
        std::string text;
        if (!ReadQuoted(s, text)) {
            return "a string without its closing quote";
        }
        if (!Trimmed(s).empty() && Trimmed(s).front() != ';') {
            return "text after a string";
        }
        value.type = kRegSz;
        value.data = std::move(text);
        // The quoted form leaves the terminator out, so it is added back here; FitsQuoted counts
        // on this when it lets a string be written that way.
        value.data.push_back('\0');
        return {};
    }
    if (s.rfind("dword:", 0) == 0) {
        std::uint32_t number = 0;
        if (!ParseUnsignedHex(Trimmed(s.substr(6)), number, 8)) {
            return "a dword that is not up to eight hex digits";
        }
        value.type = kRegDword;
        // Stores the number low byte first, the order AppendValue expects: "dword:1" gives 01 00
        // 00 00.
        for (int i = 0; i < 4; ++i) {
            value.data.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
        }
        return {};
    }
    if (s.rfind("hex", 0) != 0) {
        return "data of no known form";
    }
    s.remove_prefix(3);
    value.type = kRegBinary;
    // Plain "hex:" stays binary; a number in brackets replaces the type, so "hex(7):" gives 7. The
    // number is hexadecimal, as AppendValue writes it with %x.
    if (!s.empty() && s.front() == '(') {
        const std::size_t close = s.find(')');
        if (close == std::string_view::npos ||
            !ParseUnsignedHex(s.substr(1, close - 1), value.type, 8)) {
            return "a hex type that is not a hex number";
        }
        s.remove_prefix(close + 1);
    }
    if (s.empty() || s.front() != ':') {
        return "hex data without its \":\"";
    }
    std::string bytes;
    if (!ReadHexBytes(s.substr(1), bytes)) {
        return "hex data that is not comma-separated bytes";
    }
    if (IsStringType(value.type)) {
        if (!StringFromHex(reader, bytes, value.data)) {
            return "string data that is not UTF-16";
        }
    } else {
        value.data = std::move(bytes);
    }
    return {};
}

std::string ReadValueLine(const Reader& reader, std::string_view s, RegFileValue& value) {
    if (!s.empty() && s.front() == '@') {
        value.isDefault = true;
        s.remove_prefix(1);
    } else if (!ReadQuoted(s, value.name)) {
        return "a line that is neither a key, a value nor a comment";
    }
    s = Trimmed(s);
    if (s.empty() || s.front() != '=') {
        return "a value without \"=\"";
    }
    return ReadData(reader, s.substr(1), value);
}

}  // namespace

std::string WriteRegFile(const std::vector<RegFileKey>& keys) {
    std::string text(kHeader5);
    text += "\r\n\r\n";
    for (const RegFileKey& key : keys) {
        text += key.remove ? "[-" : "[";
        text += key.path + "]\r\n";
        for (const RegFileValue& value : key.values) {
            if (!AppendValue(text, value)) {
                return {};
            }
        }
        text += "\r\n";
    }
    // The byte order mark goes in first and the encoder appends after it. ParseRegFile recognises
    // a version 5.00 file by these two bytes.
    std::string bytes = "\xFF\xFE";
    if (!Utf8ToUtf16Le(text, bytes)) {
        return {};
    }
    return bytes;
}

RegFileParse ParseRegFile(std::string_view bytes, platform::TextCodec* codec) {
    RegFileParse result;
    Reader reader;
    reader.codec = codec;
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        if (!Utf16LeToUtf8(bytes.substr(2), text)) {
            result.error = "the file is not UTF-16 text";
            return result;
        }
    } else if (bytes.rfind(kHeader4, 0) == 0) {
        if (codec == nullptr) {
            result.error = "a REGEDIT4 file needs the ANSI code page to be read";
            return result;
        }
        reader.ansi = true;
        text = codec->AnsiToUtf8(bytes);
    } else {
        result.error = "not a registry file: no header";
        return result;
    }
    const std::vector<std::string> raw = SplitLines(text);
    const std::string_view header = Trimmed(raw.empty() ? std::string_view() : raw[0]);
    // The test that chose the encoding looked only at the start of the file; this one needs the
    // whole first line, so "REGEDIT4x" fails here, and so does a REGEDIT4 header in a UTF-16 file.
    if (header != (reader.ansi ? kHeader4 : kHeader5)) {
        result.error = "line 1: not a registry file header";
        return result;
    }
    for (std::size_t i = 1; i < raw.size(); ++i) {
        // Taken before continued lines are joined, because the join moves i on. An error in a long
        // hex value is therefore reported at the line where the value starts.
        const std::size_t number = i + 1;
        std::string line(Trimmed(raw[i]));
        // A line ending in "\" goes on in the next one, whose leading blanks do not count.
        while (!line.empty() && line.back() == '\\' && line.front() != '[' && i + 1 < raw.size()) {
            line.pop_back();
            line += Trimmed(raw[++i]);
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        // Clears the keys read so far, so a caller cannot apply the first half of a broken file.
        const auto fail = [&](const std::string& why) {
            result.error = "line " + std::to_string(number) + ": " + why;
            result.keys.clear();
        };
        if (line.front() == '[') {
            if (line.back() != ']') {
                fail("a key without its closing \"]\"");
                return result;
            }
            RegFileKey key;
            // The line is known to start with "[" and end with "]", so it has at least two
            // characters and the subtraction cannot wrap. "[]" and "[-]" both end up with an empty
            // path and are refused below.
            std::string_view path = std::string_view(line).substr(1, line.size() - 2);
            if (!path.empty() && path.front() == '-') {
                key.remove = true;
                path.remove_prefix(1);
            }
            if (path.empty()) {
                fail("a key without a path");
                return result;
            }
            key.path = std::string(path);
            result.keys.push_back(std::move(key));
            continue;
        }
        // A value belongs to the last key read, so there has to be one, and it must not be a
        // "[-...]" key, which has no values to set.
        if (result.keys.empty() || result.keys.back().remove) {
            fail(result.keys.empty() ? "a value before any key" : "a value under a removed key");
            return result;
        }
        RegFileValue value;
        if (const std::string why = ReadValueLine(reader, line, value); !why.empty()) {
            fail(why);
            return result;
        }
        result.keys.back().values.push_back(std::move(value));
    }
    return result;
}

}  // namespace vorlane::journal
