// The ANSI code page to and from UTF-8, through UTF-16 as Windows converts.
#pragma once

#include "platform/text_codec.h"
#include "platform/win32/wide.h"

namespace vorlane::platform {

class TextCodecWin32 : public TextCodec {
public:
    std::string AnsiToUtf8(std::string_view ansi) override;
    std::optional<std::string> Utf8ToAnsi(std::string_view utf8) override;
};

}  // namespace vorlane::platform
