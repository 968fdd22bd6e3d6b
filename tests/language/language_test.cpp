/*
 * Checks how Language finds caption texts, logs failures, remembers the chosen pack and tells
 * listeners about new captions, with fakes in place of files, ini access, clock, settings and code
 * page. A lookup goes to the current pack file; a missing pack, section or key gives the key's
 * default, while a failed read gives an empty text and a record in errorlog.txt. The pack name
 * travels through the settings store, so it has to be loaded or set before it can be stored. The
 * last tests read the real packs from the source tree and hold them against the key table.
 */
#include "language/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_ini.h"
#include "fakes/fake_settings.h"
#include "fakes/fake_text_codec.h"

namespace vorlane::language {
namespace {

using platform::kErrorAccessDenied;
using platform::kOk;

constexpr char kLangFolder[] = "C:\\Program Files\\Vorlane\\Lang\\";
constexpr char kErrorLog[] = "C:\\Program Files\\Vorlane\\errorlog.txt";

// Each test gets fresh fakes. The language object holds on to the others, so it is declared last:
// it is built after them and destroyed before them.
class LanguageTest : public ::testing::Test {
protected:
    void SetPack(const std::string& file, const std::string& text) {
        ini_.SetText(kLangFolder + file, text);
    }
    std::optional<std::string> ErrorLog() const { return files_.Contents(kErrorLog); }

    fakes::FakeFiles files_;
    fakes::FakeIni ini_{files_};
    fakes::FakeClock clock_;
    fakes::FakeSettings settings_;
    fakes::FakeTextCodec codec_;
    Language language_{files_, ini_, clock_, settings_, &codec_};
};

TEST_F(LanguageTest, LookupGivesThePackValueTheDefaultOrTheEmptyText) {
    // The expected texts below show which key each number serves: 413 is the enabled status, 423
    // the disabled one, 108 the note and 430 the current user's startup label. The quotes around
    // the note keep its trailing space.
    SetPack("German.ini",
            "[Language Pack]\r\n"
            "413=Aktiv\r\n"
            "423=\r\n"
            "108=\"  Hinweis: \"\r\n"
            "430=" +
                std::string(600, 'x') + "\r\n");
    SetPack("lower.ini", "[language pack]\r\n413=klein\r\n");
    SetPack("Other.ini", "[Another Section]\r\n413=Aktiv\r\n");
    struct Case {
        const char* name;
        const char* languageFile;
        TextKey key;
        std::string expected;
    };
    const Case cases[] = {
        {"value of the pack", "German.ini", keys::kEnabledStatus, "Aktiv"},
        {"key missing: default", "German.ini", keys::kRemovedStatus, "Removed"},
        {"key missing, empty default", "German.ini", keys::kManagerCaption, ""},
        {"present but empty: not the default", "German.ini", keys::kDisabledStatus, ""},
        {"leading spaces go, trailing stay", "German.ini", keys::kNote, "Hinweis: "},
        {"600 characters give 499", "German.ini", keys::kStartupCurrentUserLabel,
         std::string(499, 'x')},
        {"section header in lower case", "lower.ini", keys::kEnabledStatus, "klein"},
        {"section missing: default", "Other.ini", keys::kEnabledStatus, "Enabled"},
        {"pack missing: default", "French.ini", keys::kEnabledStatus, "Enabled"},
        {"pack name in other case", "GERMAN.INI", keys::kEnabledStatus, "Aktiv"},
        {"no pack chosen yet: default", "", keys::kWinIniRunLabel, "Win.ini Run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves all cases, so this also shows that a change of pack takes effect at
        // the next lookup.
        language_.SetLanguageFile(c.languageFile);
        EXPECT_EQ(language_.SetCaptionfromINI(c.key), c.expected);
    }
    EXPECT_FALSE(ErrorLog()) << "a missing pack or key is no failure";
}

TEST_F(LanguageTest, WithoutThePackEveryTextIsItsEnglishDefaultOrEmpty) {
    language_.SetLanguageFile("Missing.ini");
    for (std::size_t i = 0; i < keys::kCaptionPassKeyCount; ++i) {
        SCOPED_TRACE(keys::kAllKeys[i]);
        // An empty default passed by the caller must come back empty, which shows that a lookup
        // adds no text of its own.
        EXPECT_EQ(language_.SetCaptionfromINI(keys::kAllKeys[i], ""), "");
    }
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kRegistryQuestionTitle), "");
    // Two pairs differ only in letter case: "All Users" and "All users", "logs On" and "Logs On".
    // Each key keeps its own spelling, so they cannot share one default.
    const std::pair<TextKey, const char*> english[] = {
        {keys::kEnabledStatus, "Enabled"},
        {keys::kDisabledStatus, "Disabled"},
        {keys::kRemovedStatus, "Removed"},
        {keys::kUserCurrent, "Current User"},
        {keys::kUserAll, "All Users"},
        {keys::kUserAllWinIniRun, "All users"},
        {keys::kWhenCurrentUserRegistry, "Current User logs On"},
        {keys::kWhenCurrentUserStartupFolder, "Current User Logs On"},
        {keys::kMachineLabelWord, "Registry"},
        {keys::kWhenAnyUser, "Any User Logs On"},
        {keys::kUserRunLabel, "Registry(User Run)"},
        {keys::kStartupCurrentUserLabel, "StartUp (Current User)"},
        {keys::kStartupAllUsersLabel, "StartUp (All Users)"},
        {keys::kWinIniLoadLabel, "Win.ini Load"},
        {keys::kWinIniRunLabel, "Win.ini Run"},
        {keys::kEnableCaptionCompared, "Enable"},
        {keys::kDisableCaptionCompared, "Disable"},
    };
    for (const auto& [key, text] : english) {
        SCOPED_TRACE(text);
        EXPECT_EQ(language_.SetCaptionfromINI(key), text);
    }
}

TEST_F(LanguageTest, EveryLookupReadsThePackAgain) {
    SetPack("English.ini", "[Language Pack]\r\n413=Enabled\r\n");
    language_.SetLanguageFile("English.ini");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kEnabledStatus), "Enabled");
    SetPack("English.ini", "[Language Pack]\r\n413=On\r\n");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kEnabledStatus), "On");
    // Two lookups cost two reads. A cache would break the second expectation above, where the
    // edited pack must show without a call to SetLanguageFile.
    EXPECT_EQ(ini_.reads(), 2);
}

TEST_F(LanguageTest, FailedReadLogsOneRecordAndGivesTheEmptyText) {
    SetPack("English.ini", "[Language Pack]\r\n413=Enabled\r\n");
    language_.SetLanguageFile("English.ini");
    ini_.FailReads(kErrorAccessDenied);
    // The pack does hold a value and the key has the default "Enabled", but a failed read gives
    // neither. This is what sets it apart from a missing key.
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kEnabledStatus), "");
    // A record opens with a quote and a line break before "Date:", so the first line of the log is
    // a lone quote.
    EXPECT_EQ(ErrorLog(),
              "\"\r\nDate: 15/12/2026\",\"Time: 16:04:05\",\"Error Description: Permission "
              "denied, Error Number: 5, Method: SetCaptionfromINI\"\r\n");
}

TEST_F(LanguageTest, TwoFailuresAppendTwoRecordsAndKeepTheOlderOnes) {
    const std::string older = "\"\r\nDate: 01/01/2026\",\"Time: 09:00:00\",\"older\"\r\n";
    files_.AddFile(kErrorLog, older);
    language_.SetLanguageFile("English.ini");
    ini_.FailReads(kErrorAccessDenied);
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kRemovedStatus), "");
    // One second later, so that the two records differ and their order in the log can be checked.
    clock_.Set({2026, 12, 15, 16, 4, 6});
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kNote), "");

    const std::string record =
        "\",\"Error Description: Permission denied, Error Number: 5, Method: "
        "SetCaptionfromINI\"\r\n";
    EXPECT_EQ(ErrorLog(), older + "\"\r\nDate: 15/12/2026\",\"Time: 16:04:05" + record +
                              "\"\r\nDate: 15/12/2026\",\"Time: 16:04:06" + record);
}

// The message and the clock's date and time texts go in unchanged. Commas and quotes inside them
// are not escaped, so a record cannot be split reliably at its commas.
TEST_F(LanguageTest, ErrorLogRecordsAreWrittenToTheByte) {
    const struct {
        const char* name;
        const char* date;
        const char* time;
        const char* message;
        const char* expected;
    } cases[] = {
        {"plain", "15/12/2026", "16:04:05", "message",
         "\"\r\nDate: 15/12/2026\",\"Time: 16:04:05\",\"message\"\r\n"},
        {"user formats with commas", "Tuesday, December 15, 2026", "4:04:05 PM", "m",
         "\"\r\nDate: Tuesday, December 15, 2026\",\"Time: 4:04:05 PM\",\"m\"\r\n"},
        {"quotes are written as they are", "15.12.2026", "16:04:05", "say \"hi\"",
         "\"\r\nDate: 15.12.2026\",\"Time: 16:04:05\",\"say \"hi\"\"\r\n"},
        {"empty message", "15/12/2026", "16:04:05", "",
         "\"\r\nDate: 15/12/2026\",\"Time: 16:04:05\",\"\"\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are appended, so the log of the case before has to go or the comparison would
        // see both.
        files_.RemoveFile(kErrorLog);
        clock_.SetTexts(c.date, c.time);
        language_.WriteErrorLog(c.message);
        EXPECT_EQ(ErrorLog(), c.expected);
    }
}

// Windows-1252 is the code page here: "caf\xE9" is its e acute.
TEST_F(LanguageTest, ErrorLogStaysInTheCodePageUntilARecordNeedsUtf8) {
    const std::string head = "\"\r\nDate: 15/12/2026\",\"Time: 16:04:05\",\"";
    // The UTF-8 pair C3 A9 fits the code page and is written as the single byte E9, with no
    // byte-order mark.
    language_.WriteErrorLog("caf\xC3\xA9");
    EXPECT_EQ(ErrorLog(), head + "caf\xE9\"\r\n");

    // A conversion that cannot be written loses the new record, never the older ones.
    files_.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, kErrorAccessDenied);
    // This Cyrillic letter has no place in Windows-1252, so the record forces the whole file to be
    // rewritten, and that is the write set to fail.
    language_.WriteErrorLog("\xD0\x81");
    EXPECT_EQ(ErrorLog(), head + "caf\xE9\"\r\n");
    // Setting the operation back to kOk lifts the failure, so the next record can convert the
    // file.
    files_.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, kOk);

    // The file turns into UTF-8 whole, its older record decoded, behind a byte-order mark.
    language_.WriteErrorLog("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0");
    const std::string utf8 = "\xEF\xBB\xBF" + head + "caf\xC3\xA9\"\r\n" + head +
                             "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0\"\r\n";
    EXPECT_EQ(ErrorLog(), utf8);

    // Once UTF-8, every later record is appended as UTF-8.
    language_.WriteErrorLog("caf\xC3\xA9");
    // The mark stays at the front once. The same text that took the byte E9 above now stays C3 A9,
    // since the file's encoding decides.
    EXPECT_EQ(ErrorLog(), utf8 + head + "caf\xC3\xA9\"\r\n");

    files_.RemoveFile(kErrorLog);
    language_.WriteErrorLog("\xE5\x9B\xBE");
    // With no older file to convert, a record outside the code page starts a new log with the mark
    // at once.
    EXPECT_EQ(ErrorLog(), "\xEF\xBB\xBF" + head + "\xE5\x9B\xBE\"\r\n");
}

// The lookup fails and so does the logging of that failure. The caller still gets just the empty
// text, and no file is left behind.
TEST_F(LanguageTest, ErrorLogThatCannotBeWrittenIsIgnored) {
    files_.FailOperation(fakes::FakeFiles::Op::kAppend, kErrorAccessDenied);
    ini_.FailReads(kErrorAccessDenied);
    language_.SetLanguageFile("English.ini");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kEnabledStatus), "");
    language_.WriteErrorLog("lost");
    EXPECT_FALSE(ErrorLog());
}

TEST_F(LanguageTest, PackNameIsKeptInTheSettingsStore) {
    language_.LoadLanguageFile();
    EXPECT_EQ(language_.LanguageFile(), "English.ini") << "never stored";

    settings_.Save("Vodivuduvuvov", "Language", "Name", "");
    language_.LoadLanguageFile();
    EXPECT_EQ(language_.LanguageFile(), "English.ini") << "stored empty";

    language_.SetLanguageFile("German.ini");
    // Storing follows SetLanguageFile here; a name that was neither set nor loaded is not stored.
    ASSERT_EQ(language_.StoreLanguageFile(), kOk);
    EXPECT_EQ(settings_.Stored("Vodivuduvuvov", "Language", "Name"), "German.ini");
    // A second object on the same settings stands for the next start of the program. It needs no
    // codec, as it writes no log.
    Language nextRun(files_, ini_, clock_, settings_);
    nextRun.LoadLanguageFile();
    EXPECT_EQ(nextRun.LanguageFile(), "German.ini");
}

// A window that closes before it has read the setting must not wipe the user's choice.
TEST_F(LanguageTest, StoringBeforeLoadingKeepsTheStoredPack) {
    settings_.Save("Vodivuduvuvov", "Language", "Name", "Indonesian.ini");
    Language closedEarly(files_, ini_, clock_, settings_);
    // The call reports success although the stored name stays as it was: having nothing to store
    // is not an error.
    EXPECT_EQ(closedEarly.StoreLanguageFile(), kOk);
    EXPECT_EQ(settings_.Stored("Vodivuduvuvov", "Language", "Name"), "Indonesian.ini");
}

TEST(StartLanguage, IsTheStoredPackWhileItIsThere) {
    constexpr char kLang[] = "C:\\Program Files\\Vorlane\\Lang\\";
    const struct Case {
        const char* stored;  // nullptr: never stored
        const char* expected;
    } cases[] = {
        {nullptr, "English.ini"},
        {"", "English.ini"},
        {"German.ini", "German.ini"},
        {"Klingon.ini", "English.ini"},           // the file is gone
        {"..\\Lang\\German.ini", "English.ini"},  // not a name in the Lang folder
        {"C:\\German.ini", "English.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        fakes::FakeFiles files;
        fakes::FakeIni ini{files};
        fakes::FakeClock clock;
        fakes::FakeSettings settings;
        files.AddFile(std::string(kLang) + "English.ini", "[Language Pack]\r\n");
        files.AddFile(std::string(kLang) + "German.ini", "[Language Pack]\r\n");
        files.AddFile("C:\\German.ini", "[Language Pack]\r\n");
        // A null pointer leaves the store without an entry, which is a different case from an
        // entry with empty text.
        if (c.stored)
            settings.Save("Vodivuduvuvov", "Language", "Name", c.stored);
        Language language(files, ini, clock, settings);
        LoadStartLanguage(language, files);
        EXPECT_EQ(language.LanguageFile(), c.expected);
    }
}

TEST_F(LanguageTest, CaptionListenersAreToldInTheirOrderUntilTheyStop) {
    Language language(files_, ini_, clock_, settings_);
    std::vector<std::string> told;
    std::size_t second = 0;
    language.ListenForCaptions([&](Language&) { told.emplace_back("first"); });
    // The listener captures its own number by reference. The number is assigned only after
    // ListenForCaptions returns, which is early enough because the listener first runs in
    // AnnounceCaptions.
    second = language.ListenForCaptions([&](Language& announcing) {
        told.emplace_back("second");
        announcing.StopListening(second);  // a window that closes while it is told
    });
    language.ListenForCaptions([&](Language&) { told.emplace_back("third"); });
    language.AnnounceCaptions();
    language.AnnounceCaptions();
    // Removing the second listener in the middle of a round must not skip the third, which is
    // still told in that round. The second round has only two calls.
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "third", "first", "third"}));
    language.StopListening(12345);  // never given: nothing changes
    told.clear();
    language.AnnounceCaptions();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "third"}));
}

// The packs that ship beside the program.
class ShippedPacks : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("VORLANE_SOURCE_DIR");
        // A fatal failure in SetUp keeps the test body from running; without it a null pointer
        // would go into the path below.
        ASSERT_NE(source, nullptr) << "VORLANE_SOURCE_DIR is not set";
        lang_ = std::filesystem::path(source) / "data" / "Lang";
    }

    static std::string Read(const std::filesystem::path& path) {
        // Binary mode keeps CR LF as it is on disk, which the line end check needs. A file that
        // cannot be opened gives an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // True when the bytes above 127 form UTF-8 sequences: a pack saved in the wrong encoding.
    static bool LooksLikeUtf8(const std::string& bytes) {
        bool high = false;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c < 0x80) {
                continue;
            }
            high = true;
            // The lead byte tells how many bytes must follow; 80 to C1 cannot lead and give -1.
            // For example C3 BC passes with one trailing byte, while FC 72 at the end of a file
            // asks for three and is turned down.
            const int trail = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
            if (trail < 0 || i + static_cast<std::size_t>(trail) >= bytes.size()) {
                return false;
            }
            for (int t = 1; t <= trail; ++t) {
                if ((static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(t)]) & 0xC0) !=
                    0x80) {
                    return false;
                }
            }
            i += static_cast<std::size_t>(trail);
        }
        // Plain ASCII gives false, so a pack without accented letters passes the check as well.
        return high;
    }

    std::filesystem::path lang_;
};

TEST_F(ShippedPacks, EachHoldsExactlyTheKeysOfTheTableInAnsiWithAFlag) {
    const std::set<std::string> table(std::begin(keys::kAllKeys), std::end(keys::kAllKeys));
    // The set drops repeats, so a smaller size than the array means a key listed twice.
    ASSERT_EQ(table.size(), std::size(keys::kAllKeys)) << "a key listed twice";
    std::vector<std::string> packs;
    for (const auto& entry : std::filesystem::directory_iterator(lang_)) {
        if (entry.path().extension() == ".ini") {
            packs.push_back(entry.path().stem().string());
        }
    }
    // Compared as sets, because a directory is listed in no fixed order. A new pack has to be
    // added to this list.
    EXPECT_EQ(std::set<std::string>(packs.begin(), packs.end()),
              (std::set<std::string>{"English", "German", "Indonesian"}));
    for (const std::string& pack : packs) {
        SCOPED_TRACE(pack);
        const std::string bytes = Read(lang_ / (pack + ".ini"));
        EXPECT_FALSE(LooksLikeUtf8(bytes)) << "packs are in the ANSI code page (1252)";
        // The first LF must come right after a CR. A file with no line end fails too, as npos is
        // not npos - 1.
        EXPECT_EQ(bytes.find("\r\n"), bytes.find('\n') - 1) << "CR LF line ends";
        fakes::FakeIni ini;
        ini.SetText("C:\\pack.ini", bytes);
        const std::vector<std::string> found = ini.Keys("C:\\pack.ini", "Language Pack");
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), table);
        // The set comparison above hides repeated keys, so the plain count is compared as well.
        EXPECT_EQ(found.size(), table.size()) << "each key once";
        EXPECT_TRUE(std::filesystem::is_regular_file(lang_ / (pack + ".bmp")));
    }
}

// Rows written to SaveProf.pro in English must read the same with the English pack as without
// any pack, so the English pack's status texts and labels are the defaults themselves.
TEST_F(ShippedPacks, EnglishPackAgreesWithTheDefaults) {
    fakes::FakeFiles files;
    fakes::FakeIni ini{files};
    fakes::FakeClock clock;
    fakes::FakeSettings settings;
    ini.SetText(std::string(kLangFolder) + "English.ini", Read(lang_ / "English.ini"));
    Language language(files, ini, clock, settings);
    language.SetLanguageFile("English.ini");
    // Each text is compared with the table's own default, so a changed default needs the same
    // change in English.ini.
    for (const TextKey& key :
         {keys::kEnabledStatus, keys::kDisabledStatus, keys::kRemovedStatus, keys::kUserCurrent,
          keys::kUserAll, keys::kMachineLabelWord, keys::kWhenAnyUser, keys::kUserRunLabel,
          keys::kStartupCurrentUserLabel, keys::kStartupAllUsersLabel, keys::kWinIniLoadLabel,
          keys::kWinIniRunLabel}) {
        SCOPED_TRACE(key.key);
        EXPECT_EQ(language.SetCaptionfromINI(key), key.fallback);
    }
    // The space at the end is part of the text and must survive the read.
    EXPECT_EQ(language.SetCaptionfromINI(keys::kAboutCaption), "About ");
}

}  // namespace
}  // namespace vorlane::language
