/*
 * Feeds argument lists to ParseCommandLine and checks both halves of the result: either a Command
 * equal to one built by hand and an empty error, or no Command and an exact message. The builders
 * List, Clean and Restore start from a default Command and set just the fields their commands use,
 * so the rest are expected at their defaults. Parsing needs no ports, hence no fake machine here.
 * A last test looks for fixed pieces of text in the usage.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::cli {
namespace {

using cleaners::CleanerKind;
using cleaners::CleanerTask;

// Also builds the expectation for /journal list, which likewise carries just an action, a format
// and an output path. Without /format and /out a command is expected to hold kText and an empty
// path.
Command List(Action action, Format format = Format::kText, std::string out = {}) {
    Command c;
    c.action = action;
    c.format = format;
    c.outPath = std::move(out);
    return c;
}

// The order of tasks matters, because vectors compare element by element. Callers pass the order
// the parser must produce, not the order typed: "searched,temp,TEMP, run" has to come out as temp,
// run, searched, with the repeated temp dropped and the blank before run ignored.
Command Clean(CleanerKind kind, std::vector<CleanerTask> tasks, bool preview = false,
              Format format = Format::kText, std::string out = {}) {
    Command c;
    c.action = Action::kClean;
    c.cleaner = kind;
    c.tasks = std::move(tasks);
    c.preview = preview;
    c.format = format;
    c.outPath = std::move(out);
    return c;
}

// Takes no format or path, so a restore is expected to keep the default for both.
Command Restore(std::string run, bool preview) {
    Command c;
    c.action = Action::kJournalRestore;
    c.journalRun = std::move(run);
    c.preview = preview;
    return c;
}

// The arguments start at the first switch, without the program's name. The cases fix that switches
// and keywords ignore case, that switches may come in any order, and that /? overrides whatever
// else is given, even a valid /list.
TEST(CommandLine, GoodCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // Command{} stands for the usage command, so the default action of Command must stay the
        // usage one or the first two cases fail.
        Command expected;
    } const kCases[] = {
        {"usage", {"/?"}, Command{}},
        {"usage wins over the rest", {"/list", "programs", "/?"}, Command{}},
        {"programs as text", {"/list", "programs"}, List(Action::kListPrograms)},
        {"switches and keywords in any case",
         {"/LIST", "Startup", "/Format", "JSON"},
         List(Action::kListStartup, Format::kJson)},
        {"csv to a file, switches in any order",
         {"/out", "C:\\r\u00e9sum\u00e9, 1.csv", "/format", "csv", "/list", "programs"},
         List(Action::kListPrograms, Format::kCsv, "C:\\r\u00e9sum\u00e9, 1.csv")},
        {"clean runs named tasks in the window's order, each once",
         {"/clean", "windows", "/tasks", "searched,temp,TEMP, run"},
         Clean(CleanerKind::kWindows, {CleanerTask::kTemp, CleanerTask::kRun, CleanerTask::kSearched})},
        {"browser preview as json",
         {"/clean", "browser", "/tasks", "cookies,cache", "/preview", "/format", "json"},
         Clean(CleanerKind::kBrowser, {CleanerTask::kInternetTemp, CleanerTask::kCookies}, true,
               Format::kJson)},
        {"browser history and typed",
         {"/clean", "browser", "/tasks", "typed,history"},
         Clean(CleanerKind::kBrowser, {CleanerTask::kHistory, CleanerTask::kTyped})},
        {"journal list as csv", {"/journal", "LIST", "/format", "csv"},
         List(Action::kJournalList, Format::kCsv)},
        {"journal restore previewed", {"/preview", "/journal", "Restore", "20261215-160405-startup"},
         Restore("20261215-160405-startup", true)},
        {"the browsers' items after the window's tasks, in the cleaner's order",
         {"/clean", "browser", "/tasks",
          "browsers-compact,History,BROWSERS-cache,browsers-session,browsers-cookies,"
          "browsers-history"},
         Clean(CleanerKind::kBrowser,
               {CleanerTask::kHistory, CleanerTask::kBrowsersCache, CleanerTask::kBrowsersCookies,
                CleanerTask::kBrowsersHistory, CleanerTask::kBrowsersSession,
                CleanerTask::kBrowsersCompact})},
    };
    // The trace puts the case's name into each failure message, which would otherwise show the
    // same source line for every case.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ParseResult result = ParseCommandLine(c.args);
        // This must be ASSERT: the next check dereferences the optional, which is undefined when
        // it is empty. It leaves the whole test, so the cases after a refused one do not run. The
        // parser's message is printed to show why it refused.
        ASSERT_TRUE(result.command.has_value()) << result.error;
        EXPECT_EQ(*result.command, c.expected);
        // A successful parse must leave no message behind, so a caller never sees a command and an
        // error together.
        EXPECT_EQ(result.error, "");
    }
}

// Messages are compared in full, so a change of wording, or of the order in which task names are
// listed, must be made here too. The cases also fix how values are read: a switch is not taken as
// the value of the switch before it, so "/list /format csv" reports /list as lacking one, and an
// empty /out value counts as missing. An argument with a leading dash is no switch. A trailing
// comma, as in "temp,", makes an empty last task name.
TEST(CommandLine, BadCommandLinesAreRefusedWithAMessageThatNamesTheFault) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } const kCases[] = {
        {{}, "nothing to do: give /list, /clean or /journal"},
        {{"/format", "json"}, "nothing to do: give /list, /clean or /journal"},
        {{"/lst", "programs"}, "unknown switch /lst"},
        {{"-list", "programs"}, "unexpected argument \"-list\""},
        {{"/list", "programs", "extra"}, "unexpected argument \"extra\""},
        {{"/list"}, "/list needs a value: programs or startup"},
        {{"/list", "/format", "csv"}, "/list needs a value: programs or startup"},
        {{"/list", "programs", "/out"}, "/out needs a value: a file name"},
        {{"/list", "programs", "/out", ""}, "/out needs a value: a file name"},
        {{"/list", "printers"}, "unknown list \"printers\": use programs or startup"},
        {{"/list", "programs", "/list", "startup"}, "/list is given twice"},
        {{"/list", "programs", "/format", "xml"}, "unknown format \"xml\": use text, csv or json"},
        {{"/list", "programs", "/clean", "windows"},
         "only one of /list, /clean and /journal can be given"},
        {{"/journal", "list", "/clean", "windows"},
         "only one of /list, /clean and /journal can be given"},
        {{"/journal"}, "/journal needs a value: list, or restore and a run's name"},
        {{"/journal", "undo"}, "unknown journal command \"undo\": use list or restore"},
        {{"/journal", "restore"}, "/journal restore needs the name of a run (see /journal list)"},
        {{"/journal", "restore", "/preview"},
         "/journal restore needs the name of a run (see /journal list)"},
        {{"/journal", "list", "/preview"}, "/preview belongs to /clean and /journal restore"},
        {{"/journal", "restore", "x", "/tasks", "run"}, "/tasks belongs to /clean"},
        {{"/list", "startup", "/preview"}, "/preview belongs to /clean"},
        {{"/list", "startup", "/tasks", "temp"}, "/tasks belongs to /clean"},
        {{"/clean", "disk", "/tasks", "temp"}, "unknown cleaner \"disk\": use windows or browser"},
        {{"/clean", "windows"},
         "/clean windows needs /tasks with one or more of: temp, recent, run, searched"},
        {{"/clean", "windows", "/tasks", "all"},
         "unknown task \"all\" of the windows cleaner: use temp, recent, run, searched"},
        {{"/clean", "browser", "/tasks", "temp"},
         "unknown task \"temp\" of the browser cleaner: use history, cache, typed, cookies, "
         "browsers-cache, browsers-cookies, browsers-history, browsers-session, browsers-compact"},
        {{"/clean", "windows", "/tasks", "browsers-cache"},
         "unknown task \"browsers-cache\" of the windows cleaner: use temp, recent, run, searched"},
        {{"/clean", "windows", "/tasks", "temp,,run"},
         "/tasks has an empty task name in \"temp,,run\""},
        {{"/clean", "windows", "/tasks", "temp,"}, "/tasks has an empty task name in \"temp,\""},
    };
    for (const Case& c : kCases) {
        std::string line;
        // Joins the arguments with blanks to label the case, which has no name of its own. The
        // label of the case without arguments is empty.
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const ParseResult result = ParseCommandLine(c.args);
        // EXPECT is enough here because the optional is not dereferenced, so one accepted line
        // does not hide the results of the cases after it.
        EXPECT_FALSE(result.command.has_value());
        EXPECT_EQ(result.error, c.message);
    }
}

// Searches for substrings, which leaves layout and surrounding wording free to change. The task
// lists are searched as whole comma-separated runs, so their order and spacing do count.
TEST(CommandLine, UsageNamesEveryCommandAndEveryTask) {
    const std::string usage = UsageText();
    for (const char* part : {"/list programs", "/list startup", "/clean windows|browser",
                             "/journal list", "/journal restore RUN",
                             "/preview", "/format", "/out FILE", "temp, recent, run, searched",
                             "history, cache, typed, cookies", "Exit codes"}) {
        // Prints the piece that was not found and goes on, so one run reports all the missing
        // pieces.
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

}  // namespace
}  // namespace vorlane::cli
