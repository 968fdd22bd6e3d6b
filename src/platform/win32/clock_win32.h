// The clock port: the local time and the user's date and time formats.
#pragma once

#include "platform/clock.h"

namespace vorlane::platform {

class ClockWin32 : public Clock {
public:
    LocalTime Now() noexcept override;
    std::string ShortDate(const LocalTime& t) noexcept override;
    std::string LongTime(const LocalTime& t) noexcept override;
};

}  // namespace vorlane::platform
