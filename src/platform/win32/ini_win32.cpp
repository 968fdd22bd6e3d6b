#include "platform/win32/ini_win32.h"

#include <windows.h>

#include <new>
#include <utility>

namespace vorlane::platform {
namespace {

bool HasNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

// GetPrivateProfileStringA has no failure result: a file it cannot open reads as missing and
// gives the fallback, and the last error it leaves is not reliable on every Windows. So the only
// failures reported here are the arguments the call cannot take as they are.
Status IniWin32::ReadString(std::string_view file, std::string_view section, std::string_view key,
                            std::string_view fallback, std::uint32_t bufferSize,
                            std::string& value) noexcept {
    if (bufferSize == 0 || HasNul(file) || HasNul(section) || HasNul(key) || HasNul(fallback)) {
        return kErrorInvalidParameter;
    }
    try {
        const std::string fileZ(file);
        const std::string sectionZ(section);
        const std::string keyZ(key);
        const std::string fallbackZ(fallback);
        std::string buffer(bufferSize, '\0');
        const DWORD length =
            GetPrivateProfileStringA(sectionZ.c_str(), keyZ.c_str(), fallbackZ.c_str(),
                                     buffer.data(), bufferSize, fileZ.c_str());
        buffer.resize(length < bufferSize ? length : bufferSize - 1);
        value = std::move(buffer);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status IniWin32::WriteString(std::string_view file, std::string_view section, std::string_view key,
                             std::string_view value) noexcept {
    if (HasNul(file) || HasNul(section) || HasNul(key) || HasNul(value)) {
        return kErrorInvalidParameter;
    }
    try {
        const std::string fileZ(file);
        const std::string sectionZ(section);
        const std::string keyZ(key);
        const std::string valueZ(value);
        if (WritePrivateProfileStringA(sectionZ.c_str(), keyZ.c_str(), valueZ.c_str(),
                                       fileZ.c_str())) {
            return kOk;
        }
        const DWORD error = GetLastError();
        return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
