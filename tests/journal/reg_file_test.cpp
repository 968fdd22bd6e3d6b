/*
 * Checks WriteRegFile and ParseRegFile, against exact bytes and against each other. Keys are built
 * in memory with UTF-8 text and written as a UTF-16LE version 5.00 file; tests compare those
 * bytes, parse a file into keys, or send keys through both functions and expect them back
 * unchanged. A failed write shows as an empty string, a failed parse as an error text and no keys.
 * Data with embedded zeros needs the s suffix, since a plain literal would be cut at its first
 * zero.
 */
#include "journal/reg_file.h"

#include <gtest/gtest.h>

#include "fakes/fake_text_codec.h"

namespace vorlane::journal {
namespace {

using namespace std::string_literals;

// ASCII text as the UTF-16LE bytes a version 5.00 file holds: each character and a zero.
std::string Wide(std::string_view ascii) {
    std::string out;
    for (const char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

std::string File5(std::string_view body) {
    return "\xFF\xFE"s + Wide("Windows Registry Editor Version 5.00\r\n\r\n") + Wide(body);
}

// String data must bring its own closing NUL, because nothing is added here. The isDefault and
// remove flags are left for the caller to set.
RegFileValue Value(std::string name, std::uint32_t type, std::string data) {
    RegFileValue v;
    v.name = std::move(name);
    v.type = type;
    v.data = std::move(data);
    return v;
}

TEST(RegFile, WritesEveryValueTypeAsTheRegistryEditorDoes) {
    struct Case {
        const char* what;
        RegFileValue value;
        const char* line;
    };
    RegFileValue byDefault = Value("", 1, "standard\0"s);
    byDefault.isDefault = true;
    RegFileValue removed = Value("Gone", 0, "");
    removed.remove = true;
    // Strings are quoted here only when their one NUL is at the end and no line break occurs; the
    // others become hex of their UTF-16LE form, so "ab" gives 61,00,62,00. A dword is held low
    // byte first, so 0a 00 00 00 prints as 0000000a, while three bytes cannot form one and fall
    // back to hex(4).
    const Case kCases[] = {
        {"string, escaped", Value("a \"q\" \\ b", 1, "C:\\Tools\\x \"y\"\0"s),
         "\"a \\\"q\\\" \\\\ b\"=\"C:\\\\Tools\\\\x \\\"y\\\"\"\r\n"},
        {"default value", byDefault, "@=\"standard\"\r\n"},
        {"string with a line break", Value("nl", 1, "a\nb\0"s),
         "\"nl\"=hex(1):61,00,0a,00,62,00,00,00\r\n"},
        {"string without its NUL", Value("bare", 1, "ab"), "\"bare\"=hex(1):61,00,62,00\r\n"},
        {"string with a NUL inside", Value("mid", 1, "a\0b\0"s),
         "\"mid\"=hex(1):61,00,00,00,62,00,00,00\r\n"},
        {"empty string data", Value("empty", 1, ""), "\"empty\"=hex(1):\r\n"},
        {"expandable", Value("x", 2, "%A%\0"s), "\"x\"=hex(2):25,00,41,00,25,00,00,00\r\n"},
        {"multi-string", Value("m", 7, "a\0b\0\0"s),
         "\"m\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"},
        {"dword", Value("d", 4, "\x0a\x00\x00\x00"s), "\"d\"=dword:0000000a\r\n"},
        {"dword of the wrong size", Value("d3", 4, "\x01\x02\x03"s), "\"d3\"=hex(4):01,02,03\r\n"},
        {"qword", Value("q", 11, "\x01\x00\x00\x00\x00\x00\x00\xff"s),
         "\"q\"=hex(b):01,00,00,00,00,00,00,ff\r\n"},
        {"binary", Value("b", 3, "\x00\xff"s), "\"b\"=hex:00,ff\r\n"},
        {"none", Value("z", 0, ""), "\"z\"=hex(0):\r\n"},
        {"a type without a name", Value("n", 0x20000, "\x01\x02"s), "\"n\"=hex(20000):01,02\r\n"},
        {"removed", removed, "\"Gone\"=-\r\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RegFileKey key{"HKEY_CURRENT_USER\\Software\\T", false, {c.value}};
        EXPECT_EQ(WriteRegFile({key}),
                  File5("[HKEY_CURRENT_USER\\Software\\T]\r\n"s + c.line + "\r\n"));
    }
}

TEST(RegFile, WritesNamesInAnyScriptAndRemovedKeys) {
    // "Ж" is U+0416; "图" U+56FE.
    RegFileKey key{"HKEY_CURRENT_USER\\Software\\\xD0\x96", false,
                   {Value("\xE5\x9B\xBE", 1, "\xD0\x96\0"s)}};
    RegFileKey gone{"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Old", true, {}};
    // Wide cannot make the two non-ASCII characters, so their bytes are joined in low byte first:
    // U+0416 is 16 04 and U+56FE is FE 56.
    const std::string expected = "\xFF\xFE"s + Wide("Windows Registry Editor Version 5.00\r\n\r\n") +
                                 Wide("[HKEY_CURRENT_USER\\Software\\") + "\x16\x04"s +
                                 Wide("]\r\n\"") + "\xFE\x56"s + Wide("\"=\"") + "\x16\x04"s +
                                 Wide("\"\r\n\r\n") +
                                 Wide("[-HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Old]\r\n\r\n");
    EXPECT_EQ(WriteRegFile({key, gone}), expected);
    // Text that is not UTF-8 writes no file at all.
    EXPECT_EQ(WriteRegFile({{"HKEY_CURRENT_USER\\Software\\T", false, {Value("\xFF", 1, "")}}}),
              "");
}

TEST(RegFile, LongHexDataIsContinuedAndReadBack) {
    const std::string data(40, '\x5a');
    RegFileKey key{"HKEY_CURRENT_USER\\Software\\T", false, {Value("long", 3, data)}};
    const std::string bytes = WriteRegFile({key});
    // The name and "hex:" take 11 characters and 22 bytes take 3 each, which makes 77, with the
    // backslash as the 78th. The other 18 bytes follow after two spaces.
    const std::string lines =
        "\"long\"=hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,\\\r\n"
        "  5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a\r\n";
    EXPECT_EQ(bytes, File5("[HKEY_CURRENT_USER\\Software\\T]\r\n" + lines + "\r\n"));
    const RegFileParse parsed = ParseRegFile(bytes);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.keys, std::vector<RegFileKey>{key});
}

TEST(RegFile, EveryValueComesBackAsItWasWritten) {
    RegFileValue byDefault = Value("", 1, "d\0"s);
    byDefault.isDefault = true;
    RegFileValue removed = Value("r", 0, "");
    removed.remove = true;
    // The value "odd" has no NUL and the last type uses the top bit, so a parser that added a NUL
    // or kept fewer than 32 bits of the type would fail here.
    const std::vector<RegFileKey> keys = {
        {"HKEY_CURRENT_USER\\Software\\\xD0\x96 \xE5\x9B\xBE",
         false,
         {byDefault, Value("s", 1, "a \"b\" \\c\0"s), Value("nl", 1, "a\r\nb\0"s),
          Value("odd", 1, "x"), Value("x", 2, "%SystemRoot%\\a.exe\0"s),
          Value("m", 7, "\xD0\x96\0b\0\0"s), Value("d", 4, "\x01\x02\x03\x04"s),
          Value("q", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"s), Value("b", 3, ""),
          Value("n", 0xffff0000u, "\x7f"s), removed}},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Gone", true, {}},
    };
    const RegFileParse parsed = ParseRegFile(WriteRegFile(keys));
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.keys, keys);
}

TEST(RegFile, ReadsHandWrittenFilesOfBothHeaders) {
    // Spellings looser than the writer's own: spaces after the bracket and around commas, a comma
    // after the last byte, a one-digit dword and a last line ended by LF alone.
    const std::string five = File5(
        "; a comment\r\n"
        "\r\n"
        "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
        "[HKEY_CURRENT_USER\\Software\\New]  \r\n"
        "@=\"def\"\r\n"
        "\"esc\"=\"a\\\\b\\\"c\\nd\"\r\n"
        "\"gone\"=-\r\n"
        "\"bin\"=hex:01,\\\r\n"
        "    02 , 03,\r\n"
        "\"D\"=dword:A\r\n"
        "\"exp\"=hex(2):41,00,00,00\n");
    const RegFileParse parsed = ParseRegFile(five);
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.keys.size(), 2u);
    EXPECT_TRUE(parsed.keys[0].remove);
    EXPECT_EQ(parsed.keys[0].path, "HKEY_CURRENT_USER\\Software\\Old");
    RegFileValue byDefault = Value("", 1, "def\0"s);
    byDefault.isDefault = true;
    RegFileValue gone = Value("gone", 0, "");
    gone.remove = true;
    EXPECT_EQ(parsed.keys[1].path, "HKEY_CURRENT_USER\\Software\\New");
    // Values are expected in the order of their lines. The two characters \n in the file become
    // one line feed, and dword:A fills up to 0a 00 00 00.
    EXPECT_EQ(parsed.keys[1].values,
              (std::vector<RegFileValue>{byDefault, Value("esc", 1, "a\\b\"c\nd\0"s), gone,
                                         Value("bin", 3, "\x01\x02\x03"s),
                                         Value("D", 4, "\x0a\x00\x00\x00"s),
                                         Value("exp", 2, "A\0"s)}));

    // REGEDIT4: ANSI text, and string data in hex as ANSI bytes.
    fakes::FakeTextCodec codec;
    // The codec turns the byte FC into the UTF-8 pair C3 BC. In hex(2) one byte is one character
    // here, so 25,41,25,00 is %A% and its NUL; a 5.00 file needs eight bytes for that.
    const std::string four =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\M\xFCnchen]\r\n"
        "\"Stadt\"=\"M\xFCnchen\"\r\n\"x\"=hex(2):25,41,25,00\r\n";
    const RegFileParse old = ParseRegFile(four, &codec);
    ASSERT_EQ(old.error, "");
    ASSERT_EQ(old.keys.size(), 1u);
    EXPECT_EQ(old.keys[0].path, "HKEY_CURRENT_USER\\Software\\M\xC3\xBCnchen");
    EXPECT_EQ(old.keys[0].values,
              (std::vector<RegFileValue>{Value("Stadt", 1, "M\xC3\xBCnchen\0"s),
                                         Value("x", 2, "%A%\0"s)}));
}

TEST(RegFile, AFileThatDoesNotParseWholeGivesNoKeysAndSaysWhere) {
    struct Case {
        std::string bytes;
        const char* error;
    };
    // No codec is passed for this table, which is why a bare REGEDIT4 header fails. FF FE 41
    // leaves half a UTF-16 unit after the mark, and hex(1):41 is half a unit of string data.
    const Case kCases[] = {
        {"", "not a registry file: no header"},
        {"REGEDIT4\r\n", "a REGEDIT4 file needs the ANSI code page to be read"},
        {"\xFF\xFE"s + Wide("Windows Registry Editor Version 4.00\r\n"),
         "line 1: not a registry file header"},
        {"\xFF\xFE\x41"s, "the file is not UTF-16 text"},
        {File5("\"a\"=\"b\"\r\n"), "line 3: a value before any key"},
        {File5("[HKEY_CURRENT_USER\\T]\r\n\"a\"=\"b\r\n"),
         "line 4: a string without its closing quote"},
        {File5("[HKEY_CURRENT_USER\\T]\r\n\"a\"=hex:1g\r\n"),
         "line 4: hex data that is not comma-separated bytes"},
        {File5("[HKEY_CURRENT_USER\\T]\r\n\"a\"=hex(1):41\r\n"),
         "line 4: string data that is not UTF-16"},
        {File5("[HKEY_CURRENT_USER\\T]\r\n\"a\"=dword:123456789\r\n"),
         "line 4: a dword that is not up to eight hex digits"},
        {File5("[HKEY_CURRENT_USER\\T\r\n"), "line 3: a key without its closing \"]\""},
        {File5("[-HKEY_CURRENT_USER\\T]\r\n\"a\"=-\r\n"), "line 4: a value under a removed key"},
        {File5("[HKEY_CURRENT_USER\\T]\r\nname=1\r\n"),
         "line 4: a line that is neither a key, a value nor a comment"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.error);
        const RegFileParse parsed = ParseRegFile(c.bytes);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_TRUE(parsed.keys.empty());
    }
}

}  // namespace
}  // namespace vorlane::journal
