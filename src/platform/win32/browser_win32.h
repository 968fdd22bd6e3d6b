// The browser port: WinINet's URL cache and the URL-history object (CLSID_CUrlHistory through
// IUrlHistoryStg2). ClearHistory needs COM on the calling thread (WinMain initialises it).
#pragma once

#include "platform/browser.h"

namespace vorlane::platform {

class BrowserWin32 : public Browser {
public:
    Status FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                               CacheFind& find) noexcept override;
    Status FindNextCacheEntry(CacheFind find, void* buffer, std::uint32_t& size) noexcept override;
    Status CloseCacheFind(CacheFind find) noexcept override;
    std::size_t SourceUrlOffset() const noexcept override;
    std::size_t HeaderSize() const noexcept override;
    Status DeleteCacheEntry(std::string_view url) noexcept override;
    std::int32_t ClearHistory() noexcept override;
};

}  // namespace vorlane::platform
