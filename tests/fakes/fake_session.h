// A session that never ends: it records each request, in order, and answers with scripted
// statuses (by default every call succeeds).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/session.h"

namespace vorlane::fakes {

class FakeSession : public platform::Session {
public:
    struct EndCall {
        std::uint32_t flags = 0;
        std::uint32_t reason = 0;
    };

    void FailPrivilege(platform::Status status) { privilegeStatus_ = status; }
    void FailEnd(platform::Status status) { endStatus_ = status; }
    // Runs as a session end is asked for, to look at the machine at that moment.
    void OnEnd(std::function<void()> action) { onEnd_ = std::move(action); }

    // Every call in order: "privilege" or "end".
    const std::vector<std::string>& calls() const { return calls_; }
    const std::vector<EndCall>& ends() const { return ends_; }

    platform::Status EnableShutdownPrivilege() noexcept override;
    platform::Status EndSession(std::uint32_t flags, std::uint32_t reason) noexcept override;

private:
    platform::Status privilegeStatus_ = platform::kOk;
    platform::Status endStatus_ = platform::kOk;
    std::function<void()> onEnd_;
    std::vector<std::string> calls_;
    std::vector<EndCall> ends_;
};

}  // namespace vorlane::fakes
