#include "cli/clean_command.h"

#include <algorithm>

#include "cleaners/browser_tasks.h"
#include "cleaners/folder_purge.h"
#include "cleaners/list_clearers.h"
#include "cli/preview_ports.h"

namespace vorlane::cli {

using cleaners::CleanerKind;
using cleaners::CleanerTask;

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The same engine call the cleaner window makes for each task.
void RunTask(CleanerKind kind, CleanerTask task, const cleaners::CleanerPorts& ports,
             cleaners::FolderPurge& purge, cleaners::CleanRun& run) {
    using cleaners::ClearList;
    using cleaners::FindListClearer;
    switch (task) {
        case CleanerTask::kHistory:
            cleaners::ClearHistoryTask(ports.browser, ports.registry, purge, run);
            break;
        case CleanerTask::kInternetTemp:
            cleaners::ClearInternetTempTask(ports.registry, purge, run);
            break;
        case CleanerTask::kTyped:
            ClearList(ports.registry, *FindListClearer("Typed"), run);
            break;
        case CleanerTask::kCookies:
            cleaners::ClearCookiesTask(ports.registry, purge, run);
            break;
        case CleanerTask::kTemp:
            purge.ClearTemp(run);
            break;
        case CleanerTask::kRecent:
            cleaners::ClearRecent(ports.registry, purge, run);
            break;
        case CleanerTask::kRun:
            ClearList(ports.registry, *FindListClearer("Run"), run);
            break;
        case CleanerTask::kSearched:
            ClearList(ports.registry,
                      *FindListClearer(kind == CleanerKind::kWindows ? "SearchedWindows"
                                                                     : "SearchedBrowser"),
                      run);
            break;
    }
}

}  // namespace

const std::vector<TaskName>& TaskNames(CleanerKind kind) {
    static const std::vector<TaskName> kBrowser = {
        {"history", CleanerTask::kHistory},
        {"cache", CleanerTask::kInternetTemp},
        {"typed", CleanerTask::kTyped},
        {"cookies", CleanerTask::kCookies},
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
                          const cleaners::CleanerPorts& realPorts, cleaners::RunMode mode,
                          const std::function<bool()>& stopRequested) {
    // A preview runs on ports that change nothing, whatever an engine asks of them.
    PreviewFiles previewFiles(realPorts.files);
    PreviewRegistry previewRegistry(realPorts.registry);
    PreviewBrowser previewBrowser(realPorts.browser);
    const bool preview = mode == cleaners::RunMode::kPreview;
    const cleaners::CleanerPorts ports =
        preview ? cleaners::CleanerPorts{previewRegistry, previewFiles, previewBrowser,
                                         realPorts.guard}
                : realPorts;
    cleaners::CleanLog log;
    cleaners::FolderPurge purge(ports.files, ports.guard);
    cleaners::CleanRun* running = nullptr;
    cleaners::CleanRun run(
        log,
        [&] {
            if (stopRequested && running != nullptr && stopRequested()) {
                running->Cancel();
            }
        },
        mode);
    running = &run;
    // The window's order, whatever order the names came in.
    for (const cleaners::CleanerTaskInfo& info : cleaners::CleanerTasks(kind)) {
        if (std::find(tasks.begin(), tasks.end(), info.task) == tasks.end()) {
            continue;
        }
        if (run.Cancelled()) {
            break;
        }
        log.Append(std::string(info.heading));
        RunTask(kind, info.task, ports, purge, run);
    }
    log.Append(cleaners::RemovedSummaryRow(run.RemovedCount(), run.RemovedBytes()));
    log.Append(std::string(run.Cancelled() ? cleaners::kCancelledRow : cleaners::kCompletedRow));
    return CleanReport{log.Rows(), run.RemovedCount(), run.RemovedBytes(), run.Cancelled()};
}

}  // namespace vorlane::cli
