#include "runtime/invariant.h"

#include <gtest/gtest.h>

#include <cfloat>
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

TEST(ReadDateText, ReadsIsoAndTheRegionalFormWithTwelveHourClock) {
    EXPECT_EQ(rt::readDateText("2024-03-15")->serial, 45366.0);
    EXPECT_EQ(rt::readDateText("2024-03-15T18:00:00")->serial, 45366.75);
    EXPECT_EQ(rt::readDateText("3/15/2024 6:00:00 PM")->serial, 45366.75);
    EXPECT_EQ(rt::readDateText("3/15/2024 12:00 AM")->serial, 45366.0);
    EXPECT_EQ(rt::readDateText("3/15/2024 12:00 PM")->serial, 45366.5);
    EXPECT_FALSE(rt::readDateText("3/15/2024 13:00 PM"));
    EXPECT_FALSE(rt::readDateText("3/15/2024 PM"));
    EXPECT_FALSE(rt::readDateText("no date"));
    EXPECT_EQ(rt::isoDateText(rt::DateTime{45366.75}), "2024-03-15T18:00:00");
    EXPECT_EQ(rt::isoDateText(rt::DateTime{45366.0}), "2024-03-15");
}
