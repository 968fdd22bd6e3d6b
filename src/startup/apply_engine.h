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
#include <string>
#include <string_view>
#include <vector>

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
};

struct SourceResult {
    Problem problem = Problem::kNone;
    platform::Status status = platform::kOk;
    bool ok() const noexcept { return problem == Problem::kNone; }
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
                std::vector<StartupItem>& profileItems) noexcept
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
    // Puts one entry back into its source from its Location.
    SourceResult RestoreItem(const StartupItem& item);
    // Rewrites SaveProf.pro (in one step) from the rows whose status is the Disabled text, or no
    // status text of the current language (records written under another language), in list
    // order, followed by the disabled entries of the snapshot that no row stands for; deletes it
    // when there are none. Unchanged contents are not written again. ProfileItems gets the
    // records, plus a spare.
    platform::Status SaveDisabledItems();

private:
    // The records SaveProf.pro is to hold for the list as it stands.
    std::vector<StartupItem> RecordsToKeep(const StatusTexts& texts) const;
    // The records of disabled entries of the snapshot that no row stands for.
    void AppendUnlistedRecords(const StatusTexts& texts, std::vector<StartupItem>& records) const;
    // Refusals that are known before anything is touched.
    SourceResult Check(const StartupItem& item, bool takingOut);
    std::string StartupFolder(Source source);
    platform::Status WriteRecords(const std::vector<StartupItem>& records);

    StartupPorts ports_;
    StartupList& list_;
    Snapshot& snapshot_;
    std::vector<StartupItem>& profileItems_;
    SourceLabels labels_;
    platform::Status unreadRecords_ = platform::kOk;
};

// WriteShortcut: creates or replaces the Shell Link file `path` holding only the target path.
platform::Status WriteShortcut(platform::Shell& shell, std::string_view path,
                               std::string_view target);

// A status of the record file's kind: the Disabled text, or one that is no status text of the
// current language (a record written under another language, or a damaged one). An entry that
// Windows disabled is in its source and is not recorded.
bool IsRecordedStatus(std::string_view status, const StatusTexts& texts) noexcept;

}  // namespace vorlane::startup
