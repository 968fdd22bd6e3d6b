// The file system as the program uses it: paths are ANSI texts, as the platform's ...A calls
// take them. The Win32 adapter calls kernel32; the fake keeps an in-memory tree of folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace vorlane::platform {

inline constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr std::uint32_t kFileAttributeHidden = 0x02;
inline constexpr std::uint32_t kFileAttributeSystem = 0x04;
inline constexpr std::uint32_t kFileAttributeDirectory = 0x10;
inline constexpr std::uint32_t kFileAttributeNormal = 0x80;
inline constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;

class Files {
public:
    virtual ~Files() = default;

    // GetFileAttributesA: kInvalidFileAttributes when the path does not exist.
    virtual std::uint32_t Attributes(std::string_view path) noexcept = 0;
    // True for an existing file (not a folder).
    virtual bool FileExists(std::string_view path) noexcept = 0;
    virtual bool FolderExists(std::string_view path) noexcept = 0;
    virtual Status DeleteFile(std::string_view path) noexcept = 0;
    // Names (not paths) of the files in a folder, without hidden and system files.
    virtual Status ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept = 0;
    // Names of the sub-folders, without "." and "..".
    virtual Status ListFolders(std::string_view folder,
                               std::vector<std::string>& names) noexcept = 0;
    // RemoveDirectoryA: only an empty folder goes.
    virtual Status RemoveFolder(std::string_view path) noexcept = 0;
    // The whole file as bytes.
    virtual Status ReadFile(std::string_view path, std::string& bytes) noexcept = 0;
    // Creates or replaces the file with these bytes.
    virtual Status WriteFile(std::string_view path, std::string_view bytes) noexcept = 0;
    // Appends, creating the file when it is missing.
    virtual Status AppendFile(std::string_view path, std::string_view bytes) noexcept = 0;
    // GetTempPathA: with its closing backslash.
    virtual std::string TempPath() noexcept = 0;
    // GetWindowsDirectoryA: without a closing backslash.
    virtual std::string WindowsFolder() noexcept = 0;
    // The folder of the running executable, without a closing backslash.
    virtual std::string ProgramFolder() noexcept = 0;
};

}  // namespace vorlane::platform
