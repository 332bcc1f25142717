#pragma once
#include "reports/report_context.h"

namespace zam::graphics {
class WindowSeam;
}
namespace zam::noahdata {
struct SessionWindowData;
}

// What the curve, table and notes blocks read of the window through the report context.
namespace zam::reports {

// The window's data objects; Object not set when no window is attached.
noahdata::SessionWindowData& windowData(ReportContext& context);
// The window's graphs (curve boxes, speech labels); while none is attached, the seam's own
// answers (no box ticked, no caption, black).
graphics::WindowSeam& windowGraphs(ReportContext& context);

} // namespace zam::reports
