/*
 * Tests the about box against fakes: reading registry values, starting the system information
 * program, and choosing its message and captions. The fixture joins one controller to a fake
 * registry, shell, files, ini and settings, and to a view that records what it is told. A test
 * seeds the fakes, calls the code and compares what was recorded. The two larger tables reuse one
 * fixture for all their rows, so their loops undo what the row before left behind before they
 * arrange the next.
 */
#include "about/about_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_ini.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_settings.h"
#include "fakes/fake_shell.h"

namespace vorlane::about {
namespace {

using namespace std::string_literals;
using fakes::FakeRegistry;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;

// Ends in a backslash because SetPack appends the file name directly.
constexpr char kLangFolder[] = "C:\\Program Files\\Vorlane\\Lang\\";
// Stored without a closing backslash; the code under test has to add the separator to arrive at
// kMsinfoProgram.
constexpr char kMsinfoFolder[] = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo";
constexpr char kMsinfoProgram[] =
    "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\MSINFO32.EXE";

// Records calls instead of drawing. Texts are kept as pairs in call order, so a test can check the
// sequence of a caption pass as well as its content.
class RecordingView : public AboutBoxView {
public:
    void ShowText(AboutText which, const std::string& text) override {
        shown.emplace_back(which, text);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Close() override { ++closes; }

    std::vector<std::pair<AboutText, std::string>> shown;
    std::vector<std::string> messages;
    int closes = 0;
};

class AboutBoxTest : public ::testing::Test {
protected:
    void SetPack(const std::string& file, const std::string& text) {
        ini_.SetText(kLangFolder + file, text);
    }

    // The order of these members matters: C++ initializes them as declared, and ini_ needs files_,
    // language_ needs the four fakes before it, and box_ needs nearly all of them. Packs live in
    // files_, so removing a file there also takes the pack away from ini_.
    FakeRegistry registry_;
    fakes::FakeShell shell_;
    fakes::FakeFiles files_;
    fakes::FakeIni ini_{files_};
    fakes::FakeClock clock_;
    fakes::FakeSettings settings_;
    language::Language language_{files_, ini_, clock_, settings_};
    RecordingView view_;
    AboutBoxController box_{view_, AboutBoxPorts{registry_, shell_, files_, ini_}, language_};
};

// ---- GetKeyValue ----------------------------------------------------------------------------

TEST_F(AboutBoxTest, GetKeyValueReadsStringsAndLeavesOtherTypesAlone) {
    // The rows fix the limits of GetKeyValue. One closing NUL is dropped, and no more than one.
    // 1024 bytes still fit, with or without the NUL, while 1025 fail and empty the caller's text.
    // A type that is not handled counts as success but leaves the text alone. The number's bytes
    // are little-endian: 2A 01 00 00 is 0x12A, which is 298.
    const std::string kKey = "Software\\VorlaneTest";
    const struct {
        const char* name;
        std::uint32_t type;
        // Raw data as the registry holds it. Rows with a NUL use the s suffix, since a plain
        // literal would be cut at the first NUL on conversion.
        std::string bytes;
        bool result;
        std::string expected;  // what the caller's "before" becomes
    } kCases[] = {
        {"string with its NUL", platform::kRegSz, "C:\\a b\\x.exe /p\0"s, true,
         "C:\\a b\\x.exe /p"},
        {"string stored without a NUL", platform::kRegSz, "C:\\x.exe", true, "C:\\x.exe"},
        {"empty string", platform::kRegSz, "\0"s, true, ""},
        {"only the last of two NULs goes", platform::kRegSz, "ab\0\0"s, true, "ab\0"s},
        {"1024 bytes without a NUL", platform::kRegSz, std::string(1024, 'a'), true,
         std::string(1024, 'a')},
        {"1023 characters and the NUL", platform::kRegSz, std::string(1023, 'b') + '\0', true,
         std::string(1023, 'b')},
        {"1025 bytes do not fit", platform::kRegSz, std::string(1025, 'c'), false, ""},
        {"no bytes at all", platform::kRegSz, "", false, ""},
        {"expandable string keeps the caller's text", platform::kRegExpandSz,
         "%SystemRoot%\\x.exe\0"s, true, "before"},
        {"binary keeps the caller's text", platform::kRegBinary, "\x01\x02", true, "before"},
        {"number in decimal", platform::kRegDword, "\x2A\x01\0\0"s, true, "298"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        registry_.SeedValue(kHkeyCurrentUser, kKey, "Value", c.type, c.bytes);
        // A marker that tells the three outcomes apart: replaced, emptied or left as it was.
        std::string value = "before";
        EXPECT_EQ(GetKeyValue(registry_, kHkeyCurrentUser, kKey, "Value", value), c.result);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(registry_.OpenHandles(), 0u) << "the key stayed open";
    }
}

// A failed read empties the caller's text, unlike an unhandled type, which keeps it.
TEST_F(AboutBoxTest, GetKeyValueFailsEmptyAndClosedWhenNothingCanBeRead) {
    // A readable value exists from the start, so the two refused calls fail only through the error
    // that their row injects.
    registry_.SeedString(kHkeyLocalMachine, design::kSysInfoKey, "PATH", "msinfo32.exe");
    const struct {
        const char* name;
        std::function<void()> arrange;
        std::string_view key;
        std::string_view value;
    } kCases[] = {
        {"missing key", [] {}, "SOFTWARE\\Nowhere", "PATH"},
        {"missing value", [] {}, design::kSysInfoKey, "Other"},
        {"open refused for its access mask",
         [&] { registry_.FailCall(FakeRegistry::Op::OpenKeyEx, platform::kErrorAccessDenied); },
         design::kSysInfoKey, "PATH"},
        {"read fails",
         [&] { registry_.FailCall(FakeRegistry::Op::QueryValue, platform::kErrorAccessDenied); },
         design::kSysInfoKey, "PATH"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        std::string value = "before";
        EXPECT_FALSE(GetKeyValue(registry_, kHkeyLocalMachine, c.key, c.value, value));
        EXPECT_EQ(value, "");
        // An error after the key was opened must still close it, as in the row where the read
        // fails.
        EXPECT_EQ(registry_.OpenHandles(), 0u);
    }
    std::string value;
    // The lower-case name finds "PATH", so value names match without regard to case. Success here
    // also shows that the injected errors do not outlast the loop.
    EXPECT_TRUE(GetKeyValue(registry_, kHkeyLocalMachine, design::kSysInfoKey, "path", value));
    EXPECT_EQ(value, "msinfo32.exe");
}

// ---- "&System Info..." ------------------------------------------------------------------------

TEST_F(AboutBoxTest, SysInfoTriesThePathThenTheFolderThenShowsTheMessage) {
    // The path built from the folder contains spaces, so it must be quoted; unquoted, the command
    // could be split after "C:\Program". A PATH value is run without added quotes.
    const std::string kQuoted = std::string("\"") + kMsinfoProgram + "\"";
    struct Case {
        const char* name;
        std::function<void(Case&)> arrange;
        // The exact command lines expected, in order; empty means that nothing may be started.
        std::vector<std::string> runs;
        bool message;
    };
    auto path = [this](std::string_view text) {
        registry_.SeedString(kHkeyLocalMachine, design::kSysInfoKey, "PATH", text);
    };
    auto location = [this](std::string_view folder) {
        registry_.SeedString(kHkeyLocalMachine, design::kSysInfoLocationKey, "MSINFO", folder);
    };
    Case cases[] = {
        {"the PATH value runs as it stands",
         [&](Case&) {
             // The double space and the inner quotes must reach the shell unchanged. The folder
             // route is made ready as well, to show that PATH wins over it.
             path("C:\\Tools\\msinfo32.exe /category  \"x\"");
             location(kMsinfoFolder);
             files_.AddFile(kMsinfoProgram, "MZ");
         },
         {"C:\\Tools\\msinfo32.exe /category  \"x\""},
         false},
        {"a PATH that cannot start shows the message, the folder is not tried",
         [&](Case&) {
             path("C:\\Missing\\msinfo32.exe");
             // Result 2 makes this start fail. The folder route below would work, so a second run
             // in the list would reveal an unwanted fallback.
             shell_.SetRunResult("C:\\Missing\\msinfo32.exe", 2);
             location(kMsinfoFolder);
             files_.AddFile(kMsinfoProgram, "MZ");
         },
         {"C:\\Missing\\msinfo32.exe"},
         true},
        {"an expandable PATH runs the empty command",
         [&](Case&) {
             // GetKeyValue reports success for an expandable string but leaves the text as it was,
             // here empty. The controller therefore runs an empty command instead of turning to
             // the folder.
             registry_.SeedValue(kHkeyLocalMachine, design::kSysInfoKey, "PATH",
                                 platform::kRegExpandSz, "%windir%\\x.exe\0"s);
             shell_.SetRunResult("", 2);
         },
         {""},
         true},
        {"a PATH with two closing NULs runs up to the first",
         [&](Case&) {
             // GetKeyValue drops one NUL and leaves the other inside the string; the command must
             // end at that one.
             registry_.SeedValue(kHkeyLocalMachine, design::kSysInfoKey, "PATH", platform::kRegSz,
                                 "C:\\msinfo32.exe\0\0"s);
         },
         {"C:\\msinfo32.exe"},
         false},
        {"only the folder key, program there",
         [&](Case&) {
             location(kMsinfoFolder);
             files_.AddFile(kMsinfoProgram, "MZ");
         },
         {kQuoted},
         false},
        {"the MSINFO key without PATH falls to the folder",
         [&](Case&) {
             // The key opens but holds no PATH, so the failed read has to lead to the folder just
             // as a missing key does.
             registry_.SeedString(kHkeyLocalMachine, design::kSysInfoKey, "Other", "x");
             location(kMsinfoFolder);
             files_.AddFile(kMsinfoProgram, "MZ");
         },
         {kQuoted},
         false},
        {"only the folder key, no program in it",
         [&](Case&) {
             location(kMsinfoFolder);
             // The folder exists without the program, so the check must be on the file: nothing is
             // started and the message appears.
             files_.AddFolder(kMsinfoFolder);
         },
         {},
         true},
        {"the program in the folder cannot start",
         [&](Case&) {
             location(kMsinfoFolder);
             files_.AddFile(kMsinfoProgram, "MZ");
             // The result is tied to the quoted command line, so it takes effect only if the
             // controller builds exactly that text.
             shell_.SetRunResult(kQuoted, 5);
         },
         {kQuoted},
         true},
        {"neither key", [](Case&) {}, {}, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys, the program file, the scripted results and the messages are cleared first; a
        // PATH left by an earlier row would win over the folder in a later one.
        registry_.DeleteKey(kHkeyLocalMachine, design::kSysInfoKey);
        registry_.DeleteKey(kHkeyLocalMachine, design::kSysInfoLocationKey);
        files_.RemoveFile(kMsinfoProgram);
        // Assigned in place, so the controller still reaches the same object.
        shell_ = fakes::FakeShell();
        view_.messages.clear();
        c.arrange(c);

        box_.OnSysInfo();

        std::vector<std::string> runs;
        for (const fakes::RunCall& run : shell_.runs()) {
            runs.push_back(run.commandLine);
            EXPECT_EQ(run.show, platform::kShowNormal);
        }
        // The whole list is compared, so an extra or repeated start fails too.
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(view_.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_FALSE(view_.messages.front().empty()) << "an empty message box";
        }
        // Checked on every route, including those where a start fails.
        EXPECT_EQ(registry_.OpenHandles(), 0u);
    }
}

// Until the caption pass has run, MessageTexts is empty; the user reads key 410 of the pack
// that the startup manager will use, or the English text.
TEST_F(AboutBoxTest, SystemInfoMessageIsNeverEmpty) {
    const std::string kEnglish = "System Information is not available on this computer.";
    // The byte FC is the u with umlaut in Windows-1252; the text must come through byte for byte.
    const std::string kGerman =
        "Die Systeminformationen sind nicht verf\xFC"
        "gbar.";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string expected;
    };
    // The rows follow the order of choice: the caption pass's text if not empty, then the pack set
    // in language_, then the pack named in the settings, then English.ini, and last the built-in
    // text. An empty value counts as missing at each step. The stored "german.INI" must find
    // "German.ini", so the case of a pack's name does not matter.
    const Case cases[] = {
        {"the caption pass's text", [&] { language_.messageTexts().systemInfo = "From pass"; },
         "From pass"},
        {"LanguageFile's pack", [&] { language_.SetLanguageFile("German.ini"); }, kGerman},
        {"the stored pack before the manager opened",
         [&] { settings_.Save("Vodivuduvuvov", "Language", "Name", "german.INI"); }, kGerman},
        {"nothing stored: English", [] {}, kEnglish},
        {"a pack without the key: English", [&] { language_.SetLanguageFile("Bare.ini"); },
         kEnglish},
        {"a pack whose key is empty: English", [&] { language_.SetLanguageFile("Empty.ini"); },
         kEnglish},
        {"a missing pack: English", [&] { language_.SetLanguageFile("Gone.ini"); }, kEnglish},
        {"the caption pass left it empty: English",
         [&] {
             // An empty text after the pass must be treated like one from before it, or the user
             // would get an empty box.
             language_.SetLanguageFile("Bare.ini");
             language_.messageTexts().systemInfo.clear();
         },
         kEnglish},
        {"no English pack either: built in",
         [&] {
             // Bare.ini has no key 410 and English.ini is gone, which leaves only the text in the
             // program.
             language_.SetLanguageFile("Bare.ini");
             files_.RemoveFile(std::string(kLangFolder) + "English.ini");
         },
         std::string(design::kSystemInfoMissing)},
        {"packs that cannot be read: built in",
         [&] { ini_.FailReads(platform::kErrorAccessDenied); },
         std::string(design::kSystemInfoMissing)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The packs are written anew for each row because one row deletes English.ini. The two
        // spaces after "410=" must not appear in the result, and the lower-case section name in
        // German.ini must still be found.
        SetPack("English.ini", "[Language Pack]\r\n301=\"About \"\r\n410=  " + kEnglish + "\r\n");
        SetPack("German.ini", "[language pack]\r\n410=" + kGerman + "\r\n");
        SetPack("Bare.ini", "[Language Pack]\r\n301=Info\r\n");
        SetPack("Empty.ini", "[Language Pack]\r\n410=\r\n");
        language_.SetLanguageFile("");
        language_.messageTexts().systemInfo.clear();
        // Without fresh settings, the German name stored by an earlier row would answer for the
        // row where nothing is stored.
        settings_ = fakes::FakeSettings();
        // Lifts a read failure that an earlier row may have set.
        ini_.FailReads(platform::kOk);
        c.arrange();

        EXPECT_EQ(SystemInfoMessage(language_, ini_), c.expected);
    }
    // Stands after the loop, so it covers the fallbacks of all rows, even those with missing or
    // unreadable packs.
    EXPECT_FALSE(files_.Contents("C:\\Program Files\\Vorlane\\errorlog.txt"))
        << "choosing the message logs nothing";
}

TEST_F(AboutBoxTest, TheMessageShownIsTheChosenText) {
    language_.messageTexts().systemInfo = "Keine Systeminformationen";
    // The registry is empty, so neither route yields a program and the message is the only
    // outcome.
    box_.OnSysInfo();
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages.front(), "Keine Systeminformationen");
}

// ---- the texts and the caption pass --------------------------------------------------------

TEST_F(AboutBoxTest, DesignTextsThenTheCaptionPassWritesSixInItsOrder) {
    EXPECT_EQ(box_.Text(AboutText::Caption), "About ");
    EXPECT_EQ(box_.Text(AboutText::Title), "Vorlane");
    EXPECT_EQ(box_.Text(AboutText::Version), "Version 1.0.0.0");
    EXPECT_EQ(box_.Text(AboutText::OkButton), "&Ok");
    EXPECT_EQ(box_.Text(AboutText::SysInfoButton), "&System Info...");
    EXPECT_EQ(box_.Text(AboutText::Description),
              "Use Vorlane to uninstall program and Uninstall start up program and clean "
              "temporay file and clean traces");
    // With start position 0, rfind returns 0 only when the text begins with this prefix.
    EXPECT_EQ(box_.Text(AboutText::Contact).rfind("Contact Info.\r\n", 0), 0u);

    // Keys 301, 302, 303, 305, 306 and 307 feed the six texts in that order. The quotes around
    // "Tentang " protect its closing space.
    SetPack("Indonesian.ini",
            "[Language Pack]\r\n301=\"Tentang \"\r\n302=Vorlane\r\n303=Versi 1.0.0.0\r\n"
            "305=Peringatan\r\n306=&Ok\r\n307=&Info Sistem...\r\n");
    language_.SetLanguageFile("Indonesian.ini");
    box_.ApplyLanguageCaptions();
    const std::vector<std::pair<AboutText, std::string>> expected = {
        {AboutText::Caption, "Tentang "},      {AboutText::Title, "Vorlane"},
        {AboutText::Version, "Versi 1.0.0.0"}, {AboutText::Disclaimer, "Peringatan"},
        {AboutText::OkButton, "&Ok"},          {AboutText::SysInfoButton, "&Info Sistem..."},
    };
    // Compares order as well as content, and proves that the description and the contact text are
    // not sent to the view.
    EXPECT_EQ(view_.shown, expected);
    EXPECT_EQ(box_.Text(AboutText::Caption), "Tentang ");
    EXPECT_EQ(box_.Text(AboutText::Description), std::string(design::kDescription));

    // A pack without the keys empties them: the pass's defaults are empty.
    language_.SetLanguageFile("Gone.ini");
    box_.ApplyLanguageCaptions();
    EXPECT_EQ(box_.Text(AboutText::Caption), "");
    EXPECT_EQ(box_.Text(AboutText::SysInfoButton), "");
    // The contact text is outside the pass, so even a missing pack cannot empty it.
    EXPECT_EQ(box_.Text(AboutText::Contact), std::string(design::kContact));
}

// ShowPackTexts differs from ApplyLanguageCaptions in what a missing key does: here the text
// stays, there it becomes empty.
TEST_F(AboutBoxTest, OpeningShowsThePackInEffectAndKeepsDesignTextsItLacks) {
    box_.ShowPackTexts();  // no pack chosen yet: the design texts stay
    EXPECT_TRUE(view_.shown.empty());

    // Only two keys are present, so the button and version checks below show that the design texts
    // survive beside translated ones.
    SetPack("German.ini", "[Language Pack]\r\n301=\"Info \"\r\n306=&OK\r\n");
    language_.SetLanguageFile("German.ini");
    box_.ShowPackTexts();
    EXPECT_EQ(box_.Text(AboutText::Caption), "Info ");
    EXPECT_EQ(box_.Text(AboutText::OkButton), "&OK");
    EXPECT_EQ(box_.Text(AboutText::SysInfoButton), "&System Info...");
    EXPECT_EQ(box_.Text(AboutText::Version), "Version 1.0.0.0");
}

TEST_F(AboutBoxTest, OkCloses) {
    box_.OnOk();
    EXPECT_EQ(view_.closes, 1);
    // Closing must not start the system information program.
    EXPECT_TRUE(shell_.runs().empty());
}

}  // namespace
}  // namespace vorlane::about
