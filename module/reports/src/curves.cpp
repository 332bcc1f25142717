#include "reports/curves_and_tables.h"

// The audiogram curves and legends of the one-page and audiograms reports.
namespace zam::reports {

void PrnOnePageAudCurves(ReportPage& page) {
    logBlockCall("PrnOnePageAudCurves");
    if (page.failed()) return;
}

void PrnAudCurves(ReportPage& page) {
    logBlockCall("PrnAudCurves");
    if (page.failed()) return;
}

} // namespace zam::reports
