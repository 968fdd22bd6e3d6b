/*
 * Turns the changes of a tool's run into two files that can undo and list them, and reads those
 * files back. Begin fixes the moment and the tool, Record adds one change and has WriteRun write
 * both files anew, and End closes the run and prunes old ones if something was recorded. The
 * groups and changes gathered so far stay in memory between Records, because each write holds the
 * whole run. Run ids begin with a fixed-width date and time, so sorting and pruning work from the
 * folder names without opening a file.
 */
#include "journal/journal.h"

#include <algorithm>
#include <cstdio>

#include "platform/text_codec.h"

namespace vorlane::journal {
namespace {

using platform::kOk;
using platform::Status;

// Runs finds the tool and the moment again by these prefixes, so a changed prefix leaves those
// fields empty for lists already on disk.
constexpr std::string_view kHeadTool = "Tool: ";
constexpr std::string_view kHeadWhen = "When: ";
constexpr std::string_view kHeadNote =
    "Files removed by a clean are not backed up: they were temporary files and traces.";

// Zero-padded to a fixed width, so that comparing two stamps as text compares their times:
// "20261216-201500" for an id, "2026-12-16 20:15:00" for the list. At most 19 characters for a
// four-digit year, well within the buffer.
std::string Stamp(const platform::LocalTime& t, bool forId) {
    char text[32];
    std::snprintf(text, sizeof text, forId ? "%04u%02u%02u-%02u%02u%02u" : "%04u-%02u-%02u %02u:%02u:%02u",
                  static_cast<unsigned>(t.year), static_cast<unsigned>(t.month),
                  static_cast<unsigned>(t.day), static_cast<unsigned>(t.hour),
                  static_cast<unsigned>(t.minute), static_cast<unsigned>(t.second));
    return text;
}

// Days since 1 March of year 0 (a proleptic Gregorian count): enough to compare two dates.
long DayNumber(int year, int month, int day) {
    // January and February count as months 13 and 14 of the year before, which puts a leap day at
    // the end of the counted year. 16 December 2026 gives 740272 and 1 January 2027, taken as
    // month 13 of 2026, gives 740288: 16 days apart.
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    return 365L * year + year / 4 - year / 100 + year / 400 + (153 * (month - 3) + 2) / 5 + day;
}

// The date of a run id, or -1 when the id is not one of ours.
long DayOfRun(std::string_view id) {
    if (id.size() < 16 || id[8] != '-' || id[15] != '-') {
        return -1;
    }
    for (const std::size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u}) {
        if (id[i] < '0' || id[i] > '9') {
            return -1;
        }
    }
    const auto number = [&](std::size_t from, std::size_t count) {
        int n = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            n = n * 10 + (id[i] - '0');
        }
        return n;
    };
    return DayNumber(number(0, 4), number(4, 2), number(6, 2));
}

// An id is joined into a path below the journal's folder, so separators and colons are refused as
// well as ids without a date.
bool IsRunId(std::string_view id) {
    return DayOfRun(id) >= 0 && id.find_first_of("\\/:") == std::string_view::npos &&
           id != "." && id != "..";
}

// Where a run stands among the runs of the same second: the number after its tool ("-2", "-3"),
// which WriteRun gives every run after the first of its second whatever their tools; 1 without.
unsigned OrderInSecond(std::string_view id) {
    // A dash before position 16 belongs to the date and time, as in "20261216-201500-startup",
    // which gives 1. The last part of "20261216-201500-windows-cleaner" is no number, so that
    // gives 1 too, while "20261216-201500-restore-2" gives 2.
    const std::size_t dash = id.rfind('-');
    if (dash == std::string_view::npos || dash < 16 || dash + 1 == id.size()) {
        return 1;
    }
    unsigned n = 0;
    for (const char c : id.substr(dash + 1)) {
        if (c < '0' || c > '9') {
            return 1;
        }
        n = n * 10 + static_cast<unsigned>(c - '0');
    }
    return n;
}

// Newest first: by the second a run began, then by its order within that second (the tool's
// name, which sorts "startup" after "restore", says nothing of which came first).
void SortNewestFirst(std::vector<std::string>& ids) {
    std::sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        // The first 15 characters are the date and time. Runs sorts before it filters, so shorter
        // foreign names can come here too; substr takes them as they are.
        const std::string_view secondA = std::string_view(a).substr(0, 15);
        const std::string_view secondB = std::string_view(b).substr(0, 15);
        if (secondA != secondB) {
            return secondA > secondB;
        }
        const unsigned orderA = OrderInSecond(a);
        const unsigned orderB = OrderInSecond(b);
        return orderA != orderB ? orderA > orderB : a > b;
    });
}

}  // namespace

std::string JournalFolder(platform::Shell& shell) {
    std::string appData;
    if (shell.SpecialFolderPath(platform::Shell::kCsidlAppData, appData) != kOk) {
        return {};
    }
    // Anything from the first NUL on is cut, then closing backslashes, so that the joined path has
    // single separators.
    appData = appData.substr(0, appData.find('\0'));
    while (!appData.empty() && appData.back() == '\\') {
        appData.pop_back();
    }
    return appData.empty() ? std::string() : appData + "\\Vorlane\\Journal";
}

// Expects run ids only: for another name DayOfRun gives -1, which would count as very old. With 32
// runs of today, the two at index 30 and 31 go; with 7 runs 100 days old, those at index 5 and 6
// go. A run exactly kKeepDays old stays.
std::vector<std::string> RunsToPrune(std::vector<std::string> ids, const platform::LocalTime& now) {
    SortNewestFirst(ids);
    const long today = DayNumber(now.year, now.month, now.day);
    std::vector<std::string> prune;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i < kAlwaysKept) {
            continue;
        }
        if (i >= kKeepRuns || today - DayOfRun(ids[i]) > kKeepDays) {
            prune.push_back(ids[i]);
        }
    }
    return prune;
}

void Journal::Begin(std::string_view tool) {
    End();
    open_ = true;
    // Cleared here and not in End, so that Refused still answers for a run that has ended.
    refused_ = false;
    tool_ = std::string(tool);
    began_ = clock_.Now();
    runFolder_.clear();
    groups_.clear();
    changes_.clear();
}

void Journal::End() {
    if (!open_) {
        return;
    }
    // Taken before the lists are cleared, as it decides whether to prune.
    const bool changed = !changes_.empty();
    open_ = false;
    groups_.clear();
    changes_.clear();
    runFolder_.clear();
    if (changed) {
        Prune();
    }
}

// With no run open the change may go ahead unrecorded. Otherwise it is added first and the whole
// run written; if that fails it is taken out again, so that the next successful write does not
// list a change that was never made.
Status Journal::Record(std::vector<RegFileKey> before, std::string change) {
    if (!open_) {
        return kOk;
    }
    if (folder_.empty()) {
        refused_ = true;
        return kErrorNoBackup;
    }
    groups_.push_back(std::move(before));
    changes_.push_back(std::move(change));
    const Status status = WriteRun();
    if (status != kOk) {
        groups_.pop_back();
        changes_.pop_back();
        refused_ = true;
    }
    return status;
}

Status Journal::WriteRun() {
    // Only the first change makes the folder. runFolder_ is set once that has worked, so after a
    // failure the next Record tries again.
    if (runFolder_.empty()) {
        if (!files_.FolderExists(folder_)) {
            // The journal's folder and its parent ("...\Vorlane\Journal"), one level each.
            const std::size_t cut = folder_.rfind('\\');
            if (cut != std::string::npos && !files_.FolderExists(folder_.substr(0, cut))) {
                // The result is not looked at: if the parent is still missing, making the folder
                // below it fails and is reported there.
                files_.CreateFolder(folder_.substr(0, cut));
            }
            if (const Status status = files_.CreateFolder(folder_); status != kOk) {
                return status;
            }
        }
        const std::string second = Stamp(began_, true);
        const std::string base = folder_ + "\\" + second + "-" + tool_;
        // A run that begins in the same second as others (a restore right after the run it
        // undoes) is numbered after them, so that the list shows which came first.
        std::vector<std::string> kept;
        files_.ListFolders(folder_, kept);
        // With "20261216-201500-startup" present, a restore of that second counts one and becomes
        // "20261216-201500-restore-2". If the folders cannot be listed the count is zero, and the
        // loop below still steps past a taken name.
        int n = 1 + static_cast<int>(std::count_if(kept.begin(), kept.end(), [&](const std::string& id) {
                        return id.starts_with(second + "-");
                    }));
        std::string candidate = n > 1 ? base + "-" + std::to_string(n) : base;
        for (++n; files_.FolderExists(candidate) || files_.FileExists(candidate); ++n) {
            candidate = base + "-" + std::to_string(n);
        }
        if (const Status status = files_.CreateFolder(candidate); status != kOk) {
            return status;
        }
        runFolder_ = candidate;
    }
    std::vector<RegFileKey> blocks;
    // If a value went from A to B and then to C, the groups hold A, then B. Written in reverse,
    // the import sets B first and ends with A. Blocks inside one group keep their order.
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
        blocks.insert(blocks.end(), group->begin(), group->end());
    }
    const std::string backup = WriteRegFile(blocks);
    if (backup.empty()) {
        return platform::kErrorNoUnicodeTranslation;
    }
    std::string list(platform::kUtf8ByteOrderMark);
    list += std::string(kHeadTool) + tool_ + "\r\n";
    list += std::string(kHeadWhen) + Stamp(began_, false) + "\r\n";
    // The empty line after the note ends the head; Runs counts the lines below it as changes.
    list += std::string(kHeadNote) + "\r\n\r\n";
    for (const std::string& change : changes_) {
        list += change + "\r\n";
    }
    // The backup first: a list that names a change its backup does not hold is never left.
    if (const Status status = files_.WriteFileAtomic(runFolder_ + "\\" + std::string(kBackupFile),
                                                     backup);
        status != kOk) {
        return status;
    }
    return files_.WriteFileAtomic(runFolder_ + "\\" + std::string(kChangesFile), list);
}

std::vector<RunInfo> Journal::Runs() {
    std::vector<std::string> ids;
    if (folder_.empty() || files_.ListFolders(folder_, ids) != kOk) {
        return {};
    }
    SortNewestFirst(ids);
    std::vector<RunInfo> runs;
    for (const std::string& id : ids) {
        if (!IsRunId(id)) {
            continue;
        }
        RunInfo info;
        info.id = id;
        std::string bytes;
        // A folder without a readable list is left out of the result, though ReadBackup needs only
        // the backup file.
        if (files_.ReadFile(folder_ + "\\" + id + "\\" + std::string(kChangesFile), bytes) != kOk) {
            continue;
        }
        if (bytes.starts_with(platform::kUtf8ByteOrderMark)) {
            bytes.erase(0, platform::kUtf8ByteOrderMark.size());
        }
        bool body = false;
        std::size_t start = 0;
        while (start < bytes.size()) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos) {
                end = bytes.size();
            }
            std::string line = bytes.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            start = end + 1;
            // The note is the one head line that matches no prefix and is passed over.
            if (body) {
                info.changes += line.empty() ? 0 : 1;
            } else if (line.empty()) {
                body = true;
            } else if (line.starts_with(kHeadTool)) {
                info.tool = line.substr(kHeadTool.size());
            } else if (line.starts_with(kHeadWhen)) {
                info.when = line.substr(kHeadWhen.size());
            }
        }
        runs.push_back(std::move(info));
    }
    return runs;
}

Status Journal::ReadBackup(std::string_view id, RegFileParse& parsed) {
    // Checked before the path is built, since the id comes from the caller. `parsed` is left
    // untouched unless the file could be read.
    if (!IsRunId(id) || folder_.empty()) {
        return platform::kErrorFileNotFound;
    }
    std::string bytes;
    const Status status =
        files_.ReadFile(folder_ + "\\" + std::string(id) + "\\" + std::string(kBackupFile), bytes);
    if (status != kOk) {
        return status;
    }
    parsed = ParseRegFile(bytes);
    return kOk;
}

void Journal::Prune() {
    std::vector<std::string> names;
    if (files_.ListFolders(folder_, names) != kOk) {
        return;
    }
    std::vector<std::string> ids;
    for (std::string& name : names) {
        // Other folders neither count towards the limits nor get removed.
        if (IsRunId(name)) {
            ids.push_back(std::move(name));
        }
    }
    for (const std::string& id : RunsToPrune(std::move(ids), clock_.Now())) {
        const std::string run = folder_ + "\\" + id;
        std::vector<std::string> files;
        if (files_.ListFiles(run, files) != kOk) {
            continue;
        }
        for (const std::string& file : files) {
            // Only the journal's own two files are deleted; a file someone else put there keeps
            // the folder in place.
            if (file == kBackupFile || file == kChangesFile) {
                files_.RemoveFile(run + "\\" + file);
            }
        }
        files_.RemoveFolder(run);  // only when nothing else is in it
    }
}

}  // namespace vorlane::journal
