#pragma once
#include "reports/report_page.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zam::noahdata {
struct SessionWindowData;
}

// The curves, legends, speech data, notes and tables that the drivers and the graph frames
// call, each in a file of its own. Each notes its call in the block call log first (the
// drivers' tests read the order and the arguments); each returns at once when the job has
// failed already.
namespace zam::reports {

// Curves, legends, client and evaluation boxes of the one-page report.
void PrnOnePageAudCurves(ReportPage& page);
// Curves and legends of both ears of the audiograms report.
void PrnAudCurves(ReportPage& page);
// The speech curves on the speech frame.
void PrnAudCurve1(ReportPage& page);
// The speech audiogram data table of the speech report, read from the window's data.
void PrnSpeechAudiogramDATA(ReportPage& page, noahdata::SessionWindowData* mainWindow);

// The boxes the graph frames call, on the rectangle they give.
void drawOnePageAudioNotes(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom);
void drawAudioNotes(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom);
void drawOnePageSpeechDiscrGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom);
void drawSpeechDiscrGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom);
void drawOnePageSpeechAudGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom);
void drawSpeechAudGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom);

// The block call log: the name and the numeric arguments of each call while logging is on.
struct BlockCall {
    std::string name;
    std::vector<double> args;
    friend bool operator==(const BlockCall&, const BlockCall&) = default;
};
struct BlockCallLog {
    bool on = false;
    std::vector<BlockCall> calls;
};
BlockCallLog& blockCallLog();
inline void logBlockCall(std::string name, std::vector<double> args = {}) {
    if (blockCallLog().on) blockCallLog().calls.push_back({std::move(name), std::move(args)});
}

} // namespace zam::reports
