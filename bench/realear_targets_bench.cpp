// Targets: both ears of a full audiogram (13 frequencies) for each of the six fitting rules
// through the rule function, against a plain loop that applies the same formula and constants
// to the same thresholds. Report the ratio of the two.
#include "realear/targets.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

namespace {

using zam::realear::TargetLevels;

std::array<TargetLevels, 2> audiogram() {
    std::array<TargetLevels, 2> ears{};
    const std::array<float, 14> right{20, 25, 35, 40, 45, 50, 60, 65, 70, 75, 80, 0, 85, 90};
    const std::array<float, 14> left{15, 20, 30, 30, 40, 55, 65, 70, 75, 80, 85, 0, 90, 95};
    for (size_t i = 0; i < 14; ++i) {
        if (i == 11) continue; // 10000 Hz: no row
        ears[0][i] = right[i];
        ears[1][i] = left[i];
    }
    return ears;
}

void BM_RuleFunction(benchmark::State& state) {
    const auto ears = audiogram();
    for (auto _ : state)
        for (int rule = 1; rule <= 6; ++rule)
            for (const auto& ear : ears) benchmark::DoNotOptimize(zam::realear::targetGains(ear, rule));
}
BENCHMARK(BM_RuleFunction);

// The same formula, constants laid out by hand, no gaps to bridge (the audiogram has none).
void BM_PlainLoop(benchmark::State& state) {
    const auto ears = audiogram();
    std::array<std::array<float, 14>, 6> mult{}, off{};
    for (int r = 1; r <= 6; ++r) {
        const auto rule = zam::realear::targetRule(r);
        mult[static_cast<size_t>(r - 1)] = rule.multipliers;
        off[static_cast<size_t>(r - 1)] = rule.offsets;
    }
    for (auto _ : state)
        for (int rule = 1; rule <= 6; ++rule)
            for (const auto& ear : ears) {
                TargetLevels out{};
                const auto& m = mult[static_cast<size_t>(rule - 1)];
                const auto& o = off[static_cast<size_t>(rule - 1)];
                float x = 0;
                int row = -1;
                if (rule == 1) {
                    const float s = *ear[2] + *ear[4] + *ear[6];
                    x = s <= 180 ? 0.05f * s : 9.0f + 0.116f * (s - 180);
                    if (*ear[6] >= 95) row = std::min(5, static_cast<int>((*ear[6] - 95) / 5));
                }
                for (size_t i = 0; i < 14; ++i) {
                    if (!ear[i]) continue;
                    const float t = *ear[i];
                    float g = rule == 1 ? m[i] * t + x + o[i]
                            : rule == 2 ? m[i] * t + o[i]
                                        : m[i] * std::nearbyint(t) + o[i];
                    if (row >= 0) g += zam::realear::nalProfoundCorrection[static_cast<size_t>(row)][i];
                    out[i] = g < 0 ? 0.0f : g;
                }
                benchmark::DoNotOptimize(out);
            }
}
BENCHMARK(BM_PlainLoop);

} // namespace
