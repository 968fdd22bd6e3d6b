/*
 * Checks the details dialog's controller with a fake registry and shell: what it reads on loading,
 * how it trims it, and what its two links do. The fixture seeds one program with awkward blanks
 * and a value of the wrong type. A test builds a controller for a program reference and calls
 * OnLoad, which reads the values anew and fills the recording view; the link calls come after that
 * and either start the shell or show a message.
 */
#include "uninstall/program_details.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fakes/fake_registry.h"
#include "fakes/fake_shell.h"

namespace vorlane::uninstall {
namespace {

using fakes::FakeRegistry;
using platform::kHkeyLocalMachine;

// Blank means the space character alone. A tab or line break stays and also shields the spaces
// behind it: "\tAcme " loses only its last character.
TEST(TrimBlanks, RemovesOnlyBlanksAtEitherEnd) {
    struct Case {
        const char* in;
        const char* out;
    } const kCases[] = {
        {"", ""},   {"   ", ""},           {"  Acme Corp  ", "Acme Corp"},
        {"a", "a"}, {"\tAcme ", "\tAcme"}, {" 1.0\n", "1.0\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(TrimBlanks(c.in), c.out);
    }
}

// Keeps the latest texts and location, which a second controller on the same view overwrites, and
// logs messages and closing in order.
class DetailsView final : public ProgramDetailsView {
public:
    // An arbitrary handle that the link test looks for again as the owner of the shell call.
    platform::WindowRef Window() noexcept override { return 0x77; }
    void SetTexts(const std::array<std::string, kDetailRows>& t) override { texts = t; }
    void SetLocation(std::string_view label) override { location = label; }
    void ShowInformation(std::string_view text, std::string_view title) override {
        log.push_back(std::string(title) + ": " + std::string(text));
    }
    void Close() override { log.push_back("close"); }

    std::array<std::string, kDetailRows> texts;
    std::string location;
    std::vector<std::string> log;
};

// The catalogue cannot be built without a list, but these tests only read single programs, so rows
// are dropped and the count stays 0.
struct UnusedList final : UninstallList {
    void Clear() override {}
    void Add(const UninstallRow&) override {}
    std::size_t Count() const override { return 0; }
};

class ProgramDetailsTest : public ::testing::Test {
protected:
    ProgramDetailsTest() {
        Seed("DisplayName", "Tool ");
        Seed("UninstallString", " C:\\t\\u.exe ");
        Seed("Publisher", "  Acme  ");
        // Blanks only: not empty in the registry, but empty once trimmed, so the dialog shows "?"
        // where the list would show the blanks.
        Seed("DisplayVersion", "   ");
        Seed("HelpLink", " http://help.example/ ");
        reg.SeedValue(kHkeyLocalMachine, Path(), "URLInfoAbout", platform::kRegDword,
                      std::string("\x01\0\0\0", 4));
        catalogue.CollectUninstallKeys({}, names);
    }
    // The empty braces leave the view at its default value, for which the location label is plain
    // "HKLM".
    static ProgramRef Tool() { return ProgramRef{{kHkeyLocalMachine, {}}, "Tool_is1"}; }
    static std::string Path() { return std::string(kUninstallKeyPath) + "Tool_is1"; }
    void Seed(const char* value, const char* text) {
        reg.SeedString(kHkeyLocalMachine, Path(), value, text);
    }

    FakeRegistry reg;
    fakes::FakeShell shell;
    UnusedList list;
    Catalogue catalogue{reg, list};
    SubkeyNames names;
    DetailsView view;
};

// The first three rows, key, DisplayName and UninstallString, stay untrimmed; the last five are
// trimmed. "?" appears for three reasons here: blanks only, a DWORD in place of text, and a
// Contact that was not seeded.
TEST_F(ProgramDetailsTest, ReadsAgainTrimsFiveAndMarksEmptyOnes) {
    ProgramDetailsController details(view, catalogue, shell, Tool());
    details.OnLoad();
    const std::array<std::string, kDetailRows> expected = {
        "Tool_is1", "Tool ", " C:\\t\\u.exe ", "Acme", "?", "http://help.example/", "?", "?"};
    EXPECT_EQ(view.texts, expected);
}

TEST_F(ProgramDetailsTest, VanishedProgramShowsItsNameAndQuestionMarks) {
    // Deleted before the controller loads: the name can then come only from the reference, and the
    // other rows fall back to "?".
    reg.DeleteKey(kHkeyLocalMachine, Path());
    ProgramDetailsController details(view, catalogue, shell, Tool());
    details.OnLoad();
    EXPECT_EQ(view.texts[0], "Tool_is1");
    for (std::size_t i = 1; i < kDetailRows; ++i)
        EXPECT_EQ(view.texts[i], "?") << i;
}

TEST_F(ProgramDetailsTest, LinksOpenWithTheDefaultVerbOrSayTheyAreMissing) {
    ProgramDetailsController details(view, catalogue, shell, Tool());
    details.OnLoad();
    details.OpenHelpLink();
    details.OpenUrlInfoAbout();
    // Two links are opened but only one starts the shell, since URLInfoAbout holds a number and
    // counts as missing. The "?" on display must not be handed over as an address.
    ASSERT_EQ(shell.executes().size(), 1u);
    const fakes::ExecuteCall& call = shell.executes()[0];
    EXPECT_EQ(call.owner, 0x77u);
    EXPECT_EQ(call.verb, "");
    // The trimmed text is what gets opened; the stored value has a blank at both ends.
    EXPECT_EQ(call.file, "http://help.example/");
    EXPECT_EQ(call.folder, "c:\\");
    EXPECT_EQ(call.show, 1);
    EXPECT_EQ(
        view.log,
        (std::vector<std::string>{"Detail Informasi: Information for Url Info About not found"}));
}

TEST_F(ProgramDetailsTest, MissingLinkMessagesSpeakTheLanguageGiven) {
    reg.DeleteKey(kHkeyLocalMachine, Path());
    ProgramDetailsController details(view, catalogue, shell, Tool());
    // The order is title, help link text, info URL text. Both links share the title, so three
    // different strings show that each message lands in its place.
    details.SetMessages({"Programmdetails", "Kein Hilfe-Link", "Keine Info-URL"});
    details.OnLoad();
    details.OpenHelpLink();
    details.OpenUrlInfoAbout();
    EXPECT_TRUE(shell.executes().empty());
    EXPECT_EQ(view.log, (std::vector<std::string>{"Programmdetails: Kein Hilfe-Link",
                                                  "Programmdetails: Keine Info-URL"}));
}

TEST_F(ProgramDetailsTest, ReadsTheProgramsOwnLocationAndNamesIt) {
    // A per-user install of the same name: the dialog shows the current user's values.
    reg.SeedString(platform::kHkeyCurrentUser, Path(), "DisplayName", "Tool for me");
    reg.SeedString(platform::kHkeyCurrentUser, Path(), "Publisher", "Me");
    ProgramDetailsController mine(view, catalogue, shell,
                                  ProgramRef{{platform::kHkeyCurrentUser, {}}, "Tool_is1"});
    mine.OnLoad();
    EXPECT_EQ(view.texts[1], "Tool for me");
    // The current user's key has no UninstallString. The "?" proves that the gap is not filled
    // from the machine's key of the same name, which does have one.
    EXPECT_EQ(view.texts[2], "?");
    EXPECT_EQ(view.texts[3], "Me");
    EXPECT_EQ(view.location, "HKCU");

    // Loads the machine's program into the same view, so texts and label must both change back
    // with nothing left from the per-user one.
    ProgramDetailsController machine(view, catalogue, shell, Tool());
    machine.OnLoad();
    EXPECT_EQ(view.texts[1], "Tool ");
    EXPECT_EQ(view.location, "HKLM");
}

}  // namespace
}  // namespace vorlane::uninstall
