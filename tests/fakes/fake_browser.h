// An in-memory URL cache and history object. The cache writes its entries as the platform does:
// a header at the start of the caller's buffer with the source URL's address in it, and the URL
// text behind the header in the same buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/browser.h"

namespace vorlane::fakes {

class FakeBrowser : public platform::Browser {
public:
    struct Entry {
        std::string url;
        bool noUrl = false;             // the header's URL address is 0
        std::uint32_t claimedSize = 0;  // when not 0, the size a probe reports instead
    };

    std::vector<Entry> entries;
    std::int32_t clearHistoryResult = 0;

    // What was asked.
    int firstProbes = 0, firstReads = 0, nextProbes = 0, nextReads = 0, clearHistoryCalls = 0;
    std::vector<platform::CacheFind> closed;
    std::vector<std::string> deleted;

    static constexpr std::size_t kHeaderSize = 8 + 2 * sizeof(void*) + 64;

    platform::Status FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                         platform::CacheFind& find) noexcept override;
    platform::Status FindNextCacheEntry(platform::CacheFind find, void* buffer,
                                        std::uint32_t& size) noexcept override;
    platform::Status CloseCacheFind(platform::CacheFind find) noexcept override;
    std::size_t SourceUrlOffset() const noexcept override { return 8; }
    std::size_t HeaderSize() const noexcept override { return kHeaderSize; }
    platform::Status DeleteCacheEntry(std::string_view url) noexcept override;
    std::int32_t ClearHistory() noexcept override {
        ++clearHistoryCalls;
        return clearHistoryResult;
    }

private:
    platform::Status Write(std::size_t index, void* buffer, std::uint32_t& size) noexcept;
    std::size_t position_ = 0;
    bool open_ = false;
};

}  // namespace vorlane::fakes
