/*
 * Runs the shared registry contract over the real adapter, then checks details that the contract
 * leaves to this platform. The tests below work on scratch keys: they write through the port and
 * read back with the Win32 calls or the port, and one also writes with a Win32 call for the port
 * to read. Handles are closed before the scratch tree is deleted, and the tree goes before its
 * VorlaneTest parent.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

#include "contract/registry_contract.h"
#include "platform/win32/registry_win32.h"

namespace vorlane {
namespace {

using namespace platform;

using contract::RegistryContract;

// The test's own conversion of its ASCII scratch paths, apart from the adapter's.
std::wstring Wide(const std::string& ascii) {
    // Each char becomes one wchar_t, which is right for ASCII only. Names outside ASCII are
    // therefore spelled as wide literals below and never passed here.
    return std::wstring(ascii.begin(), ascii.end());
}

INSTANTIATE_TEST_SUITE_P(Win32, RegistryContract,
                         ::testing::Values(contract::RegistryContractParam{
                             "Win32", [] { return std::make_unique<RegistryWin32>(); }}),
                         contract::RegistryContractName);

// Our roots reach the real predefined keys, whose HKEY values are sign-extended on 64-bit.
TEST(RegistryWin32, RootsAreThePredefinedKeys) {
    Registry& reg = SystemRegistry();
    // Compares addresses: both calls must hand out the same object, not two equal ones.
    EXPECT_EQ(&reg, &SystemRegistry());
    const std::string path = contract::ScratchKeyPath();
    for (const RegHandle root : {kHkeyCurrentUser, kHkeyLocalMachine}) {
        SCOPED_TRACE(root);
        RegHandle key = 0;
        ASSERT_EQ(reg.CreateKey(root, path, key), kOk);
        // The 5 counts the four letters and the literal's own NUL, so the string is stored
        // terminated.
        ASSERT_EQ(
            reg.SetValue(key, "Via", kRegSz, reinterpret_cast<const std::uint8_t*>("port"), 5),
            kOk);
        EXPECT_EQ(reg.CloseKey(key), kOk);

        // Anything but the current user falls to the local machine, so a third root in the loop
        // needs a case here.
        const HKEY hkey = root == kHkeyCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        wchar_t text[16] = {};
        // RegGetValueW counts bytes, not characters: the 16 units make 32 bytes, of which "port"
        // and its NUL need 10.
        DWORD length = sizeof text;
        EXPECT_EQ(RegGetValueW(hkey, Wide(path).c_str(), L"Via", RRF_RT_REG_SZ, nullptr, text,
                               &length),
                  ERROR_SUCCESS);
        EXPECT_STREQ(text, L"port");

        // An empty subkey opens the root itself. This handle is not closed, since it is the root
        // value and not a key of its own.
        RegHandle same = 0;
        ASSERT_EQ(reg.OpenKey(root, "", same), kOk);
        EXPECT_EQ(same, root) << "handed back as our own root value";
        EXPECT_EQ(contract::DeleteTree(reg, root, path), kOk);
        // The result is not checked, so a parent that cannot be removed does not fail the test.
        reg.DeleteKey(root, "Software\\VorlaneTest");
    }
}

TEST(RegistryWin32, WineTerminatesAStringStoredWithoutNul) {
    // Windows gives back the three bytes as stored; the fake's test shows that case.
    Registry& reg = SystemRegistry();
    const std::string path = contract::ScratchKeyPath();
    RegHandle key = 0;
    ASSERT_EQ(reg.CreateKey(kHkeyCurrentUser, path, key), kOk);
    // A length of 3 leaves the literal's NUL out of what is stored.
    ASSERT_EQ(reg.SetValue(key, "Bare", kRegSz, reinterpret_cast<const std::uint8_t*>("abc"), 3),
              kOk);
    std::uint32_t length = 0;
    // With no data buffer the call only reports the size: three letters and the added NUL make 4.
    EXPECT_EQ(reg.QueryValue(key, "Bare", nullptr, nullptr, &length), kOk);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(reg.CloseKey(key), kOk);
    EXPECT_EQ(contract::DeleteTree(reg, kHkeyCurrentUser, path), kOk);
    reg.DeleteKey(kHkeyCurrentUser, "Software\\VorlaneTest");
}

// What the port writes is read back with the Unicode calls themselves, and what they write is
// read through the port: the names are the machine's, not a code page's look-alikes.
TEST(RegistryWin32, UnicodeNamesAndTextsAreTheMachinesOwn) {
    Registry& reg = SystemRegistry();
    const std::string path = contract::ScratchKeyPath();
    // "Редактор", "图片浏览器 2026" and two FULLWIDTH FULL STOPs, as UTF-8 and as UTF-16.
    const std::string editor =
        "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80";
    const std::string viewer = "\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 2026";
    const std::string dots = "\xEF\xBC\x8E\xEF\xBC\x8E";
    // The expected UTF-16 is written out by hand, so a mistake in the port's conversion cannot
    // hide by appearing on both sides.
    const wchar_t* const kEditor = L"\u0420\u0435\u0434\u0430\u043A\u0442\u043E\u0440";
    const wchar_t* const kViewer = L"\u56FE\u7247\u6D4F\u89C8\u5668 2026";
    const wchar_t* const kDots = L"\uFF0E\uFF0E";

    RegHandle key = 0;
    // Creating the nested key also creates the scratch key above it, and the fullwidth name
    // becomes its only child, which the enumeration at index 0 relies on.
    ASSERT_EQ(reg.CreateKey(kHkeyCurrentUser, path + "\\" + dots, key), kOk);
    // The NUL is made part of the string so that size() counts it: 20 bytes of UTF-8 and one more
    // give 21.
    const std::string text = viewer + '\0';
    ASSERT_EQ(reg.SetValue(key, editor, kRegSz, reinterpret_cast<const std::uint8_t*>(text.data()),
                           static_cast<std::uint32_t>(text.size())),
              kOk);
    EXPECT_EQ(reg.CloseKey(key), kOk);

    HKEY parent = nullptr;
    // KEY_READ covers the enumeration and the query; KEY_SET_VALUE is for the value written
    // through this same handle further down.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, Wide(path).c_str(), 0, KEY_READ | KEY_SET_VALUE,
                            &parent),
              ERROR_SUCCESS);
    wchar_t name[64] = {};
    // This count is in characters, while the size given to RegGetValueW below is in bytes.
    DWORD units = 64;
    ASSERT_EQ(RegEnumKeyExW(parent, 0, name, &units, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, kDots) << "the key is named by the fullwidth stops, not by \"..\"";
    wchar_t data[64] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegGetValueW(parent, kDots, kEditor, RRF_RT_ANY, &type, data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(data, kViewer);
    EXPECT_EQ(size, (wcslen(kViewer) + 1) * sizeof(wchar_t)) << "stored as UTF-16 with its NUL";

    // Written by the Unicode call, read through the port in UTF-8 bytes.
    ASSERT_EQ(RegSetValueExW(parent, kViewer, 0, REG_EXPAND_SZ,
                             reinterpret_cast<const BYTE*>(kEditor),
                             static_cast<DWORD>((wcslen(kEditor) + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(parent);
    ASSERT_EQ(reg.OpenKeyEx(kHkeyCurrentUser, path, kKeyRead, key), kOk);
    std::uint32_t kind = 0;
    std::uint32_t length = 0;
    ASSERT_EQ(reg.QueryValue(key, viewer, &kind, nullptr, &length), kOk);
    EXPECT_EQ(kind, kRegExpandSz);
    // Eight Cyrillic letters of two bytes each and the NUL give 17, although the registry holds 18
    // bytes of UTF-16. The port must report the UTF-8 size.
    EXPECT_EQ(length, editor.size() + 1);
    // The filler makes a byte that the port fails to write, the final NUL included, show up in the
    // comparison.
    std::string read(length, 'Z');
    ASSERT_EQ(reg.QueryValue(key, viewer, &kind, reinterpret_cast<std::uint8_t*>(read.data()),
                             &length),
              kOk);
    EXPECT_EQ(read, editor + '\0');
    EXPECT_EQ(reg.CloseKey(key), kOk);

    EXPECT_EQ(contract::DeleteTree(reg, kHkeyCurrentUser, path), kOk);
    reg.DeleteKey(kHkeyCurrentUser, "Software\\VorlaneTest");
}

}  // namespace
}  // namespace vorlane
