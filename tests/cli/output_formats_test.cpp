/*
 * Builds small tables and clean reports and compares their renderings as text, CSV and JSON.
 * Fixtures go through ProgramsTable, StartupTable or CleanDocumentFor first, so column titles,
 * JSON keys and their order are tested together with the rendering. Text and CSV are mostly
 * compared byte for byte, while JSON is parsed back and compared by value, so its spacing and key
 * order are free. The fixture values hold quotes, commas, line breaks and non-ASCII letters
 * because each format treats those differently.
 */
#include "cli/output_formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>


namespace vorlane::cli {
namespace {

using nlohmann::json;

// In C++20 a u8 literal has type char8_t, which does not convert to std::string. Reading the bytes
// through a char pointer is allowed and keeps them unchanged. The text ends at the first zero
// byte.
std::string Utf8(const char8_t* text) {
    return std::string(reinterpret_cast<const char*>(text));
}

// Registry texts as the ports give them: UTF-8, whatever the code page.
std::vector<uninstall::UninstallRow> ProgramFixture() {
    // This row carries the difficult values: a name with quotes, a comma and an accented letter, a
    // publisher with a comma, and a help link with a line break.
    uninstall::UninstallRow cafe;
    cafe.key = "cafe";
    cafe.text = Utf8(u8"Café \"Pro\", 2");
    // The order is fixed by position: uninstall string, registry name, publisher, version, help
    // link, about URL, contact. The registry location is not among them; ProgramsTable supplies
    // the HKLM seen in the expected output.
    cafe.subItems = {"C:\\x\\u.exe /S", "cafe", "A, B", "1.0", "line1\r\nline2", "?", "?"};
    uninstall::UninstallRow zed;
    zed.key = "zed";
    zed.text = "Zed";
    zed.subItems = {"?", "zed", "?", "?", "?", "?", "?"};
    return {cafe, zed};
}

// Each entry pairs six texts of a startup item with the source it came from, which becomes the
// last column. The second location has a bare line feed, where the programs fixture has a carriage
// return and line feed.
std::vector<SourcedStartupItem> StartupFixture() {
    return {
        {{Utf8(u8"Updäter"), "Enabled", "Registry(User Run)", "Current User", "Current User logs On",
          "\"C:\\Program Files\\U\\u.exe\" /a,b"},
         "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {{"Old", "Disabled", "StartUp (All Users)", "All Users", "Any User Logs On", "two\nlines"},
         "Disabled entries (SaveProf.pro)"},
    };
}

TEST(OutputFormats, TextColumnsAreAlignedByCharactersWithLineBreaksAsBlanks) {
    // The three parts are the titles shown by text and CSV, the keys used by JSON, and the rows. A
    // column is as wide as its longest cell plus two blanks. "Café" is four characters but five
    // bytes, so counting bytes would shift the columns. Its row ends after "1" because padding
    // before an empty last cell is dropped.
    const Table table{{"Name", "Size", "Note"},
                      {"name", "size", "note"},
                      {{Utf8(u8"Café"), "1", ""}, {"a\r\nb", "22", "x\ty"}}};
    EXPECT_EQ(RenderTable(table, Format::kText),
              Utf8(u8"Name  Size  Note\r\n"
                   u8"Café  1\r\n"
                   u8"a b   22    x y\r\n"));
}

TEST(OutputFormats, ProgramsAsCsvFollowRfc4180WithAByteOrderMark) {
    const std::string csv = RenderTable(ProgramsTable(ProgramFixture()), Format::kCsv);
    // The byte order mark stands in a literal of its own because a hex escape takes in every hex
    // digit that follows, and the D of "Display" is one. Cells are quoted just where they need it,
    // with inner quotes doubled, and the line break inside a quoted cell is kept.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Display Name,Uninstall String,Registry Name,Publisher,Display Version,"
                   "Help Link,URL Info About,Contact,Registry Location\r\n" +
                       Utf8(u8"\"Café \"\"Pro\"\", 2\",C:\\x\\u.exe /S,cafe,\"A, B\",1.0,"
                            u8"\"line1\r\nline2\",?,?,HKLM\r\n") +
                       "Zed,?,zed,?,?,?,?,?,HKLM\r\n");
}

TEST(OutputFormats, ProgramsAsJsonReadBackToTheSameTexts) {
    const std::string text = RenderTable(ProgramsTable(ProgramFixture()), Format::kJson);
    // In a raw string the backslashes reach the JSON parser untouched, so each doubled one there
    // stands for a single backslash in the value.
    const json expected = json::parse(Utf8(u8R"J([
        {"displayName": "Café \"Pro\", 2", "uninstallString": "C:\\x\\u.exe /S",
         "registryName": "cafe", "publisher": "A, B", "displayVersion": "1.0",
         "helpLink": "line1\r\nline2", "urlInfoAbout": "?", "contact": "?",
         "registryLocation": "HKLM"},
        {"displayName": "Zed", "uninstallString": "?", "registryName": "zed", "publisher": "?",
         "displayVersion": "?", "helpLink": "?", "urlInfoAbout": "?", "contact": "?",
         "registryLocation": "HKLM"}
    ])J"));
    EXPECT_EQ(json::parse(text), expected);
    // Raw UTF-8, not \u escapes: the file reads as text.
    EXPECT_NE(text.find(Utf8(u8"Café")), std::string::npos);
}

TEST(OutputFormats, StartupEntriesInEachFormat) {
    const Table table = StartupTable(StartupFixture());

    const std::string csv = RenderTable(table, Format::kCsv);
    // The location itself begins with a quote, so its cell opens with three: one that encloses the
    // cell and a doubled one for the value. The bare line feed is written as it is, not turned
    // into a CRLF.
    EXPECT_EQ(csv, "\xEF\xBB\xBF"
                   "Task Name,Status,Load From,User,When,Location,Source\r\n" +
                       Utf8(u8"Updäter,Enabled,Registry(User Run),Current User,"
                            u8"Current User logs On,\"\"\"C:\\Program Files\\U\\u.exe\"\" /a,b\","
                            u8"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\r\n") +
                       "Old,Disabled,StartUp (All Users),All Users,Any User Logs On,"
                       "\"two\nlines\",Disabled entries (SaveProf.pro)\r\n");

    // The J delimiter is needed: "Registry(User Run)" has a bracket followed by a quote, which
    // would end a raw string without one.
    const json expected = json::parse(Utf8(u8R"J([
        {"taskName": "Updäter", "status": "Enabled", "loadFrom": "Registry(User Run)",
         "user": "Current User", "when": "Current User logs On",
         "location": "\"C:\\Program Files\\U\\u.exe\" /a,b",
         "source": "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
        {"taskName": "Old", "status": "Disabled", "loadFrom": "StartUp (All Users)",
         "user": "All Users", "when": "Any User Logs On", "location": "two\nlines",
         "source": "Disabled entries (SaveProf.pro)"}
    ])J"));
    EXPECT_EQ(json::parse(RenderTable(table, Format::kJson)), expected);

    const std::string text = RenderTable(table, Format::kText);
    // One line per row under the header: the line break inside a value does not split a row.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    // Header and rows are ASCII here: the Source column starts at the same byte on both lines.
    const std::size_t firstEnd = text.find("\r\n");
    // The row of "Old" is measured because the ä in the other row takes two bytes and would move
    // its later columns by one byte.
    const std::size_t oldRow = text.find("Old  ");
    ASSERT_NE(oldRow, std::string::npos);
    // Subtracting the row's start turns a position in the text into a column. Searching for
    // "Disabled entries" passes over the status "Disabled" earlier in the row.
    EXPECT_EQ(text.find("Source"), text.find("Disabled entries", oldRow) - oldRow);
    EXPECT_NE(text.find("two lines  "), std::string::npos);
    // The blanks follow from the longest cells: "StartUp (All Users)" has 19 characters, so "Load
    // From" with 9 is padded by 12 to reach 21. The quoted path has 31, so "Location" with 8 is
    // padded by 25 to reach 33.
    EXPECT_EQ(text.substr(0, firstEnd),
              "Task Name  Status    Load From" + std::string(12, ' ') +
                  "User          When                  Location" + std::string(25, ' ') + "Source");
}

TEST(OutputFormats, CleanLogInEachFormat) {
    CleanReport report;
    report.rows = {"->Deleting Temp Files", Utf8(u8"-->C:\\T\\café, \"x\".tmp"),
                   "->Removed 1 item, 5 bytes", "->Completed<-"};
    // Count and bytes are given apart from the rows, and just the JSON form shows them; text and
    // CSV hold the log rows alone.
    report.count = 1;
    report.bytes = 5;
    const CleanDocument document = CleanDocumentFor(
        cleaners::CleanerKind::kWindows, {cleaners::CleanerTask::kTemp, cleaners::CleanerTask::kRun},
        true, report);

    EXPECT_EQ(RenderClean(document, Format::kText),
              Utf8(u8"->Deleting Temp Files\r\n-->C:\\T\\café, \"x\".tmp\r\n"
                   u8"->Removed 1 item, 5 bytes\r\n->Completed<-\r\n"));
    // Every row begins with "-", which a spreadsheet would run as a formula.
    EXPECT_EQ(RenderClean(document, Format::kCsv),
              "\xEF\xBB\xBFRow\r\n\"'->Deleting Temp Files\"\r\n" +
                  Utf8(u8"\"'-->C:\\T\\café, \"\"x\"\".tmp\"\r\n") +
                  "\"'->Removed 1 item, 5 bytes\"\r\n\"'->Completed<-\"\r\n");
    // A brace list becomes a JSON object when every element is a pair that starts with a string,
    // and an array otherwise. The outer list is therefore an object, while the task names and rows
    // are arrays. The two false flags were not set on the report, so they check its defaults.
    const json expected = {
        {"cleaner", "windows"},
        {"tasks", {"temp", "run"}},
        {"preview", true},
        {"rows",
         {"->Deleting Temp Files", Utf8(u8"-->C:\\T\\café, \"x\".tmp"),
          "->Removed 1 item, 5 bytes", "->Completed<-"}},
        {"count", 1},
        {"bytes", 5},
        {"cancelled", false},
        {"incomplete", false},
    };
    EXPECT_EQ(json::parse(RenderClean(document, Format::kJson)), expected);
}

// The first character decides: =, +, -, @, tab and carriage return get an apostrophe in front, and
// the cell is then quoted even without a comma, so +1 becomes "'+1". A sign further in, or after a
// leading blank, changes nothing.
TEST(OutputFormats, CsvCellsThatASpreadsheetWouldRunAreWrittenAsText) {
    struct Case {
        const char* name;
        std::string cell;
        std::string written;
    };
    const Case kCases[] = {
        {"equals", "=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"plus", "+1", "\"'+1\""},
        {"minus", "-2+3", "\"'-2+3\""},
        {"at", "@SUM(A1)", "\"'@SUM(A1)\""},
        {"tab", "\t=1", "\"'\t=1\""},
        {"carriage return", "\r=1", "\"'\r=1\""},
        {"with a comma", "=1,2", "\"'=1,2\""},
        {"sign inside", "a=b+c", "a=b+c"},
        {"blank first", " =1", " =1"},
        {"empty", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The plain "x" in the second column shows that the treatment applies to one cell, not to
        // its whole row.
        const Table table{{"A", "B"}, {"a", "b"}, {{c.cell, "x"}}};
        EXPECT_EQ(RenderTable(table, Format::kCsv), "\xEF\xBB\xBF" "A,B\r\n" + c.written + ",x\r\n");
        // JSON and text keep the cell as it is.
        EXPECT_EQ(json::parse(RenderTable(table, Format::kJson))[0]["a"], c.cell);
    }
}

}  // namespace
}  // namespace vorlane::cli
