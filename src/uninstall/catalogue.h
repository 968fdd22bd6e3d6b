// The catalogue of installed programs: the subkeys of the Uninstall keys, each with the seven
// values that describe it, listed in the registry's own order. On 64-bit Windows the machine
// keeps 32-bit and 64-bit programs in two views, and programs installed for one user register
// below HKEY_CURRENT_USER: the catalogue lists the machine's entries of the process's own view,
// then those of the other view, then the current user's, each row keeping where it came from.
// The scan fills any list that implements UninstallList, so it runs (and is tested) without a
// window.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reg_key.h"
#include "platform/registry.h"

namespace vorlane::uninstall {

// Below each location's root, with its closing backslash: a program's key is this path followed
// by its subkey name.
inline constexpr std::string_view kUninstallKeyPath =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// The subkey names of one key, in the order the registry enumerates them.
using SubkeyNames = std::vector<std::string>;

// The text shown in a column whose value is missing or empty.
inline constexpr std::string_view kMissingText = "?";
// The list's picture for every program, in both sizes; there is no per-program icon.
inline constexpr int kProgramPicture = 1;

// One program's place: the Uninstall key's location and the program's subkey name there. Two
// locations may hold the same name for two programs.
struct ProgramRef {
    platform::RegLocation location;
    std::string name;

    bool operator==(const ProgramRef&) const = default;
};

// The locations the catalogue reads, in listing order: the machine's own view, the other view
// where the machine has one, the current user.
std::vector<platform::RegLocation> CatalogueLocations(platform::RegView ownView);

// Values that keep an entry out of the list although it has a DisplayName, as Windows' own list
// of programs does: a component of the system (SystemComponent = 1) and an update of another
// program (it names its program in ParentKeyName).
inline constexpr std::string_view kSystemComponentValue = "SystemComponent";
inline constexpr std::string_view kParentKeyNameValue = "ParentKeyName";

// One installed program as eight texts in column order, and where it lives.
struct UninstallEntry {
    std::string DisplayName;
    std::string UninstallString;
    std::string RegistryName;
    std::string Publisher;
    std::string DisplayVersion;
    std::string HelpLink;
    std::string URLInfoAbout;
    std::string Contact;
    platform::RegLocation Location;

    static constexpr std::size_t kColumnCount = 8;
    // The column's text, 0 being DisplayName.
    const std::string& Column(std::size_t column) const;
};

// The column headers, in column order. "URL Info About " keeps its closing blank.
inline constexpr std::array<std::string_view, UninstallEntry::kColumnCount> kColumnCaptions = {
    "Display Name",    "Uninstall String", "Registry Name",   "Publisher",
    "Display Version", "Help Link",        "URL Info About ", "Contact",
};

// The registry values read for each program, in reading order; DisplayName decides whether the
// program is listed.
inline constexpr std::array<std::string_view, 7> kValueNames = {
    "DisplayName", "UninstallString", "Publisher", "DisplayVersion",
    "HelpLink",    "URLInfoAbout",    "Contact",
};

// One list row: the key (the subkey name), the text of the first column, the seven further
// columns, the picture, and the location of the key.
struct UninstallRow {
    std::string key;
    std::string text;
    std::array<std::string, 7> subItems;
    int picture = kProgramPicture;
    platform::RegLocation location;

    ProgramRef Ref() const { return ProgramRef{location, key}; }
};

UninstallRow RowFor(const UninstallEntry& entry);

// The list the catalogue fills; the uninstall list window implements it over its list view.
class UninstallList {
public:
    virtual ~UninstallList() = default;
    virtual void Clear() = 0;
    virtual void Add(const UninstallRow& row) = 0;
    virtual std::size_t Count() const = 0;
};

// The count text shown beside "Found :": the count, a blank and `words`.
inline constexpr std::string_view kInstalledProgramsWords = "Installed Programs";
std::string StatusTextFor(std::size_t count, std::string_view words = kInstalledProgramsWords);

// The value's data as text: the string data up to its first NUL (all of it when there is none);
// empty when the key or value is missing or the value is no REG_SZ or REG_EXPAND_SZ. A value of
// more than 1 KB is read in two calls, size and data; if it changes between them, empty too.
std::string GetRegValue(platform::Registry& registry, platform::RegHandle root,
                        std::string_view path, std::string_view name);
// The same in a location's view.
std::string GetRegValue(platform::Registry& registry, const platform::RegLocation& location,
                        std::string_view path, std::string_view name);
// The same for a key that is already open.
std::string ReadValueText(platform::Registry& registry, platform::RegHandle key,
                          std::string_view name);
// Appends the name of every subkey of root\path to `names`, in enumeration order. Reads names of
// any length, and stops at the first failure other than a name too long for the buffer.
void EnumSubkeys(platform::Registry& registry, platform::RegHandle root, std::string_view path,
                 SubkeyNames& names);
// The same in a location's view.
void EnumSubkeys(platform::Registry& registry, const platform::RegLocation& location,
                 std::string_view path, SubkeyNames& names);
// Opens root\path in the location's view for reading; on failure `key` is left as it was.
platform::Status OpenInLocation(platform::Registry& registry, const platform::RegLocation& location,
                                std::string_view path, platform::RegKey& key);

// The module's state: the registry it reads, the list it fills, the key path of the last scan
// and the count text.
class Catalogue {
public:
    Catalogue(platform::Registry& registry, UninstallList& list) noexcept
        : registry_(registry), list_(list) {}

    // Rebuilds the list and the status text from the Uninstall keys of every location.
    void ShowUninstallList();
    // Sets the key path and appends the subkey names of the Uninstall key at `location`.
    void CollectUninstallKeys(const platform::RegLocation& location, SubkeyNames& names);
    // Reads one program's entry below UninstallKeyPath in its location, all seven values through
    // one open of its key, with "?" for every value but DisplayName that has no text.
    // DisplayName is empty when the program is not to be listed (hidden, or its key is gone).
    // Reaches keys whose full path is too long for GetRegValue under Wine (more than 260
    // characters).
    UninstallEntry ReadEntry(const ProgramRef& program);
    // One value of a program's key, read again from the registry as GetRegValue reads it.
    std::string ProgramValue(const ProgramRef& program, std::string_view name);
    // The locations this machine has, in listing order.
    std::vector<platform::RegLocation> Locations() const {
        return CatalogueLocations(registry_.OwnView());
    }

    std::string GetRegValue(platform::RegHandle root, std::string_view path,
                            std::string_view name) {
        return uninstall::GetRegValue(registry_, root, path, name);
    }
    void EnumSubkeys(platform::RegHandle root, std::string_view path, SubkeyNames& names) {
        uninstall::EnumSubkeys(registry_, root, path, names);
    }

    const std::string& UninstallKeyPath() const noexcept { return uninstallKeyPath_; }
    // The list window empties the path when it closes.
    void ClearUninstallKeyPath() noexcept { uninstallKeyPath_.clear(); }
    const std::string& StatusText() const noexcept { return statusText_; }
    // The words after the count, in the user's language; a count already shown takes them too.
    void SetCountWords(std::string words) {
        countWords_ = std::move(words);
        if (!statusText_.empty())
            statusText_ = StatusTextFor(list_.Count(), countWords_);
    }

private:
    UninstallEntry ReadEntryBelow(platform::RegHandle uninstallKey,
                                  const platform::RegLocation& location, std::string_view subkey);

    platform::Registry& registry_;
    UninstallList& list_;
    std::string uninstallKeyPath_;
    std::string statusText_;
    std::string countWords_{kInstalledProgramsWords};
};

}  // namespace vorlane::uninstall
