#include "cli/cli_runner.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "cleaners/browsers/browser_items.h"
#include "cleaners/folder_purge.h"
#include "cleaners/registry_text.h"
#include "cli/clean_command.h"
#include "cli/command_line.h"
#include "cli/list_commands.h"
#include "cli/output_formats.h"
#include "journal/journaled_registry.h"
#include "journal/journal_restore.h"

namespace vorlane::cli {

namespace {

constexpr std::string_view kSeeUsage = "Type vorlane.exe /? for the usage.\r\n";

void Error(const CliPorts& ports, std::string_view message) {
    std::string line = "vorlane: ";
    line += message;
    line += "\r\n";
    ports.console.WriteError(line);
}

// The folder the /out file goes in, as the Files port names it: empty for a bare file name
// (the current folder, which is there).
std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos) {
        return {};
    }
    if (slash == 2 && path.size() > 1 && path[1] == ':') {
        return std::string(path.substr(0, 3));  // "C:\"
    }
    return std::string(path.substr(0, slash));
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Windows opens a device, not a file, for these names in any folder, with any extension and
// with blanks or dots after the name ("NUL.txt", "con .log"); the digits include the
// superscripts 1 to 3, which Windows reads as digits here.
bool IsDeviceName(std::string_view fileName) {
    std::string_view base = fileName.substr(0, fileName.find('.'));
    while (!base.empty() && (base.back() == ' ' || base.back() == '.')) {
        base.remove_suffix(1);
    }
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (SameAsciiLetters(base, device)) {
            return true;
        }
    }
    if (base.size() < 4 || !(SameAsciiLetters(base.substr(0, 3), "COM") ||
                             SameAsciiLetters(base.substr(0, 3), "LPT"))) {
        return false;
    }
    const std::string_view digit = base.substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

// The spellings a folder is known by, as the purge compares them: as given and where the
// platform really opens it. A spelling that is not a plain absolute path is left out.
std::vector<std::string> Spellings(platform::Files& files, std::string_view folder) {
    std::vector<std::string> out;
    std::string normalised = cleaners::NormalisedFolder(folder);
    if (!normalised.empty()) {
        out.push_back(std::move(normalised));
    }
    std::string final;
    if (files.FinalPath(folder, final) == platform::kOk) {
        normalised = cleaners::NormalisedFolder(final);
        if (!normalised.empty()) {
            out.push_back(std::move(normalised));
        }
    }
    return out;
}

bool IsWithin(std::string_view path, std::string_view tree) {
    return path.size() >= tree.size() && SameAsciiLetters(path.substr(0, tree.size()), tree) &&
           (path.size() == tree.size() || path[tree.size()] == '\\' || tree.back() == '\\');
}

// The folders the clean's tasks purge, as the tasks find them.
std::vector<std::string> PurgedTrees(const Command& command, const ui::Services& s) {
    std::vector<std::string> trees;
    for (const cleaners::CleanerTask task : command.tasks) {
        switch (task) {
            case cleaners::CleanerTask::kTemp:
                trees.push_back(s.files.TempPath());
                break;
            case cleaners::CleanerTask::kRecent:
                trees.push_back(cleaners::ShellFolder(s.registry, "Recent"));
                break;
            case cleaners::CleanerTask::kHistory:
                trees.push_back(cleaners::ShellFolder(s.registry, "History"));
                break;
            case cleaners::CleanerTask::kInternetTemp:
                trees.push_back(cleaners::ShellFolder(s.registry, "Cache"));
                break;
            case cleaners::CleanerTask::kCookies:
                trees.push_back(cleaners::ShellFolder(s.registry, "Cookies"));
                break;
            case cleaners::CleanerTask::kBrowsersCache:
            case cleaners::CleanerTask::kBrowsersSession:
                for (std::string& folder : cleaners::browsers::BrowserItemFolders(
                         *cleaners::browsers::ItemOfTask(task), s.registry, s.files)) {
                    trees.push_back(std::move(folder));
                }
                break;
            case cleaners::CleanerTask::kTyped:
            case cleaners::CleanerTask::kRun:
            case cleaners::CleanerTask::kSearched:
            case cleaners::CleanerTask::kBrowsersCookies:
            case cleaners::CleanerTask::kBrowsersHistory:
            case cleaners::CleanerTask::kBrowsersCompact:
                break;
        }
    }
    return trees;
}

// Why the /out file cannot take the output, or nothing when it can: the whole path is checked
// before a clean removes anything, so that a log that could not be written never follows a
// clean that already happened. The file is written as the UTF-8 path it was given.
std::optional<std::string> OutProblem(const Command& command, const ui::Services& s) {
    const std::string& path = command.outPath;
    const std::size_t slash = path.find_last_of("\\/");
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return "names no file";
    }
    if (IsDeviceName(name) || path.starts_with("\\\\.\\") || path.starts_with("//./")) {
        return "is a device, not a file";
    }
    const std::string folder = FolderOf(path);
    if (!folder.empty() && !s.files.FolderExists(folder)) {
        return "is in a folder that does not exist";
    }
    const std::uint32_t attributes = s.files.Attributes(path);
    if (attributes != platform::kInvalidFileAttributes) {
        if (attributes & platform::kFileAttributeDirectory) {
            return "is a folder";
        }
        if (attributes & platform::kFileAttributeReadOnly) {
            return "is read-only";
        }
    }
    if (command.action != Action::kClean) {
        return std::nullopt;
    }
    const std::vector<std::string> outFolders = Spellings(s.files, folder.empty() ? "." : folder);
    if (outFolders.empty()) {
        return "is in a folder whose place cannot be told";
    }
    for (const std::string& tree : PurgedTrees(command, s)) {
        for (const std::string& treeSpelling : Spellings(s.files, tree)) {
            for (const std::string& outFolder : outFolders) {
                if (IsWithin(outFolder, treeSpelling)) {
                    return "is inside " + treeSpelling + ", which the clean empties";
                }
            }
        }
    }
    return std::nullopt;
}

bool OutUsable(const Command& command, const CliPorts& ports) {
    const std::optional<std::string> problem = OutProblem(command, ports.services);
    if (problem) {
        Error(ports, "the output file \"" + command.outPath + "\" " + *problem);
    }
    return !problem;
}

// Standard output or the /out file, replaced whole. When the file cannot be written after a
// clean, its log goes to standard output instead: what was removed is not lost.
int Deliver(const Command& command, const CliPorts& ports, const std::string& document,
            int code) {
    if (command.outPath.empty()) {
        if (!ports.console.Write(document)) {
            Error(ports, "the output could not be written");
            return kExitOutputFailed;
        }
        return code;
    }
    const platform::Status status =
        ports.services.files.WriteFileAtomic(command.outPath, document);
    if (status == platform::kOk) {
        return code;
    }
    Error(ports, "could not write \"" + command.outPath + "\" (error " + std::to_string(status) +
                     ")");
    if (command.action == Action::kClean) {
        ports.console.Write(document);
    }
    return kExitOutputFailed;
}

int ListPrograms(const Command& command, const CliPorts& ports) {
    const Table table = ProgramsTable(ProgramRows(ports.services.registry));
    return Deliver(command, ports, RenderTable(table, command.format), kExitOk);
}

int ListStartupEntries(const Command& command, const CliPorts& ports) {
    const ui::Services& s = ports.services;
    // The rows speak the user's language, as the startup manager's do.
    language::LoadStartLanguage(s.language, s.files);
    const StartupRows rows = ListStartup(
        startup::StartupPorts{s.registry, s.files, s.ini, s.shell, s.language, &s.codec});
    int code = kExitOk;
    if (rows.disabledEntries != platform::kOk) {
        Error(ports, "the disabled entries (" + std::string(startup::kRecordFileName) +
                         ") could not be read (error " + std::to_string(rows.disabledEntries) +
                         "); they are not listed");
        code = kExitIncomplete;
    }
    return Deliver(command, ports, RenderTable(StartupTable(rows.rows), command.format),
                   code);
}

int Clean(const Command& command, const CliPorts& ports) {
    const ui::Services& s = ports.services;
    const cleaners::CleanerPorts cleanerPorts{s.registry, s.files, s.browser,
                                              cleaners::SystemPurgeGuard(s.files, s.shell),
                                              s.databasePath};
    const CleanReport report =
        RunCleanTasks(command.cleaner, command.tasks, cleanerPorts,
                      command.preview ? cleaners::RunMode::kPreview : cleaners::RunMode::kClean,
                      [&ports] { return ports.console.StopRequested(); });
    const CleanDocument document =
        CleanDocumentFor(command.cleaner, command.tasks, command.preview, report);
    const int code = report.cancelled         ? kExitCancelled
                     : report.shortfalls > 0 ? kExitIncomplete
                                             : kExitOk;
    return Deliver(command, ports, RenderClean(document, command.format), code);
}

int ListJournal(const Command& command, const CliPorts& ports) {
    journal::Journal* kept = journal::JournalOf(ports.services.registry);
    Table table{{"Run", "When", "Tool", "Changes"}, {"run", "when", "tool", "changes"}, {}};
    if (kept != nullptr) {
        for (const journal::RunInfo& run : kept->Runs()) {
            table.rows.push_back({run.id, run.when, run.tool, std::to_string(run.changes)});
        }
    }
    return Deliver(command, ports, RenderTable(table, command.format), kExitOk);
}

// Puts back what a run changed: its backup, through our importer, itself journaled as a run of
// its own, so that a restore can be undone too.
int RestoreJournal(const Command& command, const CliPorts& ports) {
    const journal::RestoreOutcome outcome =
        journal::RestoreRun(ports.services.registry, command.journalRun, command.preview);
    if (!outcome.found) {
        Error(ports, "no run \"" + command.journalRun +
                         "\" in the journal (see /journal list)");
        return kExitBadCommandLine;
    }
    const journal::ImportResult& result = outcome.import;
    Table table{{"Action"}, {"action"}, {}};
    for (const std::string& row : result.rows) {
        table.rows.push_back({row});
    }
    int code = kExitOk;
    if (!result.refused.empty()) {
        Error(ports, "nothing was restored: " + result.refused);
        code = kExitIncomplete;
    }
    for (const std::string& failure : result.failures) {
        Error(ports, "not restored: " + failure);
        code = kExitIncomplete;
    }
    if (outcome.backupRefused) {
        Error(ports, "the restore's own backup could not be written in " + outcome.folder +
                         ": what it would have changed was left as it was");
        code = kExitIncomplete;
    }
    return Deliver(command, ports, RenderTable(table, command.format), code);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, const CliPorts& ports) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.command) {
        Error(ports, parsed.error);
        ports.console.WriteError(kSeeUsage);
        return kExitBadCommandLine;
    }
    const Command& command = *parsed.command;
    try {
        // Nothing is read or removed when the output could not go where it was asked to.
        if (!command.outPath.empty() && !OutUsable(command, ports)) {
            return kExitOutputFailed;
        }
        switch (command.action) {
            case Action::kUsage:
                return ports.console.Write(UsageText()) ? kExitOk : kExitOutputFailed;
            case Action::kListPrograms:
                return ListPrograms(command, ports);
            case Action::kListStartup:
                return ListStartupEntries(command, ports);
            case Action::kClean:
                return Clean(command, ports);
            case Action::kJournalList:
                return ListJournal(command, ports);
            case Action::kJournalRestore:
                return RestoreJournal(command, ports);
        }
    } catch (const std::bad_alloc&) {
        Error(ports, "out of memory");
    }
    return kExitFailed;
}

}  // namespace vorlane::cli
