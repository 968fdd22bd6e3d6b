// The per-user settings store: texts (UTF-8) addressed by application, section and key. Kept where
// Visual Basic programs keep theirs, so that the stored values carry over:
// HKCU\Software\VB and VBA Program Settings\<application>\<section>, value <key>, REG_SZ.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

class Settings {
public:
    virtual ~Settings() = default;

    // The stored text, or `fallback` when the setting was never stored, is not a text (REG_SZ),
    // or is addressed with a name that Save refuses.
    virtual std::string Get(std::string_view application, std::string_view section,
                            std::string_view key, std::string_view fallback) noexcept = 0;
    // Stores the text, creating the application and section as needed. Refused with 87: an empty
    // name, an application or section holding a backslash (it would address another key), and
    // any text holding a NUL byte; with 1113, a text that is not UTF-8.
    virtual Status Save(std::string_view application, std::string_view section,
                        std::string_view key, std::string_view value) noexcept = 0;
};

}  // namespace vorlane::platform
