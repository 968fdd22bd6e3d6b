// The cleaners' registry reads and deletes, and where the shell keeps its folders.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry.h"

namespace vorlane::cleaners {

inline constexpr std::string_view kShellFoldersKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// ReadRegText: a value's data as text up to its first NUL, or `fallback` when the key or the
// value cannot be read. Reads values of any length (a fixed 128-byte read would turn a long
// typed address or folder path into the fallback and so skip it).
std::string ReadRegText(platform::Registry& registry, platform::RegHandle root,
                        std::string_view keyPath, std::string_view valueName,
                        std::string_view fallback);

// DeleteRegValue: open the key for all access, delete the value, close; the status of the
// open, else of the delete.
platform::Status DeleteRegValue(platform::Registry& registry, platform::RegHandle root,
                                std::string_view keyPath, std::string_view valueName);

// The Shell Folders value "Recent", "Cache", "Cookies" or "History"; empty when missing.
std::string ShellFolder(platform::Registry& registry, std::string_view valueName);

}  // namespace vorlane::cleaners
