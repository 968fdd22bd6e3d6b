// What every implementation of the registry port does, as Wine's advapi32 does it. The fake runs
// this suite natively and the Win32 adapter under Wine; each instantiates it with a factory.
// Every test works below its own fresh scratch keys, HKCU\Software\VorlaneTest\<unique> and the
// same below HKLM, and removes them afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace vorlane::contract {

struct RegistryContractParam {
    std::string name;
    std::function<std::unique_ptr<platform::Registry>()> make;
};

// Test listings name the implementation instead of dumping the bytes of the factory.
inline void PrintTo(const RegistryContractParam& param, std::ostream* out) {
    *out << param.name;
}

class RegistryContract : public ::testing::TestWithParam<RegistryContractParam> {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::Registry& reg() { return *registry_; }

    std::unique_ptr<platform::Registry> registry_;
    std::string scratchPath_;
    // Open with full access, below HKCU and HKLM.
    platform::RegHandle scratch_ = 0;
    platform::RegHandle machineScratch_ = 0;
};

std::string RegistryContractName(const ::testing::TestParamInfo<RegistryContractParam>& info);

// A unique scratch path below Software\VorlaneTest for the running test.
std::string ScratchKeyPath();

// Removes a key and everything below it through the port.
platform::Status DeleteTree(platform::Registry& registry, platform::RegHandle parent,
                            std::string_view path);

}  // namespace vorlane::contract
