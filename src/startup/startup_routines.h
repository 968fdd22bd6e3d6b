// The small registry, folder and INI routines that the scan and the apply engine share, and Reg1,
// the registry value object that reads, writes and deletes one string value at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/reg_key.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace vorlane::startup {

// Which of the two registry views of 64-bit Windows a call reaches: the process's own (what a
// 32-bit build sees on 64-bit Windows is the 32-bit one), or one asked for by name. These are
// access-mask bits (KEY_WOW64_64KEY, KEY_WOW64_32KEY) added to every open.
inline constexpr std::uint32_t kOwnRegistryView = 0;
inline constexpr std::uint32_t kRegistryView64 = platform::kKeyWow64_64Key;
inline constexpr std::uint32_t kRegistryView32 = platform::kKeyWow64_32Key;

// RegOpenKeyExA, options 0, access KEY_QUERY_VALUE (plus the view). An empty owner when the key
// cannot be opened.
platform::RegKey OpenRegKey(platform::Registry& registry, platform::RegHandle root,
                            std::string_view path, std::uint32_t view = kOwnRegistryView);
// The number of values of an open key; 0 when the query fails.
std::uint32_t RegValueCount(platform::Registry& registry, platform::RegHandle key);
// The name of value `index` (from 0), of any length; the value's data is not read. On failure
// (kErrorNoMoreItems past the last value) `name` is untouched.
platform::Status RegValueNameAt(platform::Registry& registry, platform::RegHandle key,
                                std::uint32_t index, std::string& name);

// The special folder's path without a closing backslash, made when missing (CSIDL_FLAG_CREATE);
// the empty text on failure.
std::string GetShellFolder(platform::Shell& shell, int csidl);
// The Windows folder without a closing backslash, such as C:\WINDOWS; empty when unknown.
std::string WindowsFolder(platform::Files& files);

// The whole value of `key` in `section` (read in as many rounds as its length needs: nothing is
// cut); a value shorter than two characters counts as empty, and so does a failed read.
std::string ReadIniText(platform::Ini& ini, std::string_view section, std::string_view key,
                        std::string_view file);
// The key stays, with an empty value.
platform::Status ClearIniText(platform::Ini& ini, std::string_view section, std::string_view key,
                              std::string_view file);
platform::Status WriteIniText(platform::Ini& ini, std::string_view section, std::string_view key,
                              std::string_view file, std::string_view text);

// A value's data as the list shows it: a string value (REG_SZ, REG_EXPAND_SZ, unexpanded) up to
// its first NUL; the empty text for data of other types. `bytes` as the registry port gives them.
std::string ValueText(std::uint32_t type, std::string_view bytes);

// One registry value at a time, addressed as the program sets it up: root, key path, value name
// and (for a write) value data, then one of the three operations.
class Reg1 {
public:
    explicit Reg1(platform::Registry& registry) noexcept : registry_(registry) {}

    void SetRoot(platform::RegHandle root) noexcept { root_ = root; }
    void SetKeyPath(std::string_view path) { keyPath_ = path; }
    void SetValueName(std::string_view name) { valueName_ = name; }
    void SetValueData(std::string_view data) { valueData_ = data; }
    // The registry view every operation reaches; the process's own unless set.
    void SetView(std::uint32_t view) noexcept { view_ = view; }

    // The value's data as text: a string value (REG_SZ, REG_EXPAND_SZ, unexpanded) up to its
    // first NUL, of any length. Empty for a missing key or value and for data of other types.
    std::string ReadValue();
    // Creates or replaces the value as REG_SZ holding the data, creating the key when it is
    // missing.
    platform::Status WriteValue();
    // Removes the value. kOk also when the key or the value was not there: nothing is left to
    // remove then.
    platform::Status DeleteValue();
    // The value as it is, of any type: its type and its data's bytes. On failure (2 for a
    // missing key or value) the outputs are untouched.
    platform::Status ReadRaw(std::uint32_t& type, std::string& bytes);
    // Creates or replaces the value with this type and these bytes, creating the key when it is
    // missing.
    platform::Status WriteRaw(std::uint32_t type, std::string_view bytes);

private:
    platform::Status Write(std::uint32_t type, std::string_view bytes);

    platform::Registry& registry_;
    platform::RegHandle root_ = platform::kHkeyCurrentUser;
    std::string keyPath_;
    std::string valueName_;
    std::string valueData_;
    std::uint32_t view_ = kOwnRegistryView;
};

}  // namespace vorlane::startup
