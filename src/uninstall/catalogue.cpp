#include "uninstall/catalogue.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/reg_key.h"

namespace vorlane::uninstall {

using platform::RegHandle;
using platform::Registry;
using platform::RegKey;

namespace {

// Room for the longest name Windows and Wine allow, in UTF-8, and its NUL; a name that still
// does not fit grows the buffer rather than ending the walk.
constexpr std::size_t kSubkeyNameBuffer = platform::kMaxKeyNameBuffer;
constexpr std::size_t kLargestSubkeyNameBuffer = 32768;

std::string OrMissing(std::string text) {
    return text.empty() ? std::string(kMissingText) : std::move(text);
}

// Holds every value that installers write in practice; longer ones take a second call.
constexpr std::uint32_t kFixedValueBuffer = 1024;

std::string UpToNul(std::string_view data) {
    return std::string(data.substr(0, data.find('\0')));
}

bool IsStringType(std::uint32_t type) {
    return type == platform::kRegSz || type == platform::kRegExpandSz;
}

// SystemComponent as installers write it: a DWORD 1. Anything else (missing, 0, another type)
// leaves the entry listed.
bool IsSystemComponent(Registry& registry, RegHandle key) {
    std::uint32_t value = 0;
    std::uint32_t type = 0;
    std::uint32_t length = sizeof(value);
    return registry.QueryValue(key, kSystemComponentValue, &type,
                               reinterpret_cast<std::uint8_t*>(&value), &length) == platform::kOk &&
           type == platform::kRegDword && length == sizeof(value) && value == 1;
}

bool IsUpdateOfAnother(Registry& registry, RegHandle key) {
    return !ReadValueText(registry, key, kParentKeyNameValue).empty();
}

}  // namespace

std::vector<platform::RegLocation> CatalogueLocations(platform::RegView ownView) {
    std::vector<platform::RegLocation> locations{{platform::kHkeyLocalMachine, ownView}};
    if (ownView != platform::RegView::kOnly) {
        locations.push_back({platform::kHkeyLocalMachine, platform::OtherView(ownView)});
    }
    // The current user's software keys are shared by both views.
    locations.push_back({platform::kHkeyCurrentUser, platform::RegView::kOnly});
    return locations;
}

platform::Status OpenInLocation(Registry& registry, const platform::RegLocation& location,
                                std::string_view path, RegKey& key) {
    return RegKey::OpenEx(registry, location.root, path, platform::kKeyRead | location.Access(),
                          key);
}

const std::string& UninstallEntry::Column(std::size_t column) const {
    switch (column) {
        case 0:
            return DisplayName;
        case 1:
            return UninstallString;
        case 2:
            return RegistryName;
        case 3:
            return Publisher;
        case 4:
            return DisplayVersion;
        case 5:
            return HelpLink;
        case 6:
            return URLInfoAbout;
        default:
            return Contact;
    }
}

UninstallRow RowFor(const UninstallEntry& entry) {
    UninstallRow row;
    row.key = entry.RegistryName;
    row.text = entry.DisplayName;
    for (std::size_t i = 0; i < row.subItems.size(); ++i) {
        row.subItems[i] = entry.Column(i + 1);
    }
    row.picture = kProgramPicture;
    row.location = entry.Location;
    return row;
}

std::string StatusTextFor(std::size_t count, std::string_view words) {
    return std::to_string(count) + " " + std::string(words);
}

std::string ReadValueText(Registry& registry, RegHandle key, std::string_view name) {
    // One read into a fixed buffer serves nearly every value with one call instead of a size
    // probe and a read, which halves the scan's calls (each a round trip to Wine's server).
    // What it yields is the same: the data as stored, up to its first NUL.
    std::array<char, kFixedValueBuffer> fixed;
    std::uint32_t type = 0;
    std::uint32_t length = kFixedValueBuffer;
    const platform::Status status = registry.QueryValue(
        key, name, &type, reinterpret_cast<std::uint8_t*>(fixed.data()), &length);
    if (status == platform::kOk) {
        return IsStringType(type) ? UpToNul(std::string_view(fixed.data(), length)) : std::string();
    }
    if (status != platform::kErrorMoreData) {
        return {};
    }
    // Longer: a buffer of exactly the size just reported.
    std::string text(length, ' ');
    std::uint32_t readType = 0;
    std::uint32_t readLength = length;
    if (registry.QueryValue(key, name, &readType, reinterpret_cast<std::uint8_t*>(text.data()),
                            &readLength) != platform::kOk) {
        return {};
    }
    // Changed between the two calls: its size or kind is no longer what the buffer was made
    // for, so nothing of it is trusted.
    if (readLength != length || !IsStringType(readType)) {
        return {};
    }
    return UpToNul(text);
}

std::string GetRegValue(Registry& registry, RegHandle root, std::string_view path,
                        std::string_view name) {
    RegKey key;
    if (RegKey::Open(registry, root, path, key) != platform::kOk) {
        return {};
    }
    return ReadValueText(registry, key.Get(), name);
}

std::string GetRegValue(Registry& registry, const platform::RegLocation& location,
                        std::string_view path, std::string_view name) {
    RegKey key;
    if (OpenInLocation(registry, location, path, key) != platform::kOk) {
        return {};
    }
    return ReadValueText(registry, key.Get(), name);
}

namespace {

void EnumOpenKey(Registry& registry, const RegKey& key, SubkeyNames& names) {
    std::string buffer(kSubkeyNameBuffer, '\0');
    std::uint32_t index = 0;
    for (;;) {
        auto length = static_cast<std::uint32_t>(buffer.size());
        const platform::Status status = registry.EnumKey(key.Get(), index, buffer.data(), &length);
        if (status == platform::kErrorMoreData && buffer.size() < kLargestSubkeyNameBuffer) {
            // A longer name than the buffer holds: read the same subkey again with more room,
            // so that neither it nor any after it is lost.
            buffer.assign(buffer.size() * 2, '\0');
            continue;
        }
        if (status != platform::kOk) {
            return;
        }
        const std::string_view name(buffer.data(), length);
        names.emplace_back(name.substr(0, name.find('\0')));
        ++index;
    }
}

}  // namespace

void EnumSubkeys(Registry& registry, RegHandle root, std::string_view path, SubkeyNames& names) {
    RegKey key;
    if (RegKey::Open(registry, root, path, key) != platform::kOk) {
        return;
    }
    EnumOpenKey(registry, key, names);
}

void EnumSubkeys(Registry& registry, const platform::RegLocation& location, std::string_view path,
                 SubkeyNames& names) {
    RegKey key;
    if (OpenInLocation(registry, location, path, key) != platform::kOk) {
        return;
    }
    EnumOpenKey(registry, key, names);
}

void Catalogue::CollectUninstallKeys(const platform::RegLocation& location, SubkeyNames& names) {
    uninstallKeyPath_.assign(kUninstallKeyPath);
    uninstall::EnumSubkeys(registry_, location, uninstallKeyPath_, names);
}

UninstallEntry Catalogue::ReadEntry(const ProgramRef& program) {
    RegKey uninstallKey;
    OpenInLocation(registry_, program.location, uninstallKeyPath_, uninstallKey);
    return ReadEntryBelow(uninstallKey.Get(), program.location, program.name);
}

std::string Catalogue::ProgramValue(const ProgramRef& program, std::string_view name) {
    // Opened in steps, as the scan does: a long subkey name makes a full path Wine refuses.
    RegKey uninstallKey;
    RegKey key;
    if (program.name.empty() ||
        OpenInLocation(registry_, program.location, uninstallKeyPath_, uninstallKey) !=
            platform::kOk ||
        RegKey::OpenEx(registry_, uninstallKey.Get(), program.name, platform::kKeyQueryValue,
                       key) != platform::kOk) {
        return {};
    }
    return ReadValueText(registry_, key.Get(), name);
}

UninstallEntry Catalogue::ReadEntryBelow(RegHandle uninstallKey,
                                         const platform::RegLocation& location,
                                         std::string_view subkey) {
    UninstallEntry entry;
    entry.RegistryName.assign(subkey);
    entry.Location = location;
    RegKey key;
    if (uninstallKey == 0 || subkey.empty() ||
        RegKey::OpenEx(registry_, uninstallKey, subkey, platform::kKeyQueryValue, key) !=
            platform::kOk) {
        return entry;
    }
    entry.DisplayName = ReadValueText(registry_, key.Get(), kValueNames[0]);
    if (entry.DisplayName.empty()) {
        return entry;
    }

    entry.UninstallString = OrMissing(ReadValueText(registry_, key.Get(), kValueNames[1]));
    entry.Publisher = OrMissing(ReadValueText(registry_, key.Get(), kValueNames[2]));
    entry.DisplayVersion = OrMissing(ReadValueText(registry_, key.Get(), kValueNames[3]));
    entry.HelpLink = OrMissing(ReadValueText(registry_, key.Get(), kValueNames[4]));
    entry.URLInfoAbout = OrMissing(ReadValueText(registry_, key.Get(), kValueNames[5]));
    entry.Contact = OrMissing(ReadValueText(registry_, key.Get(), kValueNames[6]));
    // Read after the seven, which keeps their reading order; hidden entries are few.
    if (IsSystemComponent(registry_, key.Get()) || IsUpdateOfAnother(registry_, key.Get())) {
        entry.DisplayName.clear();
    }
    return entry;
}

void Catalogue::ShowUninstallList() {
    list_.Clear();
    bool visited = false;
    for (const platform::RegLocation& location : Locations()) {
        SubkeyNames names;
        CollectUninstallKeys(location, names);
        // Each program's key is opened below the Uninstall key rather than by its full path:
        // Wine refuses paths of more than 260 characters, which a long subkey name makes.
        RegKey uninstallKey;
        if (!names.empty()) {
            OpenInLocation(registry_, location, uninstallKeyPath_, uninstallKey);
        }
        for (const std::string& subkey : names) {
            const UninstallEntry entry = ReadEntryBelow(uninstallKey.Get(), location, subkey);
            if (!entry.DisplayName.empty()) {
                list_.Add(RowFor(entry));
            }
            statusText_ = StatusTextFor(list_.Count(), countWords_);
            visited = true;
        }
    }
    // Uninstall keys that are missing or have no subkeys visit none of them; a count left from
    // an earlier scan would then stand beside the emptied list, so it follows the list too.
    // Before any scan has counted, the text stays empty.
    if (!visited && !statusText_.empty()) {
        statusText_ = StatusTextFor(list_.Count(), countWords_);
    }
}

}  // namespace vorlane::uninstall
