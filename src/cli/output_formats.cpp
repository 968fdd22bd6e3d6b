#include "cli/output_formats.h"

#include <algorithm>
#include <cstddef>

#include <nlohmann/json.hpp>

namespace vorlane::cli {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Characters, not bytes: a UTF-8 continuation byte starts none.
std::size_t CharacterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A text on one line of a column: CR LF, CR, LF and tabs each become one blank, other control
// characters too.
std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            continue;  // the LF that follows stands for the pair
        }
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    }
    return out;
}

std::string TextColumns(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::size_t> widths;
    std::vector<std::vector<std::string>> cells;
    cells.reserve(lines.size());
    for (const auto& line : lines) {
        std::vector<std::string>& row = cells.emplace_back();
        for (std::size_t c = 0; c < line.size(); ++c) {
            row.push_back(OneLine(line[c]));
            if (widths.size() <= c) {
                widths.resize(c + 1, 0);
            }
            widths[c] = std::max(widths[c], CharacterCount(row.back()));
        }
    }
    std::string out;
    for (const auto& row : cells) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            line += row[c];
            if (c + 1 < row.size()) {
                line.append(widths[c] - CharacterCount(row[c]) + 2, ' ');
            }
        }
        // A last column that is empty leaves no blanks behind.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line;
        out += kLineEnd;
    }
    return out;
}

// A spreadsheet program runs a cell that begins with one of these as a formula (TAB and CR
// too, since some programs drop them before they look).
bool LooksLikeFormula(std::string_view field) {
    return !field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

// RFC 4180: a field with a comma, a quote or a line break goes in quotes, its quotes doubled.
// A field that a spreadsheet would run as a formula is written as text instead: quoted, with
// an apostrophe before it, which spreadsheet programs take as "text follows" and do not show.
void AppendCsvField(std::string& out, std::string_view field) {
    const bool formula = LooksLikeFormula(field);
    if (!formula && field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    if (formula) {
        out += '\'';
    }
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields) {
    // A record of one empty field would be an empty line, which readers skip.
    if (fields.size() == 1 && fields[0].empty()) {
        out += "\"\"";
        out += kLineEnd;
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendCsvField(out, fields[i]);
    }
    out += kLineEnd;
}

// Texts come from the ports as UTF-8; should one not be valid, it is written with U+FFFD in
// place rather than failing the whole document.
std::string Dump(const nlohmann::ordered_json& json) {
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

Table ProgramsTable(const std::vector<uninstall::UninstallRow>& rows) {
    Table table;
    table.captions = {"Display Name",    "Uninstall String", "Registry Name",  "Publisher",
                      "Display Version", "Help Link",        "URL Info About", "Contact",
                      "Registry Location"};
    table.keys = {"displayName",    "uninstallString", "registryName", "publisher",
                  "displayVersion", "helpLink",        "urlInfoAbout", "contact",
                  "registryLocation"};
    for (const uninstall::UninstallRow& row : rows) {
        std::vector<std::string>& out = table.rows.emplace_back();
        out.push_back(row.text);
        for (const std::string& sub : row.subItems) {
            out.push_back(sub);
        }
        out.push_back(ProgramLocation(row));
    }
    return table;
}

Table StartupTable(const std::vector<SourcedStartupItem>& rows) {
    Table table;
    table.captions = {"Task Name", "Status", "Load From", "User", "When", "Location", "Source"};
    table.keys = {"taskName", "status", "loadFrom", "user", "when", "location", "source"};
    for (const SourcedStartupItem& row : rows) {
        std::vector<std::string>& out = table.rows.emplace_back();
        for (std::size_t f = 0; f < startup::StartupItem::kFieldCount; ++f) {
            out.push_back(row.item.Field(f));
        }
        out.push_back(row.source);
    }
    return table;
}

std::string RenderTable(const Table& table, Format format) {
    switch (format) {
        case Format::kText: {
            std::vector<std::vector<std::string>> lines;
            lines.reserve(table.rows.size() + 1);
            lines.push_back(table.captions);
            lines.insert(lines.end(), table.rows.begin(), table.rows.end());
            return TextColumns(lines);
        }
        case Format::kCsv: {
            std::string out(kUtf8Bom);
            AppendCsvRecord(out, table.captions);
            for (const auto& row : table.rows) {
                AppendCsvRecord(out, row);
            }
            return out;
        }
        case Format::kJson: {
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            for (const auto& row : table.rows) {
                nlohmann::ordered_json object = nlohmann::ordered_json::object();
                for (std::size_t c = 0; c < table.keys.size() && c < row.size(); ++c) {
                    object[table.keys[c]] = row[c];
                }
                array.push_back(std::move(object));
            }
            return Dump(array);
        }
    }
    return {};
}

CleanDocument CleanDocumentFor(cleaners::CleanerKind kind,
                               const std::vector<cleaners::CleanerTask>& tasks, bool preview,
                               const CleanReport& report) {
    CleanDocument document;
    document.cleaner = kind == cleaners::CleanerKind::kBrowser ? "browser" : "windows";
    for (const cleaners::CleanerTask task : tasks) {
        document.tasks.emplace_back(NameOf(kind, task));
    }
    document.preview = preview;
    document.rows = report.rows;
    document.count = report.count;
    document.bytes = report.bytes;
    document.cancelled = report.cancelled;
    document.incomplete = report.shortfalls > 0;
    return document;
}

std::string RenderClean(const CleanDocument& document, Format format) {
    switch (format) {
        case Format::kText: {
            std::string out;
            for (const std::string& row : document.rows) {
                out += OneLine(row);
                out += kLineEnd;
            }
            return out;
        }
        case Format::kCsv: {
            std::string out(kUtf8Bom);
            AppendCsvRecord(out, {"Row"});
            for (const std::string& row : document.rows) {
                AppendCsvRecord(out, {row});
            }
            return out;
        }
        case Format::kJson: {
            nlohmann::ordered_json json = {
                {"cleaner", document.cleaner},
                {"tasks", document.tasks},
                {"preview", document.preview},
                {"rows", document.rows},
                {"count", document.count},
                {"bytes", document.bytes},
                {"cancelled", document.cancelled},
                {"incomplete", document.incomplete},
            };
            return Dump(json);
        }
    }
    return {};
}

}  // namespace vorlane::cli
