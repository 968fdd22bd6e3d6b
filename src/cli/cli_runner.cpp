#include "cli/cli_runner.h"

#include <optional>

#include "cleaners/folder_purge.h"
#include "cli/clean_command.h"
#include "cli/command_line.h"
#include "cli/list_commands.h"
#include "cli/output_formats.h"
#include "menu/menu_texts.h"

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

// The /out path in the code page the Files port speaks, or nothing (with the message given).
std::optional<std::string> OutPath(const Command& command, const CliPorts& ports) {
    std::optional<std::string> path = ports.codec.Utf8ToAnsi(command.outPath);
    if (!path) {
        Error(ports, "the file name \"" + command.outPath +
                         "\" cannot be written in this system's code page");
    }
    return path;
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
    const std::optional<std::string> path = OutPath(command, ports);
    platform::Status status = platform::kErrorInvalidParameter;
    if (path) {
        status = ports.services.files.WriteFileAtomic(*path, document);
        if (status == platform::kOk) {
            return code;
        }
        Error(ports, "could not write \"" + command.outPath + "\" (error " +
                         std::to_string(status) + ")");
    }
    if (command.action == Action::kClean) {
        ports.console.Write(document);
    }
    return kExitOutputFailed;
}

int ListPrograms(const Command& command, const CliPorts& ports) {
    const Table table = ProgramsTable(ProgramRows(ports.services.registry), ports.codec);
    return Deliver(command, ports, RenderTable(table, command.format), kExitOk);
}

int ListStartupEntries(const Command& command, const CliPorts& ports) {
    const app::Services& s = ports.services;
    // The rows speak the user's language, as the startup manager's do.
    menu::LoadStartLanguage(s.language, s.files);
    const StartupRows rows = ListStartup(startup::StartupPorts{s.registry, s.files, s.ini,
                                                               s.shell, s.language});
    int code = kExitOk;
    if (rows.disabledEntries != platform::kOk) {
        Error(ports, "the disabled entries (" + std::string(startup::kRecordFileName) +
                         ") could not be read (error " + std::to_string(rows.disabledEntries) +
                         "); they are not listed");
        code = kExitIncomplete;
    }
    return Deliver(command, ports, RenderTable(StartupTable(rows.rows, ports.codec), command.format),
                   code);
}

int Clean(const Command& command, const CliPorts& ports) {
    const app::Services& s = ports.services;
    // Nothing is removed when the log could not be written where it was asked to go.
    if (!command.outPath.empty()) {
        const std::optional<std::string> path = OutPath(command, ports);
        if (!path) {
            return kExitOutputFailed;
        }
        const std::string folder = FolderOf(*path);
        if (!folder.empty() && !s.files.FolderExists(folder)) {
            Error(ports, "the folder of \"" + command.outPath + "\" does not exist");
            return kExitOutputFailed;
        }
    }
    const cleaners::CleanerPorts cleanerPorts{s.registry, s.files, s.browser,
                                              cleaners::SystemPurgeGuard(s.files, s.shell)};
    const CleanReport report =
        RunCleanTasks(command.cleaner, command.tasks, cleanerPorts,
                      command.preview ? cleaners::RunMode::kPreview : cleaners::RunMode::kClean,
                      [&ports] { return ports.console.StopRequested(); });
    const CleanDocument document =
        CleanDocumentFor(command.cleaner, command.tasks, command.preview, report, ports.codec);
    return Deliver(command, ports, RenderClean(document, command.format),
                   report.cancelled ? kExitCancelled : kExitOk);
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
        switch (command.action) {
            case Action::kUsage:
                return ports.console.Write(UsageText()) ? kExitOk : kExitOutputFailed;
            case Action::kListPrograms:
                return ListPrograms(command, ports);
            case Action::kListStartup:
                return ListStartupEntries(command, ports);
            case Action::kClean:
                return Clean(command, ports);
        }
    } catch (const std::bad_alloc&) {
        Error(ports, "out of memory");
    }
    return kExitFailed;
}

}  // namespace vorlane::cli
