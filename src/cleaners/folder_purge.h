// The folder purge every cleaner task goes through: it empties a folder tree file by file,
// logging each file that is gone, removes the sub-folders it emptied and keeps the folder it
// was given. The folder comes from outside (a Shell Folders value, the temporary path), so it
// is checked before anything is touched, and a refusal is logged with its reason:
//  - a folder that does not exist, cannot be held open or is not a plain absolute path
//    (relative, with "." or ".." parts) is left alone;
//  - a drive or share root, and every folder of `PurgeGuard` as the guard says;
//  - every spelling of the folder must pass: as given, with its short 8.3 parts spelt out
//    ("C:\PROGRA~1"), as the platform finally reaches it through links on the way, and an
//    administrative share ("\\host\C$\...", "\\host\ADMIN$\...") as the folder it shares;
//  - the folder itself being a link (junction, symbolic link, mount point) is refused.
// Inside, the walk goes by handles (platform::WalkedFolder): each listed name must be one plain
// name, else it is skipped with a row saying so; a link to a folder is never entered nor
// removed; a link to a file goes as a link; a file with other hard links, one held open by
// another program, or one whose delete the platform only marked, stays and gets no row. What
// else stays (no right to remove it, reached through a link, a folder that could not be
// opened or listed, a name that is not plain) makes the purge kPartly.
// The walk keeps its own stack, so depth costs no call stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/clean_run.h"
#include "platform/files.h"
#include "platform/shell.h"

namespace vorlane::cleaners {

enum class PurgeOutcome {
    kDone,         // the tree was walked; what stayed is in use, hard-linked elsewhere or gone
    kPartly,       // the tree was walked, but something it may remove could not be removed
    kNothingToDo,  // an empty path
    kRefused,      // a protected folder, a root, a link, or a path that is not plain
    kMissing,      // not there, not a folder, or it could not be listed
    kCancelled,
};

// The folders a purge must keep clear of.
struct PurgeGuard {
    // Never purged, nor any folder that holds one of them: the Windows folder, ProgramData,
    // the Users folder, every profile, Public.
    std::vector<std::string> protectedFolders;
    // Never purged, nor anything inside them, and never entered by a walk: the system folder,
    // the Program Files folders, the user's data folders, the program's own folder.
    std::vector<std::string> closedFolders;
    // Why the guard is not whole (a folder it needs that the platform could not name): every
    // purge is then refused with this reason. Empty when whole.
    std::string incomplete;
    // The Windows folder, which a "\\host\ADMIN$" share names.
    std::string windowsFolder;
};

// The guard of this machine, each folder in every spelling the platform gives for it.
PurgeGuard SystemPurgeGuard(platform::Files& files, platform::Shell& shell);

// The folder as the purge acts on it: "/" as "\", a "\\?\" prefix taken off, no closing "\",
// trailing dots and blanks of each part dropped (the platform drops them too). Empty for a
// path that is not an absolute drive or UNC path, or that holds a "." or ".." part.
std::string NormalisedFolder(std::string_view path);

// Why a folder may not be purged, before it is looked at: kDone when it may. `reason` gets a
// short text for a refusal.
PurgeOutcome CheckPurgeRoot(std::string_view normalised, const PurgeGuard& guard,
                            std::string* reason = nullptr);

// True when the walk may enter `folder` (normalised): it is none of the closed folders and
// inside none of them.
bool MayEnter(std::string_view folder, const PurgeGuard& guard);

class FolderPurge {
public:
    FolderPurge(platform::Files& files, PurgeGuard guard)
        : files_(files), guard_(std::move(guard)) {}

    // A preview run walks, opens and checks the same and writes the same rows, and changes
    // nothing: no delete, no attribute, no folder removed.
    PurgeOutcome Clear(std::string_view folder, CleanRun& run);
    // temp: the system's temporary folder. A temporary path that is empty or not absolute
    // (TMP or TEMP set to a relative path) is refused with a row.
    PurgeOutcome ClearTemp(CleanRun& run);
    // Removes only the files of `folder` (not its sub-folders) whose names are among `names`
    // (ASCII letters in any case), under the same checks of the folder and of each file as
    // Clear, with a row for each file that is gone. A name the folder does not list is no
    // shortfall.
    PurgeOutcome RemoveNamedFiles(std::string_view folder, const std::vector<std::string>& names,
                                  CleanRun& run);

    const PurgeGuard& Guard() const noexcept { return guard_; }

private:
    PurgeOutcome Refuse(std::string_view folder, std::string_view reason, CleanRun& run);
    // The folder checked in every spelling and held for a walk: kDone with `walked` and
    // `spellings` (the first as rows show it) set, or why not (a refusal has its row).
    PurgeOutcome Hold(std::string_view folder, CleanRun& run,
                      std::unique_ptr<platform::WalkedFolder>& walked,
                      std::vector<std::string>& spellings);
    PurgeOutcome Walk(std::unique_ptr<platform::WalkedFolder> root,
                      const std::vector<std::string>& spellings, CleanRun& run);

    platform::Files& files_;
    PurgeGuard guard_;
};

}  // namespace vorlane::cleaners
