// The apply engine: carries the marks of the list out to the sources. Entries marked Disabled or
// Removed leave the registry key, Startup folder or win.ini line they came from; entries marked
// Enabled go back from their stored Location; rows marked Removed leave the list; and the set of
// disabled entries is kept in SaveProf.pro, the only place a disabled entry lives.
//
// Nothing a user disabled may be lost, whenever the program stops: the record file is written
// (in one step) with every entry about to be disabled, and every entry about to be put back,
// before any entry is taken out of or put back into its source. When that write fails nothing
// is changed at all. An entry that cannot be taken out keeps the status it really has, and so
// does one that cannot be put back; the report names them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup/record_files.h"
#include "startup/startup_item.h"

namespace vorlane::startup {

// Where an entry lives, found from its LoadFrom text.
enum class Source {
    kNone,
    kUserRun,
    kMachineRun,
    kMachineRunOnce,
    kMachineRunOnceEx,
    kMachineRunServices,
    // The machine keys of the named view of 64-bit Windows, whatever the process's own.
    kMachineRun32,
    kMachineRunOnce32,
    kMachineRunOnceEx32,
    kMachineRunServices32,
    kMachineRun64,
    kMachineRunOnce64,
    kMachineRunOnceEx64,
    kMachineRunServices64,
    kStartupCurrentUser,
    kStartupAllUsers,
    kWinIniLoad,
    kWinIniRun,
};

// The LoadFrom table: compared exactly, in this order, with the labels of the current language
// and the fixed machine labels; the first match decides. "Registry(Machine Run)" and its three
// siblings name the process's own view; "Registry(Machine Run 32-bit)", "... 64-bit" and theirs
// name a view, so that a record says where its entry goes back to whichever build reads it.
Source FindSource(std::string_view loadFrom, const SourceLabels& labels) noexcept;

// Where a label's entry lives, as one text that does not depend on the language or on which build
// reads it: "HKCU\Run", "HKLM\Run 64-bit", "Startup user" and so on. A machine label that names
// no view ("Registry(Machine Run)") names the reader's own, which on 64-bit Windows is spelt
// out. Empty for a label that names no source.
std::string PlaceOf(std::string_view loadFrom, const SourceLabels& labels,
                    platform::RegView ownView);
// The label a record is written with: a machine label that names no view gets the view of the
// program writing it, on 64-bit Windows, so that the record goes back into that view whichever
// build reads it. Other labels stay as they are.
std::string RecordLoadFrom(std::string_view loadFrom, platform::RegView ownView);

// The label a record read from a record file stands for. A machine label that names no view
// ("Registry(Machine Run)") was written by a program that named none: on 64-bit Windows that was
// the 32-bit program, or the 64-bit one before its records named their view, so such a record
// names the 32-bit view whichever build reads it. With one view (32-bit Windows) it stays as it
// is. Other labels stay as they are.
std::string StoredRecordLoadFrom(std::string_view loadFrom, platform::RegView ownView);

// True when `name` can stand in "<Startup folder>\<name>.lnk" and name a file in that folder:
// not empty, not "." or "..", no path separator, no drive, no character Windows forbids in file
// names (<>:"/\|?* and control characters), and no device name (CON, PRN, AUX, NUL, COM1 to
// COM9, LPT1 to LPT9) before its first dot.
bool IsSafeTaskName(std::string_view name) noexcept;

// Why an entry was left as it was.
enum class Problem {
    kNone,
    kPlatform,       // the platform refused; the status says why
    kUnknownSource,  // LoadFrom names no source of the current language
    kUnsafeName,     // TaskName cannot be used as a file name
    kNotAShortcut,   // the Startup-folder file is no shortcut, and only shortcuts are handled
    kNoFolder,       // the Startup folder or the Windows folder is unknown
    kNoRecordForm,   // a field holds a line break, so it cannot be recorded as it is
    kNotInCodePage,  // a field holds a character the record file's code page cannot write
    kNotKept,        // what the entry is could not be read, so it could not come back as it was
    kChanged,        // it changed after it was read and recorded, so what is there now stays
};

struct SourceResult {
    Problem problem = Problem::kNone;
    platform::Status status = platform::kOk;
    bool ok() const noexcept { return problem == Problem::kNone; }
};

// What an entry is as it is about to be taken out, read from its source.
struct CapturedEntry {
    // What SaveProf.pro cannot hold of it (its type and raw data, the shortcut file's bytes);
    // nothing for a win.ini line or an entry that is already gone.
    bool kept = false;
    KeptEntry entry;
    // The Location its record holds, as the scan would read it now: the value's data as text,
    // the shortcut's target, the win.ini line. Unset when the entry is already gone.
    std::optional<std::string> location;

    bool operator==(const CapturedEntry&) const = default;
};

struct EntryFailure {
    StartupItem item;       // as the row stood when the apply began
    bool takingOut = true;  // false: putting it back failed
    SourceResult result;
};

struct ApplyReport {
    // False when SaveProf.pro could not be written before any entry was touched: then no
    // source, row or snapshot element has changed and every mark is still there.
    bool applied = true;
    std::string recordPath;
    // Why the record file could not be written first (applied false), or brought up to date at
    // the end (applied true: the file may then still hold entries that were put back).
    platform::Status recordStatus = platform::kOk;
    std::vector<EntryFailure> failures;
    // The places (from 0, as the list stood before the apply) of the rows that left the list.
    std::vector<std::size_t> removedRows;

    bool ok() const noexcept {
        return applied && recordStatus == platform::kOk && failures.empty();
    }
};

class ApplyEngine {
public:
    ApplyEngine(const StartupPorts& ports, StartupList& list, Snapshot& snapshot,
                std::vector<StartupItem>& profileItems)
        : ports_(ports), list_(list), snapshot_(snapshot), profileItems_(profileItems) {}

    // The record file was there but could not be read when the list was scanned: its entries
    // are in no row, so replacing the file would lose them. Every apply and SaveDisabledItems
    // then changes nothing and gives this status, until `why` is kOk again.
    void RefuseRecordWrites(platform::Status why) noexcept { unreadRecords_ = why; }

    // Carries the whole list out: changed rows (each against its own entry's last applied
    // status), new Enabled rows, removal of Removed rows, then SaveDisabledItems.
    ApplyReport ApplyNow();
    // Takes one entry out of its source. An entry that is already gone counts as taken out.
    SourceResult DisableItem(const StartupItem& item);
    // What an entry is, read before it is taken out: a value's type and raw data or a shortcut
    // file's bytes, and the Location its record is to hold. The record describes what really
    // leaves the source, which may have changed since the list was scanned. On failure
    // `captured` is untouched.
    SourceResult Capture(const StartupItem& item, CapturedEntry& captured);
    // Puts one entry back into its source: exactly as it was taken out when the companion
    // keeps it, else from its Location (a string value, a shortcut to that target).
    SourceResult RestoreItem(const StartupItem& item);
    // Rewrites the record files (each in one step, merged under the lock with what is on disk)
    // from the rows whose status is the Disabled text, in list order, followed by the disabled
    // entries of the snapshot that no row stands for. Unchanged contents are not written again.
    // ProfileItems gets this window's records, plus a spare.
    platform::Status SaveDisabledItems();

private:
    // The records SaveProf.pro is to hold for the list as it stands.
    std::vector<StartupItem> RecordsToKeep(const StatusTexts& texts) const;
    // The records of disabled entries of the snapshot that no row stands for.
    void AppendUnlistedRecords(const StatusTexts& texts, std::vector<StartupItem>& records) const;
    // Refusals that are known before anything is touched.
    SourceResult Check(const StartupRow& row, bool takingOut);
    std::string StartupFolder(Source source);
    // DisableItem, for an entry whose record holds `captured`: only that leaves the source.
    SourceResult TakeOut(const StartupItem& item, const std::optional<CapturedEntry>& captured);
    platform::Status WriteRecords(const std::vector<StartupItem>& records);
    // The records this window knew of before the write: the snapshot's disabled entries.
    std::vector<StartupItem> KnownRecords(const StatusTexts& texts) const;
    const KeptEntry* FindKept(const StartupItem& item) const;

    StartupPorts ports_;
    StartupList& list_;
    Snapshot& snapshot_;
    std::vector<StartupItem>& profileItems_;
    SourceLabels labels_;
    platform::Status unreadRecords_ = platform::kOk;
    // Read from the companions as an apply begins, plus what this apply took out.
    std::vector<KeptEntry> kept_;
    std::vector<KeptEntry> captured_;
    std::vector<StartupItem> knownBefore_;
};

// WriteShortcut: creates or replaces the Shell Link file `path` holding only the target path.
platform::Status WriteShortcut(platform::Shell& shell, std::string_view path,
                               std::string_view target);

// A status of the record file's kind: exactly the Disabled text. An entry that Windows disabled
// is in its source and is not recorded; a text of no status (a damaged row, another language's)
// makes no record either.
bool IsRecordedStatus(std::string_view status, const StatusTexts& texts) noexcept;

}  // namespace vorlane::startup
