// The command line: what vorlane.exe does when it is started with arguments. Parsing is a pure
// function of the arguments (already UTF-8), so every good and bad command line is tested
// without a process; a bad one is refused before anything is read or removed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/cleaner_controller.h"

namespace vorlane::cli {

// The exit codes, as docs/command-line.md lists them.
inline constexpr int kExitOk = 0;
// Something failed that the command line cannot help (out of memory).
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadCommandLine = 2;
// The output could not be written (the /out file, or a redirected standard output).
inline constexpr int kExitOutputFailed = 3;
// Written, but some of what was asked for could not be read (the list is incomplete).
inline constexpr int kExitIncomplete = 4;
// A clean stopped by Ctrl+C: its log up to there is written.
inline constexpr int kExitCancelled = 5;

enum class Action { kUsage, kListPrograms, kListStartup, kClean, kJournalList, kJournalRestore };
enum class Format { kText, kCsv, kJson };

struct Command {
    Action action = Action::kUsage;
    Format format = Format::kText;
    std::string outPath;  // UTF-8; empty: standard output
    cleaners::CleanerKind cleaner = cleaners::CleanerKind::kWindows;
    // The named tasks, in the cleaner's own order (the order its window runs them), each once.
    std::vector<cleaners::CleanerTask> tasks;
    bool preview = false;
    // /journal restore ID: the run to put back.
    std::string journalRun;

    bool operator==(const Command&) const = default;
};

struct ParseResult {
    std::optional<Command> command;
    std::string error;  // set when there is no command
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);

// The text /? prints, CR LF line ends.
std::string UsageText();

}  // namespace vorlane::cli
