// The three forms of the command line's output: text columns for people, CSV (RFC 4180, CR LF,
// with a UTF-8 byte-order mark, so that spreadsheet programs read accented names right) and
// JSON (UTF-8). Every text in here is UTF-8 already, as the ports give it. A CSV cell that a
// spreadsheet would run as a formula (it begins with = + - @, a TAB or a CR) is written as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/clean_command.h"
#include "cli/command_line.h"
#include "cli/list_commands.h"

namespace vorlane::cli {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct Table {
    std::vector<std::string> captions;  // text and CSV header
    std::vector<std::string> keys;      // JSON member names, one per caption
    std::vector<std::vector<std::string>> rows;
};

// Programs: the catalogue's eight columns and where the key lives.
Table ProgramsTable(const std::vector<uninstall::UninstallRow>& rows);
// Startup entries: the six fields and the source.
Table StartupTable(const std::vector<SourcedStartupItem>& rows);

// Text: a header line and one line per row, columns padded to their widest text (counted in
// characters) and two blanks apart; line breaks and tabs inside a text show as blanks.
// CSV: the byte-order mark, the header record, one record per row. JSON: an array of objects.
std::string RenderTable(const Table& table, Format format);

struct CleanDocument {
    std::string cleaner;             // "windows" or "browser"
    std::vector<std::string> tasks;  // the task names, in the order they ran
    bool preview = false;
    std::vector<std::string> rows;  // UTF-8
    std::uint64_t count = 0;
    std::uint64_t bytes = 0;
    bool cancelled = false;
    // A task's folder was refused, missing or not set: its rows say which.
    bool incomplete = false;
};

CleanDocument CleanDocumentFor(cleaners::CleanerKind kind,
                               const std::vector<cleaners::CleanerTask>& tasks, bool preview,
                               const CleanReport& report);

// Text: the log's rows, one a line. CSV: the byte-order mark, a "Row" header and one record a
// row. JSON: an object with the cleaner, the tasks, whether it was a preview, the rows, the
// count and size in bytes, whether it was cancelled and whether it was incomplete.
std::string RenderClean(const CleanDocument& document, Format format);

}  // namespace vorlane::cli
