// The folder purge every cleaner task goes through: it empties a folder tree file by file,
// logging each file that is gone, removes the sub-folders it emptied and keeps the folder it
// was given. The folder comes from outside (a Shell Folders value, the temporary path), so it
// is checked before anything is touched:
//  - a folder that does not exist, cannot be listed or is not a plain absolute path (relative,
//    with "." or ".." parts) is left alone;
//  - a drive or share root, the Windows folder, a Program Files folder, the user's profile
//    (and the other folders of `PurgeGuard`), and any folder that holds one of them, are
//    refused;
//  - every spelling of the folder must pass: as given, with its short 8.3 parts spelt out
//    ("C:\PROGRA~1"), as the platform finally reaches it through links on the way, and a
//    drive's administrative share ("\\host\C$\...") as that drive's path;
//  - the folder itself being a link (junction, symbolic link, mount point) is refused;
//  - inside the tree, a link to a folder is never entered nor removed; a link to a file is
//    deleted as a link (its target stays) and its attributes are left alone, since setting
//    them would change the target's; a file reached through a link that the platform cannot
//    remove as a link (Wine: a Unix symbolic link, which DeleteFileA would follow) stays.
// The walk keeps its own stack, so depth costs no call stack.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/clean_run.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vorlane::cleaners {

enum class PurgeOutcome {
    kDone,         // the tree was walked (files that could not go stayed)
    kNothingToDo,  // an empty path
    kRefused,      // a protected folder, a root, a link, or a path that is not plain
    kMissing,      // not there, not a folder, or it could not be listed
    kCancelled,
};

// The folders no purge may take, nor any folder that holds one of them.
struct PurgeGuard {
    std::vector<std::string> protectedFolders;
};

// The Windows folder, the system folder, the Program Files folders, the user's profile and the
// user's documents, desktop and application-data folders, as this system names them; a folder
// the platform cannot name is left out.
PurgeGuard SystemPurgeGuard(platform::Files& files, platform::Shell& shell);

// The folder as the purge acts on it: "/" as "\", a "\\?\" prefix taken off, no closing "\",
// trailing dots and blanks of each part dropped (the platform drops them too). Empty for a
// path that is not an absolute drive or UNC path, or that holds a "." or ".." part.
std::string NormalisedFolder(std::string_view path);

// Why a folder may not be purged, before it is looked at: kDone when it may.
PurgeOutcome CheckPurgeRoot(std::string_view normalised, const PurgeGuard& guard);

class FolderPurge {
public:
    FolderPurge(platform::Files& files, PurgeGuard guard)
        : files_(files), guard_(std::move(guard)) {}

    // ClearD. A preview run walks and checks the same and writes the same rows, and changes
    // nothing: no delete, no attribute, no folder removed.
    PurgeOutcome Clear(std::string_view folder, CleanRun& run);
    // temp: the system's temporary folder.
    PurgeOutcome ClearTemp(CleanRun& run);

    const PurgeGuard& Guard() const noexcept { return guard_; }

private:
    // One file of a listing: true when it is gone (or, previewing, would go).
    bool RemoveOne(const std::string& target, const platform::FolderEntry& entry, bool preview);

    platform::Files& files_;
    PurgeGuard guard_;
};

}  // namespace vorlane::cleaners
