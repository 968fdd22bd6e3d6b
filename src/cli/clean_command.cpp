/*
 * Maps task names to cleaner tasks and back, and runs a chosen set of tasks into a report. The
 * lookups and the name list walk the one table that TaskNames gives for a cleaner, so a new entry
 * there reaches them all. RunCleanTasks builds a fresh log, purge and run on each call and keeps
 * none of them afterwards.
 */
#include "cli/clean_command.h"

#include <algorithm>

#include "cleaners/cleaner_controller.h"
#include "cleaners/folder_purge.h"

namespace vorlane::cli {

using cleaners::CleanerKind;
using cleaners::CleanerTask;

namespace {

// The four-iterator std::equal is false for different lengths, so "temp" does not match
// "temporary". Only A to Z are folded, whatever the locale.
bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

// Both tables are static, so the returned reference stays valid after the call.
const std::vector<TaskName>& TaskNames(CleanerKind kind) {
    static const std::vector<TaskName> kBrowser = {
        {"history", CleanerTask::kHistory},
        {"cache", CleanerTask::kInternetTemp},
        {"typed", CleanerTask::kTyped},
        {"cookies", CleanerTask::kCookies},
        {"browsers-cache", CleanerTask::kBrowsersCache},
        {"browsers-cookies", CleanerTask::kBrowsersCookies},
        {"browsers-history", CleanerTask::kBrowsersHistory},
        {"browsers-session", CleanerTask::kBrowsersSession},
        {"browsers-compact", CleanerTask::kBrowsersCompact},
    };
    static const std::vector<TaskName> kWindows = {
        {"temp", CleanerTask::kTemp},
        {"recent", CleanerTask::kRecent},
        {"run", CleanerTask::kRun},
        {"searched", CleanerTask::kSearched},
    };
    return kind == CleanerKind::kBrowser ? kBrowser : kWindows;
}

std::optional<CleanerTask> FindTask(CleanerKind kind, std::string_view name) {
    for (const TaskName& entry : TaskNames(kind)) {
        if (SameLetters(entry.name, name)) {
            return entry.task;
        }
    }
    return std::nullopt;
}

// Empty when the task belongs to the other cleaner, as for kHistory with kWindows.
std::string_view NameOf(CleanerKind kind, CleanerTask task) {
    for (const TaskName& entry : TaskNames(kind)) {
        if (entry.task == task) {
            return entry.name;
        }
    }
    return {};
}

std::string TaskNameList(CleanerKind kind) {
    std::string list;
    for (const TaskName& entry : TaskNames(kind)) {
        if (!list.empty()) {
            list += ", ";
        }
        list += entry.name;
    }
    return list;
}

CleanReport RunCleanTasks(CleanerKind kind, const std::vector<CleanerTask>& tasks,
                          const cleaners::CleanerPorts& ports, cleaners::RunMode mode,
                          const std::function<bool()>& stopRequested) {
    cleaners::CleanLog log;
    cleaners::FolderPurge purge(ports.files, ports.guard);
    // The callback below needs the very run it is passed to, so it goes through this pointer,
    // which stays null until the run is built.
    cleaners::CleanRun* running = nullptr;
    cleaners::CleanRun run(
        log,
        [&] {
            // stopRequested defaults to an empty function, and calling that would throw, so it is
            // tested first.
            if (stopRequested && running != nullptr && stopRequested()) {
                running->Cancel();
            }
        },
        mode);
    running = &run;
    // The cleaner's order, whatever order the names came in.
    cleaners::RunChosenTasks(kind, tasks, ports, purge, run);
    return CleanReport{log.Rows(), run.RemovedCount(), run.RemovedBytes(), run.Cancelled(),
                       run.Shortfalls()};
}

}  // namespace vorlane::cli
