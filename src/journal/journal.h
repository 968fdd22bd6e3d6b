// The journal: what each run of a tool changed on this machine, and how to put it back. A run
// (one apply of the Startup Manager, one clean) gets a folder of its own under the user's
// application-data folder ("%APPDATA%\Vorlane\Journal\<id>"), made at its first change:
//  - backup.reg: the state before each change, in the Registry Editor's own form, newest change
//    first, so that importing it (with our restore, or Windows' `reg import`) undoes the last
//    change first and leaves every value and key as it was before the run;
//  - changes.txt: a plain list of what the run changed, one line each, under a head that names
//    the tool and the moment.
// Both are rewritten whole and atomically before each change goes ahead: a change whose backup
// could not be written is not made ("no backup, no change"). Old runs are pruned when a run ends:
// see PruneRuns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "journal/reg_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/status.h"

namespace vorlane::journal {

// What a change that could not be backed up gets instead of going ahead. An application-defined
// code (bit 29 set), so no Windows error is mistaken for it.
inline constexpr platform::Status kErrorNoBackup = 0x20000001;

inline constexpr std::string_view kBackupFile = "backup.reg";
inline constexpr std::string_view kChangesFile = "changes.txt";
// Pruning: at most this many runs are kept, and none older than kKeepDays days, except that the
// kAlwaysKept newest runs stay whatever their age.
inline constexpr std::size_t kKeepRuns = 30;
inline constexpr int kKeepDays = 90;
inline constexpr std::size_t kAlwaysKept = 5;

struct RunInfo {
    std::string id;       // the folder's name: "20261216-201500-startup"
    std::string tool;     // as Begin was given it
    std::string when;     // "2026-12-16 20:15:00"
    std::size_t changes = 0;
};

class Journal {
public:
    // `folder`: where the runs' folders go (empty: the journal keeps nothing, and every change
    // is refused while a run is open, since none could be backed up).
    Journal(platform::Files& files, platform::Clock& clock, std::string folder)
        : files_(files), clock_(clock), folder_(std::move(folder)) {}

    // Opens a run for `tool` (a short word: "startup", "windows-cleaner", "browser-cleaner"). No
    // folder is made until its first change. A run still open is ended first.
    void Begin(std::string_view tool);
    // Ends the open run, and prunes old runs when this one changed anything.
    void End();
    bool Open() const noexcept { return open_; }
    // True when a change of the open (or last) run was refused for want of a backup.
    bool Refused() const noexcept { return refused_; }

    // Before a change: `before` (the blocks that put back the state the change is about to
    // alter) goes into the run's backup ahead of everything written so far, and `change` into
    // its list. kOk only when both files are written; then the change may go ahead.
    platform::Status Record(std::vector<RegFileKey> before, std::string change);

    // The runs kept, newest first.
    std::vector<RunInfo> Runs();
    // The backup of run `id`, read.
    platform::Status ReadBackup(std::string_view id, RegFileParse& parsed);

    std::string_view Folder() const noexcept { return folder_; }
    // The folder of the open run once it has one.
    std::string_view RunFolder() const noexcept { return runFolder_; }

private:
    platform::Status WriteRun();
    void Prune();

    platform::Files& files_;
    platform::Clock& clock_;
    std::string folder_;
    bool open_ = false;
    bool refused_ = false;
    std::string tool_;
    platform::LocalTime began_{};
    std::string runFolder_;
    std::vector<std::vector<RegFileKey>> groups_;  // oldest first
    std::vector<std::string> changes_;
};

// "%APPDATA%\Vorlane\Journal" of this user; empty when the shell names no such folder.
std::string JournalFolder(platform::Shell& shell);

// The run ids that pruning removes from `ids` (each "YYYYMMDD-HHMMSS-tool"), given today's date:
// beyond the kKeepRuns newest, and older than kKeepDays days, except the kAlwaysKept newest.
std::vector<std::string> RunsToPrune(std::vector<std::string> ids, const platform::LocalTime& now);

}  // namespace vorlane::journal
