// The walk by handles: a folder is held open without following links and without delete
// sharing, listed through its handle, and its entries are opened and deleted relative to it
// (NtCreateFile with a root directory), so that nothing listed, and no folder swapped for a
// junction meanwhile, can lead the walk out of its tree. Also long names and final paths.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/win32/files_win32.h"
#include "platform/win32/handles.h"
#include "platform/win32/literal_path_win32.h"
#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

using paths::LastError;
using paths::LiteralPath;

// ---- the few ntdll items the walk needs, as documented for drivers and native callers ----
using NtStatus = LONG;
constexpr NtStatus kStatusObjectNameNotFound = static_cast<NtStatus>(0xC0000034);

constexpr ULONG kObjCaseInsensitive = 0x40;
constexpr ULONG kFileOpen = 1;
constexpr ULONG kFileDirectoryFile = 0x1;
constexpr ULONG kFileSynchronousIoNonAlert = 0x20;
constexpr ULONG kFileNonDirectoryFile = 0x40;
constexpr ULONG kFileOpenForBackupIntent = 0x4000;
constexpr ULONG kFileOpenReparsePoint = 0x200000;

struct NtUnicodeString {
    USHORT length;
    USHORT maximumLength;
    PWSTR buffer;
};

struct NtObjectAttributes {
    ULONG length;
    HANDLE rootDirectory;
    NtUnicodeString* objectName;
    ULONG attributes;
    PVOID securityDescriptor;
    PVOID securityQualityOfService;
};

struct NtIoStatusBlock {
    union {
        NtStatus status;
        PVOID pointer;
    };
    ULONG_PTR information;
};

using NtCreateFileCall = NtStatus(NTAPI*)(PHANDLE, ACCESS_MASK, NtObjectAttributes*,
                                          NtIoStatusBlock*, PLARGE_INTEGER, ULONG, ULONG, ULONG,
                                          ULONG, PVOID, ULONG);
using NtStatusToErrorCall = ULONG(NTAPI*)(NtStatus);
using NtQueryInformationFileCall = NtStatus(NTAPI*)(HANDLE, NtIoStatusBlock*, PVOID, ULONG, ULONG);

// FILE_ALL_INFORMATION (class 18): the basic, standard, ... and name information in one answer.
constexpr ULONG kFileAllInformation = 18;
struct NtFileAllInformation {
    LARGE_INTEGER creationTime, lastAccessTime, lastWriteTime, changeTime;
    ULONG fileAttributes;
    LARGE_INTEGER allocationSize, endOfFile;
    ULONG numberOfLinks;
    BOOLEAN deletePending, directory;
    LARGE_INTEGER indexNumber;
    ULONG eaSize;
    ACCESS_MASK accessFlags;
    LARGE_INTEGER currentByteOffset;
    ULONG mode;
    ULONG alignmentRequirement;
    ULONG fileNameLength;
    WCHAR fileName[1];
};

struct Ntdll {
    NtCreateFileCall createFile = nullptr;
    NtStatusToErrorCall toError = nullptr;
    NtQueryInformationFileCall queryInformation = nullptr;
    // Wine shows a Unix symbolic link to a file as an ordinary file and opens its target even
    // when asked not to follow links: there, the path each handle really reached is checked.
    bool linksCanPassAsFiles = false;
};

const Ntdll& Nt() noexcept {
    static const Ntdll nt = [] {
        Ntdll found;
        if (const HMODULE module = GetModuleHandleW(L"ntdll.dll")) {
            found.createFile = reinterpret_cast<NtCreateFileCall>(
                reinterpret_cast<void*>(GetProcAddress(module, "NtCreateFile")));
            found.toError = reinterpret_cast<NtStatusToErrorCall>(
                reinterpret_cast<void*>(GetProcAddress(module, "RtlNtStatusToDosError")));
            found.queryInformation = reinterpret_cast<NtQueryInformationFileCall>(
                reinterpret_cast<void*>(GetProcAddress(module, "NtQueryInformationFile")));
            found.linksCanPassAsFiles = GetProcAddress(module, "wine_get_version") != nullptr;
        }
        return found;
    }();
    return nt;
}

// Opens `name` relative to the folder `parent`, never following a link at `name`. `raw` gets
// the platform's own status, for the answers its Win32 code cannot tell apart.
Status OpenChild(HANDLE parent, const std::wstring& name, ACCESS_MASK access, ULONG share,
                 ULONG options, win32::UniqueFile& out, NtStatus* raw = nullptr) noexcept {
    const Ntdll& nt = Nt();
    if (nt.createFile == nullptr || nt.toError == nullptr) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    const std::size_t bytes = name.size() * sizeof(wchar_t);
    if (bytes == 0 || bytes > 0xFFF0) {
        return kErrorInvalidName;
    }
    NtUnicodeString objectName{static_cast<USHORT>(bytes), static_cast<USHORT>(bytes),
                               const_cast<PWSTR>(name.c_str())};
    NtObjectAttributes attributes{sizeof(NtObjectAttributes), parent, &objectName,
                                  kObjCaseInsensitive, nullptr, nullptr};
    NtIoStatusBlock io{};
    HANDLE handle = nullptr;
    const NtStatus status = nt.createFile(
        &handle, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, share, kFileOpen,
        options | kFileSynchronousIoNonAlert | kFileOpenReparsePoint | kFileOpenForBackupIntent,
        nullptr, 0);
    if (raw != nullptr) {
        *raw = status;
    }
    if (status < 0) {
        const ULONG error = nt.toError(status);
        return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
    }
    out = win32::UniqueFile(handle);
    return kOk;
}

// An open file's or folder's path within its volume ("\dir\name"): what the platform really
// opened. GetFinalPathNameByHandleW would name the drive too, but Wine's fails past MAX_PATH.
bool WhereOpened(HANDLE handle, std::wstring& path) noexcept {
    try {
        std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + 1024 * sizeof(wchar_t));
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
            if (GetFileInformationByHandleEx(handle, FileNameInfo, name,
                                             static_cast<DWORD>(buffer.size()))) {
                path.assign(name->FileName, name->FileNameLength / sizeof(wchar_t));
                return true;
            }
            if (GetLastError() != ERROR_MORE_DATA) {
                return false;
            }
            buffer.resize(sizeof(FILE_NAME_INFO) + 65536 * sizeof(wchar_t));
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

// An open file's attributes, link count and path within its volume, in one query; false when
// the platform does not answer it whole (a path too long for the buffer included).
bool AllInfo(HANDLE handle, DWORD& attributes, ULONG& links, std::wstring& path) noexcept {
    const Ntdll& nt = Nt();
    if (nt.queryInformation == nullptr) {
        return false;
    }
    alignas(NtFileAllInformation) unsigned char
        buffer[sizeof(NtFileAllInformation) + 1024 * sizeof(wchar_t)];
    NtIoStatusBlock io{};
    if (nt.queryInformation(handle, &io, buffer, sizeof buffer, kFileAllInformation) != 0) {
        return false;  // STATUS_BUFFER_OVERFLOW (a long path) among the answers
    }
    const auto* all = reinterpret_cast<const NtFileAllInformation*>(buffer);
    const std::size_t room = sizeof buffer - offsetof(NtFileAllInformation, fileName);
    if (all->fileNameLength > room) {
        return false;
    }
    try {
        path.assign(all->fileName, all->fileNameLength / sizeof(wchar_t));
    } catch (const std::bad_alloc&) {
        return false;
    }
    attributes = all->fileAttributes;
    links = all->numberOfLinks;
    return true;
}

bool SamePath(const std::wstring& a, const std::wstring& b) noexcept {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool BasicInfo(HANDLE handle, FILE_BASIC_INFO& basic) noexcept {
    return GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// Sets the attributes through the handle, every time stamp left as it is.
bool SetAttributesOf(HANDLE handle, DWORD attributes) noexcept {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool MarkForDeletion(HANDLE handle) noexcept {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

class WalkedFolderWin32 final : public WalkedFolder {
public:
    WalkedFolderWin32(win32::UniqueFile handle, std::wstring reached)
        : handle_(std::move(handle)), reached_(std::move(reached)) {}

    Status List(std::vector<FolderEntry>& entries) noexcept override;
    Status OpenSubfolder(std::string_view name,
                         std::unique_ptr<WalkedFolder>& sub) noexcept override;
    Status RemoveFile(std::string_view name, bool preview) noexcept override;
    Status RemoveFiles(const std::vector<std::string>& names, bool preview,
                       const std::function<bool()>& stop,
                       std::vector<Status>& results) noexcept override;
    Status RemoveSelf() noexcept override;

private:
    // RemoveFile up to the closing of the file's handle: kOk once the delete was asked for;
    // whether the file is really gone is left to the caller.
    Status MarkAndClose(std::string_view name, bool preview) noexcept;
    // After a delete: whether `name` (UTF-8) can still be opened in this folder.
    bool StillThere(std::string_view name) const noexcept;

    // Where links can pass as files, the path `child` really reached must be this folder's
    // own path and `name`; `where` gets it.
    Status CheckReached(HANDLE child, const std::wstring& name, std::wstring& where) const;
    // The same, with the path the handle reached already read.
    Status CheckReachedPath(const std::wstring& where, const std::wstring& name) const;

    win32::UniqueFile handle_;
    // This folder's path within its volume, where links can pass as files; empty elsewhere.
    std::wstring reached_;
};

Status WideName(std::string_view name, std::wstring& wide) noexcept {
    if (!IsPlainName(name)) {
        return kErrorInvalidName;
    }
    try {
        std::optional<std::wstring> converted = Utf8ToWide(name);
        if (!converted) {
            return kErrorNoUnicodeTranslation;
        }
        wide = std::move(*converted);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status WalkedFolderWin32::CheckReached(HANDLE child, const std::wstring& name,
                                       std::wstring& where) const {
    if (!Nt().linksCanPassAsFiles) {
        return kOk;
    }
    if (!WhereOpened(child, where)) {
        return LastError();
    }
    return CheckReachedPath(where, name);
}

Status WalkedFolderWin32::CheckReachedPath(const std::wstring& where,
                                           const std::wstring& name) const {
    std::wstring expected = reached_;
    if (expected.empty() || expected.back() != L'\\') {
        expected += L'\\';
    }
    expected += name;
    if (SamePath(where, expected)) {
        return kOk;
    }
    // Measured on Wine 8: the path of a handle opened on "dot." reads "...\dot", its trailing
    // dots dropped. A link could only pass this way by leading to a sibling in this very folder.
    const std::size_t kept = expected.find_last_not_of(L'.');
    if (kept != std::wstring::npos && kept + 1 < expected.size() && expected[kept] != L'\\') {
        expected.resize(kept + 1);
        if (SamePath(where, expected)) {
            return kOk;
        }
    }
    return kErrorReachedThroughLink;
}

Status WalkedFolderWin32::List(std::vector<FolderEntry>& entries) noexcept {
    if (!handle_) {
        return kErrorInvalidHandle;
    }
    try {
        std::vector<FolderEntry> found;
        // 8-byte units: the records hold 64-bit fields.
        std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
        FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
        for (;;) {
            if (!GetFileInformationByHandleEx(handle_.get(), kind, buffer.data(),
                                              static_cast<DWORD>(buffer.size() * 8))) {
                const DWORD error = GetLastError();
                if (error == ERROR_NO_MORE_FILES) {
                    break;
                }
                return static_cast<Status>(error);
            }
            kind = FileIdBothDirectoryInfo;
            const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
            for (std::size_t offset = 0;;) {
                const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
                const std::wstring_view wide(info->FileName,
                                             info->FileNameLength / sizeof(wchar_t));
                if (wide != L"." && wide != L"..") {
                    FolderEntry entry;
                    entry.name = Narrow(wide);
                    const std::optional<std::wstring> back = Utf8ToWide(entry.name);
                    entry.exact = back && *back == wide;
                    entry.attributes = info->FileAttributes;
                    entry.size = static_cast<std::uint64_t>(info->EndOfFile.QuadPart);
                    found.push_back(std::move(entry));
                }
                if (info->NextEntryOffset == 0) {
                    break;
                }
                offset += info->NextEntryOffset;
            }
        }
        entries = std::move(found);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status WalkedFolderWin32::OpenSubfolder(std::string_view name,
                                        std::unique_ptr<WalkedFolder>& sub) noexcept {
    if (!handle_) {
        return kErrorInvalidHandle;
    }
    std::wstring wide;
    if (const Status status = WideName(name, wide); status != kOk) {
        return status;
    }
    // Held for listing and, once emptied, for its own removal; others may read and write in
    // it meanwhile, but not delete, rename or swap it.
    constexpr ULONG kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    win32::UniqueFile folder;
    Status status = OpenChild(handle_.get(), wide,
                              FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES |
                                  DELETE,
                              kShare, kFileDirectoryFile, folder);
    if (status == kErrorAccessDenied) {
        status = OpenChild(handle_.get(), wide, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShare,
                           kFileDirectoryFile, folder);
    }
    if (status != kOk) {
        return status;
    }
    FILE_BASIC_INFO basic{};
    if (!BasicInfo(folder.get(), basic)) {
        return LastError();
    }
    if (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return kErrorReachedThroughLink;
    }
    std::wstring where;
    if (const Status reached = CheckReached(folder.get(), wide, where); reached != kOk) {
        return reached;
    }
    try {
        sub = std::make_unique<WalkedFolderWin32>(std::move(folder), std::move(where));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return kOk;
}

Status WalkedFolderWin32::RemoveFile(std::string_view name, bool preview) noexcept {
    const Status status = MarkAndClose(name, preview);
    if (status != kOk || preview) {
        return status;
    }
    return StillThere(name) ? kErrorDeletePending : kOk;
}

bool WalkedFolderWin32::StillThere(std::string_view name) const noexcept {
    std::wstring wide;
    if (WideName(name, wide) != kOk) {
        return true;
    }
    win32::UniqueFile again;
    NtStatus raw = 0;
    OpenChild(handle_.get(), wide, FILE_READ_ATTRIBUTES,
              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0, again, &raw);
    return raw != kStatusObjectNameNotFound;
}

// Measured on Wine 8: a name that is missing (as a deleted file's mostly is) is looked for
// through the whole folder, case or no case asked, so a check by name after each delete reads
// the folder once per file. Here the folder is listed once after all the deletes instead, and
// a file counts as gone when its name is no longer listed; a name that some program made anew
// meanwhile counts as still there, which is the safe side.
Status WalkedFolderWin32::RemoveFiles(const std::vector<std::string>& names, bool preview,
                                     const std::function<bool()>& stop,
                                     std::vector<Status>& results) noexcept {
    if (!handle_) {
        return kErrorInvalidHandle;
    }
    std::vector<Status> done;
    try {
        done.reserve(names.size());
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    for (const std::string& name : names) {
        if (stop && stop()) {
            break;
        }
        done.push_back(MarkAndClose(name, preview));
    }
    if (!preview && std::find(done.begin(), done.end(), kOk) != done.end()) {
        // The names still listed; without a listing, each name is asked for again.
        auto stillListed = [&](std::unordered_set<std::string>& listed) noexcept {
            try {
                std::vector<FolderEntry> left;
                if (List(left) != kOk) {
                    return false;
                }
                for (FolderEntry& entry : left) {
                    listed.insert(std::move(entry.name));
                }
                return true;
            } catch (const std::bad_alloc&) {
                return false;
            }
        };
        std::unordered_set<std::string> listed;
        const bool haveListing = stillListed(listed);
        for (std::size_t i = 0; i < done.size(); ++i) {
            if (done[i] == kOk &&
                (haveListing ? listed.count(names[i]) != 0 : StillThere(names[i]))) {
                done[i] = kErrorDeletePending;
            }
        }
    }
    results = std::move(done);
    return kOk;
}

// Opened alone (no sharing at all): a file another program holds open in any way is refused
// here, before anything is changed, and a delete of a file held by nobody else cannot be left
// pending. That it is really gone is for the caller to ask of the folder afterwards.
Status WalkedFolderWin32::MarkAndClose(std::string_view name, bool preview) noexcept {
    if (!handle_) {
        return kErrorInvalidHandle;
    }
    std::wstring wide;
    if (const Status status = WideName(name, wide); status != kOk) {
        return status;
    }
    win32::UniqueFile file;
    bool canSetAttributes = true;
    Status status = OpenChild(handle_.get(), wide,
                              DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
                              kFileNonDirectoryFile, file);
    if (status == kErrorAccessDenied) {
        canSetAttributes = false;
        status = OpenChild(handle_.get(), wide, DELETE | FILE_READ_ATTRIBUTES, 0,
                           kFileNonDirectoryFile, file);
    }
    if (status != kOk) {
        return status;
    }
    DWORD attributes = 0;
    ULONG links = 0;
    std::wstring where;
    // Where the reached path is checked, one query answers it with the attributes and the
    // link count (Wine reads the file's state once instead of three times).
    if (Nt().linksCanPassAsFiles && AllInfo(file.get(), attributes, links, where)) {
        if (const Status reached = CheckReachedPath(where, wide); reached != kOk) {
            return reached;
        }
    } else {
        if (const Status reached = CheckReached(file.get(), wide, where); reached != kOk) {
            return reached;
        }
        FILE_STANDARD_INFO standard{};
        FILE_BASIC_INFO basic{};
        if (!GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard,
                                          sizeof standard) ||
            !BasicInfo(file.get(), basic)) {
            return LastError();
        }
        attributes = basic.FileAttributes;
        links = standard.NumberOfLinks;
    }
    if (links > 1) {
        return kErrorMoreThanOneLink;
    }
    // A link's own attributes are left alone: on a file system that follows it for this call,
    // they would be its target's.
    const bool readOnly = !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                          (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly && !canSetAttributes) {
        return kErrorAccessDenied;
    }
    if (preview) {
        return kOk;
    }
    if (readOnly && !SetAttributesOf(file.get(), attributes & ~FILE_ATTRIBUTE_READONLY)) {
        return LastError();
    }
    if (!MarkForDeletion(file.get())) {
        const Status error = LastError();
        if (readOnly) {
            SetAttributesOf(file.get(), attributes);
        }
        return error;
    }
    return kOk;
}

Status WalkedFolderWin32::RemoveSelf() noexcept {
    if (!handle_) {
        return kErrorInvalidHandle;
    }
    win32::UniqueFile folder = std::move(handle_);
    FILE_BASIC_INFO basic{};
    if (!BasicInfo(folder.get(), basic)) {
        return LastError();
    }
    constexpr DWORD kKeeping =
        FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    const DWORD attributes = basic.FileAttributes;
    const bool cleared = (attributes & kKeeping) != 0;
    if (cleared && !SetAttributesOf(folder.get(), attributes & ~kKeeping)) {
        return LastError();
    }
    if (!MarkForDeletion(folder.get())) {
        const Status error = LastError();
        if (cleared) {
            SetAttributesOf(folder.get(), attributes);
        }
        return error;
    }
    return kOk;
}

}  // namespace

Status FilesWin32::OpenWalk(std::string_view folder,
                            std::unique_ptr<WalkedFolder>& walked) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(folder, wide); status != kOk) {
        return status;
    }
    if (wide.rfind(L"\\\\?\\", 0) != 0) {
        return kErrorBadPathname;
    }
    win32::UniqueFile handle(CreateFileW(
        wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle) {
        return LastError();
    }
    FILE_BASIC_INFO basic{};
    if (!BasicInfo(handle.get(), basic)) {
        return LastError();
    }
    if (!(basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return kErrorDirectory;
    }
    if (basic.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        return kErrorReachedThroughLink;
    }
    std::wstring where;
    if (Nt().linksCanPassAsFiles) {
        // Measured on Wine 8: a handle opened on a Unix symbolic link to a folder, though asked
        // not to follow it, carries no link flag; only the path's own attributes, asked once
        // the folder is held, still show the link (0x410).
        const DWORD byPath = GetFileAttributesW(wide.c_str());
        if (byPath == INVALID_FILE_ATTRIBUTES) {
            return LastError();
        }
        if (byPath & FILE_ATTRIBUTE_REPARSE_POINT) {
            return kErrorReachedThroughLink;
        }
        if (!WhereOpened(handle.get(), where)) {
            return LastError();
        }
    }
    try {
        walked = std::make_unique<WalkedFolderWin32>(std::move(handle), std::move(where));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return kOk;
}

Status FilesWin32::LongPath(std::string_view path, std::string& longPath) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // Measured on Wine 8: GetLongPathNameW gives a missing "\\?\" path back as it is.
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return LastError();
    }
    try {
        std::wstring expanded(MAX_PATH, L'\0');
        for (int attempt = 0; attempt < 3; ++attempt) {
            const DWORD length = GetLongPathNameW(wide.c_str(), expanded.data(),
                                                  static_cast<DWORD>(expanded.size()));
            if (length == 0) {
                return LastError();
            }
            if (length < expanded.size()) {
                expanded.resize(length);
                longPath = paths::WithoutLiteralPrefix(expanded);
                return kOk;
            }
            expanded.assign(length, L'\0');
        }
        return ERROR_INSUFFICIENT_BUFFER;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

namespace {

// GetFinalPathNameByHandleW on the folder or file, "\\?\" taken off.
Status FinalPathAsked(const std::wstring& wide, std::string& finalPath) noexcept {
    try {
        win32::UniqueFile handle(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
        if (!handle) {
            return LastError();
        }
        std::wstring final(MAX_PATH, L'\0');
        for (int attempt = 0; attempt < 3; ++attempt) {
            const DWORD length = GetFinalPathNameByHandleW(
                handle.get(), final.data(), static_cast<DWORD>(final.size()), VOLUME_NAME_DOS);
            if (length == 0) {
                return LastError();
            }
            if (length < final.size()) {
                final.resize(length);
                finalPath = paths::WithoutLiteralPrefix(final);
                return kOk;
            }
            final.assign(length + 1, L'\0');
        }
        return ERROR_INSUFFICIENT_BUFFER;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace

Status FilesWin32::FinalPath(std::string_view path, std::string& finalPath) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    try {
        const Status status = FinalPathAsked(wide, finalPath);
        if (status == kOk || wide.size() < MAX_PATH - 12) {
            return status;
        }
        // Wine answers nothing past MAX_PATH: the folder above is asked instead, and the last
        // part is taken as it is when it is no link itself.
        const std::string p = paths::WithoutLiteralPrefix(wide);
        const std::size_t separator = p.find_last_of('\\');
        if (separator == std::string::npos || separator < 3) {
            return status;
        }
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return LastError();
        }
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            return kErrorReachedThroughLink;
        }
        std::string above;
        if (const Status aboveStatus = FinalPath(p.substr(0, separator), above);
            aboveStatus != kOk) {
            return aboveStatus;
        }
        finalPath = above + p.substr(separator);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
