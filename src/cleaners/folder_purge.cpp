#include "cleaners/folder_purge.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vorlane::cleaners {
namespace {

using platform::FolderEntry;
using platform::kFileAttributeArchive;
using platform::kFileAttributeDirectory;
using platform::kFileAttributeHidden;
using platform::kFileAttributeReparsePoint;
using platform::kFileAttributeSystem;
using platform::kInvalidFileAttributes;

constexpr int kCsidlWindows = 0x0024;
constexpr int kCsidlSystem = 0x0025;
constexpr int kCsidlProgramFiles = 0x0026;
constexpr int kCsidlProgramFilesX86 = 0x002a;
constexpr int kCsidlProgramFilesCommon = 0x002b;
constexpr int kCsidlProfile = 0x0028;
constexpr int kCsidlPersonal = 0x0005;
constexpr int kCsidlDesktopDirectory = 0x0010;
constexpr int kCsidlAppData = 0x001a;
constexpr int kCsidlLocalAppData = 0x001c;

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

bool IsLink(std::uint32_t attributes) noexcept {
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeReparsePoint);
}

// One folder of the walk: its sub-folders as listed when it was entered, the next one to take,
// and the ones purged so far, to be removed when this folder is done.
struct Frame {
    std::string folder;  // without a closing "\"
    std::uint32_t attributes = 0;
    std::vector<std::string> subfolders;
    std::size_t next = 0;
    std::vector<std::string> toRemove;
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

PurgeOutcome CheckPurgeRoot(std::string_view normalised, const PurgeGuard& guard) {
    if (normalised.empty()) {
        return PurgeOutcome::kRefused;
    }
    const std::string root = Folded(normalised);
    // A drive root ("c:") or a share root ("\\server\share").
    if (root.size() == 2 ||
        (root.rfind("\\\\", 0) == 0 && std::count(root.begin() + 2, root.end(), '\\') <= 1)) {
        return PurgeOutcome::kRefused;
    }
    // A drive's administrative share ("\\host\c$\windows") reaches the drive itself when the
    // host is this machine: it is held against the guard as that drive's path too.
    std::string driveForm;
    if (root.rfind("\\\\", 0) == 0) {
        const std::size_t share = root.find('\\', 2);
        if (share != std::string::npos && root.size() >= share + 3 && IsLetter(root[share + 1]) &&
            root[share + 2] == '$' && (root.size() == share + 3 || root[share + 3] == '\\')) {
            driveForm = std::string(1, root[share + 1]) + ':' + root.substr(share + 3);
            if (driveForm.size() == 2) {
                return PurgeOutcome::kRefused;
            }
        }
    }
    for (const std::string& folder : guard.protectedFolders) {
        const std::string guarded = Folded(NormalisedFolder(folder));
        if (!guarded.empty() &&
            (HoldsOrIs(root, guarded) || (!driveForm.empty() && HoldsOrIs(driveForm, guarded)))) {
            return PurgeOutcome::kRefused;
        }
    }
    return PurgeOutcome::kDone;
}

PurgeGuard SystemPurgeGuard(platform::Files& files, platform::Shell& shell) {
    PurgeGuard guard;
    const std::string windows = files.WindowsFolder();
    if (!windows.empty()) {
        guard.protectedFolders.push_back(windows);
    }
    for (const int csidl : {kCsidlWindows, kCsidlSystem, kCsidlProgramFiles, kCsidlProgramFilesX86,
                            kCsidlProgramFilesCommon, kCsidlProfile, kCsidlPersonal,
                            kCsidlDesktopDirectory, kCsidlAppData, kCsidlLocalAppData}) {
        std::string path;
        if (shell.SpecialFolderPath(csidl, path) == platform::kOk && !path.empty()) {
            guard.protectedFolders.push_back(std::move(path));
        }
    }
    // Each folder also as it is spelt out in full and as the platform finally reaches it (a
    // profile behind a junction), so that every spelling of a root can be held against it.
    const std::size_t named = guard.protectedFolders.size();
    for (std::size_t i = 0; i < named; ++i) {
        for (const bool final : {false, true}) {
            std::string other;
            const std::string folder = guard.protectedFolders[i];
            const platform::Status status =
                final ? files.FinalPath(folder, other) : files.LongPath(folder, other);
            if (status == platform::kOk && !other.empty() && other != folder) {
                guard.protectedFolders.push_back(std::move(other));
            }
        }
    }
    return guard;
}

// The delete goes first, and archive (which clears read-only) only for a file listed read-only
// or whose delete was refused: a link that the platform does not mark as one (Wine's view of a
// Unix symbolic link) is refused before that, so its target's attributes are never set. A
// marked link's attributes are never set either, since that sets its target's. Only a file
// whose delete succeeded is gone: one that stayed (in use, refused) gets no row. A preview asks
// the same questions and removes nothing; a file that only its read-only attribute keeps counts
// as going, since the attribute would be cleared.
bool FolderPurge::RemoveOne(const std::string& target, const FolderEntry& entry, bool preview) {
    const bool link = IsLink(entry.attributes);
    const bool readOnly = (entry.attributes & platform::kFileAttributeReadOnly) != 0;
    if (preview) {
        const platform::Status status = files_.CheckFileItself(target);
        return status == platform::kOk || (status == platform::kErrorAccessDenied && !link);
    }
    if (readOnly && !link) {
        files_.SetAttributes(target, kFileAttributeArchive);
    }
    platform::Status status = files_.RemoveFileItself(target);
    if (status == platform::kErrorAccessDenied && !link && !readOnly) {
        files_.SetAttributes(target, kFileAttributeArchive);
        status = files_.RemoveFileItself(target);
    }
    return status == platform::kOk;
}

PurgeOutcome FolderPurge::ClearTemp(CleanRun& run) {
    return Clear(files_.TempPath(), run);
}

PurgeOutcome FolderPurge::Clear(std::string_view folder, CleanRun& run) {
    if (folder.empty()) {
        return PurgeOutcome::kNothingToDo;
    }
    const std::string given = NormalisedFolder(folder);
    if (CheckPurgeRoot(given, guard_) != PurgeOutcome::kDone) {
        return PurgeOutcome::kRefused;
    }
    // The folder with its short 8.3 parts spelt out ("C:\PROGRA~1" is Program Files): the guard
    // holds long names, and the walk goes by them too.
    std::string spelt;
    if (files_.LongPath(given, spelt) != platform::kOk) {
        return files_.Attributes(given) == kInvalidFileAttributes ? PurgeOutcome::kMissing
                                                                   : PurgeOutcome::kRefused;
    }
    if (CheckPurgeRoot(NormalisedFolder(spelt), guard_) != PurgeOutcome::kDone) {
        return PurgeOutcome::kRefused;
    }
    // A long name outside the code page comes back with "?" for what it cannot show, and so
    // reaches nothing: the short spelling (the one the platform gives for such a folder) is
    // then the one to walk.
    const std::string root =
        spelt.find('?') == std::string::npos ? NormalisedFolder(spelt) : given;
    const std::uint32_t rootAttributes = files_.Attributes(root);
    if (rootAttributes == kInvalidFileAttributes || !(rootAttributes & kFileAttributeDirectory)) {
        return PurgeOutcome::kMissing;
    }
    if (IsLink(rootAttributes)) {
        return PurgeOutcome::kRefused;
    }
    // The folder the platform finally reaches, when a part on the way is a link: it must pass
    // the guard too, and a folder whose final path cannot be had is not purged.
    std::string reached;
    if (files_.FinalPath(root, reached) != platform::kOk ||
        CheckPurgeRoot(NormalisedFolder(reached), guard_) != PurgeOutcome::kDone) {
        return PurgeOutcome::kRefused;
    }

    const bool preview = run.Preview();
    std::vector<Frame> stack;
    std::vector<FolderEntry> entries;
    // Enters a folder: its files go (each logged once it is gone), its sub-folders are kept for
    // the walk. False when the folder cannot be listed: it is then left as it is.
    // A folder's attributes become archive only (before it is listed, and again before it is
    // removed); a folder that has no other attribute than that is left as it is.
    auto toArchive = [&](const std::string& path, std::uint32_t& attributes) {
        if (!preview && (attributes & ~(kFileAttributeDirectory | kFileAttributeArchive)) != 0 &&
            files_.SetAttributes(path, kFileAttributeArchive) == platform::kOk) {
            attributes = kFileAttributeDirectory | kFileAttributeArchive;
        }
    };
    auto enter = [&](const std::string& path, std::uint32_t attributes) -> bool {
        if (files_.ListEntries(path, entries) != platform::kOk) {
            return false;
        }
        toArchive(path, attributes);
        Frame frame;
        frame.folder = path;
        frame.attributes = attributes;
        for (const FolderEntry& entry : entries) {
            if (entry.attributes & kFileAttributeDirectory) {
                if (!IsLink(entry.attributes)) {
                    frame.subfolders.push_back(path + '\\' + entry.name);
                }
                continue;
            }
            if (entry.attributes & (kFileAttributeHidden | kFileAttributeSystem)) {
                continue;
            }
            if (run.Cancelled()) {
                stack.push_back(std::move(frame));
                return true;
            }
            const std::string target =
                path + '\\' + (entry.alternate.empty() ? entry.name : entry.alternate);
            if (RemoveOne(target, entry, preview)) {
                run.Removed(path + '\\' + entry.name, IsLink(entry.attributes) ? 0 : entry.size);
            }
        }
        stack.push_back(std::move(frame));
        return true;
    };

    try {
        if (!enter(root, rootAttributes)) {
            return PurgeOutcome::kMissing;
        }
        while (!stack.empty()) {
            if (run.Cancelled()) {
                return PurgeOutcome::kCancelled;
            }
            Frame& top = stack.back();
            if (top.next < top.subfolders.size()) {
                const std::string sub = top.subfolders[top.next++];
                // Looked at again just before entering: a folder swapped for a link since the
                // listing is not followed.
                const std::uint32_t attributes = files_.Attributes(sub);
                if (attributes == kInvalidFileAttributes ||
                    !(attributes & kFileAttributeDirectory) || IsLink(attributes)) {
                    continue;
                }
                enter(sub, attributes);
                continue;
            }
            Frame done = std::move(stack.back());
            stack.pop_back();
            if (preview) {
                continue;
            }
            for (const std::string& sub : done.toRemove) {
                files_.RemoveFolder(sub);
            }
            if (!stack.empty()) {
                toArchive(done.folder, done.attributes);
                stack.back().toRemove.push_back(std::move(done.folder));
            }
        }
    } catch (const std::bad_alloc&) {
        return PurgeOutcome::kCancelled;
    }
    return run.Cancelled() ? PurgeOutcome::kCancelled : PurgeOutcome::kDone;
}

}  // namespace vorlane::cleaners
