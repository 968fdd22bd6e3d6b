/*
 * Reads and deletes single registry values, opening the key anew on each call. ReadRegText folds a
 * failed open or query into the caller's fallback, while DeleteRegValue passes the status on.
 * ShellFolder is a read with an empty fallback, so a missing value and an empty one look the same
 * to its caller.
 */
#include "cleaners/registry_text.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/reg_key.h"

namespace vorlane::cleaners {

std::string ReadRegText(platform::Registry& registry, platform::RegHandle root,
                        std::string_view keyPath, std::string_view valueName,
                        std::string_view fallback) {
    platform::RegKey key;
    if (platform::RegKey::OpenEx(registry, root, keyPath, platform::kKeyAllAccess, key) !=
        platform::kOk) {
        return std::string(fallback);
    }
    try {
        // The value may grow between the size probe and the read: try again a few times.
        std::vector<std::uint8_t> buffer(128, 0);
        // A 300-byte value fails the first query with kErrorMoreData and sets length to 300; the
        // buffer grows to that and the second query fits.
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::uint32_t length = static_cast<std::uint32_t>(buffer.size());
            const platform::Status status =
                registry.QueryValue(key.Get(), valueName, nullptr, buffer.data(), &length);
            if (status == platform::kOk) {
                std::size_t end = 0;
                // Registry text need not end in a NUL, so the scan stops at the length reported,
                // and never runs beyond the buffer.
                const std::size_t limit = std::min<std::size_t>(length, buffer.size());
                while (end < limit && buffer[end] != 0) {
                    ++end;
                }
                return std::string(reinterpret_cast<const char*>(buffer.data()), end);
            }
            // Another error, or a length that asks for no more room, would not be cured by a
            // retry.
            if (status != platform::kErrorMoreData || length <= buffer.size()) {
                break;
            }
            buffer.assign(length, 0);
        }
    } catch (const std::bad_alloc&) {
    }
    return std::string(fallback);
}

platform::Status DeleteRegValue(platform::Registry& registry, platform::RegHandle root,
                                std::string_view keyPath, std::string_view valueName) {
    platform::RegKey key;
    const platform::Status status =
        platform::RegKey::OpenEx(registry, root, keyPath, platform::kKeyAllAccess, key);
    return status == platform::kOk ? registry.DeleteValue(key.Get(), valueName) : status;
}

std::string ShellFolder(platform::Registry& registry, std::string_view valueName) {
    return ReadRegText(registry, platform::kHkeyCurrentUser, kShellFoldersKey, valueName, "");
}

}  // namespace vorlane::cleaners
