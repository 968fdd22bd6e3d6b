// Starting things through the shell: ShellExecuteA and plain command lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

// A window handle as the shell sees it; 0 for none. Opaque to portable code.
using WindowRef = std::uintptr_t;

inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;

class Shell {
public:
    virtual ~Shell() = default;

    // ShellExecuteA. verb may be empty for the default verb. Returns the call's own result:
    // greater than 32 on success, else an error such as 2 (file not found). A text holding a
    // NUL byte is refused with 2 rather than started cut short.
    virtual std::intptr_t Execute(WindowRef owner, std::string_view verb, std::string_view file,
                                  std::string_view parameters, std::string_view folder,
                                  int show) noexcept = 0;
    // Starts a command line as WinExec would (unchanged, in a window shown with `show`). Returns
    // a WinExec-style result: greater than 31 when the program was started, else an error such
    // as 2 (file not found); a command line holding a NUL byte is refused with 2.
    virtual std::uint32_t RunCommandLine(std::string_view commandLine, int show) noexcept = 0;
};

}  // namespace vorlane::platform
