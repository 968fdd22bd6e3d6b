// What the files adapter's two halves (files_win32.cpp, folder_walk_win32.cpp) share: a path
// spelled as the ...W calls take it literally, so that long names and names ending in a dot or
// a blank reach the file system as they are, and the last error as a status.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform::paths {

// The path as the ...W calls take it literally: an absolute drive path as "\\?\C:\...", a UNC
// path as "\\?\UNC\server\share\...", "/" as "\", repeated separators and a closing one
// dropped (a drive root keeps its "\"). A relative path stays as given, for the platform's
// own rules. kErrorInvalidParameter for a path holding a NUL, kErrorNoUnicodeTranslation for
// one that is not UTF-8; `wide` is set on success only.
Status LiteralPath(std::string_view path, std::wstring& wide) noexcept;

// "\\?\C:\..." as "C:\...", "\\?\UNC\server\..." as "\\server\...", in UTF-8.
std::string WithoutLiteralPrefix(std::wstring_view path);

// GetLastError, never 0.
Status LastError() noexcept;

}  // namespace vorlane::platform::paths
