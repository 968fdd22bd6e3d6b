// /clean: runs named tasks of one cleaner through the same engine calls its window makes, into
// a CleanLog, in the window's order, with the same heading rows and closing rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/cleaner_controller.h"

namespace vorlane::cli {

struct TaskName {
    std::string_view name;  // what /tasks takes
    cleaners::CleanerTask task;
};

// The task names of a cleaner, in the order its window runs them.
const std::vector<TaskName>& TaskNames(cleaners::CleanerKind kind);
// The task of that name (any case) of that cleaner, or nothing.
std::optional<cleaners::CleanerTask> FindTask(cleaners::CleanerKind kind, std::string_view name);
std::string_view NameOf(cleaners::CleanerKind kind, cleaners::CleanerTask task);
// "temp, recent, run, searched": for messages and the usage text.
std::string TaskNameList(cleaners::CleanerKind kind);

struct CleanReport {
    std::vector<std::string> rows;  // as the window shows them
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    bool cancelled = false;
    // Folders that a task could not clean whole; a row of the log says why for each.
    std::size_t shortfalls = 0;
};

// Runs `tasks` (each a task of `kind`) in the cleaner's order, a heading row before each, then
// the count-and-size row and the completed row, through the same calls as the cleaner windows.
// In RunMode::kPreview the engines walk the same way and remove nothing.
// `stopRequested` is asked between two steps, as the window's Cancel is; when it says yes the
// run stops there and its log ends with the cancelled row.
CleanReport RunCleanTasks(cleaners::CleanerKind kind, const std::vector<cleaners::CleanerTask>& tasks,
                          const cleaners::CleanerPorts& ports, cleaners::RunMode mode,
                          const std::function<bool()>& stopRequested = {});

}  // namespace vorlane::cli
