/*
 * Runs the shared settings contract against the fake settings store, with a new world from each
 * call of the factory.
 */
#include <gtest/gtest.h>

#include "contract/settings_contract.h"
#include "fakes/fake_settings.h"

namespace vorlane::contract {
namespace {

class FakeSettingsWorld : public SettingsWorld {
public:
    platform::Settings& settings() override { return settings_; }
    const std::string& application() const override { return application_; }
    // The contract names only a section and a key, so the world adds the application name that it
    // also reports through application().
    void SetNonText(std::string_view section, std::string_view key) override {
        settings_.SetNonText(application_, section, key);
    }

private:
    fakes::FakeSettings settings_;
    std::string application_ = "VorlaneContract";
};

INSTANTIATE_TEST_SUITE_P(Fake, SettingsContract,
                         ::testing::Values(SettingsWorldMaker{
                             "Fake", [] { return std::make_unique<FakeSettingsWorld>(); }}),
                         SettingsWorldName());

}  // namespace
}  // namespace vorlane::contract
