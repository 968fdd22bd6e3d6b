// The recently-used lists under HKEY_CURRENT_USER and how each is cleared: value by value, in
// index order, each entry's text logged before its value goes.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"
#include "platform/registry.h"

namespace vorlane::cleaners {

struct ListClearer {
    std::string_view name;
    std::vector<std::string_view> keys;  // within one index, in this order
    std::string_view prefix;
    bool letters = false;  // "a"... when true, decimal numbers otherwise
    int first = 0;         // a letter's offset from "a", or the first number
    int last = 0;
    bool closingMruList = false;
};

// Every list of the table, dormant ones too, under their names: "Run", "SearchedWindows",
// "SearchedBrowser", "Typed", "VBR", "Cover", "nero", "Rar", "Zip", "Word", "Paint", "WM".
const std::vector<ListClearer>& ListClearers();
const ListClearer* FindListClearer(std::string_view name);

inline constexpr std::string_view kRecentDocsKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs\\";

// The names a clearer tries, in its order (for each index, each key): "url1".."url100" etc.
std::vector<std::string> ValueNames(const ListClearer& clearer);

// For each index, for each key: read the value, log "-->" + its text when not empty, delete it.
// Then the closing "MRUList" delete. Stops early only on Cancel. A preview reads and logs the
// same and deletes nothing.
void ClearList(platform::Registry& registry, const ListClearer& clearer, CleanRun& run);

// Recent: purge the Recent folder, then delete the RecentDocs values "a".."z" and "MRUList"
// without reading or logging them. A preview only walks the folder.
void ClearRecent(platform::Registry& registry, FolderPurge& purge, CleanRun& run);

}  // namespace vorlane::cleaners
