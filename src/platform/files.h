// The file system as the program uses it: paths and names are UTF-8, whatever the ANSI code
// page. The Win32 adapter calls kernel32's ...W functions (and ntdll for the walk); the fake
// keeps an in-memory tree of folders. A path that is not valid UTF-8 is refused with
// kErrorNoUnicodeTranslation and acts on nothing. Absolute paths reach the platform in the
// "\\?\" form: of any length, and taken literally (trailing dots and blanks, device names such
// as "CON" or "aux.txt" name files like any other).
//
// Statuses are the platform's own: 2 for a missing file or folder whose parent exists, 3 when
// the parent is missing too, 5 for a read-only file or a folder where a file is expected,
// 32 for a file that another program holds open, 145 for a folder that is not empty,
// 183 for a folder that already exists. A path holding a NUL byte is refused with 87 (the
// platform would act on the shorter path before it). A call that fails leaves its outputs
// untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
inline constexpr Status kErrorInvalidName = 123;
inline constexpr Status kErrorDirectory = 267;
// A delete that the platform only marked: the file stays until another program lets it go.
inline constexpr Status kErrorDeletePending = 303;
// ERROR_TOO_MANY_LINKS: the file has other hard links; removing this one would free nothing.
inline constexpr Status kErrorMoreThanOneLink = 1142;
// ERROR_CANT_RESOLVE_FILENAME: the name reaches its file or folder through a link.
inline constexpr Status kErrorReachedThroughLink = 1921;

// True when `name` is one plain name a folder may list and a walk may act on: valid UTF-8, not
// empty, not made of dots only ("." and ".." climb), and free of what would make it more than
// one name or a pattern: "\", "/", ":" (a stream), control characters (NUL included) and
// "*?\"<>|". Trailing dots and blanks are allowed: the walk acts on names as they are listed.
bool IsPlainName(std::string_view name) noexcept;

// One entry of a folder listing.
struct FolderEntry {
    // The name as the file system holds it.
    std::string name;
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    // False when the name could not be carried as UTF-8 as it is (an unpaired UTF-16
    // surrogate): `name` then holds a stand-in that must not be acted on.
    bool exact = true;
};

// A folder held open for a walk: it stays the folder it was when opened (on Windows it cannot
// be deleted, renamed or swapped for a link while held), and its entries are reached through
// it by name, never through a path, so nothing it lists can lead elsewhere. Every name given
// must pass IsPlainName (else kErrorInvalidName) and name an entry of this folder itself.
class WalkedFolder {
public:
    virtual ~WalkedFolder() = default;

    // Every entry but "." and "..", hidden, system and links included, in the order the file
    // system gives; `entries` is replaced on success.
    virtual Status List(std::vector<FolderEntry>& entries) noexcept = 0;
    // Holds the sub-folder `name` open for the walk. A link (junction, symbolic link, or a
    // folder that the platform reached elsewhere) is refused with kErrorReachedThroughLink,
    // a file with kErrorDirectory; `sub` is set on success only.
    virtual Status OpenSubfolder(std::string_view name,
                                 std::unique_ptr<WalkedFolder>& sub) noexcept = 0;
    // Deletes the file `name` and nothing else; kOk only when it is really gone. A link to a
    // file goes as a link, its attributes untouched; a file reached through a link the platform
    // does not mark (Wine: a Unix symbolic link) stays (kErrorReachedThroughLink); a read-only
    // file has that attribute cleared through its own handle first (and set back when the
    // delete fails); a file with other hard links stays (kErrorMoreThanOneLink); a file another
    // program holds open stays (kErrorSharingViolation, or kErrorDeletePending when the platform
    // only marked it); a file the user may not delete stays (kErrorAccessDenied).
    // With `preview`, the same open and checks, and the file is left exactly as it was: kOk
    // when the delete would go through.
    virtual Status RemoveFile(std::string_view name, bool preview) noexcept = 0;
    // RemoveFile for each of `names` in turn, asking `stop` before each and ending when it says
    // so; `results` gets one status per name tried, in order (on failure, it is left as it
    // was). Whether the deleted files are really gone may be asked of the folder once for all
    // of them: where each check costs a read of the folder (Wine), one listing is the cheaper
    // answer. The default calls RemoveFile.
    virtual Status RemoveFiles(const std::vector<std::string>& names, bool preview,
                               const std::function<bool()>& stop,
                               std::vector<Status>& results) noexcept;
    // Removes this folder, which must be empty (kErrorDirNotEmpty), read-only, hidden and
    // system cleared first through its own handle. Whatever the answer, the folder is no longer
    // held and this object answers nothing more.
    virtual Status RemoveSelf() noexcept = 0;
};

class Files {
public:
    virtual ~Files() = default;

    // GetFileAttributesW: kInvalidFileAttributes when the path does not exist.
    virtual std::uint32_t Attributes(std::string_view path) noexcept = 0;
    // SetFileAttributesW. Archive alone clears read-only, hidden and system.
    virtual Status SetAttributes(std::string_view path, std::uint32_t attributes) noexcept = 0;
    // True for an existing file (not a folder).
    virtual bool FileExists(std::string_view path) noexcept = 0;
    virtual bool FolderExists(std::string_view path) noexcept = 0;
    // DeleteFileW (named apart from the windows.h macro DeleteFile, which would rename it in
    // some files and not others): a read-only file stays (5), so does one held open (32).
    virtual Status RemoveFile(std::string_view path) noexcept = 0;
    // GetLongPathNameW: the path with every short 8.3 part ("PROGRA~1") spelt out in full, for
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
    // Holds `folder` (an absolute drive or UNC path) open for a walk; a folder that is itself
    // a link is refused with kErrorReachedThroughLink, a file with kErrorDirectory. `walked`
    // is set on success only. The default, for ports that cannot hold a folder this way,
    // answers ERROR_NOT_SUPPORTED: nothing is walked at all rather than walked by paths.
    virtual Status OpenWalk(std::string_view folder,
                            std::unique_ptr<WalkedFolder>& walked) noexcept;
    // CreateDirectoryW: one level; the parent must exist.
    virtual Status CreateFolder(std::string_view path) noexcept = 0;
    // RemoveDirectoryW: only an empty folder goes. On a link to a folder (a junction or a
    // directory symbolic link) it removes the link, never its target or anything in it.
    virtual Status RemoveFolder(std::string_view path) noexcept = 0;
    // Whether another program holds the file open (CreateFileW with GENERIC_READ and no
    // sharing): kOk when this program could open it alone, kErrorSharingViolation when another
    // program holds it, 2 or 3 when it is not there, another code when it cannot be told (5 for
    // a folder or no right to read it). A browser holds its profile's lock file open this way
    // for as long as it runs. Nothing is changed. The default, for ports that cannot tell,
    // answers ERROR_NOT_SUPPORTED, which a caller takes as "in use".
    virtual Status FileInUse(std::string_view path) noexcept;
    // The whole file as bytes.
    virtual Status ReadFile(std::string_view path, std::string& bytes) noexcept = 0;
    // Creates or replaces the file with these bytes.
    virtual Status WriteFile(std::string_view path, std::string_view bytes) noexcept = 0;
    // Appends, creating the file when it is missing.
    virtual Status AppendFile(std::string_view path, std::string_view bytes) noexcept = 0;
    // GetTempPathW: with its closing backslash; empty when the platform gives none. A TMP (or,
    // without one, TEMP) that is set but empty gives the empty text, and one that is relative
    // comes back as it is, not made absolute from the current folder as GetTempPathW would.
    virtual std::string TempPath() noexcept = 0;
    // GetWindowsDirectoryW: without a closing backslash.
    virtual std::string WindowsFolder() noexcept = 0;
    // The folder of the running executable, without a closing backslash.
    virtual std::string ProgramFolder() noexcept = 0;

    // ---- atomic replace (the startup manager's record file) ----
    // Creates or replaces the file with these bytes in one step: the bytes go to a new file in
    // the same folder, are flushed, and that file then takes the place of the old one
    // (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). Whatever fails,
    // the old file stays whole (or absent) and no other file is left behind. A file that
    // another program holds open is not replaced (32 or 5), nor on Windows a read-only one (5:
    // Wine, running as root here, replaces it); a missing folder gives 3.
    virtual Status WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept = 0;
};

}  // namespace vorlane::platform
