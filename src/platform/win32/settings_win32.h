// The settings port over the registry (advapi32), where Visual Basic keeps its settings.
#pragma once

#include "platform/settings.h"

namespace vorlane::platform {

class SettingsWin32 : public Settings {
public:
    std::string Get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) noexcept override;
    Status Save(std::string_view application, std::string_view section, std::string_view key,
                std::string_view value) noexcept override;
};

}  // namespace vorlane::platform
