// The browsers the cleaner knows and the profiles each of them has on this machine. One table
// defines them: a new browser is one row. What is found comes from the browser's own records
// (Chromium's "Local State", Firefox's "profiles.ini"), never from guessed folder names, and
// every name taken from those records must be one plain folder name before it becomes a path.
// A window can list what FindBrowsers gives: each browser, its profiles, which are running.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"

namespace vorlane::cleaners::browsers {

enum class Family { kChromium, kFirefox };

// The Shell Folders value a browser's folder is under.
enum class BaseFolder { kLocalAppData, kAppData };

struct BrowserDefinition {
    std::string_view name;  // as rows show it
    Family family;
    BaseFolder base;
    // Below the base: Chromium's user-data folder, or Firefox's folder that holds profiles.ini.
    std::string_view folder;
    // True when that folder is itself the one profile (Opera), whose cache is then under
    // %LOCALAPPDATA% at the same relative path.
    bool folderIsProfile = false;
};

// Google Chrome, Microsoft Edge, Brave, Vivaldi, Chromium, Opera, Opera GX, Mozilla Firefox.
std::span<const BrowserDefinition> BrowserDefinitions();

struct BrowserProfile {
    std::string name;         // its folder's name ("Default", "Profile 1", "x1y2.default")
    std::string displayName;  // what the browser calls it; empty when it says nothing
    std::string folder;       // where its data is
    std::string localFolder;  // where its cache is (the same folder for most browsers)
};

struct FoundBrowser {
    const BrowserDefinition* definition = nullptr;
    std::string folder;       // the definition's folder under its base
    std::string localFolder;  // the same relative path under %LOCALAPPDATA%
    std::vector<BrowserProfile> profiles;
    // Shortfall rows about the records themselves (a damaged Local State or profiles.ini).
    std::vector<std::string> problems;
};

// Every browser of the table whose folder exists, with the profiles its records list and whose
// folders exist, in the table's order. A Chromium browser whose Local State is missing has its
// Default profile (when there); one whose Local State cannot be read falls back to Default the
// same way, with a problem row.
std::vector<FoundBrowser> FindBrowsers(platform::Registry& registry, platform::Files& files);

// The file that a running browser holds open: Chromium's "lockfile" in the user-data folder
// (for Opera that is the profile folder), Firefox's "parent.lock" in each profile.
std::string LockFileOf(const FoundBrowser& browser, const BrowserProfile& profile);

enum class Running { kNo, kYes, kUnknown };

// Asks the files port whether the lock file is held open: missing or free is kNo, held is
// kYes, any other answer kUnknown (`status` gets it), which the cleaner treats as running.
Running IsRunning(platform::Files& files, const FoundBrowser& browser,
                  const BrowserProfile& profile, platform::Status* status = nullptr);

// "Google Chrome", "Mozilla Firefox, profile default-release": how rows name a profile.
std::string ProfileLabel(const FoundBrowser& browser, const BrowserProfile& profile);

}  // namespace vorlane::cleaners::browsers
