// Named locks in memory. Fakes made over one table share their locks, as two processes share a
// machine's: what one holds, the other waits for (here: is refused at once with the timeout).
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/lock.h"

namespace vorlane::fakes {

class FakeNamedLock final : public platform::NamedLock {
public:
    using Table = std::set<std::string, std::less<>>;

    FakeNamedLock() : table_(&own_) {}
    explicit FakeNamedLock(Table& shared) : table_(&shared) {}

    platform::Status Acquire(std::string_view name, std::uint32_t timeoutMs) noexcept override;
    void Release(std::string_view name) noexcept override;

    bool Holds(std::string_view name) const { return held_.count(name) != 0; }
    // How often a lock was taken, for a check that a step ran under it.
    int acquisitions() const noexcept { return acquisitions_; }
    // Every later Acquire fails with `status`; kOk ends that.
    void FailAcquire(platform::Status status) noexcept { failure_ = status; }

private:
    Table own_;
    Table* table_;
    Table held_;
    int acquisitions_ = 0;
    platform::Status failure_ = platform::kOk;
};

}  // namespace vorlane::fakes
