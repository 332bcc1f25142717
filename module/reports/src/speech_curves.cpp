#include "reports/curves_and_tables.h"

// The speech curves on the speech audiogram frame.
namespace zam::reports {

void PrnAudCurve1(ReportPage& page) {
    logBlockCall("PrnAudCurve1");
    if (page.failed()) return;
}

} // namespace zam::reports
