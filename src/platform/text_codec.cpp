/*
 * Treats a leading byte-order mark as the one sign of a stored text's encoding: tested before any
 * conversion, and added only when the code page cannot hold the text.
 */
#include "platform/text_codec.h"

namespace vorlane::platform {

std::string DecodeStoredText(TextCodec& codec, std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        return std::string(bytes);
    }
    return codec.AnsiToUtf8(bytes);
}

std::string EncodeStoredText(TextCodec& codec, std::string_view utf8) {
    std::optional<std::string> ansi = codec.Utf8ToAnsi(utf8);
    if (ansi) {
        return std::move(*ansi);
    }
    std::string out(kUtf8ByteOrderMark);
    out += utf8;
    return out;
}

}  // namespace vorlane::platform
