#include "reports/curves_and_tables.h"

// The speech audiometry tables.
namespace zam::reports {

void drawOnePageSpeechAudGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawOnePageSpeechAudGRID", {double(left), double(right), double(top), double(bottom)});
    if (page.failed()) return;
}

void drawSpeechAudGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawSpeechAudGRID", {double(left), double(right), double(top), double(bottom)});
    if (page.failed()) return;
}

} // namespace zam::reports
