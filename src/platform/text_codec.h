// The stored files that are defined in the ANSI code page (language packs, the menu and skin
// files, the saved log and the error log) meet the program's UTF-8 only at their reader and
// writer, through this port: everything else carries UTF-8 (see platform/status.h). The
// conversion is the platform's (MultiByteToWideChar and back, in the code page Windows is set
// to), so a fake can stand in for it in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane::platform {

class TextCodec {
public:
    virtual ~TextCodec() = default;
    // ANSI bytes as UTF-8. A byte the code page does not define comes out as U+FFFD, so the
    // result is always valid UTF-8.
    virtual std::string AnsiToUtf8(std::string_view ansi) = 0;
    // UTF-8 as ANSI bytes; nothing when the text is not valid UTF-8 or holds a character the
    // code page can only write as "?" or a look-alike: the writer then writes UTF-8 or refuses.
    virtual std::optional<std::string> Utf8ToAnsi(std::string_view utf8) = 0;
};

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A stored file's bytes as UTF-8: a file that starts with the UTF-8 byte-order mark is UTF-8
// already (the mark stays, for the reader to skip); any other is in the ANSI code page.
std::string DecodeStoredText(TextCodec& codec, std::string_view bytes);

// The bytes a stored file gets for `utf8`: the ANSI code page, byte for byte as before, when it
// writes every character; otherwise the UTF-8 byte-order mark and the UTF-8 text, so that no
// character becomes "?" or a look-alike.
std::string EncodeStoredText(TextCodec& codec, std::string_view utf8);

}  // namespace vorlane::platform
