/*
 * Runs the settings contract against the real registry and checks where and in what form a saved
 * text is stored. Each world works under an application name of its own and removes that key when
 * it goes, so tests share no settings.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/settings_contract.h"
#include "platform/win32/settings_win32.h"

namespace vorlane::contract {
namespace {

// The closing backslash matters: application names are appended directly.
constexpr char kRoot[] = "Software\\VB and VBA Program Settings\\";

// The test's own widening of its ASCII names, apart from the adapter's conversion.
std::wstring Wide(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

class Win32SettingsWorld : public SettingsWorld {
public:
    // Process id and counter keep names apart between processes and within one. The deletion
    // clears what an earlier process with the same id may have left; a missing key is no error
    // here.
    Win32SettingsWorld() {
        static int counter = 0;
        application_ = "VorlaneContract-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(counter++);
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(kRoot + application_).c_str());
    }
    ~Win32SettingsWorld() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(kRoot + application_).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Wide(kRoot + application_).c_str());
    }
    platform::Settings& settings() override { return settings_; }
    const std::string& application() const override { return application_; }
    // Creates the section's key if needed, so no setting has to be saved first, then stores a
    // number where the port expects text.
    void SetNonText(std::string_view section, std::string_view key) override {
        HKEY handle = nullptr;
        const std::string path = kRoot + application_ + "\\" + std::string(section);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Wide(path).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        const DWORD number = 7;
        EXPECT_EQ(RegSetValueExW(handle, Wide(std::string(key)).c_str(), 0, REG_DWORD,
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
    // The world's destructor removes the key even when an assertion ends the test early.
    Win32SettingsWorld world;
    // "Русский.ini", stored as the UTF-16 the registry holds.
    ASSERT_EQ(world.settings().Save(world.application(), "Language", "Name",
                                    "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9.ini"),
              platform::kOk);
    wchar_t text[32] = {};
    // In bytes: 32 units give 64, and the name's 11 characters with their NUL take 24.
    DWORD size = sizeof text;
    DWORD type = 0;
    const std::string path = kRoot + world.application() + "\\Language";
    // Any type is accepted here so that the check below can tell which one was stored.
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Wide(path).c_str(), L"Name", RRF_RT_ANY, &type, text,
                           &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(text, L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439.ini");
}

}  // namespace
}  // namespace vorlane::contract
