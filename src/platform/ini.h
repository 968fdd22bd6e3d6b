// INI files with the GetPrivateProfileStringA rules: section and key names match without regard
// to case, spaces around a value are trimmed, one pair of enclosing quotes is stripped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

class Ini {
public:
    virtual ~Ini() = default;

    // GetPrivateProfileStringA into a buffer of `bufferSize` characters: at most bufferSize - 1
    // characters of the value (or of `fallback` when the file, section or key is missing).
    // Returns the status of the read itself; a missing file, section or key is not a failure.
    virtual Status ReadString(std::string_view file, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::uint32_t bufferSize, std::string& value) noexcept = 0;
    // WritePrivateProfileStringA.
    virtual Status WriteString(std::string_view file, std::string_view section,
                               std::string_view key, std::string_view value) noexcept = 0;
};

}  // namespace vorlane::platform
