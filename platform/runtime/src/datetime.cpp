/*
 * Converts between day numbers and calendar fields, and between these and text. Building a date
 * checks the fields, counts the days from 1970 and shifts them to the 1899 base; splitting undoes
 * the shift and takes the time of day from the fraction. Formatting and the month count work on
 * the split fields, while parsing passes its checked fields to the same builder, so one test
 * decides which dates both accept, years 100 to 9999.
 */
#include "runtime/datetime.h"

#include "runtime/error.h"
#include "runtime/numbers.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zam::runtime {
namespace {

// Days from 1970-01-01 of a civil date (proleptic Gregorian), and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it cannot shift the other months.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, from 0: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5
    // = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day count from 1 March of year 0 to
    // 1970-01-01, so that date gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // Division truncates toward zero, so negative counts are moved down first to land in the era
    // before.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
    // 146096 - 100 + 4 - 1 = 145999, which gives year 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March = 0; 10 and 11 are January and February, which go back to the next
    // calendar year below.
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr int64_t kEpochOffset = 25569; // 1970-01-01 as a day number from 1899-12-30

// The month must be 1 to 12, since it indexes the table. 1900 is no leap year (divisible by 100
// but not by 400), 2000 is.
int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<size_t>(month - 1)];
}

bool validDate(int year, int month, int day) {
    // The month test has to stand before daysInMonth, which would read outside its table for a
    // month such as 13.
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

constexpr std::array<const char*, 12> kMonths{"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kWeekdays{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

bool startsWithI(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Length of the run of one letter starting at i, whatever its case, so "Mm" counts as two. i must
// lie inside the text.
size_t runOf(std::string_view s, size_t i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    size_t n = 0;
    while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == c) ++n;
    return n;
}

} // namespace

DateTime makeDate(int year, int month, int day) {
    if (!validDate(year, month, day)) raise(err::InvalidProcedureCall);
    return DateTime{static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochOffset)};
}

DateTime makeDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) raise(err::InvalidProcedureCall);
    // The time as a fraction of a day: 06:00 is 21600 / 86400 = 0.25. On 29 December 1899, day -1,
    // the result below is -1.25.
    const double t = (hour * 3600 + minute * 60 + second) / 86400.0;
    const double d = makeDate(year, month, day).serial;
    // Before the base day the fraction still counts forward from midnight of that day.
    return DateTime{d < 0 ? d - t : d + t};
}

DateParts splitDate(DateTime date) {
    DateParts p;
    const double whole = std::trunc(date.serial);
    int64_t days = static_cast<int64_t>(whole);
    // The fraction's sign is dropped because the time counts forward before the base day too:
    // -1.25 is day -1 with 0.25 * 86400 = 21600 seconds, 06:00. Rounding to whole seconds absorbs
    // the inexact binary fraction.
    int64_t secs = std::llround(std::fabs(date.serial - whole) * 86400.0);
    if (secs >= 86400) { // rounding carried into the next day
        secs -= 86400;
        days += date.serial < 0 ? -1 : 1;
    }
    civilFromDays(days - kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(secs / 3600);
    p.minute = static_cast<int>(secs / 60 % 60);
    p.second = static_cast<int>(secs % 60);
    // Adding 7 keeps the remainder positive for days before 1970. Day number 0 is -25569 from
    // 1970, remainder -5, so (-5 + 7 + 4) % 7 = 6 and the weekday is 7, Saturday.
    const int64_t wd = ((days - kEpochOffset) % 7 + 7 + 4) % 7; // 1970-01-01 was a Thursday
    p.weekday = static_cast<int>(wd) + 1;
    return p;
}

DateTime now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return makeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

DateTime today() { return DateTime{std::trunc(now().serial)}; }

int64_t wholeDayNumber(DateTime date) { return static_cast<int64_t>(roundHalfEven(date.serial)); }

int64_t monthsBetween(DateTime from, DateTime to) {
    const DateParts a = splitDate(from), b = splitDate(to);
    // Days of the month play no part: 31 January to 1 February is 1, and 1 to 31 January is 0.
    return (static_cast<int64_t>(b.year) - a.year) * 12 + (b.month - a.month);
}

std::string formatDate(DateTime date, std::string_view pattern) {
    const DateParts p = splitDate(date);
    std::string out;
    // Set by an hour and cleared by the other field letters, but kept over literals, so the colon
    // in "hh:mm" does not hide the hour. In "hh:mm mm" the second "mm" is the month again.
    bool afterHour = false; // "m" right after an hour means minutes
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"') {
            const size_t end = pattern.find('"', i + 1);
            // Without a closing quote, the rest of the pattern is copied.
            const size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < pattern.size()) out += pattern[i + 1];
            // A backslash at the very end adds nothing, and the index passes the end, which stops
            // the loop.
            i += 2;
            continue;
        }
        if (startsWithI(pattern.substr(i), "am/pm")) {
            const bool upper = std::isupper(static_cast<unsigned char>(c));
            out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (startsWithI(pattern.substr(i), "a/p")) {
            const bool upper = std::isupper(static_cast<unsigned char>(c));
            out += p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
            continue;
        }
        // Pattern letters are consumed as a whole run; n stays 0 for other characters, which the
        // default case copies singly.
        const size_t n = (lc == 'd' || lc == 'm' || lc == 'y' || lc == 'h' || lc == 'n' || lc == 's') ? runOf(pattern, i) : 0;
        switch (lc) {
        case 'd':
            if (n == 1) out += std::to_string(p.day);
            else if (n == 2) out += twoDigits(p.day);
            else if (n == 3) out += std::string(kWeekdays[static_cast<size_t>(p.weekday - 1)]).substr(0, 3);
            else out += kWeekdays[static_cast<size_t>(p.weekday - 1)];
            afterHour = false;
            break;
        case 'm':
            // Three or more letters give a month name even after an hour.
            if (afterHour && n <= 2) out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            else if (n == 1) out += std::to_string(p.month);
            else if (n == 2) out += twoDigits(p.month);
            else if (n == 3) out += std::string(kMonths[static_cast<size_t>(p.month - 1)]).substr(0, 3);
            else out += kMonths[static_cast<size_t>(p.month - 1)];
            afterHour = false;
            break;
        case 'y':
            if (n <= 2) out += twoDigits(p.year % 100);
            else out += std::to_string(p.year);
            afterHour = false;
            break;
        case 'h':
            out += n == 1 ? std::to_string(p.hour) : twoDigits(p.hour);
            afterHour = true;
            break;
        case 'n':
            out += n == 1 ? std::to_string(p.minute) : twoDigits(p.minute);
            afterHour = false;
            break;
        case 's':
            out += n == 1 ? std::to_string(p.second) : twoDigits(p.second);
            afterHour = false;
            break;
        default:
            out += c;
            i += 1;
            continue;
        }
        i += n;
    }
    return out;
}

std::optional<DateTime> parseDate(std::string_view text) {
    int a = 0, b = 0, c = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    int used = 0;
    const std::string t(text);
    // %n is not counted in the result, so 5 means three numbers and two separators; used then
    // marks where the time may begin.
    if (std::sscanf(t.c_str(), "%d%c%d%c%d%n", &a, &sep1, &b, &sep2, &c, &used) != 5 || sep1 != sep2) return std::nullopt;
    int year, month, day;
    // A first separator at index 4 means the year leads: "2024-03-05" is read as year, month, day,
    // and "03/05/2024" as month, day, year.
    if ((sep1 == '-' || sep1 == '/') && t.find_first_of("-/") == 4) year = a, month = b, day = c;
    else if (sep1 == '/') month = a, day = b, year = c;
    else return std::nullopt;
    std::string_view rest = std::string_view(t).substr(static_cast<size_t>(used));
    if (!rest.empty()) {
        if (rest[0] != ' ' && rest[0] != 'T') return std::nullopt;
        const std::string r(rest.substr(1));
        int end = 0;
        // The scan must end at the end of the text, so trailing characters are refused, as is a
        // blank or "T" with no time after it.
        if (std::sscanf(r.c_str(), "%2d:%2d:%2d%n", &h, &mi, &s, &end) == 3 && static_cast<size_t>(end) == r.size()) {
        } else if (s = 0, std::sscanf(r.c_str(), "%2d:%2d%n", &h, &mi, &end) == 2 && static_cast<size_t>(end) == r.size()) {
        } else {
            return std::nullopt;
        }
    }
    // Checked here because makeDateTime would raise an error for such fields, where this function
    // promises nullopt.
    if (!validDate(year, month, day) || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    return makeDateTime(year, month, day, h, mi, s);
}

} // namespace zam::runtime
