// The registry as every subsystem uses it: the advapi32 calls through their ANSI entry points,
// with their own status codes. The Win32 adapter passes each call straight through; the fake
// keeps an in-memory tree that answers the same way.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace vorlane::platform {

// An open key, or one of the predefined roots. Opaque to callers; only the port that produced a
// handle can use it. Zero is never a valid handle.
using RegHandle = std::uintptr_t;

inline constexpr RegHandle kHkeyCurrentUser = 0x80000001u;
inline constexpr RegHandle kHkeyLocalMachine = 0x80000002u;

inline constexpr bool IsPredefinedKey(RegHandle key) noexcept {
    return key == kHkeyCurrentUser || key == kHkeyLocalMachine;
}

// Access masks as Windows spells them.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;
// Read, write and create-link: what the about box asks for.
inline constexpr std::uint32_t kKeyReadWriteLink = 0x2003F;

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

struct RegKeyInfo {
    std::uint32_t subkeys = 0;
    std::uint32_t maxSubkeyLen = 0;  // characters, without the NUL
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLen = 0;
    std::uint32_t maxValueLen = 0;  // bytes
};

// Every operation mirrors its advapi32 call: same arguments in the same roles, same status
// (0 on success, a Win32 error code otherwise), same treatment of buffers and lengths. On
// failure the outputs are left as the platform leaves them; callers must not rely on them.
class Registry {
public:
    virtual ~Registry() = default;

    // RegOpenKeyA: default access; an empty path opens the key itself again.
    virtual Status OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept = 0;
    // RegOpenKeyExA with options 0.
    virtual Status OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                             RegHandle& out) noexcept = 0;
    // RegCreateKeyExA: opens the key, creating it and its missing parents.
    virtual Status CreateKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept = 0;
    // RegQueryValueExA. data may be null to learn type and length; on entry *length is the
    // buffer size in bytes, on return the size of the data (also with ERROR_MORE_DATA).
    virtual Status QueryValue(RegHandle key, std::string_view name, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* length) noexcept = 0;
    // RegEnumKeyExA: *nameLength in characters including room for the NUL; on success the
    // length of the name without it.
    virtual Status EnumKey(RegHandle key, std::uint32_t index, char* name,
                           std::uint32_t* nameLength) noexcept = 0;
    // RegEnumValueA.
    virtual Status EnumValue(RegHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* dataLength) noexcept = 0;
    // RegQueryInfoKeyA.
    virtual Status QueryInfo(RegHandle key, RegKeyInfo& info) noexcept = 0;
    // RegSetValueExA with raw bytes, for any type (strings include their NUL when the caller
    // passes it).
    virtual Status SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t length) noexcept = 0;
    // RegDeleteValueA.
    virtual Status DeleteValue(RegHandle key, std::string_view name) noexcept = 0;
    // RegDeleteKeyA: only a key without subkeys is required to go.
    virtual Status DeleteKey(RegHandle parent, std::string_view path) noexcept = 0;
    // RegCloseKey. Closing a predefined root is a harmless no-op.
    virtual Status CloseKey(RegHandle key) noexcept = 0;
};

}  // namespace vorlane::platform
