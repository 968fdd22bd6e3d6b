/*
 * Tests the line reader for sectioned text files and the small functions that turn a value's text
 * into a colour, number, switch or unquoted string. ReadSectionedText checks the size and the
 * signature, then calls the parser for each section and value in file order. A recorder plays the
 * parser and notes each call, so a test can compare both the returned error and how far the
 * reading went.
 */
#include "skin/sectioned_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::textfile {
namespace {

// The signature that must come first, the largest size in bytes, and the name that error messages
// give the kind of file. The small limit keeps the size cases short.
constexpr SectionedTextRules kRules{"test-format 1", 64, "test file"};

// Writes down what the reader hands over, one entry a line: "3 [name]" or "4 key=value".
// A section or key named "refuse" refuses the file.
class Recorder final : public SectionedTextParser {
public:
    // An empty return accepts the entry, and any other text is the reason for refusing the file.
    // The entry is noted before that choice, so a refused one still counts as seen.
    std::string OnSection(std::string_view name, int line) override {
        seen.push_back(std::to_string(line) + " [" + std::string(name) + "]");
        return name == "refuse" ? "refused section" : "";
    }
    std::string OnValue(std::string_view key, std::string_view value, int line) override {
        seen.push_back(std::to_string(line) + " " + std::string(key) + "=" + std::string(value));
        return key == "refuse" ? "refused key" : "";
    }
    std::vector<std::string> seen;
};

TEST(SectionedText, HandsOverSectionsAndValuesWithTheirLineNumbers) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> seen;
    } kCases[] = {
        {"comments, blanks and CR LF count as lines",
         "# head\r\n\r\n  test-format 1 \r\n; note\r\n[ One ]\r\n\tKey =  v  \r\n",
         {"5 [One]", "6 Key=v"}},
        {"a byte-order mark before the signature", "\xEF\xBB\xBFtest-format 1\n[a]\n", {"2 [a]"}},
        {"'=' in a value, quotes kept, empty value",
         "test-format 1\na = b = c\nq = \" x \"\nz =\n",
         {"2 a=b = c", "3 q=\" x \"", "4 z="}},
        {"an empty section name and a section with words",
         "test-format 1\n[]\n[button  x y]\n",
         {"2 []", "3 [button  x y]"}},
        {"no newline at the end", "test-format 1\n[s]", {"2 [s]"}},
        {"exactly the size limit", "test-format 1\n" + std::string(64 - 14, ';'), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        // An empty result means that the whole text was accepted.
        EXPECT_EQ(ReadSectionedText(c.text, kRules, recorder), "");
        EXPECT_EQ(recorder.seen, c.seen);
    }
}

// A refused text gives the reason with the line, and nothing after that line is handed over.
TEST(SectionedText, RefusesDamagedTextAndStopsThere) {
    // The limit case has 14 + 51 = 65 bytes, one too many. The NUL case needs its length of 22
    // given, 14 for the first line and 8 for the second, or the string would end at the NUL.
    const struct {
        const char* name;
        std::string text;
        const char* error;
        std::size_t seen;  // entries handed over before the refusal
    } kCases[] = {
        {"empty", "", "the file is empty", 0},
        {"only a byte-order mark and comments", "\xEF\xBB\xBF# x\n", "the file is empty", 0},
        {"one byte over the limit", "test-format 1\n" + std::string(64 - 13, ';'),
         "the file is larger than a test file can be", 0},
        {"another signature", "# x\ntest-format 2\n",
         "line 2: expected \"test-format 1\": not a "
         "Vorlane test file",
         0},
        {"a key before the signature", "a = b\ntest-format 1\n", "line 1: expected", 0},
        {"a byte-order mark not at the start", "test-format 1\n\xEF\xBB\xBF[a]\n",
         "line 2: expected "
         "\"key = value\", a section or a comment",
         0},
        {"a control character in a comment", std::string("test-format 1\n[a]\n# \x1B\n[b]\n"),
         "line 3: holds bytes that are not text", 1},
        {"a NUL", std::string("test-format 1\nk = v\0w\n", 22), "line 2: holds bytes", 0},
        {"an open section", "test-format 1\n[a]\n[b\n[c]\n",
         "line 3: a section name lacks its "
         "\"]\"",
         1},
        {"a bare word", "test-format 1\n[a]\nword\n", "line 3: expected \"key = value\"", 1},
        {"an empty key", "test-format 1\n[a]\n = v\n", "line 3: a value has no key", 1},
        {"the parser refuses a section", "test-format 1\n[refuse]\n[b]\n",
         "line 2: refused "
         "section",
         1},
        {"the parser refuses a key", "test-format 1\nx = 1\nrefuse = 2\ny = 3\n",
         "line 3: refused "
         "key",
         2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        const std::string error = ReadSectionedText(c.text, kRules, recorder);
        // Only the start of the message is compared, as far as the table gives it, and the full
        // message is printed on a mismatch.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
        // For the refused key this is 2: "x" and "refuse" were handed over, and "y" after them was
        // not.
        EXPECT_EQ(recorder.seen.size(), c.seen);
    }
}

TEST(SectionedText, ValueReaders) {
    EXPECT_EQ(ReadColor("#0a0B0c"), (Color{0x0A, 0x0B, 0x0C}));
    // A colour is "#" and exactly six hex digits. The signs, the leading blank and the "0x" are
    // forms that a general number parser would let through.
    for (const char* bad : {"#12345", "#1234567", "123456#", "#12345g", "#+12345", "#-12345",
                            " #123456", "#0x1234", ""}) {
        EXPECT_EQ(ReadColor(bad), std::nullopt) << bad;
    }
    // Blanks around a number are dropped, and a minus sign is accepted although a plus sign is
    // not.
    EXPECT_EQ(ReadInt(" -7\t"), -7);
    // Both bounds belong to the range, so 7 passes when it is the lowest and the highest value
    // allowed.
    EXPECT_EQ(ReadInt("7", 7, 7), 7);
    // The last entry has only digits but is too large for a 32-bit int, and must be refused rather
    // than wrapped or cut to the limit.
    for (const char* bad : {"", " ", "+7", "7x", "0x7", "99999999999"})
        EXPECT_EQ(ReadInt(bad), std::nullopt) << bad;
    EXPECT_EQ(ReadInt("8", 0, 7), std::nullopt);
    EXPECT_EQ(ReadInt("-1", 0, 7), std::nullopt);
    EXPECT_EQ(ReadSwitch("ON"), true);
    EXPECT_EQ(ReadSwitch("0"), false);
    EXPECT_EQ(ReadSwitch("maybe"), std::nullopt);
    EXPECT_EQ(Unquote("\"\""), "");
    // Only the quotes go, and the blanks inside them stay.
    EXPECT_EQ(Unquote("\" a \""), " a ");
    // A single quote mark cannot both open and close, so it is kept as text.
    EXPECT_EQ(Unquote("\""), "\"");
    EXPECT_EQ(Unquote("\"a"), "\"a");
}

}  // namespace
}  // namespace vorlane::textfile
