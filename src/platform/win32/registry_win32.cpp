#include "platform/win32/registry_win32.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

// Our roots are the 32-bit values of the predefined keys; HKEY is pointer-sized and on 64-bit
// Windows the predefined values are sign-extended (HKEY_CURRENT_USER is 0xFFFFFFFF80000001).
HKEY ToHkey(RegHandle key) noexcept {
    if (key == kHkeyCurrentUser) {
        return HKEY_CURRENT_USER;
    }
    if (key == kHkeyLocalMachine) {
        return HKEY_LOCAL_MACHINE;
    }
    return reinterpret_cast<HKEY>(key);
}

RegHandle FromHkey(HKEY key) noexcept {
    if (key == HKEY_CURRENT_USER) {
        return kHkeyCurrentUser;
    }
    if (key == HKEY_LOCAL_MACHINE) {
        return kHkeyLocalMachine;
    }
    return reinterpret_cast<RegHandle>(key);
}

// The C calls would stop at an inner NUL and act on a shorter name, another key or value than
// the one meant: such names are refused whole.
bool HoldsNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

bool IsStringType(DWORD type) noexcept {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A name or path as the W calls take it: NUL-terminated UTF-16. A name holding a NUL is
// refused (87), one that is not UTF-8 too (1113): neither may reach the registry as another.
Status ToWideName(std::string_view text, std::wstring& out) noexcept {
    if (HoldsNul(text)) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        std::optional<std::wstring> wide = Utf8ToWide(text);
        if (!wide) {
            return kErrorNoUnicodeTranslation;
        }
        out = std::move(*wide);
        return kOk;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Stored data as the port hands it out: a string type as UTF-8 with its NULs where the UTF-16
// had them (an odd last byte cannot be a character and is dropped), any other type unchanged.
std::string PortBytes(DWORD type, const BYTE* data, DWORD size) {
    if (size == 0) {
        return std::string();
    }
    if (!IsStringType(type)) {
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    std::wstring wide(size / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), data, wide.size() * sizeof(wchar_t));
    return Narrow(wide);
}

// Hands `bytes` out the way the A calls fill a caller's buffer: no buffer gives only the size,
// a short one kErrorMoreData with the size needed and the buffer untouched.
Status HandOut(const std::string& bytes, std::uint8_t* data, std::uint32_t* length) noexcept {
    const auto size = static_cast<std::uint32_t>(bytes.size());
    if (data != nullptr && *length < size) {
        *length = size;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && size > 0) {
        std::memcpy(data, bytes.data(), size);
    }
    if (length != nullptr) {
        *length = size;
    }
    return kOk;
}

// A name into the caller's buffer of *length bytes: it needs its UTF-8 bytes and a NUL, or
// the call gives kErrorMoreData with buffer and length untouched.
Status HandOutName(const std::string& name, char* buffer, std::uint32_t* length) noexcept {
    if (name.size() >= *length) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *length = static_cast<std::uint32_t>(name.size());
    return kOk;
}

// Value data changes under a reader: a buffer sized by one call may be short for the next.
constexpr int kReadAttempts = 4;
// Most values fit this: one call reads them, where a size probe and a read would take two
// round trips to the registry (Wine's server).
constexpr DWORD kFirstRead = 1024;

// The whole of a value: its type and stored bytes.
Status ReadValue(HKEY key, const wchar_t* name, DWORD& type, std::vector<BYTE>& bytes) {
    bytes.assign(kFirstRead, 0);
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        DWORD got = static_cast<DWORD>(bytes.size());
        const LONG status = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &got);
        if (status == ERROR_SUCCESS) {
            bytes.resize(got);
            return kOk;
        }
        if (status != ERROR_MORE_DATA) {
            return status;
        }
        bytes.assign(got, 0);
    }
    return ERROR_MORE_DATA;
}

// The longest value name Windows allows, 16,383 characters, and its NUL.
constexpr DWORD kValueNameUnits = 16384;
// A key name: 255 characters on Windows, 256 under Wine, and the NUL.
constexpr DWORD kKeyNameUnits = 258;

}  // namespace

Status RegistryWin32::OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(path, wide)) {
        return refused;
    }
    HKEY key = nullptr;
    const LONG status = RegOpenKeyW(ToHkey(parent), wide.c_str(), &key);
    if (status == ERROR_SUCCESS) {
        out = FromHkey(key);
    }
    return status;
}

Status RegistryWin32::OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                                RegHandle& out) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(path, wide)) {
        return refused;
    }
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExW(ToHkey(parent), wide.c_str(), 0, access, &key);
    if (status == ERROR_SUCCESS) {
        out = FromHkey(key);
    }
    return status;
}

Status RegistryWin32::CreateKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept {
    return CreateKeyEx(parent, path, KEY_ALL_ACCESS, out);
}

Status RegistryWin32::CreateKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                                  RegHandle& out) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(path, wide)) {
        return refused;
    }
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExW(ToHkey(parent), wide.c_str(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        out = FromHkey(key);
    }
    return status;
}

Status RegistryWin32::QueryValue(RegHandle key, std::string_view name, std::uint32_t* type,
                                 std::uint8_t* data, std::uint32_t* length) noexcept {
    if (data != nullptr && length == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::wstring wide;
    if (const Status refused = ToWideName(name, wide)) {
        return refused;
    }
    try {
        DWORD stored = REG_NONE;
        std::vector<BYTE> bytes;
        if (const Status status = ReadValue(ToHkey(key), wide.c_str(), stored, bytes)) {
            return status;
        }
        if (type != nullptr) {
            *type = stored;
        }
        return HandOut(PortBytes(stored, bytes.data(), static_cast<DWORD>(bytes.size())), data,
                       length);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status RegistryWin32::EnumKey(RegHandle key, std::uint32_t index, char* name,
                              std::uint32_t* nameLength) noexcept {
    if (name == nullptr || nameLength == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        std::wstring wide(kKeyNameUnits, L'\0');
        DWORD units = kKeyNameUnits;
        const LONG status = RegEnumKeyExW(ToHkey(key), index, wide.data(), &units, nullptr,
                                          nullptr, nullptr, nullptr);
        if (status != ERROR_SUCCESS) {
            return status;
        }
        wide.resize(units);
        return HandOutName(Narrow(wide), name, nameLength);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status RegistryWin32::EnumValue(RegHandle key, std::uint32_t index, char* name,
                                std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* dataLength) noexcept {
    if (name == nullptr || nameLength == nullptr || (data != nullptr && dataLength == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    try {
        const HKEY hkey = ToHkey(key);
        std::wstring wide(kValueNameUnits, L'\0');
        DWORD units = kValueNameUnits;
        DWORD stored = REG_NONE;
        std::vector<BYTE> bytes;
        const bool wantsData = data != nullptr || dataLength != nullptr;
        if (wantsData) {
            // The name buffer holds any name: "more data" is about the data alone.
            bytes.assign(kFirstRead, 0);
            for (int attempt = 0;; ++attempt) {
                if (attempt == kReadAttempts) {
                    return ERROR_MORE_DATA;
                }
                units = kValueNameUnits;
                DWORD got = static_cast<DWORD>(bytes.size());
                const LONG status = RegEnumValueW(hkey, index, wide.data(), &units, nullptr,
                                                  &stored, bytes.data(), &got);
                if (status == ERROR_SUCCESS) {
                    bytes.resize(got);
                    break;
                }
                if (status != ERROR_MORE_DATA) {
                    return status;
                }
                bytes.assign(got, 0);
            }
        } else {
            const LONG status =
                RegEnumValueW(hkey, index, wide.data(), &units, nullptr, &stored, nullptr, nullptr);
            if (status != ERROR_SUCCESS) {
                return status;
            }
        }
        wide.resize(units);
        const std::string utf8Name = Narrow(wide);
        if (utf8Name.size() >= *nameLength) {
            return ERROR_MORE_DATA;
        }
        const std::string value = PortBytes(stored, bytes.data(), static_cast<DWORD>(bytes.size()));
        if (data != nullptr && *dataLength < value.size()) {
            *dataLength = static_cast<std::uint32_t>(value.size());
            return ERROR_MORE_DATA;
        }
        HandOutName(utf8Name, name, nameLength);
        if (type != nullptr) {
            *type = stored;
        }
        return wantsData ? HandOut(value, data, dataLength) : kOk;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status RegistryWin32::QueryInfo(RegHandle key, RegKeyInfo& info) noexcept {
    DWORD subkeys = 0;
    DWORD maxSubkeyLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0;
    const LONG status =
        RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, &subkeys, &maxSubkeyLen, nullptr,
                         &values, &maxValueNameLen, &maxValueLen, nullptr, nullptr);
    if (status == ERROR_SUCCESS) {
        info.subkeys = subkeys;
        info.maxSubkeyLen = maxSubkeyLen;
        info.values = values;
        info.maxValueNameLen = maxValueNameLen;
        info.maxValueLen = maxValueLen;
    }
    return status;
}

Status RegistryWin32::SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                               const std::uint8_t* data, std::uint32_t length) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(name, wide)) {
        return refused;
    }
    if (data == nullptr && length > 0) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!IsStringType(type)) {
        return RegSetValueExW(ToHkey(key), wide.c_str(), 0, type, data, length);
    }
    try {
        // The caller's NULs are characters of UTF-8 too: they reach the registry where they were.
        const std::optional<std::wstring> text =
            length == 0 ? std::wstring()
                        : Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), length));
        if (!text) {
            return kErrorNoUnicodeTranslation;
        }
        return RegSetValueExW(ToHkey(key), wide.c_str(), 0, type,
                              reinterpret_cast<const BYTE*>(text->data()),
                              static_cast<DWORD>(text->size() * sizeof(wchar_t)));
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

Status RegistryWin32::DeleteValue(RegHandle key, std::string_view name) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(name, wide)) {
        return refused;
    }
    return RegDeleteValueW(ToHkey(key), wide.c_str());
}

Status RegistryWin32::DeleteKey(RegHandle parent, std::string_view path) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(path, wide)) {
        return refused;
    }
    return RegDeleteKeyW(ToHkey(parent), wide.c_str());
}

Status RegistryWin32::DeleteKeyEx(RegHandle parent, std::string_view path,
                                  std::uint32_t view) noexcept {
    std::wstring wide;
    if (const Status refused = ToWideName(path, wide)) {
        return refused;
    }
    view &= kKeyWow64Res;
    if (view == 0 || OwnView() == RegView::kOnly) {
        return RegDeleteKeyW(ToHkey(parent), wide.c_str());
    }
    // Looked up rather than linked: the 32-bit release still starts on systems whose advapi32
    // lacks it, and those have a single view, handled above.
    using DeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);
    const HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    const auto deleteKeyEx = advapi ? reinterpret_cast<DeleteKeyExFn>(reinterpret_cast<void*>(
                                          GetProcAddress(advapi, "RegDeleteKeyExW")))
                                    : nullptr;
    if (deleteKeyEx == nullptr) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    return deleteKeyEx(ToHkey(parent), wide.c_str(), view, 0);
}

RegView RegistryWin32::OwnView() const noexcept {
    if constexpr (sizeof(void*) == 8) {
        return RegView::k64;
    } else {
        // A 32-bit process on 64-bit Windows runs under WOW64 and sees the 32-bit view.
        using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
        const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        const auto isWow64 = kernel ? reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(
                                          GetProcAddress(kernel, "IsWow64Process")))
                                    : nullptr;
        BOOL wow64 = FALSE;
        if (isWow64 != nullptr && isWow64(GetCurrentProcess(), &wow64) && wow64) {
            return RegView::k32;
        }
        return RegView::kOnly;
    }
}

Status RegistryWin32::CloseKey(RegHandle key) noexcept {
    // RegCloseKey itself accepts the predefined roots and does nothing with them.
    return RegCloseKey(ToHkey(key));
}

Registry& SystemRegistry() noexcept {
    static RegistryWin32 registry;
    return registry;
}

}  // namespace vorlane::platform
