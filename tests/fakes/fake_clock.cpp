/*
 * Answers with the moment held in now_ and turns moments into text, either the test's own strings
 * or zero-padded digits with the day before the month.
 */
#include "fakes/fake_clock.h"

#include <cstdio>
#include <utility>

namespace vorlane::fakes {

FakeClock::FakeClock() {
    now_.year = 2026;
    now_.month = 12;
    now_.day = 15;
    now_.hour = 16;
    now_.minute = 4;
    now_.second = 5;
}

void FakeClock::SetTexts(std::optional<std::string> shortDate,
                         std::optional<std::string> longTime) {
    shortDate_ = std::move(shortDate);
    longTime_ = std::move(longTime);
}

// Like the platform, a moment that is no date gives no text.
std::string FakeClock::ShortDate(const platform::LocalTime& t) noexcept {
    if (shortDate_) {
        return *shortDate_;
    }
    // Checks each field's range, not the calendar: 31 February passes and gives a text, while
    // month 0 gives an empty one.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", unsigned{t.day}, unsigned{t.month},
                  unsigned{t.year});
    return text;
}

std::string FakeClock::LongTime(const platform::LocalTime& t) noexcept {
    if (longTime_) {
        return *longTime_;
    }
    // Second 60 is refused too, so 23:59:60 gives an empty text, while 00:00:00 is a time.
    if (t.hour > 23 || t.minute > 59 || t.second > 59) {
        return {};
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return text;
}

}  // namespace vorlane::fakes
