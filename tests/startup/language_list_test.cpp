/*
 * Checks how the files in the language folder become list entries, flags and a selection, and in
 * which order captions are written. The tests lay files into a faked world, run the pass on it and
 * compare what a recording view received. A listing can also change the language's current pack or
 * end in a message, so these are checked next to the view. One test links an about box to the
 * language as well, to show when its texts are filled in relative to the window's own captions.
 */
#include "startup/language_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "about/about_box.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;

// Records what the pass asks for instead of drawing it. Captions and column headers share one log,
// so their order relative to each other can be compared; the other requests are kept apart by
// kind. A path containing "broken" makes AddFlag fail.
class FakeListView : public LanguageListView {
public:
    bool AddFlag(const std::string& path, std::string& failure) override {
        if (path.find("broken") != std::string::npos) {
            failure = "no picture";
            return false;
        }
        // Keeps the part after the last backslash. With no backslash, rfind gives npos and adding
        // 1 wraps to 0, so the whole path is kept.
        flags.push_back(path.substr(path.rfind('\\') + 1));
        return true;
    }
    void AttachFlags() override { ++attached; }
    void AddLanguage(std::string_view name, std::size_t image) override {
        items.emplace_back(std::string(name), image);
    }
    void SelectLanguage(std::size_t index) override { selected.push_back(index); }
    void SetCaption(CaptionTarget target, std::string_view text) override {
        calls.emplace_back("caption " + std::to_string(static_cast<int>(target)) + " " +
                           std::string(text));
    }
    void SetColumnHeader(std::size_t column, std::string_view text) override {
        calls.emplace_back("column " + std::to_string(column) + " " + std::string(text));
    }
    void ShowListMessage(std::string_view text) override { messages.emplace_back(text); }

    std::vector<std::string> flags;
    int attached = 0;
    std::vector<std::pair<std::string, std::size_t>> items;
    std::vector<std::size_t> selected;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
};

class NullAboutView : public about::AboutBoxView {
public:
    void ShowText(about::AboutText, const std::string&) override {}
    void ShowMessage(const std::string&) override {}
    void Close() override {}
};

class LanguageListTest : public ::testing::Test {
protected:
    LanguageListTest() {
        // The Lang folder only: the packs each test lays in decide the order of the listing.
        world_.files.AddFolder(kLangFolder);
    }
    void Add(const std::string& name, const std::string& text = "[Language Pack]\r\n") {
        world_.files.AddFile(std::string(kLangFolder) + name, text);
    }
    WindowLanguagePass Pass() {
        return WindowLanguagePass(view_, world_.language, world_.files);
    }

    // world_ and aboutView_ must stay above about_: members are built in declaration order, and
    // about_ is constructed from both.
    World world_;
    FakeListView view_;
    NullAboutView aboutView_;
    about::AboutBoxController about_{
        aboutView_, {world_.registry, world_.shell, world_.files, world_.ini}, world_.language};
};

// The image number is the pack's place among the packs plus 1: Deutsch.ini comes first and gets 1,
// English.ini second and gets 2, though the first flag is gb.bmp. The selection counts from 0, so
// the stored ENGLISH.INI, matched without regard to case, selects row 1. The text file adds
// neither a row nor a flag.
TEST_F(LanguageListTest, PacksAndFlagsArePairedByPositionNotByName) {
    Add("Deutsch.ini");
    Add("gb.bmp");
    Add("readme.txt");
    Add("English.ini");
    Add("de.BMP");
    world_.language.SetLanguageFile("ENGLISH.INI");
    WindowLanguagePass pass = Pass();
    EXPECT_TRUE(pass.FillLanguageList());
    EXPECT_EQ(view_.flags, (std::vector<std::string>{"gb.bmp", "de.BMP"}));
    EXPECT_EQ(view_.attached, 1);
    using Item = std::pair<std::string, std::size_t>;
    EXPECT_EQ(view_.items, (std::vector<Item>{{"Deutsch", 1}, {"English", 2}}));
    EXPECT_EQ(view_.selected, std::vector<std::size_t>{1});
    EXPECT_EQ(world_.language.LanguageFile(), "ENGLISH.INI");  // found: no fallback
}

// The cut is made at the first .ini and not at the last extension, so odd.Ini.ini is listed as
// odd. Image numbers still run 1, 2 when there is no flag to go with them.
TEST_F(LanguageListTest, NamesEndBeforeTheFirstIniWhateverTheCase) {
    Add("FR.INI");
    Add("odd.Ini.ini");
    world_.language.SetLanguageFile("fr.ini");
    WindowLanguagePass pass = Pass();
    EXPECT_TRUE(pass.FillLanguageList());
    using Item = std::pair<std::string, std::size_t>;
    EXPECT_EQ(view_.items, (std::vector<Item>{{"FR", 1}, {"odd", 2}}));
    EXPECT_EQ(view_.attached, 0);  // no flags: no image list
    EXPECT_EQ(view_.selected, std::vector<std::size_t>{0});
}

// An empty folder gives false without a message, while a flag that fails gives false with one. The
// flag failure also keeps English.ini out of the list, although that pack itself is present.
TEST_F(LanguageListTest, NoPacksNoCaptionPassAndABrokenFlagEndsTheListing) {
    {
        WindowLanguagePass pass = Pass();
        EXPECT_FALSE(pass.FillLanguageList());
        EXPECT_TRUE(view_.messages.empty());
    }
    Add("broken.bmp");
    Add("English.ini");
    WindowLanguagePass pass = Pass();
    EXPECT_FALSE(pass.FillLanguageList());
    EXPECT_TRUE(view_.items.empty());
    EXPECT_EQ(view_.messages, std::vector<std::string>{"broken.bmp: no picture"});
}

TEST_F(LanguageListTest, AListingThatFailsShowsWhy) {
    Add("English.ini");
    world_.files.FailOperation(fakes::FakeFiles::Op::kList, platform::kErrorAccessDenied);
    WindowLanguagePass pass = Pass();
    EXPECT_FALSE(pass.FillLanguageList());
    EXPECT_EQ(view_.messages,
              std::vector<std::string>{"The language packs could not be listed: access is denied."});
}

TEST_F(LanguageListTest, AStoredPackThatIsGoneFallsBackToEnglishElseTheFirst) {
    struct Case {
        std::vector<std::string> packs;
        std::string expected;
        std::size_t selected;
    };
    // The first case finds english.ini in spite of its lower case and selects row 1. In the
    // second, Indonesian.ini must not pass for English, so the first pack, row 0, is taken.
    const Case cases[] = {
        {{"German.ini", "english.ini"}, "english.ini", 1},
        {{"German.ini", "Indonesian.ini"}, "German.ini", 0},
    };
    for (const Case& c : cases) {
        World world;
        world.files.AddFolder(kLangFolder);
        for (const std::string& pack : c.packs) {
            world.files.AddFile(std::string(kLangFolder) + pack, "[Language Pack]\r\n109=T\r\n");
        }
        world.language.SetLanguageFile("Klingon.ini");
        FakeListView view;
        WindowLanguagePass pass(view, world.language, world.files);
        EXPECT_TRUE(pass.FillLanguageList());
        EXPECT_EQ(world.language.LanguageFile(), c.expected);
        EXPECT_EQ(view.selected, std::vector<std::size_t>{c.selected});
        // The lookup reads the fallback pack, so the captions are not blanked.
        EXPECT_EQ(world.language.SetCaptionfromINI("109", ""), "T");
        const auto log = world.files.Contents("C:\\Program Files\\Vorlane\\errorlog.txt");
        ASSERT_TRUE(log.has_value());
        EXPECT_NE(log->find("Klingon.ini"), std::string::npos);
    }
}

TEST_F(LanguageListTest, TheCaptionPassWritesEveryTargetInItsOrder) {
    // Every key of the pass holds its own number as its text.
    std::string pack = "[Language Pack]\r\n";
    // With the key as its own text a mixed-up key becomes visible: key 108 yields t108, so a wrong
    // pairing breaks the expected list.
    for (std::size_t i = 0; i < language::keys::kCaptionPassKeyCount; ++i) {
        const std::string key(language::keys::kAllKeys[i]);
        pack += key + "=t" + key + "\r\n";
    }
    world_.UsePack("English.ini", pack);
    // The about box follows the pass through the language, as the program sets it up.
    world_.language.ListenForCaptions([this](language::Language& language) {
        // The marker goes into the view's log, which lets the expected list place the announcement
        // after caption 22 and before the first column header.
        view_.calls.emplace_back("announced");
        about::ApplyPackCaptions(language, &about_);
    });
    WindowLanguagePass pass = Pass();
    pass.ApplyWindowCaptions();
    const std::vector<std::string> expected = {
        "caption 0 t108",  "caption 1 t109",  "caption 2 t110",  "caption 3 t111",
        "caption 4 t112",  "caption 5 t113",  "caption 6 t120",  "caption 7 t121",
        "caption 8 t122",  "caption 9 t130",  "caption 10 t131", "caption 11 t132",
        "caption 12 t133", "caption 13 t134", "caption 14 t140", "caption 15 t141",
        "caption 16 t142", "caption 17 t143", "caption 18 t101", "caption 19 t103",
        "caption 20 t104", "caption 21 t105", "caption 22 t106", "announced",
        "column 1 t151",
        "column 2 t152",   "column 3 t153",   "column 4 t154",   "column 5 t155",
        "column 6 t156",
    };
    EXPECT_EQ(view_.calls, expected);
    using about::AboutText;
    EXPECT_EQ(about_.Text(AboutText::Caption), "t301");
    EXPECT_EQ(about_.Text(AboutText::Title), "t302");
    EXPECT_EQ(about_.Text(AboutText::Version), "t303");
    EXPECT_EQ(about_.Text(AboutText::Disclaimer), "t305");
    EXPECT_EQ(about_.Text(AboutText::OkButton), "t306");
    EXPECT_EQ(about_.Text(AboutText::SysInfoButton), "t307");
    EXPECT_EQ(world_.language.messageTexts().systemInfo, "t410");
    EXPECT_EQ(world_.language.messageTexts().registryQuestion, "t412");
}

}  // namespace
}  // namespace vorlane::startup
