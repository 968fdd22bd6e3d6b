#include "platform/win32/browser_win32.h"

#include <urlhist.h>
#include <windows.h>
#include <wininet.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

// Spelled out here rather than taken from a library, so that the program needs no import of
// them: {3C374A40-BAE4-11CF-BF7D-00AA006946EE} and {AFA0DC11-C313-11D0-831A-00C04FD5AE38}.
constexpr CLSID kClsidUrlHistory = {
    0x3C374A40, 0xBAE4, 0x11CF, {0xBF, 0x7D, 0x00, 0xAA, 0x00, 0x69, 0x46, 0xEE}};
constexpr IID kIidUrlHistoryStg2 = {
    0xAFA0DC11, 0xC313, 0x11D0, {0x83, 0x1A, 0x00, 0xC0, 0x4F, 0xD5, 0xAE, 0x38}};

Status LastError() noexcept {
    const DWORD error = GetLastError();
    return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
}

}  // namespace

namespace {

// The walk hands out an entry laid out as the byte-counting calls lay it out: the header, then
// the source URL behind it, in UTF-8. The other texts of an entry are not carried (their
// pointers are null): nothing reads them.
constexpr std::size_t kHeader = sizeof(INTERNET_CACHE_ENTRY_INFOW);

// Room for any entry that the Unicode call finds in `wideSize` bytes: no UTF-16 unit takes
// more than three bytes of UTF-8.
DWORD RoomFor(DWORD wideSize) noexcept {
    const std::uint64_t room =
        kHeader + (std::uint64_t{wideSize} > kHeader ? (wideSize - kHeader) / 2 * 3 : 0) + 1;
    return room > MAXDWORD ? MAXDWORD : static_cast<DWORD>(room);
}

// One step of the walk (`next` calls the Unicode call into the buffer it is given, and
// returns false with the last error set on failure), laid out into the caller's buffer.
template <typename Next>
Status ReadEntry(Next next, void* buffer, std::uint32_t& size) noexcept {
    try {
        DWORD wideSize = 0;
        if (next(nullptr, &wideSize)) {
            return ERROR_GEN_FAILURE;  // an entry in no bytes: never one
        }
        const Status probe = LastError();
        if (probe != ERROR_INSUFFICIENT_BUFFER) {
            size = 0;
            return probe;
        }
        if (buffer == nullptr || size < RoomFor(wideSize)) {
            size = RoomFor(wideSize);
            return ERROR_INSUFFICIENT_BUFFER;
        }
        // Aligned for the header's pointers.
        std::vector<std::uint64_t> wide((wideSize + sizeof(std::uint64_t) - 1) /
                                        sizeof(std::uint64_t));
        DWORD length = static_cast<DWORD>(wide.size() * sizeof(std::uint64_t));
        auto* entry = reinterpret_cast<INTERNET_CACHE_ENTRY_INFOW*>(wide.data());
        if (!next(entry, &length)) {
            const Status status = LastError();
            size = status == ERROR_INSUFFICIENT_BUFFER ? RoomFor(length) : 0;
            return status;
        }
        const std::string url =
            entry->lpszSourceUrlName != nullptr ? Narrow(entry->lpszSourceUrlName) : std::string();
        INTERNET_CACHE_ENTRY_INFOW header = *entry;
        auto* out = static_cast<unsigned char*>(buffer);
        header.lpszSourceUrlName =
            entry->lpszSourceUrlName != nullptr ? reinterpret_cast<LPWSTR>(out + kHeader) : nullptr;
        header.lpszLocalFileName = nullptr;
        header.lpHeaderInfo = nullptr;
        header.lpszFileExtension = nullptr;
        std::memcpy(out, &header, kHeader);
        std::memcpy(out + kHeader, url.c_str(), url.size() + 1);
        size = static_cast<std::uint32_t>(kHeader + url.size() + 1);
        return kOk;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace

// A probe opens no walk: the Unicode call's probe is a failure, and so no handle is made
// before the caller's buffer is big enough.
Status BrowserWin32::FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                         CacheFind& find) noexcept {
    HANDLE handle = nullptr;
    const Status status = ReadEntry(
        [&handle](INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* length) {
            handle = FindFirstUrlCacheEntryW(nullptr, entry, length);
            return handle != nullptr;
        },
        buffer, size);
    if (status == kOk) {
        find = reinterpret_cast<CacheFind>(handle);
    } else if (handle != nullptr) {
        FindCloseUrlCache(handle);
    }
    return status;
}

Status BrowserWin32::FindNextCacheEntry(CacheFind find, void* buffer,
                                        std::uint32_t& size) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(find);
    return ReadEntry(
        [handle](INTERNET_CACHE_ENTRY_INFOW* entry, DWORD* length) {
            return FindNextUrlCacheEntryW(handle, entry, length) != FALSE;
        },
        buffer, size);
}

Status BrowserWin32::CloseCacheFind(CacheFind find) noexcept {
    return FindCloseUrlCache(reinterpret_cast<HANDLE>(find)) ? kOk : LastError();
}

std::size_t BrowserWin32::SourceUrlOffset() const noexcept {
    return offsetof(INTERNET_CACHE_ENTRY_INFOW, lpszSourceUrlName);
}

std::size_t BrowserWin32::HeaderSize() const noexcept {
    return kHeader;
}

Status BrowserWin32::DeleteCacheEntry(std::string_view url) noexcept {
    if (url.find('\0') != std::string_view::npos) {
        return kErrorInvalidParameter;
    }
    try {
        const std::optional<std::wstring> text = Utf8ToWide(url);
        if (!text) {
            return kErrorNoUnicodeTranslation;
        }
        return DeleteUrlCacheEntryW(text->c_str()) ? kOk : LastError();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

std::int32_t BrowserWin32::ClearHistory() noexcept {
    IUrlHistoryStg2* history = nullptr;
    HRESULT result = CoCreateInstance(kClsidUrlHistory, nullptr, CLSCTX_INPROC_SERVER,
                                      kIidUrlHistoryStg2, reinterpret_cast<void**>(&history));
    if (FAILED(result) || history == nullptr) {
        return static_cast<std::int32_t>(result);
    }
    result = history->ClearHistory();
    history->Release();
    return static_cast<std::int32_t>(result);
}

}  // namespace vorlane::platform
