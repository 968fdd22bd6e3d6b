#include "platform/win32/shell_win32.h"

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <new>
#include <string>

namespace vorlane::platform {
namespace {

constexpr std::uint32_t kFileNotFound = ERROR_FILE_NOT_FOUND;

bool HasNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

std::intptr_t ShellWin32::Execute(WindowRef owner, std::string_view verb, std::string_view file,
                                  std::string_view parameters, std::string_view folder,
                                  int show) noexcept {
    if (HasNul(verb) || HasNul(file) || HasNul(parameters) || HasNul(folder)) {
        return kFileNotFound;
    }
    try {
        const std::string verbZ(verb);
        const std::string fileZ(file);
        const std::string parametersZ(parameters);
        const std::string folderZ(folder);
        // Empty texts go as null pointers: the default verb, no parameters, the current folder.
        const HINSTANCE result =
            ShellExecuteA(reinterpret_cast<HWND>(owner), verb.empty() ? nullptr : verbZ.c_str(),
                          fileZ.c_str(), parameters.empty() ? nullptr : parametersZ.c_str(),
                          folder.empty() ? nullptr : folderZ.c_str(), show);
        return reinterpret_cast<std::intptr_t>(result);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::uint32_t ShellWin32::RunCommandLine(std::string_view commandLine, int show) noexcept {
    if (HasNul(commandLine)) {
        return kFileNotFound;
    }
    try {
        const std::string line(commandLine);
        return WinExec(line.c_str(), static_cast<UINT>(show));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace vorlane::platform
