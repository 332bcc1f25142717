#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates as the run time keeps them: a day number counted from 30 December 1899, its fraction
// the time of day. Day number 0 with no time is the empty date.
namespace zam::runtime {

struct DateTime {
    double serial = 0;

    friend bool operator==(DateTime, DateTime) = default;
};

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
    int weekday = 7; // 1 = Sunday .. 7 = Saturday
};

// Raises Invalid procedure call (5) for a month outside 1..12 or a day outside the month.
DateTime makeDate(int year, int month, int day);
DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second);
DateParts splitDate(DateTime date);

DateTime now();   // local time
DateTime today(); // local date, no time

// The date's whole day number, rounded half to even (so midday rounds to even days).
int64_t wholeDayNumber(DateTime date);

// Month boundaries from `from` to `to` (negative when `to` is earlier).
int64_t monthsBetween(DateTime from, DateTime to);

// Formats with the run time's date and time pattern letters:
//   d dd ddd dddd  day, day with zero, short and long weekday name
//   m mm mmm mmmm  month, with zero, short and long name (minutes right after h or hh)
//   yy yyyy        year;  h hh  hour;  n nn  minute;  s ss  second;  AM/PM am/pm A/P a/p
// Other characters are copied; "quoted" text and characters after "\" are copied as they
// stand. Names are English whatever the locale; "/" and ":" are written as they stand.
std::string formatDate(DateTime date, std::string_view pattern);

// Reads "yyyy-mm-dd", "yyyy/mm/dd" or "mm/dd/yyyy", each optionally followed by a blank or
// "T" and "hh:mm" or "hh:mm:ss"; nullopt for anything else or an impossible date.
std::optional<DateTime> parseDate(std::string_view text);

} // namespace zam::runtime
