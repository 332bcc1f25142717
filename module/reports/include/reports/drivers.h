#pragma once
#include "reports/report_context.h"

#include <cstdint>
#include <string>

// The report drivers: each prints one report as one document of its own on the module's
// current printer, from the objects in reportContext() (the app sets the loaded window's data,
// its graphs and the open test). Each answers whether the page reached the printer: a failed
// block or step has been reported once and leaves nothing printed.
namespace zam::reports {

bool printAUDIOOnePage();
bool PrintSpeechAudiograms();
bool PrnAudGraph_1();
bool PrnNumericDataReport();

// The client texts from the Noah platform's current client (a failing platform call raises).
void fillClientTexts(ReportTexts& texts);
// The evaluation date and time: now for a new test; for an open action its date when the
// opened test's date is set and the action's date is valid, else empty.
void fillEvaluationTexts(ReportTexts& texts, const ReportContext& context);
// The page's long side over its short side, rounded to one decimal (1.3 letter, 1.4 A4).
double pageRatio(int32_t widthTwips, int32_t heightTwips);
// A number rounded to one decimal (not locale text).
double toOneDecimal(double value);

} // namespace zam::reports
