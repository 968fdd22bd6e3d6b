// The browser port on Wine's WinINet: entries seeded with the cache's own calls are walked and
// deleted; the history object answers as Wine's does.
#include <objbase.h>
#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cleaners/browser_tasks.h"
#include "platform/win32/browser_win32.h"
#include "platform/win32/wide.h"

namespace vorlane::cleaners {
namespace {

bool SeedCacheEntry(const std::string& url) {
    const std::optional<std::wstring> wide = platform::Utf8ToWide(url);
    wchar_t file[MAX_PATH] = {};
    if (!wide || !CreateUrlCacheEntryW(wide->c_str(), 0, L"htm", file, 0)) {
        return false;
    }
    const HANDLE handle = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    WriteFile(handle, "<html/>", 7, &written, nullptr);
    CloseHandle(handle);
    FILETIME zero{};
    return CommitUrlCacheEntryW(wide->c_str(), file, zero, zero, NORMAL_CACHE_ENTRY, nullptr, 0,
                                nullptr, nullptr) != FALSE;
}

bool Has(const std::vector<std::string>& urls, const std::string& url) {
    return std::find(urls.begin(), urls.end(), url) != urls.end();
}

TEST(BrowserWin32, SeededCacheEntriesAreWalkedAndDeleted) {
    const std::string first = "http://vorlane.invalid/first.htm";
    const std::string second = "http://vorlane.invalid/" + std::string(600, 's') + ".htm";
    // "http://vorlane.invalid/Ёлка/图片.htm": the walk hands out the URL as UTF-8.
    const std::string third =
        "http://vorlane.invalid/\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0/\xE5\x9B\xBE\xE7\x89\x87.htm";
    ASSERT_TRUE(SeedCacheEntry(first)) << GetLastError();
    ASSERT_TRUE(SeedCacheEntry(second)) << GetLastError();
    ASSERT_TRUE(SeedCacheEntry(third)) << GetLastError();

    platform::BrowserWin32 browser;
    CleanLog log;
    log.Append("stale");
    std::vector<std::string> urls = WalkUrlCache(browser, log);
    EXPECT_TRUE(log.Rows().empty());
    EXPECT_TRUE(Has(urls, first));
    EXPECT_TRUE(Has(urls, second));
    EXPECT_TRUE(Has(urls, third));

    EXPECT_TRUE(DeleteCacheUrl(browser, first));
    EXPECT_FALSE(DeleteCacheUrl(browser, first));
    EXPECT_TRUE(DeleteCacheUrl(browser, second));
    EXPECT_TRUE(DeleteCacheUrl(browser, third));
    EXPECT_FALSE(DeleteCacheUrl(browser, "http://vorlane.invalid/\xC0\xAE"));
    urls = WalkUrlCache(browser, log);
    EXPECT_FALSE(Has(urls, first));
    EXPECT_FALSE(Has(urls, second));
    EXPECT_FALSE(Has(urls, third));
}

TEST(BrowserWin32, ClosingNoWalkFailsAndTheHistoryObjectAnswers) {
    platform::BrowserWin32 browser;
    EXPECT_EQ(browser.CloseCacheFind(0), platform::kErrorInvalidHandle);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // Wine's history object exists but implements none of its methods: the one answer that
    // shows the object was created and its ClearHistory called is E_NOTIMPL. A creation that
    // failed (class or interface wrong) answers otherwise, and so does an adapter that calls
    // nothing and reports success.
    constexpr GUID kUrlHistory = {
        0x3C374A40, 0xBAE4, 0x11CF, {0xBF, 0x7D, 0x00, 0xAA, 0x00, 0x69, 0x46, 0xEE}};
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(kUrlHistory, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
    const std::int32_t result = browser.ClearHistory();
    EXPECT_EQ(result, static_cast<std::int32_t>(0x80004001)) << std::hex << result;
    CoUninitialize();
}

}  // namespace
}  // namespace vorlane::cleaners
