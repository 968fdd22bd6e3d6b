/*
 * Checks how an INI port reads and writes profile files, with the files port of the same world
 * used to plant and inspect the raw text. Reads run against one deliberately untidy pack through a
 * table of cases, then against paths that cannot be read and arguments that must be refused.
 * Writes are checked both ways: by the exact bytes in the file and by reading the values back.
 */
#include "contract/ini_contract.h"

namespace vorlane::contract {
namespace {

using namespace vorlane::platform;

// The size counts the closing NUL, so a read returns at most 499 characters.
constexpr std::uint32_t kBuffer = 500;

// A pack written the way people write INI files, with the cases the profile rules decide.
std::string MessyPack() {
    // The first header has no closing bracket, so it starts no section and the line after it still
    // belongs to the part before any section. The 600-character values exceed kBuffer to force a
    // cut, and the second "[language pack]" differs from the first only in case, so the two count
    // as the same name.
    return "orphan=before any section\r\n"
           "[Bad header\r\n"
           "after-bad=still before any section\r\n"
           "[Language Pack]\r\n"
           "413=Aktiv\r\n"
           "  414  =   spaced value   \r\n"
           "415=\t tabbed\t\r\n"
           "416=\"  quoted keeps its spaces  \"\r\n"
           "417='single'\r\n"
           "418=\"unbalanced\r\n"
           "419=\"\"\r\n"
           "420=\r\n"
           "421\r\n"
           "422=a ; not a comment\r\n"
           ";423=commented\r\n"
           "424=first\r\n"
           "424=second\r\n"
           "425=a=b\r\n"
           "430=" +
           std::string(600, 'x') +
           "\r\n"
           "431=\"" +
           std::string(600, 'y') +
           "\"\r\n"
           "[language pack]\r\n"
           "426=in the second section of that name\r\n"
           "[ Spaced ]\n"
           "1=lf only\n";
}

TEST_P(IniContract, ReadsFollowTheProfileRules) {
    const std::string pack = At("Pack.ini");
    ASSERT_EQ(world_->files().WriteFile(pack, MessyPack()), kOk);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* fallback;
        std::uint32_t size;
        std::string expected;
    };
    // A read trims blanks, then drops one matching pair of quotes, then cuts to size - 1. Key 431
    // shows the order: cutting first would leave an opening quote and 498 letters, not 499
    // letters. Size 3 turns "Aktiv" into "Ak". The fallback goes through similar steps but keeps
    // its leading spaces.
    const Case cases[] = {
        {"plain value", "Language Pack", "413", "Enabled", kBuffer, "Aktiv"},
        {"section and key in other case", "LANGUAGE pack", "413", "", kBuffer, "Aktiv"},
        {"spaces round key and value", "Language Pack", "414", "", kBuffer, "spaced value"},
        {"tabs round the value", "Language Pack", "415", "", kBuffer, "tabbed"},
        {"quotes go, inner spaces stay", "Language Pack", "416", "", kBuffer,
         "  quoted keeps its spaces  "},
        {"single quotes", "Language Pack", "417", "", kBuffer, "single"},
        {"unbalanced quote stays", "Language Pack", "418", "", kBuffer, "\"unbalanced"},
        {"empty quotes", "Language Pack", "419", "fallback", kBuffer, ""},
        {"present but empty", "Language Pack", "420", "fallback", kBuffer, ""},
        {"no equals sign reads as missing", "Language Pack", "421", "fallback", kBuffer,
         "fallback"},
        {"semicolon is text", "Language Pack", "422", "", kBuffer, "a ; not a comment"},
        {"semicolon line is a key", "Language Pack", ";423", "", kBuffer, "commented"},
        {"missing key", "Language Pack", "423", "Enabled", kBuffer, "Enabled"},
        {"first of two keys", "Language Pack", "424", "", kBuffer, "first"},
        {"value after the first equals", "Language Pack", "425", "", kBuffer, "a=b"},
        {"second section of a name unseen", "Language Pack", "426", "fb", kBuffer, "fb"},
        {"long value cut to size - 1", "Language Pack", "430", "", kBuffer, std::string(499, 'x')},
        {"long quoted value cut", "Language Pack", "431", "", kBuffer, std::string(499, 'y')},
        {"buffer of one", "Language Pack", "413", "", 1, ""},
        {"buffer of three", "Language Pack", "413", "", 3, "Ak"},
        {"missing section", "Other", "413", "Enabled", kBuffer, "Enabled"},
        {"spaces inside the brackets", "Spaced", "1", "", kBuffer, "lf only"},
        {"lines before any section", "", "orphan", "", kBuffer, "before any section"},
        {"bad header is ignored", "", "after-bad", "", kBuffer, "still before any section"},
        {"fallback loses trailing spaces", "Other", "1", "  lead and trail  ", kBuffer,
         "  lead and trail"},
        {"fallback loses its quotes", "Other", "1", "\"quoted\"", kBuffer, "quoted"},
        {"fallback is cut too", "Other", "1", "abcdef", 4, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker makes the cases that expect an empty result meaningful, since the port has to
        // write that empty string itself.
        std::string value = "untouched";
        // The status is kOk for a missing key or section as well, so a caller can notice one only
        // by the fallback coming back.
        ASSERT_EQ(ini().ReadString(pack, c.section, c.key, c.fallback, c.size, value), kOk);
        EXPECT_EQ(value, c.expected);
    }
}

TEST_P(IniContract, UnreadableFilesGiveTheFallbackWithoutFailing) {
    ASSERT_EQ(world_->files().CreateFolder(At("folder.ini")), kOk);
    // A missing file, a missing folder and a folder in the file's place all read alike, unlike
    // ReadFile, which gives each its own error.
    const std::string paths[] = {At("missing.ini"), At("no-folder\\missing.ini"), At("folder.ini")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::string value;
        ASSERT_EQ(ini().ReadString(path, "Language Pack", "413", "Enabled", kBuffer, value), kOk);
        EXPECT_EQ(value, "Enabled");
    }
}

TEST_P(IniContract, ArgumentsThePlatformCannotTakeAreRefused) {
    const std::string pack = At("Pack.ini");
    ASSERT_EQ(world_->files().WriteFile(pack, "[S]\r\nk=v\r\n"), kOk);
    std::string value = "untouched";
    // Size 0 leaves no room even for the closing NUL and is refused, while size 1 is valid and
    // gives an empty string.
    EXPECT_EQ(ini().ReadString(pack, "S", "k", "", 0, value), kErrorInvalidParameter);
    // Cut at the NUL, this key would be "k", which exists, and the read would wrongly succeed.
    EXPECT_EQ(ini().ReadString(pack, "S", std::string("k\0x", 3), "", kBuffer, value),
              kErrorInvalidParameter);
    EXPECT_EQ(value, "untouched");
    // The NUL is the last of the four bytes, so even a trailing one is refused, and the old value
    // "v" stays.
    EXPECT_EQ(ini().WriteString(pack, "S", "k", std::string("new\0", 4)), kErrorInvalidParameter);
    ASSERT_EQ(ini().ReadString(pack, "S", "k", "", kBuffer, value), kOk);
    EXPECT_EQ(value, "v");
}

TEST_P(IniContract, WritesCreateReplaceAndNormaliseTheFile) {
    const std::string path = At("w.ini");
    // The first write creates both the file and its section.
    ASSERT_EQ(ini().WriteString(path, "Sec", "k1", "v1"), kOk);
    ASSERT_EQ(ini().WriteString(path, "Sec", "k2", ""), kOk);
    // Section and key match regardless of case, so this replaces k1 where it stands. The file
    // keeps the first spelling, "Sec" and "k1", and the blanks round the value are not stored.
    ASSERT_EQ(ini().WriteString(path, "SEC", "K1", "  v1b  "), kOk);
    ASSERT_EQ(ini().WriteString(path, "Two", "a", "\"q\""), kOk);

    std::string text;
    ASSERT_EQ(world_->files().ReadFile(path, text), kOk);
    // Quotes are stored as given and come off only on reading, so "a" holds "q" with its quotes
    // here and reads back without them below.
    EXPECT_EQ(text, "[Sec]\r\nk1=v1b\r\nk2=\r\n[Two]\r\na=\"q\"\r\n");

    std::string value;
    // A key written with an empty value is present, so the read gives the empty string and not the
    // fallback.
    ASSERT_EQ(ini().ReadString(path, "sec", "k2", "fallback", kBuffer, value), kOk);
    EXPECT_EQ(value, "");
    ASSERT_EQ(ini().ReadString(path, "two", "A", "", kBuffer, value), kOk);
    EXPECT_EQ(value, "q");

    // WriteString creates a missing file but not a missing folder. Unlike a read, it reports the
    // bad path.
    EXPECT_EQ(ini().WriteString(At("no-folder\\w.ini"), "Sec", "k", "v"), kErrorPathNotFound);
    EXPECT_FALSE(world_->files().FolderExists(At("no-folder")));
}

}  // namespace
}  // namespace vorlane::contract
