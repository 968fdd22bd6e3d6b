/*
 * Checks a settings port through its public calls: texts are saved under application, section and
 * name, then read back with a fallback that shows when nothing usable is stored. The tests are
 * parameterised, so they run only where a world maker is instantiated for them, and SetUp builds a
 * new world per test. Fallbacks are chosen to differ from the stored text, so a lost value can't
 * pass as a stored one.
 */
#include "contract/settings_contract.h"

namespace vorlane::contract {
namespace {

using namespace vorlane::platform;

TEST_P(SettingsContract, StoredTextsComeBackAndMissingOnesGiveTheFallback) {
    EXPECT_EQ(settings().Get(app(), "Language", "Name", "fallback"), "fallback");

    const struct {
        const char* name;
        std::string value;
    } cases[] = {
        {"plain", "German.ini"},
        {"empty is a stored text", ""},
        {"spaces and quotes kept", "  \"a b\"  "},
        {"beyond ASCII", "Fran\xC3\xA7" "ais \xC3\x84\xC3\x96\xC3\x9C.ini"},
        // "Русский.ini" and "中文.ini": no single code page holds both.
        {"Cyrillic", "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9.ini"},
        {"CJK", "\xE4\xB8\xAD\xE6\x96\x87.ini"},
        {"long", std::string(3000, 'z')},
    };
    // The cases share one name, so a save after the first must also replace the text before it; ""
    // has to come back as "", not as "fallback".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(settings().Save(app(), "Language", "Name", c.value), kOk);
        EXPECT_EQ(settings().Get(app(), "Language", "Name", "fallback"), c.value);
    }
    ASSERT_EQ(settings().Save(app(), "Language", "Name", "Indonesian.ini"), kOk);
    // Section and name are found whatever their case: "LANGUAGE"/"name" reads what
    // "Language"/"Name" stored.
    EXPECT_EQ(settings().Get(app(), "LANGUAGE", "name", ""), "Indonesian.ini");
    EXPECT_EQ(settings().Get(app(), "Language", "Other", "fb"), "fb");
    EXPECT_EQ(settings().Get(app(), "Other", "Name", "fb"), "fb");
}

TEST_P(SettingsContract, NamesItCannotTakeAreRefused) {
    const struct {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"empty section", "", "Name", "v"},
        {"empty key", "Language", "", "v"},
        {"backslash in section", "Language\\Deeper", "Name", "v"},
        {"NUL in value", "Language", "Name", std::string("English.ini\0x", 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings().Save(app(), c.section, c.key, c.value), kErrorInvalidParameter);
        // For the NUL case the names are valid, so "fb" proves that not even the part before the
        // NUL, "English.ini", was stored.
        EXPECT_EQ(settings().Get(app(), c.section, c.key, "fb"), "fb");
    }
    EXPECT_EQ(settings().Save("", "Language", "Name", "v"), kErrorInvalidParameter);
    EXPECT_EQ(settings().Get("", "Language", "Name", "fb"), "fb");
    // Bytes that are no UTF-8 (an overlong "."), in a name or in the text, store nothing.
    const struct {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    } notUtf8[] = {
        {"in the section", "Lang\xC0\xAE", "Name", "v"},
        {"in the key", "Language", "Na\xC0\xAE", "v"},
        {"in the value", "Language", "Name", "\xC0\xAE.ini"},
    };
    for (const auto& c : notUtf8) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings().Save(app(), c.section, c.key, c.value), kErrorNoUnicodeTranslation);
        // Reads the plain names, so a bad byte that was dropped or cut off instead of refused
        // would show up here.
        EXPECT_EQ(settings().Get(app(), "Language", "Name", "fb"), "fb");
    }
}

TEST_P(SettingsContract, AValueThatIsNoTextGivesTheFallback) {
    world_->SetNonText("Language", "Name");
    EXPECT_EQ(settings().Get(app(), "Language", "Name", "English.ini"), "English.ini");
    // Saving a text over the number must replace it, its type included.
    ASSERT_EQ(settings().Save(app(), "Language", "Name", "German.ini"), kOk);
    EXPECT_EQ(settings().Get(app(), "Language", "Name", ""), "German.ini");
}

}  // namespace
}  // namespace vorlane::contract
