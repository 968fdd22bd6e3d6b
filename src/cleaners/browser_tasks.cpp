/*
 * Gathers the URLs in the browser's cache and empties its history, temporary and cookie folders.
 * The cache walk asks for each entry's size, reads the entry into a block reused throughout, and
 * copies its URL out before the next entry overwrites it. The folder tasks look their folder up
 * through the registry, purge it and report the result to the same run.
 */
#include "cleaners/browser_tasks.h"

#include <cstring>

#include "cleaners/memory_block.h"
#include "cleaners/purge_report.h"
#include "cleaners/registry_text.h"

namespace vorlane::cleaners {
namespace {

// The URL of the entry in `block`: the header is copied out, and the address it names is read
// only within the block.
void ReadEntry(const platform::Browser& browser, const MemoryBlock& block,
               std::vector<std::string>& urls) {
    std::vector<unsigned char> header(browser.HeaderSize(), 0);
    if (!block.ReadFrom(header.data(), header.size(), header.size())) {
        return;
    }
    std::uintptr_t address = 0;
    // The whole address must lie inside the header: at offset 8, an 8-byte address needs at least
    // 16 header bytes.
    if (browser.SourceUrlOffset() + sizeof address > header.size()) {
        return;
    }
    std::memcpy(&address, header.data() + browser.SourceUrlOffset(), sizeof address);
    if (address != 0) {
        urls.push_back(block.ExtractString(address, block.Size()));
    }
}

// Read as signed, so 0x80000000 and above count as no size, just like 0.
bool Positive(std::uint32_t size) {
    return static_cast<std::int32_t>(size) > 0;
}

}  // namespace

std::vector<std::string> WalkUrlCache(platform::Browser& browser, CleanLog& log) {
    log.Clear();
    std::vector<std::string> urls;
    MemoryBlock block;
    platform::CacheFind find = 0;
    std::uint32_t size = 0;
    browser.FindFirstCacheEntry(nullptr, size, find);
    find = 0;  // the probe opens no walk
    if (Positive(size)) {
        block.Allocate(size);
        if (block.Handle() != 0 &&
            browser.FindFirstCacheEntry(block.Data(), size, find) == platform::kOk) {
            ReadEntry(browser, block, urls);
        } else {
            // A zero handle skips the loop below, so the result is an empty list.
            find = 0;
        }
    }
    while (find != 0) {
        // Reset so that a probe that reports nothing ends the walk instead of reusing the previous
        // entry's size.
        size = 0;
        browser.FindNextCacheEntry(find, nullptr, size);
        if (!Positive(size)) {
            break;
        }
        block.Allocate(size);
        if (block.Handle() == 0) {
            break;
        }
        if (browser.FindNextCacheEntry(find, block.Data(), size) != platform::kOk) {
            break;
        }
        ReadEntry(browser, block, urls);
    }
    // Every way out of the loop comes through here, with the URLs gathered so far kept.
    browser.CloseCacheFind(find);
    return urls;
}

bool DeleteCacheUrl(platform::Browser& browser, std::string_view url) {
    return browser.DeleteCacheEntry(url) == platform::kOk;
}

void ClearHistoryTask(platform::Browser& browser, platform::Registry& registry, FolderPurge& purge,
                      CleanRun& run) {
    // A preview leaves the browser's history alone; the folder purge still runs and is handed the
    // run.
    if (!run.Preview()) {
        browser.ClearHistory();
    }
    const std::string folder = ShellFolder(registry, "History");
    ReportPurge(run, folder, purge.Clear(folder, run));
}

void ClearInternetTempTask(platform::Registry& registry, FolderPurge& purge, CleanRun& run) {
    const std::string folder = ShellFolder(registry, "Cache");
    ReportPurge(run, folder, purge.Clear(folder, run));
}

void ClearCookiesTask(platform::Registry& registry, FolderPurge& purge, CleanRun& run) {
    const std::string folder = ShellFolder(registry, "Cookies");
    ReportPurge(run, folder, purge.Clear(folder, run));
}

}  // namespace vorlane::cleaners
