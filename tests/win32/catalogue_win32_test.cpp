// The catalogue scan against Wine's real registry: programs seeded below the HKLM Uninstall key of
// the throwaway prefix, scanned, and removed again. The tests that seed programs there take
// turns, and a fresh prefix lists none, so each count is known; the rows are told apart from
// anything else by a unique tag all the same.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "contract/registry_contract.h"
#include "platform/win32/registry_win32.h"
#include "uninstall/catalogue.h"
#include "win32/prefix_turn_win32.h"

namespace vorlane::uninstall {
namespace {

using namespace platform;

// Seeds programs below the real Uninstall key, lets the catalogue fill an in-memory list, and
// compares the rows, the status text and single value reads with what was stored. The fixture
// holds a turn on the Uninstall keys, checks that they are empty, and gives each test a random tag
// that starts its key names. Seeding records each key, so that teardown deletes exactly those.
// Tests must seed through the fixture's helpers, or their keys stay behind and stop the next test
// in its setup.
class RowList final : public UninstallList {
public:
    void Clear() override { rows.clear(); }
    void Add(const UninstallRow& row) override { rows.push_back(row); }
    std::size_t Count() const override { return rows.size(); }
    std::vector<UninstallRow> rows;
};

class CatalogueWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        // The turn has to be held before the keys are counted, since another test could otherwise
        // be seeding at that moment.
        ASSERT_TRUE(turn_.held());
        ASSERT_EQ(ProgramKeysInPrefix(), 0u)
            << "the prefix's Uninstall keys hold programs that no test of this turn seeded";
        // The tag marks this test's rows, and OwnRows picks them out by it.
        std::random_device device;
        tag_ = "VorlaneTest" + std::to_string(device()) + std::to_string(device());
    }

    // Also runs after a failed assertion, so keys seeded up to that point are still removed. If
    // the Uninstall key cannot be opened, it returns without deleting anything.
    void TearDown() override {
        RegHandle uninstallKey = 0;
        if (reg_.OpenKey(kHkeyLocalMachine, kUninstallKeyPath, uninstallKey) != kOk) {
            return;
        }
        for (const std::string& subkey : seeded_) {
            contract::DeleteTree(reg_, uninstallKey, subkey);
        }
        reg_.CloseKey(uninstallKey);
    }

    // Seeds one value of the program `subkey`; bytes as stored, NUL included or not. The key
    // is made below the Uninstall key, since Wine takes no full path of more than 260
    // characters.
    void Seed(const std::string& subkey, std::string_view value, std::uint32_t type,
              std::string_view bytes) {
        RegHandle uninstallKey = 0;
        ASSERT_EQ(reg_.CreateKey(kHkeyLocalMachine, kUninstallKeyPath, uninstallKey), kOk);
        RegHandle key = 0;
        const Status status = reg_.CreateKey(uninstallKey, subkey, key);
        // The parent is closed before the status is asserted, because the assertion would leave
        // the function with the handle still open.
        reg_.CloseKey(uninstallKey);
        ASSERT_EQ(status, kOk);
        // A program gets several values but is recorded once. This comes before the value is
        // written, so a key whose write fails is still cleaned up.
        if (std::find(seeded_.begin(), seeded_.end(), subkey) == seeded_.end()) {
            seeded_.push_back(subkey);
        }
        ASSERT_EQ(
            reg_.SetValue(key, value, type, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size())),
            kOk);
        reg_.CloseKey(key);
    }
    void Text(const std::string& subkey, std::string_view value, std::string_view text) {
        std::string bytes(text);
        // The registry stores a string's terminator as part of its data, so it is added here; Seed
        // itself adds nothing.
        bytes.push_back('\0');
        Seed(subkey, value, kRegSz, bytes);
    }

    // This test's rows as key and the eight columns.
    std::vector<std::vector<std::string>> OwnRows(const RowList& list) const {
        std::vector<std::vector<std::string>> rows;
        for (const UninstallRow& row : list.rows) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            if (row.key.rfind(tag_, 0) == 0) {
                std::vector<std::string> line = {row.key, row.text};
                line.insert(line.end(), row.subItems.begin(), row.subItems.end());
                rows.push_back(line);
            }
        }
        return rows;
    }

    // The subkeys of the Uninstall keys of both machine views and of the user, as Win32 counts
    // them.
    static std::size_t ProgramKeysInPrefix() {
        // Only a total of zero matters to the caller, so it does no harm if two views lead to the
        // same key and its programs count twice. A key that cannot be opened adds nothing.
        std::size_t count = 0;
        for (auto [root, view] : {std::pair{HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
                                  std::pair{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
                                  std::pair{HKEY_CURRENT_USER, 0}}) {
            HKEY key = nullptr;
            if (RegOpenKeyExW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                              KEY_READ | static_cast<REGSAM>(view), &key) != ERROR_SUCCESS)
                continue;
            DWORD subkeys = 0;
            if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
                count += subkeys;
            RegCloseKey(key);
        }
        return count;
    }

    // Held from construction until the fixture is destroyed, which comes after TearDown, so the
    // next test gets its turn only when the keys are gone.
    contract::PrefixTurn turn_{contract::kUninstallKeysTurn};
    Registry& reg_ = SystemRegistry();
    std::string tag_;
    std::vector<std::string> seeded_;
};

TEST_F(CatalogueWin32, ScansSeededProgramsFromTheRealRegistry) {
    const std::string full = tag_ + "-a-full";
    const std::string blanks = tag_ + "-d-blanks";
    const std::string typed = tag_ + "-e-types";
    // The 2 stands for the "-f" after the tag, so the whole name is exactly 255 characters, the
    // longest key name Windows allows. The next one is 256, which Wine still accepts. The key
    // after them shows that the scan goes on past such names.
    const std::string longest = tag_ + "-f" + std::string(255 - tag_.size() - 2, 'f');
    const std::string wineLongest = tag_ + "-g" + std::string(256 - tag_.size() - 2, 'g');
    const std::string after = tag_ + "-h-after";
    const std::string bare = tag_ + "-i-bare";
    Text(full, "DisplayName", "Full Program");
    Text(full, "UninstallString", "\"C:\\Program Files\\Full\\unins000.exe\" /SILENT");
    Text(full, "Publisher", "Full Soft");
    Text(full, "DisplayVersion", "2.0");
    Text(full, "HelpLink", "http://full.example/help");
    Text(full, "URLInfoAbout", "http://full.example/");
    Text(full, "Contact", "help@full.example");
    Text(tag_ + "-b-no-display-name", "UninstallString", "hidden.exe /u");
    Text(tag_ + "-c-empty-display-name", "DisplayName", "");
    // Spaces and nothing are different cases: a publisher of three blanks is shown as it is, an
    // empty version as "?". The trailing space of the name is kept too.
    Text(blanks, "DisplayName", "Blank Publisher ");
    Text(blanks, "Publisher", "   ");
    Text(blanks, "DisplayVersion", "");
    Text(typed, "DisplayName", "Typed");
    // Number and binary values are not shown as text and end up as "?". The expandable string is
    // shown without expanding %SystemRoot%; its 20 bytes are 18 characters and two NULs, neither
    // of which may reach the list.
    Seed(typed, "DisplayVersion", kRegDword, std::string_view("\3\0\0\0", 4));
    Seed(typed, "HelpLink", kRegBinary, "http");
    Seed(typed, "UninstallString", kRegExpandSz, std::string_view("%SystemRoot%\\u.exe\0", 20));
    Text(longest, "DisplayName", "Longest");
    Text(wineLongest, "DisplayName", "Wine Longest");
    Text(after, "DisplayName", "After");
    Seed(bare, "DisplayName", kRegSz, "Bare");  // Wine gives it back with a NUL added
    const std::string longValue = tag_ + "-j-long-value";
    // 3020 characters, so a reader with a small fixed buffer would cut the command short or lose
    // it.
    const std::string longCommand = "\"C:\\Long\\unins.exe\" " + std::string(3000, 'x');
    Text(longValue, "DisplayName", "Long Value");
    Text(longValue, "UninstallString", longCommand);

    RowList list;
    Catalogue catalogue(reg_, list);
    catalogue.ShowUninstallList();

    // Each row is the key name, the display name, the uninstall command, the key name again, then
    // publisher, version, help link, about link and contact. The letters in the key names put the
    // programs in the order expected here, and the two without a display name are left out.
    const std::vector<std::vector<std::string>> expected = {
        {full, "Full Program", "\"C:\\Program Files\\Full\\unins000.exe\" /SILENT", full,
         "Full Soft", "2.0", "http://full.example/help", "http://full.example/",
         "help@full.example"},
        {blanks, "Blank Publisher ", "?", blanks, "   ", "?", "?", "?", "?"},
        {typed, "Typed", "%SystemRoot%\\u.exe", typed, "?", "?", "?", "?", "?"},
        {longest, "Longest", "?", longest, "?", "?", "?", "?", "?"},
        {wineLongest, "Wine Longest", "?", wineLongest, "?", "?", "?", "?", "?"},
        {after, "After", "?", after, "?", "?", "?", "?", "?"},
        {bare, "Bare", "?", bare, "?", "?", "?", "?", "?"},
        {longValue, "Long Value", longCommand, longValue, "?", "?", "?", "?", "?"},
    };
    EXPECT_EQ(OwnRows(list), expected);
    // Ten programs seeded, two of them without a name to show.
    EXPECT_EQ(list.rows.size(), 8u);
    EXPECT_EQ(catalogue.StatusText(), "8 Installed Programs");
    for (const UninstallRow& row : list.rows) {
        EXPECT_EQ(row.picture, kProgramPicture);
    }

    // Reading each value on its own, as the details dialog does, gives the same texts.
    for (const std::string& subkey : {full, blanks, typed, wineLongest}) {
        SCOPED_TRACE(subkey);
        const std::string path = catalogue.UninstallKeyPath() + subkey;
        // A direct read gives an empty string where the list puts "?", for a missing value and for
        // a number alike; the three blanks come back unchanged.
        EXPECT_EQ(catalogue.GetRegValue(kHkeyLocalMachine, path, "Publisher"),
                  subkey == full     ? "Full Soft"
                  : subkey == blanks ? "   "
                                     : "");
        EXPECT_EQ(catalogue.GetRegValue(kHkeyLocalMachine, path, "DisplayVersion"),
                  subkey == full ? "2.0" : "");
    }
}

TEST_F(CatalogueWin32, RemovedProgramLeavesTheListOnTheNextScan) {
    const std::string first = tag_ + "-1";
    const std::string second = tag_ + "-2";
    Text(first, "DisplayName", "First");
    Text(second, "DisplayName", "Second");
    RowList list;
    Catalogue catalogue(reg_, list);
    catalogue.ShowUninstallList();
    ASSERT_EQ(OwnRows(list).size(), 2u);
    EXPECT_EQ(catalogue.StatusText(), "2 Installed Programs");

    // The path constant is joined directly to the key name, so it has to end in a backslash.
    // Teardown will try this key again, and its result is not checked there.
    ASSERT_EQ(reg_.DeleteKey(kHkeyLocalMachine, std::string(kUninstallKeyPath) + first), kOk);
    // The same catalogue and list are used again, so rows of the first scan must be cleared or the
    // removed program would still be there.
    catalogue.ShowUninstallList();
    const auto rows = OwnRows(list);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], second);
    // The status text has no singular form, so one program also reads "Programs".
    EXPECT_EQ(catalogue.StatusText(), "1 Installed Programs");
}

}  // namespace
}  // namespace vorlane::uninstall
