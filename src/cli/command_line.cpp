/*
 * Turns the arguments into a Command or an error text, and builds the usage text. Parsing goes in
 * two stages: a loop over the arguments checks the switches and stores their values as typed, then
 * the chosen action checks which of them belong together and fills in the Command. The first
 * problem found ends the parse, so a Command comes back only when every check has passed. The enum
 * Switch, the table kSwitches and the parser's two arrays share one index, which ties their order
 * together.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>

#include "cli/clean_command.h"

namespace vorlane::cli {

namespace {

// Only A to Z change. The bytes of a multi-byte UTF-8 character lie outside that range, so
// accented names pass through whole and the result does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Each enumerator's number is also its place in kSwitches, values and seen. A new switch must go
// at the same position here and in the table, or lookups would read another switch's value.
enum class Switch { kHelp, kList, kClean, kTasks, kPreview, kFormat, kOut, kJournal };

struct SwitchInfo {
    std::string_view name;  // lower case, with its slash
    Switch which;
    bool takesValue;
};

// Names are compared with the lower-cased argument, so a capital letter here could never match.
// The array size is written out and must grow with the table.
constexpr std::array<SwitchInfo, 8> kSwitches = {{
    {"/?", Switch::kHelp, false},
    {"/list", Switch::kList, true},
    {"/clean", Switch::kClean, true},
    {"/tasks", Switch::kTasks, true},
    {"/preview", Switch::kPreview, false},
    {"/format", Switch::kFormat, true},
    {"/out", Switch::kOut, true},
    {"/journal", Switch::kJournal, true},
}};

// What each switch needs as its value, for the "missing value" message.
std::string_view ValueHint(Switch which) {
    // The default covers /? and /preview, which take no value, so the parser never asks for their
    // hint.
    switch (which) {
        case Switch::kList:
            return "programs or startup";
        case Switch::kClean:
            return "windows or browser";
        case Switch::kTasks:
            return "task names separated by commas";
        case Switch::kFormat:
            return "text, csv or json";
        case Switch::kOut:
            return "a file name";
        case Switch::kJournal:
            return "list, or restore and a run's name";
        default:
            return "";
    }
}

// An absent command is what marks a failure; the message goes with it.
ParseResult Fail(std::string message) {
    return ParseResult{std::nullopt, std::move(message)};
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) {
        return Fail("nothing to do: give /list, /clean or /journal");
    }
    // /? anywhere asks for the usage, whatever else is there.
    for (const std::string& arg : args) {
        // This pass runs before any other check, so "/list nonsense /?" still gives the usage
        // instead of an error.
        if (arg == "/?") {
            // A default Command already has the action kUsage, so nothing needs to be set.
            return ParseResult{Command{}, {}};
        }
    }

    // Both arrays are indexed by switch. seen is kept apart from values because /preview can be
    // given but has no value to store.
    std::array<std::optional<std::string>, kSwitches.size()> values;
    std::array<bool, kSwitches.size()> seen{};
    std::string journalRun;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A plain word gets here only when no switch before it took it as a value: in "/list
        // programs startup" the word startup is refused.
        if (arg.empty() || arg[0] != '/') {
            return Fail("unexpected argument " + Quoted(arg));
        }
        const std::string name = Lower(arg);
        const auto found = std::find_if(kSwitches.begin(), kSwitches.end(),
                                        [&](const SwitchInfo& s) { return s.name == name; });
        if (found == kSwitches.end()) {
            return Fail("unknown switch " + arg);
        }
        const auto index = static_cast<std::size_t>(found - kSwitches.begin());
        // A repeated switch is refused, so neither the first nor the last value silently wins.
        if (seen[index]) {
            return Fail(std::string(found->name) + " is given twice");
        }
        seen[index] = true;
        if (!found->takesValue) {
            continue;
        }
        // A value never starts with a slash: that is the next switch, and the value is missing.
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '/') {
            return Fail(std::string(found->name) + " needs a value: " +
                        std::string(ValueHint(found->which)));
        }
        // Taking the value moves i onto it, and the loop's own step then moves to the next switch.
        // For "/list programs /out a.txt", i goes from 0 to 1 here and the loop continues at 2.
        // The spelling is kept, since /out needs it and error messages quote it.
        values[index] = args[++i];
        // "/journal restore" names its run next.
        if (found->which == Switch::kJournal && Lower(*values[index]) == "restore") {
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '/') {
                return Fail("/journal restore needs the name of a run (see /journal list)");
            }
            // A second extra step: with "/journal restore RUN" the value is at 1 and the run at 2,
            // so the loop continues at 3. The run's name keeps its letter case.
            journalRun = args[++i];
        }
    }
    // Dereference the result only after given() says yes. That is enough for a switch that takes a
    // value, because the loop either stored one or returned an error.
    const auto value = [&](Switch which) -> const std::optional<std::string>& {
        return values[static_cast<std::size_t>(which)];
    };
    const auto given = [&](Switch which) { return seen[static_cast<std::size_t>(which)]; };

    Command command;
    // Counts the action switches given. A count of zero passes here and ends in the last else
    // below.
    if (int(given(Switch::kList)) + int(given(Switch::kClean)) + int(given(Switch::kJournal)) > 1) {
        return Fail("only one of /list, /clean and /journal can be given");
    }
    if (given(Switch::kJournal)) {
        const std::string what = Lower(*value(Switch::kJournal));
        if (what == "list") {
            command.action = Action::kJournalList;
            if (given(Switch::kPreview)) {
                return Fail("/preview belongs to /clean and /journal restore");
            }
        } else if (what == "restore") {
            command.action = Action::kJournalRestore;
            // Not empty at this point: the loop has already refused a restore without a run.
            command.journalRun = journalRun;
            command.preview = given(Switch::kPreview);
        } else {
            return Fail("unknown journal command " + Quoted(*value(Switch::kJournal)) +
                        ": use list or restore");
        }
        if (given(Switch::kTasks)) {
            return Fail("/tasks belongs to /clean");
        }
    } else if (given(Switch::kList)) {
        const std::string what = Lower(*value(Switch::kList));
        if (what == "programs") {
            command.action = Action::kListPrograms;
        } else if (what == "startup") {
            command.action = Action::kListStartup;
        } else {
            return Fail("unknown list " + Quoted(*value(Switch::kList)) +
                        ": use programs or startup");
        }
        // /list takes neither switch. The name in the message is read from kSwitches by the
        // enumerator's number.
        for (const Switch only : {Switch::kTasks, Switch::kPreview}) {
            if (given(only)) {
                return Fail(std::string(kSwitches[static_cast<std::size_t>(only)].name) +
                            " belongs to /clean");
            }
        }
    } else if (given(Switch::kClean)) {
        const std::string what = Lower(*value(Switch::kClean));
        if (what == "windows") {
            command.cleaner = cleaners::CleanerKind::kWindows;
        } else if (what == "browser") {
            command.cleaner = cleaners::CleanerKind::kBrowser;
        } else {
            return Fail("unknown cleaner " + Quoted(*value(Switch::kClean)) +
                        ": use windows or browser");
        }
        command.action = Action::kClean;
        command.preview = given(Switch::kPreview);
        // Checked after the cleaner is known, because the message lists that cleaner's own tasks.
        if (!given(Switch::kTasks)) {
            return Fail("/clean " + what + " needs /tasks with one or more of: " +
                        TaskNameList(command.cleaner));
        }
        std::vector<cleaners::CleanerTask> named;
        const std::string& list = *value(Switch::kTasks);
        std::size_t start = 0;
        // Cuts the list at its commas. For "x, y" the first comma is at 1 and gives "x"; start
        // becomes 2, no further comma is found, and " y" is trimmed to "y".
        for (;;) {
            // With no comma left, find gives npos and min turns it into the list's length, which
            // also ends the loop below. After a closing comma, as in "x,", start equals the
            // length, the name is empty and the list is refused.
            const std::size_t comma = std::min(list.find(',', start), list.size());
            std::string_view name(list.data() + start, comma - start);
            while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
            while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
            if (name.empty()) {
                return Fail("/tasks has an empty task name in " + Quoted(list));
            }
            const auto task = FindTask(command.cleaner, name);
            if (!task) {
                return Fail("unknown task " + Quoted(name) + " of the " + what +
                            " cleaner: use " + TaskNameList(command.cleaner));
            }
            named.push_back(*task);
            if (comma == list.size()) {
                break;
            }
            start = comma + 1;
        }
        // Walks the cleaner's table, not the names as typed, which gives the table's order and
        // drops repeats. With a table of A, B, C, the list "C,A,C" becomes A, C.
        for (const TaskName& entry : TaskNames(command.cleaner)) {
            if (std::find(named.begin(), named.end(), entry.task) != named.end()) {
                command.tasks.push_back(entry.task);
            }
        }
    } else {
        return Fail("nothing to do: give /list, /clean or /journal");
    }

    // /format and /out are handled after the action because they go with every one of them.
    // Without /format the Command keeps its default, text.
    if (given(Switch::kFormat)) {
        const std::string format = Lower(*value(Switch::kFormat));
        if (format == "text") {
            command.format = Format::kText;
        } else if (format == "csv") {
            command.format = Format::kCsv;
        } else if (format == "json") {
            command.format = Format::kJson;
        } else {
            return Fail("unknown format " + Quoted(*value(Switch::kFormat)) +
                        ": use text, csv or json");
        }
    }
    if (given(Switch::kOut)) {
        // Stored as typed. The path is neither opened nor checked here, so a bad one does not fail
        // the parse.
        command.outPath = *value(Switch::kOut);
    }
    return ParseResult{std::move(command), {}};
}

std::string UsageText() {
    using cleaners::CleanerKind;
    std::string text =
        "Usage:\r\n"
        "  vorlane.exe                          opens the menu\r\n"
        "  vorlane.exe /list programs [/format text|csv|json] [/out FILE]\r\n"
        "  vorlane.exe /list startup [/format text|csv|json] [/out FILE]\r\n"
        "  vorlane.exe /clean windows|browser /tasks NAME,... [/preview]\r\n"
        "              [/format text|csv|json] [/out FILE]\r\n"
        "  vorlane.exe /journal list [/format text|csv|json] [/out FILE]\r\n"
        "  vorlane.exe /journal restore RUN [/preview] [/format text|csv|json] [/out FILE]\r\n"
        "  vorlane.exe /?\r\n"
        "\r\n"
        "/list programs  the installed programs, with where each is registered\r\n"
        "/list startup   the programs started at log-on, with their source (nothing changes)\r\n"
        "/clean          runs the named tasks of a cleaner and prints its log\r\n"
        "/tasks          the tasks to run; there is no \"all\":\r\n"
        "                  windows: ";
    // The task names come from the same TaskNameList the error messages use, so the usage and the
    // errors offer the same names.
    text += TaskNameList(CleanerKind::kWindows);
    text += "\r\n                  browser: ";
    text += TaskNameList(CleanerKind::kBrowser);
    // The exit codes in this text are typed by hand and must be kept in step with the kExit
    // constants in the header.
    text +=
        "\r\n"
        "/preview        shows what /clean would remove, with sizes, and removes nothing\r\n"
        "/format         text (columns, the default), csv (UTF-8 with a byte-order mark)\r\n"
        "                or json (UTF-8)\r\n"
        "/out FILE       writes FILE (replaced whole) instead of standard output\r\n"
        "/journal list   the runs that changed the registry, newest first, each backed up\r\n"
        "/journal restore RUN  puts back what run RUN changed in the registry\r\n"
        "                (with /preview: shows what it would write)\r\n"
        "\r\n"
        "Exit codes: 0 done, 1 failed, 2 bad command line (nothing was done), 3 the output\r\n"
        "could not be written, 4 written but incomplete (something could not be read),\r\n"
        "5 clean stopped by Ctrl+C (its log up to there is written).\r\n";
    return text;
}

}  // namespace vorlane::cli
