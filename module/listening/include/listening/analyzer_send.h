#pragma once
#include "audiogram/data_grids.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Sending the audiogram's curves to the hearing-aid analyzer, which builds its real-ear
// targets from them: one curve of one ear, or every curve that holds values. The reading of a
// curve and the check of its key frequencies are pure; the sends talk to the analyzer port.
namespace zam::listening {

// The curves as the send selection numbers them.
namespace send_curve {
inline constexpr int16_t AC = 0;
inline constexpr int16_t UCL = 1;
inline constexpr int16_t BC = 2;
} // namespace send_curve

inline constexpr int kAnalyzerCurveWords = 25;
using AnalyzerCurveRecord = std::array<int16_t, kAnalyzerCurveWords>;
inline constexpr int16_t kNoCurveValue = -32768;

// The key frequencies the analyzer's targets need, as the rows of a data grid read them.
inline constexpr std::array<int32_t, 4> kKeyFrequencies{500, 1000, 2000, 4000};

// A curve read from its grid: words 10 to 21 hold the levels in dB (whole numbers, halves to
// even) or the no-value mark, every other word the mark.
struct CurveReading {
    AnalyzerCurveRecord record{};
    bool hasValues = false;
    std::vector<int32_t> missingKeyFrequencies; // rising, of kKeyFrequencies
};

// The grid column of a curve (1 AC, 3 UCL, 4 BC); -1 for any other curve.
int curveColumn(int16_t curve);
// The name in messages: "AC", "UCL", "BC".
std::string curveName(int16_t curve);
// Word 2: 0x1900, plus 0x0080 right or 0x0040 left, plus 0x2000 for the UCL.
int16_t earCurveWord(int32_t ear, int16_t curve);

// Reads rows FixedRows + 1 to + 12 (250 to 16000 Hz) of the curve's column, by address, so the
// grid's current cell stays where it is. A level outside 16 bits raises Overflow.
CurveReading readAnalyzerCurve(const audiogram::FlexGridModel& grid, int16_t curve);

// The record as it goes out: each value word times 100 (Overflow when that does not fit), then
// the curve code, the format word and the ear and curve word.
AnalyzerCurveRecord finishedRecord(const CurveReading& reading, int32_t ear, int16_t curve, int16_t curveCode);

// The question before a send when a threshold curve lacks key frequencies.
std::string keyFrequencyQuestion(const std::string& missingList);
// The single send's list: "AC: " or "BC:", then " 500 Hz.", " 1 KHz." ... per missing key.
std::string singleCurveMissingList(int16_t curve, const std::vector<int32_t>& missing);
// The check pass of the send of all: per threshold curve with values and missing keys, in the
// send's order (right AC, UCL, BC, left AC, UCL, BC), " Right Ear AC: 500 Hz. 1 KHz. " ...
std::string allCurvesMissingList(const audiogram::AudiogramDataGrids& grids);

// What a send needs of the window: its grids, and the unload that Cancel in "Communication
// Error" asks for, which the window runs once the menu handler has returned.
struct AnalyzerSendTarget {
    audiogram::AudiogramDataGrids& grids;
    std::function<void()> unloadWindowLater;
};

// One curve (0 AC, 1 UCL, 2 BC) of the ear (0 right, 1 left), with its report.
void sendAudiogramToAnalyzer(AnalyzerSendTarget target, int32_t ear, int16_t curve);
// Every curve of both ears that holds values, with one report.
void sendAllAudiogramsToAnalyzer(AnalyzerSendTarget target);

} // namespace zam::listening
