/*
 * Computes number * numerator / denominator with a 64-bit product, rounding halves away from zero;
 * -1 stands for a zero divisor and for a quotient outside 32 bits, though it can also be a genuine
 * result.
 */
#include "runtime/mul_div.h"

#include <limits>

namespace zam::runtime {

int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return -1;
    const int64_t product = static_cast<int64_t>(number) * numerator; // |product| <= 2^62
    const int64_t d = denominator;
    int64_t quotient = product / d;
    const int64_t remainder = product % d; // sign of the product, |remainder| < |d|
    const int64_t absRemainder = remainder < 0 ? -remainder : remainder;
    const int64_t absDenominator = d < 0 ? -d : d;
    // For -1 / 2 the quotient truncates to 0, which has lost its sign, so the signs of product and
    // divisor pick the step: 2 * 1 >= 2 gives -1.
    if (2 * absRemainder >= absDenominator) quotient += ((product < 0) != (d < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int32_t>::max() || quotient < std::numeric_limits<int32_t>::min()) return -1;
    return static_cast<int32_t>(quotient);
}

} // namespace zam::runtime
