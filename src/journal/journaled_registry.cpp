/*
 * Passes registry calls on to inner_ and, while a run is open, has the journal back up what a
 * change is about to alter. A change arrives with a handle, but a backup needs a full path, so
 * places_ keeps the root, path and view of handles opened or created here until they are closed.
 * The changing methods read the old state through inner_, turn it into blocks and give them to
 * Record; inner_ makes the change only after that returned kOk. RunScope opens and ends the run
 * around a tool's work.
 */
#include "journal/journaled_registry.h"

#include <algorithm>

#include "journal/ascii_case.h"
#include "platform/reg_key.h"

namespace vorlane::journal {
namespace {

using platform::kErrorFileNotFound;
using platform::kErrorMoreData;
using platform::kErrorNoMoreItems;
using platform::kOk;
using platform::RegHandle;
using platform::RegKey;
using platform::RegView;
using platform::Status;

// Joined("A\B", "\C\\D\") gives "A\B\C\D". The base is taken as it stands, so it must already be
// in this form; an empty base merely tidies the path.
std::string Joined(std::string_view base, std::string_view path) {
    // Empty parts (a closing or doubled backslash) count for nothing, as the registry takes them.
    std::string out(base);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            if (!out.empty()) {
                out += '\\';
            }
            out += path.substr(start, end - start);
        }
        start = end + 1;
    }
    return out;
}

// Turns the WOW64 bits of an access mask into a view. The 64-bit flag is tested first and wins if
// both are set; without either, the view is the registry's own. Under kOnly the bits mean nothing.
RegView ViewOf(std::uint32_t bits, RegView own) {
    if (own == RegView::kOnly) {
        return RegView::kOnly;
    }
    if (bits & platform::kKeyWow64_64Key) {
        return RegView::k64;
    }
    if (bits & platform::kKeyWow64_32Key) {
        return RegView::k32;
    }
    return own;
}

// A value as it is now: kOk and `value` filled, kErrorFileNotFound when there is none.
Status ReadValue(platform::Registry& registry, RegHandle key, std::string_view name,
                 RegFileValue& value) {
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    Status status = registry.QueryValue(key, name, &type, nullptr, &length);
    for (int attempt = 0; attempt < 4 && status == kOk; ++attempt) {
        std::string data(length, '\0');
        std::uint32_t got = length;
        status = registry.QueryValue(key, name, &type,
                                     reinterpret_cast<std::uint8_t*>(data.data()), &got);
        if (status == kOk) {
            data.resize(got);
            value.name = std::string(name);
            // An empty name stands for the key's default value, which a .reg file writes as "@".
            value.isDefault = name.empty();
            value.type = type;
            value.data = std::move(data);
            return kOk;
        }
        if (status == kErrorMoreData) {
            length = got;  // grew meanwhile: ask again
            status = kOk;
        }
    }
    return status;
}

}  // namespace

std::string RegFilePath(RegHandle root, std::string_view path, RegView view, RegView ownView) {
    std::string base = root == platform::kHkeyCurrentUser ? "HKEY_CURRENT_USER"
                                                          : "HKEY_LOCAL_MACHINE";
    std::string below = Joined("", path);
    // For the 32-bit view of "Software\Vorlane" under the machine root the result is
    // "HKEY_LOCAL_MACHINE\Software\WOW6432Node\Vorlane", so the file names that copy outright. The
    // backslash added for the comparison makes whole parts match: "SoftwareX" is left alone, and a
    // path already below WOW6432Node does not get it twice.
    if (root == platform::kHkeyLocalMachine && ownView != RegView::kOnly &&
        view == RegView::k32 && StartsWithFolded(below + "\\", "software\\") &&
        !StartsWithFolded(below + "\\", "software\\wow6432node\\")) {
        // 8 is the length of "software", whatever its case.
        below.insert(8, "\\WOW6432Node");
    }
    return below.empty() ? base : base + "\\" + below;
}

// Appends a block for the key and then, depth first, for those below it, so an import makes a
// parent before its subkeys. `path` with the view bits in `access` is what gets opened; `filePath`
// is the same key as the file names it, and both grow by one name per level. On failure `blocks`
// may hold part of the tree, which the caller must not record.
Status SnapshotTree(platform::Registry& registry, RegHandle root, const std::string& path,
                    std::uint32_t access, const std::string& filePath,
                    std::vector<RegFileKey>& blocks) {
    RegKey key;
    Status status =
        RegKey::OpenEx(registry, root, path, platform::kKeyRead | access, key);
    if (status != kOk) {
        return status;
    }
    RegFileKey block;
    block.path = filePath;
    std::vector<char> name(platform::kMaxValueNameBuffer);
    for (std::uint32_t i = 0;; ++i) {
        // Set anew for each value: the call replaces the buffer's size with the length of the name
        // it found.
        std::uint32_t nameLength = static_cast<std::uint32_t>(name.size());
        status = registry.EnumValue(key.Get(), i, name.data(), &nameLength, nullptr, nullptr,
                                    nullptr);
        if (status == kErrorNoMoreItems) {
            break;
        }
        if (status != kOk) {
            return status;
        }
        RegFileValue value;
        status = ReadValue(registry, key.Get(), std::string_view(name.data(), nameLength), value);
        if (status != kOk) {
            return status;
        }
        block.values.push_back(std::move(value));
    }
    // Pushed even with no values, since an empty key has to be put back too.
    blocks.push_back(std::move(block));
    // The names are gathered before any subkey is entered, so the enumeration is finished when the
    // recursion starts.
    std::vector<std::string> subkeys;
    for (std::uint32_t i = 0;; ++i) {
        std::uint32_t nameLength = platform::kMaxKeyNameBuffer;
        std::vector<char> sub(nameLength);
        status = registry.EnumKey(key.Get(), i, sub.data(), &nameLength);
        if (status == kErrorNoMoreItems) {
            break;
        }
        if (status != kOk) {
            return status;
        }
        subkeys.emplace_back(sub.data(), nameLength);
    }
    for (const std::string& sub : subkeys) {
        status = SnapshotTree(registry, root, Joined(path, sub), access, filePath + "\\" + sub,
                              blocks);
        // Another failure ends the whole snapshot, and with it the delete: BackUpKeyDelete hands
        // the status back and inner_ is not asked to delete.
        if (status != kOk && status != kErrorFileNotFound) {
            return status;
        }
    }
    return kOk;
}

// The predefined roots are never stored: their place is the root itself, with an empty path and no
// view. Another handle is known only if it was opened or created through this object below a known
// one; for the rest the changing methods answer kErrorNoBackup.
bool JournaledRegistry::Find(RegHandle key, Place& place) const {
    if (platform::IsPredefinedKey(key)) {
        place = Place{key, {}, 0};
        return true;
    }
    const auto it = places_.find(key);
    if (it == places_.end()) {
        return false;
    }
    place = it->second;
    return true;
}

JournaledRegistry::Place JournaledRegistry::Below(const Place& parent, std::string_view path,
                                                  std::uint32_t access) const {
    Place place;
    place.root = parent.root;
    place.path = Joined(parent.path, path);
    // Only the view bits of the mask are kept. Without them the parent's view carries over: a key
    // opened with plain read access below a 32-bit one is backed up from the 32-bit view as well.
    const std::uint32_t bits = access & platform::kKeyWow64Res;
    place.view = bits != 0 ? bits : parent.view;
    return place;
}

void JournaledRegistry::Remember(RegHandle parent, std::string_view path, std::uint32_t access,
                                 RegHandle out) {
    // Opening a predefined key with an empty path can give the same handle back; its place is
    // known already.
    if (out == parent || platform::IsPredefinedKey(out)) {
        return;
    }
    Place place;
    if (!Find(parent, place)) {
        // The system reuses handle values, so an old entry left here would give this key the path
        // of another.
        places_.erase(out);  // a key of unknown place: its changes cannot be backed up
        return;
    }
    places_[out] = Below(place, path, access);
}

std::string JournaledRegistry::FilePathOf(const Place& place) const {
    return RegFilePath(place.root, place.path, ViewOf(place.view, inner_.OwnView()),
                       inner_.OwnView());
}

Status JournaledRegistry::OpenKey(RegHandle parent, std::string_view path,
                                  RegHandle& out) noexcept {
    const Status status = inner_.OpenKey(parent, path, out);
    if (status == kOk) {
        Remember(parent, path, 0, out);
    }
    return status;
}

Status JournaledRegistry::OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                                    RegHandle& out) noexcept {
    const Status status = inner_.OpenKeyEx(parent, path, access, out);
    if (status == kOk) {
        Remember(parent, path, access, out);
    }
    return status;
}

Status JournaledRegistry::CreateKey(RegHandle parent, std::string_view path,
                                    RegHandle& out) noexcept {
    // Goes through CreateKeyEx so that the backup is made in one place.
    return CreateKeyEx(parent, path, platform::kKeyAllAccess, out);
}

Status JournaledRegistry::CreateKeyEx(RegHandle parent, std::string_view path,
                                      std::uint32_t access, RegHandle& out) noexcept {
    if (journal_.Open()) {
        Place place;
        if (!Find(parent, place)) {
            return kErrorNoBackup;
        }
        // The first missing key on the way is the one the change makes: putting it back is
        // deleting that one, with whatever is made below it.
        const Place target = Below(place, path, access);
        std::string existing = place.path;
        std::string missing;
        std::size_t start = 0;
        // For "A\B\C" where only A exists, the probes find A, stop at A\B, and record the removal
        // of A\B, which takes C with it. If no part is missing nothing is recorded. An empty path
        // still gets one round, which probes the parent itself.
        const std::string rest = Joined("", path);
        while (start <= rest.size()) {
            std::size_t end = rest.find('\\', start);
            if (end == std::string::npos) {
                end = rest.size();
            }
            const std::string next = Joined(existing, rest.substr(start, end - start));
            RegKey probe;
            // Probed from the root, in the view the new key will have, and through inner_, so that
            // these handles leave no trace in places_.
            const Status status = RegKey::OpenEx(inner_, place.root, next,
                                                 platform::kKeyQueryValue | target.view, probe);
            if (status == kErrorFileNotFound) {
                missing = next;
                break;
            }
            // Whether the key exists cannot be told, so it is neither recorded nor created.
            if (status != kOk) {
                return status;
            }
            existing = next;
            start = end + 1;
        }
        if (!missing.empty()) {
            RegFileKey gone;
            gone.path = FilePathOf(Place{place.root, missing, target.view});
            gone.remove = true;
            if (journal_.Record({gone}, "key created: " + gone.path) != kOk) {
                return kErrorNoBackup;
            }
        }
    }
    const Status status = inner_.CreateKeyEx(parent, path, access, out);
    if (status == kOk) {
        Remember(parent, path, access, out);
    }
    return status;
}

// Records the value as it is now, or, when it is missing, a block that removes it: undoing the set
// of a new value means deleting it. `exists` tells which of the two was found. A failed Record
// comes back as kErrorNoBackup whatever its cause, so callers can tell a refusal from a registry
// error.
Status JournaledRegistry::BackUpValue(RegHandle key, std::string_view name, bool deleting,
                                      bool& exists) {
    exists = false;
    Place place;
    if (!Find(key, place)) {
        return kErrorNoBackup;
    }
    RegFileKey block;
    block.path = FilePathOf(place);
    // Read through a handle of our own: the caller's may have been opened to write only.
    RegKey own;
    Status status = RegKey::OpenEx(inner_, place.root, place.path,
                                   platform::kKeyQueryValue | place.view, own);
    if (status != kOk) {
        return status;
    }
    RegFileValue value;
    status = ReadValue(inner_, own.Get(), name, value);
    if (status == kOk) {
        exists = true;
    } else if (status == kErrorFileNotFound) {
        value.name = std::string(name);
        value.isDefault = name.empty();
        value.remove = true;
    } else {
        return status;
    }
    if (deleting && !exists) {
        // The caller still passes the delete on, and inner_ gives its own answer for a missing
        // value.
        return kOk;  // nothing will change
    }
    const std::string shown = block.path + "\\" + (name.empty() ? "@" : std::string(name));
    block.values.push_back(std::move(value));
    return journal_.Record({block}, (deleting ? "value deleted: " : "value set: ") + shown) == kOk
               ? kOk
               : kErrorNoBackup;
}

Status JournaledRegistry::SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                                   const std::uint8_t* data, std::uint32_t length) noexcept {
    if (journal_.Open()) {
        bool exists = false;
        // Returning here keeps the old value in place when it could not be backed up. `exists` is
        // needed only for the call.
        if (const Status status = BackUpValue(key, name, false, exists); status != kOk) {
            return status;
        }
    }
    return inner_.SetValue(key, name, type, data, length);
}

Status JournaledRegistry::DeleteValue(RegHandle key, std::string_view name) noexcept {
    if (journal_.Open()) {
        bool exists = false;
        if (const Status status = BackUpValue(key, name, true, exists); status != kOk) {
            return status;
        }
    }
    return inner_.DeleteValue(key, name);
}

Status JournaledRegistry::BackUpKeyDelete(RegHandle parent, std::string_view path,
                                          std::uint32_t view) {
    Place place;
    if (!Find(parent, place)) {
        return kErrorNoBackup;
    }
    const Place target = Below(place, path, view);
    // The whole tree becomes one group. When a caller deletes A\B and then A, there are two
    // groups, and as the journal writes the newest first, the import makes A again before A\B.
    std::vector<RegFileKey> blocks;
    const Status status =
        SnapshotTree(inner_, target.root, target.path, target.view, FilePathOf(target), blocks);
    if (status == kErrorFileNotFound) {
        return kOk;  // nothing will change
    }
    if (status != kOk) {
        return status;
    }
    const std::string shown = FilePathOf(target);
    return journal_.Record(std::move(blocks), "key deleted: " + shown) == kOk ? kOk
                                                                              : kErrorNoBackup;
}

Status JournaledRegistry::DeleteKey(RegHandle parent, std::string_view path) noexcept {
    if (journal_.Open()) {
        // View 0 asks for no view of its own, so the parent's applies.
        if (const Status status = BackUpKeyDelete(parent, path, 0); status != kOk) {
            return status;
        }
    }
    return inner_.DeleteKey(parent, path);
}

Status JournaledRegistry::DeleteKeyEx(RegHandle parent, std::string_view path,
                                      std::uint32_t view) noexcept {
    if (journal_.Open()) {
        // The same view goes to the backup and to the delete, so both concern the same copy of the
        // key.
        if (const Status status = BackUpKeyDelete(parent, path, view); status != kOk) {
            return status;
        }
    }
    return inner_.DeleteKeyEx(parent, path, view);
}

// Null for a registry of another type, even one that merely wraps a journaled one. RestoreRun then
// reports nothing found, and RunScope does nothing.
Journal* JournalOf(platform::Registry& registry) noexcept {
    auto* journaled = dynamic_cast<JournaledRegistry*>(&registry);
    return journaled != nullptr ? &journaled->journal() : nullptr;
}

// Scopes must not be nested: a second Begin on the same journal ends the first run, and once the
// inner scope closes, no run is open for the rest of the outer one.
RunScope::RunScope(platform::Registry& registry, std::string_view tool)
    : journal_(JournalOf(registry)) {
    if (journal_ != nullptr) {
        journal_->Begin(tool);
    }
}

// Ends the run on every way out of the scope, an early return included.
RunScope::~RunScope() {
    if (journal_ != nullptr) {
        journal_->End();
    }
}

Status JournaledRegistry::CloseKey(RegHandle key) noexcept {
    // A closed handle's value may be given to another key later, so its place must not outlive it.
    // A predefined key has no entry, and erasing it does nothing.
    places_.erase(key);
    return inner_.CloseKey(key);
}

}  // namespace vorlane::journal
