/*
 * Serves a test's list of cache entries through the platform's find calls, writing each into the
 * caller's buffer. FindFirstCacheEntry opens the search and FindNextCacheEntry goes on with it,
 * both by way of Write, while position_ and open_ carry the search between calls until
 * CloseCacheFind ends it. Probes, reads, closes and deletions are recorded for the test to
 * inspect.
 */
#include "fakes/fake_browser.h"

#include <algorithm>
#include <cstring>

namespace vorlane::fakes {

using platform::kErrorInsufficientBuffer;
using platform::kErrorInvalidHandle;
using platform::kErrorNoMoreItems;
using platform::kOk;
using platform::Status;

namespace {
constexpr platform::CacheFind kFindHandle = 0x5151;
}

Status FakeBrowser::Write(std::size_t index, void* buffer, std::uint32_t& size) noexcept {
    if (index >= entries.size()) {
        size = 0;
        return kErrorNoMoreItems;
    }
    const Entry& entry = entries[index];
    // With 8-byte pointers the header is 88 bytes, so a URL of 10 characters needs 88 + 10 + 1 =
    // 99, the last for the ending zero.
    const std::uint32_t needed = static_cast<std::uint32_t>(kHeaderSize + entry.url.size() + 1);
    const std::uint32_t claimed = entry.claimedSize != 0 ? entry.claimedSize : needed;
    if (buffer == nullptr || size < needed) {
        // With claimedSize set, the size reported can differ from the size tested above, so a
        // caller that allocates just that much may be refused again.
        size = claimed;
        return kErrorInsufficientBuffer;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::memset(bytes, 0, kHeaderSize);
    std::memcpy(bytes, &needed, sizeof needed);
    const std::uintptr_t address =
        entry.noUrl ? 0 : reinterpret_cast<std::uintptr_t>(bytes + kHeaderSize);
    std::memcpy(bytes + SourceUrlOffset(), &address, sizeof address);
    std::memcpy(bytes + kHeaderSize, entry.url.c_str(), entry.url.size() + 1);
    size = needed;
    return kOk;
}

Status FakeBrowser::FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                        platform::CacheFind& find) noexcept {
    (buffer == nullptr ? firstProbes : firstReads)++;
    const Status status = Write(0, buffer, size);
    if (status == kOk) {
        position_ = 1;
        open_ = true;
        find = kFindHandle;
    }
    return status;
}

Status FakeBrowser::FindNextCacheEntry(platform::CacheFind find, void* buffer,
                                       std::uint32_t& size) noexcept {
    (buffer == nullptr ? nextProbes : nextReads)++;
    if (!open_ || find != kFindHandle) {
        return kErrorInvalidHandle;
    }
    const Status status = Write(position_, buffer, size);
    // Moves on after a full read alone, so a probe and the read after it see the same entry.
    if (status == kOk) {
        ++position_;
    }
    return status;
}

Status FakeBrowser::CloseCacheFind(platform::CacheFind find) noexcept {
    // Noted before the check, so a wrong or repeated close shows too.
    closed.push_back(find);
    if (!open_ || find != kFindHandle) {
        return kErrorInvalidHandle;
    }
    open_ = false;
    return kOk;
}

Status FakeBrowser::DeleteCacheEntry(std::string_view url) noexcept {
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [url](const Entry& e) { return e.url == url; });
    if (it == entries.end()) {
        return 2;
    }
    deleted.emplace_back(url);
    entries.erase(it);
    return kOk;
}

}  // namespace vorlane::fakes
