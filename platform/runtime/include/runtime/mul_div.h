#pragma once
#include <cstdint>

namespace zam::runtime {

// number * numerator / denominator over a 64-bit product, rounded to the nearest whole number
// with halves away from zero. -1 when the denominator is 0 or the result does not fit 32 bits
// (so -1 is also an ordinary result; callers that care test the denominator first).
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator);

} // namespace zam::runtime
