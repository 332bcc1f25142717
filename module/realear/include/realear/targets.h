#pragma once
#include "audiogram/data_grids.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Insertion-gain targets from an ear's air-conduction thresholds by one of six fitting rules:
// the rule tables, the computation as a pure function, and its writing into the target column
// of the ear's data grid.
namespace zam::realear {

inline constexpr int kTargetPoints = 14;

// 125 .. 16000 Hz with 10000 Hz as number 12 (index 11), which no grid row holds.
extern const std::array<int32_t, kTargetPoints> targetFrequencies;

namespace rule {
inline constexpr int32_t None = 0; // no target created yet
inline constexpr int32_t NalRp = 1;
inline constexpr int32_t Pogo = 2;
inline constexpr int32_t Berger = 3;
inline constexpr int32_t OneThird = 4;
inline constexpr int32_t TwoThirds = 5;
inline constexpr int32_t OneHalf = 6;
} // namespace rule

struct TargetRule {
    int16_t pointCount = kTargetPoints;
    std::array<int32_t, kTargetPoints> frequencies{};
    std::array<float, kTargetPoints> multipliers{};
    std::array<float, kTargetPoints> offsets{};
};
// The record of a rule code 1 to 6; any other code raises Invalid procedure call.
TargetRule targetRule(int32_t code);

// The NAL-RP correction for profound losses: one row per 2000 Hz threshold of 95, 100, 105,
// 110, 115 and 120 dB, one column per target frequency.
extern const std::array<std::array<float, kTargetPoints>, 6> nalProfoundCorrection;
// The row of a 2000 Hz threshold: that of the highest row threshold not above it (at most the
// 120 dB row); none below 95 dB.
std::optional<int> nalProfoundRow(float h2000);

// Thresholds (or gains) per target frequency, index 0 for 125 Hz; none where there is none.
using TargetLevels = std::array<std::optional<float>, kTargetPoints>;

// The gains of a rule (1 to 6) for the thresholds given: one per threshold, never below 0.
// Gaps between thresholds are bridged only for the NAL-RP sum and its profound test; 10000 Hz
// never has a threshold.
TargetLevels targetGains(const TargetLevels& thresholds, int32_t rule);

// The names of the rule codes 1 to 6: in the rule list ("NAL-RP", "POGO", "BERGER",
// "ONETHIRD", "TWOTHIRD", "ONEHALF"; list item i has the code i + 1) and in the grid's header
// ("NAL-RP", "POGO", "Berger", "1/3", "2/3", "1/2").
extern const std::array<const char*, 6> ruleListNames;
std::string ruleHeaderName(int32_t code);

// The rule code of the last target computed for each ear, for the sends; 0 until then. One
// object, alive for the run.
struct TargetRuleRecord {
    uint8_t rightTargetRule = 0;
    uint8_t leftTargetRule = 0;
};
extern TargetRuleRecord targetRuleRecord;

// Writes the target of `ear` (0 right, any other left) by `rule` into column 6 of the ear's grid
// and the rule's name into its header, marks the audiogram as modified, and records the rule
// for the ear. When a target was created below 12000 Hz, `drawTarget` gets the ear flag (0 or
// 1); otherwise "Unable to create a target. ..." shows. Reports "CreatingTargetCurveERR: ";
// a threshold that is not a number writes nothing.
void CreatingTargetCurve(audiogram::AudiogramDataGrids& grids, int16_t ear, int32_t rule,
                         const std::function<void(int32_t earFlag)>& drawTarget);

} // namespace zam::realear
