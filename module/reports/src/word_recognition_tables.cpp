#include "reports/curves_and_tables.h"

// The word recognition tables.
namespace zam::reports {

void drawOnePageSpeechDiscrGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawOnePageSpeechDiscrGRID", {double(left), double(right), double(top), double(bottom)});
    if (page.failed()) return;
}

void drawSpeechDiscrGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawSpeechDiscrGRID", {double(left), double(right), double(top), double(bottom)});
    if (page.failed()) return;
}

} // namespace zam::reports
