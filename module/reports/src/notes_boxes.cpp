#include "reports/curves_and_tables.h"

// The test notes boxes.
namespace zam::reports {

void drawOnePageAudioNotes(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawOnePageAudioNotes", {double(left), double(right), double(top), double(bottom)});
    if (page.failed()) return;
}

void drawAudioNotes(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawAudioNotes", {double(left), double(right), double(top), double(bottom)});
    if (page.failed()) return;
}

} // namespace zam::reports
