/*
 * Tests number and date text written in one fixed form. Numbers carry at most 15 significant
 * digits, a point with no zero before it, and an exponent for very large or small values. A table
 * pins down chosen values, then a wider sweep compares the function with a reference built in the
 * test. The last test reads ISO and month-first dates into day serials and writes serials back as
 * ISO text.
 */
#include "runtime/invariant.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <string>
#include <vector>
#include <utility>

namespace rt = zam::runtime;

class InvariantNumberText : public ::testing::TestWithParam<std::pair<double, const char*>> {};

// Whole numbers, the shortest-digits path, its layouts, and the values that need the
// rounding path (more than 15 digits, subnormals).
TEST_P(InvariantNumberText, WritesFifteenDigitsWithPointAndExponentRules) {
    EXPECT_EQ(rt::invariantNumberText(GetParam().first), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Values, InvariantNumberText,
    ::testing::Values(std::pair{0.0, "0"}, std::pair{-0.0, "0"}, std::pair{110.0, "110"}, std::pair{-3.0, "-3"},
                      std::pair{0.5, ".5"}, std::pair{-0.125, "-.125"}, std::pair{80.25, "80.25"},
                      std::pair{0.0001, ".0001"}, std::pair{0.00001, "1E-05"}, std::pair{1.5e-7, "1.5E-07"},
                      std::pair{999999999999999.0, "999999999999999"}, std::pair{1e15, "1E+15"},
                      std::pair{1.5e20, "1.5E+20"}, std::pair{1e300, "1E+300"}, std::pair{0.1 + 0.2, ".3"},
                      std::pair{1.0 / 3.0, ".333333333333333"}, std::pair{123456789012.3456, "123456789012.346"},
                      std::pair{DBL_TRUE_MIN, "4.94065645841247E-324"}, std::pair{0.00012345, ".00012345"},
                      std::pair{-65.5, "-65.5"}, std::pair{12345678901234.5, "12345678901234.5"},
                      std::pair{123456789012345.6, "123456789012346"}, std::pair{0.000123456789012345678, ".000123456789012346"}));

// Decimals of a few places take a short way; each must give the text of the general one, which
// the test rebuilds from the shortest digits and the %.15G rules.
TEST(InvariantNumberTextShortDecimals, MatchTheGeneralForm) {
    // The reference: general format with precision 15, then the leading zero dropped and the
    // exponent letter raised, so -0.125 becomes -.125.
    const auto general = [](double v) {
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
        std::string g(buf, end), out;
        const bool negative = g[0] == '-';
        // The flag counts as 0 or 1 here, skipping just the minus sign. The view points into g,
        // which must stay unchanged until out is filled.
        const std::string_view digits = std::string_view(g).substr(negative);
        if (negative) out += '-';
        out += digits.substr(digits.starts_with("0.") ? 1 : 0);
        for (char& c : out)
            if (c == 'e') c = 'E';
        return out;
    };
    std::vector<double> values;
    // The scales put the same digits on both sides of the exponent limit: 99 / 1e4 is .0099, but
    // 99 / 1e7 is 9.9E-06.
    for (int64_t m : {1, 5, 9, 12, 25, 99, 101, 125, 999, 1001, 12345, 99999, 123456, 999999, 1000001, 876543210})
        for (double scale : {10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7})
            for (double sign : {1.0, -1.0}) values.push_back(sign * static_cast<double>(m) / scale);
    for (int i = 0; i < 20000; ++i) values.push_back(80.25 + i * 0.5 + i * 0.001); // sums that drift off the decimals
    for (double v : {0.1 + 0.2, 1e-4, 1.5e-4, 0.99999, 999999999.5, 1e9 - 0.5, 1e9 + 0.5, 123456.0000001})
        values.push_back(v);
    for (double v : values) EXPECT_EQ(rt::invariantNumberText(v), general(v)) << v;
}

TEST(ReadDateText, ReadsIsoAndTheRegionalFormWithTwelveHourClock) {
    EXPECT_EQ(rt::readDateText("2024-03-15")->serial, 45366.0);
    EXPECT_EQ(rt::readDateText("2024-03-15T18:00:00")->serial, 45366.75);
    EXPECT_EQ(rt::readDateText("3/15/2024 6:00:00 PM")->serial, 45366.75);
    // On the twelve-hour clock 12 AM is hour 0 and 12 PM is noon, half a day. An hour of 13 with
    // PM is refused, and so is a PM with no time before it.
    EXPECT_EQ(rt::readDateText("3/15/2024 12:00 AM")->serial, 45366.0);
    EXPECT_EQ(rt::readDateText("3/15/2024 12:00 PM")->serial, 45366.5);
    EXPECT_FALSE(rt::readDateText("3/15/2024 13:00 PM"));
    EXPECT_FALSE(rt::readDateText("3/15/2024 PM"));
    EXPECT_FALSE(rt::readDateText("no date"));
    EXPECT_EQ(rt::isoDateText(rt::DateTime{45366.75}), "2024-03-15T18:00:00");
    // A serial with no fraction is written without a time part.
    EXPECT_EQ(rt::isoDateText(rt::DateTime{45366.0}), "2024-03-15");
}
