/*
 * Carries out file and folder operations with the ...W calls. A path given by the caller goes
 * through LiteralPath first, and one it refuses never reaches the file system. Listings and reads
 * are gathered in a local and moved to the caller's variable at the end, so a failure leaves that
 * variable as it was. WriteFile and AppendFile work on the target itself, while WriteFileAtomic
 * fills a temporary file beside it and renames that over it. Allocation failures are caught here
 * because the methods are noexcept.
 */
#include "platform/win32/files_win32.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/literal_path_win32.h"
#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

using paths::LastError;
using paths::LiteralPath;

// WriteFile counts in a DWORD, so a longer text goes out in pieces of at most 2147483647 bytes: 5
// GiB takes two of those and one of 1073741826. Each pass drops just the bytes reported as
// written, so a partial write goes on where it stopped.
Status WriteAll(HANDLE file, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(
            std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max() / 2));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) {
            return LastError();
        }
        bytes.remove_prefix(written);
    }
    return kOk;
}

// A file listing leaves out hidden and system entries; a folder listing includes them.
enum class EntryKind { kFiles, kFolders };

// FindFirstFileExW over "<folder>\*". An existing folder always yields "." and ".." except at a
// drive root, where an empty listing ends with ERROR_FILE_NOT_FOUND: both are empty folders.
Status List(std::string_view folder, EntryKind kind, std::vector<std::string>& names) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(folder, wide); status != kOk) {
        return status;
    }
    try {
        // Kept without the wildcard for the attribute check that tells an empty folder from a path
        // that is no folder.
        const std::wstring base = wide;
        if (wide.empty() || wide.back() != L'\\') {
            wide += L'\\';
        }
        wide += L'*';
        std::vector<std::string> found;
        WIN32_FIND_DATAW data;
        // FindExInfoBasic skips the short 8.3 names, which nothing here reads.
        win32::UniqueFind find(FindFirstFileExW(wide.c_str(), FindExInfoBasic, &data,
                                                FindExSearchNameMatch, nullptr,
                                                FIND_FIRST_EX_LARGE_FETCH));
        if (!find) {
            // Saved before GetFileAttributesW can replace it: this first error is the one returned
            // when the path proves to be no folder.
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
                return static_cast<Status>(error);
            }
            const DWORD attributes = GetFileAttributesW(base.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return static_cast<Status>(error);
            }
            names.clear();
            return kOk;
        }
        do {
            const std::wstring_view name = data.cFileName;
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (kind == EntryKind::kFolders) {
                // Without the test for the two dot names, a caller that descends into each name
                // would come back to the same folder or its parent.
                if (isFolder && name != L"." && name != L"..") {
                    found.push_back(Narrow(name));
                }
            } else if (!isFolder &&
                       !(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
                found.push_back(Narrow(name));
            }
        } while (FindNextFileW(find.get(), &data));
        // FindNextFileW returns false at the end and on failure alike. Only ERROR_NO_MORE_FILES
        // means the listing is complete; with another code the names found so far are dropped.
        const DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_FILES) {
            return static_cast<Status>(error);
        }
        names = std::move(found);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status OpenAndWrite(std::string_view path, std::string_view bytes, bool append) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // FILE_APPEND_DATA alone puts each write at the end of the file, so no seek is needed.
    // CREATE_ALWAYS empties an existing file before the first byte is written, so a write that
    // then fails leaves it cut short; it also refuses a hidden or system file with 5, as the
    // attributes given here do not match. Others may read meanwhile, but not write.
    win32::UniqueFile file(CreateFileW(wide.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                                       FILE_SHARE_READ, nullptr,
                                       append ? OPEN_ALWAYS : CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return LastError();
    }
    return WriteAll(file.get(), bytes);
}

// A ...W call that fills a buffer and answers the length it needs when the buffer is short.
template <typename Call>
std::string Fetched(Call call) noexcept {
    try {
        std::wstring buffer(MAX_PATH + 1, L'\0');
        // The value can grow between two calls, so an answered length may be out of date by the
        // next one. After four short buffers the result is empty.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
            // 0 stands for a failure and for an empty value; a caller that must tell them apart
            // reads the last error, as TempPath does.
            if (length == 0) {
                return {};
            }
            // On success the length leaves out the NUL and so is below the buffer's size; a short
            // buffer is answered with a length that counts it.
            if (length < buffer.size()) {
                buffer.resize(length);
                return Narrow(buffer);
            }
            // At least doubled: an answer of 300 to the first 261 units gives max(301, 522), so
            // 522.
            buffer.assign(std::max<std::size_t>(length + 1, buffer.size() * 2), L'\0');
        }
    } catch (const std::bad_alloc&) {
    }
    return {};
}

}  // namespace

std::uint32_t FilesWin32::Attributes(std::string_view path) noexcept {
    std::wstring wide;
    // A refused path looks like a missing one to the caller, and so to FileExists and
    // FolderExists.
    if (LiteralPath(path, wide) != kOk) {
        return kInvalidFileAttributes;
    }
    return GetFileAttributesW(wide.c_str());
}

Status FilesWin32::SetAttributes(std::string_view path, std::uint32_t attributes) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    return SetFileAttributesW(wide.c_str(), attributes) ? kOk : LastError();
}

bool FilesWin32::FileExists(std::string_view path) noexcept {
    const std::uint32_t attributes = Attributes(path);
    // False also covers attributes that could not be read, for instance for want of access, so it
    // does not prove that the name is free.
    return attributes != kInvalidFileAttributes && !(attributes & kFileAttributeDirectory);
}

bool FilesWin32::FolderExists(std::string_view path) noexcept {
    const std::uint32_t attributes = Attributes(path);
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory);
}

Status FilesWin32::RemoveFile(std::string_view path) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // A read-only file is refused with 5; its attribute has to be cleared through SetAttributes
    // first.
    return DeleteFileW(wide.c_str()) ? kOk : LastError();
}

Status FilesWin32::ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept {
    return List(folder, EntryKind::kFiles, names);
}

Status FilesWin32::ListFolders(std::string_view folder, std::vector<std::string>& names) noexcept {
    return List(folder, EntryKind::kFolders, names);
}

Status FilesWin32::CreateFolder(std::string_view path) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // Makes the last folder of the path only: a missing parent gives 3, an existing name 183.
    return CreateDirectoryW(wide.c_str(), nullptr) ? kOk : LastError();
}

Status FilesWin32::RemoveFolder(std::string_view path) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // Takes an empty folder only; one with entries gives 145.
    return RemoveDirectoryW(wide.c_str()) ? kOk : LastError();
}

Status FilesWin32::FileInUse(std::string_view path) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // No sharing at all: any open handle of another program, whatever it shares, refuses this
    // one with ERROR_SHARING_VIOLATION. FILE_FLAG_BACKUP_SEMANTICS is left out so that a folder
    // answers 5 rather than passing for a free file.
    win32::UniqueFile file(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    // The handle is closed on return, so the answer holds for that moment only. A missing file
    // gives 2, so not every failure means that the file is in use.
    return file ? kOk : LastError();
}

Status FilesWin32::ReadFile(std::string_view path, std::string& bytes) noexcept {
    std::wstring wide;
    if (const Status status = LiteralPath(path, wide); status != kOk) {
        return status;
    }
    // Sharing for writing lets a file be read while another program holds it open to write, so its
    // contents can change between two chunks.
    win32::UniqueFile file(CreateFileW(wide.c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return LastError();
    }
    try {
        std::string contents;
        char chunk[64 * 1024];
        for (;;) {
            DWORD read = 0;
            if (!::ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr)) {
                return LastError();
            }
            // A successful read of no bytes is the end of the file; an empty file so gives an
            // empty text and kOk.
            if (read == 0) {
                break;
            }
            contents.append(chunk, read);
        }
        bytes = std::move(contents);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status FilesWin32::WriteFile(std::string_view path, std::string_view bytes) noexcept {
    return OpenAndWrite(path, bytes, false);
}

Status FilesWin32::AppendFile(std::string_view path, std::string_view bytes) noexcept {
    return OpenAndWrite(path, bytes, true);
}

std::string FilesWin32::TempPath() noexcept {
    // GetTempPathW makes a relative TMP absolute from the current folder, which would purge
    // whatever folder the program was started in: the variable it would take is looked at first.
    for (const wchar_t* variable : {L"TMP", L"TEMP"}) {
        // Cleared so that an ERROR_ENVVAR_NOT_FOUND left by an earlier call cannot make a variable
        // that is set but empty pass for an unset one.
        SetLastError(ERROR_SUCCESS);
        const std::string value = Fetched([variable](wchar_t* buffer, DWORD size) {
            return GetEnvironmentVariableW(variable, buffer, size);
        });
        if (value.empty()) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                continue;
            }
            return {};  // set, but empty
        }
        // A drive letter needs a separator after its colon: "C:\Temp" is absolute, while "C:Temp"
        // depends on that drive's current folder. "\Temp" depends on the current drive and counts
        // as relative too.
        const bool absolute = (value.size() >= 3 && value[1] == ':' &&
                               (value[2] == '\\' || value[2] == '/')) ||
                              value.rfind("\\\\", 0) == 0 || value.rfind("//", 0) == 0;
        if (!absolute) {
            // Handed back as it is set, unresolved, so that the caller can see it is relative.
            return value;
        }
        break;
    }
    // Reached with an absolute variable or with neither one set. GetTempPathW ends its path with a
    // backslash.
    return Fetched([](wchar_t* buffer, DWORD size) { return GetTempPathW(size, buffer); });
}

std::string FilesWin32::WindowsFolder() noexcept {
    std::string folder = Fetched([](wchar_t* buffer, DWORD size) {
        return static_cast<DWORD>(GetWindowsDirectoryW(buffer, size));
    });
    // A Windows folder at a drive root comes as "C:\"; callers append "\name" themselves.
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    return folder;
}

std::string FilesWin32::ProgramFolder() noexcept {
    // GetModuleFileNameW answers the buffer's size, not the size it needs, when it cuts the
    // name short: one more than it answered is then asked for.
    const std::string file = Fetched([](wchar_t* buffer, DWORD size) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
        // A full buffer of 261 is answered as 262, which Fetched takes for too short; it then
        // tries 522.
        return length >= size ? size + 1 : length;
    });
    const std::size_t separator = file.find_last_of('\\');
    // The separator is dropped, so a program at a drive root gives "C:" without a backslash.
    return separator == std::string::npos ? std::string() : file.substr(0, separator);
}

// ---- atomic replace (the startup manager's record file) ------------------------------------

Status FilesWin32::WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept {
    if (path.empty()) {
        return kErrorPathNotFound;
    }
    std::wstring target;
    if (const Status status = LiteralPath(path, target); status != kOk) {
        return status;
    }
    try {
        const std::size_t separator = target.find_last_of(L'\\');
        std::wstring folder = separator == std::wstring::npos ? L"." : target.substr(0, separator);
        if (!folder.empty() && folder.back() == L':') {
            folder += L'\\';  // "C:\name": the root, not the drive's current folder
        }
        // Checked first, so that a missing folder is reported as 3 before a temporary file is
        // tried.
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return kErrorPathNotFound;
        }
        // A new file of a fresh name in the target's folder, so the final move is a rename on
        // one volume.
        const std::wstring stem = folder + (folder.back() == L'\\' ? L"" : L"\\") + L"vor" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(GetTickCount()) + L"-";
        std::wstring temp;
        win32::UniqueFile file;
        for (int attempt = 0; attempt < 100 && !file; ++attempt) {
            // CREATE_NEW refuses a name that exists, so no other file is overwritten; the next
            // number is tried instead, up to 99.
            temp = stem + std::to_wstring(attempt) + L".tmp";
            file = win32::UniqueFile(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr,
                                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file && GetLastError() != ERROR_FILE_EXISTS) {
                return LastError();
            }
        }
        if (!file) {
            return ERROR_FILE_EXISTS;
        }
        Status status = WriteAll(file.get(), bytes);
        // Flushed before the rename, so that the target's name does not come to stand for data
        // that has not reached the disk.
        if (status == kOk && !FlushFileBuffers(file.get())) {
            status = LastError();
        }
        // Closed before the move: the handle shares nothing, so both the rename and the deletion
        // below would be refused while it is open.
        file = win32::UniqueFile();
        // Until this succeeds the old target keeps its contents. Copying is not allowed for, so
        // the move is a rename or it fails.
        if (status == kOk && !MoveFileExW(temp.c_str(), target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            status = LastError();
        }
        // The deletion's own result is ignored, so the caller gets the error that stopped the
        // write.
        if (status != kOk) {
            DeleteFileW(temp.c_str());
        }
        return status;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
