#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/settings_contract.h"
#include "platform/win32/settings_win32.h"

namespace vorlane::contract {
namespace {

constexpr char kRoot[] = "Software\\VB and VBA Program Settings\\";

class Win32SettingsWorld : public SettingsWorld {
public:
    Win32SettingsWorld() {
        static int counter = 0;
        application_ = "VorlaneContract-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(counter++);
        RegDeleteTreeA(HKEY_CURRENT_USER, (kRoot + application_).c_str());
    }
    ~Win32SettingsWorld() override {
        RegDeleteTreeA(HKEY_CURRENT_USER, (kRoot + application_).c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, (kRoot + application_).c_str());
    }
    platform::Settings& settings() override { return settings_; }
    const std::string& application() const override { return application_; }
    void SetNonText(std::string_view section, std::string_view key) override {
        HKEY handle = nullptr;
        const std::string path = kRoot + application_ + "\\" + std::string(section);
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        const DWORD number = 7;
        EXPECT_EQ(RegSetValueExA(handle, std::string(key).c_str(), 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&number), sizeof number),
                  ERROR_SUCCESS);
        RegCloseKey(handle);
    }

private:
    platform::SettingsWin32 settings_;
    std::string application_;
};

INSTANTIATE_TEST_SUITE_P(Win32, SettingsContract,
                         ::testing::Values(SettingsWorldMaker{
                             "Win32", [] { return std::make_unique<Win32SettingsWorld>(); }}),
                         SettingsWorldName());

// The store is the one Visual Basic programs use, so a setting carries over between them.
TEST(SettingsWin32, SavesAStringValueWhereVisualBasicKeepsIt) {
    Win32SettingsWorld world;
    ASSERT_EQ(world.settings().Save(world.application(), "Language", "Name", "German.ini"),
              platform::kOk);
    char text[32] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    const std::string path = kRoot + world.application() + "\\Language";
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, path.c_str(), "Name", RRF_RT_ANY, &type, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, "German.ini");
}

}  // namespace
}  // namespace vorlane::contract
