#pragma once
// The figures the benchmarks report from their samples.
#include <algorithm>
#include <chrono>
#include <vector>

namespace zam::bench {

inline double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The middle sample (of an even count the upper of the two middle ones); 0 for none.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace zam::bench
