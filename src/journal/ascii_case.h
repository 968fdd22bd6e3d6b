// Registry key names compare without regard to case; the roots and the view's folder names the
// journal looks for are ASCII, so ASCII folding is enough for them.
#pragma once

#include <string_view>

namespace vorlane::journal {

inline char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool StartsWithFolded(std::string_view text, std::string_view prefix) noexcept {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) {
            return false;
        }
    }
    return true;
}

inline bool EqualsFolded(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && StartsWithFolded(a, b);
}

}  // namespace vorlane::journal
