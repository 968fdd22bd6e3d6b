/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, with UTF-16 as the middle step
 * between the other two. Two helpers do the work: each asks Windows for the needed length, then
 * converts into a string of exactly that size. The public functions choose the code page and the
 * flags, and decide whether a failure is passed on as nullopt or becomes an empty text.
 */
#include "platform/win32/text_codec_win32.h"

#include <windows.h>

#include <limits>

namespace vorlane::platform {

namespace {

// Windows takes lengths as int. A larger size would turn negative in the cast, and -1 would mean a
// text that ends at its NUL.
bool Fits(std::size_t size) {
    return size <= static_cast<std::size_t>(std::numeric_limits<int>::max());
}

std::optional<std::wstring> ToWide(UINT codePage, DWORD flags, std::string_view text) {
    // Windows reports 0 for a zero length as it does for a failure, so an empty text has to be
    // answered before the call.
    if (text.empty()) {
        return std::wstring();
    }
    if (!Fits(text.size())) {
        return std::nullopt;
    }
    const int length = static_cast<int>(text.size());
    // With no buffer the call only counts. The length is explicit, so an embedded NUL is converted
    // like any other character and no terminator is counted.
    const int needed = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    if (MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), needed) != needed) {
        return std::nullopt;
    }
    return wide;
}

// `exact`: refuse a character the code page can only write as a look-alike or as "?".
std::optional<std::string> FromWide(UINT codePage, std::wstring_view wide, bool exact) {
    if (wide.empty()) {
        return std::string();
    }
    if (!Fits(wide.size())) {
        return std::nullopt;
    }
    const int length = static_cast<int>(wide.size());
    // UTF-8 and UTF-7 take neither the flag nor the default-character question.
    const bool asks = exact && codePage != CP_UTF8 && codePage != CP_UTF7;
    const DWORD flags = asks ? WC_NO_BEST_FIT_CHARS : 0;
    BOOL usedDefault = FALSE;
    const int needed = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0,
                                           nullptr, asks ? &usedDefault : nullptr);
    // When the question is asked, the counting call can already report a default character, so
    // such a text is refused before anything is allocated.
    if (needed <= 0 || usedDefault) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (WideCharToMultiByte(codePage, flags, wide.data(), length, out.data(), needed, nullptr,
                            asks ? &usedDefault : nullptr) != needed ||
        usedDefault) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::optional<std::wstring> Utf8ToWide(std::string_view utf8) {
    return ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8);
}

std::wstring Widen(std::string_view utf8) {
    return ToWide(CP_UTF8, 0, utf8).value_or(std::wstring());
}

std::string Narrow(std::wstring_view wide) {
    return FromWide(CP_UTF8, wide, false).value_or(std::string());
}

std::string TextCodecWin32::AnsiToUtf8(std::string_view ansi) {
    // Without MB_ERR_INVALID_CHARS a byte the code page leaves undefined still converts (to
    // a stand-in character), so nothing of the text is lost.
    const std::optional<std::wstring> wide = ToWide(CP_ACP, 0, ansi);
    return wide ? WideToUtf8(*wide) : std::string();
}

std::optional<std::string> TextCodecWin32::Utf8ToAnsi(std::string_view utf8) {
    // Strict at both steps: invalid UTF-8 stops here, and a character the code page lacks stops in
    // FromWide.
    const std::optional<std::wstring> wide = Utf8ToWide(utf8);
    if (!wide) {
        return std::nullopt;
    }
    return FromWide(CP_ACP, *wide, true);
}

}  // namespace vorlane::platform
