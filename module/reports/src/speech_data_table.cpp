#include "reports/curves_and_tables.h"

// The speech audiogram data table of the speech report.
namespace zam::reports {

void PrnSpeechAudiogramDATA(ReportPage& page, noahdata::SessionWindowData*) {
    logBlockCall("PrnSpeechAudiogramDATA");
    if (page.failed()) return;
}

} // namespace zam::reports
