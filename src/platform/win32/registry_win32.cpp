#include "platform/win32/registry_win32.h"

#include <windows.h>

#include <cstring>
#include <string>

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

// A NUL-terminated copy of a name or path, on the stack for the usual short ones.
class CText {
public:
    explicit CText(std::string_view text) {
        if (text.size() < sizeof(small_)) {
            std::memcpy(small_, text.data(), text.size());
            small_[text.size()] = '\0';
            text_ = small_;
        } else {
            large_.assign(text);
            text_ = large_.c_str();
        }
    }
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;
    const char* get() const noexcept { return text_; }

private:
    char small_[264];
    std::string large_;
    const char* text_;
};

// DWORD is unsigned long: a copy in and out of the callers' 32-bit counts.
class DwordInOut {
public:
    explicit DwordInOut(std::uint32_t* value) noexcept
        : value_(value), dword_(value ? *value : 0) {}
    ~DwordInOut() {
        if (value_) {
            *value_ = static_cast<std::uint32_t>(dword_);
        }
    }
    DwordInOut(const DwordInOut&) = delete;
    DwordInOut& operator=(const DwordInOut&) = delete;
    DWORD* get() noexcept { return value_ ? &dword_ : nullptr; }

private:
    std::uint32_t* value_;
    DWORD dword_;
};

}  // namespace

Status RegistryWin32::OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept {
    if (HoldsNul(path)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(path);
    HKEY key = nullptr;
    const LONG status = RegOpenKeyA(ToHkey(parent), text.get(), &key);
    if (status == ERROR_SUCCESS) {
        out = FromHkey(key);
    }
    return status;
}

Status RegistryWin32::OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                                RegHandle& out) noexcept {
    if (HoldsNul(path)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(path);
    HKEY key = nullptr;
    const LONG status = RegOpenKeyExA(ToHkey(parent), text.get(), 0, access, &key);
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
    if (HoldsNul(path)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(path);
    HKEY key = nullptr;
    const LONG status = RegCreateKeyExA(ToHkey(parent), text.get(), 0, nullptr,
                                        REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        out = FromHkey(key);
    }
    return status;
}

Status RegistryWin32::QueryValue(RegHandle key, std::string_view name, std::uint32_t* type,
                                 std::uint8_t* data, std::uint32_t* length) noexcept {
    if (HoldsNul(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(name);
    DwordInOut typeOut(type);
    DwordInOut lengthInOut(length);
    return RegQueryValueExA(ToHkey(key), text.get(), nullptr, typeOut.get(), data,
                            lengthInOut.get());
}

Status RegistryWin32::EnumKey(RegHandle key, std::uint32_t index, char* name,
                              std::uint32_t* nameLength) noexcept {
    if (name == nullptr || nameLength == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    DwordInOut lengthInOut(nameLength);
    return RegEnumKeyExA(ToHkey(key), index, name, lengthInOut.get(), nullptr, nullptr, nullptr,
                         nullptr);
}

Status RegistryWin32::EnumValue(RegHandle key, std::uint32_t index, char* name,
                                std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                                std::uint32_t* dataLength) noexcept {
    if (name == nullptr || nameLength == nullptr || (data != nullptr && dataLength == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    DwordInOut nameInOut(nameLength);
    DwordInOut typeOut(type);
    DwordInOut dataInOut(dataLength);
    return RegEnumValueA(ToHkey(key), index, name, nameInOut.get(), nullptr, typeOut.get(), data,
                         dataInOut.get());
}

Status RegistryWin32::QueryInfo(RegHandle key, RegKeyInfo& info) noexcept {
    DWORD subkeys = 0;
    DWORD maxSubkeyLen = 0;
    DWORD values = 0;
    DWORD maxValueNameLen = 0;
    DWORD maxValueLen = 0;
    const LONG status =
        RegQueryInfoKeyA(ToHkey(key), nullptr, nullptr, nullptr, &subkeys, &maxSubkeyLen, nullptr,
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
    if (HoldsNul(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(name);
    return RegSetValueExA(ToHkey(key), text.get(), 0, type, data, length);
}

Status RegistryWin32::DeleteValue(RegHandle key, std::string_view name) noexcept {
    if (HoldsNul(name)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(name);
    return RegDeleteValueA(ToHkey(key), text.get());
}

Status RegistryWin32::DeleteKey(RegHandle parent, std::string_view path) noexcept {
    if (HoldsNul(path)) {
        return ERROR_INVALID_PARAMETER;
    }
    const CText text(path);
    return RegDeleteKeyA(ToHkey(parent), text.get());
}

Status RegistryWin32::DeleteKeyEx(RegHandle parent, std::string_view path,
                                  std::uint32_t view) noexcept {
    if (HoldsNul(path)) {
        return ERROR_INVALID_PARAMETER;
    }
    view &= kKeyWow64Res;
    if (view == 0 || OwnView() == RegView::kOnly) {
        return DeleteKey(parent, path);
    }
    // Looked up rather than linked: the 32-bit release still starts on systems whose advapi32
    // lacks it, and those have a single view, handled above.
    using DeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
    const HMODULE advapi = GetModuleHandleA("advapi32.dll");
    const auto deleteKeyEx = advapi ? reinterpret_cast<DeleteKeyExFn>(reinterpret_cast<void*>(
                                          GetProcAddress(advapi, "RegDeleteKeyExA")))
                                    : nullptr;
    if (deleteKeyEx == nullptr) {
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
    const CText text(path);
    return deleteKeyEx(ToHkey(parent), text.get(), view, 0);
}

RegView RegistryWin32::OwnView() const noexcept {
    if constexpr (sizeof(void*) == 8) {
        return RegView::k64;
    } else {
        // A 32-bit process on 64-bit Windows runs under WOW64 and sees the 32-bit view.
        using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
        const HMODULE kernel = GetModuleHandleA("kernel32.dll");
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
