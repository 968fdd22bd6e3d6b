/*
 * Stands between a clean and the system so that the clean's code can run as a preview: questions
 * go to the real port, while changes are answered with success and not passed on. Removed files
 * and folders are noted in gone_, and later questions about their existence or attributes are
 * answered as if the removal had happened. Listings and file contents still come from the disk
 * unfiltered. The registry and browser wrappers keep no such record, so what was "deleted" there
 * can still be read.
 */
#include "cli/preview_ports.h"

namespace vorlane::cli {

using platform::kOk;
using platform::Status;

namespace {

// The Win32 code for running out of memory, given when a removal cannot be noted.
constexpr Status kErrorNotEnoughMemory = 8;

// Paths as the file system compares them: "/" as "\\", ASCII letters in one case, no closing
// separator. Enough to recognise a path the purge built from a listing it made itself.
std::string Folded(std::string_view path) {
    // "C:/Temp/Foo/" becomes "c:\temp\foo". Other letters are compared byte for byte, and "." or
    // ".." parts are not resolved.
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        out += c == '/' ? '\\' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // The length check keeps a lone "\" from becoming an empty path.
    while (out.size() > 1 && out.back() == '\\') {
        out.pop_back();
    }
    return out;
}

}  // namespace

// Matches the whole path only: noting a folder does not make the files in it gone. The test for an
// empty set skips the folding until something has been removed.
bool PreviewFiles::Gone(std::string_view path) const {
    return !gone_.empty() && gone_.count(Folded(path)) != 0;
}

// Does not ask the real port, so a path that does not exist is noted with success too. The insert
// may allocate, and an exception leaving a noexcept function would end the program, so it becomes
// a status here.
Status PreviewFiles::Forget(std::string_view path) noexcept {
    try {
        gone_.insert(Folded(path));
    } catch (const std::bad_alloc&) {
        return kErrorNotEnoughMemory;
    }
    return kOk;
}

// ---- files ----------------------------------------------------------------------------------

std::uint32_t PreviewFiles::Attributes(std::string_view path) noexcept {
    // A noted path answers as a missing one does.
    return Gone(path) ? platform::kInvalidFileAttributes : real_.Attributes(path);
}
// Nothing is recorded, so Attributes goes on giving the real ones.
Status PreviewFiles::SetAttributes(std::string_view, std::uint32_t) noexcept {
    return kOk;
}
bool PreviewFiles::FileExists(std::string_view path) noexcept {
    return !Gone(path) && real_.FileExists(path);
}
bool PreviewFiles::FolderExists(std::string_view path) noexcept {
    return !Gone(path) && real_.FolderExists(path);
}
Status PreviewFiles::RemoveFile(std::string_view path) noexcept {
    return Forget(path);
}
// The port cannot tell without trying whether a file is reached through a link it would
// refuse to remove (Wine: a Unix symbolic link); such a file shows here and stays in the Clean.
Status PreviewFiles::RemoveFileItself(std::string_view path) noexcept {
    return Forget(path);
}
// Noted files are still listed: a folder reads the same before and after its files were "removed".
// A caller that needs the difference must ask FileExists or Attributes.
Status PreviewFiles::ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept {
    return real_.ListFiles(folder, names);
}
Status PreviewFiles::ListFolders(std::string_view folder,
                                 std::vector<std::string>& names) noexcept {
    return real_.ListFolders(folder, names);
}
Status PreviewFiles::ListEntries(std::string_view folder,
                                 std::vector<platform::FolderEntry>& entries) noexcept {
    return real_.ListEntries(folder, entries);
}
// The folder is not recorded either, so FolderExists still answers from the disk afterwards.
Status PreviewFiles::CreateFolder(std::string_view) noexcept {
    return kOk;
}
// Notes this one path, without checking that the folder is empty.
Status PreviewFiles::RemoveFolder(std::string_view path) noexcept {
    return Forget(path);
}
Status PreviewFiles::ReadFile(std::string_view path, std::string& bytes) noexcept {
    return real_.ReadFile(path, bytes);
}
// The bytes are dropped, and a later ReadFile gives what is on the disk. The same goes for
// AppendFile and WriteFileAtomic.
Status PreviewFiles::WriteFile(std::string_view, std::string_view) noexcept {
    return kOk;
}
Status PreviewFiles::AppendFile(std::string_view, std::string_view) noexcept {
    return kOk;
}
std::string PreviewFiles::TempPath() noexcept {
    return real_.TempPath();
}
std::string PreviewFiles::WindowsFolder() noexcept {
    return real_.WindowsFolder();
}
std::string PreviewFiles::ProgramFolder() noexcept {
    return real_.ProgramFolder();
}
Status PreviewFiles::WriteFileAtomic(std::string_view, std::string_view) noexcept {
    return kOk;
}

// ---- registry -------------------------------------------------------------------------------

Status PreviewRegistry::OpenKey(platform::RegHandle parent, std::string_view path,
                                platform::RegHandle& out) noexcept {
    // Handles are the real port's own, which is why CloseKey must pass them back to it.
    return real_.OpenKey(parent, path, out);
}
Status PreviewRegistry::OpenKeyEx(platform::RegHandle parent, std::string_view path,
                                  std::uint32_t access, platform::RegHandle& out) noexcept {
    return real_.OpenKeyEx(parent, path, access, out);
}
// Opens the key for reading instead of creating it. An existing key works as usual; a missing one
// gives the real port's open error, so callers can see a failure here where a clean would have
// made the key.
Status PreviewRegistry::CreateKey(platform::RegHandle parent, std::string_view path,
                                  platform::RegHandle& out) noexcept {
    return real_.OpenKeyEx(parent, path, platform::kKeyRead, out);
}
Status PreviewRegistry::QueryValue(platform::RegHandle key, std::string_view name,
                                   std::uint32_t* type, std::uint8_t* data,
                                   std::uint32_t* length) noexcept {
    return real_.QueryValue(key, name, type, data, length);
}
Status PreviewRegistry::EnumKey(platform::RegHandle key, std::uint32_t index, char* name,
                                std::uint32_t* nameLength) noexcept {
    return real_.EnumKey(key, index, name, nameLength);
}
Status PreviewRegistry::EnumValue(platform::RegHandle key, std::uint32_t index, char* name,
                                  std::uint32_t* nameLength, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* dataLength) noexcept {
    return real_.EnumValue(key, index, name, nameLength, type, data, dataLength);
}
Status PreviewRegistry::QueryInfo(platform::RegHandle key, platform::RegKeyInfo& info) noexcept {
    return real_.QueryInfo(key, info);
}
Status PreviewRegistry::SetValue(platform::RegHandle, std::string_view, std::uint32_t,
                                 const std::uint8_t*, std::uint32_t) noexcept {
    return kOk;
}
// The value stays visible to QueryValue and EnumValue. A loop that deletes entry 0 and asks for
// entry 0 again would therefore never end in a preview; callers have to move the index on.
Status PreviewRegistry::DeleteValue(platform::RegHandle, std::string_view) noexcept {
    return kOk;
}
Status PreviewRegistry::DeleteKey(platform::RegHandle, std::string_view) noexcept {
    return kOk;
}
Status PreviewRegistry::CloseKey(platform::RegHandle key) noexcept {
    return real_.CloseKey(key);
}

// ---- browser --------------------------------------------------------------------------------

Status PreviewBrowser::FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                           platform::CacheFind& find) noexcept {
    // Buffer, size and find handle pass straight through, so the real port's rules for them hold
    // here too.
    return real_.FindFirstCacheEntry(buffer, size, find);
}
Status PreviewBrowser::FindNextCacheEntry(platform::CacheFind find, void* buffer,
                                          std::uint32_t& size) noexcept {
    return real_.FindNextCacheEntry(find, buffer, size);
}
Status PreviewBrowser::CloseCacheFind(platform::CacheFind find) noexcept {
    return real_.CloseCacheFind(find);
}
std::size_t PreviewBrowser::SourceUrlOffset() const noexcept {
    return real_.SourceUrlOffset();
}
std::size_t PreviewBrowser::HeaderSize() const noexcept {
    return real_.HeaderSize();
}
// The entry stays in the cache and no note is made, so a new search finds it again.
Status PreviewBrowser::DeleteCacheEntry(std::string_view) noexcept {
    return kOk;
}
// Answers 0 without calling the real port, so the history is left as it is.
std::int32_t PreviewBrowser::ClearHistory() noexcept {
    return 0;
}

}  // namespace vorlane::cli
