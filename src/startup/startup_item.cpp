/*
 * Keeps startup items as list rows and as a snapshot, and turns them into record text and back. A
 * row refers to its snapshot item by index: Take sets the index for every row, and
 * PairRowsWithSnapshot finds one for rows that have none. The text form has no field names, so
 * FormatRecords and ParseRecords both depend on the order in StartupItem::Field. WriteProfile and
 * ReadProfile add file access and the code page conversion.
 */
#include "startup/startup_item.h"

#include "startup/record_files.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace vorlane::startup {

namespace keys = language::keys;

// This order is the order of the lines in a record file; swapping two cases would misread files
// already written. Valid indexes are 0 to 5.
std::string& StartupItem::Field(std::size_t index) {
    switch (index) {
        case 0:
            return TaskName;
        case 1:
            return Status;
        case 2:
            return LoadFrom;
        case 3:
            return User;
        case 4:
            return When;
        case 5:
            return Location;
        default:
            throw std::out_of_range("StartupItem field");
    }
}

const std::string& StartupItem::Field(std::size_t index) const {
    // Lets both overloads share one switch; nothing is written through the cast, and the result is
    // const again.
    return const_cast<StartupItem&>(*this).Field(index);
}

StatusTexts LoadStatusTexts(language::Language& language) {
    StatusTexts texts{
        language.SetCaptionfromINI(keys::kEnabledStatus),
        language.SetCaptionfromINI(keys::kDisabledStatus),
        language.SetCaptionfromINI(keys::kRemovedStatus),
        {},
    };
    // Built from `disabled`, so it can only be filled once the texts above are loaded.
    texts.disabledByWindows =
        texts.disabled + " " + language.SetCaptionfromINI(keys::kDisabledByWindowsNote);
    return texts;
}

void LoadSourceLabels(language::Language& language, SourceLabels& labels) {
    labels.userRun = language.SetCaptionfromINI(keys::kUserRunLabel);
    labels.startupCurrentUser = language.SetCaptionfromINI(keys::kStartupCurrentUserLabel);
    labels.startupAllUsers = language.SetCaptionfromINI(keys::kStartupAllUsersLabel);
    labels.winIniLoad = language.SetCaptionfromINI(keys::kWinIniLoadLabel);
    labels.winIniRun = language.SetCaptionfromINI(keys::kWinIniRunLabel);
}

// ---- rows and snapshot ----------------------------------------------------------------------

void StartupList::Append(StartupItem item, std::size_t entry, std::string file) {
    rows_.push_back(StartupRow{std::move(item), entry, std::move(file)});
}

// An index past the end is ignored. Later rows move up by one but keep their `entry`, which counts
// in the snapshot and not in the list.
void StartupList::Remove(std::size_t index) {
    if (index < rows_.size()) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// The copies are built aside, so running out of memory while copying leaves the old snapshot and
// the rows' indexes as they were.
void Snapshot::Take(StartupList& list) {
    std::vector<StartupItem> items;
    std::vector<std::string> files;
    items.reserve(list.Count() + 1);
    files.reserve(list.Count() + 1);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        items.push_back(list.Row(i).item);
        files.push_back(list.Row(i).file);
    }
    // A blank item closes the arrays, so three rows give four items; Grow uses it as the next free
    // slot.
    items.emplace_back();
    files.emplace_back();
    items_ = std::move(items);
    files_ = std::move(files);
    for (std::size_t i = 0; i < list.Count(); ++i) {
        list.Row(i).entry = i;
    }
}

// Fills the blank last slot and adds a new blank: with four items the new one gets index 3 and the
// size becomes five, while earlier indexes stay valid. The blank must exist, as size() - 1 would
// wrap on an empty array. `item` and `file` must not refer into the snapshot, since growing may
// move its storage.
std::size_t Snapshot::Grow(const StartupItem& item, const std::string& file) {
    const std::size_t index = items_.size() - 1;
    items_.emplace_back();
    files_.emplace_back();
    items_[index] = item;
    files_[index] = file;
    return index;
}

void PairRowsWithSnapshot(StartupList& list, const Snapshot& snapshot) {
    std::vector<bool> used(snapshot.Count(), false);
    for (const StartupRow& row : list.Rows()) {
        if (row.entry < used.size()) {
            used[row.entry] = true;
        }
    }
    // Goes through the rows in order and gives each unpaired one the first free entry that
    // matches, marking it used so that identical rows get different entries. A row without a match
    // keeps kNoEntry.
    const auto pair = [&](auto&& matches) {
        for (std::size_t r = 0; r < list.Count(); ++r) {
            StartupRow& row = list.Row(r);
            if (row.entry != kNoEntry) {
                continue;
            }
            for (std::size_t e = 0; e < used.size(); ++e) {
                if (!used[e] && matches(row.item, snapshot.Item(e))) {
                    row.entry = e;
                    used[e] = true;
                    break;
                }
            }
        }
    };
    // Full matches run over all rows first, so the looser pass cannot take an entry that another
    // row equals exactly. The second pass finds rows whose other fields, such as Status, have
    // changed.
    pair([](const StartupItem& a, const StartupItem& b) { return a == b; });
    pair([](const StartupItem& a, const StartupItem& b) {
        return a.TaskName == b.TaskName && a.LoadFrom == b.LoadFrom;
    });
}

// ---- record text form -----------------------------------------------------------------------

std::string FormatRecords(std::span<const StartupItem> items) {
    std::string bytes;
    for (const StartupItem& item : items) {
        for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
            bytes += item.Field(f);
            // Empty fields get their line too, since ParseRecords knows a field only by its
            // position.
            bytes += "\r\n";
        }
    }
    return bytes;
}

// Counts lines: each run of kFieldCount lines makes one item, with no mark between items. Text
// that ends early still gives a last item, whose missing fields keep their defaults.
std::vector<StartupItem> ParseRecords(std::string_view bytes) {
    std::vector<StartupItem> items;
    std::size_t field = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        const std::string_view line =
            bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        if (field == 0) {
            items.emplace_back();
        }
        items.back().Field(field).assign(line);
        field = (field + 1) % StartupItem::kFieldCount;
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
        // CR LF is one break; otherwise the LF would read as an empty field and shift all that
        // follow. A lone CR or LF ends a field as well.
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
    }
    return items;
}

// A line break inside a field would come back as an extra field and shift every later one.
bool FitsRecordForm(const StartupItem& item) noexcept {
    for (std::size_t f = 0; f < StartupItem::kFieldCount; ++f) {
        if (item.Field(f).find_first_of("\r\n") != std::string::npos) {
            return false;
        }
    }
    return true;
}

platform::Status WriteProfile(platform::Files& files, std::span<const StartupItem> items,
                              std::string_view path, platform::TextCodec* codec) noexcept {
    // An empty path means that there is nowhere to write, and counts as success.
    if (path.empty()) {
        return platform::kOk;
    }
    try {
        std::string bytes;
        if (const platform::Status status = EncodeRecords(codec, items, bytes)) {
            return status;
        }
        return files.WriteFileAtomic(path, bytes);
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

platform::Status ReadProfile(platform::Files& files, std::string_view path,
                             std::vector<StartupItem>& items,
                             platform::TextCodec* codec) noexcept {
    try {
        std::string bytes;
        if (const platform::Status status = files.ReadFile(path, bytes); status != platform::kOk) {
            return status;
        }
        // Reached only after a successful read, so `items` keeps its contents when the file is
        // missing or unreadable.
        items = DecodeRecords(codec, bytes);
        return platform::kOk;
    } catch (const std::bad_alloc&) {
        return 8;
    }
}

std::string RecordFilePath(platform::Files& files) {
    const std::string folder = files.WindowsFolder();
    if (folder.empty()) {
        return {};
    }
    return folder + "\\" + std::string(kRecordFileName);
}

}  // namespace vorlane::startup
