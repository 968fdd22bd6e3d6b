/*
 * Runs the shared registry contract against the fake registry set up to act as Wine does, then
 * tests the fake's own behaviour with its defaults. Those tests cover data kept byte for byte, the
 * order of values, failures and actions tied to a chosen call, and the counts of calls and open
 * handles. The last tests put RegKey on top of the fake and use these counts to show which handles
 * it closes. Each test has its own registry, and the keys it opens must exist by seeding first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contract/registry_contract.h"
#include "fakes/fake_registry.h"
#include "platform/reg_key.h"

namespace vorlane {
namespace {

using fakes::FakeRegistry;
using namespace platform;

using contract::RegistryContract;

INSTANTIATE_TEST_SUITE_P(Fake, RegistryContract,
                         ::testing::Values(contract::RegistryContractParam{
                             "Fake",
                             [] {
                                 // As the 64-bit build under Wine, which the adapter runs as.
                                 auto registry = std::make_unique<FakeRegistry>();
                                 registry->SetOwnView(RegView::k64);
                                 // Without this the fake lists values in the order of writing, as
                                 // a test below relies on.
                                 registry->SetValuesSortedAsWine(true);
                                 return registry;
                             }}),
                         contract::RegistryContractName);

constexpr char kPath[] = "Software\\Fixture";

TEST(FakeRegistry, StringWithoutNulIsReadBackAsStored) {
    // Windows keeps such data as it is; Wine adds a NUL, so only the fake can show this case.
    FakeRegistry reg;
    reg.SeedValue(kHkeyLocalMachine, kPath, "Name", kRegSz, "abc");
    RegHandle key = 0;
    ASSERT_EQ(reg.OpenKey(kHkeyLocalMachine, kPath, key), kOk);
    std::uint32_t length = 0;
    // With no data buffer the call reports only the size. It is 3 for "abc", and would be 4 if a
    // NUL had been added.
    ASSERT_EQ(reg.QueryValue(key, "Name", nullptr, nullptr, &length), kOk);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(reg.CloseKey(key), kOk);
    // Seeded as "Name" and looked up as "name": value names ignore letter case.
    EXPECT_EQ(reg.ValueBytes(kHkeyLocalMachine, kPath, "name"), "abc");
}

TEST(FakeRegistry, ValuesEnumerateInTheOrderFirstWrittenAsWindowsGivesThem) {
    // Code that reads a key's values must not count on their names' order: Windows gives the
    // order of writing, Wine sorts. The fake follows Windows, so such code fails natively.
    FakeRegistry reg;
    for (const char* name : {"zeta", "Alpha", "mid", "beta"}) {
        reg.SeedString(kHkeyCurrentUser, kPath, name, "x");
    }
    RegHandle key = 0;
    ASSERT_EQ(reg.OpenKeyEx(kHkeyCurrentUser, kPath, kKeyAllAccess, key), kOk);
    // Collects value names by rising index until a call returns something other than kOk, which
    // ends the list.
    auto names = [&] {
        std::vector<std::string> out;
        for (std::uint32_t index = 0;; ++index) {
            char name[16] = {};
            // The length goes in as the buffer's size and comes out as the name's length without
            // its NUL, so it must be set again before each call.
            std::uint32_t length = sizeof name;
            if (reg.EnumValue(key, index, name, &length, nullptr, nullptr, nullptr) != kOk) {
                return out;
            }
            out.emplace_back(name, length);
        }
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"zeta", "Alpha", "mid", "beta"}));

    // A rewrite keeps the value's place, whatever the letter case; a value deleted and written
    // again comes last.
    const std::string data("y", 2);
    ASSERT_EQ(reg.SetValue(key, "ALPHA", kRegSz, reinterpret_cast<const std::uint8_t*>(data.data()),
                           2),
              kOk);
    ASSERT_EQ(reg.DeleteValue(key, "zeta"), kOk);
    ASSERT_EQ(reg.SetValue(key, "Zeta", kRegSz, reinterpret_cast<const std::uint8_t*>(data.data()),
                           2),
              kOk);
    // "ALPHA" wrote to the existing value, which keeps its first spelling, and "Zeta" moved from
    // first place to last.
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "mid", "beta", "Zeta"}));
    EXPECT_EQ(reg.CloseKey(key), kOk);
}

TEST(FakeRegistry, InjectedFailuresHitTheChosenCallsOnly) {
    FakeRegistry reg;
    reg.SeedKey(kHkeyCurrentUser, "Software\\A");
    reg.SeedKey(kHkeyCurrentUser, "Software\\B");
    RegHandle key = 0;
    ASSERT_EQ(reg.OpenKey(kHkeyCurrentUser, "Software", key), kOk);
    // Skipping one call and failing two means that call 1 succeeds, calls 2 and 3 fail, and call 4
    // succeeds again.
    reg.FailCall(FakeRegistry::Op::EnumKey, kErrorKeyDeleted, /*skip=*/1, /*times=*/2);

    char name[16] = "untouched";
    std::uint32_t length = sizeof name;
    EXPECT_EQ(reg.EnumKey(key, 0, name, &length), kOk);
    // The successful call replaced the length with that of the name, so the buffer's size is put
    // back.
    length = sizeof name;
    EXPECT_EQ(reg.EnumKey(key, 1, name, &length), kErrorKeyDeleted);
    EXPECT_EQ(std::string(name), "A") << "a failed call writes nothing";
    EXPECT_EQ(reg.EnumKey(key, 1, name, &length), kErrorKeyDeleted);
    EXPECT_EQ(reg.EnumKey(key, 1, name, &length), kOk);
    EXPECT_EQ(std::string(name), "B");
    // Failed calls are counted too.
    EXPECT_EQ(reg.Calls(FakeRegistry::Op::EnumKey), 4u);
    EXPECT_EQ(reg.Calls(FakeRegistry::Op::QueryValue), 0u);
    EXPECT_EQ(reg.CloseKey(key), kOk);
}

TEST(FakeRegistry, ActionRunsJustBeforeTheChosenCall) {
    FakeRegistry reg;
    reg.SeedString(kHkeyCurrentUser, kPath, "Value", "short");
    // The first query is skipped, so the value grows just before the second. This plays another
    // program changing a value between a size query and the read that follows.
    reg.BeforeCall(
        FakeRegistry::Op::QueryValue,
        [&reg] { reg.SeedString(kHkeyCurrentUser, kPath, "Value", "much longer"); },
        /*skip=*/1);
    RegHandle key = 0;
    ASSERT_EQ(reg.OpenKey(kHkeyCurrentUser, kPath, key), kOk);
    std::uint32_t length = 0;
    ASSERT_EQ(reg.QueryValue(key, "Value", nullptr, nullptr, &length), kOk);
    // Lengths count the NUL: "short" gives 5 + 1 = 6, and "much longer" gives 11 + 1 = 12 below.
    EXPECT_EQ(length, 6u);
    ASSERT_EQ(reg.QueryValue(key, "Value", nullptr, nullptr, &length), kOk);
    EXPECT_EQ(length, 12u);
    EXPECT_EQ(reg.CloseKey(key), kOk);
}

TEST(FakeRegistry, CountsOpenHandlesSoLeaksShow) {
    FakeRegistry reg;
    reg.SeedKey(kHkeyCurrentUser, kPath);
    EXPECT_EQ(reg.OpenHandles(), 0u);
    {
        RegKey key;
        ASSERT_EQ(RegKey::Open(reg, kHkeyCurrentUser, kPath, key), kOk);
        EXPECT_EQ(reg.OpenHandles(), 1u);
        // The move hands over the handle and leaves the source empty. One handle stays open, and
        // only one of the two destructors closes it.
        RegKey moved = std::move(key);
        EXPECT_FALSE(key);
        EXPECT_EQ(reg.OpenHandles(), 1u);
    }
    EXPECT_EQ(reg.OpenHandles(), 0u);
    EXPECT_EQ(reg.Calls(FakeRegistry::Op::CloseKey), 1u) << "closed once";
}

TEST(RegKey, NeverClosesWhatItDoesNotOwn) {
    FakeRegistry reg;
    reg.SeedKey(kHkeyCurrentUser, kPath);
    RegKey parent;
    ASSERT_EQ(RegKey::Open(reg, kHkeyCurrentUser, kPath, parent), kOk);
    {
        // The empty path hands back the parent itself; closing it here would close the parent.
        RegKey same;
        ASSERT_EQ(RegKey::Open(reg, parent.Get(), "", same), kOk);
        EXPECT_EQ(same.Get(), parent.Get());
        EXPECT_FALSE(same.Owns());
        // A predefined root is not opened by anyone, so the wrapper must not own it.
        RegKey root(reg, kHkeyCurrentUser);
        EXPECT_FALSE(root.Owns());
    }
    // Both inner wrappers are gone by now, and neither may have closed anything.
    EXPECT_EQ(reg.Calls(FakeRegistry::Op::CloseKey), 0u);
    std::uint32_t length = 0;
    // A missing value, rather than a bad handle, is the answer that shows the key is still usable.
    EXPECT_EQ(reg.QueryValue(parent.Get(), "x", nullptr, nullptr, &length), kErrorFileNotFound)
        << "the parent is still open";

    // Borrowed, so this handle is not closed when the wrapper goes, and its value only has to be
    // recognisable afterwards.
    RegKey failed = RegKey::Borrow(reg, 0x1234);
    EXPECT_EQ(RegKey::Open(reg, kHkeyCurrentUser, "Missing", failed), kErrorFileNotFound);
    EXPECT_EQ(failed.Get(), 0x1234u) << "a failed open leaves the owner as it was";

    // After the release the caller owns the handle: the wrapper is empty, the key still counts as
    // open, and it has to be closed by hand.
    const RegHandle raw = parent.Release();
    EXPECT_FALSE(parent);
    EXPECT_EQ(reg.OpenHandles(), 1u);
    EXPECT_EQ(reg.CloseKey(raw), kOk);
}

}  // namespace
}  // namespace vorlane
