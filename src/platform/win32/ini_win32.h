// The INI port over the profile-string calls of kernel32.
#pragma once

#include "platform/ini.h"

namespace vorlane::platform {

class IniWin32 : public Ini {
public:
    Status ReadString(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view fallback, std::uint32_t bufferSize,
                      std::string& value) noexcept override;
    Status WriteString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) noexcept override;
};

}  // namespace vorlane::platform
