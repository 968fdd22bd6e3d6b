#include "cleaners/folder_purge.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vorlane::cleaners {
namespace {

using platform::FolderEntry;
using platform::kFileAttributeDirectory;
using platform::kFileAttributeHidden;
using platform::kFileAttributeReparsePoint;
using platform::kFileAttributeSystem;
using platform::Shell;
using platform::Status;

// Files removed between two looks at their folder, at the least: each look lists the folder
// (see WalkedFolder::RemoveFiles); a large folder goes in eight batches.
constexpr std::size_t kFilesPerBatch = 256;

constexpr int kCsidlWindows = 0x0024;
constexpr int kCsidlSystem = 0x0025;
constexpr int kCsidlSystemX86 = 0x0029;
constexpr int kCsidlProgramFiles = 0x0026;
constexpr int kCsidlProgramFilesX86 = 0x002a;
constexpr int kCsidlProfile = 0x0028;
constexpr int kCsidlCommonAppData = 0x0023;
constexpr int kCsidlPersonal = 0x0005;
constexpr int kCsidlDesktopDirectory = 0x0010;
constexpr int kCsidlMyPictures = 0x0027;
constexpr int kCsidlMyMusic = 0x000d;
constexpr int kCsidlMyVideo = 0x000e;
constexpr int kCsidlFavorites = 0x0006;
constexpr int kCsidlStartMenu = 0x000b;

char Fold(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Fold);
    return out;
}

bool IsLetter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// `ancestor` is `path` or one of the folders that hold it (both normalised and folded).
bool HoldsOrIs(const std::string& ancestor, const std::string& path) {
    if (path.size() < ancestor.size() || path.compare(0, ancestor.size(), ancestor) != 0) {
        return false;
    }
    return path.size() == ancestor.size() || path[ancestor.size()] == '\\';
}

// A file the walk leaves by design, or that left by itself: held open by another program (its
// delete refused, or only marked), sharing its data with another hard link, already gone.
bool LeftOnPurpose(Status status) noexcept {
    switch (status) {
        case platform::kErrorSharingViolation:
        case platform::kErrorDeletePending:
        case platform::kErrorMoreThanOneLink:
        case platform::kErrorFileNotFound:
        case platform::kErrorPathNotFound:
            return true;
        default:
            return false;
    }
}

bool IsLink(std::uint32_t attributes) noexcept {
    return (attributes & kFileAttributeReparsePoint) != 0;
}

// A listed name as a row shows it: control characters, which would break the log's lines,
// as "?".
std::string Shown(std::string_view name) {
    std::string out(name);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    return out;
}

// The folder an administrative share of this machine names, folded: "\\host\c$\x" is "c:\x",
// "\\host\admin$\x" is the Windows folder's "x", "\\host\print$" the printer drivers' folder.
// Empty for any other path.
std::string SharedFolder(const std::string& folded, const std::string& windows) {
    if (folded.rfind("\\\\", 0) != 0) {
        return {};
    }
    const std::size_t shareStart = folded.find('\\', 2);
    if (shareStart == std::string::npos) {
        return {};
    }
    const std::size_t shareEnd = folded.find('\\', shareStart + 1);
    const std::string share = folded.substr(shareStart + 1, shareEnd == std::string::npos
                                                                 ? std::string::npos
                                                                 : shareEnd - shareStart - 1);
    const std::string rest = shareEnd == std::string::npos ? std::string() : folded.substr(shareEnd);
    if (share.size() == 2 && IsLetter(share[0]) && share[1] == '$') {
        return std::string(1, share[0]) + ':' + rest;
    }
    if (windows.empty()) {
        return {};
    }
    if (share == "admin$") {
        return windows + rest;
    }
    if (share == "print$") {
        return windows + "\\system32\\spool\\drivers" + rest;
    }
    return {};
}

// One folder of the walk, held open: its sub-folders as listed when it was entered, and the
// next one to take.
struct Frame {
    std::unique_ptr<platform::WalkedFolder> folder;
    std::string relative;  // from the purged folder: "" or "\\a\\b"
    std::vector<std::string> subfolders;
    std::size_t next = 0;
};

}  // namespace

std::string NormalisedFolder(std::string_view path) {
    std::string p(path);
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.rfind("\\\\?\\UNC\\", 0) == 0) {
        p = "\\\\" + p.substr(8);
    } else if (p.rfind("\\\\?\\", 0) == 0) {
        p = p.substr(4);
    }
    std::string head;
    std::string_view rest;
    if (p.size() >= 2 && IsLetter(p[0]) && p[1] == ':') {
        if (p.size() > 2 && p[2] != '\\') {
            return {};  // "C:name" is relative to the drive's current folder
        }
        head = p.substr(0, 2);
        rest = std::string_view(p).substr(2);
    } else if (p.rfind("\\\\", 0) == 0) {
        head = "\\";
        rest = std::string_view(p).substr(1);
    } else {
        return {};
    }
    // "." and ".." would let a path climb out of where it claims to be: refused, not resolved.
    for (std::string_view scan = rest; !scan.empty();) {
        const std::size_t separator = scan.find('\\');
        const std::string_view part = scan.substr(0, separator);
        if (part == "." || part == "..") {
            return {};
        }
        scan =
            separator == std::string_view::npos ? std::string_view() : scan.substr(separator + 1);
    }
    std::string out = head;
    std::size_t parts = 0;
    while (!rest.empty()) {
        const std::size_t separator = rest.find('\\');
        std::string_view part = rest.substr(0, separator);
        rest =
            separator == std::string_view::npos ? std::string_view() : rest.substr(separator + 1);
        while (!part.empty() && (part.back() == '.' || part.back() == ' ')) {
            part.remove_suffix(1);
        }
        if (!part.empty()) {
            out += '\\';
            out += part;
            ++parts;
        }
    }
    if (head == "\\" && parts < 2) {
        return {};  // "\\server" alone names no folder
    }
    return out;
}

PurgeOutcome CheckPurgeRoot(std::string_view normalised, const PurgeGuard& guard,
                            std::string* reason) {
    auto refuse = [reason](const char* why) {
        if (reason != nullptr) {
            *reason = why;
        }
        return PurgeOutcome::kRefused;
    };
    if (normalised.empty()) {
        return refuse("not a plain absolute path");
    }
    if (!guard.incomplete.empty()) {
        if (reason != nullptr) {
            *reason = guard.incomplete;
        }
        return PurgeOutcome::kRefused;
    }
    const std::string root = Folded(normalised);
    // A drive root ("c:") or a share root ("\\server\share").
    if (root.size() == 2 ||
        (root.rfind("\\\\", 0) == 0 && std::count(root.begin() + 2, root.end(), '\\') <= 1)) {
        return refuse("a drive or share root");
    }
    const std::string shared = SharedFolder(root, Folded(NormalisedFolder(guard.windowsFolder)));
    if (shared.size() == 2) {
        return refuse("a drive root, shared");
    }
    for (const std::string& spelling : {root, shared}) {
        if (spelling.empty()) {
            continue;
        }
        for (const std::string& folder : guard.protectedFolders) {
            const std::string guarded = Folded(NormalisedFolder(folder));
            if (!guarded.empty() && HoldsOrIs(spelling, guarded)) {
                return refuse("a protected folder, or one that holds one");
            }
        }
        for (const std::string& folder : guard.closedFolders) {
            const std::string closed = Folded(NormalisedFolder(folder));
            // One inside the purged folder is walked around instead.
            if (!closed.empty() && HoldsOrIs(closed, spelling)) {
                return refuse("a protected folder, or inside one");
            }
        }
    }
    return PurgeOutcome::kDone;
}

bool MayEnter(std::string_view folder, const PurgeGuard& guard) {
    const std::string path = Folded(folder);
    for (const std::string& closed : guard.closedFolders) {
        const std::string guarded = Folded(NormalisedFolder(closed));
        if (!guarded.empty() && HoldsOrIs(guarded, path)) {
            return false;
        }
    }
    return true;
}

PurgeGuard SystemPurgeGuard(platform::Files& files, Shell& shell) {
    PurgeGuard guard;
    std::vector<std::string> missing;
    // A folder the platform cannot name makes the guard incomplete; one that this system says
    // it does not have (2, or 87 for an id it does not know) leaves nothing to guard.
    auto add = [&](std::vector<std::string>& to, platform::Status status, std::string path,
                   const char* what, bool needed) {
        if (status == platform::kOk && !path.empty()) {
            to.push_back(std::move(path));
        } else if (needed && status != platform::kErrorFileNotFound &&
                   status != platform::kErrorInvalidParameter) {
            missing.push_back(what);
        }
    };
    auto special = [&](std::vector<std::string>& to, int csidl, const char* what, bool needed) {
        std::string path;
        const platform::Status status = shell.SpecialFolderPath(csidl, path);
        add(to, status, std::move(path), what, needed);
    };
    auto known = [&](std::vector<std::string>& to, Shell::KnownFolder folder, const char* what,
                     bool needed) {
        std::string path;
        const platform::Status status = shell.KnownFolderPath(folder, path);
        add(to, status, std::move(path), what, needed);
    };

    guard.windowsFolder = files.WindowsFolder();
    if (guard.windowsFolder.empty()) {
        missing.push_back("the Windows folder");
    } else {
        guard.protectedFolders.push_back(guard.windowsFolder);
    }
    special(guard.protectedFolders, kCsidlWindows, "the Windows folder", true);
    special(guard.protectedFolders, kCsidlCommonAppData, "ProgramData", true);
    special(guard.protectedFolders, kCsidlProfile, "the profile", true);
    known(guard.protectedFolders, Shell::KnownFolder::kUsers, "the Users folder", true);
    known(guard.protectedFolders, Shell::KnownFolder::kPublic, "Public", true);
    std::vector<std::string> profiles;
    if (shell.ProfileFolders(profiles) == platform::kOk) {
        guard.protectedFolders.insert(guard.protectedFolders.end(), profiles.begin(),
                                      profiles.end());
    } else {
        missing.push_back("the profiles");
    }

    special(guard.closedFolders, kCsidlSystem, "the system folder", true);
    special(guard.closedFolders, kCsidlSystemX86, "the 32-bit system folder", false);
    special(guard.closedFolders, kCsidlProgramFiles, "Program Files", true);
    special(guard.closedFolders, kCsidlProgramFilesX86, "Program Files (x86)", false);
    special(guard.closedFolders, kCsidlPersonal, "Documents", true);
    special(guard.closedFolders, kCsidlDesktopDirectory, "Desktop", true);
    special(guard.closedFolders, kCsidlMyPictures, "Pictures", true);
    special(guard.closedFolders, kCsidlMyMusic, "Music", true);
    special(guard.closedFolders, kCsidlMyVideo, "Videos", true);
    special(guard.closedFolders, kCsidlFavorites, "Favorites", true);
    special(guard.closedFolders, kCsidlStartMenu, "the Start Menu", true);
    known(guard.closedFolders, Shell::KnownFolder::kDownloads, "Downloads", true);
    known(guard.closedFolders, Shell::KnownFolder::kOneDrive, "OneDrive", false);
    const std::string program = files.ProgramFolder();
    if (program.empty()) {
        missing.push_back("the program's own folder");
    } else {
        guard.closedFolders.push_back(program);
    }

    if (!missing.empty()) {
        guard.incomplete = "the protected folders are not all known (";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            guard.incomplete += (i == 0 ? "" : ", ") + missing[i];
        }
        guard.incomplete += ")";
    }
    // Each folder also as it is spelt out in full and as the platform finally reaches it (a
    // profile behind a junction), so that every spelling of a root can be held against it.
    for (std::vector<std::string>* list : {&guard.protectedFolders, &guard.closedFolders}) {
        const std::size_t named = list->size();
        for (std::size_t i = 0; i < named; ++i) {
            for (const bool final : {false, true}) {
                std::string other;
                const std::string folder = (*list)[i];
                const platform::Status status =
                    final ? files.FinalPath(folder, other) : files.LongPath(folder, other);
                if (status == platform::kOk && !other.empty() && other != folder) {
                    list->push_back(std::move(other));
                }
            }
        }
    }
    return guard;
}

PurgeOutcome FolderPurge::Refuse(std::string_view folder, std::string_view reason,
                                 CleanRun& run) {
    std::string row = "[refused] ";
    row += Shown(folder);
    row += ": ";
    row += reason;
    run.Row(std::move(row));
    return PurgeOutcome::kRefused;
}

PurgeOutcome FolderPurge::ClearTemp(CleanRun& run) {
    const std::string temp = files_.TempPath();
    if (temp.empty()) {
        return Refuse("TEMP", "the temporary path is empty", run);
    }
    if (NormalisedFolder(temp).empty()) {
        return Refuse(temp, "the temporary path is not an absolute path", run);
    }
    return Clear(temp, run);
}

PurgeOutcome FolderPurge::Hold(std::string_view folder, CleanRun& run,
                               std::unique_ptr<platform::WalkedFolder>& walked,
                               std::vector<std::string>& spellings) {
    if (folder.empty()) {
        return PurgeOutcome::kNothingToDo;
    }
    std::string why;
    const std::string given = NormalisedFolder(folder);
    if (CheckPurgeRoot(given, guard_, &why) != PurgeOutcome::kDone) {
        return Refuse(folder, why, run);
    }
    // The folder with its short 8.3 parts spelt out ("C:\PROGRA~1" is Program Files): the guard
    // holds long names, and the walk goes by them too.
    std::string spelt;
    if (files_.LongPath(given, spelt) != platform::kOk) {
        if (files_.Attributes(given) == platform::kInvalidFileAttributes) {
            return PurgeOutcome::kMissing;
        }
        return Refuse(given, "its full name cannot be had", run);
    }
    const std::string root = NormalisedFolder(spelt);
    if (CheckPurgeRoot(root, guard_, &why) != PurgeOutcome::kDone) {
        return Refuse(given, why, run);
    }
    const platform::Status opened = files_.OpenWalk(root, walked);
    if (opened == platform::kErrorReachedThroughLink) {
        return Refuse(root, "a link", run);
    }
    if (opened != platform::kOk) {
        return PurgeOutcome::kMissing;
    }
    // The folder the platform finally reaches, when a part on the way is a link: it must pass
    // the guard too, and a folder whose final path cannot be had is not purged.
    std::string reached;
    if (files_.FinalPath(root, reached) != platform::kOk) {
        return Refuse(root, "where it leads cannot be told", run);
    }
    const std::string final = NormalisedFolder(reached);
    if (CheckPurgeRoot(final, guard_, &why) != PurgeOutcome::kDone) {
        return Refuse(root, why, run);
    }
    spellings = {root};
    if (Folded(final) != Folded(root)) {
        spellings.push_back(final);
    }
    return PurgeOutcome::kDone;
}

PurgeOutcome FolderPurge::Clear(std::string_view folder, CleanRun& run) {
    try {
        std::unique_ptr<platform::WalkedFolder> walked;
        std::vector<std::string> spellings;
        if (const PurgeOutcome held = Hold(folder, run, walked, spellings);
            held != PurgeOutcome::kDone) {
            return held;
        }
        return Walk(std::move(walked), spellings, run);
    } catch (const std::bad_alloc&) {
        return PurgeOutcome::kCancelled;
    }
}

PurgeOutcome FolderPurge::RemoveNamedFiles(std::string_view folder,
                                           const std::vector<std::string>& names, CleanRun& run) {
    try {
        std::unique_ptr<platform::WalkedFolder> walked;
        std::vector<std::string> spellings;
        if (const PurgeOutcome held = Hold(folder, run, walked, spellings);
            held != PurgeOutcome::kDone) {
            return held;
        }
        std::vector<FolderEntry> entries;
        if (walked->List(entries) != platform::kOk) {
            return PurgeOutcome::kMissing;
        }
        bool leftBehind = false;
        for (const FolderEntry& entry : entries) {
            const bool named = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                return Folded(n) == Folded(entry.name);
            });
            if (!named || !entry.exact || !platform::IsPlainName(entry.name) ||
                (entry.attributes & (kFileAttributeDirectory | kFileAttributeHidden |
                                     kFileAttributeSystem)) != 0) {
                continue;
            }
            if (run.Cancelled()) {
                return PurgeOutcome::kCancelled;
            }
            const Status removed = walked->RemoveFile(entry.name, run.Preview());
            if (removed == platform::kOk) {
                run.Removed(spellings.front() + '\\' + entry.name,
                            IsLink(entry.attributes) ? 0 : entry.size);
            } else if (!LeftOnPurpose(removed)) {
                leftBehind = true;
            }
        }
        return leftBehind ? PurgeOutcome::kPartly : PurgeOutcome::kDone;
    } catch (const std::bad_alloc&) {
        return PurgeOutcome::kCancelled;
    }
}

PurgeOutcome FolderPurge::Walk(std::unique_ptr<platform::WalkedFolder> root,
                               const std::vector<std::string>& spellings, CleanRun& run) {
    const bool preview = run.Preview();
    const std::string& shownRoot = spellings.front();
    std::vector<Frame> stack;
    std::vector<FolderEntry> entries;
    // What the walk could have removed but had to leave: a file or folder the user may not
    // remove, reached elsewhere through a link, not one plain name, or that could not be opened
    // or listed. What another program holds open, a file that shares its data with another hard
    // link, and what is already gone are no shortfall: a temporary folder always holds some of
    // the former, and the latter frees nothing.
    bool leftBehind = false;
    const auto note = [&](Status status) {
        if (!LeftOnPurpose(status)) {
            leftBehind = true;
        }
    };
    // Enters a folder: its files go (each logged once it is gone), its sub-folders are kept for
    // the walk. A folder that cannot be listed is left as it is. The files go in batches, each
    // confirmed gone by one look at the folder; the rows keep the listing's order.
    auto enter = [&](Frame frame) {
        if (const Status listed = frame.folder->List(entries); listed != platform::kOk) {
            note(listed);
            return;
        }
        const std::size_t batch = std::max<std::size_t>(kFilesPerBatch, entries.size() / 8);
        std::vector<std::string> names;
        std::vector<platform::Status> results;
        bool stopped = false;
        for (std::size_t from = 0; from < entries.size() && !stopped;) {
            // The entries up to the batch's last file to remove.
            std::size_t to = from;
            names.clear();
            for (; to < entries.size() && names.size() < batch; ++to) {
                const FolderEntry& entry = entries[to];
                if (entry.exact && platform::IsPlainName(entry.name) &&
                    !(entry.attributes &
                      (kFileAttributeDirectory | kFileAttributeHidden | kFileAttributeSystem))) {
                    names.push_back(entry.name);
                }
            }
            results.clear();
            if (!names.empty() &&
                frame.folder->RemoveFiles(names, preview, [&] { return run.Cancelled(); },
                                          results) != platform::kOk) {
                results.clear();
            }
            std::size_t tried = 0;
            for (; from < to; ++from) {
                const FolderEntry& entry = entries[from];
                const std::string shown = shownRoot + frame.relative + '\\' + Shown(entry.name);
                if (!entry.exact || !platform::IsPlainName(entry.name)) {
                    run.Row("[skipped] " + shown + ": not one plain name");
                    leftBehind = true;
                    continue;
                }
                if (entry.attributes & kFileAttributeDirectory) {
                    if (!IsLink(entry.attributes)) {
                        frame.subfolders.push_back(entry.name);
                    }
                    continue;
                }
                if (entry.attributes & (kFileAttributeHidden | kFileAttributeSystem)) {
                    continue;
                }
                if (tried == results.size()) {
                    stopped = true;  // cancelled before this file, or the batch failed
                    if (!run.Cancelled()) {
                        leftBehind = true;
                    }
                    break;
                }
                const Status removed = results[tried++];
                if (removed == platform::kOk) {
                    run.Removed(shown, IsLink(entry.attributes) ? 0 : entry.size);
                } else {
                    note(removed);
                }
            }
        }
        stack.push_back(std::move(frame));
    };

    Frame first;
    first.folder = std::move(root);
    enter(std::move(first));
    if (stack.empty()) {
        return PurgeOutcome::kMissing;
    }
    while (!stack.empty()) {
        if (run.Cancelled()) {
            return PurgeOutcome::kCancelled;
        }
        Frame& top = stack.back();
        if (top.next < top.subfolders.size()) {
            const std::string& name = top.subfolders[top.next++];
            Frame sub;
            sub.relative = top.relative + '\\' + name;
            const bool closed = std::any_of(
                spellings.begin(), spellings.end(),
                [&](const std::string& spelling) { return !MayEnter(spelling + sub.relative, guard_); });
            if (closed) {
                run.Row("[kept] " + shownRoot + Shown(sub.relative) + ": a protected folder");
                continue;
            }
            // Opened relative to its parent without following a link: a folder swapped for a
            // link since the listing is refused here.
            if (const Status opened = top.folder->OpenSubfolder(name, sub.folder);
                opened != platform::kOk) {
                note(opened);
                continue;
            }
            enter(std::move(sub));
            continue;
        }
        Frame done = std::move(stack.back());
        stack.pop_back();
        if (!preview && !stack.empty()) {
            done.folder->RemoveSelf();
        }
    }
    if (run.Cancelled()) {
        return PurgeOutcome::kCancelled;
    }
    return leftBehind ? PurgeOutcome::kPartly : PurgeOutcome::kDone;
}

}  // namespace vorlane::cleaners
