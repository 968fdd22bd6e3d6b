// One startup entry (StartupItem), the list rows that hold them, the snapshot the apply engine
// compares against, the texts every row is written and compared with (status texts, source
// labels), and the record text form that SaveProf.pro and profile files use.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/lock.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/text_codec.h"

namespace vorlane::startup {

// One startup entry: six texts, in column order (which is also their line order in files).
struct StartupItem {
    std::string TaskName;  // registry value name, shortcut name without ".lnk", or a fixed name
    std::string Status;    // one of the three status texts
    std::string LoadFrom;  // source label: it alone tells the apply engine where the entry lives
    std::string User;
    std::string When;
    std::string Location;  // what is started: value data, shortcut target or win.ini value

    static constexpr std::size_t kFieldCount = 6;
    std::string& Field(std::size_t index);
    const std::string& Field(std::size_t index) const;

    bool operator==(const StartupItem&) const = default;
};

inline constexpr std::array<std::string_view, StartupItem::kFieldCount> kColumnCaptions = {
    "Task Name", "Status", "Load From", "User", "When?", "Location",
};

// The three status texts of the current language, looked up afresh by every caller that writes
// or compares a status. Comparisons are exact and case-sensitive.
struct StatusTexts {
    std::string enabled;
    std::string disabled;
    std::string removed;
    // An entry still in its Run key or Startup folder that Windows itself was told not to start
    // (its StartupApproved mark): the Disabled text followed by a note, "Disabled (by Windows)".
    // Such an entry is in its source, so it is never recorded in SaveProf.pro; enabling it and
    // applying clears Windows' mark.
    std::string disabledByWindows;

    // The entry is in its source as the status was last applied.
    bool InSource(std::string_view status) const noexcept {
        return status == enabled || status == disabledByWindows;
    }
};
StatusTexts LoadStatusTexts(language::Language& language);

// The labels of the sources that have a slot of their own (machine labels are built, see
// MachineLabel).
struct SourceLabels {
    std::string userRun;
    std::string startupCurrentUser;
    std::string startupAllUsers;
    std::string winIniLoad;
    std::string winIniRun;
};
void LoadSourceLabels(language::Language& language, SourceLabels& labels);

// What the startup code works through: the platform and the current language.
struct StartupPorts {
    platform::Registry& registry;
    platform::Files& files;
    platform::Ini& ini;
    platform::Shell& shell;
    language::Language& language;
    // The ANSI code page of SaveProf.pro and profiles; none: their bytes pass as they are.
    platform::TextCodec* codec = nullptr;
    // Held while the record files are read again, merged and written; none: no other process.
    platform::NamedLock* lock = nullptr;
};

// ---- rows and snapshot ----------------------------------------------------------------------

// A row stands for one entry of the snapshot (its index there) once it has been scanned or
// applied; rows that came from elsewhere (a profile, say) stand for none until an apply gives
// them one. Pairing rows with their own entry, not with a position, keeps an apply right after
// rows have moved (a removal, Reset All, a loaded profile).
inline constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

struct StartupRow {
    StartupItem item;
    std::size_t entry = kNoEntry;
    // The Startup-folder file the scan found the row as ("Tool.lnk", or "Tool" for a plain file
    // of the same TaskName); empty for rows of other sources and rows read from files. Only the
    // file itself is ever acted on.
    std::string file;
};

// The manager's list: rows in the order they were appended, never sorted. The window's list
// view mirrors it (row text TaskName, sub-items the other five fields in order).
class StartupList {
public:
    std::size_t Count() const noexcept { return rows_.size(); }
    bool Empty() const noexcept { return rows_.empty(); }
    // Rows are counted from 0.
    const StartupRow& Row(std::size_t index) const { return rows_.at(index); }
    StartupRow& Row(std::size_t index) { return rows_.at(index); }
    const std::vector<StartupRow>& Rows() const noexcept { return rows_; }

    void Append(StartupItem item, std::size_t entry = kNoEntry, std::string file = {});
    void Remove(std::size_t index);
    void Clear() noexcept { rows_.clear(); }

private:
    std::vector<StartupRow> rows_;
};

// SnapshotItems with SnapshotCount: the status last applied to every entry. Elements are only
// ever added, so an element's index names its entry for the life of the window. There is always
// one spare element at the end: Items().size() == Count() + 1.
class Snapshot {
public:
    Snapshot() : items_(1) {}

    // The end of a full scan: one element per row, in row order, each row standing for its own.
    void Take(StartupList& list);
    // Fills the spare with `item`, adds a new spare, and gives the filled element's index.
    std::size_t Grow(const StartupItem& item, const std::string& file = {});

    // SnapshotCount: the valid elements (the spare not counted).
    std::size_t Count() const noexcept { return items_.size() - 1; }
    const std::vector<StartupItem>& Items() const noexcept { return items_; }
    StartupItem& Item(std::size_t index) { return items_.at(index); }
    const StartupItem& Item(std::size_t index) const { return items_.at(index); }
    // The Startup-folder file of the row the element was taken from (see StartupRow::file).
    const std::string& File(std::size_t index) const { return files_.at(index); }

private:
    std::vector<StartupItem> items_;
    std::vector<std::string> files_ = std::vector<std::string>(1);
};

// Gives every row that stands for no entry the entry it is: first an unused element equal to it
// in all six fields, else an unused element of the same place (TaskName and LoadFrom). An element
// is unused when no row stands for it. Rows without a match keep standing for none.
void PairRowsWithSnapshot(StartupList& list, const Snapshot& snapshot);

// ---- record text form -----------------------------------------------------------------------

// Items as six CR LF-ended lines each, fields in column order, bytes as they are.
std::string FormatRecords(std::span<const StartupItem> items);
// Reads records back: six lines per item until the end. Lines end at CR LF (a lone LF or CR is
// taken as a line end too, for files that passed through an editor). A last record of fewer than
// six lines gives an item with the fields read so far; an empty first line is an empty TaskName.
std::vector<StartupItem> ParseRecords(std::string_view bytes);
// True when the item can be written as a record and read back the same: no field holds a line
// break.
bool FitsRecordForm(const StartupItem& item) noexcept;

// WriteProfile: writes items[0] to items[count-1] to `path` in the record text form, replacing
// the file in one step (a complete new file or the old one, never a part). An empty path writes
// nothing and gives kOk; a list of no items gives an empty file.
// Every field goes through the code page of `codec` (none: bytes as they are); a field it cannot
// write refuses the whole file with kErrorNoUnicodeTranslation, and nothing is written.
platform::Status WriteProfile(platform::Files& files, std::span<const StartupItem> items,
                              std::string_view path,
                              platform::TextCodec* codec = nullptr) noexcept;
// Reads a whole file of records, each field from the code page of `codec`. On failure `items`
// is untouched.
platform::Status ReadProfile(platform::Files& files, std::string_view path,
                             std::vector<StartupItem>& items,
                             platform::TextCodec* codec = nullptr) noexcept;

// "<Windows folder>\SaveProf.pro", where disabled entries live; empty when the Windows folder is
// unknown.
std::string RecordFilePath(platform::Files& files);
inline constexpr std::string_view kRecordFileName = "SaveProf.pro";

}  // namespace vorlane::startup
