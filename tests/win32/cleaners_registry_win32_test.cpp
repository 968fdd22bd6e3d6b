// The list clearers against Wine's real registry: seeded MRU keys, the rows they give, what is
// left afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cleaners/list_clearers.h"
#include "cleaners/registry_text.h"
#include "platform/win32/registry_win32.h"

namespace vorlane::cleaners {
namespace {

// Creates the key when it is absent and stores the text with its terminating NUL, hence size() +
// 1. A failed ASSERT_EQ returns from this helper only, so the calling test runs on.
void SetText(const char* key, const char* name, const std::string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(handle);
}

// With null for type, data and size the call only asks whether the value is there, whatever its
// type. A missing key gives false as well.
bool HasValue(const char* key, const char* name) {
    return RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

TEST(CleanersRegistryWin32, RunMruAndTypedUrlsAreClearedEntryByEntry) {
    const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
    const char* typed = "Software\\Microsoft\\Internet Explorer\\TypedURLs\\";
    const std::string longUrl = "http://example.invalid/" + std::string(300, 'p');
    SetText(run, "a", "regedit\\1");
    SetText(run, "b", "notepad\\1");
    // MRUList names k too, yet the checks below expect this value to stay and to give no row.
    SetText(run, "k", "after j");
    SetText(run, "MRUList", "abk");
    SetText(typed, "url1", "http://one.invalid/");
    // There is no url2, so the clearing must not stop at the gap. This address has 23 + 300 = 323
    // characters and must reach the log uncut.
    SetText(typed, "url3", longUrl);

    platform::RegistryWin32 registry;
    CleanLog log;
    CleanRun clean(log);
    ClearList(registry, *FindListClearer("Run"), clean);
    ClearList(registry, *FindListClearer("Typed"), clean);

    EXPECT_EQ(log.Rows(), (std::vector<std::string>{"-->regedit\\1", "-->notepad\\1",
                                                    "-->http://one.invalid/", "-->" + longUrl}));
    for (const char* gone : {"a", "b", "MRUList"}) {
        EXPECT_FALSE(HasValue(run, gone)) << gone;
    }
    EXPECT_TRUE(HasValue(run, "k"));
    EXPECT_FALSE(HasValue(typed, "url1"));
    EXPECT_FALSE(HasValue(typed, "url3"));
    // The clearing leaves k behind, so the test deletes it itself; otherwise it would stay in the
    // user's registry after the run.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, run, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "k");
        RegCloseKey(key);
    }
}

TEST(CleanersRegistryWin32, TheShellFoldersOfAFreshPrefixAreFound) {
    platform::RegistryWin32 registry;
    for (const char* name : {"Recent", "Cache", "Cookies", "History"}) {
        const std::string folder = ShellFolder(registry, name);
        EXPECT_GT(folder.size(), 3u) << name;
    }
    EXPECT_EQ(ShellFolder(registry, "No Such Folder"), "");
}

}  // namespace
}  // namespace vorlane::cleaners
