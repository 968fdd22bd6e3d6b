#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/registry_contract.h"
#include "platform/win32/registry_win32.h"

namespace vorlane {
namespace {

using namespace platform;

using contract::RegistryContract;

INSTANTIATE_TEST_SUITE_P(Win32, RegistryContract,
                         ::testing::Values(contract::RegistryContractParam{
                             "Win32", [] { return std::make_unique<RegistryWin32>(); }}),
                         contract::RegistryContractName);

// Our roots reach the real predefined keys, whose HKEY values are sign-extended on 64-bit.
TEST(RegistryWin32, RootsAreThePredefinedKeys) {
    Registry& reg = SystemRegistry();
    EXPECT_EQ(&reg, &SystemRegistry());
    const std::string path = contract::ScratchKeyPath();
    for (const RegHandle root : {kHkeyCurrentUser, kHkeyLocalMachine}) {
        SCOPED_TRACE(root);
        RegHandle key = 0;
        ASSERT_EQ(reg.CreateKey(root, path, key), kOk);
        ASSERT_EQ(
            reg.SetValue(key, "Via", kRegSz, reinterpret_cast<const std::uint8_t*>("port"), 5),
            kOk);
        EXPECT_EQ(reg.CloseKey(key), kOk);

        const HKEY hkey = root == kHkeyCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        char text[16] = {};
        DWORD length = sizeof text;
        EXPECT_EQ(RegGetValueA(hkey, path.c_str(), "Via", RRF_RT_REG_SZ, nullptr, text, &length),
                  ERROR_SUCCESS);
        EXPECT_STREQ(text, "port");

        RegHandle same = 0;
        ASSERT_EQ(reg.OpenKey(root, "", same), kOk);
        EXPECT_EQ(same, root) << "handed back as our own root value";
        EXPECT_EQ(contract::DeleteTree(reg, root, path), kOk);
        reg.DeleteKey(root, "Software\\VorlaneTest");
    }
}

TEST(RegistryWin32, WineTerminatesAStringStoredWithoutNul) {
    // Windows gives back the three bytes as stored; the fake's test shows that case.
    Registry& reg = SystemRegistry();
    const std::string path = contract::ScratchKeyPath();
    RegHandle key = 0;
    ASSERT_EQ(reg.CreateKey(kHkeyCurrentUser, path, key), kOk);
    ASSERT_EQ(reg.SetValue(key, "Bare", kRegSz, reinterpret_cast<const std::uint8_t*>("abc"), 3),
              kOk);
    std::uint32_t length = 0;
    EXPECT_EQ(reg.QueryValue(key, "Bare", nullptr, nullptr, &length), kOk);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(reg.CloseKey(key), kOk);
    EXPECT_EQ(contract::DeleteTree(reg, kHkeyCurrentUser, path), kOk);
    reg.DeleteKey(kHkeyCurrentUser, "Software\\VorlaneTest");
}

}  // namespace
}  // namespace vorlane
