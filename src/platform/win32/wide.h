// The one place where the program's UTF-8 meets Windows' UTF-16. Every adapter and every window
// converts here, once, at the call, and calls the ...W function explicitly: the ...A functions
// turn a name outside the ANSI code page into "?" or into a look-alike ("．．" into ".."), and a
// program that acts on such a name acts on another object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane::platform {

// For names the program acts on (paths, registry names, command lines): nothing when the text
// is not valid UTF-8, so that no substitute name is ever acted on.
std::optional<std::wstring> Utf8ToWide(std::string_view utf8);
// For texts that are only shown: an invalid sequence shows as U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 as UTF-8. A lone surrogate (Windows allows them in names) comes out as U+FFFD.
std::string Narrow(std::wstring_view wide);
inline std::string WideToUtf8(std::wstring_view wide) { return Narrow(wide); }

}  // namespace vorlane::platform
