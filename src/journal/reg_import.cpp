/*
 * Carries parsed key blocks out against a registry, or in a preview only lists what would be done.
 * Every key path is first split into a root handle and a subpath, and a parse error or an unusable
 * path ends the run before the first write. Then the blocks are taken one by one: a removed key
 * goes with its subtree, any other key is created or opened and its values are set or deleted
 * through that one handle. A failed write is noted and the loop moves on, so a run can end partly
 * applied.
 */
#include "journal/reg_import.h"

#include <cstdio>

#include "journal/ascii_case.h"
#include "platform/reg_key.h"

namespace vorlane::journal {
namespace {

using platform::kErrorFileNotFound;
using platform::kErrorNoMoreItems;
using platform::kOk;
using platform::RegHandle;
using platform::RegKey;
using platform::Status;

struct Target {
    RegHandle root = 0;
    std::string path;  // below the root
};

// Splits a full path at its first backslash: "HKCU\Software\X" gives the current user's root and
// "Software\X". False for any other root, such as HKEY_USERS, and the caller then refuses the
// whole file.
bool TargetOf(std::string_view path, Target& target) {
    const std::size_t cut = path.find('\\');
    const std::string_view root = path.substr(0, cut);
    if (EqualsFolded(root, "HKEY_CURRENT_USER") || EqualsFolded(root, "HKCU")) {
        target.root = platform::kHkeyCurrentUser;
    } else if (EqualsFolded(root, "HKEY_LOCAL_MACHINE") || EqualsFolded(root, "HKLM")) {
        target.root = platform::kHkeyLocalMachine;
    } else {
        return false;
    }
    target.path = cut == std::string_view::npos ? std::string() : std::string(path.substr(cut + 1));
    // A path that names only a root, with or without a closing backslash, is turned down too, so a
    // "[-HKEY_CURRENT_USER]" block never reaches DeleteTree with an empty path.
    return !target.path.empty();
}

std::string TypeName(std::uint32_t type) {
    switch (type) {
        case platform::kRegSz:
            return "REG_SZ";
        case platform::kRegExpandSz:
            return "REG_EXPAND_SZ";
        case platform::kRegBinary:
            return "REG_BINARY";
        case platform::kRegDword:
            return "REG_DWORD";
        case platform::kRegMultiSz:
            return "REG_MULTI_SZ";
        case 11:
            return "REG_QWORD";
        case platform::kRegNone:
            return "REG_NONE";
        default: {
            char text[24];
            // The longest result is "type " and eight hex digits, 14 bytes with the NUL, so it
            // fits the buffer.
            std::snprintf(text, sizeof text, "type %x", static_cast<unsigned>(type));
            return text;
        }
    }
}

std::string Why(Status status) {
    return "error " + std::to_string(status);
}

// Deletes `path` and everything below it; a key that is not there is no failure.
Status DeleteTree(platform::Registry& registry, RegHandle root, const std::string& path,
                  std::uint32_t view) {
    {
        // The handle lives only in this inner block, so that it is given up before the key itself
        // is deleted below.
        RegKey key;
        Status status = RegKey::OpenEx(registry, root, path, platform::kKeyRead | view, key);
        if (status == kErrorFileNotFound) {
            return kOk;
        }
        if (status != kOk) {
            return status;
        }
        // Subkeys go first, depth first, because the registry does not delete a key that still has
        // subkeys. The first failure ends the walk, and what was deleted up to then stays deleted.
        while (true) {
            std::uint32_t length = platform::kMaxKeyNameBuffer;
            std::vector<char> name(length);
            // The index stays 0: each pass deletes the subkey it found, so the next one moves up
            // to the front. Counting up instead would skip every second subkey.
            status = registry.EnumKey(key.Get(), 0, name.data(), &length);
            if (status == kErrorNoMoreItems) {
                break;
            }
            if (status != kOk) {
                return status;
            }
            status = DeleteTree(registry, root, path + "\\" + std::string(name.data(), length), view);
            if (status != kOk) {
                return status;
            }
        }
    }
    const Status status = registry.DeleteKeyEx(root, path, view);
    return status == kErrorFileNotFound ? kOk : status;
}

}  // namespace

ImportResult ImportRegFile(platform::Registry& registry, const RegFileParse& file, bool preview) {
    ImportResult result;
    if (!file.error.empty()) {
        result.refused = "the file does not parse: " + file.error;
        return result;
    }
    // All paths are resolved before anything is written, so that a bad root in the last block
    // cannot leave the earlier blocks applied. targets[k] belongs to file.keys[k].
    std::vector<Target> targets;
    for (const RegFileKey& key : file.keys) {
        Target target;
        if (!TargetOf(key.path, target)) {
            result.refused = "a key outside HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE: " + key.path;
            return result;
        }
        targets.push_back(std::move(target));
    }
    // This flag goes into every open, create and delete of a key below; mixing views could delete
    // in one and write in the other.
    const std::uint32_t view =
        registry.OwnView() == platform::RegView::kOnly ? 0 : platform::kKeyWow64_64Key;
    // File order matters: a "[-path]" block followed by a "[path]" block replaces the key, while
    // the reverse order would delete what was just written.
    for (std::size_t k = 0; k < file.keys.size(); ++k) {
        const RegFileKey& key = file.keys[k];
        const Target& target = targets[k];
        if (key.remove) {
            result.rows.push_back("delete key " + key.path);
            if (!preview) {
                if (const Status status = DeleteTree(registry, target.root, target.path, view);
                    status != kOk) {
                    result.failures.push_back("delete key " + key.path + ": " + Why(status));
                }
            }
            continue;
        }
        RegKey open;
        if (!preview) {
            RegHandle handle = 0;
            const Status status = registry.CreateKeyEx(target.root, target.path,
                                                       platform::kKeyAllAccess | view, handle);
            if (status != kOk) {
                result.failures.push_back("open key " + key.path + ": " + Why(status));
                // Without a handle the values of this block cannot be written, so they are passed
                // over and only the key is reported.
                continue;
            }
            open = RegKey(registry, handle);
        }
        for (const RegFileValue& value : key.values) {
            const std::string shown = key.path + "\\" + (value.isDefault ? "@" : value.name);
            if (value.remove) {
                result.rows.push_back("delete value " + shown);
                if (!preview) {
                    // The default value is addressed by its empty name; "@" is only for the row
                    // shown. A value that is already gone counts as deleted.
                    const Status status = registry.DeleteValue(open.Get(), value.name);
                    if (status != kOk && status != kErrorFileNotFound) {
                        result.failures.push_back("delete value " + shown + ": " + Why(status));
                    }
                }
                continue;
            }
            result.rows.push_back("set " + shown + " (" + TypeName(value.type) + ")");
            if (!preview) {
                // The size counts every byte held, NULs included, since a string's closing NUL is
                // part of the stored data and must not be added or dropped here.
                const Status status = registry.SetValue(
                    open.Get(), value.name, value.type,
                    reinterpret_cast<const std::uint8_t*>(value.data.data()),
                    static_cast<std::uint32_t>(value.data.size()));
                if (status != kOk) {
                    result.failures.push_back("set " + shown + ": " + Why(status));
                }
            }
        }
    }
    return result;
}

}  // namespace vorlane::journal
