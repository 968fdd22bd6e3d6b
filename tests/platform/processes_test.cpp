/*
 * Checks how SplitCommandLine divides an uninstall string into a program and its parameters, using
 * a table of lines. The search for programs is passed in as a callback, here a lookup in a fixed
 * map, so the result does not depend on the disk. The callback also records what it was asked,
 * because the order and number of tries are checked along with the result.
 */
#include "platform/processes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vorlane::platform {
namespace {

// Uninstall strings as installers write them, split as CreateProcess would read them, so that
// the shell starts the same program with the same parameters.
TEST(SplitCommandLine, ReadsTheProgramAsCreateProcessDoes) {
    // The programs that exist, each as the search finds it.
    const std::map<std::string, std::string> kPrograms = {
        {"C:\\Program Files\\App\\uninst.exe", "C:\\Program Files\\App\\uninst.exe"},
        {"C:\\Program Files\\Tool\\remove", "C:\\Program Files\\Tool\\remove.exe"},
        {"MsiExec.exe", "C:\\windows\\system32\\msiexec.exe"},
        {"C:\\Quoted\\unins000.exe", "C:\\Quoted\\unins000.exe"},
        {"C:\\Short", "C:\\Short.exe"},
        {"C:\\Short Name\\x.exe", "C:\\Short Name\\x.exe"},
    };
    // The list of tries holds each candidate in the order asked. A quoted program is asked for
    // once. An unquoted line grows by one word until something is found: "C:\Program
    // Files\Tool\remove /quiet now" asks for "C:\Program", then for "C:\Program
    // Files\Tool\remove", and stops there with "/quiet now" left over. A run of blanks counts as
    // one break, and blanks at the end add no further try.
    struct Case {
        const char* name;
        std::string line;
        CommandLineParts parts;
        std::vector<std::string> tried;
    } const kCases[] = {
        {"quoted, with parameters",
         "\"C:\\Quoted\\unins000.exe\" /SILENT /LOG=\"a b.txt\"",
         {"C:\\Quoted\\unins000.exe", "/SILENT /LOG=\"a b.txt\""},
         {"C:\\Quoted\\unins000.exe"}},
        {"quoted, missing: given as written",
         "\"C:\\No Such\\u.exe\" /x",
         {"C:\\No Such\\u.exe", "/x"},
         {"C:\\No Such\\u.exe"}},
        {"quoted, never closed", "\"C:\\a b\\u.exe", {"C:\\a b\\u.exe", ""}, {"C:\\a b\\u.exe"}},
        {"quoted, parameters right after the quote",
         "\"C:\\Quoted\\unins000.exe\"/S",
         {"C:\\Quoted\\unins000.exe", "/S"},
         {"C:\\Quoted\\unins000.exe"}},
        {"unquoted path with blanks",
         "C:\\Program Files\\App\\uninst.exe /S",
         {"C:\\Program Files\\App\\uninst.exe", "/S"},
         {"C:\\Program", "C:\\Program Files\\App\\uninst.exe"}},
        {"unquoted, without its extension",
         "C:\\Program Files\\Tool\\remove /quiet now",
         {"C:\\Program Files\\Tool\\remove.exe", "/quiet now"},
         {"C:\\Program", "C:\\Program Files\\Tool\\remove"}},
        {"the shortest program that exists wins",
         "C:\\Short Name\\x.exe",
         {"C:\\Short.exe", "Name\\x.exe"},
         {"C:\\Short"}},
        {"a name found on the search path",
         "MsiExec.exe /X{12345678-1234-1234-1234-123456789012}",
         {"C:\\windows\\system32\\msiexec.exe", "/X{12345678-1234-1234-1234-123456789012}"},
         {"MsiExec.exe"}},
        {"nothing found: the first word",
         "  C:\\Gone Away\\u.exe\t/x  y ",
         {"C:\\Gone", "Away\\u.exe\t/x  y "},
         {"C:\\Gone", "C:\\Gone Away\\u.exe", "C:\\Gone Away\\u.exe\t/x",
          "C:\\Gone Away\\u.exe\t/x  y"}},
        {"blanks only", " \t ", {"", ""}, {}},
        {"empty", "", {"", ""}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> tried;
        const CommandLineParts parts = SplitCommandLine(
            c.line, [&](const std::string& candidate) -> std::optional<std::string> {
                tried.push_back(candidate);
                const auto it = kPrograms.find(candidate);
                // A miss makes the splitter go on to a longer candidate. The map compares exactly,
                // so a candidate must match its key letter for letter.
                if (it == kPrograms.end())
                    return std::nullopt;
                // The path found, not the candidate, becomes the file: "C:\Short" comes back as
                // "C:\Short.exe".
                return it->second;
            });
        EXPECT_EQ(parts.file, c.parts.file);
        EXPECT_EQ(parts.parameters, c.parts.parameters);
        // Catches a search that goes on after a hit, or one that asks for an empty name when the
        // line is blank.
        EXPECT_EQ(tried, c.tried);
    }
}

}  // namespace
}  // namespace vorlane::platform
