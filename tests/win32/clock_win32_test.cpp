/*
 * Checks the clock against GetLocalTime, then its date and time texts against a fixed moment, so
 * those expectations depend on the locale and not on the current time.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/clock_win32.h"

namespace vorlane::platform {
namespace {

TEST(ClockWin32, NowIsTheLocalTimeAndFormatsFollowTheUserLocale) {
    ClockWin32 clock;
    SYSTEMTIME before;
    GetLocalTime(&before);
    const LocalTime now = clock.Now();
    EXPECT_EQ(now.year, before.wYear);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);

    // The test run's locale is English (United States): month/day/year and a 12-hour clock.
    LocalTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 5;
    t.hour = 16;
    t.minute = 4;
    t.second = 5;
    EXPECT_EQ(clock.ShortDate(t), "12/5/2026");
    EXPECT_EQ(clock.LongTime(t), "4:04:05 PM");

    // Each bad time changes one field of a valid one: month 13 empties the date, hour 24 the time.
    LocalTime bad = t;
    bad.month = 13;
    EXPECT_EQ(clock.ShortDate(bad), "");
    bad = t;
    bad.hour = 24;
    EXPECT_EQ(clock.LongTime(bad), "");
}

}  // namespace
}  // namespace vorlane::platform
