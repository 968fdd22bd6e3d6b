// The journal's registry files against Wine's own reg.exe: a backup Vorlane writes imports with
// `reg import` into the values it was taken from, and Vorlane's importer reads what
// `reg export` writes. The values are compared byte for byte through RegQueryValueExW, and the
// two keys' exports by reg.exe are compared as text.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "journal/journaled_registry.h"
#include "journal/reg_file.h"
#include "journal/reg_import.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wide.h"
#include "scratch_folder_win32.h"
#include "win32/prefix_turn_win32.h"
#include "win32/reg_exe_win32.h"

namespace vorlane::journal {
namespace {

using namespace std::string_literals;

// Everything the tests write to the registry lies below this key, which SetUp and TearDown delete
// as a whole. Nothing else may be kept there.
constexpr wchar_t kBase[] = L"Software\\VorlaneJournalTest";

// Every value of HKCU\<path>, name to type and raw bytes, read with RegEnumValueW.
std::map<std::wstring, std::pair<DWORD, std::string>> RawValues(const std::wstring& path) {
    std::map<std::wstring, std::pair<DWORD, std::string>> values;
    HKEY key = nullptr;
    // A missing key gives an empty map, the same as a key without values. Tests that compare two
    // maps need one of them known to be filled.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return values;
    }
    // Any failure ends the listing, too small a buffer included, so a value seeded for these tests
    // must stay within 4096 bytes of data.
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        // The call overwrites both lengths, so they are set afresh in each round. The name length
        // goes in counting the NUL and comes back without it; 16384 holds the longest name
        // allowed, 16383 characters.
        DWORD nameLength = 16384;
        DWORD type = 0;
        BYTE data[4096];
        DWORD dataLength = sizeof data;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataLength) !=
            ERROR_SUCCESS) {
            break;
        }
        values[std::wstring(name, nameLength)] = {
            type, std::string(reinterpret_cast<const char*>(data), dataLength)};
    }
    RegCloseKey(key);
    return values;
}

// Stores the bytes exactly as given and adds no terminator, so text has to bring its own NUL, as
// Bytes supplies by default.
void Put(HKEY key, const wchar_t* name, DWORD type, const std::string& bytes) {
    ASSERT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

// UTF-16LE bytes of a wide literal, with its NUL when `nul`.
std::string Bytes(std::wstring_view text, bool nul = true) {
    // A wchar_t takes two bytes on Windows: "ab" gives four bytes, six with the NUL.
    std::string out(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    if (nul) {
        out += "\0\0"s;
    }
    return out;
}

// Each test starts from a freshly built Source key with ten values and one subkey. What a test
// imports goes to a sibling, Copy or Imported, or back into Source itself, and is then compared
// with the seeded state.
class JournalWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        // The turn must be held before anything is deleted, or this would remove keys that another
        // test process is still using. The delete then clears what an interrupted run left behind.
        ASSERT_TRUE(turn_.held());
        RegDeleteTreeW(HKEY_CURRENT_USER, kBase);
        HKEY source = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kBase) + L"\\Source").c_str(),
                                  0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &source, nullptr),
                  ERROR_SUCCESS);
        Put(source, L"", REG_SZ, Bytes(L"default"));
        // Backslashes and quotes have to be escaped in a .reg file, so this value shows whether
        // they survive the way there and back.
        Put(source, L"plain", REG_SZ, Bytes(L"C:\\Tools\\a \"b\".exe"));
        // Cyrillic in the name and Chinese with full-width stops in the data: no single ANSI code
        // page holds both, so any narrowing on the way would show.
        Put(source, L"\x0420\x0435\x0434\x0430\x043A\x0442\x043E\x0440", REG_SZ,
            Bytes(L"\x56FE\x7247 \xFF0E\xFF0E"));
        Put(source, L"expand", REG_EXPAND_SZ, Bytes(L"%SystemRoot%\\x.exe"));
        // The explicit length 8 keeps the NULs inside the literal. Bytes adds one more, the empty
        // string that closes the list, which makes 18 bytes.
        Put(source, L"multi", REG_MULTI_SZ, Bytes(std::wstring_view(L"one\0two\0", 8)));
        Put(source, L"dword", REG_DWORD, "\x2a\x00\x00\x00"s);
        Put(source, L"qword", REG_QWORD, "\x01\x02\x03\x04\x05\x06\x07\x08"s);
        // As comma-separated hex pairs, 100 bytes take 299 characters, long enough for reg.exe to
        // continue the value over several lines.
        Put(source, L"binary", REG_BINARY, std::string(100, '\x5a'));
        Put(source, L"none", REG_NONE, "");
        // This type is none of the predefined ones, so the type number itself has to be carried
        // through the file along with the three bytes.
        Put(source, L"odd", 0x20000, "\x01\x02\x03"s);
        HKEY sub = nullptr;
        ASSERT_EQ(RegCreateKeyExW(source, L"Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                                  nullptr),
                  ERROR_SUCCESS);
        Put(sub, L"inner", REG_DWORD, "\x07\x00\x00\x00"s);
        RegCloseKey(sub);
        RegCloseKey(source);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kBase); }

    // The tests share the key below kBase: they take turns.
    contract::PrefixTurn turn_{L"VorlaneJournalKeyTests"};
};

TEST_F(JournalWin32, ABackupWrittenByVorlaneImportsWithRegImportAsTheValuesWere) {
    platform::RegistryWin32 registry;
    std::vector<RegFileKey> blocks;
    // The blocks are read from Source but labelled with the path of Copy, so the import fills a
    // new key. Under the old path it would write over the source, and the comparison would prove
    // nothing.
    ASSERT_EQ(SnapshotTree(registry, platform::kHkeyCurrentUser,
                           "Software\\VorlaneJournalTest\\Source", 0,
                           "HKEY_CURRENT_USER\\Software\\VorlaneJournalTest\\Copy", blocks),
              platform::kOk);
    const std::string bytes = WriteRegFile(blocks);
    ASSERT_FALSE(bytes.empty());
    testing_win32::ScratchFolder folder("journal-import");
    const std::string file = folder.path() + "\\backup.reg";
    ASSERT_EQ(platform::FilesWin32().WriteFile(file, bytes), platform::kOk);

    ASSERT_EQ(testing_win32::RunRegExe(L"import \"" + platform::Widen(file) + L"\""), 0u);
    const auto source = RawValues(std::wstring(kBase) + L"\\Source");
    // The count keeps two empty maps from passing as equal. RawValues does not descend, so the
    // subkey is not part of this comparison.
    EXPECT_EQ(source.size(), 10u);
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Copy"), source);
}

TEST_F(JournalWin32, OurImporterReadsWhatRegExportWrites) {
    testing_win32::ScratchFolder folder("journal-export");
    const std::string file = folder.path() + "\\export.reg";
    // The /y switch overwrites without asking; a prompt would leave the test waiting for an
    // answer.
    ASSERT_EQ(testing_win32::RunRegExe(L"export \"HKCU\\" + std::wstring(kBase) + L"\\Source\" \"" +
                     platform::Widen(file) + L"\" /y"),
              0u);
    std::string bytes;
    ASSERT_EQ(platform::FilesWin32().ReadFile(file, bytes), platform::kOk);
    RegFileParse parsed = ParseRegFile(bytes);
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.keys.size(), 2u);  // Source and Source\Sub
    for (RegFileKey& key : parsed.keys) {
        const std::size_t at = key.path.find("\\Source");
        ASSERT_NE(at, std::string::npos) << key.path;
        // "\Source" is seven characters long, so a path ending in \Source\Sub now ends in
        // \Imported\Sub and the import leaves the original alone.
        key.path.replace(at, 7, "\\Imported");
    }

    platform::RegistryWin32 registry;
    const ImportResult result = ImportRegFile(registry, parsed, false);
    EXPECT_EQ(result.refused, "");
    EXPECT_EQ(result.failures, std::vector<std::string>{});
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Imported"),
              RawValues(std::wstring(kBase) + L"\\Source"));
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Imported\\Sub"),
              RawValues(std::wstring(kBase) + L"\\Source\\Sub"));
}

TEST_F(JournalWin32, AJournaledDeleteComesBackFromItsRunAndAFailedBackupStopsIt) {
    platform::RegistryWin32 real;
    platform::FilesWin32 files;
    testing_win32::ScratchFolder folder("journal-runs");
    struct Clock : platform::Clock {
        platform::LocalTime Now() noexcept override { return {2026, 12, 16, 20, 15, 0}; }
        std::string ShortDate(const platform::LocalTime&) noexcept override { return {}; }
        std::string LongTime(const platform::LocalTime&) noexcept override { return {}; }
    } clock;
    Journal kept(files, clock, folder.path() + "\\Journal");
    JournaledRegistry journaled(real, kept);
    const auto before = RawValues(std::wstring(kBase) + L"\\Source");

    kept.Begin("startup");
    platform::RegHandle key = 0;
    // The key is asked for with the right to set values only, yet the deletes that follow must
    // still find their old contents backed up.
    ASSERT_EQ(journaled.OpenKeyEx(platform::kHkeyCurrentUser,
                                  "Software\\VorlaneJournalTest\\Source", platform::kKeySetValue,
                                  key),
              platform::kOk);
    EXPECT_EQ(journaled.DeleteValue(key, "expand"), platform::kOk);
    // These are the UTF-8 bytes of the Cyrillic value name that SetUp writes as UTF-16.
    EXPECT_EQ(journaled.DeleteValue(
                  key, "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80"),
              platform::kOk);
    EXPECT_EQ(journaled.DeleteKey(key, "Sub"), platform::kOk);
    journaled.CloseKey(key);
    kept.End();
    // Two of the ten values are gone. The subkey is the third change, which is why the run below
    // counts three.
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Source").size(), 8u);
    EXPECT_TRUE(RawValues(std::wstring(kBase) + L"\\Source\\Sub").empty());

    const std::vector<RunInfo> runs = kept.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].changes, 3u);
    // Windows' own importer puts the run back.
    ASSERT_EQ(testing_win32::RunRegExe(L"import \"" + platform::Widen(folder.path() + "\\Journal\\" + runs[0].id +
                                                    "\\backup.reg") +
                     L"\""),
              0u);
    // The values are compared with the map taken before the run. The subkey was not recorded then,
    // so its one seeded value is spelled out.
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Source"), before);
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Source\\Sub"),
              (std::map<std::wstring, std::pair<DWORD, std::string>>{
                  {L"inner", {REG_DWORD, "\x07\x00\x00\x00"s}}}));

    // A journal whose folder cannot be made lets nothing through.
    Journal nowhere(files, clock, folder.path() + "\\no such folder\\deeper\\Journal");
    JournaledRegistry refused(real, nowhere);
    nowhere.Begin("startup");
    ASSERT_EQ(refused.OpenKeyEx(platform::kHkeyCurrentUser, "Software\\VorlaneJournalTest\\Source",
                                platform::kKeySetValue, key),
              platform::kOk);
    // Begin and OpenKeyEx pass even without a usable folder; the refusal comes with the first
    // delete, before the value is touched, as the last comparison confirms.
    EXPECT_EQ(refused.DeleteValue(key, "dword"), kErrorNoBackup);
    refused.CloseKey(key);
    nowhere.End();
    EXPECT_EQ(RawValues(std::wstring(kBase) + L"\\Source"), before);
}

}  // namespace
}  // namespace vorlane::journal
