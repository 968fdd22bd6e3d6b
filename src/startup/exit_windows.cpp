/*
 * Turns a numeric exit option into a request to end the session: the shutdown privilege is enabled
 * first, then the option is mapped to flags, and the session is ended only when the mapping yields
 * some.
 */
#include "startup/exit_windows.h"

namespace vorlane::startup {

std::optional<std::uint32_t> ExitWindowsFlags(std::uint32_t option) noexcept {
    using namespace platform;
    switch (option) {
        case kExitLogOff:
            return kEwxLogOff | kEwxForceIfHung;
        case kExitShutDown:
            return kEwxShutdown | kEwxForceIfHung;
        // Shutdown and reboot together, as Windows has always been asked for a restart here.
        case kExitRestart:
            return kEwxShutdown | kEwxReboot | kEwxForceIfHung;
        case kExitPowerOff:
            return kEwxPowerOff | kEwxForceIfHung;
        default:
            return std::nullopt;
    }
}

void ClsExitWindows::ExitWindows(std::uint32_t option) noexcept {
    AdjustToken();
    // An option such as 3 has no flags, so nothing is ended, although the privilege is already
    // enabled by then.
    if (const auto flags = ExitWindowsFlags(option)) {
        session_.EndSession(*flags, kExitReason);
    }
}

void ClsExitWindows::AdjustToken() noexcept {
    session_.EnableShutdownPrivilege();
}

}  // namespace vorlane::startup
