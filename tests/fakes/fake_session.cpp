/*
 * Each request is recorded before it is answered, and a failed allocation costs only the record:
 * the scripted status is still returned.
 */
#include "fakes/fake_session.h"

#include <new>

namespace vorlane::fakes {

platform::Status FakeSession::EnableShutdownPrivilege() noexcept {
    try {
        calls_.emplace_back("privilege");
    } catch (const std::bad_alloc&) {
    }
    return privilegeStatus_;
}

platform::Status FakeSession::EndSession(std::uint32_t flags, std::uint32_t reason) noexcept {
    try {
        calls_.emplace_back("end");
        ends_.push_back(EndCall{flags, reason});
    } catch (const std::bad_alloc&) {
    }
    // The call is already in ends() when the hook runs.
    if (onEnd_) {
        onEnd_();
    }
    return endStatus_;
}

}  // namespace vorlane::fakes
