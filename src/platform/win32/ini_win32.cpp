#include "platform/win32/ini_win32.h"

#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

bool HasNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

// The longest start of `text` that is at most `limit` bytes and ends on a whole character.
std::string_view WholeCharacters(std::string_view text, std::size_t limit) noexcept {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

struct WideArguments {
    std::wstring file;
    std::wstring section;
    std::wstring key;
    std::wstring text;
};

// Every text the profile calls act on, or nothing when one is not UTF-8.
std::optional<WideArguments> Widened(std::string_view file, std::string_view section,
                                     std::string_view key, std::string_view text) {
    auto wideFile = Utf8ToWide(file);
    auto wideSection = Utf8ToWide(section);
    auto wideKey = Utf8ToWide(key);
    auto wideText = Utf8ToWide(text);
    if (!wideFile || !wideSection || !wideKey || !wideText) {
        return std::nullopt;
    }
    return WideArguments{std::move(*wideFile), std::move(*wideSection), std::move(*wideKey),
                         std::move(*wideText)};
}

}  // namespace

// GetPrivateProfileStringW has no failure result: a file it cannot open reads as missing and
// gives the fallback, and the last error it leaves is not reliable on every Windows. So the only
// failures reported here are the arguments the call cannot take as they are. The call decodes a
// file without a byte-order mark in the ANSI code page itself, so a language pack stays the
// code-page file it is and comes out as UTF-8.
Status IniWin32::ReadString(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view fallback, std::uint32_t bufferSize,
                            std::string& value) noexcept {
    if (bufferSize == 0 || HasNul(file) || HasNul(section) || HasNul(key) || HasNul(fallback)) {
        return kErrorInvalidParameter;
    }
    try {
        const std::optional<WideArguments> wide = Widened(file, section, key, fallback);
        if (!wide) {
            return kErrorNoUnicodeTranslation;
        }
        // A character never takes fewer UTF-8 bytes than UTF-16 units: this many units hold at
        // least the bytes the caller has room for.
        std::wstring buffer(bufferSize, L'\0');
        const DWORD length =
            GetPrivateProfileStringW(wide->section.c_str(), wide->key.c_str(), wide->text.c_str(),
                                     buffer.data(), bufferSize, wide->file.c_str());
        buffer.resize(length < bufferSize ? length : bufferSize - 1);
        // A pair cut in two by the buffer's end is no character.
        if (!buffer.empty() && buffer.back() >= 0xD800 && buffer.back() <= 0xDBFF) {
            buffer.pop_back();
        }
        value = std::string(WholeCharacters(Narrow(buffer), bufferSize - 1));
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status IniWin32::WriteString(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view value) noexcept {
    if (HasNul(file) || HasNul(section) || HasNul(key) || HasNul(value)) {
        return kErrorInvalidParameter;
    }
    try {
        const std::optional<WideArguments> wide = Widened(file, section, key, value);
        if (!wide) {
            return kErrorNoUnicodeTranslation;
        }
        if (WritePrivateProfileStringW(wide->section.c_str(), wide->key.c_str(),
                                       wide->text.c_str(), wide->file.c_str())) {
            return kOk;
        }
        const DWORD error = GetLastError();
        return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
