// Status codes that cross the ports: the Win32 error codes, so that a fake and the real platform
// report failures with the same numbers.
//
// The one rule of text at the ports: every text that crosses a port (a path, a registry key or
// value name, a string value, a command line, a window text) is UTF-8, whatever the ANSI code
// page. The Win32 adapters convert to and from UTF-16 at the call and use the ...W functions;
// a name the program was given by the platform comes back to the platform unchanged. Where a
// port mirrors a byte-counting call (a registry value's size, a name buffer's length), the
// count is of UTF-8 bytes. A text that is not valid UTF-8 is refused with
// kErrorNoUnicodeTranslation, never passed on as a substitute. Only the stored files that are
// defined in a code page are converted, at their reader and writer, through the TextCodec port.
#pragma once

#include <cstdint>

namespace vorlane::platform {

using Status = std::int32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kErrorFileNotFound = 2;
inline constexpr Status kErrorPathNotFound = 3;
inline constexpr Status kErrorAccessDenied = 5;
inline constexpr Status kErrorInvalidHandle = 6;
inline constexpr Status kErrorInvalidParameter = 87;
inline constexpr Status kErrorInsufficientBuffer = 122;
inline constexpr Status kErrorDirNotEmpty = 145;
inline constexpr Status kErrorBadPathname = 161;
inline constexpr Status kErrorAlreadyExists = 183;
inline constexpr Status kErrorMoreData = 234;
inline constexpr Status kErrorNoMoreItems = 259;
// An operation on a handle whose key has been deleted since it was opened.
inline constexpr Status kErrorKeyDeleted = 1018;
// ERROR_NO_UNICODE_TRANSLATION: a text that is not valid UTF-8 reached a port.
inline constexpr Status kErrorNoUnicodeTranslation = 1113;

}  // namespace vorlane::platform
