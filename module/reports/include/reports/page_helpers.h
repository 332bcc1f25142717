#pragma once
#include "reports/report_context.h"
#include "reports/report_page.h"

#include <cstdint>
#include <functional>
#include <string>

// The helpers every block uses: the level scale, the wrapping text printer, the dotted
// graph lines, and the failure rule of a block.
namespace zam::reports {

// The page y of a level between the frame's yAtLow (graphLevelLow) and yAtHigh
// (graphLevelHigh); the caller's level is clamped to -20..120 first. Equal levels raise
// division by zero.
double LevelToPageY(double& level, double yAtLow, double yAtHigh, const ReportGeometry& geometry);

// Prints `text` from the current position, the first line indented by the width of "WW",
// wrapping at rightBound to leftMargin and stopping at bottomBound; control characters print
// as blanks. A failure is reported as "GeneralTextPrint_ERR: " and marks the job.
void GeneralTextPrint(ReportPage& page, const std::string& text, int16_t rightBound, int16_t bottomBound,
                      int16_t& leftMargin);

// The dotted graph lines of a printed audiogram (nothing when "Show Graph Lines" is off).
// No error trap of its own. PrnAudGridLines and PrnOnePageAudGridLines are its names for the
// audiograms and one-page reports.
void PrnAudGraphLines(ReportPage& page, double x1, double x2, double y1, double y2);
inline void PrnAudGridLines(ReportPage& page, double left, double right, double top, double bottom) {
    PrnAudGraphLines(page, left, right, top, bottom);
}
inline void PrnOnePageAudGridLines(ReportPage& page, double left, double right, double top, double bottom) {
    PrnAudGraphLines(page, left, right, top, bottom);
}

// The smallest type a text is made to fit in: below it a text is cut or left to run on.
constexpr double kSmallestFittedSize = 5;

// Sets the page's type, from `size` down half a point at a time to kSmallestFittedSize, to the
// largest size in which `text` is at most `room` wide, and hands it back (the smallest when
// none is).
double fitFontSize(ReportPage& page, const std::string& text, double room, double size);

// Measures a text's width at a type size on the page (leaving the page in that size).
std::function<double(const std::string&, double)> measureAt(ReportPage& page);

// The y at which a text in the type in force stands inside the band that ends at `bottom`:
// `y` when the text ends above it, else the y where it ends on it.
double textYInside(ReportPage& page, const std::string& text, double y, double bottom);

// A block's trap: runs `body` unless the job has failed already; a failure is reported with
// `trapText` (and the error number when `withNumber`) and marks the job failed, so that one
// failure gives one message.
template <class Body>
void runBlock(ReportPage& page, const char* trapText, bool withNumber, Body&& body);

// Reports the exception being handled in a block's words and marks the job.
void failBlock(ReportPage& page, const char* trapText, bool withNumber);

template <class Body>
void runBlock(ReportPage& page, const char* trapText, bool withNumber, Body&& body) {
    if (page.failed()) return;
    try {
        body();
    } catch (...) {
        failBlock(page, trapText, withNumber);
    }
}

} // namespace zam::reports
