// The session port over the process token and ExitWindowsEx.
#pragma once

#include "platform/session.h"

namespace vorlane::platform {

class SessionWin32 : public Session {
public:
    Status EnableShutdownPrivilege() noexcept override;
    Status EndSession(std::uint32_t flags, std::uint32_t reason) noexcept override;
};

}  // namespace vorlane::platform
