#pragma once
#include "audiogram/flex_grid.h"

#include <cstdint>
#include <vector>

// The target data of command 9: 25 words for the MQ3 and MQ4, 89 for every other instrument.
namespace zam::realear {

inline constexpr int kShortTargetWords = 25;
inline constexpr int kLongTargetWords = 89;
inline constexpr int kFirstTargetWord = 9;

// Word 2 of the target data: the recorded rule (0 to 6) as its field in the top four bits.
int16_t targetRuleWord(int32_t recordedRule, bool shortLayout);

// The target data of an ear's grid: the targets of 250 to 16000 Hz (short layout) or the
// 80-point curve from 250 to 8000 Hz (long layout), in hundredths of a dB, -32768 for no value.
// A cell counts only when it is a number ("*30" and "abc" do not). A target whose hundredths do
// not fit 16 bits raises Overflow.
std::vector<int16_t> targetPayload(const audiogram::FlexGridModel& grid, int32_t recordedRule, bool shortLayout);

// Whether any word from 9 on holds a value.
bool payloadHasTargets(const std::vector<int16_t>& payload);

} // namespace zam::realear
