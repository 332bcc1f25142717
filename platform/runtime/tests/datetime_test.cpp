/*
 * Tests the date functions, whose values are day serials: the whole part counts days from 30
 * December 1899 and the fraction is the time of day. Dates are built from their parts, split
 * again, formatted by pattern, compared by month and parsed from text. Bad parts given to makeDate
 * raise an error, while bad text given to parseDate comes back as an empty result.
 */
#include "runtime/datetime.h"
#include "runtime/error.h"

#include <gtest/gtest.h>

#include <ostream>

namespace rt = zam::runtime;

namespace {

TEST(DaySerials, MatchTheRunTimeCalendar) {
    EXPECT_EQ(rt::makeDate(1899, 12, 30).serial, 0);
    EXPECT_EQ(rt::makeDate(1900, 1, 1).serial, 2);
    EXPECT_EQ(rt::makeDate(2003, 2, 14).serial, 37666);
    EXPECT_EQ(rt::makeDate(1899, 12, 29).serial, -1);
    // 18:00 is 18 / 24 = 0.75 of a day.
    EXPECT_DOUBLE_EQ(rt::makeDateTime(2003, 2, 14, 18, 0, 0).serial, 37666.75);
    // Before the base day the time still counts from midnight: -1.25 is 29 Dec 1899, 06:00.
    const auto p = rt::splitDate(rt::DateTime{-1.25});
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    // 2003 is no leap year; the day must not roll over into 1 March.
    EXPECT_THROW(rt::makeDate(2003, 2, 29), rt::Error);
    EXPECT_THROW(rt::makeDate(2003, 13, 1), rt::Error);
    EXPECT_NO_THROW(rt::makeDate(2004, 2, 29));
}

struct Pattern {
    const char* pattern;
    const char* text;
};
// GoogleTest finds this by argument type and names a failing case by its pattern instead of
// dumping the struct's bytes.
void PrintTo(const Pattern& c, std::ostream* os) { *os << c.pattern; }
class DateFormats : public ::testing::TestWithParam<Pattern> {};

TEST_P(DateFormats, FormatsFourteenFebruary2003) {
    const auto d = rt::makeDateTime(2003, 2, 14, 9, 5, 7);
    EXPECT_EQ(rt::formatDate(d, GetParam().pattern), GetParam().text);
}

// "mm" depends on its place: after the hours in "hh:mm" it is the minutes, 05, elsewhere the
// month, 02, while "nn" gives minutes. Quoted text, a character after a backslash and the T
// between date and time are copied as they stand.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateFormats,
    ::testing::Values(Pattern{"yyyy/mm/dd", "2003/02/14"}, Pattern{"hh:mm", "09:05"}, Pattern{"mmm dd yyyy", "Feb 14 2003"},
                      Pattern{"dd mmm yyyy", "14 Feb 2003"}, Pattern{"yyyy mmm dd", "2003 Feb 14"},
                      Pattern{"mm/dd/yyyy", "02/14/2003"}, Pattern{"dd/mm/yyyy", "14/02/2003"},
                      Pattern{"mmm/dd/yyyy", "Feb/14/2003"}, Pattern{"d/m/yy", "14/2/03"},
                      Pattern{"dddd, mmmm d", "Friday, February 14"}, Pattern{"hh:nn:ss AM/PM", "09:05:07 AM"},
                      Pattern{"h:mm", "9:05"}, Pattern{"yyyy-mm-ddThh:nn:ss", "2003-02-14T09:05:07"},
                      Pattern{"\"at\" hh\\h", "at 09h"}));

TEST(MonthsBetween, CountsMonthBoundaries) {
    EXPECT_EQ(rt::monthsBetween(rt::makeDate(2003, 1, 31), rt::makeDate(2003, 2, 1)), 1);
    EXPECT_EQ(rt::monthsBetween(rt::makeDate(2003, 2, 1), rt::makeDate(2003, 2, 28)), 0);
    // Days are ignored: (2004 - 2002) * 12 + 2 - 12 = 14. Swapping the arguments only flips the
    // sign.
    EXPECT_EQ(rt::monthsBetween(rt::makeDate(2002, 12, 15), rt::makeDate(2004, 2, 1)), 14);
    EXPECT_EQ(rt::monthsBetween(rt::makeDate(2004, 2, 1), rt::makeDate(2002, 12, 15)), -14);
    EXPECT_EQ(rt::wholeDayNumber(rt::DateTime{0.4}), 0);
    EXPECT_EQ(rt::wholeDayNumber(rt::DateTime{2.5}), 2);
}

TEST(ParseDate, AcceptsTheStoredForms) {
    EXPECT_EQ(rt::parseDate("2003-02-14"), rt::makeDate(2003, 2, 14));
    EXPECT_EQ(rt::parseDate("2003/02/14"), rt::makeDate(2003, 2, 14));
    // With slashes and the year last, the month comes first.
    EXPECT_EQ(rt::parseDate("02/14/2003"), rt::makeDate(2003, 2, 14));
    EXPECT_EQ(rt::parseDate("2003-02-14T09:05:07"), rt::makeDateTime(2003, 2, 14, 9, 5, 7));
    EXPECT_EQ(rt::parseDate("2003-02-14 09:05"), rt::makeDateTime(2003, 2, 14, 9, 5, 0));
    // A well-formed text still fails when the calendar has no such day; trailing characters and an
    // hour of 25 fail as well.
    EXPECT_FALSE(rt::parseDate("2003-02-30"));
    EXPECT_FALSE(rt::parseDate("2003-02-14x"));
    EXPECT_FALSE(rt::parseDate("14.02.2003"));
    EXPECT_FALSE(rt::parseDate(""));
    EXPECT_FALSE(rt::parseDate("2003-02-14 25:00"));
}

} // namespace
