// clsExitWindows: ends the user's session after the Apply menu's apply. It first enables the
// shutdown privilege of the program's own process token, then asks Windows to end the session.
// Programs that still run are asked to close and get their chance to save (EWX_FORCEIFHUNG);
// only those that hang are ended.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/session.h"

namespace vorlane::startup {

inline constexpr std::uint32_t kExitLogOff = 0;
inline constexpr std::uint32_t kExitShutDown = 1;
inline constexpr std::uint32_t kExitRestart = 2;
inline constexpr std::uint32_t kExitPowerOff = 8;
// The reason code passed with every request.
inline constexpr std::uint32_t kExitReason = 0xFFFFFFFFu;

// The ExitWindowsEx flags of an option; nothing for an option of no meaning.
std::optional<std::uint32_t> ExitWindowsFlags(std::uint32_t option) noexcept;

class ClsExitWindows {
public:
    explicit ClsExitWindows(platform::Session& session) noexcept : session_(session) {}

    // AdjustToken, then ExitWindowsEx with the option's flags (none for an unknown option).
    // Neither result is examined: when Windows refuses, the program simply goes on running.
    void ExitWindows(std::uint32_t option) noexcept;

private:
    void AdjustToken() noexcept;

    platform::Session& session_;
};

}  // namespace vorlane::startup
