// An in-memory file system that answers like Windows: paths match without regard to case,
// "/" counts as "\", repeated separators and a closing one are ignored. Folders list their
// entries in the order they were made, so a test decides the order the "file system" gives.
// Drive roots ("C:") always exist.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace vorlane::fakes {

class FakeFiles : public platform::Files {
public:
    enum class Op {
        kSetAttributes,
        kRemoveFile,
        kList,
        kCreateFolder,
        kRemoveFolder,
        kRead,
        kWrite,
        kAppend,
        kWriteAtomic,
        kCheckFile
    };

    struct Places {
        std::string programFolder = "C:\\Program Files\\Vorlane";
        std::string windowsFolder = "C:\\WINDOWS";
        std::string tempPath = "C:\\WINDOWS\\TEMP\\";
    };

    // The three folders of `places` are created.
    FakeFiles();
    explicit FakeFiles(Places places);

    // Seeding: parents are created as needed. A new file is an archive file.
    void AddFolder(std::string_view path);
    void AddFile(std::string_view path, std::string_view bytes,
                 std::uint32_t attributes = platform::kFileAttributeArchive);
    // A link (junction or symbolic link) at `path` to `target`, a folder link or a file link:
    // listed with kFileAttributeReparsePoint, followed by a path that goes through it, by
    // listing it and by setting its attributes (as SetFileAttributesA follows a link), and
    // removed as a link by RemoveFile (file link) or RemoveFolder (folder link).
    void AddLink(std::string_view path, std::string_view target, bool folder);
    // `shortName` is the short 8.3 name of the existing file or folder at `path`: a path may
    // name it by either, and LongPath spells it out.
    void AddShortName(std::string_view path, std::string_view shortName);
    // The file counts as held open by another program: it cannot be deleted, read or written
    // (32) until released.
    void HoldOpen(std::string_view path);
    void Release(std::string_view path);
    // The file has `count` hard links: a walk leaves it (kErrorMoreThanOneLink).
    void SetLinkCount(std::string_view path, int count);
    // The user may not delete the file (5), whatever its attributes.
    void DenyDelete(std::string_view path);
    // Folders held open by a walk now: such a folder cannot be removed by path (32).
    std::size_t WalksOpen() const;
    // Every later call of `op` fails with `status`; kOk ends that.
    void FailOperation(Op op, platform::Status status);

    // The bytes of a file, or nothing when there is no such file.
    std::optional<std::string> Contents(std::string_view path) const;
    // How often `op` was asked for, failed calls included.
    std::size_t Calls(Op op) const;
    // Every entry with its attributes, bytes and link target, to compare before and after.
    std::string Describe() const;

    std::uint32_t Attributes(std::string_view path) noexcept override;
    platform::Status SetAttributes(std::string_view path,
                                   std::uint32_t attributes) noexcept override;
    bool FileExists(std::string_view path) noexcept override;
    bool FolderExists(std::string_view path) noexcept override;
    platform::Status RemoveFile(std::string_view path) noexcept override;
    // Each short name replaced by the name it stands for, other parts as given; 2 or 3 for a
    // path that is not there.
    platform::Status LongPath(std::string_view path, std::string& longPath) noexcept override;
    // Every link on the way followed, and each part spelt by its name as made.
    platform::Status FinalPath(std::string_view path, std::string& finalPath) noexcept override;
    platform::Status ListFiles(std::string_view folder,
                               std::vector<std::string>& names) noexcept override;
    platform::Status ListFolders(std::string_view folder,
                                 std::vector<std::string>& names) noexcept override;
    // A walk's listing counts as kList, a removal as kRemoveFile (kCheckFile when previewed),
    // a folder's own removal as kRemoveFolder.
    platform::Status OpenWalk(std::string_view folder,
                              std::unique_ptr<platform::WalkedFolder>& walked) noexcept override;
    platform::Status CreateFolder(std::string_view path) noexcept override;
    platform::Status RemoveFolder(std::string_view path) noexcept override;
    // 32 for a file seeded with HoldOpen, 5 for a folder.
    platform::Status FileInUse(std::string_view path) noexcept override;
    platform::Status ReadFile(std::string_view path, std::string& bytes) noexcept override;
    platform::Status WriteFile(std::string_view path, std::string_view bytes) noexcept override;
    platform::Status AppendFile(std::string_view path, std::string_view bytes) noexcept override;
    std::string TempPath() noexcept override { return places_.tempPath; }
    std::string WindowsFolder() noexcept override { return places_.windowsFolder; }
    std::string ProgramFolder() noexcept override { return places_.programFolder; }

    // ---- atomic replace (the startup manager's record file) ----
    // The new bytes take the old file's place in one step, as a fresh archive file (the old
    // one's attributes go with it); refused like the platform's move: 5 onto a read-only file,
    // 32 onto one held open, 3 into a missing folder. Failures change nothing.
    platform::Status WriteFileAtomic(std::string_view path,
                                     std::string_view bytes) noexcept override;

private:
    struct Entry {
        std::string name;  // as it was made
        std::uint32_t attributes = 0;
        std::string bytes;
        std::uint64_t order = 0;
        bool heldOpen = false;
        std::string target;  // a link's target key; empty for anything else
        std::string shortName;
        int links = 1;
        bool deniesDelete = false;
        int walkers = 0;  // walks holding this folder open
    };
    class Walked;

    // A path taken apart: its parts as written, and its key (the parts folded to lower case,
    // joined by "\"). `status` is not kOk for a path that Windows would refuse.
    struct Path {
        std::vector<std::string> parts;
        std::string key;
        platform::Status status = platform::kOk;
    };
    static Path Parse(std::string_view path);
    // Parse, with every link on the way replaced by its target (the last part too when
    // `followLast`).
    Path ParseThrough(std::string_view path, bool followLast) const;
    static std::string ParentKey(const std::string& key);
    static bool IsDriveRoot(const std::string& key);

    Entry* Find(const std::string& key);
    const Entry* Find(const std::string& key) const;
    bool IsFolder(const std::string& key) const;
    // 2 when the parent folder exists, 3 when it does not.
    platform::Status MissingStatus(const std::string& key) const;
    platform::Status Injected(Op op) const;
    // RemoveFile's checks: kOk when the file at `key` may go.
    platform::Status RemovalStatus(std::string_view path, std::string& key) const;
    // The key's parts spelt by their names as made; short names in `path` are looked up.
    platform::Status SpellOut(std::string_view path, bool follow, std::string& out) const;
    platform::Status Write(std::string_view path, std::string_view bytes, bool append) noexcept;
    platform::Status ListKey(const std::string& key,
                             std::vector<platform::FolderEntry>& entries) noexcept;
    platform::Status List(std::string_view folder, bool folders,
                          std::vector<std::string>& names) noexcept;
    void MakeFolders(const Path& path);

    Places places_;
    std::map<std::string, Entry> entries_;
    std::map<Op, platform::Status> failures_;
    mutable std::map<Op, std::size_t> calls_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace vorlane::fakes
