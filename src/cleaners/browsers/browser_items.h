// What the Browser Cleaner removes from the browsers found (browser_catalog.h): each item a task
// of its own, each described for each family by rows of one table (family x item -> folders,
// files, databases), never by code per browser. Only what the table names is touched: saved
// passwords (Login Data, logins.json, key4.db), form data (Web Data, formhistory.sqlite) and
// bookmarks appear in no row, so nothing can reach them; Chromium's Bookmarks file is only read,
// to keep every address a bookmark names.
//
// A browser that runs is left alone: before a profile is touched, its lock file is asked
// (platform::Files::FileInUse); a held one skips the browser (Chromium: every profile; Firefox:
// that profile) with a row naming it. No process is ever ended.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/browsers/browser_catalog.h"
#include "cleaners/browsers/browser_database.h"
#include "cleaners/clean_run.h"
#include "cleaners/cleaner_controller.h"
#include "cleaners/folder_purge.h"

namespace vorlane::cleaners::browsers {

enum class BrowserItem { kCache, kCookies, kHistory, kSession, kCompact };

// Where a part's relative path starts.
enum class Place {
    kProfile,         // the profile's data folder
    kProfileLocal,    // the profile's cache folder (under %LOCALAPPDATA%)
    kUserDataLocal,   // the browser's own folder under %LOCALAPPDATA% (Chromium's shader caches)
};

enum class PartKind {
    kFolderFiles,  // every file of the folder tree, through the folder purge; the folder stays
    kFile,         // that one file, through the purge's checks
    kDatabase,     // rows of the SQLite database, by `recipe`
    kVacuum,       // VACUUM of the SQLite database
};

struct ItemPart {
    Family family;
    BrowserItem item;
    Place place;
    PartKind kind;
    // Relative path; for a database, alternatives separated by "|", the first that exists
    // taken ("Network\Cookies|Cookies").
    std::string_view path;
    const DatabaseRecipe* recipe = nullptr;
    // History: the addresses that Chromium's Bookmarks file names are kept.
    bool keepsChromiumBookmarks = false;
};

// The one table of what each family keeps where.
std::span<const ItemPart> ItemParts();

// The item a browsers' task cleans; nothing for the legacy tasks.
std::optional<BrowserItem> ItemOfTask(CleanerTask task);

struct BrowserPorts {
    platform::Registry& registry;
    platform::Files& files;
    // Where SQLite opens the database the files port names; the path itself when empty.
    std::function<std::string(std::string_view)> databasePath;
};

// Cleans (or, in a preview, lists) `item` in every profile of every browser found. Rows:
//   -->PATH                                    a file removed (the purge's row), counted with
//                                              its size
//   -->PATH: 12 visits, 9 addresses, 2 searches, 1 download
//                                              rows of a database, each row counted as an item
//   -->PATH: 1.2 MB unused                     a database compacted, one item of that size
//   ->Skipped NAME: it is running (close it, then clean again)
//   ->Not cleaned: PATH (locked by another program | damaged, or not a database | ...)
// The last two are shortfalls (the command line's exit code 4). Cancel is asked between two
// profiles and two parts, and inside a purge between two files.
void RunBrowserItem(BrowserItem item, const BrowserPorts& ports, FolderPurge& purge,
                    CleanRun& run);

// The folders that `item` purges on this machine (for the command line's /out check).
std::vector<std::string> BrowserItemFolders(BrowserItem item, platform::Registry& registry,
                                            platform::Files& files);

}  // namespace vorlane::cleaners::browsers
