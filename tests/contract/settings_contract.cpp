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
        {"ANSI bytes",
         "Fran\xe7"
         "ais \xc4\xd6\xdc.ini"},
        {"long", std::string(3000, 'z')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(settings().Save(app(), "Language", "Name", c.value), kOk);
        EXPECT_EQ(settings().Get(app(), "Language", "Name", "fallback"), c.value);
    }
    ASSERT_EQ(settings().Save(app(), "Language", "Name", "Indonesian.ini"), kOk);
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
        EXPECT_EQ(settings().Get(app(), c.section, c.key, "fb"), "fb");
    }
    EXPECT_EQ(settings().Save("", "Language", "Name", "v"), kErrorInvalidParameter);
    EXPECT_EQ(settings().Get("", "Language", "Name", "fb"), "fb");
}

TEST_P(SettingsContract, AValueThatIsNoTextGivesTheFallback) {
    world_->SetNonText("Language", "Name");
    EXPECT_EQ(settings().Get(app(), "Language", "Name", "English.ini"), "English.ini");
    ASSERT_EQ(settings().Save(app(), "Language", "Name", "German.ini"), kOk);
    EXPECT_EQ(settings().Get(app(), "Language", "Name", ""), "German.ini");
}

}  // namespace
}  // namespace vorlane::contract
