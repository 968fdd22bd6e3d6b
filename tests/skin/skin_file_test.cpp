/*
 * Checks how skin file bytes become a skin: bytes go in, and a result comes back with a skin, one
 * error text and a list of warnings. An error goes with an empty skin, while a bad value costs one
 * property or button and adds a warning. Most tests call ParseSkinFile directly on text built in
 * place; the later ones go through LoadSkinFile, which first weighs the outcome of the read and
 * settles the encoding. The last test covers colour mixing by itself.
 */
#include "skin/skin_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/fake_text_codec.h"

namespace vorlane::skin {
namespace {

// Needed by the LoadSkinFile tests alone; ParseSkinFile takes no codec.
fakes::FakeTextCodec theCodec;

std::string Skin(std::string_view body) {
    return "vorlane-skin 1\n" + std::string(body);
}

// Reads the real data file, so VORLANE_SOURCE_DIR must point at the source tree or the test fails
// at once.
TEST(SkinFile, ShippedSkinReadsCleanlyWithEveryElement) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "VORLANE_SOURCE_DIR is not set";
    // Binary mode hands the parser the line ends exactly as stored.
    std::ifstream in(std::string(source) + "/data/unin.skn", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream bytes;
    bytes << in.rdbuf();

    const SkinFileResult r = ParseSkinFile(bytes.str());
    EXPECT_EQ(r.error, "");
    // The streamed front() is evaluated only when the expectation fails, so it is never called on
    // an empty list.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    for (const char* name :
         {"Form", "win", "about", "start", "Button", "Label", "Frame", "CheckBox", "Statusbar"}) {
        SCOPED_TRACE(name);
        const SkinElement* e = r.skin.Find(name);
        // Leaves the whole test on the first missing name, which keeps the lines below from
        // following a null pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(e->text.has_value());
        EXPECT_TRUE(e->font.face.has_value());
    }
    // The uninstall list window answers "about" and "help"; they must be there to click.
    const SkinElement* form = r.skin.Find("Form");
    // The size is asserted first because the next lines index the list, which keeps the order of
    // the file.
    ASSERT_EQ(form->buttons.size(), 2u);
    EXPECT_EQ(form->buttons[0].name, "help");
    EXPECT_EQ(form->buttons[1].name, "about");
}

// A skin cut short or with bytes changed anywhere still reads to a skin or to the plain look,
// never to a fault (the sanitizer build watches for the faults).
TEST(SkinFile, CutOrChangedFilesNeverFault) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "VORLANE_SOURCE_DIR is not set";
    std::ifstream in(std::string(source) + "/data/unin.skn", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string shipped = bytes.str();
    // Also catches a file that did not open. Going on with an empty string would make the modulo
    // below divide by zero.
    ASSERT_FALSE(shipped.empty());

    // Runs from the empty prefix to the whole file, both included, so a file of n bytes is parsed
    // n + 1 times.
    for (std::size_t length = 0; length <= shipped.size(); ++length) {
        const SkinFileResult r = ParseSkinFile(std::string_view(shipped).substr(0, length));
        // Says that an error implies an empty skin. The reverse is not required: a prefix may hold
        // no element and still read without error.
        EXPECT_TRUE(r.error.empty() || r.skin.empty());
        // Nine is the number of names looked up in the test above; a prefix can hold no more
        // sections than the full file.
        EXPECT_LE(r.skin.elements.size(), 9u);
    }
    // A fixed seed makes the same 2000 damaged files on each run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // A linear congruential generator. The unsigned arithmetic wraps, which is well defined, and
    // the call returns the new seed.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 2000; ++round) {
        std::string changed = shipped;
        for (int i = 0; i < 4; ++i) {
            // In C++17 the right side is evaluated first, so one draw gives the byte and the next
            // its place. The shift by 24 keeps the top eight bits, 0 to 255. Two draws may hit the
            // same place, so up to four bytes differ.
            changed[next() % changed.size()] = static_cast<char>(next() >> 24);
        }
        const SkinFileResult r = ParseSkinFile(changed);
        EXPECT_TRUE(r.error.empty() || r.skin.empty());
    }
}

// One file mixes CR LF line ends, comments and a blank line before the signature, spaces around
// keys and values, a key in capitals, lower-case hex digits and quoted texts.
TEST(SkinFile, ReadsEveryKindOfValue) {
    const SkinFileResult r = ParseSkinFile(
        "; a comment\r\n"
        "# another\r\n"
        "\r\n"
        "vorlane-skin 1\r\n"
        "[Form]\r\n"
        "  Background = #F3f5A8  \r\n"
        "TEXT=#000000\r\n"
        "Font = \"Segoe UI\"\r\n"
        "FontSize = 9\r\n"
        "Bold = yes\r\n"
        "Border = Sunken\r\n"
        "BorderColor = #102030\r\n"
        "TitleHeight = 32\r\n"
        "TitleBackground2 = #010203\r\n"
        "TitleBold = off\r\n"
        "Button.About = right, 6, 5, 56, 20, \"About, us\"\r\n"
        "Button.help = left, 0, 4, 20, 20, Help\r\n"
        "SomethingNew = 42\r\n");
    ASSERT_EQ(r.error, "");
    // SomethingNew is no known key, and it passes without a warning; a known key with a bad value
    // does get one.
    EXPECT_TRUE(r.warnings.empty());
    ASSERT_EQ(r.skin.elements.size(), 1u);

    // Starts with nothing set and is compared whole, so a property the parser set by mistake would
    // show up too.
    SkinElement want;
    want.name = "Form";
    want.background = Color{0xF3, 0xF5, 0xA8};
    want.text = Color{0, 0, 0};
    want.font.face = "Segoe UI";
    want.font.size = 9;
    want.font.bold = true;
    want.border = BorderStyle::Sunken;
    want.borderColor = Color{0x10, 0x20, 0x30};
    want.titleHeight = 32;
    want.titleBackground2 = Color{1, 2, 3};
    want.titleFont.bold = false;
    // The last field decides between the two kinds: a quoted text becomes the caption, and its
    // comma does not split it, while a bare word picks a glyph and leaves the caption empty. Names
    // keep their letter case.
    want.buttons = {
        SkinButton{"About", Anchor::Right, 6, 5, 56, 20, "About, us", Glyph::None},
        SkinButton{"help", Anchor::Left, 0, 4, 20, 20, "", Glyph::Help},
    };
    EXPECT_EQ(r.skin.elements[0], want);
}

// Three section headers make two elements: "[ Button ]" is trimmed and "[button]" adds to it.
// Within the merged element the later Text wins, so 0x11 gives way to 0x44.
TEST(SkinFile, ElementsAreFoundWithoutRegardToCaseAndRepeatedSectionsAddUp) {
    const SkinFileResult r = ParseSkinFile(
        Skin("[ Button ]\nText = #111111\n[Label]\nText = #222222\n[button]\nAccent = #333333\n"
             "Text = #444444\n"));
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.skin.elements.size(), 2u);
    const SkinElement* button = r.skin.Find("BUTTON");
    ASSERT_NE(button, nullptr);
    // The spelling of the first header stays, whatever case later headers or lookups use.
    EXPECT_EQ(button->name, "Button");
    EXPECT_EQ(button->text, (Color{0x44, 0x44, 0x44}));
    EXPECT_EQ(button->accent, (Color{0x33, 0x33, 0x33}));
    EXPECT_EQ(r.skin.Find("Statusbar"), nullptr);
}

// Each damaged file gives the plain look: no elements at all, an error, and no half-read skin.
TEST(SkinFile, DamagedFilesGiveThePlainLook) {
    // The error column holds a part of the message, looked for with find(). In the "too large"
    // case the filler alone is as long as the limit, and the signature and "[Form]" lines put it
    // 22 bytes over; the filler is one long comment, so nothing but the size can be at fault.
    const struct {
        const char* name;
        // A std::string because the "binary" case holds a zero byte, at which a C string would
        // end.
        std::string text;
        const char* error;
    } kCases[] = {
        {"empty", "", "empty"},
        {"only comments", "; nothing\n\n# here\n", "empty"},
        {"no signature", "[Form]\nBackground = #FFFFFF\n", "not a Vorlane skin file"},
        {"a newer format", "vorlane-skin 2\n[Form]\n", "not a Vorlane skin file"},
        {"another program's file", "vorlane-menu 1\n[menu]\n", "not a Vorlane skin file"},
        {"binary", std::string("vorlane-skin 1\n[Form]\nText = #00") + '\0' + "0000\n",
         "line 3: holds bytes that are not text"},
        {"a line that is no key", Skin("[Form]\nBackground #FFFFFF\n"), "line 3: expected"},
        {"an open section", Skin("[Form\nText = #000000\n"), "line 2: a section name lacks"},
        {"a nameless section", Skin("[  ]\n"), "line 2: a section has no name"},
        {"a key with no name", Skin("[Form]\n = #000000\n"), "line 3: a value has no key"},
        {"a key before any section", Skin("Text = #000000\n[Form]\n"), "line 2: a key comes"},
        {"too large", Skin("[Form]\n" + std::string(kMaxSkinFileSize, ';')), "larger"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const SkinFileResult r = ParseSkinFile(c.text);
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_TRUE(r.skin.empty());
        EXPECT_TRUE(r.warnings.empty());
    }
}

// A value that does not read leaves that one property unset, and only that one.
TEST(SkinFile, BadValuesFallBackKeyByKey) {
    // "#+1FFFF" has the right length, but a sign is no hex digit, so a number reader that accepts
    // signs would wrongly take it.
    const struct {
        const char* line;
        // A pointer to member names the property to look at, so one loop serves both background
        // and titleText.
        std::optional<Color> SkinElement::*unset;
    } kColors[] = {
        {"Background = #FFF", &SkinElement::background},
        {"Background = FFFFFF", &SkinElement::background},
        {"Background = #GGHHII", &SkinElement::background},
        {"Background = #+1FFFF", &SkinElement::background},
        {"Background = ", &SkinElement::background},
        {"TitleText = red", &SkinElement::titleText},
    };
    for (const auto& c : kColors) {
        SCOPED_TRACE(c.line);
        const SkinFileResult r =
            ParseSkinFile(Skin("[Form]\nText = #010101\n" + std::string(c.line) + "\n"));
        ASSERT_EQ(r.error, "");
        const SkinElement* e = r.skin.Find("Form");
        ASSERT_NE(e, nullptr);
        EXPECT_FALSE((e->*c.unset).has_value());
        EXPECT_EQ(e->text, (Color{1, 1, 1}));
        ASSERT_EQ(r.warnings.size(), 1u);
        // rfind from position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(r.warnings[0].rfind("line 4: ", 0), 0u) << r.warnings[0];
    }

    // Ten bad values, several for the same key, give ten warnings: a repeated key is judged and
    // reported anew. The sizes and heights fail on both sides of their ranges.
    const SkinFileResult r = ParseSkinFile(
        Skin("[Form]\nFontSize = 200\nFontSize = 2\nFontSize = 8pt\nBold = maybe\n"
             "Border = dashed\nTitleHeight = 5\nTitleHeight = 1000\nTitleFontSize = -1\n"
             "Font = \"\"\nFont = AFaceNameThatIsFarTooLongForLogFont\n"));
    ASSERT_EQ(r.error, "");
    const SkinElement* e = r.skin.Find("Form");
    ASSERT_NE(e, nullptr);
    SkinElement plain;
    plain.name = "Form";
    EXPECT_EQ(*e, plain);
    EXPECT_EQ(r.warnings.size(), 10u);
}

// A button is taken whole or not at all: one bad field drops it with one warning, and the section
// itself still exists.
TEST(SkinFile, SkinButtonsThatDoNotReadAreLeftOut) {
    const struct {
        const char* line;
    } kBad[] = {
        {"Button.x = middle, 1, 1, 20, 20, help"},  // no such anchor
        {"Button.x = right, 1, 1, 20, help"},       // a field short
        {"Button.x = right, -1, 1, 20, 20, help"},  // negative place
        {"Button.x = right, 1, 1, 4, 20, help"},    // too narrow to click
        {"Button.x = right, 1, 1, 20, 99, help"},   // taller than any band
        {"Button.x = right, 1, 1, 20, 20, star"},   // no such glyph
        {"Button.x = right, 1, 1, 20, 20, \"\""},   // empty caption
        {"Button.x = right, 1, 1, 20, 20, \"A caption far too long to fit any title band\""},
        {"Button. = right, 1, 1, 20, 20, help"},  // no name
    };
    for (const auto& c : kBad) {
        SCOPED_TRACE(c.line);
        const SkinFileResult r = ParseSkinFile(Skin("[Form]\n" + std::string(c.line) + "\n"));
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.skin.Find("Form")->buttons.empty());
        EXPECT_EQ(r.warnings.size(), 1u);
    }
}

// There are eleven different names. The first kMaxSkinButtons stay and the others cost a warning
// apiece, while the repeated "about" finds its old entry, needs no new room and adds no warning.
TEST(SkinFile, SkinButtonsKeepTheirNameAndAreLimited) {
    std::string body = "[Form]\nButton.about = right, 1, 1, 20, 20, info\n";
    for (int i = 0; i < 10; ++i) {
        body += "Button.b" + std::to_string(i) + " = left, 1, 1, 20, 20, help\n";
    }
    // The same name again replaces the first, even past the limit.
    body += "Button.about = right, 2, 2, 30, 20, \"About\"\n";
    const SkinFileResult r = ParseSkinFile(Skin(body));
    ASSERT_EQ(r.error, "");
    const SkinElement* e = r.skin.Find("Form");
    ASSERT_EQ(e->buttons.size(), kMaxSkinButtons);
    // Still at index 0, but with the place, width and caption of the later line.
    EXPECT_EQ(e->buttons[0], (SkinButton{"about", Anchor::Right, 2, 2, 30, 20, "About"}));
    EXPECT_EQ(r.warnings.size(), 11u - kMaxSkinButtons);
}

// LoadSkinFile is given the outcome of a read. A missing file has its own wording; access denied
// shows the system's error number, 5.
TEST(SkinFile, AFailedReadGivesThePlainLookWithTheReason) {
    const SkinFileResult missing = LoadSkinFile(platform::kErrorFileNotFound, "", theCodec);
    EXPECT_TRUE(missing.skin.empty());
    EXPECT_EQ(missing.error, "the skin file is missing");

    const SkinFileResult denied = LoadSkinFile(platform::kErrorAccessDenied, "", theCodec);
    EXPECT_TRUE(denied.skin.empty());
    EXPECT_EQ(denied.error, "the skin file cannot be read (error 5)");

    const SkinFileResult read = LoadSkinFile(platform::kOk, Skin("[win]\n"), theCodec);
    EXPECT_EQ(read.error, "");
    EXPECT_NE(read.skin.Find("win"), nullptr);
}

// The file is in the ANSI code page (Windows-1252 here) unless it starts with the UTF-8
// byte-order mark; either way the skin holds UTF-8.
TEST(SkinFile, TextsAreDecodedFromTheCodePageOrTakenAsUtf8AfterAMark) {
    // In Windows-1252 0xFC is u with diaeresis and 0x80 the euro sign, which become two and three
    // bytes of UTF-8. The \xFC escape ends at "n"; a letter from a to f there would be read as
    // part of it.
    const SkinFileResult ansi = LoadSkinFile(
        platform::kOk, Skin("[Form]\nFont = M\xFCnchen Sans\nButton.b = left, 0, 0, 9, 9, \"\x80\"\n"),
        theCodec);
    ASSERT_EQ(ansi.error, "");
    const SkinElement* form = ansi.skin.Find("Form");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->font.face, "M\xC3\xBCnchen Sans");
    ASSERT_EQ(form->buttons.size(), 1u);
    EXPECT_EQ(form->buttons[0].caption, "\xE2\x82\xAC");

    // The mark must be gone before the signature is compared. Decoding these bytes from the code
    // page as well would turn C3 BC into two characters.
    const SkinFileResult utf8 = LoadSkinFile(
        platform::kOk, "\xEF\xBB\xBF" + Skin("[Form]\nFont = M\xC3\xBCnchen \xE5\x9B\xBE\n"), theCodec);
    ASSERT_EQ(utf8.error, "");
    EXPECT_EQ(utf8.skin.Find("Form")->font.face, "M\xC3\xBCnchen \xE5\x9B\xBE");

    // Lengths are counted in characters as Windows counts them, not in UTF-8 bytes.
    std::string face;
    // Gives kMaxFaceLength characters but twice as many bytes, so a limit counted in bytes would
    // refuse this name.
    for (std::size_t i = 0; i < kMaxFaceLength; ++i) {
        face += "\xD0\x96";  // Cyrillic capital Zhe, two bytes
    }
    // "Form" gets a name exactly at the limit and "win" one character more, which leaves its face
    // unset.
    const SkinFileResult longest = LoadSkinFile(
        platform::kOk, "\xEF\xBB\xBF" + Skin("[Form]\nFont = " + face + "\n[win]\nFont = " + face + "\xD0\x96\n"),
        theCodec);
    EXPECT_EQ(longest.skin.Find("Form")->font.face, face);
    EXPECT_FALSE(longest.skin.Find("win")->font.face.has_value());
}

// The third argument is the share of the second colour, held to 0 through 1. Channels round to
// nearest: 127.5 gives 128, and 255 - 63.75 = 191.25 gives 191.
TEST(SkinFile, MixBlendsAndClamps) {
    const Color black{0, 0, 0};
    const Color white{255, 255, 255};
    EXPECT_EQ(Mix(black, white, 0.5), (Color{128, 128, 128}));
    EXPECT_EQ(Mix(black, white, -1.0), black);
    EXPECT_EQ(Mix(black, white, 2.0), white);
    EXPECT_EQ(Mix(white, black, 0.25), (Color{191, 191, 191}));
}

}  // namespace
}  // namespace vorlane::skin
