/*
 * Converts between Windows-1252 and UTF-8 one character at a time, with kHigh read by index one
 * way and searched the other. AnsiToUtf8 accepts every byte and puts U+FFFD where the code page
 * has no character. Utf8ToAnsi is all or nothing: one malformed or unmappable character makes the
 * whole result empty, so the caller never gets a partial text.
 */
#include "fakes/fake_text_codec.h"

#include <array>
#include <cstdint>

namespace vorlane::fakes {

namespace {

// Bytes 0x80 to 0x9F; 0 where Windows-1252 defines no character.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as the largest value passed in is U+FFFD. U+20AC, for example, becomes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next character of `text` from `i` on, or nothing for bytes that are not UTF-8.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    // Continuation bytes and the leads C0 and C1, which could only start overlong forms, give 0
    // here and are refused.
    const std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
    if (extra == 0 || lead > 0xF4 || i + extra > text.size()) {
        return std::nullopt;
    }
    // The mask keeps the lead's payload bits: 0x1F for one following byte, 0x0F for two, 0x07 for
    // three.
    char32_t c = lead & (0x3F >> extra);
    for (std::size_t k = 0; k < extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i++]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Indexed by the number of following bytes, to refuse overlong forms: E0 80 80 decodes to 0,
    // which is below 0x800.
    constexpr std::array<char32_t, 4> kSmallest = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return std::nullopt;
    }
    return c;
}

}  // namespace

std::string FakeTextCodec::AnsiToUtf8(std::string_view ansi) {
    std::string out;
    for (const char byte : ansi) {
        const auto b = static_cast<unsigned char>(byte);
        char32_t c = b;
        if (b >= 0x80 && b <= 0x9F) {
            c = kHigh[b - 0x80] != 0 ? kHigh[b - 0x80] : 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> FakeTextCodec::Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = NextCharacter(utf8, i);
        if (!c) {
            return std::nullopt;
        }
        if (*c < 0x80 || (*c >= 0xA0 && *c <= 0xFF)) {
            out += static_cast<char>(*c);
            continue;
        }
        // The unused zero slots cannot match, because U+0000 was already handled as ASCII. U+0080
        // to U+009F are not in the table and so fail.
        std::size_t k = 0;
        while (k < kHigh.size() && kHigh[k] != *c) {
            ++k;
        }
        if (k == kHigh.size()) {
            return std::nullopt;
        }
        out += static_cast<char>(0x80 + k);
    }
    return out;
}

}  // namespace vorlane::fakes
