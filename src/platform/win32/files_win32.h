// The files port over kernel32.
#pragma once

#include "platform/files.h"

namespace vorlane::platform {

class FilesWin32 : public Files {
public:
    std::uint32_t Attributes(std::string_view path) noexcept override;
    Status SetAttributes(std::string_view path, std::uint32_t attributes) noexcept override;
    bool FileExists(std::string_view path) noexcept override;
    bool FolderExists(std::string_view path) noexcept override;
    Status RemoveFile(std::string_view path) noexcept override;
    Status ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept override;
    Status ListFolders(std::string_view folder, std::vector<std::string>& names) noexcept override;
    Status RemoveFileItself(std::string_view path) noexcept override;
    Status CheckFileItself(std::string_view path) noexcept override;
    Status LongPath(std::string_view path, std::string& longPath) noexcept override;
    Status FinalPath(std::string_view path, std::string& finalPath) noexcept override;
    Status ListEntries(std::string_view folder,
                       std::vector<FolderEntry>& entries) noexcept override;
    Status CreateFolder(std::string_view path) noexcept override;
    Status RemoveFolder(std::string_view path) noexcept override;
    Status ReadFile(std::string_view path, std::string& bytes) noexcept override;
    Status WriteFile(std::string_view path, std::string_view bytes) noexcept override;
    Status AppendFile(std::string_view path, std::string_view bytes) noexcept override;
    std::string TempPath() noexcept override;
    std::string WindowsFolder() noexcept override;
    std::string ProgramFolder() noexcept override;

    // ---- atomic replace (the startup manager's record file) ----
    Status WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept override;

private:
    Status FinalPathAsked(const std::string& path, std::string& finalPath) noexcept;

    // The folder RemoveFileItself last checked, and its final path with a closing "\\": a purge
    // deletes its files folder by folder, so the folder is resolved once per folder.
    std::string folderChecked_;
    std::wstring folderFinal_;
};

}  // namespace vorlane::platform
