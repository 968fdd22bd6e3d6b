/*
 * Runs the shared ini contract against the fake ini port, which here works on the same fake files
 * that the contract sees. A separate test uses a fake with no files behind it to check injected
 * read failures and the read count.
 */
#include <gtest/gtest.h>

#include "contract/ini_contract.h"
#include "fakes/fake_ini.h"

namespace vorlane::contract {
namespace {

class FakeIniWorld : public IniWorld {
public:
    FakeIniWorld() { files_.AddFolder(root_); }
    platform::Ini& ini() override { return ini_; }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return root_; }

private:
    fakes::FakeFiles files_;
    // Built from files_, so files_ must stay declared above it to be constructed first and
    // destroyed last.
    fakes::FakeIni ini_{files_};
    std::string root_ = "C:\\Scratch\\ini";
};

INSTANTIATE_TEST_SUITE_P(Fake, IniContract,
                         ::testing::Values(IniWorldMaker{
                             "Fake", [] { return std::make_unique<FakeIniWorld>(); }}),
                         IniWorldName());

}  // namespace
}  // namespace vorlane::contract

namespace vorlane::fakes {
namespace {

using namespace vorlane::platform;

TEST(FakeIni, InjectedReadFailureLeavesTheValueAndCountsTheRead) {
    FakeIni ini;
    ini.SetText("C:\\p.ini", "[S]\r\nk=v\r\n");
    ini.FailReads(kErrorAccessDenied);
    std::string value = "untouched";
    EXPECT_EQ(ini.ReadString("C:\\p.ini", "S", "k", "", 500, value), kErrorAccessDenied);
    EXPECT_EQ(value, "untouched");
    ini.FailReads(kOk);
    EXPECT_EQ(ini.ReadString("C:\\p.ini", "S", "k", "", 500, value), kOk);
    EXPECT_EQ(value, "v");
    // The failed read counts as well as the good one.
    EXPECT_EQ(ini.reads(), 2);
    // The section is written "[S]" and asked for as "s", so letter case must not matter.
    EXPECT_EQ(ini.Keys("C:\\p.ini", "s"), std::vector<std::string>{"k"});
}

}  // namespace
}  // namespace vorlane::fakes
