#pragma once
#include "reports/report_context.h"
#include "reports/report_page.h"

#include <cstdint>
#include <string>

namespace zam::audiogram {
class FlexGridModel;
struct RealEarValues;
} // namespace zam::audiogram

// The page headers, graph frames, data tables and the evaluation block that the report
// drivers call in their order. Each block reports its own failure in its words, marks the
// job failed and returns; while the job is failed every block returns at once.
namespace zam::reports {

// The header band of the portrait reports (logo, header lines, title box) and the page frame.
void SetGenericGraphHeader1(ReportPage& page, const std::string& title1, const std::string& title2);
// The header of the audiograms report, with its client box.
void SetAudGraphHeader1(ReportPage& page, ReportContext& context);

// The numeric report's tables: both ears' curve data, the sound field (which ends with the
// evaluation block).
void PrnAudCrvData_New(ReportPage& page, const audiogram::FlexGridModel& right, const audiogram::FlexGridModel& left);
void PrnAudSF_New(ReportPage& page, const audiogram::FlexGridModel& soundField, const ReportTexts& texts,
                  const audiogram::RealEarValues& realEar);
// The evaluation texts and each ear's RECD and REDD values inside the rectangle. No trap of
// its own: a failure goes to the caller's.
void PrnDataPageHeading(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom,
                        const ReportTexts& texts, const audiogram::RealEarValues& values);
// The text of a RECD or REDD value: empty for the no-value marks, else its shortest decimal
// form with the boxes' decimal point.
std::string realEarCellText(double value);

// The graph frames of the one-page, speech and audiograms reports, with their boxes.
void PrnOnePageAudGraphlines(ReportPage& page, ReportContext& context);
void PrnSpeechAudiogramGraphLines(ReportPage& page, ReportContext& context);
void PrnAudGraphlines_1_New(ReportPage& page, ReportContext& context);

} // namespace zam::reports
