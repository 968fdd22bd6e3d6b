// The system's texts (registry values, file names, language packs) are bytes in the ANSI code
// page; what the command line prints and writes is UTF-8. The conversion between the two is the
// platform's (MultiByteToWideChar and back), so it goes through this port.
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
    // code page cannot write (a file name given on the command line, say).
    virtual std::optional<std::string> Utf8ToAnsi(std::string_view utf8) = 0;
};

}  // namespace vorlane::platform
