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
};

}  // namespace vorlane::platform
