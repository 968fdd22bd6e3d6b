#include "platform/win32/clock_win32.h"

#include <windows.h>

#include <new>
#include <string>

#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

SYSTEMTIME ToSystemTime(const LocalTime& t) noexcept {
    SYSTEMTIME st{};
    st.wYear = t.year;
    st.wMonth = t.month;
    st.wDay = t.day;
    st.wHour = t.hour;
    st.wMinute = t.minute;
    st.wSecond = t.second;
    return st;
}

// Both format calls take the same shape: ask for the length, then format into a buffer of it.
// The text comes out as UTF-8, whatever the user's format holds (an era name, a month in its
// own script).
template <typename FormatCall>
std::string Format(FormatCall format) noexcept {
    const int needed = format(nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    try {
        std::wstring text(static_cast<std::size_t>(needed), L'\0');
        const int written = format(text.data(), needed);
        if (written <= 0) {
            return {};
        }
        text.resize(static_cast<std::size_t>(written - 1));  // less the NUL
        return Narrow(text);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

LocalTime ClockWin32::Now() noexcept {
    SYSTEMTIME st;
    GetLocalTime(&st);
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    return t;
}

std::string ClockWin32::ShortDate(const LocalTime& t) noexcept {
    const SYSTEMTIME st = ToSystemTime(t);
    return Format([&st](wchar_t* buffer, int size) {
        return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, size);
    });
}

std::string ClockWin32::LongTime(const LocalTime& t) noexcept {
    const SYSTEMTIME st = ToSystemTime(t);
    return Format([&st](wchar_t* buffer, int size) {
        return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer, size);
    });
}

}  // namespace vorlane::platform
