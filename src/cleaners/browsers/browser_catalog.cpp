/*
 * Turns the table of known browsers into the installed ones with their profiles and paths, and
 * tells whether one is running. FindBrowsers asks the registry for the two base folders, keeps the
 * table rows whose folder exists, and hands each to the Chromium or the Firefox reader, which
 * fills in profiles and problem rows. Names from a browser's records are checked before they are
 * joined to a path. IsRunning probes the file that LockFileOf names, so both need a browser that
 * FindBrowsers filled in, because they read its definition. Nothing is cached: a new call reads
 * the registry and the records again.
 */
#include "cleaners/browsers/browser_catalog.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

#include "cleaners/folder_purge.h"
#include "cleaners/registry_text.h"

namespace vorlane::cleaners::browsers {
namespace {

// The order here is the order in which browsers are found and reported. FoundBrowser::definition
// points into this array, which lives as long as the program. The size is written out: a new row
// needs it raised, or the build fails. A size larger than the number of rows would compile and add
// a browser with an empty name and folder.
constexpr std::array<BrowserDefinition, 8> kBrowsers = {{
    {"Google Chrome", Family::kChromium, BaseFolder::kLocalAppData, "Google\\Chrome\\User Data"},
    {"Microsoft Edge", Family::kChromium, BaseFolder::kLocalAppData, "Microsoft\\Edge\\User Data"},
    {"Brave", Family::kChromium, BaseFolder::kLocalAppData,
     "BraveSoftware\\Brave-Browser\\User Data"},
    {"Vivaldi", Family::kChromium, BaseFolder::kLocalAppData, "Vivaldi\\User Data"},
    {"Chromium", Family::kChromium, BaseFolder::kLocalAppData, "Chromium\\User Data"},
    {"Opera", Family::kChromium, BaseFolder::kAppData, "Opera Software\\Opera Stable", true},
    {"Opera GX", Family::kChromium, BaseFolder::kAppData, "Opera Software\\Opera GX Stable", true},
    {"Mozilla Firefox", Family::kFirefox, BaseFolder::kAppData, "Mozilla\\Firefox"},
}};

// Serves twice: as the folder to try when Local State gives no list, and as the bare name of the
// one profile of a browser whose folder is the profile.
constexpr std::string_view kDefaultProfile = "Default";

// Adds a backslash only where one is needed: "C:\Data" and "C:\Data\" both give "C:\Data\x" for
// "x". An empty folder gives the name alone, without a leading backslash.
std::string Join(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    path += name;
    return path;
}

// Returns a view into the caller's text, so that text must outlive the result. The '\r' is taken
// from the end alone, which is where a CRLF line leaves it once the text is split at '\n'.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds A to Z by hand, so the answer doesn't depend on the locale; bytes outside that range must
// match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A path below a folder, made only of plain names ("Profiles/x1y2.default" as written in
// profiles.ini): "\"-joined, or empty when a part is not one plain name.
std::string PlainRelative(std::string_view relative) {
    std::string out;
    std::size_t start = 0;
    // The test is <= and not <, so that the empty part after a trailing separator is checked too.
    // For "Profiles/x1y2.default" (21 characters) the parts are 0 to 8 and 9 to 21; start then
    // becomes 22 and the loop ends.
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = relative.size();
        }
        const std::string_view part = relative.substr(start, end - start);
        // One bad part rejects the whole path. Dropping just that part would yield a path to some
        // other folder than the one written.
        if (!platform::IsPlainName(part)) {
            return {};
        }
        if (!out.empty()) {
            out += '\\';
        }
        out += part;
        start = end + 1;
    }
    return out;
}

void AddChromiumProfile(platform::Files& files, FoundBrowser& found, std::string name,
                        std::string displayName) {
    BrowserProfile profile;
    profile.folder = Join(found.folder, name);
    if (!files.FolderExists(profile.folder)) {
        return;  // listed, but gone: nothing of it to clean
    }
    // The name is still needed here, so this join must come before the name is moved away below.
    profile.localFolder = Join(found.localFolder, name);
    profile.name = std::move(name);
    profile.displayName = std::move(displayName);
    found.profiles.push_back(std::move(profile));
}

// Local State's profile.info_cache lists every profile by its folder name.
void FindChromiumProfiles(platform::Files& files, FoundBrowser& found) {
    // FindBrowsers has already seen that this folder exists, so the profile is added without a
    // second check, and Local State is not read.
    if (found.definition->folderIsProfile) {
        found.profiles.push_back(BrowserProfile{std::string(kDefaultProfile), {}, found.folder,
                                                found.localFolder});
        return;
    }
    const std::string localState = Join(found.folder, "Local State");
    std::string bytes;
    const platform::Status read = files.ReadFile(localState, bytes);
    // A missing Local State is no fault and gives no problem row; Default is tried quietly. Other
    // read errors go on to the fallback below, which does report.
    if (read == platform::kErrorFileNotFound || read == platform::kErrorPathNotFound) {
        AddChromiumProfile(files, found, std::string(kDefaultProfile), {});
        return;
    }
    // With exceptions turned off, a broken text parses to a discarded value, and a failed read
    // gives a null one. Neither is an object, so both end in the same fallback as a file without
    // info_cache.
    const nlohmann::json state =
        read == platform::kOk ? nlohmann::json::parse(bytes, nullptr, false) : nlohmann::json();
    const nlohmann::json* cache = nullptr;
    // The order of these tests matters: on a const json value, operator[] must not be used with a
    // key that is absent, so contains comes before each step down.
    if (state.is_object() && state.contains("profile") && state["profile"].is_object() &&
        state["profile"].contains("info_cache") && state["profile"]["info_cache"].is_object()) {
        cache = &state["profile"]["info_cache"];
    }
    if (cache == nullptr) {
        found.problems.push_back("->Not cleaned completely: " + std::string(found.definition->name) +
                                 std::string(" (its Local State could not be read, so only its "
                                             "Default profile is cleaned)"));
        AddChromiumProfile(files, found, std::string(kDefaultProfile), {});
        return;
    }
    // An info_cache that is an empty object also gets here: the browser then has no profiles and
    // no problem row, and Default is not tried.
    for (const auto& [name, info] : cache->items()) {
        if (!platform::IsPlainName(name)) {
            continue;  // never a path that climbs out of the user-data folder
        }
        std::string displayName;
        if (info.is_object() && info.contains("name") && info["name"].is_string()) {
            displayName = info["name"].get<std::string>();
        }
        AddChromiumProfile(files, found, name, std::move(displayName));
    }
}

// profiles.ini: each [ProfileN] section names a folder by Path, relative to Firefox's folder
// (IsRelative=1) or absolute. A relative profile keeps its cache under %LOCALAPPDATA%.
void FindFirefoxProfiles(platform::Files& files, FoundBrowser& found) {
    const std::string ini = Join(found.folder, "profiles.ini");
    std::string bytes;
    const platform::Status read = files.ReadFile(ini, bytes);
    // No profiles.ini means no profiles, and that is not worth a row. Unlike Chromium there is no
    // fixed folder name to fall back on.
    if (read == platform::kErrorFileNotFound || read == platform::kErrorPathNotFound) {
        return;
    }
    if (read != platform::kOk) {
        found.problems.push_back("->Not cleaned: " + ini + " (it could not be read, error " +
                                 std::to_string(read) + ")");
        return;
    }
    // With the UTF-8 byte order mark left in place, the first line would not start with '[' and
    // its section would be lost.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    struct Section {
        std::string path;
        std::string name;
        std::string relative;  // "1", "0" or empty when not given
        bool isProfile = false;
    };
    std::vector<Section> sections;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = Trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // For "[Profile0]" the bracket is at 9, so 8 characters from index 1 give "Profile0".
            // Without a closing bracket the count is huge and substr takes the rest of the line.
            const std::string_view title = line.substr(1, line.find(']') - 1);
            sections.push_back(Section{});
            // The length test asks for something after the word, so "[Profile]" is no profile
            // section; what follows is not checked to be a number. Other sections are still
            // stored, so that their keys don't land in the profile before them.
            sections.back().isProfile =
                title.size() > 7 && SameAscii(title.substr(0, 7), "Profile");
            continue;
        }
        // The first '=' splits the line, so a value may hold further ones. Keys ahead of the first
        // section have no owner and are dropped.
        const std::size_t equals = line.find('=');
        if (sections.empty() || equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string value(Trimmed(line.substr(equals + 1)));
        if (SameAscii(key, "Path")) {
            sections.back().path = value;
        } else if (SameAscii(key, "Name")) {
            sections.back().name = value;
        } else if (SameAscii(key, "IsRelative")) {
            sections.back().relative = value;
        }
    }
    // Sections are judged after the whole file is read, because IsRelative may stand after Path
    // within a section.
    for (const Section& section : sections) {
        if (!section.isProfile || section.path.empty()) {
            continue;
        }
        BrowserProfile profile;
        profile.displayName = section.name;
        if (section.relative == "1") {
            const std::string relative = PlainRelative(section.path);
            if (relative.empty()) {
                found.problems.push_back("->Not cleaned: " + std::string(found.definition->name) +
                                         std::string(" profile \"") + section.path +
                                         "\" (profiles.ini gives no plain relative path)");
                continue;
            }
            profile.folder = Join(found.folder, relative);
            profile.localFolder = Join(found.localFolder, relative);
            // Takes the last part: "Profiles\x1y2.default" gives "x1y2.default". Without a
            // backslash npos + 1 wraps to 0, and the whole text is the name.
            profile.name = relative.substr(relative.find_last_of('\\') + 1);
        } else if (section.relative == "0") {
            const std::string absolute = NormalisedFolder(section.path);
            if (absolute.empty()) {
                found.problems.push_back("->Not cleaned: " + std::string(found.definition->name) +
                                         std::string(" profile \"") + section.path +
                                         "\" (profiles.ini gives no plain absolute path)");
                continue;
            }
            profile.folder = absolute;
            profile.localFolder = absolute;  // Firefox keeps such a profile's cache inside it
            profile.name = absolute.substr(absolute.find_last_of('\\') + 1);
        } else {
            continue;  // Firefox itself passes over a profile without IsRelative
        }
        if (files.FolderExists(profile.folder)) {
            found.profiles.push_back(std::move(profile));
        }
    }
}

}  // namespace

std::span<const BrowserDefinition> BrowserDefinitions() {
    return kBrowsers;
}

std::vector<FoundBrowser> FindBrowsers(platform::Registry& registry, platform::Files& files) {
    const std::string local = ShellFolder(registry, "Local AppData");
    const std::string roaming = ShellFolder(registry, "AppData");
    std::vector<FoundBrowser> found;
    for (const BrowserDefinition& definition : kBrowsers) {
        const std::string& base = definition.base == BaseFolder::kLocalAppData ? local : roaming;
        // The local folder is needed even for a browser kept under roaming AppData, since its
        // cache path is built from it. If it can't be had, no browser is listed.
        if (NormalisedFolder(base).empty() || NormalisedFolder(local).empty()) {
            continue;
        }
        FoundBrowser browser;
        browser.definition = &definition;
        browser.folder = Join(NormalisedFolder(base), definition.folder);
        browser.localFolder = Join(NormalisedFolder(local), definition.folder);
        if (!files.FolderExists(browser.folder)) {
            continue;
        }
        if (definition.family == Family::kChromium) {
            FindChromiumProfiles(files, browser);
        } else {
            FindFirefoxProfiles(files, browser);
        }
        // A browser is added even when it has no profiles, so that its problem rows still reach
        // the caller.
        found.push_back(std::move(browser));
    }
    return found;
}

// For Chromium the profile is not looked at, so callers may pass an empty one; for Firefox its
// folder must be set.
std::string LockFileOf(const FoundBrowser& browser, const BrowserProfile& profile) {
    return browser.definition->family == Family::kFirefox ? Join(profile.folder, "parent.lock")
                                                          : Join(browser.folder, "lockfile");
}

Running IsRunning(platform::Files& files, const FoundBrowser& browser,
                  const BrowserProfile& profile, platform::Status* status) {
    const platform::Status answer = files.FileInUse(LockFileOf(browser, profile));
    if (status != nullptr) {
        *status = answer;
    }
    // A lock file that exists but is not held open counts as not running, so one left behind by a
    // crash doesn't block cleaning.
    switch (answer) {
        case platform::kOk:
        case platform::kErrorFileNotFound:
        case platform::kErrorPathNotFound:
            return Running::kNo;
        case platform::kErrorSharingViolation:
            return Running::kYes;
        default:
            return Running::kUnknown;
    }
}

// Uses the folder's name, not the display name: Chrome's first profile gives "Google Chrome,
// profile Default". Opera, whose folder is the profile, gives just "Opera".
std::string ProfileLabel(const FoundBrowser& browser, const BrowserProfile& profile) {
    std::string label(browser.definition->name);
    if (!browser.definition->folderIsProfile) {
        label += ", profile ";
        label += profile.name;
    }
    return label;
}

}  // namespace vorlane::cleaners::browsers
