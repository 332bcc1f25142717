/*
 * Runs MulDiv over a table of inputs and expected results: rounding in each combination of signs,
 * products beyond 32 bits, quotients just inside and just outside the range, and zero divisors.
 */
#include "runtime/mul_div.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace rt = zam::runtime;

namespace {

struct MulDivCase {
    int32_t number, numerator, denominator, result;
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(MulDiv, RoundsHalvesAwayFromZeroOverA64BitProduct) {
    // For 2700 * 5 / 26 the quotient is 519 with remainder 6, and 2 * 6 < 26 leaves it there; 8 /
    // 3 gives 2 with remainder 2, and 2 * 2 >= 3 lifts it to 3.
    const MulDivCase cases[] = {
        {2700, 5, 26, 519},           // 519.23
        {2700, 13, 26, 1350},         // exact
        {3, 1, 2, 2},                 // 1.5 away from zero, not to even
        {5, 1, 2, 3},                 // 2.5 -> 3
        {-3, 1, 2, -2},               // -1.5 -> -2
        {3, -1, 2, -2},
        {3, 1, -2, -2},
        {-3, -1, -2, -2},             // 3 / -2
        {-3, -1, 2, 2},
        {7, 1, 3, 2},                 // 2.33
        {8, 1, 3, 3},                 // 2.67
        {kMax, kMax, kMax, kMax},     // the product needs 62 bits
        {kMin, kMin, kMin, kMin},
        {kMin, -1, -1, kMin},
        {65536, 65536, 2, -1},        // 2^31: one past the range
        {kMin, -1, 1, -1},            // 2^31 again
        {65536, 32768, 1, -1},        // 2^31 from a positive product
        {-65536, 32768, 1, kMin},     // -2^31 fits
        {100, 200, 0, -1},            // no divisor
        {0, 0, 0, -1},
        {0, 5, 7, 0},
    };
    // The rows share one test, so the message prints the three inputs to show which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(rt::MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

} // namespace
