/*
 * Checks that the texts of the list, confirmation and details windows come from the selected
 * language pack, and that a missing entry falls back to its built-in design text. A test hands a
 * pack to UsePack, which stores it in the fake ini and selects it by file name; the three
 * ...TextsFrom functions then read it through the shared language object. Some packs are written
 * inline, others are the real files from the source tree, found through the VORLANE_SOURCE_DIR
 * environment variable.
 */
#include "uninstall/uninstall_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_ini.h"
#include "fakes/fake_settings.h"
#include "fakes/fake_shell.h"

namespace vorlane::uninstall {
namespace {

// SetLanguageFile gets a bare file name, so a pack is found only if it is stored in the folder
// where Language looks. File names are appended directly, hence the closing backslash.
constexpr char kLangFolder[] = "C:\\Program Files\\Vorlane\\Lang\\";

// Gives an empty string both when the variable is not set and when the file cannot be opened, as a
// failed stream yields no characters. Callers assert that the text is not empty before using it.
std::string ShippedPack(const std::string& name) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    if (source == nullptr)
        return {};
    // Binary mode keeps line ends and code page bytes exactly as shipped.
    std::ifstream in(std::filesystem::path(source) / "data" / "Lang" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class UninstallTexts : public ::testing::Test {
protected:
    void UsePack(const std::string& file, const std::string& text) {
        ini_.SetText(kLangFolder + file, text);
        language_.SetLanguageFile(file);
    }

    // Members are built in this order: the ini fake needs the files, and the language object needs
    // all four before it.
    fakes::FakeFiles files_;
    fakes::FakeIni ini_{files_};
    fakes::FakeClock clock_;
    fakes::FakeSettings settings_;
    language::Language language_{files_, ini_, clock_, settings_};
};

// A pack made before these windows spoke the pack holds none of their keys: every text is the
// design text. One holding a few gives those and the design text for the rest.
TEST_F(UninstallTexts, MissingKeysGiveTheDesignTexts) {
    // Of these numbers 601 is the uninstall button, 612 the third column, 622 the cancel button,
    // 637 the eighth details label and 643 the message for a missing help link. 101 feeds none of
    // the texts checked here.
    UsePack("Old.ini",
            "[Language Pack]\r\n101=Programs\r\n601=Weg damit\r\n612=Schluessel\r\n"
            "622=Lieber nicht\r\n637=Wer :\r\n643=Keine Hilfe\r\n");
    const ListTexts list = ListTextsFrom(language_);
    EXPECT_EQ(list.uninstall, "Weg damit");
    EXPECT_EQ(list.details, "Info Details");
    EXPECT_EQ(list.found, "Found :");
    EXPECT_EQ(list.tooltip, kListTooltip);
    // The lookup, like the profile functions, drops a default's closing blanks.
    const std::vector<std::string> columns(list.columns.begin(), list.columns.end());
    EXPECT_EQ(columns, (std::vector<std::string>{"Display Name", "Uninstall String", "Schluessel",
                                                 "Publisher", "Display Version", "Help Link",
                                                 "URL Info About", "Contact"}));

    const ConfirmTexts confirm = ConfirmTextsFrom(language_);
    EXPECT_EQ(confirm.question, "Are you sure to uninstall this program ?");
    EXPECT_EQ(confirm.uninstall, "Uninstall");
    EXPECT_EQ(confirm.cancel, "Lieber nicht");

    const DetailsTexts details = DetailsTextsFrom(language_);
    EXPECT_EQ(details.labels[0], "Registry Name :");
    EXPECT_EQ(details.labels[7], "Wer :");
    EXPECT_EQ(details.ok, "OK");
    EXPECT_EQ(details.openHelpLink, "Open Help Link");
    EXPECT_EQ(details.openUrlInfo, "Open URL Info");
    EXPECT_EQ(details.messageTitle, "Detail Informasi");
    EXPECT_EQ(details.helpLinkNotFound, "Keine Hilfe");
    // Its neighbour, the help link message, is translated while this one is not: the fallback
    // works for single keys, not for whole windows.
    EXPECT_EQ(details.urlInfoAboutNotFound, "Information for Url Info About not found");
}

TEST_F(UninstallTexts, NoPackFileGivesTheDesignTexts) {
    // No text was stored under this name, so each lookup checked below ends at its default.
    language_.SetLanguageFile("Gone.ini");
    const ListTexts list = ListTextsFrom(language_);
    EXPECT_EQ(list.columns[0], "Display Name");
    EXPECT_EQ(list.uninstall, "Uninstall");
    EXPECT_EQ(DetailsTextsFrom(language_).labels[2], "Uninstall String :");
    EXPECT_EQ(ConfirmTextsFrom(language_).cancel, "Cancel");
}

// The shipped English pack says what the windows said before they spoke the pack (a value
// cannot end in a blank, so the header "URL Info About " loses its closing one).
TEST_F(UninstallTexts, ShippedEnglishPackIsTheDesignTexts) {
    const std::string pack = ShippedPack("English.ini");
    ASSERT_FALSE(pack.empty()) << "VORLANE_SOURCE_DIR is not set or English.ini is missing";
    UsePack("English.ini", pack);
    const ListTexts list = ListTextsFrom(language_);
    for (std::size_t i = 0; i < list.columns.size(); ++i) {
        std::string design(kColumnCaptions[i]);
        // The emptiness test comes first because back() must not be called on an empty string,
        // which a caption of nothing but blanks would become.
        while (!design.empty() && design.back() == ' ')
            design.pop_back();
        EXPECT_EQ(list.columns[i], design);
    }
    EXPECT_EQ(list.tooltip, kListTooltip);
    EXPECT_EQ(list.uninstall, kUninstallCaption);
    EXPECT_EQ(list.details, kDetailsCaption);
    EXPECT_EQ(list.found, kFoundCaption);
    EXPECT_EQ(list.installedPrograms, "Installed Programs");
    const ConfirmTexts confirm = ConfirmTextsFrom(language_);
    EXPECT_EQ(confirm.question, kConfirmQuestion);
    EXPECT_EQ(confirm.uninstall, kConfirmUninstallCaption);
    EXPECT_EQ(confirm.cancel, kCancelCaption);
    const DetailsTexts details = DetailsTextsFrom(language_);
    // Unlike the column captions these are compared untrimmed, so a label ending in a blank would
    // fail here.
    for (std::size_t i = 0; i < details.labels.size(); ++i)
        EXPECT_EQ(details.labels[i], kDetailCaptions[i]);
    EXPECT_EQ(details.ok, kOkCaption);
    EXPECT_EQ(details.openHelpLink, kOpenHelpLinkCaption);
    EXPECT_EQ(details.openUrlInfo, kOpenUrlInfoCaption);
    EXPECT_EQ(details.messageTitle, kDetailsMessageTitle);
    EXPECT_EQ(details.helpLinkNotFound, kHelpLinkNotFound);
    EXPECT_EQ(details.urlInfoAboutNotFound, kUrlInfoAboutNotFound);
}

// Spot checks over all three windows. In the last one the literal is split after \xF6, because a
// hex escape takes in all hex digits that follow and would swallow the "ff" of the word.
TEST_F(UninstallTexts, ShippedGermanPackIsGerman) {
    const std::string pack = ShippedPack("German.ini");
    ASSERT_FALSE(pack.empty()) << "VORLANE_SOURCE_DIR is not set or German.ini is missing";
    UsePack("German.ini", pack);
    const ListTexts list = ListTextsFrom(language_);
    EXPECT_EQ(list.columns[0], "Anzeigename");
    EXPECT_EQ(list.uninstall, "Deinstallieren");
    // The pack supplies just the words; StatusTextFor puts the count and a blank in front of them.
    EXPECT_EQ(StatusTextFor(3, list.installedPrograms), "3 installierte Programme");
    EXPECT_EQ(ConfirmTextsFrom(language_).cancel, "Abbrechen");
    // The pack is in code page 1252: the windows are given its bytes as they are.
    EXPECT_EQ(DetailsTextsFrom(language_).openHelpLink,
              "Hilfe-Link \xF6"
              "ffnen");
}

}  // namespace
}  // namespace vorlane::uninstall
