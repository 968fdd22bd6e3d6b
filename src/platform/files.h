// The file system as the program uses it: paths are ANSI texts, as the platform's ...A calls
// take them. The Win32 adapter calls kernel32; the fake keeps an in-memory tree of folders.
//
// Statuses are the platform's own: 2 for a missing file or folder whose parent exists, 3 when
// the parent is missing too, 5 for a read-only file or a folder where a file is expected,
// 32 for a file that another program holds open, 145 for a folder that is not empty,
// 183 for a folder that already exists. A path holding a NUL byte is refused with 87 (the
// platform would act on the shorter path before it). A call that fails leaves its outputs
// untouched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace vorlane::platform {

inline constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kFileAttributeHidden = 0x02;
inline constexpr std::uint32_t kFileAttributeSystem = 0x04;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeArchive = 0x20;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
// A junction, a mount point or a symbolic link (to a folder or, on Windows, to a file).
inline constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

inline constexpr Status kErrorSharingViolation = 32;
inline constexpr Status kErrorDirectory = 267;
// ERROR_CANT_RESOLVE_FILENAME: RemoveFileItself found that the path reaches its file through a
// link.
inline constexpr Status kErrorReachedThroughLink = 1921;

// One entry of a folder listing, as FindFirstFileA reports it.
struct FolderEntry {
    // The name as the ANSI code page renders it: a character it cannot represent shows as "?".
    std::string name;
    // The name to act on when `name` cannot reach the file (a character of it was replaced):
    // its short 8.3 name. Empty when `name` serves.
    std::string alternate;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
};

class Files {
public:
    virtual ~Files() = default;

    // GetFileAttributesA: kInvalidFileAttributes when the path does not exist.
    virtual std::uint32_t Attributes(std::string_view path) noexcept = 0;
    // SetFileAttributesA. Archive alone clears read-only, hidden and system.
    virtual Status SetAttributes(std::string_view path, std::uint32_t attributes) noexcept = 0;
    // True for an existing file (not a folder).
    virtual bool FileExists(std::string_view path) noexcept = 0;
    virtual bool FolderExists(std::string_view path) noexcept = 0;
    // DeleteFileA (named apart from the windows.h macro DeleteFile, which would rename it in
    // some files and not others): a read-only file stays (5), so does one held open (32).
    virtual Status RemoveFile(std::string_view path) noexcept = 0;
    // Deletes the file the path names and nothing else: a link to a file is removed as a link,
    // and a file that the path reaches through a link it cannot remove as one (Wine shows a
    // Unix symbolic link to a file as an ordinary file, and DeleteFileA on it deletes its
    // target) is left alone with kErrorReachedThroughLink. Otherwise as RemoveFile. The default
    // is RemoveFile, for ports whose links are all marked as such.
    virtual Status RemoveFileItself(std::string_view path) noexcept { return RemoveFile(path); }
    // RemoveFileItself's answer without its deletion: kOk when the file would go (the checks,
    // the open for deletion and the link check, are the same), otherwise the status it would
    // give (a file held open, a file reached through a link, a missing file). A read-only file
    // answers as RemoveFileItself would before its attribute is cleared. Changes nothing.
    // The default asks whether the file exists.
    virtual Status CheckFileItself(std::string_view path) noexcept {
        return FileExists(path) ? kOk : kErrorFileNotFound;
    }
    // GetLongPathNameA: the path with every short 8.3 part ("PROGRA~1") spelt out in full, for
    // an existing path; `longPath` is set on success only. The default gives the path back.
    virtual Status LongPath(std::string_view path, std::string& longPath) noexcept;
    // Where the platform really opens a folder, every junction and symbolic link on the way
    // followed, as a plain drive or UNC path ("\\?\" taken off); `finalPath` is set on success
    // only. The default gives the path back.
    virtual Status FinalPath(std::string_view path, std::string& finalPath) noexcept;
    // Names (not paths) of the files in a folder, without hidden and system files, in the order
    // the file system gives; `names` is replaced on success. An empty folder is no failure.
    virtual Status ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept = 0;
    // Names of the sub-folders, hidden and system ones included, without "." and "..".
    virtual Status ListFolders(std::string_view folder,
                               std::vector<std::string>& names) noexcept = 0;
    // Every entry of a folder but "." and "..": files and sub-folders, hidden and system ones,
    // links (kFileAttributeReparsePoint; a link is listed, never followed), each with its
    // attributes and size, in the order the file system gives; `entries` is replaced on success.
    // The calls of this port that take a path (this one, Attributes, SetAttributes, RemoveFile,
    // RemoveFolder) also reach paths longer than MAX_PATH. The default, for ports that only
    // list names, builds the listing from ListFolders, ListFiles and Attributes (without sizes,
    // and without hidden or system files).
    virtual Status ListEntries(std::string_view folder,
                               std::vector<FolderEntry>& entries) noexcept;
    // CreateDirectoryA: one level; the parent must exist.
    virtual Status CreateFolder(std::string_view path) noexcept = 0;
    // RemoveDirectoryA: only an empty folder goes. On a link to a folder (a junction or a
    // directory symbolic link) it removes the link, never its target or anything in it.
    virtual Status RemoveFolder(std::string_view path) noexcept = 0;
    // The whole file as bytes.
    virtual Status ReadFile(std::string_view path, std::string& bytes) noexcept = 0;
    // Creates or replaces the file with these bytes.
    virtual Status WriteFile(std::string_view path, std::string_view bytes) noexcept = 0;
    // Appends, creating the file when it is missing.
    virtual Status AppendFile(std::string_view path, std::string_view bytes) noexcept = 0;
    // GetTempPathA: with its closing backslash; empty when the platform gives none.
    virtual std::string TempPath() noexcept = 0;
    // GetWindowsDirectoryA: without a closing backslash.
    virtual std::string WindowsFolder() noexcept = 0;
    // The folder of the running executable, without a closing backslash.
    virtual std::string ProgramFolder() noexcept = 0;

    // ---- atomic replace (the startup manager's record file) ----
    // Creates or replaces the file with these bytes in one step: the bytes go to a new file in
    // the same folder, are flushed, and that file then takes the place of the old one
    // (MoveFileExA with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Whatever fails,
    // the old file stays whole (or absent) and no other file is left behind. A file that
    // another program holds open is not replaced (32 or 5), nor on Windows a read-only one (5:
    // Wine, running as root here, replaces it); a missing folder gives 3.
    virtual Status WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept = 0;
};

}  // namespace vorlane::platform
