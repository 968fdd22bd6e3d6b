#include "platform/win32/files_win32.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "platform/win32/handles.h"

namespace vorlane::platform {
namespace {

// The ...A calls read up to the first NUL: a path holding one would name another file.
bool ToPath(std::string_view text, std::string& out) noexcept {
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    try {
        out.assign(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Status LastError() noexcept {
    const DWORD error = GetLastError();
    return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
}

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


// ---- long paths -------------------------------------------------------------------------
// The ...A calls stop at MAX_PATH. A longer path goes to the wide call with the "\\?\"
// prefix, which takes the path as it is: so it is made absolute-looking first ("/" becomes
// "\"), and only drive paths and UNC paths get the prefix.
constexpr std::size_t kShortPathLimit = MAX_PATH - 12;  // room for "\*.*" and a name

bool NeedsLongForm(const std::string& path) noexcept {
    return path.size() >= kShortPathLimit;
}

bool ToWide(std::string_view text, std::wstring& out) noexcept {
    try {
        if (text.empty()) {
            out.clear();
            return true;
        }
        const int length = MultiByteToWideChar(CP_ACP, 0, text.data(),
                                               static_cast<int>(text.size()), nullptr, 0);
        if (length <= 0) {
            return false;
        }
        out.assign(static_cast<std::size_t>(length), L'\0');
        return MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                   out.data(), length) == length;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The ANSI form of a wide name; `lossy` tells whether a character had no ANSI form (it then
// shows as the code page's default character, "?").
bool ToAnsi(const wchar_t* text, std::string& out, bool& lossy) noexcept {
    try {
        BOOL usedDefault = FALSE;
        const int length =
            WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, &usedDefault);
        if (length <= 0) {
            return false;
        }
        out.assign(static_cast<std::size_t>(length), '\0');
        usedDefault = FALSE;
        if (WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), length, nullptr,
                                &usedDefault) != length) {
            return false;
        }
        out.pop_back();  // the NUL
        lossy = usedDefault != FALSE;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// "\\?\C:\..." or "\\?\UNC\server\share\...", or false for a path that is neither.
bool ToLongWide(const std::string& path, std::wstring& out) noexcept {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::wstring wide;
    if (p.rfind("\\\\?\\", 0) == 0) {
        return ToWide(p, out);
    }
    if (p.size() >= 3 && p[1] == ':' && p[2] == '\\') {
        if (!ToWide(p, wide)) {
            return false;
        }
        out = L"\\\\?\\" + wide;
        return true;
    }
    if (p.rfind("\\\\", 0) == 0) {
        if (!ToWide(std::string_view(p).substr(2), wide)) {
            return false;
        }
        out = L"\\\\?\\UNC\\" + wide;
        return true;
    }
    return false;
}

// "\\?\C:\..." as "C:\...", "\\?\UNC\server\..." as "\\server\...".
void WithoutLongPrefix(std::string& path) {
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) {
        path = "\\\\" + path.substr(8);
    } else if (path.rfind("\\\\?\\", 0) == 0) {
        path = path.substr(4);
    }
}

enum class EntryKind { kFiles, kFolders };

// FindFirstFileA over "<folder>\*.*". An existing folder always yields "." and ".." except at a
// drive root, where an empty listing ends with ERROR_FILE_NOT_FOUND: both are empty folders.
Status List(std::string_view folder, EntryKind kind, std::vector<std::string>& names) noexcept {
    std::string pattern;
    if (!ToPath(folder, pattern)) {
        return kErrorInvalidParameter;
    }
    try {
        if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) {
            pattern += '\\';
        }
        pattern += "*.*";
        std::vector<std::string> found;
        WIN32_FIND_DATAA data;
        win32::UniqueFind find(FindFirstFileA(pattern.c_str(), &data));
        if (!find) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
                return static_cast<Status>(error);
            }
            // A drive root with nothing in it, or a folder that is not there? Ask.
            const DWORD attributes =
                GetFileAttributesA(pattern.substr(0, pattern.size() - 3).c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                return static_cast<Status>(error);
            }
            names.clear();
            return kOk;
        }
        do {
            const std::string_view name = data.cFileName;
            const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (kind == EntryKind::kFolders) {
                if (isFolder && name != "." && name != "..") {
                    found.emplace_back(name);
                }
            } else if (!isFolder &&
                       !(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
                found.emplace_back(name);
            }
        } while (FindNextFileA(find.get(), &data));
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
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    win32::UniqueFile file(
        CreateFileA(p.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return LastError();
    }
    return WriteAll(file.get(), bytes);
}

// Folder part of a full path, cut at the last backslash. Walked with CharNextA so that a
// trail byte 0x5C of a double-byte character is not taken for a separator.
std::string FolderOf(const char* path) noexcept {
    const char* lastSeparator = nullptr;
    for (const char* p = path; *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\') {
            lastSeparator = p;
        }
    }
    if (lastSeparator == nullptr) {
        return {};
    }
    return std::string(path, static_cast<std::size_t>(lastSeparator - path));
}

}  // namespace

std::uint32_t FilesWin32::Attributes(std::string_view path) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kInvalidFileAttributes;
    }
    if (std::wstring wide; NeedsLongForm(p) && ToLongWide(p, wide)) {
        return GetFileAttributesW(wide.c_str());
    }
    return GetFileAttributesA(p.c_str());
}

Status FilesWin32::SetAttributes(std::string_view path, std::uint32_t attributes) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    if (std::wstring wide; NeedsLongForm(p) && ToLongWide(p, wide)) {
        return SetFileAttributesW(wide.c_str(), attributes) ? kOk : LastError();
    }
    return SetFileAttributesA(p.c_str(), attributes) ? kOk : LastError();
}

bool FilesWin32::FileExists(std::string_view path) noexcept {
    const std::uint32_t attributes = Attributes(path);
    return attributes != kInvalidFileAttributes && !(attributes & kFileAttributeDirectory);
}

bool FilesWin32::FolderExists(std::string_view path) noexcept {
    const std::uint32_t attributes = Attributes(path);
    return attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory);
}

Status FilesWin32::RemoveFile(std::string_view path) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    if (std::wstring wide; NeedsLongForm(p) && ToLongWide(p, wide)) {
        return DeleteFileW(wide.c_str()) ? kOk : LastError();
    }
    return DeleteFileA(p.c_str()) ? kOk : LastError();
}

Status FilesWin32::ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept {
    return List(folder, EntryKind::kFiles, names);
}

Status FilesWin32::ListFolders(std::string_view folder, std::vector<std::string>& names) noexcept {
    return List(folder, EntryKind::kFolders, names);
}

namespace {

// An open file's or folder's path within its volume ("\\dir\\name"): what the platform really
// opened. GetFinalPathNameByHandleW would name the drive too, but Wine's fails past MAX_PATH,
// and asking for the volume as well costs as much again per file; a link whose target has the
// very same path on another drive is the case this leaves open.
bool WhereOpened(HANDLE handle, std::wstring& path) noexcept {
    try {
        // Most paths fit the small buffer on the stack; a longer one gets room for the longest.
        alignas(FILE_NAME_INFO) unsigned char small[sizeof(FILE_NAME_INFO) + 1024 * sizeof(wchar_t)];
        std::vector<unsigned char> large;
        auto* name = reinterpret_cast<FILE_NAME_INFO*>(small);
        if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, sizeof small)) {
            if (GetLastError() != ERROR_MORE_DATA) {
                return false;
            }
            large.resize(sizeof(FILE_NAME_INFO) + 65536 * sizeof(wchar_t));
            name = reinterpret_cast<FILE_NAME_INFO*>(large.data());
            if (!GetFileInformationByHandleEx(handle, FileNameInfo, name,
                                              static_cast<DWORD>(large.size()))) {
                return false;
            }
        }
        path.assign(name->FileName, name->FileNameLength / sizeof(wchar_t));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) noexcept {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

HANDLE OpenNoFollow(const std::string& path, DWORD access, DWORD flags) noexcept {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    if (std::wstring wide; NeedsLongForm(path) && ToLongWide(path, wide)) {
        return CreateFileW(wide.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
    }
    return CreateFileA(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

// Wine shows a Unix symbolic link to a file as an ordinary file, opens its target even when
// asked not to follow links, and so deletes the target through it. Windows marks every link
// with FILE_ATTRIBUTE_REPARSE_POINT and opens the link itself under FILE_FLAG_OPEN_REPARSE_POINT.
// The answer is the same for every folder this process can reach, so it is asked once.
bool LinksCanPassAsFiles() noexcept {
    static const bool wine =
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// Opens the file for deletion without following a link. Where a link can pass as a file, the
// handle's path is then held against the folder's path and the file's own name: a handle that
// ended up elsewhere was opened through a link, and is refused. The folder is resolved once per
// folder, as a purge deletes its files folder by folder.
Status OpenItself(std::string_view path, std::string& folderChecked, std::wstring& folderFinal,
                  win32::UniqueFile& out) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    try {
        std::replace(p.begin(), p.end(), '/', '\\');
        const std::size_t separator = p.find_last_of('\\');
        if (separator == std::string::npos || separator + 1 == p.size()) {
            return kErrorInvalidParameter;
        }
        win32::UniqueFile file(OpenNoFollow(p, DELETE | FILE_READ_ATTRIBUTES, 0));
        if (!file) {
            return LastError();
        }
        if (!LinksCanPassAsFiles()) {
            out = std::move(file);
            return kOk;
        }
        const std::string folder = p.substr(0, separator);
        std::wstring name;
        if (!ToWide(std::string_view(p).substr(separator + 1), name)) {
            return kErrorInvalidParameter;
        }
        if (folder != folderChecked) {
            folderChecked.clear();
            win32::UniqueFile folderHandle(
                OpenNoFollow(folder.size() == 2 ? folder + "\\" : folder, FILE_READ_ATTRIBUTES,
                             FILE_FLAG_BACKUP_SEMANTICS));
            if (!folderHandle) {
                return LastError();
            }
            if (!WhereOpened(folderHandle.get(), folderFinal)) {
                return LastError();
            }
            if (folderFinal.empty() || folderFinal.back() != L'\\') {
                folderFinal += L'\\';
            }
            folderChecked = folder;
        }
        std::wstring final;
        if (!WhereOpened(file.get(), final)) {
            return LastError();
        }
        // A short name ("ABCD~1.TXT") comes back long: then only the folder part can be held
        // against the name given.
        const std::size_t cut = final.find_last_of(L'\\');
        const bool same = SamePath(final, folderFinal + name) ||
                          (name.find(L'~') != std::wstring::npos && cut != std::wstring::npos &&
                           SamePath(final.substr(0, cut + 1), folderFinal));
        if (!same) {
            return kErrorReachedThroughLink;
        }
        out = std::move(file);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace

Status FilesWin32::RemoveFileItself(std::string_view path) noexcept {
    win32::UniqueFile file;
    if (const Status status = OpenItself(path, folderChecked_, folderFinal_, file);
        status != kOk) {
        return status;
    }
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition,
                                    sizeof disposition)) {
        return LastError();
    }
    return kOk;
}

Status FilesWin32::CheckFileItself(std::string_view path) noexcept {
    win32::UniqueFile file;
    if (const Status status = OpenItself(path, folderChecked_, folderFinal_, file);
        status != kOk) {
        return status;
    }
    // The open for deletion succeeds on a read-only file; its deletion would then be refused.
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
        return LastError();
    }
    return (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) ? kErrorAccessDenied : kOk;
}

Status FilesWin32::LongPath(std::string_view path, std::string& longPath) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    try {
        std::wstring wide;
        if (!((NeedsLongForm(p) && ToLongWide(p, wide)) || ToWide(p, wide))) {
            return kErrorInvalidParameter;
        }
        std::wstring expanded(MAX_PATH, L'\0');
        for (int attempt = 0; attempt < 3; ++attempt) {
            const DWORD length = GetLongPathNameW(wide.c_str(), expanded.data(),
                                                  static_cast<DWORD>(expanded.size()));
            if (length == 0) {
                return LastError();
            }
            if (length < expanded.size()) {
                expanded.resize(length);
                std::string ansi;
                bool lossy = false;
                if (!ToAnsi(expanded.c_str(), ansi, lossy)) {
                    return kErrorInvalidParameter;
                }
                WithoutLongPrefix(ansi);
                longPath = std::move(ansi);
                return kOk;
            }
            expanded.assign(length, L'\0');
        }
        return ERROR_INSUFFICIENT_BUFFER;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status FilesWin32::FinalPath(std::string_view path, std::string& finalPath) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    try {
        std::replace(p.begin(), p.end(), '/', '\\');
        while (p.size() > 3 && p.back() == '\\') {
            p.pop_back();
        }
        const Status status = FinalPathAsked(p, finalPath);
        if (status == kOk || !NeedsLongForm(p)) {
            return status;
        }
        // Wine answers nothing past MAX_PATH: the folder above is asked instead, and the last
        // part is taken as it is when it is no link itself.
        const std::size_t separator = p.find_last_of('\\');
        if (separator == std::string::npos || separator < 3) {
            return status;
        }
        const std::uint32_t attributes = Attributes(p);
        if (attributes == kInvalidFileAttributes) {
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

// GetFinalPathNameByHandleW on the folder or file, "\\?\" taken off.
Status FilesWin32::FinalPathAsked(const std::string& p, std::string& finalPath) noexcept {
    try {
        std::wstring wide;
        if (!((NeedsLongForm(p) && ToLongWide(p, wide)) || ToWide(p, wide))) {
            return kErrorInvalidParameter;
        }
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
                std::string ansi;
                bool lossy = false;
                if (!ToAnsi(final.c_str(), ansi, lossy)) {
                    return kErrorInvalidParameter;
                }
                WithoutLongPrefix(ansi);
                finalPath = std::move(ansi);
                return kOk;
            }
            final.assign(length + 1, L'\0');
        }
        return ERROR_INSUFFICIENT_BUFFER;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

namespace {

// The short 8.3 name of `name` in the folder of `pattern` ("<folder>\\*"), as an ANSI text
// that reaches it; empty when it has none or it does not fit the code page either.
std::string ShortName(const std::wstring& pattern, const wchar_t* name) {
    const std::wstring full = pattern.substr(0, pattern.size() - 1) + name;
    const DWORD needed = GetShortPathNameW(full.c_str(), nullptr, 0);
    if (needed == 0) {
        return {};
    }
    std::wstring buffer(needed, L'\0');
    const DWORD length = GetShortPathNameW(full.c_str(), buffer.data(), needed);
    if (length == 0 || length >= needed) {
        return {};
    }
    const std::wstring_view shortPath(buffer.data(), length);
    const std::size_t cut = shortPath.find_last_of(L'\\');
    const std::wstring shortName(shortPath.substr(cut == std::wstring_view::npos ? 0 : cut + 1));
    std::string ansi;
    bool lossy = false;
    if (shortName.empty() || shortName == name || !ToAnsi(shortName.c_str(), ansi, lossy) ||
        lossy) {
        return {};
    }
    return ansi;
}

}  // namespace

// The wide call, so that a name with characters outside the ANSI code page is still listed with
// a name that reaches it (its short name), and so that long paths work.
Status FilesWin32::ListEntries(std::string_view folder,
                               std::vector<FolderEntry>& entries) noexcept {
    std::string p;
    if (!ToPath(folder, p)) {
        return kErrorInvalidParameter;
    }
    try {
        if (p.empty() || (p.back() != '\\' && p.back() != '/')) {
            p += '\\';
        }
        p += '*';
        std::wstring pattern;
        if (!(NeedsLongForm(p) && ToLongWide(p, pattern)) && !ToWide(p, pattern)) {
            return kErrorInvalidParameter;
        }
        std::vector<FolderEntry> found;
        WIN32_FIND_DATAW data;
        // Basic: no short names are made for a listing that seldom needs one; large fetch:
        // fewer trips to the file system for a big folder.
        win32::UniqueFind find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data,
                                                FindExSearchNameMatch, nullptr,
                                                FIND_FIRST_EX_LARGE_FETCH));
        if (!find) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
                return static_cast<Status>(error);
            }
            // A drive root with nothing in it, or a folder that is not there? Ask.
            const std::uint32_t attributes = Attributes(std::string_view(p).substr(0, p.size() - 2));
            if (attributes == kInvalidFileAttributes || !(attributes & kFileAttributeDirectory)) {
                return static_cast<Status>(error);
            }
            entries.clear();
            return kOk;
        }
        do {
            const std::wstring_view wideName = data.cFileName;
            if (wideName == L"." || wideName == L"..") {
                continue;
            }
            FolderEntry entry;
            bool lossy = false;
            if (!ToAnsi(data.cFileName, entry.name, lossy)) {
                continue;
            }
            if (lossy) {
                entry.alternate = ShortName(pattern, data.cFileName);
            }
            entry.attributes = data.dwFileAttributes;
            entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
            found.push_back(std::move(entry));
        } while (FindNextFileW(find.get(), &data));
        const DWORD error = GetLastError();
        if (error != ERROR_NO_MORE_FILES) {
            return static_cast<Status>(error);
        }
        entries = std::move(found);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status FilesWin32::CreateFolder(std::string_view path) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    return CreateDirectoryA(p.c_str(), nullptr) ? kOk : LastError();
}

Status FilesWin32::RemoveFolder(std::string_view path) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    if (std::wstring wide; NeedsLongForm(p) && ToLongWide(p, wide)) {
        return RemoveDirectoryW(wide.c_str()) ? kOk : LastError();
    }
    return RemoveDirectoryA(p.c_str()) ? kOk : LastError();
}

Status FilesWin32::ReadFile(std::string_view path, std::string& bytes) noexcept {
    std::string p;
    if (!ToPath(path, p)) {
        return kErrorInvalidParameter;
    }
    win32::UniqueFile file(CreateFileA(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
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
    char buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer) {
        return {};
    }
    return std::string(buffer, length);
}

std::string FilesWin32::WindowsFolder() noexcept {
    char buffer[MAX_PATH + 1];
    const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) {
        return {};
    }
    std::string folder(buffer, length);
    // A Windows folder at a drive root comes as "C:\"; callers append "\name" themselves.
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    return folder;
}

std::string FilesWin32::ProgramFolder() noexcept {
    char buffer[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) {
        return {};
    }
    return FolderOf(buffer);
}

// ---- atomic replace (the startup manager's record file) ------------------------------------

namespace {

// The folder part of a path for a new file beside it: everything before the last separator
// ("\" or "/"), "." when there is none. Walked with CharNextA, as FolderOf.
std::string FolderForNewFile(const std::string& path) {
    const char* lastSeparator = nullptr;
    for (const char* p = path.c_str(); *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/') {
            lastSeparator = p;
        }
    }
    if (lastSeparator == nullptr) {
        return ".";
    }
    std::string folder(path.c_str(), static_cast<std::size_t>(lastSeparator - path.c_str()));
    // "C:\name": the folder is the root "C:\", not the drive's current folder "C:".
    if (folder.size() == 2 && folder[1] == ':') {
        folder += '\\';
    }
    return folder;
}

}  // namespace

Status FilesWin32::WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept {
    std::string target;
    if (!ToPath(path, target) || target.empty()) {
        return target.empty() && path.empty() ? kErrorPathNotFound : kErrorInvalidParameter;
    }
    try {
        const std::string folder = FolderForNewFile(target);
        const DWORD attributes = GetFileAttributesA(folder.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return kErrorPathNotFound;
        }
        char temp[MAX_PATH + 1];
        // Makes an empty file of a fresh name in the target's folder, so the final move is a
        // rename on one volume.
        if (GetTempFileNameA(folder.c_str(), "vor", 0, temp) == 0) {
            return LastError();
        }
        Status status = kOk;
        {
            win32::UniqueFile file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file) {
                status = LastError();
            } else if ((status = WriteAll(file.get(), bytes)) == kOk &&
                       !FlushFileBuffers(file.get())) {
                status = LastError();
            }
        }
        if (status == kOk && !MoveFileExA(temp, target.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            status = LastError();
        }
        if (status != kOk) {
            DeleteFileA(temp);
        }
        return status;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
