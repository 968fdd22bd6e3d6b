// The per-user settings store in memory. Names match without regard to case, as registry key
// and value names do.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace vorlane::fakes {

class FakeSettings : public platform::Settings {
public:
    // A value that is there but no text (as a DWORD would be): Get gives the fallback.
    void SetNonText(std::string_view application, std::string_view section, std::string_view key);
    // Every later save fails with `status`; kOk ends that.
    void FailSaves(platform::Status status) { saveFailure_ = status; }
    // The stored text, or nothing.
    std::optional<std::string> Stored(std::string_view application, std::string_view section,
                                      std::string_view key) const;

    std::string Get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) noexcept override;
    platform::Status Save(std::string_view application, std::string_view section,
                          std::string_view key, std::string_view value) noexcept override;

private:
    struct Value {
        bool text = true;
        std::string data;
    };
    // Empty when the names are not ones the store takes.
    static std::string Key(std::string_view application, std::string_view section,
                           std::string_view key);

    std::map<std::string, Value> values_;
    platform::Status saveFailure_ = platform::kOk;
};

}  // namespace vorlane::fakes
