// The files port over kernel32's ...W calls. Plain file operations live in files_win32.cpp;
// the walk by handles, long names and final paths in folder_walk_win32.cpp; the literal paths
// both give those calls in literal_path_win32.h.
#pragma once

#include <string>
#include <string_view>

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
    Status LongPath(std::string_view path, std::string& longPath) noexcept override;
    Status FinalPath(std::string_view path, std::string& finalPath) noexcept override;
    Status OpenWalk(std::string_view folder,
                    std::unique_ptr<WalkedFolder>& walked) noexcept override;
    Status CreateFolder(std::string_view path) noexcept override;
    Status RemoveFolder(std::string_view path) noexcept override;
    Status FileInUse(std::string_view path) noexcept override;
    Status ReadFile(std::string_view path, std::string& bytes) noexcept override;
    Status WriteFile(std::string_view path, std::string_view bytes) noexcept override;
    Status AppendFile(std::string_view path, std::string_view bytes) noexcept override;
    std::string TempPath() noexcept override;
    std::string WindowsFolder() noexcept override;
    std::string ProgramFolder() noexcept override;

    // ---- atomic replace (the startup manager's record file) ----
    Status WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept override;
};

}  // namespace vorlane::platform
