// The browser's stores: the URL cache walk a cleaner window makes when it opens, the deletion of
// one cache entry, and the three folder tasks (history, temporary Internet files, cookies).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"
#include "platform/browser.h"
#include "platform/registry.h"

namespace vorlane::cleaners {

// WalkUrlCache: clears the log, then reads every entry of the URL cache, each into a block of
// exactly the size it needs, and gives back the entries' URLs (nothing in the windows shows
// them). The walk ends at the last entry, at a block that cannot be had, or at an entry that
// cannot be read (asking for it again would never end).
std::vector<std::string> WalkUrlCache(platform::Browser& browser, CleanLog& log);

// DeleteCacheUrl: true when the entry went.
bool DeleteCacheUrl(platform::Browser& browser, std::string_view url);

// HisTory: the history object's ClearHistory (its failure is passed over), then the History
// folder's purge. IETemp: the Cache folder's purge. Cookies: the Cookies folder's purge.
// A preview leaves the history object alone and only walks the folders.
void ClearHistoryTask(platform::Browser& browser, platform::Registry& registry, FolderPurge& purge,
                      CleanRun& run);
void ClearInternetTempTask(platform::Registry& registry, FolderPurge& purge, CleanRun& run);
void ClearCookiesTask(platform::Registry& registry, FolderPurge& purge, CleanRun& run);

}  // namespace vorlane::cleaners
