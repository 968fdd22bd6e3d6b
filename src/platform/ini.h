// INI files with the GetPrivateProfileString rules, texts in UTF-8 (the platform decodes a file
// without a byte-order mark in the ANSI code page): section and key names match without regard
// to case, spaces and tabs around names and values are trimmed, one pair of enclosing quotes
// (double or single) is stripped. Lines before the first section belong to a section with an
// empty name; a line without "=" names a key without a value, which reads as missing. The first
// of two sections (or keys) of the same name wins. Nothing else is special: a ";" starts no
// comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

class Ini {
public:
    virtual ~Ini() = default;

    // GetPrivateProfileString into a buffer of `bufferSize` UTF-8 bytes: at most bufferSize - 1
    // bytes of the value, cut only between characters, or of `fallback` when the file, section or key is missing
    // (`fallback` loses its trailing spaces and one pair of quotes, as the platform treats it).
    // A key present with an empty value gives the empty text, not the fallback.
    // Returns the status of the read itself: a file that is missing or cannot be read is no
    // failure (the platform reads it as missing); a buffer size of 0 or a text holding a NUL
    // byte is refused with 87, a text that is not UTF-8 with 1113. On failure `value` is
    // untouched.
    virtual Status ReadString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view fallback, std::uint32_t bufferSize,
                              std::string& value) noexcept = 0;
    // WritePrivateProfileString: creates the file when its folder exists (3 otherwise); the
    // value is stored trimmed, and "" leaves `key=`. A text that is not UTF-8 gives 1113 and
    // writes nothing.
    virtual Status WriteString(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view value) noexcept = 0;
};

}  // namespace vorlane::platform
