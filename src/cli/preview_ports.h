// The ports a /preview runs on: every read reaches the real platform, every change is answered
// as done and not made. Whatever an engine does in a preview, through these nothing on the
// machine changes, and a task that would remove a file or a value still logs it as the Clean
// that follows would: a file or folder "removed" here is missing from what Attributes,
// FileExists and FolderExists answer afterwards (the purge asks whether a file is gone before
// it logs it; it lists each folder once, before removing anything in it).
#pragma once

#include <set>
#include <string>

#include "platform/browser.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace vorlane::cli {

class PreviewFiles : public platform::Files {
public:
    explicit PreviewFiles(platform::Files& real) noexcept : real_(real) {}

    std::uint32_t Attributes(std::string_view path) noexcept override;
    platform::Status SetAttributes(std::string_view, std::uint32_t) noexcept override;
    bool FileExists(std::string_view path) noexcept override;
    bool FolderExists(std::string_view path) noexcept override;
    platform::Status RemoveFile(std::string_view) noexcept override;
    platform::Status RemoveFileItself(std::string_view path) noexcept override;
    platform::Status ListFiles(std::string_view folder,
                               std::vector<std::string>& names) noexcept override;
    platform::Status ListFolders(std::string_view folder,
                                 std::vector<std::string>& names) noexcept override;
    platform::Status ListEntries(std::string_view folder,
                                 std::vector<platform::FolderEntry>& entries) noexcept override;
    platform::Status CreateFolder(std::string_view) noexcept override;
    platform::Status RemoveFolder(std::string_view) noexcept override;
    platform::Status ReadFile(std::string_view path, std::string& bytes) noexcept override;
    platform::Status WriteFile(std::string_view, std::string_view) noexcept override;
    platform::Status AppendFile(std::string_view, std::string_view) noexcept override;
    std::string TempPath() noexcept override;
    std::string WindowsFolder() noexcept override;
    std::string ProgramFolder() noexcept override;
    platform::Status WriteFileAtomic(std::string_view, std::string_view) noexcept override;

private:
    bool Gone(std::string_view path) const;
    platform::Status Forget(std::string_view path) noexcept;

    platform::Files& real_;
    std::set<std::string> gone_;  // folded paths
};

class PreviewRegistry : public platform::Registry {
public:
    explicit PreviewRegistry(platform::Registry& real) noexcept : real_(real) {}

    platform::Status OpenKey(platform::RegHandle parent, std::string_view path,
                             platform::RegHandle& out) noexcept override;
    platform::Status OpenKeyEx(platform::RegHandle parent, std::string_view path,
                               std::uint32_t access, platform::RegHandle& out) noexcept override;
    // Opens an existing key for reading; a missing one is not made.
    platform::Status CreateKey(platform::RegHandle parent, std::string_view path,
                               platform::RegHandle& out) noexcept override;
    platform::Status QueryValue(platform::RegHandle key, std::string_view name,
                                std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* length) noexcept override;
    platform::Status EnumKey(platform::RegHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameLength) noexcept override;
    platform::Status EnumValue(platform::RegHandle key, std::uint32_t index, char* name,
                               std::uint32_t* nameLength, std::uint32_t* type,
                               std::uint8_t* data, std::uint32_t* dataLength) noexcept override;
    platform::Status QueryInfo(platform::RegHandle key,
                               platform::RegKeyInfo& info) noexcept override;
    platform::Status SetValue(platform::RegHandle, std::string_view, std::uint32_t,
                              const std::uint8_t*, std::uint32_t) noexcept override;
    platform::Status DeleteValue(platform::RegHandle, std::string_view) noexcept override;
    platform::Status DeleteKey(platform::RegHandle, std::string_view) noexcept override;
    platform::Status CloseKey(platform::RegHandle key) noexcept override;

private:
    platform::Registry& real_;
};

class PreviewBrowser : public platform::Browser {
public:
    explicit PreviewBrowser(platform::Browser& real) noexcept : real_(real) {}

    platform::Status FindFirstCacheEntry(void* buffer, std::uint32_t& size,
                                         platform::CacheFind& find) noexcept override;
    platform::Status FindNextCacheEntry(platform::CacheFind find, void* buffer,
                                        std::uint32_t& size) noexcept override;
    platform::Status CloseCacheFind(platform::CacheFind find) noexcept override;
    std::size_t SourceUrlOffset() const noexcept override;
    std::size_t HeaderSize() const noexcept override;
    platform::Status DeleteCacheEntry(std::string_view) noexcept override;
    std::int32_t ClearHistory() noexcept override;

private:
    platform::Browser& real_;
};

}  // namespace vorlane::cli
