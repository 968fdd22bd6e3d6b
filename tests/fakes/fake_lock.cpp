/*
 * Keeps taken names in a table that several fakes may share, and in a set of each fake's own, so
 * Release frees only what this fake took.
 */
#include "fakes/fake_lock.h"

namespace vorlane::fakes {

platform::Status FakeNamedLock::Acquire(std::string_view name, std::uint32_t timeoutMs) noexcept {
    static_cast<void>(timeoutMs);
    if (failure_ != platform::kOk) {
        return failure_;
    }
    // Checked before the table, so a second Acquire by the holder is a bad parameter, not a
    // timeout.
    if (name.empty() || name.find('\\') != std::string_view::npos || Holds(name)) {
        return platform::kErrorInvalidParameter;
    }
    if (table_->count(name) != 0) {
        return platform::kErrorWaitTimeout;
    }
    table_->emplace(name);
    held_.emplace(name);
    ++acquisitions_;
    return platform::kOk;
}

void FakeNamedLock::Release(std::string_view name) noexcept {
    const auto it = held_.find(name);
    if (it == held_.end()) {
        return;
    }
    if (const auto shared = table_->find(name); shared != table_->end()) {
        table_->erase(shared);
    }
    held_.erase(it);
}

}  // namespace vorlane::fakes
