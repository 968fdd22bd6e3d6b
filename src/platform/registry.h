// The registry as every subsystem uses it: the advapi32 calls with their own status codes, in
// UTF-8. Each operation mirrors the call of the same name the way its byte-counting form
// behaves, with UTF-8 in place of a code page: names and string data are UTF-8, and every name
// length and string size counts UTF-8 bytes. The Win32 adapter makes the Unicode call and
// converts at it; the fake keeps an in-memory tree that answers the same way.
#pragma once

#include <cstdint>
#include <string>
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

// The registry view bits of 64-bit Windows, added to an access mask: the machine's software keys
// of 32-bit programs (SOFTWARE\Wow6432Node) and of 64-bit ones. Without either, a call reaches
// the view of the process's own bitness. 32-bit Windows has one view and ignores them.
inline constexpr std::uint32_t kKeyWow64_64Key = 0x0100;
inline constexpr std::uint32_t kKeyWow64_32Key = 0x0200;
inline constexpr std::uint32_t kKeyWow64Res = kKeyWow64_64Key | kKeyWow64_32Key;

// Which view a key was read in. kOnly: the machine has a single view (32-bit Windows).
enum class RegView : std::uint8_t { kOnly, k64, k32 };

inline constexpr std::uint32_t ViewAccess(RegView view) noexcept {
    return view == RegView::k64 ? kKeyWow64_64Key
           : view == RegView::k32 ? kKeyWow64_32Key
                                  : 0;
}

// The view that the process does not see by default; kOnly where there is no other.
inline constexpr RegView OtherView(RegView own) noexcept {
    return own == RegView::k64 ? RegView::k32 : own == RegView::k32 ? RegView::k64 : RegView::kOnly;
}

// Where a key lives: its root and, for the machine's keys on 64-bit Windows, its view. The
// current user's software keys are shared by both views, so HKCU carries kOnly.
struct RegLocation {
    RegHandle root = kHkeyLocalMachine;
    RegView view = RegView::kOnly;

    bool operator==(const RegLocation&) const = default;
    std::uint32_t Access() const noexcept { return ViewAccess(view); }
};

// The short text a user reads for a location: "HKCU", "HKLM", "HKLM (64-bit)", "HKLM (32-bit)".
inline std::string LocationLabel(const RegLocation& location) {
    if (location.root == kHkeyCurrentUser) {
        return "HKCU";
    }
    switch (location.view) {
        case RegView::k64:
            return "HKLM (64-bit)";
        case RegView::k32:
            return "HKLM (32-bit)";
        default:
            return "HKLM";
    }
}

// One UTF-16 code unit takes at most three bytes of UTF-8 (a pair of them, four).
inline constexpr std::uint32_t kUtf8BytesPerUnit = 3;
// A name buffer that holds any key name (255 characters on Windows, 256 under Wine) in UTF-8,
// with its NUL.
inline constexpr std::uint32_t kMaxKeyNameBuffer = 256 * kUtf8BytesPerUnit + 1;
// The same for value names, of up to 16,383 characters.
inline constexpr std::uint32_t kMaxValueNameBuffer = 16383 * kUtf8BytesPerUnit + 1;

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

struct RegKeyInfo {
    std::uint32_t subkeys = 0;
    // Name lengths in UTF-16 code units, without the NUL, as the Unicode call reports them: a
    // UTF-8 name buffer needs up to three bytes for each (kUtf8BytesPerUnit), and its NUL.
    std::uint32_t maxSubkeyLen = 0;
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

    // Paths: backslash-separated, case-insensitive; empty parts (a closing or doubled backslash)
    // are skipped, a leading backslash gives kErrorBadPathname. A missing key gives
    // kErrorFileNotFound, a closed or unknown handle kErrorInvalidHandle, and any use of a handle
    // whose key was deleted meanwhile kErrorKeyDeleted. A path or value name holding a NUL is
    // refused with kErrorInvalidParameter, never cut short; one that is not UTF-8 with
    // kErrorNoUnicodeTranslation, never replaced. A path may be of any length; a key name
    // longer than 256 characters (255 on Windows) gives kErrorInvalidParameter. A parent handle
    // needs no access right for opening, creating or deleting below it.

    // RegOpenKeyW: default (full) access. An empty path hands back `parent` itself, not a new
    // handle: closing that closes the caller's key (RegKey::Open knows this).
    virtual Status OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept = 0;
    // RegOpenKeyExW with options 0. An empty path opens a new handle to the key itself. A view
    // bit in `access` chooses the view of a machine software key; the handle then stays in it.
    virtual Status OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                             RegHandle& out) noexcept = 0;
    // RegCreateKeyExW: opens the key, creating it and its missing parents.
    virtual Status CreateKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept = 0;
    // RegCreateKeyExW with this access mask, view bits included.
    virtual Status CreateKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                               RegHandle& out) noexcept = 0;
    // RegQueryValueExW; needs kKeyQueryValue. data may be null to learn type and length; on
    // entry *length is the buffer size in bytes, on return the size of the data. String types
    // (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) come out as UTF-8 with their NULs where they were
    // stored, and their size in UTF-8 bytes; other types are the stored bytes. A buffer too small
    // gives kErrorMoreData with the size needed and the buffer untouched; data without length
    // gives kErrorInvalidParameter.
    virtual Status QueryValue(RegHandle key, std::string_view name, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* length) noexcept = 0;
    // RegEnumKeyExW; needs kKeyEnumerateSubKeys. *nameLength in UTF-8 bytes including room for
    // the NUL; on success the length of the name without it. A 255-character name may take 765
    // bytes (kMaxKeyNameBuffer holds any name Windows allows). A name that does not fit (it
    // needs length + 1) gives kErrorMoreData with buffer and length untouched; past the last
    // subkey, kErrorNoMoreItems.
    virtual Status EnumKey(RegHandle key, std::uint32_t index, char* name,
                           std::uint32_t* nameLength) noexcept = 0;
    // RegEnumValueW; needs kKeyQueryValue. Name and data buffers as for EnumKey and
    // QueryValue, in UTF-8 bytes; data may be null.
    virtual Status EnumValue(RegHandle key, std::uint32_t index, char* name,
                             std::uint32_t* nameLength, std::uint32_t* type, std::uint8_t* data,
                             std::uint32_t* dataLength) noexcept = 0;
    // RegQueryInfoKeyW. Only the counts are portable: maxValueLen is in stored (UTF-16) bytes.
    virtual Status QueryInfo(RegHandle key, RegKeyInfo& info) noexcept = 0;
    // RegSetValueExW, for any type; needs kKeySetValue. String types take UTF-8 (including
    // their NUL when the caller passes it) and are stored as UTF-16; data that is not UTF-8
    // gives kErrorNoUnicodeTranslation and writes nothing. Other types are stored as given.
    virtual Status SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t length) noexcept = 0;
    // RegDeleteValueW; needs kKeySetValue.
    virtual Status DeleteValue(RegHandle key, std::string_view name) noexcept = 0;
    // RegDeleteKeyW: only a key without subkeys goes; one with subkeys gives
    // kErrorAccessDenied.
    virtual Status DeleteKey(RegHandle parent, std::string_view path) noexcept = 0;
    // RegDeleteKeyExW: as DeleteKey, in the view that `view` (kKeyWow64_32Key or
    // kKeyWow64_64Key, or 0 for the own one) names.
    virtual Status DeleteKeyEx(RegHandle parent, std::string_view path,
                               std::uint32_t view) noexcept = 0;
    // The view this process reaches without view bits: kOnly on 32-bit Windows, else the
    // process's own bitness. Only where it is not kOnly does OtherView name a second view.
    virtual RegView OwnView() const noexcept = 0;
    // RegCloseKey. Closing a predefined root is a harmless no-op; closing twice gives
    // kErrorInvalidHandle.
    virtual Status CloseKey(RegHandle key) noexcept = 0;
};

}  // namespace vorlane::platform
