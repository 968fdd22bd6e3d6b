/*
 * Checks the memory block that bounds copies in and out of cache entries, the cache walk built on
 * it, and the tasks that empty browser folders. The walk probes for an entry's size, allocates a
 * block of that size and reads the entry into it; the fake browser counts these calls so that the
 * tests can pin their number. The folder tasks take their paths from a fake registry and delete in
 * fake files through one purge, and the log rows show what went.
 */
#include "cleaners/browser_tasks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cleaners/memory_block.h"
#include "cleaners/registry_text.h"
#include "fakes/fake_browser.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"

namespace vorlane::cleaners {
namespace {

TEST(MemoryBlock, HandleIsZeroExactlyWhenNoBlockIsHeld) {
    MemoryBlock block;
    EXPECT_EQ(block.Handle(), 0u);
    block.Allocate(64);
    EXPECT_NE(block.Handle(), 0u);
    EXPECT_EQ(block.Size(), 64u);
    block.ReleaseMemory();
    // The second release finds no block and must change nothing.
    block.ReleaseMemory();
    EXPECT_EQ(block.Handle(), 0u);
    for (const std::int64_t bad :
         {std::int64_t{0}, std::int64_t{-5}, MemoryBlock::kLargestBlock + 1}) {
        // A good block is held first, so the zero handle shows that a refused size also drops the
        // old block instead of leaving it in place.
        block.Allocate(32);
        block.Allocate(bad);
        EXPECT_EQ(block.Handle(), 0u) << bad;
        EXPECT_EQ(block.Size(), 0u);
    }
}

TEST(MemoryBlock, CopiesOnlyWhatBothSidesHold) {
    MemoryBlock block;
    block.Allocate(8);
    const char source[9] = "abcdefgh";
    char small[4] = {'-', '-', '-', '-'};
    EXPECT_TRUE(block.WriteTo(source, sizeof source, 8));
    EXPECT_FALSE(block.ReadFrom(small, sizeof small, 8));  // destination too small
    // A refused copy writes nothing, not even the 4 bytes that would fit.
    EXPECT_EQ(std::string(small, 4), "----");
    EXPECT_FALSE(block.WriteTo(source, 4, 8));  // source too small
    char big[16] = {};
    EXPECT_FALSE(block.ReadFrom(big, sizeof big, 9));  // past the block
    EXPECT_TRUE(block.ReadFrom(big, sizeof big, 8));
    EXPECT_EQ(std::string(big, 8), "abcdefgh");
    MemoryBlock empty;
    EXPECT_FALSE(empty.ReadFrom(big, sizeof big, 1));
}

TEST(MemoryBlock, ExtractStringStaysWithinTheBlockAndItsBound) {
    MemoryBlock block;
    block.Allocate(32);
    const char text[] = "0123456789";
    ASSERT_TRUE(block.WriteTo(text, sizeof text, sizeof text));
    const std::uintptr_t start = block.Handle();
    EXPECT_EQ(block.ExtractString(start, 300), "0123456789");
    EXPECT_EQ(block.ExtractString(start + 4, 300), "456789");
    EXPECT_EQ(block.ExtractString(start, 5), "0123");  // what 5 characters with a NUL hold
    EXPECT_EQ(block.ExtractString(start + 32, 300), "");
    EXPECT_EQ(block.ExtractString(start - 1, 300), "");
    EXPECT_EQ(block.ExtractString(0, 300), "");
    // A text without a NUL before the block's end is cut there.
    std::vector<char> full(32, 'x');
    // All 32 bytes are overwritten, so the NUL of the first text is gone. From offset 30 just two
    // bytes remain, hence "xx" although the bound allows 300.
    ASSERT_TRUE(block.WriteTo(full.data(), full.size(), full.size()));
    EXPECT_EQ(block.ExtractString(start + 30, 300), "xx");
}

TEST(WalkUrlCache, AnEmptyCacheProbesOnceAndClosesNothing) {
    fakes::FakeBrowser browser;
    CleanLog log;
    // The walk clears the log, so this row must be gone even when there is nothing to find.
    log.Append("old row");
    EXPECT_TRUE(WalkUrlCache(browser, log).empty());
    EXPECT_TRUE(log.Rows().empty());
    EXPECT_EQ(browser.firstProbes, 1);
    EXPECT_EQ(browser.firstReads, 0);
    // The close call is made even after a failed probe, with the handle 0.
    EXPECT_EQ(browser.closed, std::vector<platform::CacheFind>{0});
}

TEST(WalkUrlCache, ReadsEveryEntryIntoABlockOfItsOwnSize) {
    fakes::FakeBrowser browser;
    browser.entries = {{"http://a/", false, 0},
                       {"Cookie:ann@b/", false, 0},
                       {"", true, 0},
                       {"http://d/", false, 0}};
    CleanLog log;
    EXPECT_EQ(WalkUrlCache(browser, log),
              (std::vector<std::string>{"http://a/", "Cookie:ann@b/", "http://d/"}));
    // The first entry takes one probe and one read, the other three a pair each. The nameless
    // third entry is read too and is left out of the result only afterwards.
    EXPECT_EQ(browser.firstProbes, 1);
    EXPECT_EQ(browser.firstReads, 1);
    EXPECT_EQ(browser.nextProbes, 4);  // the last finds no more entries
    EXPECT_EQ(browser.nextReads, 3);
    ASSERT_EQ(browser.closed.size(), 1u);
    EXPECT_NE(browser.closed[0], 0u);
}

TEST(WalkUrlCache, ABlockThatCannotBeHadEndsTheWalk) {
    fakes::FakeBrowser browser;
    browser.entries = {
        {"http://a/", false, 0},
        {"http://b/", false, static_cast<std::uint32_t>(MemoryBlock::kLargestBlock + 1)},
        {"http://c/", false, 0}};
    CleanLog log;
    // The second entry is probed, but its size is one over the limit, so no read follows and the
    // third is not asked for. The search handle is still closed once.
    EXPECT_EQ(WalkUrlCache(browser, log), std::vector<std::string>{"http://a/"});
    EXPECT_EQ(browser.nextProbes, 1);
    EXPECT_EQ(browser.nextReads, 0);
    EXPECT_EQ(browser.closed.size(), 1u);
}

TEST(BrowserTasks, HistoryGoesOnToItsFolderWhenTheHistoryObjectFails) {
    fakes::FakeBrowser browser;
    browser.clearHistoryResult = platform::kHresultNotImplemented;
    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    registry.SeedString(platform::kHkeyCurrentUser, std::string(kShellFoldersKey), "History",
                        "C:\\H");
    registry.SeedString(platform::kHkeyCurrentUser, std::string(kShellFoldersKey), "Cookies",
                        "C:\\C");
    files.AddFile("C:\\H\\index.dat", "x");
    files.AddFile("C:\\C\\ann@site.txt", "x");
    files.AddFile("C:\\Cache\\page.htm", "x");  // no Cache value: never touched
    FolderPurge purge(files, PurgeGuard{});
    CleanLog log;
    CleanRun run(log);
    // All three tasks share one run and one log, so the rows come in call order. The cache task
    // has no registry value to follow and adds none, which leaves two rows.
    ClearHistoryTask(browser, registry, purge, run);
    ClearInternetTempTask(registry, purge, run);
    ClearCookiesTask(registry, purge, run);
    EXPECT_EQ(browser.clearHistoryCalls, 1);
    EXPECT_EQ(log.Rows(),
              (std::vector<std::string>{"-->C:\\H\\index.dat", "-->C:\\C\\ann@site.txt"}));
    EXPECT_TRUE(files.FileExists("C:\\Cache\\page.htm"));
}

TEST(BrowserTasks, DeleteCacheUrlTellsWhetherTheEntryWent) {
    fakes::FakeBrowser browser;
    browser.entries = {{"http://a/", false, 0}};
    EXPECT_TRUE(DeleteCacheUrl(browser, "http://a/"));
    // The first call took the entry out, so nothing is left to delete.
    EXPECT_FALSE(DeleteCacheUrl(browser, "http://a/"));
}

}  // namespace
}  // namespace vorlane::cleaners
