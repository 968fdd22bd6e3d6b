/*
 * Carries out one browser task: cache, cookies, history, session or compaction. A table ties a
 * browser family and an item to a place, a path and a way of cleaning, and RunBrowserItem walks
 * the found browsers and runs the rows that match. Before anything of a browser is touched, its
 * lock file is checked, for Chromium once per browser and for Firefox once per profile. Files and
 * folders go to the FolderPurge, databases to the SQLite recipes, and what was removed or left is
 * told to the CleanRun, which also says whether this is a preview or has been cancelled.
 */
#include "cleaners/browsers/browser_items.h"

#include <nlohmann/json.hpp>

#include <array>
#include <new>
#include <utility>

#include "cleaners/purge_report.h"

namespace vorlane::cleaners::browsers {
namespace {

// ---- Chromium: History, Cookies ----

constexpr std::array<TableNeed, 7> kChromiumHistoryNeeds = {{
    {"visits", "id"},
    {"urls", "id,url,visit_count,typed_count,last_visit_time"},
    {"keyword_search_terms", "url_id"},
    {"downloads", "id"},
    {"downloads_url_chains", "id"},
    {"segments", "id"},
    {"segment_usage", "id"},
}};

// Every visit and search goes; an address goes unless a bookmark names it, and one that stays
// keeps no trace of its visits. The tables that only newer versions have hold data about the
// visits alone.
constexpr std::array<SqlStep, 16> kChromiumHistorySteps = {{
    {"DELETE FROM visits", "visit", "visits"},
    {"DELETE FROM urls WHERE url NOT IN (SELECT url FROM temp.kept_urls)", "address",
     "addresses"},
    {"DELETE FROM keyword_search_terms", "search", "searches"},
    {"DELETE FROM downloads", "download", "downloads"},
    {"DELETE FROM downloads_url_chains", {}, {}},
    {"DELETE FROM segment_usage", {}, {}},
    {"DELETE FROM segments", {}, {}},
    {"UPDATE urls SET visit_count = 0, typed_count = 0, last_visit_time = 0", {}, {}},
    {"DELETE FROM visit_source", {}, {}, "visit_source"},
    {"DELETE FROM visited_links", {}, {}, "visited_links"},
    {"DELETE FROM content_annotations", {}, {}, "content_annotations"},
    {"DELETE FROM context_annotations", {}, {}, "context_annotations"},
    {"DELETE FROM clusters_and_visits", {}, {}, "clusters_and_visits"},
    {"DELETE FROM cluster_keywords", {}, {}, "cluster_keywords"},
    {"DELETE FROM cluster_visit_duplicates", {}, {}, "cluster_visit_duplicates"},
    {"DELETE FROM clusters", {}, {}, "clusters"},
}};

// The order of the steps counts. Addresses are deleted before the UPDATE, so the UPDATE meets just
// the kept ones and clears their visit figures. Steps without a row word still run and are counted
// by the database code, but CountsText leaves them out.
constexpr DatabaseRecipe kChromiumHistory{kChromiumHistoryNeeds, kChromiumHistorySteps};

constexpr std::array<TableNeed, 1> kChromiumCookieNeeds = {{{"cookies", "host_key"}}};
// Whole rows go and nothing is kept, so no bookmarks are read for it.
constexpr std::array<SqlStep, 1> kChromiumCookieSteps = {{
    {"DELETE FROM cookies", "cookie", "cookies"},
}};
constexpr DatabaseRecipe kChromiumCookies{kChromiumCookieNeeds, kChromiumCookieSteps};

// ---- Firefox: places.sqlite, cookies.sqlite ----

constexpr std::array<TableNeed, 4> kFirefoxHistoryNeeds = {{
    {"moz_historyvisits", "id"},
    {"moz_places", "id,visit_count,last_visit_date"},
    {"moz_inputhistory", "place_id"},
    {"moz_bookmarks", "fk"},
}};

// Bookmarks live in the same database: a place that a bookmark holds (moz_bookmarks.fk) stays.
constexpr std::array<SqlStep, 8> kFirefoxHistorySteps = {{
    {"DELETE FROM moz_historyvisits", "visit", "visits"},
    {"DELETE FROM moz_places WHERE id NOT IN "
     "(SELECT fk FROM moz_bookmarks WHERE fk IS NOT NULL)",
     "address", "addresses"},
    {"DELETE FROM moz_inputhistory", "typed entry", "typed entries"},
    {"UPDATE moz_places SET visit_count = 0, last_visit_date = NULL", {}, {}},
    {"DELETE FROM moz_origins WHERE id NOT IN "
     "(SELECT origin_id FROM moz_places WHERE origin_id IS NOT NULL)",
     {}, {}, "moz_origins"},
    {"DELETE FROM moz_annos WHERE place_id NOT IN (SELECT id FROM moz_places)", {}, {},
     "moz_annos"},
    {"DELETE FROM moz_places_metadata", {}, {}, "moz_places_metadata"},
    {"DELETE FROM moz_places_metadata_search_queries", {}, {},
     "moz_places_metadata_search_queries"},
}};
// moz_origins and moz_annos are trimmed by what is left in moz_places, so they must come after its
// DELETE. The IS NOT NULL tests are needed: with one NULL in the list, NOT IN is never true in SQL
// and no row would be deleted.
constexpr DatabaseRecipe kFirefoxHistory{kFirefoxHistoryNeeds, kFirefoxHistorySteps};

constexpr std::array<TableNeed, 1> kFirefoxCookieNeeds = {{{"moz_cookies", "host"}}};
constexpr std::array<SqlStep, 1> kFirefoxCookieSteps = {{
    {"DELETE FROM moz_cookies", "cookie", "cookies"},
}};
constexpr DatabaseRecipe kFirefoxCookies{kFirefoxCookieNeeds, kFirefoxCookieSteps};

// ---- The table ----

using enum Family;
using enum BrowserItem;
using enum Place;
using enum PartKind;

// Service Worker\CacheStorage is not here: it is the sites' own offline storage, indexed by a
// database beside it, and removing its files one by one would leave that index pointing at
// nothing.
constexpr std::array<ItemPart, 26> kParts = {{
    {kChromium, kCache, kProfileLocal, kFolderFiles, "Cache"},
    {kChromium, kCache, kProfileLocal, kFolderFiles, "Code Cache"},
    {kChromium, kCache, kProfileLocal, kFolderFiles, "GPUCache"},
    {kChromium, kCache, kProfileLocal, kFolderFiles, "Media Cache"},
    {kChromium, kCache, kProfileLocal, kFolderFiles, "DawnCache"},
    {kChromium, kCache, kProfileLocal, kFolderFiles, "DawnWebGPUCache"},
    {kChromium, kCache, kProfileLocal, kFolderFiles, "DawnGraphiteCache"},
    {kChromium, kCache, kUserDataLocal, kFolderFiles, "GrShaderCache"},
    {kChromium, kCache, kUserDataLocal, kFolderFiles, "ShaderCache"},
    {kChromium, kCache, kUserDataLocal, kFolderFiles, "GraphiteDawnCache"},
    {kChromium, kCookies, kProfile, kDatabase, "Network\\Cookies|Cookies", &kChromiumCookies},
    {kChromium, kHistory, kProfile, kDatabase, "History", &kChromiumHistory, true},
    {kChromium, kSession, kProfile, kFolderFiles, "Sessions"},
    {kChromium, kSession, kProfile, kFile, "Current Session"},
    {kChromium, kSession, kProfile, kFile, "Last Session"},
    {kChromium, kSession, kProfile, kFile, "Current Tabs"},
    {kChromium, kSession, kProfile, kFile, "Last Tabs"},
    {kChromium, kCompact, kProfile, kVacuum, "History"},

    {kFirefox, kCache, kProfileLocal, kFolderFiles, "cache2"},
    {kFirefox, kCache, kProfileLocal, kFolderFiles, "startupCache"},
    {kFirefox, kCache, kProfileLocal, kFolderFiles, "shader-cache"},
    {kFirefox, kCookies, kProfile, kDatabase, "cookies.sqlite", &kFirefoxCookies},
    {kFirefox, kHistory, kProfile, kDatabase, "places.sqlite", &kFirefoxHistory},
    {kFirefox, kSession, kProfile, kFile, "sessionstore.jsonlz4"},
    {kFirefox, kSession, kProfile, kFolderFiles, "sessionstore-backups"},
    {kFirefox, kCompact, kProfile, kVacuum, "places.sqlite"},
}};

// The relative part may itself hold backslashes, as "Network\Cookies" does.
std::string Join(std::string_view folder, std::string_view relative) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    path += relative;
    return path;
}

// Returns a view into the browser or the profile, which must outlive it. For kUserDataLocal the
// profile isn't read, so an empty one will do there.
std::string_view BaseOf(Place place, const FoundBrowser& browser, const BrowserProfile& profile) {
    switch (place) {
        case kProfile:
            return profile.folder;
        case kProfileLocal:
            return profile.localFolder;
        case kUserDataLocal:
            return browser.localFolder;
    }
    return profile.folder;
}

// "12 visits, 9 addresses": the shown steps that changed rows, and how many rows they were.
std::string CountsText(const DatabaseRecipe& recipe, const std::vector<std::uint64_t>& counts,
                       std::uint64_t& total) {
    std::string text;
    total = 0;
    // Counts belong to steps by position. With the Chromium history recipe, 12, 9, 0, 1 gives "12
    // visits, 9 addresses, 1 download" and a total of 22; the zero for searches is left out.
    for (std::size_t i = 0; i < recipe.steps.size() && i < counts.size(); ++i) {
        const SqlStep& step = recipe.steps[i];
        // Hidden steps stay out of the total too, so the total is the sum of the figures shown.
        if (step.one.empty() || counts[i] == 0) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(counts[i]);
        text += ' ';
        text += counts[i] == 1 ? step.one : step.many;
        total += counts[i];
    }
    return text;
}

// Every address the Bookmarks file names. False when the file is there but cannot be read as
// one: then no address is known to be safe to remove.
bool ChromiumBookmarks(platform::Files& files, const BrowserProfile& profile,
                       std::vector<std::string>& urls) {
    std::string bytes;
    const platform::Status read = files.ReadFile(Join(profile.folder, "Bookmarks"), bytes);
    // A profile without the file has no bookmarks: the list stays empty, the answer is still true,
    // and all addresses may go.
    if (read == platform::kErrorFileNotFound || read == platform::kErrorPathNotFound) {
        return true;
    }
    if (read != platform::kOk) {
        return false;
    }
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    // Text that isn't JSON parses to a discarded value, which is no object, so it ends here with
    // the files that lack "roots".
    if (!document.is_object() || !document.contains("roots") || !document["roots"].is_object()) {
        return false;
    }
    // Folders nest to any depth, so the walk uses its own stack instead of recursion. The pointers
    // lead into the document, which is const and outlives the loop.
    std::vector<const nlohmann::json*> pending = {&document["roots"]};
    while (!pending.empty()) {
        const nlohmann::json* node = pending.back();
        pending.pop_back();
        if (node->is_object()) {
            // Any object with a text "url" counts, whatever its type field says; at worst an
            // address too many is kept. Repeats are left in, as the insert into the kept table
            // ignores them.
            if (node->contains("url") && (*node)["url"].is_string()) {
                urls.push_back((*node)["url"].get<std::string>());
            }
            for (const auto& [key, value] : node->items()) {
                if (value.is_object() || value.is_array()) {
                    pending.push_back(&value);
                }
            }
        } else if (node->is_array()) {
            for (const nlohmann::json& value : *node) {
                pending.push_back(&value);
            }
        }
    }
    return true;
}

// The first of the part's alternatives that is a file; empty when none is.
std::string DatabaseFile(platform::Files& files, std::string_view base, std::string_view paths) {
    while (true) {
        const std::size_t bar = paths.find('|');
        // For "Network\Cookies|Cookies" the bar is at 15, so "Network\Cookies" is tried first. If
        // it isn't a file, 16 characters are cut and "Cookies" is tried; with no bar left, substr
        // takes it all. The first file found wins, so the order in the table is the order of
        // preference.
        const std::string candidate = Join(base, paths.substr(0, bar));
        if (files.FileExists(candidate)) {
            return candidate;
        }
        if (bar == std::string_view::npos) {
            return {};
        }
        paths.remove_prefix(bar + 1);
    }
}

// Gives rows such as "->Not cleaned: C:\x\History (locked by another program)".
void NotCleaned(CleanRun& run, std::string_view path, std::string_view why) {
    std::string row = "->Not cleaned: ";
    row += path;
    row += " (";
    row += why;
    row += ")";
    run.Shortfall(std::move(row));
}

void RunDatabasePart(const ItemPart& part, const BrowserPorts& ports,
                     const BrowserProfile& profile, std::string_view base, CleanRun& run) {
    const std::string path = DatabaseFile(ports.files, base, part.path);
    // A database this profile doesn't have is nothing to report.
    if (path.empty()) {
        return;
    }
    // SQLite follows links; a database reached through one is not this profile's own.
    if (ports.files.Attributes(path) & platform::kFileAttributeReparsePoint) {
        NotCleaned(run, path, "a link");
        return;
    }
    // Two paths from here on: the one given to SQLite, which the port may rewrite, and the plain
    // one, which the rows show.
    const std::string opened = ports.databasePath ? ports.databasePath(path) : path;
    // The table's kVacuum rows name no recipe, so this branch must return before the recipe is
    // dereferenced below.
    if (part.kind == kVacuum) {
        const DatabaseResult result = CompactDatabase(opened, run.Preview());
        if (result.outcome != DatabaseOutcome::kDone) {
            NotCleaned(run, path, DatabaseProblem(result));
        } else if (result.counts.at(0) > 0) {
            // Told as one item with its bytes. In a preview the figure is the same measure, but no
            // VACUUM has run.
            run.Removed(path + ": " + SizeText(result.counts[0]) + " unused", 1,
                        result.counts[0]);
        }
        return;
    }
    std::vector<std::string> kept;
    // The bookmarks are read before the database is opened. If they can't be, the whole part is
    // left alone, visits included, since deleting addresses with an incomplete list would take
    // bookmarked ones too.
    if (part.keepsChromiumBookmarks && !ChromiumBookmarks(ports.files, profile, kept)) {
        NotCleaned(run, path,
                   "its Bookmarks file could not be read, so the addresses to keep are not known");
        return;
    }
    const DatabaseResult result = CleanDatabase(opened, *part.recipe, kept, run.Preview());
    if (result.outcome != DatabaseOutcome::kDone) {
        NotCleaned(run, path, DatabaseProblem(result));
        return;
    }
    std::uint64_t total = 0;
    const std::string counts = CountsText(*part.recipe, result.counts, total);
    // A database with nothing to remove gives no row. The bytes are 0 because rows were counted,
    // not space; the compaction item reports the unused pages.
    if (total > 0) {
        run.Removed(path + ": " + counts, total, 0);
    }
}

void RunPart(const ItemPart& part, const BrowserPorts& ports, const FoundBrowser& browser,
             const BrowserProfile& profile, FolderPurge& purge, CleanRun& run) {
    const std::string_view base = BaseOf(part.place, browser, profile);
    switch (part.kind) {
        case kFolderFiles: {
            const std::string folder = Join(base, part.path);
            // Most browsers have just some of the table's folders, so a missing one is passed over
            // without a row.
            if (ports.files.FolderExists(folder)) {
                ReportPurge(run, folder, purge.Clear(folder, run));
            }
            return;
        }
        case kFile: {
            const std::string file = Join(base, part.path);
            if (ports.files.FileExists(file)) {
                // The purge takes a folder and a list of names, so the path is split at its last
                // backslash: "C:\P\Default\Last Session" becomes "C:\P\Default" and "Last
                // Session". The join above put that backslash there, as long as the base isn't
                // empty.
                const std::size_t slash = file.find_last_of('\\');
                ReportPurge(run, file,
                            purge.RemoveNamedFiles(file.substr(0, slash),
                                                   {file.substr(slash + 1)}, run));
            }
            return;
        }
        case kDatabase:
        case kVacuum:
            RunDatabasePart(part, ports, profile, base, run);
            return;
    }
}

// True when the browser (Chromium: all of it; Firefox: this profile) may be touched; else the
// row saying why not.
bool MayTouch(platform::Files& files, const FoundBrowser& browser, const BrowserProfile& profile,
              CleanRun& run) {
    platform::Status status = platform::kOk;
    const Running running = IsRunning(files, browser, profile, &status);
    // Only a clear "not running" lets the work go on; an answer that can't be read is treated like
    // a running browser. Preview isn't consulted, so a preview skips the same browsers as the
    // clean.
    if (running == Running::kNo) {
        return true;
    }
    // For Chromium the caller passes an empty profile, and ProfileLabel would then end in ",
    // profile " with no name, so the browser's bare name is used.
    const std::string who = browser.definition->family == kFirefox
                                ? ProfileLabel(browser, profile)
                                : std::string(browser.definition->name);
    run.Shortfall("->Skipped " + who +
                  (running == Running::kYes
                       ? std::string(": it is running (close it, then clean again)")
                       : ": whether it is running cannot be told (error " +
                             std::to_string(status) + ")"));
    return false;
}

}  // namespace

std::span<const ItemPart> ItemParts() {
    return kParts;
}

// An empty result means the task isn't one of the browser items. A new item needs its case here,
// or its task falls into the default.
std::optional<BrowserItem> ItemOfTask(CleanerTask task) {
    switch (task) {
        case CleanerTask::kBrowsersCache:
            return kCache;
        case CleanerTask::kBrowsersCookies:
            return kCookies;
        case CleanerTask::kBrowsersHistory:
            return kHistory;
        case CleanerTask::kBrowsersSession:
            return kSession;
        case CleanerTask::kBrowsersCompact:
            return kCompact;
        default:
            return std::nullopt;
    }
}

void RunBrowserItem(BrowserItem item, const BrowserPorts& ports, FolderPurge& purge,
                    CleanRun& run) {
    // Looked up afresh for each item, so a profile added or removed since the last run is seen.
    // The browsers point into the static table, and this list must stay alive while the parts run.
    const std::vector<FoundBrowser> found = FindBrowsers(ports.registry, ports.files);
    for (const FoundBrowser& browser : found) {
        if (run.Cancelled()) {
            return;
        }
        // Told before the running check, so damaged records are reported even when the browser is
        // then skipped.
        for (const std::string& problem : browser.problems) {
            run.Shortfall(problem);
        }
        const Family family = browser.definition->family;
        // Chromium's lock is the browser's, whatever the profile: asked once.
        if (family == kChromium && !MayTouch(ports.files, browser, BrowserProfile{}, run)) {
            continue;
        }
        // Parts in the shared user-data folder are run here, once per browser. In the profile loop
        // below they would run again for each profile, and a preview, which removes nothing, would
        // count the same files several times.
        for (const ItemPart& part : ItemParts()) {
            if (part.family == family && part.item == item && part.place == kUserDataLocal) {
                if (run.Cancelled()) {
                    return;
                }
                RunPart(part, ports, browser, BrowserProfile{}, purge, run);
            }
        }
        for (const BrowserProfile& profile : browser.profiles) {
            if (run.Cancelled()) {
                return;
            }
            // Each Firefox profile has its own lock, so a profile in use is skipped while the
            // others are still cleaned.
            if (family == kFirefox && !MayTouch(ports.files, browser, profile, run)) {
                continue;
            }
            for (const ItemPart& part : ItemParts()) {
                // The user-data parts were done above; leaving them out here is what keeps them to
                // one run.
                if (part.family != family || part.item != item || part.place == kUserDataLocal) {
                    continue;
                }
                // Asked again before each part, so a cancel takes effect between two parts and not
                // just between profiles.
                if (run.Cancelled()) {
                    return;
                }
                RunPart(part, ports, browser, profile, purge, run);
            }
        }
    }
}

std::vector<std::string> BrowserItemFolders(BrowserItem item, platform::Registry& registry,
                                            platform::Files& files) {
    std::vector<std::string> folders;
    for (const FoundBrowser& browser : FindBrowsers(registry, files)) {
        for (const ItemPart& part : ItemParts()) {
            // Only parts that empty a whole folder are listed. Cookies and compaction have none,
            // so they give an empty list, and a session's single files are left out.
            if (part.family != browser.definition->family || part.item != item ||
                part.kind != kFolderFiles) {
                continue;
            }
            // Added once per browser, as in the run. For the cache of a Chrome with two profiles
            // that makes 3 shared folders and 2 times 7 profile folders, 17 in all.
            if (part.place == kUserDataLocal) {
                folders.push_back(Join(browser.localFolder, part.path));
                continue;
            }
            for (const BrowserProfile& profile : browser.profiles) {
                // The folder is listed whether or not it exists, and the running check isn't made,
                // so a caller must expect paths that aren't there.
                folders.push_back(Join(BaseOf(part.place, browser, profile), part.path));
            }
        }
    }
    return folders;
}

}  // namespace vorlane::cleaners::browsers
