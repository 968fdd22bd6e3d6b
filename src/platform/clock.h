// The current moment, and its texts in the user's formats (short date, long time).
#pragma once

#include <cstdint>
#include <string>

namespace vorlane::platform {

struct LocalTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;

    // The local date and time of day.
    virtual LocalTime Now() noexcept = 0;
    // The date in the user's short date format (GetDateFormatW, DATE_SHORTDATE), in UTF-8; the
    // empty text when it cannot be formatted (a month of 13, say).
    virtual std::string ShortDate(const LocalTime& t) noexcept = 0;
    // The time of day in the user's long time format (GetTimeFormatW, default flags), in UTF-8;
    // the empty text when it cannot be formatted.
    virtual std::string LongTime(const LocalTime& t) noexcept = 0;
};

}  // namespace vorlane::platform
