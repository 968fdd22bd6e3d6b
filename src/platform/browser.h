// The browser's stores as the cleaners use them: the WinINet URL cache walk, the deletion of one
// cache entry, and the URL-history object's ClearHistory. The walk's calls mirror the
// byte-counting FindFirstUrlCacheEntry / FindNextUrlCacheEntry: the caller's buffer receives the
// entry header with its source URL behind it, in UTF-8 (the entry's other texts are not carried:
// their pointers are null); a buffer too small (or none) gives kErrorInsufficientBuffer with the
// size needed (the adapter may ask for more than it then uses); past the last entry,
// kErrorNoMoreItems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

using CacheFind = std::uintptr_t;  // 0: none

// E_NOTIMPL, as Wine's URL-history object answers every call.
inline constexpr std::int32_t kHresultNotImplemented = static_cast<std::int32_t>(0x80004001u);

class Browser {
public:
    virtual ~Browser() = default;

    // FindFirstUrlCacheEntryW with no pattern; a probe opens no walk. `find` is set on success only.
    virtual Status FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                       CacheFind& find) noexcept = 0;
    virtual Status FindNextCacheEntry(CacheFind find, void* buffer,
                                      std::uint32_t& size) noexcept = 0;
    // FindCloseUrlCache: 0 gives kErrorInvalidHandle.
    virtual Status CloseCacheFind(CacheFind find) noexcept = 0;
    // Where the entry header keeps the address of the source URL, and the header's size: the
    // header is the platform's own structure, whose layout differs between 32 and 64 bits.
    virtual std::size_t SourceUrlOffset() const noexcept = 0;
    virtual std::size_t HeaderSize() const noexcept = 0;
    // DeleteUrlCacheEntryW; a URL that is not UTF-8 gives kErrorNoUnicodeTranslation.
    virtual Status DeleteCacheEntry(std::string_view url) noexcept = 0;
    // IUrlHistoryStg2::ClearHistory: the HRESULT (0 on success), or the creation's failure.
    virtual std::int32_t ClearHistory() noexcept = 0;
};

}  // namespace vorlane::platform
