// The ANSI code page to and from UTF-8, through UTF-16 as Windows converts.
#pragma once

#include "platform/text_codec.h"

namespace vorlane::platform {

class TextCodecWin32 : public TextCodec {
public:
    std::string AnsiToUtf8(std::string_view ansi) override;
    std::optional<std::string> Utf8ToAnsi(std::string_view utf8) override;
};

// UTF-16 and UTF-8, both ways; an invalid text gives nothing.
std::optional<std::wstring> Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace vorlane::platform
