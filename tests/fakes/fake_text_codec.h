// The ANSI code page as Windows-1252, the Western European code page most test machines use:
// enough to show a reader decoding "M\xFCnchen" and a writer that must fall back to UTF-8 for
// Cyrillic or CJK names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace vorlane::fakes {

class FakeTextCodec : public platform::TextCodec {
public:
    std::string AnsiToUtf8(std::string_view ansi) override;
    std::optional<std::string> Utf8ToAnsi(std::string_view utf8) override;
};

}  // namespace vorlane::fakes
