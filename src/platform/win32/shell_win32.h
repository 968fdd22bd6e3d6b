// The shell port: ShellExecuteA and WinExec.
#pragma once

#include "platform/shell.h"

namespace vorlane::platform {

class ShellWin32 : public Shell {
public:
    std::intptr_t Execute(WindowRef owner, std::string_view verb, std::string_view file,
                          std::string_view parameters, std::string_view folder,
                          int show) noexcept override;
    std::uint32_t RunCommandLine(std::string_view commandLine, int show) noexcept override;

    // ---- special folders and shell links (the startup manager) ----
    // The shell-link calls need COM on the calling thread (WinMain initialises it).
    Status SpecialFolderPath(int csidl, std::string& path) noexcept override;
    Status ReadShortcutTarget(std::string_view linkPath, std::string& target) noexcept override;
    Status WriteShortcut(std::string_view linkPath, std::string_view target) noexcept override;

    // ---- folders without a CSIDL (known_folders_win32.cpp) ----
    Status KnownFolderPath(KnownFolder folder, std::string& path) noexcept override;
    Status ProfileFolders(std::vector<std::string>& folders) noexcept override;
};

}  // namespace vorlane::platform
