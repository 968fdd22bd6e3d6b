#include "platform/win32/browser_win32.h"

#include <urlhist.h>
#include <windows.h>
#include <wininet.h>

#include <cstddef>
#include <string>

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

Status BrowserWin32::FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                         CacheFind& find) noexcept {
    DWORD length = size;
    HANDLE handle =
        FindFirstUrlCacheEntryA(nullptr, static_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer), &length);
    const Status status = handle != nullptr ? kOk : LastError();
    size = length;
    if (handle != nullptr) {
        find = reinterpret_cast<CacheFind>(handle);
    }
    return status;
}

Status BrowserWin32::FindNextCacheEntry(CacheFind find, void* buffer,
                                        std::uint32_t& size) noexcept {
    DWORD length = size;
    const BOOL ok = FindNextUrlCacheEntryA(
        reinterpret_cast<HANDLE>(find), static_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer), &length);
    const Status status = ok ? kOk : LastError();
    size = length;
    return status;
}

Status BrowserWin32::CloseCacheFind(CacheFind find) noexcept {
    return FindCloseUrlCache(reinterpret_cast<HANDLE>(find)) ? kOk : LastError();
}

std::size_t BrowserWin32::SourceUrlOffset() const noexcept {
    return offsetof(INTERNET_CACHE_ENTRY_INFOA, lpszSourceUrlName);
}

std::size_t BrowserWin32::HeaderSize() const noexcept {
    return sizeof(INTERNET_CACHE_ENTRY_INFOA);
}

Status BrowserWin32::DeleteCacheEntry(std::string_view url) noexcept {
    if (url.find('\0') != std::string_view::npos) {
        return kErrorInvalidParameter;
    }
    try {
        const std::string text(url);
        return DeleteUrlCacheEntryA(text.c_str()) ? kOk : LastError();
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
