/*
 * Reads and writes string settings under HKEY_CURRENT_USER, in the tree that Visual Basic's
 * GetSetting and SaveSetting use, with one key per application and section. Get and Save both
 * check the names, convert UTF-8 to UTF-16 and open the key for that call alone, so no handle is
 * kept between calls. Get answers a missing or unusable setting with the caller's fallback, while
 * Save reports a Status.
 */
#include "platform/win32/settings_win32.h"

#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

constexpr char kSettingsRoot[] = "Software\\VB and VBA Program Settings\\";

// Closes its key on every way out of a scope; null means nothing was opened. Copying and moving
// are deleted so that a key is closed once.
class KeyHandle {
public:
    KeyHandle() noexcept = default;
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;
    KeyHandle(KeyHandle&&) = delete;
    KeyHandle& operator=(KeyHandle&&) = delete;
    ~KeyHandle() {
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
    }
    // Overwrites the stored key without closing it: pass it to one open call, on an empty handle.
    HKEY* receive() noexcept { return &key_; }
    HKEY get() const noexcept { return key_; }

private:
    HKEY key_ = nullptr;
};

// An empty name would address the key's default value, and an inner NUL would cut the name short
// at c_str().
bool Usable(std::string_view name) noexcept {
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// Application and section become key names: a backslash in them would reach into another key.
bool UsableKeyName(std::string_view name) noexcept {
    return Usable(name) && name.find('\\') == std::string_view::npos;
}

// "App" and "Main" give Software\VB and VBA Program Settings\App\Main. The names must have passed
// UsableKeyName.
std::string KeyPath(std::string_view application, std::string_view section) {
    std::string path = kSettingsRoot;
    path.append(application);
    path += '\\';
    path.append(section);
    return path;
}

}  // namespace

std::string SettingsWin32::Get(std::string_view application, std::string_view section,
                               std::string_view key, std::string_view fallback) noexcept {
    try {
        if (!UsableKeyName(application) || !UsableKeyName(section) || !Usable(key)) {
            return std::string(fallback);
        }
        const std::optional<std::wstring> path = Utf8ToWide(KeyPath(application, section));
        const std::optional<std::wstring> name = Utf8ToWide(key);
        if (!path || !name) {
            return std::string(fallback);
        }
        KeyHandle handle;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, KEY_QUERY_VALUE,
                          handle.receive()) != ERROR_SUCCESS) {
            return std::string(fallback);
        }
        // Probe the size, then read; a value that grows in between is read again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0;
            DWORD size = 0;
            LONG status =
                RegQueryValueExW(handle.get(), name->c_str(), nullptr, &type, nullptr, &size);
            if (status != ERROR_SUCCESS || type != REG_SZ) {
                return std::string(fallback);
            }
            // The extra unit covers an odd byte count and a little growth: 10 stored bytes give 6
            // units, so 12 bytes are offered.
            std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
            size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
            status = RegQueryValueExW(handle.get(), name->c_str(), nullptr, &type,
                                      reinterpret_cast<BYTE*>(data.data()), &size);
            if (status == ERROR_MORE_DATA) {
                continue;
            }
            if (status != ERROR_SUCCESS || type != REG_SZ) {
                return std::string(fallback);
            }
            // Windows hands back a string stored without its NUL as it is: cut at the first NUL
            // when there is one, else keep every character.
            data.resize(size / sizeof(wchar_t));
            const std::size_t end = data.find(L'\0');
            if (end != std::wstring::npos) {
                data.resize(end);
            }
            return Narrow(data);
        }
        return std::string(fallback);
    } catch (const std::bad_alloc&) {
        // Copying the fallback could throw again, and leaving a noexcept method that way would end
        // the program.
        return {};
    }
}

Status SettingsWin32::Save(std::string_view application, std::string_view section,
                           std::string_view key, std::string_view value) noexcept {
    // UTF-8 never yields more UTF-16 units than it has bytes, so this limit keeps the byte count
    // with its NUL within a DWORD.
    if (!UsableKeyName(application) || !UsableKeyName(section) || !Usable(key) ||
        value.find('\0') != std::string_view::npos || value.size() >= MAXDWORD / 4) {
        return kErrorInvalidParameter;
    }
    try {
        const std::optional<std::wstring> path = Utf8ToWide(KeyPath(application, section));
        const std::optional<std::wstring> name = Utf8ToWide(key);
        const std::optional<std::wstring> data = Utf8ToWide(value);
        if (!path || !name || !data) {
            return kErrorNoUnicodeTranslation;
        }
        KeyHandle handle;
        LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path->c_str(), 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                      handle.receive(), nullptr);
        if (status != ERROR_SUCCESS) {
            return static_cast<Status>(status);
        }
        // The size counts the NUL: "abc" is stored as 8 bytes, an empty value as 2.
        status = RegSetValueExW(handle.get(), name->c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(data->c_str()),
                                static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)));
        return static_cast<Status>(status);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
