/*
 * Checks how the bytes of a menu file become a MenuLayout, and what is shown when they do not
 * read. ParseMenuFile works on text; LoadMenuFile also takes the status of reading the file and a
 * codec for text that is not UTF-8. Damage to the file as a whole gives the built-in menu plus an
 * error. A single bad value keeps its default, and an unusable button is left out, each with a
 * warning while the rest of the file counts. The last tests cover scaling rectangles to a screen
 * resolution and mixing two colours.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/fake_text_codec.h"
#include "menu/menu_file.h"

namespace vorlane::menu {
namespace {

fakes::FakeTextCodec theCodec;

// Holds in one file what a reader must tolerate: comments and a blank line before the signature,
// CRLF line ends, section and key names in mixed case, spaces around the equals sign or none,
// quotes that protect spaces, and a key and a section nobody knows.
constexpr char kSmallMenu[] =
    "# a comment\r\n"
    "; another\r\n"
    "\r\n"
    "vorlane-menu 1\r\n"
    "[Menu]\r\n"
    "Title = \"  Spaced  \"\r\n"
    "tagline=Tidy up\r\n"
    "[button one]\r\n"
    "kind = caption\r\n"
    "place = 300, 0, 20, 20\r\n"
    "icon = CLOSE\r\n"
    "caption = Close\r\n"
    "command = ID_FS_Quit\r\n"
    "argument = now\r\n"
    "colour-of-the-day = #123456\r\n"
    "[sounds]\r\n"
    "click = ding.wav\r\n"
    "[button two]\r\n"
    "place = 0,0,320,200\r\n"
    "accent = #010203\r\n"
    "command = ID_Fs_unistallPro\r\n"
    "[colors]\r\n"
    "accent = #ABCDEF\r\n"
    "text = #000000\r\n"
    "[fonts]\r\n"
    "face = Verdana\r\n"
    "title = 20\r\n"
    "[animation]\r\n"
    "enabled = off\r\n"
    "pulse = 0\r\n"
    "glow = 100\r\n";

TEST(MenuFile, ReadsEverySectionAndIgnoresWhatItDoesNotKnow) {
    const MenuFileResult file = ParseMenuFile(kSmallMenu);
    ASSERT_FALSE(file.builtIn) << file.error;
    // Unknown keys and sections are passed over silently; warnings are for known keys with bad
    // values.
    EXPECT_TRUE(file.warnings.empty());
    const MenuLayout builtIn = BuiltInMenuLayout();
    const MenuLayout& m = file.layout;

    EXPECT_EQ(m.title, "  Spaced  ");
    EXPECT_EQ(m.tagline, "Tidy up");
    // Not in the file, so the built-in text stays. The same goes for each colour and size below
    // that the file does not name.
    EXPECT_EQ(m.footer, builtIn.footer);
    EXPECT_EQ(m.colors.accent, (Color{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(m.colors.text, (Color{0, 0, 0}));
    EXPECT_EQ(m.colors.border, builtIn.colors.border);
    EXPECT_EQ(m.fonts.face, "Verdana");
    EXPECT_EQ(m.fonts.titleSize, 20);
    EXPECT_EQ(m.fonts.captionSize, builtIn.fonts.captionSize);
    EXPECT_FALSE(m.animation.enabled);
    EXPECT_EQ(m.animation.pulsePeriodMs, 0);
    EXPECT_EQ(m.animation.glowPercent, 100);

    // The file's buttons replace the built-in ones instead of being added to them. Buttons may
    // overlap: the second covers the first.
    ASSERT_EQ(m.buttons.size(), 2u);
    const MenuButton& one = m.buttons[0];
    EXPECT_EQ(one.name, "one");
    EXPECT_EQ(one.kind, ButtonKind::Caption);
    EXPECT_EQ(one.place, (Rect{300, 0, 20, 20}));
    EXPECT_EQ(one.icon, ButtonIcon::Close);
    EXPECT_EQ(one.caption, "Close");
    EXPECT_EQ(one.command, "ID_FS_Quit");
    EXPECT_EQ(one.argument, "now");
    // No accent of its own: the menu's, though [colors] came later in the file.
    EXPECT_EQ(one.accent, (Color{0xAB, 0xCD, 0xEF}));
    const MenuButton& two = m.buttons[1];
    EXPECT_EQ(two.kind, ButtonKind::Tool);
    EXPECT_EQ(two.place, (Rect{0, 0, 320, 200}));
    EXPECT_EQ(two.accent, (Color{1, 2, 3}));
}

TEST(MenuFile, ShippedFileDescribesTheBuiltInMenu) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "VORLANE_SOURCE_DIR is not set";
    // Binary mode, so line ends and bytes reach the parser just as they are on disk.
    std::ifstream in(std::string(source) + "/data/vorlane.swf", std::ios::binary);
    ASSERT_TRUE(in) << "data/vorlane.swf is missing";
    std::ostringstream text;
    text << in.rdbuf();
    const MenuFileResult file = ParseMenuFile(text.str());
    ASSERT_FALSE(file.builtIn) << file.error;
    // The message is evaluated only when the check fails, which means there is a warning, so
    // front() is never called on an empty list.
    EXPECT_TRUE(file.warnings.empty()) << file.warnings.front();
    // Ties the shipped file to the layout in the code: a change to one needs the same change in
    // the other.
    EXPECT_TRUE(file.layout == BuiltInMenuLayout());
    for (const char* command :
         {"ID_FS_Help", "ID_FS_Minimize", "ID_FS_Quit", "ID_Fs_unistallPro", "ID_Fs_cleanBrowser",
          "ID_Fs_unistallStartup", "ID_Fs_windowsCleaner", "ID_FS_about"}) {
        EXPECT_NE(FindButtonByCommand(file.layout, command), nullptr) << command;
    }
}

TEST(MenuFile, BuiltInButtonsLieInsideTheMenuAndDoNotOverlap) {
    const MenuLayout m = BuiltInMenuLayout();
    for (std::size_t i = 0; i < m.buttons.size(); ++i) {
        const Rect& a = m.buttons[i].place;
        // The right and bottom edges are exclusive, so a button may end exactly on the menu's
        // border.
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right() <= kMenuWidth &&
                    a.bottom() <= kMenuHeight)
            << m.buttons[i].name;
        for (std::size_t j = i + 1; j < m.buttons.size(); ++j) {
            const Rect& b = m.buttons[j].place;
            // Two rectangles are apart if one ends at or before the start of the other in at least
            // one direction; touching edges are allowed.
            const bool apart = a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top ||
                               b.bottom() <= a.top;
            EXPECT_TRUE(apart) << m.buttons[i].name << " and " << m.buttons[j].name;
        }
    }
}

TEST(MenuFile, DamagedFileGivesTheBuiltInMenuAndSaysWhy) {
    const std::string button = "[button b]\nplace = 0, 0, 10, 10\ncommand = Drag\n";
    // Explicit lengths keep the NUL bytes, which would otherwise end the string. The oversized row
    // is padded with one long comment, so nothing but its size is wrong with it.
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } kCases[] = {
        {"empty", "", "empty"},
        {"only comments", "# nothing\n\n; here\n", "empty"},
        {"a real movie", std::string("FWS\x09\x20\x00\x00\x00x", 10), "not text"},
        {"no signature", "[menu]\ntitle = x\n" + button, "not a Vorlane menu file"},
        {"newer version", "vorlane-menu 2\n" + button, "line 1"},
        {"line without =", "vorlane-menu 1\n" + button + "caption Quit\n", "line 5"},
        {"section without ]", "vorlane-menu 1\n[button b\n", "line 2"},
        {"empty key", "vorlane-menu 1\n" + button + " = 3\n", "no key"},
        {"NUL inside", "vorlane-menu 1\n" + button + std::string("hint = a\0b\n", 11), "line 5"},
        {"too large", "vorlane-menu 1\n" + button + std::string(kMaxMenuFileSize, '#'), "larger"},
        {"no button", "vorlane-menu 1\n[menu]\ntitle = Empty\n", "no usable button"},
        {"only bad buttons", "vorlane-menu 1\n[button a]\ncommand = Drag\n", "no usable button"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const MenuFileResult file = ParseMenuFile(c.text);
        EXPECT_TRUE(file.builtIn);
        EXPECT_NE(file.error.find(c.why), std::string::npos) << file.error;
        // Nothing that was read before the damage survives: the layout is the built-in one as a
        // whole.
        EXPECT_TRUE(file.layout == BuiltInMenuLayout());
    }
}

TEST(MenuFile, ValuesThatDoNotReadKeepTheirDefaults) {
    const MenuLayout builtIn = BuiltInMenuLayout();
    const std::string button = "[button b]\nplace = 0, 0, 10, 10\ncommand = Drag\n";
    // Each row breaks one value and names the field that must keep its default. The overlong font
    // face has 33 characters. The lambdas capture nothing, so they convert to plain function
    // pointers.
    const struct {
        const char* name;
        const char* lines;
        bool (*kept)(const MenuLayout&, const MenuLayout&);
    } kCases[] = {
        {"colour without #", "[colors]\naccent = ABCDEF\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.colors.accent == b.colors.accent;
         }},
        {"short colour", "[colors]\ntext = #FFF\n",
         [](const MenuLayout& m, const MenuLayout& b) { return m.colors.text == b.colors.text; }},
        {"colour not hex", "[colors]\nborder = #GG0000\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.colors.border == b.colors.border;
         }},
        {"colour with sign", "[colors]\nglow = #-12345\n",
         [](const MenuLayout& m, const MenuLayout& b) { return m.colors.glow == b.colors.glow; }},
        {"glow over 100", "[animation]\nglow = 150\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.animation.glowPercent == b.animation.glowPercent;
         }},
        {"sheen too fast", "[animation]\nsheen = 100\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.animation.sheenPeriodMs == b.animation.sheenPeriodMs;
         }},
        {"intro negative", "[animation]\nintro = -5\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.animation.introMs == b.animation.introMs;
         }},
        {"number with junk", "[animation]\npulse = 3000ms\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.animation.pulsePeriodMs == b.animation.pulsePeriodMs;
         }},
        {"number too big for int", "[fonts]\ntitle = 99999999999999999999\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.fonts.titleSize == b.fonts.titleSize;
         }},
        {"font too small", "[fonts]\ncaption = 2\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.fonts.captionSize == b.fonts.captionSize;
         }},
        {"face too long", "[fonts]\nface = ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n",
         [](const MenuLayout& m, const MenuLayout& b) { return m.fonts.face == b.fonts.face; }},
        {"switch neither yes nor no", "[animation]\nenabled = maybe\n",
         [](const MenuLayout& m, const MenuLayout& b) {
             return m.animation.enabled == b.animation.enabled;
         }},
        {"title too long",
         "[menu]\ntitle = "
         "123456789012345678901234567890123456789012345678901234567890123456789012345678901\n",
         [](const MenuLayout& m, const MenuLayout& b) { return m.title == b.title; }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The valid button comes first, because a file without one would fall back to the built-in
        // menu and hide what is tested.
        const MenuFileResult file = ParseMenuFile("vorlane-menu 1\n" + button + c.lines);
        ASSERT_FALSE(file.builtIn) << file.error;
        EXPECT_TRUE(c.kept(file.layout, builtIn));
        ASSERT_EQ(file.warnings.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the warning begins with the word.
        EXPECT_EQ(file.warnings[0].rfind("line ", 0), 0u) << file.warnings[0];
        EXPECT_EQ(file.layout.buttons.size(), 1u);
    }
}

TEST(MenuFile, ButtonsThatCannotBeShownAreLeftOutAndTheRestKept) {
    // A bad place condemns its button even when a good one follows. In the huge width row, left
    // plus width overflows an int, so the range check must not rely on that sum.
    const struct {
        const char* name;
        const char* keys;
    } kCases[] = {
        {"outside on the right", "place = 300, 10, 40, 18\ncommand = Drag\n"},
        {"outside at the bottom", "place = 0, 190, 10, 11\ncommand = Drag\n"},
        {"negative left", "place = -1, 0, 10, 10\ncommand = Drag\n"},
        {"no width", "place = 0, 0, 0, 10\ncommand = Drag\n"},
        {"three numbers", "place = 0, 0, 10\ncommand = Drag\n"},
        {"five numbers", "place = 0, 0, 10, 10, 10\ncommand = Drag\n"},
        {"words", "place = left, top, 10, 10\ncommand = Drag\n"},
        {"huge width wrapping round", "place = 10, 0, 2147483647, 10\ncommand = Drag\n"},
        {"bad place, then a good one", "place = 0, 0\nplace = 0, 0, 10, 10\ncommand = Drag\n"},
        {"no place", "command = Drag\n"},
        {"no command", "place = 0, 0, 10, 10\n"},
        {"empty command", "place = 0, 0, 10, 10\ncommand =\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A good button always follows the bad one. It keeps the file valid and shows that reading
        // goes on with the next section.
        const std::string text = std::string("vorlane-menu 1\n[button bad]\n") + c.keys +
                                 "[button good]\nplace = 1, 2, 3, 4\ncommand = ID_FS_Quit\n";
        const MenuFileResult file = ParseMenuFile(text);
        ASSERT_FALSE(file.builtIn) << file.error;
        ASSERT_EQ(file.layout.buttons.size(), 1u);
        EXPECT_EQ(file.layout.buttons[0].name, "good");
        ASSERT_FALSE(file.warnings.empty());
        // The last warning is the one about the button; a value that did not read may have added
        // its own before it.
        EXPECT_NE(file.warnings.back().find("\"bad\" left out"), std::string::npos)
            << file.warnings.back();
    }
}

TEST(MenuFile, UnknownKindOrIconKeepsTheButtonWithDefaults) {
    const MenuFileResult file = ParseMenuFile(
        "vorlane-menu 1\n[button b]\nkind = huge\nicon = rocket\nplace = 0, 0, 10, 10\n"
        "command = Drag\n");
    ASSERT_EQ(file.layout.buttons.size(), 1u);
    EXPECT_EQ(file.layout.buttons[0].kind, ButtonKind::Tool);
    EXPECT_EQ(file.layout.buttons[0].icon, ButtonIcon::None);
    // One warning for the kind and one for the icon. Neither is essential, unlike the place and
    // the command.
    EXPECT_EQ(file.warnings.size(), 2u);
}

TEST(MenuFile, AtMostThirtyTwoButtonsAreKept) {
    std::string text = "vorlane-menu 1\n";
    for (int i = 0; i < 40; ++i) {
        text += "[button b" + std::to_string(i) + "]\nplace = 0, 0, 10, 10\ncommand = Drag\n";
    }
    const MenuFileResult file = ParseMenuFile(text);
    EXPECT_EQ(file.layout.buttons.size(), kMaxButtons);
    EXPECT_EQ(file.layout.buttons.back().name, "b31");
    // The first 32 in file order are kept, b0 to b31, and each of the other 8 gets a warning.
    // Sharing one place is no reason to drop a button.
    EXPECT_EQ(file.warnings.size(), 8u);
}

TEST(MenuFile, FileThatCouldNotBeReadGivesTheBuiltInMenu) {
    const struct {
        std::int32_t status;
        const char* why;
    } kCases[] = {{2, "missing"}, {3, "missing"}, {5, "error 5"}, {32, "error 32"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.status);
        // The text has a signature but no button, so parsing it would give a different error; the
        // expected words can only come from the status.
        const MenuFileResult file = LoadMenuFile(c.status, "vorlane-menu 1\n", theCodec);
        EXPECT_TRUE(file.builtIn);
        EXPECT_NE(file.error.find(c.why), std::string::npos) << file.error;
        EXPECT_TRUE(file.layout == BuiltInMenuLayout());
    }
    const MenuFileResult read =
        LoadMenuFile(0, "vorlane-menu 1\n[button b]\nplace = 0, 0, 10, 10\ncommand = Drag\n", theCodec);
    EXPECT_FALSE(read.builtIn);
    EXPECT_EQ(read.layout.buttons.size(), 1u);
}

// The file is in the ANSI code page (Windows-1252 here) unless it starts with the UTF-8
// byte-order mark; either way the layout holds UTF-8.
TEST(MenuFile, TextsAreDecodedFromTheCodePageOrTakenAsUtf8AfterAMark) {
    // Byte 0xFC is a u with umlaut and 0x80 the euro sign in Windows-1252. The last literal is
    // split because a hex escape takes in all the hex digits that follow, and the e would be one.
    const std::string body =
        "[menu]\ntitle = M\xFCnchen \x80\n[button b]\nplace = 0, 0, 10, 10\ncommand = Drag\n"
        "caption = Stra\xDF" "e\n";
    const MenuFileResult ansi = LoadMenuFile(0, "vorlane-menu 1\n" + body, theCodec);
    ASSERT_FALSE(ansi.builtIn) << ansi.error;
    // One byte becomes two or three in UTF-8: 0xFC turns into C3 BC, and 0x80 into E2 82 AC.
    EXPECT_EQ(ansi.layout.title, "M\xC3\xBCnchen \xE2\x82\xAC");
    EXPECT_EQ(ansi.layout.buttons.at(0).caption, "Stra\xC3\x9F" "e");

    // The first three bytes are the mark, which must be removed before the signature is compared.
    // The title mixes a German and a Cyrillic letter, which Windows-1252 could not hold together.
    const MenuFileResult utf8 = LoadMenuFile(
        0,
        "\xEF\xBB\xBFvorlane-menu 1\n[menu]\ntitle = M\xC3\xBCnchen \xD0\x81\n"
        "[button b]\nplace = 0, 0, 10, 10\ncommand = Drag\n",
        theCodec);
    ASSERT_FALSE(utf8.builtIn) << utf8.error;
    EXPECT_EQ(utf8.layout.title, "M\xC3\xBCnchen \xD0\x81");
}

TEST(MenuFile, ButtonRectForTheDriverIsScaledByTheDpi) {
    // Two buttons send the same command; the first one in the file is the one returned.
    const std::string file =
        "vorlane-menu 1\n[button a]\nplace = 10, 20, 30, 40\ncommand = ID_FS_Quit\n"
        "[button b]\nplace = 50, 60, 10, 10\ncommand = ID_FS_Quit\n";
    EXPECT_EQ(MenuButtonRect(file, "ID_FS_Quit", 96), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(MenuButtonRect(file, "ID_FS_Quit", 144), (Rect{15, 30, 45, 60}));
    // The edges are scaled and rounded, and the size is their difference: left 12.5 becomes 13,
    // right 40 * 1.25 = 50, so the width is 37. Scaling the width by itself would give 37.5.
    EXPECT_EQ(MenuButtonRect(file, "ID_FS_Quit", 120), (Rect{13, 25, 37, 50}));
    EXPECT_FALSE(MenuButtonRect(file, "ID_FS_Help", 96).has_value());
    // A damaged file: the rectangles of the built-in menu, as the program shows it.
    const MenuLayout builtIn = BuiltInMenuLayout();
    const Rect quit = FindButtonByCommand(builtIn, "ID_FS_Quit")->place;
    EXPECT_EQ(MenuButtonRect("not a menu", "ID_FS_Quit", 96), quit);
}

TEST(MenuFile, ScaledNeighboursStayNeighbours) {
    for (int dpi : {96, 110, 120, 144, 168, 192, 240}) {
        SCOPED_TRACE(dpi);
        // Ends at 12 + 144 = 156, where the next rectangle begins. At 110 dpi that shared edge is
        // 178.75 and has to become 179 for both, or a gap or an overlap of a pixel would appear.
        const Rect left = ScaleToDpi(Rect{12, 50, 144, 62}, dpi);
        const Rect right = ScaleToDpi(Rect{156, 50, 8, 62}, dpi);
        EXPECT_EQ(left.right(), right.left);
        // Starting at 0, the scaled rectangle of the whole menu must be as wide as the plain
        // scaled width.
        EXPECT_EQ(ScaleToDpi(Rect{0, 0, kMenuWidth, kMenuHeight}, dpi).width,
                  ScaleToDpi(kMenuWidth, dpi));
    }
}

TEST(MenuFile, MixClampsAndRounds) {
    const Color black{0, 0, 0};
    const Color white{255, 255, 255};
    EXPECT_EQ(Mix(black, white, -1.0), black);
    EXPECT_EQ(Mix(black, white, 2.0), white);
    // The middle is 127.5 and rounds up to 128 from either side, so swapping the colours at one
    // half makes no difference.
    EXPECT_EQ(Mix(black, white, 0.5), (Color{128, 128, 128}));
    EXPECT_EQ(Mix(white, black, 0.5), (Color{128, 128, 128}));
}

}  // namespace
}  // namespace vorlane::menu
