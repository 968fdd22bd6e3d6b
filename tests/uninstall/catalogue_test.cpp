/*
 * Runs the uninstall catalogue against a fake registry and checks the rows it lists, its status
 * text and how many registry calls it makes. A test seeds keys first and then calls
 * ShowUninstallList, which walks the Uninstall keys, reads the values of every subkey and hands
 * the visible programs to a recording list. The fixture's helpers seed below the machine's
 * Uninstall key; table tests that must start empty build a registry, list and catalogue per case.
 * Other tests call the value reader and the subkey walk directly, to pin down odd data and
 * failures between two calls. Open handles are counted to catch keys left open.
 */
#include "uninstall/catalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_registry.h"

namespace vorlane::uninstall {
namespace {

using fakes::FakeRegistry;
using namespace platform;

// What a list window would show: the rows as added, and how often it was emptied.
class RecordingList final : public UninstallList {
public:
    // Counts apart from the rows, because the rows alone cannot tell one clear per scan from
    // several.
    void Clear() override {
        rows.clear();
        ++clears;
    }
    void Add(const UninstallRow& row) override { rows.push_back(row); }
    std::size_t Count() const override { return rows.size(); }

    // Each row as its key, picture and eight column texts.
    std::vector<std::vector<std::string>> Table() const {
        std::vector<std::vector<std::string>> table;
        for (const UninstallRow& row : rows) {
            // A line holds ten cells: the key, the picture number, the row's own text as first
            // column, then the seven sub items.
            std::vector<std::string> line = {row.key, std::to_string(row.picture), row.text};
            line.insert(line.end(), row.subItems.begin(), row.subItems.end());
            table.push_back(line);
        }
        return table;
    }

    std::vector<UninstallRow> rows;
    int clears = 0;
};

// Plain joining works because kUninstallKeyPath ends in a backslash; the tests also rely on this
// when they append a row's key to UninstallKeyPath().
std::string ProgramKey(std::string_view subkey) {
    return std::string(kUninstallKeyPath) + std::string(subkey);
}

// Takes the registry as a parameter so that table cases with a registry of their own can use it;
// the fixture's Text forwards here.
void SeedText(FakeRegistry& reg, std::string_view subkey, std::string_view value,
              std::string_view text) {
    reg.SeedString(kHkeyLocalMachine, ProgramKey(subkey), value, text);
}

class CatalogueTest : public ::testing::Test {
protected:
    void Text(std::string_view subkey, std::string_view value, std::string_view text) {
        SeedText(reg, subkey, value, text);
    }
    // Stores the bytes as given, so the caller decides the type and whether a NUL ends the data.
    // That is how text without a terminator, or with bytes after it, gets into the registry.
    void Raw(std::string_view subkey, std::string_view value, std::uint32_t type,
             std::string_view bytes) {
        reg.SeedValue(kHkeyLocalMachine, ProgramKey(subkey), value, type, bytes);
    }

    // A mixed Uninstall key: every kind of value the scan meets in the field.
    void SeedMixedPrograms() {
        // Alpha alone carries all seven values, each with a different text, so two swapped columns
        // would show up in the table.
        Text("Alpha", "DisplayName", "Alpha Editor");
        Text("Alpha", "UninstallString", "\"C:\\Alpha\\unins000.exe\" /SILENT");
        Text("Alpha", "Publisher", "Alpha Soft");
        Text("Alpha", "DisplayVersion", "1.2");
        Text("Alpha", "HelpLink", "http://alpha.example/help");
        Text("Alpha", "URLInfoAbout", "http://alpha.example/");
        Text("Alpha", "Contact", "help@alpha.example");
        // The lower-case name checks the order: comparing bytes would put beta after Zeta, while
        // the registry's order ignores case and puts it right after Alpha.
        Text("beta", "DisplayName", "Beta");
        Text("Gamma", "UninstallString", "gamma.exe /u");  // no DisplayName: hidden
        Text("Delta", "DisplayName", "");                  // empty DisplayName: hidden
        Raw("Iota", "DisplayName", kRegDword, std::string_view("\1\0\0\0", 4));  // not text
        Text("Epsilon", "DisplayName", "Epsilon ");
        // Blanks are not an empty value: the list shows these three spaces as they are and not
        // "?".
        Text("Epsilon", "Publisher", "   ");
        // The length is given because a string_view made from the literal alone would stop before
        // the NUL, and the stored data would then lack its terminator.
        Raw("Eta", "DisplayName", kRegExpandSz, std::string_view("Eta\0", 4));
        Raw("Eta", "UninstallString", kRegExpandSz,
            std::string_view("%ProgramFiles%\\u.exe\0", 22));
        Raw("Theta", "DisplayName", kRegSz, "Theta Tool");  // no terminating NUL
        // Eight bytes with the NUL at the fourth: only "Pub" may reach the column, without the
        // "junk" behind it.
        Raw("Theta", "Publisher", kRegSz, std::string_view("Pub\0junk", 8));
        Text("Zeta", "DisplayName", "Zeta");
        // A number, raw bytes and a multi-string in text columns: all three must come out as "?",
        // while Zeta itself stays listed because its DisplayName is text.
        Raw("Zeta", "DisplayVersion", kRegDword, std::string_view("\2\0\0\0", 4));
        Raw("Zeta", "HelpLink", kRegBinary, std::string_view("http", 4));
        Raw("Zeta", "Contact", kRegMultiSz, std::string_view("a\0b\0\0", 5));
        Text("Zeta", "URLInfoAbout", "http://zeta.example/");
    }

    // Six rows for nine seeded subkeys: Gamma, Delta and Iota have no usable DisplayName. The
    // third column text repeats the subkey name, and "?" marks a column whose value is missing or
    // not text.
    static const std::vector<std::vector<std::string>>& MixedTable() {
        // Key, picture, then the eight columns; in the registry's order of the subkeys.
        static const std::vector<std::vector<std::string>> table = {
            {"Alpha", "1", "Alpha Editor", "\"C:\\Alpha\\unins000.exe\" /SILENT", "Alpha",
             "Alpha Soft", "1.2", "http://alpha.example/help", "http://alpha.example/",
             "help@alpha.example"},
            {"beta", "1", "Beta", "?", "beta", "?", "?", "?", "?", "?"},
            {"Epsilon", "1", "Epsilon ", "?", "Epsilon", "   ", "?", "?", "?", "?"},
            {"Eta", "1", "Eta", "%ProgramFiles%\\u.exe", "Eta", "?", "?", "?", "?", "?"},
            {"Theta", "1", "Theta Tool", "?", "Theta", "Pub", "?", "?", "?", "?"},
            {"Zeta", "1", "Zeta", "?", "Zeta", "?", "?", "?", "http://zeta.example/", "?"},
        };
        return table;
    }

    FakeRegistry reg;
    RecordingList list;
    // Must stay below reg and list: members are initialised in the order of declaration, and the
    // catalogue is built from both.
    Catalogue catalogue{reg, list};
};

// Expandable strings are expected unexpanded and trailing blanks untouched, so the table also
// proves that the scan passes text on as stored.
TEST_F(CatalogueTest, ListsEveryProgramWithADisplayNameInRegistryOrder) {
    SeedMixedPrograms();
    catalogue.ShowUninstallList();
    EXPECT_EQ(list.Table(), MixedTable());
    EXPECT_EQ(catalogue.StatusText(), "6 Installed Programs");
    EXPECT_EQ(catalogue.UninstallKeyPath(), kUninstallKeyPath);
    EXPECT_EQ(reg.OpenHandles(), 0u) << "every key opened is closed";
}

// Reading all values of a program through one open key must give the same texts as fetching each
// value by its full path. The open count is checked before those single reads, which would
// otherwise add to it.
TEST_F(CatalogueTest, OneOpenPerProgramReadsWhatEachValueAloneReads) {
    SeedMixedPrograms();
    catalogue.ShowUninstallList();
    // The Uninstall key for the walk and for reading, then each of its nine subkeys once; the
    // current user's Uninstall key is missing, one open that fails.
    EXPECT_EQ(reg.Calls(FakeRegistry::Op::OpenKeyEx), 12u);
    for (const UninstallRow& row : list.rows) {
        SCOPED_TRACE(row.key);
        const std::string path = catalogue.UninstallKeyPath() + row.key;
        std::vector<std::string> alone;
        for (const std::string_view value : kValueNames) {
            const std::string text = catalogue.GetRegValue(kHkeyLocalMachine, path, value);
            // GetRegValue answers a missing value with empty text, while a row shows kMissingText;
            // the two have to be brought together before comparing.
            alone.push_back(text.empty() ? std::string(kMissingText) : text);
        }
        // The Registry Name column comes from the subkey and not from a value, so it is put in at
        // index 2, behind DisplayName and UninstallString. That turns the seven values into the
        // eight columns shown.
        alone.insert(alone.begin() + 2, row.key);
        std::vector<std::string> shown = {row.text};
        shown.insert(shown.end(), row.subItems.begin(), row.subItems.end());
        EXPECT_EQ(shown, alone);
    }
}

// Separates a count of zero from no count. A subkey that is hidden still makes the scan count,
// giving "0 Installed Programs"; with no subkeys at all on a first scan, the text stays empty.
TEST(Catalogue, StatusTextCountsTheListedPrograms) {
    struct {
        const char* name;
        std::function<void(FakeRegistry&)> seed;
        std::size_t rows;
        const char* status;
    } const kCases[] = {
        {"one of three without DisplayName",
         [](FakeRegistry& r) {
             SeedText(r, "A", "DisplayName", "A");
             SeedText(r, "B", "Publisher", "B Corp");
             SeedText(r, "C", "DisplayName", "C");
         },
         2, "2 Installed Programs"},
        {"subkeys but none listed", [](FakeRegistry& r) { SeedText(r, "A", "DisplayName", ""); }, 0,
         "0 Installed Programs"},
        // Nothing to count: the text stays as it was, empty before any count.
        {"Uninstall key without subkeys",
         [](FakeRegistry& r) { r.SeedKey(kHkeyLocalMachine, kUninstallKeyPath); }, 0, ""},
        {"no Uninstall key", [](FakeRegistry&) {}, 0, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new registry and catalogue per case, since a status text left from the case before
        // would hide whether this scan set one.
        FakeRegistry reg;
        c.seed(reg);
        RecordingList list;
        Catalogue catalogue(reg, list);
        catalogue.ShowUninstallList();
        EXPECT_EQ(list.Count(), c.rows);
        EXPECT_EQ(catalogue.StatusText(), c.status);
    }
}

// Three scans on one catalogue, with the registry changed in between: rows must not pile up, and
// both the count and the key path must be renewed.
TEST_F(CatalogueTest, RescanReplacesTheListAndItsCount) {
    Text("Old", "DisplayName", "Old");
    Text("Kept", "DisplayName", "Kept");
    catalogue.ShowUninstallList();
    ASSERT_EQ(catalogue.StatusText(), "2 Installed Programs");

    ASSERT_EQ(reg.DeleteKey(kHkeyLocalMachine, ProgramKey("Old")), kOk);
    Text("New", "DisplayName", "New");
    // Empties the path on purpose, so that the check below can only pass if the scan itself sets
    // it.
    catalogue.ClearUninstallKeyPath();
    catalogue.ShowUninstallList();
    EXPECT_EQ(list.clears, 2);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.rows[0].key, "Kept");
    EXPECT_EQ(list.rows[1].key, "New");
    EXPECT_EQ(catalogue.UninstallKeyPath(), kUninstallKeyPath) << "every scan sets it again";

    // The last program goes: the count follows the emptied list instead of keeping "2".
    ASSERT_EQ(reg.DeleteKey(kHkeyLocalMachine, ProgramKey("Kept")), kOk);
    ASSERT_EQ(reg.DeleteKey(kHkeyLocalMachine, ProgramKey("New")), kOk);
    // The Uninstall key now has no subkeys. On a first scan that leaves the status empty, but here
    // an earlier count exists and has to become 0.
    catalogue.ShowUninstallList();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(catalogue.StatusText(), "0 Installed Programs");
}

// A name that does not fit the walk's buffer could be cut short or end the walk early. The first
// letters a, b and c fix the order, so the short name comes after both long ones and would be
// missing if the walk stopped.
TEST_F(CatalogueTest, LongSubkeyNamesAreReadWholeAndNoneAfterThemIsLost) {
    const std::string longest = "a" + std::string(254, 'x');      // Windows' limit: 255
    const std::string wineLongest = "b" + std::string(255, 'y');  // Wine takes 256
    for (const std::string& name : {longest, wineLongest, std::string("c")}) {
        // The display name is only the first letter, which keeps the long text in the key and the
        // Registry Name column.
        Text(name, "DisplayName", name.substr(0, 1));
    }
    catalogue.ShowUninstallList();
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.rows[0].key, longest);
    // Index 1 because the first column, DisplayName, is the row's text and not a sub item:
    // UninstallString is 0, the key 1, Publisher 2.
    EXPECT_EQ(list.rows[0].subItems[1], longest) << "the Registry Name column";
    EXPECT_EQ(list.rows[1].key, wineLongest);
    EXPECT_EQ(list.rows[2].key, "c");
    EXPECT_EQ(catalogue.StatusText(), "3 Installed Programs");
    // Their full paths are longer than Wine takes; reading below the Uninstall key reaches them.
    EXPECT_EQ(catalogue.ReadEntry({{kHkeyLocalMachine, RegView::kOnly}, wineLongest}).DisplayName, "b");
    // No Publisher was seeded, so ReadEntry fills in the same "?" that the list shows.
    EXPECT_EQ(catalogue.ReadEntry({{kHkeyLocalMachine, RegView::kOnly}, wineLongest}).Publisher, "?");
    EXPECT_EQ(reg.OpenHandles(), 0u);
}

// A signed 16-bit counter ends at 32767, so 33000 programs would overflow it in the walk, the rows
// or the status text.
TEST_F(CatalogueTest, HasNoLimitOnTheNumberOfPrograms) {
    // More than a signed 16-bit counter holds.
    constexpr int kPrograms = 33000;
    for (int i = 0; i < kPrograms; ++i) {
        Text("P" + std::to_string(i), "DisplayName", "x");
    }
    catalogue.ShowUninstallList();
    EXPECT_EQ(list.Count(), static_cast<std::size_t>(kPrograms));
    EXPECT_EQ(catalogue.StatusText(), "33000 Installed Programs");
}

// Makes one registry call fail per case and checks how far the damage spreads: to one column, one
// program, or the rest of the scan.
TEST_F(CatalogueTest, FailedCallsDropOnlyWhatTheyCouldNotRead) {
    for (const char* name : {"A", "B", "C"}) {
        Text(name, "DisplayName", name);
        Text(name, "Publisher", "Pub");
    }
    struct {
        const char* name;
        FakeRegistry::Op op;
        // The number of calls of that kind let through before the failing one, counted from the
        // moment the failure is set up.
        int skip;
        std::vector<std::string> keys;
        // Null where A is not listed, so there is no row to look at.
        const char* publisherOfA;
    } const kCases[] = {
        // A failure ends the walk of the subkeys: what follows is not scanned.
        {"walk fails at the second subkey", FakeRegistry::Op::EnumKey, 1, {"A"}, "Pub"},
        {"the Uninstall key cannot be opened", FakeRegistry::Op::OpenKeyEx, 0, {}, nullptr},
        {"the Uninstall key cannot be opened for reading",
         FakeRegistry::Op::OpenKeyEx,
         1,
         {},
         nullptr},
        {"one program's key cannot be opened", FakeRegistry::Op::OpenKeyEx, 3, {"A", "C"}, "Pub"},
        // One query per value, in reading order.
        {"DisplayName cannot be read", FakeRegistry::Op::QueryValue, 0, {"B", "C"}, nullptr},
        {"Publisher cannot be read", FakeRegistry::Op::QueryValue, 2, {"A", "B", "C"}, "?"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The failure is used up by one call, which is why later programs still read normally and
        // the next case starts clean.
        reg.FailCall(c.op, kErrorAccessDenied, c.skip);
        catalogue.ShowUninstallList();
        std::vector<std::string> keys;
        for (const UninstallRow& row : list.rows) {
            keys.push_back(row.key);
        }
        EXPECT_EQ(keys, c.keys);
        if (c.publisherOfA != nullptr) {
            // For a skip of 2, DisplayName and UninstallString of A are read and Publisher fails:
            // A stays listed with "?" in sub item 2, while a failed DisplayName hides the program.
            EXPECT_EQ(list.rows.front().subItems[2], c.publisherOfA);
        }
        EXPECT_EQ(reg.OpenHandles(), 0u);
    }
}

// Covers the value reader alone. Text comes back up to the first NUL or, without one, to the end
// of the data; other types, missing values and missing keys give an empty string, so a caller
// cannot tell these from an empty value.
TEST_F(CatalogueTest, GetRegValueGivesStringDataOrNothing) {
    const std::string path = ProgramKey("App");
    Text("App", "Name", "Name");
    Text("App", "Empty", "");
    Text("App", "Blanks", "  ");
    Raw("App", "Bare", kRegSz, "no NUL");
    // 13 bytes: "first", a NUL, "second", a NUL. Reading stops after five characters.
    Raw("App", "Cut", kRegSz, std::string_view("first\0second\0", 13));
    Raw("App", "Expand", kRegExpandSz, std::string_view("%WINDIR%\0", 9));
    Raw("App", "Number", kRegDword, std::string_view("\1\0\0\0", 4));
    Raw("App", "Blob", kRegBinary, std::string_view("text", 4));
    // The a's and the b fill 1024 bytes, the size of the first read, and the c is the first byte
    // past it. A byte lost or doubled at that border would change the text, which is 4025
    // characters long.
    const std::string longText = std::string(1023, 'a') + "bc" + std::string(3000, 'd');
    Text("App", "Long", longText);
    Raw("App", "LongBare", kRegSz, longText);
    // Fills the first read to its last byte with no room for a NUL, so a reader that relied on
    // finding one would run past the buffer.
    Raw("App", "Exact", kRegSz, std::string(1024, 'e'));
    struct {
        const char* name;
        const char* path;
        const char* value;
        std::string text;
    } const kCases[] = {
        {"string", path.c_str(), "Name", "Name"},
        {"value name in other case", path.c_str(), "NAME", "Name"},
        {"empty string", path.c_str(), "Empty", ""},
        {"blanks kept", path.c_str(), "Blanks", "  "},
        {"data without NUL whole", path.c_str(), "Bare", "no NUL"},
        {"cut at the first NUL", path.c_str(), "Cut", "first"},
        {"expandable string as stored", path.c_str(), "Expand", "%WINDIR%"},
        {"dword", path.c_str(), "Number", ""},
        {"binary", path.c_str(), "Blob", ""},
        {"missing value", path.c_str(), "Missing", ""},
        {"longer than the first read takes", path.c_str(), "Long", longText},
        {"long, without NUL", path.c_str(), "LongBare", longText},
        {"just fits the first read, without NUL", path.c_str(), "Exact", std::string(1024, 'e')},
        {"missing key", "SOFTWARE\\Nowhere", "Name", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The free function is called here, with the registry passed in; the fixture's catalogue
        // takes no part.
        EXPECT_EQ(GetRegValue(reg, kHkeyLocalMachine, c.path, c.value), c.text);
    }
    EXPECT_EQ(reg.OpenHandles(), 0u);
}

TEST_F(CatalogueTest, LongValueChangedBetweenTheTwoReadsGivesNothing) {
    // A value longer than the first read's buffer takes a second call; whatever changes in
    // between, nothing is read past the buffer and nothing half-read is shown.
    const std::string path = ProgramKey("App");
    // 2000 characters exceed the 1024 of the first read, which forces the second call these cases
    // interfere with.
    const std::string original(2000, 'o');
    struct {
        const char* name;
        std::function<void(FakeRegistry&)> change;
    } const kCases[] = {
        {"grows",
         [&](FakeRegistry& r) {
             r.SeedString(kHkeyLocalMachine, path, "Name", std::string(3000, 'g'));
         }},
        {"shrinks", [&](FakeRegistry& r) { r.SeedString(kHkeyLocalMachine, path, "Name", "N"); }},
        {"same size, no longer text",
         [&](FakeRegistry& r) {
             // The added NUL keeps the size equal to the stored string's 2001 bytes, so only the
             // type can give the change away.
             r.SeedValue(kHkeyLocalMachine, path, "Name", kRegBinary, original + '\0');
         }},
        {"removed", [&](FakeRegistry& r) { r.RemoveValue(kHkeyLocalMachine, path, "Name"); }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeRegistry fresh;
        fresh.SeedString(kHkeyLocalMachine, path, "Name", original);
        // Skipping one query places the change after the first call has reported the size and
        // before the second one fetches the data.
        fresh.BeforeCall(
            FakeRegistry::Op::QueryValue, [&] { c.change(fresh); }, /*skip=*/1);
        EXPECT_EQ(GetRegValue(fresh, kHkeyLocalMachine, path, "Name"), "");
        // Exactly two calls: a value that changed is given up, not tried again. Even the shrunken
        // "N", which would fit the buffer, gives nothing.
        EXPECT_EQ(fresh.Calls(FakeRegistry::Op::QueryValue), 2u);
        EXPECT_EQ(fresh.OpenHandles(), 0u);
    }
    // Unchanged, the same two calls read it whole.
    Text("App", "Name", original);
    EXPECT_EQ(GetRegValue(reg, kHkeyLocalMachine, path, "Name"), original);
    EXPECT_EQ(reg.Calls(FakeRegistry::Op::QueryValue), 2u);
}

// Seeded out of order and in mixed case: the result a, b, C ignores case, while byte order would
// put C first. "kept" stays in front because the function appends and does not clear what the
// caller already has.
TEST_F(CatalogueTest, EnumSubkeysAppendsInRegistryOrder) {
    for (const char* name : {"b", "C", "a"}) {
        reg.SeedKey(kHkeyLocalMachine, ProgramKey(name));
    }
    SubkeyNames names = {"kept"};
    EnumSubkeys(reg, kHkeyLocalMachine, kUninstallKeyPath, names);
    EXPECT_EQ(names, (SubkeyNames{"kept", "a", "b", "C"}));
    EnumSubkeys(reg, kHkeyLocalMachine, "SOFTWARE\\Nowhere", names);
    EXPECT_EQ(names.size(), 4u) << "a missing key adds nothing";
    EXPECT_EQ(reg.OpenHandles(), 0u);
}

// The 32-bit view's Uninstall key as 64-bit Windows stores it.
std::string Wow6432Key(std::string_view subkey) {
    return "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
           std::string(subkey);
}

// The same key name exists in three places, so a row is identified by location and key together.
// The build's own view comes first, the other view second, and the current user last.
TEST(Catalogue, ListsTheOwnViewThenTheOtherViewThenTheCurrentUser) {
    struct {
        const char* name;
        RegView own;
        std::vector<std::vector<std::string>> rows;  // label, key, display name
    } const kCases[] = {
        {"64-bit build on 64-bit Windows",
         RegView::k64,
         {{"HKLM (64-bit)", "Same", "Sixty-four"},
          {"HKLM (32-bit)", "Old", "Old Tool"},
          {"HKLM (32-bit)", "Same", "Thirty-two"},
          {"HKCU", "Same", "Per user"}}},
        {"32-bit build on 64-bit Windows",
         RegView::k32,
         {{"HKLM (32-bit)", "Old", "Old Tool"},
          {"HKLM (32-bit)", "Same", "Thirty-two"},
          {"HKLM (64-bit)", "Same", "Sixty-four"},
          {"HKCU", "Same", "Per user"}}},
        // One view: Wow6432Node is then only a key like any other, not a second catalogue.
        {"32-bit Windows",
         RegView::kOnly,
         {{"HKLM", "Same", "Sixty-four"}, {"HKCU", "Same", "Per user"}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeRegistry reg;
        // Set before seeding and scanning, because it decides which view the plain path means and
        // whether there is a second one.
        reg.SetOwnView(c.own);
        reg.SeedString(kHkeyLocalMachine, ProgramKey("Same"), "DisplayName", "Sixty-four");
        reg.SeedString(kHkeyLocalMachine, Wow6432Key("Same"), "DisplayName", "Thirty-two");
        reg.SeedString(kHkeyLocalMachine, Wow6432Key("Old"), "DisplayName", "Old Tool");
        reg.SeedString(kHkeyCurrentUser, ProgramKey("Same"), "DisplayName", "Per user");
        RecordingList list;
        Catalogue catalogue(reg, list);
        catalogue.ShowUninstallList();
        std::vector<std::vector<std::string>> rows;
        for (const UninstallRow& row : list.rows) {
            rows.push_back({LocationLabel(row.location), row.key, row.text});
            // Each row reads back from its own key.
            EXPECT_EQ(catalogue.ProgramValue(row.Ref(), "DisplayName"), row.text);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(catalogue.StatusText(),
                  std::to_string(c.rows.size()) + " Installed Programs");
        EXPECT_EQ(reg.OpenHandles(), 0u);
    }
}

// Every seeded key gets a DisplayName, so only its second value can hide it. Component and Update
// go; the other three are near misses that must stay.
TEST(Catalogue, HidesSystemComponentsAndUpdatesOfOtherPrograms) {
    FakeRegistry reg;
    // Copies the four bytes as they lie in memory, which is how a DWORD is stored in the registry
    // on Windows.
    const auto dword = [](std::uint32_t v) {
        return std::string(reinterpret_cast<const char*>(&v), sizeof v);
    };
    const struct {
        const char* key;
        const char* value;
        std::uint32_t type;
        std::string bytes;
    } kSeeds[] = {
        {"Component", "SystemComponent", kRegDword, dword(1)},
        {"NotComponent", "SystemComponent", kRegDword, dword(0)},
        {"TextOne", "SystemComponent", kRegSz, std::string("1\0", 2)},
        {"Update", "ParentKeyName", kRegSz, std::string("Office\0", 7)},
        {"NoParent", "ParentKeyName", kRegSz, std::string("\0", 1)},
    };
    for (const auto& seed : kSeeds) {
        reg.SeedString(kHkeyLocalMachine, ProgramKey(seed.key), "DisplayName", seed.key);
        reg.SeedValue(kHkeyLocalMachine, ProgramKey(seed.key), seed.value, seed.type, seed.bytes);
    }
    RecordingList list;
    Catalogue catalogue(reg, list);
    catalogue.ShowUninstallList();
    std::vector<std::string> keys;
    for (const UninstallRow& row : list.rows)
        keys.push_back(row.key);
    // Only a DWORD 1 marks a component; an empty parent names none.
    EXPECT_EQ(keys, (std::vector<std::string>{"NoParent", "NotComponent", "TextOne"}));
    EXPECT_EQ(catalogue.StatusText(), "3 Installed Programs");
}

// The view is named only where there are two of them; a root with a single view gets its bare
// short name.
TEST(LocationLabel, NamesRootAndView) {
    EXPECT_EQ(LocationLabel({kHkeyLocalMachine, RegView::k64}), "HKLM (64-bit)");
    EXPECT_EQ(LocationLabel({kHkeyLocalMachine, RegView::k32}), "HKLM (32-bit)");
    EXPECT_EQ(LocationLabel({kHkeyLocalMachine, RegView::kOnly}), "HKLM");
    EXPECT_EQ(LocationLabel({kHkeyCurrentUser, RegView::kOnly}), "HKCU");
}

}  // namespace
}  // namespace vorlane::uninstall
