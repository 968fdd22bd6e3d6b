/*
 * Reads, writes and deletes single startup values in the registry and in INI files, and finds the
 * folders the startup sources live in. The text readers turn a failure into empty text, while raw
 * reads, writes and deletes hand back the platform's status. Reg1 keeps an address (root, key
 * path, view, value name) between calls, so its setters must run before an operation; each
 * operation then opens the key for itself. Lengths are not known ahead, so reads of varying size
 * repeat with a larger or newly measured buffer, up to a fixed limit.
 */
#include "startup/startup_routines.h"

#include <new>
#include <vector>

namespace vorlane::startup {

using platform::kOk;
using platform::RegKey;
using platform::Status;

namespace {

// Registry value names may be up to 16,383 characters long.
constexpr std::uint32_t kFirstNameBuffer = platform::kMaxKeyNameBuffer;
constexpr std::uint32_t kLongestValueName = platform::kMaxValueNameBuffer;
// GetPrivateProfileStringA's first buffer, then doubled until the value fits.
constexpr std::uint32_t kFirstIniBuffer = 128;
constexpr std::uint32_t kLargestIniBuffer = 1u << 20;

bool IsStringType(std::uint32_t type) noexcept {
    return type == platform::kRegSz || type == platform::kRegExpandSz;
}

// Without a NUL, find gives npos and substr takes everything, so "abc" and "abc" followed by two
// NULs both give "abc".
std::string UpToNul(std::string_view data) {
    return std::string(data.substr(0, data.find('\0')));
}

}  // namespace

std::string ValueText(std::uint32_t type, std::string_view bytes) {
    return IsStringType(type) ? UpToNul(bytes) : std::string();
}

RegKey OpenRegKey(platform::Registry& registry, platform::RegHandle root, std::string_view path,
                  std::uint32_t view) {
    RegKey key;
    // The status is dropped here: after a failed open the key stays empty, and that is what
    // callers test.
    RegKey::OpenEx(registry, root, path, platform::kKeyQueryValue | view, key);
    return key;
}

std::uint32_t RegValueCount(platform::Registry& registry, platform::RegHandle key) {
    platform::RegKeyInfo info;
    return registry.QueryInfo(key, info) == kOk ? info.values : 0;
}

Status RegValueNameAt(platform::Registry& registry, platform::RegHandle key, std::uint32_t index,
                      std::string& name) {
    // The data is not wanted: asking for none keeps a long command line from making the call
    // fail with "more data".
    for (std::uint32_t size = kFirstNameBuffer;; size = kLongestValueName) {
        std::vector<char> buffer(size);
        // On entry this is the buffer's size, on return the name's length without its NUL, so it
        // has to start afresh in each round.
        std::uint32_t length = size;
        const Status status =
            registry.EnumValue(key, index, buffer.data(), &length, nullptr, nullptr, nullptr);
        if (status == kOk) {
            name.assign(buffer.data(), length);
            return kOk;
        }
        // Only "more data" in the first round leads to a second one with the longest buffer. Any
        // other failure, or "more data" again, goes to the caller with the name untouched.
        if (status != platform::kErrorMoreData || size == kLongestValueName) {
            return status;
        }
    }
}

std::string GetShellFolder(platform::Shell& shell, int csidl) {
    std::string path;
    if (shell.SpecialFolderPath(csidl | platform::Shell::kCsidlFlagCreate, path) != kOk) {
        return {};
    }
    path = UpToNul(path);
    if (!path.empty() && path.back() == '\\') {
        path.pop_back();
    }
    return path;
}

std::string WindowsFolder(platform::Files& files) {
    std::string folder = files.WindowsFolder();
    if (!folder.empty() && folder.back() == '\\') {
        folder.pop_back();
    }
    return folder;
}

std::string ReadIniText(platform::Ini& ini, std::string_view section, std::string_view key,
                        std::string_view file) {
    std::string value;
    for (std::uint32_t size = kFirstIniBuffer; size <= kLargestIniBuffer; size *= 2) {
        if (ini.ReadString(file, section, key, "", size, value) != kOk) {
            return {};
        }
        // A value that filled the buffer may have been cut: read again with room to spare.
        if (value.size() < size - 1) {
            break;
        }
    }
    return value.size() < 2 ? std::string() : value;
}

Status ClearIniText(platform::Ini& ini, std::string_view section, std::string_view key,
                    std::string_view file) {
    return ini.WriteString(file, section, key, "");
}

Status WriteIniText(platform::Ini& ini, std::string_view section, std::string_view key,
                    std::string_view file, std::string_view text) {
    return ini.WriteString(file, section, key, text);
}

// ---- Reg1 -----------------------------------------------------------------------------------

std::string Reg1::ReadValue() {
    const RegKey key = OpenRegKey(registry_, root_, keyPath_, view_);
    if (!key) {
        return {};
    }
    // The size first, then the data; a value that grows in between is asked for again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint32_t type = 0;
        std::uint32_t length = 0;
        // The null data pointer asks for type and size only, so a value that is not a string is
        // turned away before its data is read.
        if (registry_.QueryValue(key.Get(), valueName_, &type, nullptr, &length) != kOk ||
            !IsStringType(type)) {
            return {};
        }
        std::string data(length, '\0');
        const Status status = registry_.QueryValue(
            key.Get(), valueName_, &type, reinterpret_cast<std::uint8_t*>(data.data()), &length);
        if (status == platform::kErrorMoreData) {
            continue;
        }
        // The type is tested again because the value can be replaced between the two calls.
        if (status != kOk || !IsStringType(type)) {
            return {};
        }
        // The second call set the length to the bytes it delivered, which can be fewer than first
        // measured; the rest of the buffer is dropped.
        data.resize(length);
        return ValueText(type, data);
    }
    return {};
}

Status Reg1::ReadRaw(std::uint32_t& type, std::string& bytes) {
    RegKey key;
    if (const Status status = RegKey::OpenEx(registry_, root_, keyPath_,
                                             platform::kKeyQueryValue | view_, key)) {
        return status;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint32_t length = 0;
        std::uint32_t found = 0;
        // A status other than zero counts as failure in this condition, which relies on kOk being
        // zero.
        if (const Status status =
                registry_.QueryValue(key.Get(), valueName_, &found, nullptr, &length)) {
            return status;
        }
        std::string data(length, '\0');
        const Status status = registry_.QueryValue(
            key.Get(), valueName_, &found, reinterpret_cast<std::uint8_t*>(data.data()), &length);
        if (status == platform::kErrorMoreData) {
            continue;
        }
        if (status != kOk) {
            return status;
        }
        data.resize(length);
        // Both outputs are set only here, after the last possible failure, so a caller never sees
        // a new type beside old bytes.
        type = found;
        bytes = std::move(data);
        return kOk;
    }
    // Reached when the value outgrew its measured size in three rounds running.
    return platform::kErrorMoreData;
}

Status Reg1::WriteRaw(std::uint32_t type, std::string_view bytes) {
    return Write(type, bytes);
}

Status Reg1::WriteValue() {
    std::string data = valueData_;
    // String data in the registry is stored with its closing NUL, and Write passes on the size it
    // is given: "abc" goes out as 4 bytes.
    data += '\0';
    return Write(platform::kRegSz, data);
}

Status Reg1::Write(std::uint32_t type, std::string_view bytes) {
    RegKey key;
    Status status = RegKey::OpenEx(registry_, root_, keyPath_, platform::kKeySetValue | view_, key);
    // Only a missing key leads to its creation; other failures, such as denied access, are
    // returned as they are.
    if (status == platform::kErrorFileNotFound) {
        // Made in the same view as it was looked for in.
        platform::RegHandle made = 0;
        status = registry_.CreateKeyEx(root_, keyPath_, platform::kKeyAllAccess | view_, made);
        if (status == kOk) {
            // The owner takes over the raw handle, so the key is closed on leaving, also when
            // setting the value fails.
            key = RegKey(registry_, made);
        }
    }
    if (status != kOk) {
        return status;
    }
    return registry_.SetValue(key.Get(), valueName_, type,
                              reinterpret_cast<const std::uint8_t*>(bytes.data()),
                              static_cast<std::uint32_t>(bytes.size()));
}

Status Reg1::DeleteValue() {
    RegKey key;
    Status status = RegKey::OpenEx(registry_, root_, keyPath_, platform::kKeySetValue | view_, key);
    if (status == kOk) {
        status = registry_.DeleteValue(key.Get(), valueName_);
    }
    // Opening a missing key and deleting a missing value give the same code, so this one test
    // covers both.
    return status == platform::kErrorFileNotFound ? kOk : status;
}

}  // namespace vorlane::startup
