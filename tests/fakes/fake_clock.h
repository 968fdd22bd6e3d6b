// A clock that shows the time a test sets. Its formats are fixed: "15/12/2026" for the short
// date and "16:04:05" for the long time, unless the test gives texts of its own.
#pragma once

#include <optional>
#include <string>

#include "platform/clock.h"

namespace vorlane::fakes {

class FakeClock : public platform::Clock {
public:
    // 15 December 2026, 16:04:05.
    FakeClock();

    void Set(const platform::LocalTime& t) { now_ = t; }
    // Texts to give whatever the moment, as a user's own formats would; nothing returns to
    // the fixed formats.
    void SetTexts(std::optional<std::string> shortDate, std::optional<std::string> longTime);

    platform::LocalTime Now() noexcept override { return now_; }
    std::string ShortDate(const platform::LocalTime& t) noexcept override;
    std::string LongTime(const platform::LocalTime& t) noexcept override;

private:
    platform::LocalTime now_;
    std::optional<std::string> shortDate_;
    std::optional<std::string> longTime_;
};

}  // namespace vorlane::fakes
