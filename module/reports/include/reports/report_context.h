#pragma once
#include "graphics/painting.h"
#include "reports/report_page.h"
#include "runtime/datetime.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zam::noahdata {
struct SessionWindowData;
} // namespace zam::noahdata
namespace zam::graphics {
class WindowSeam;
}

// What one report reads and shares between its blocks: the report texts that its driver
// fills, the frames the driver and the frame procedures place, and the objects the blocks
// read (never widgets).
namespace zam::reports {

struct ReportTexts {
    std::string reportClientName;
    std::string reportClientNumber;
    std::string reportClientDOB;
    std::string reportOperator;
    std::string reportAudiometer;
    std::string reportEvaluationDate;
    std::string reportEvaluationTime;
};

// Page units; set by the drivers and the frame procedures before the curves, tables and notes.
struct ReportGeometry {
    double speechGraphLeft = 0, speechGraphRight = 0, speechGraphTop = 0, speechGraphBottom = 0;
    double audGraph1Left = 0, audGraph1Right = 0, audGraph1Top = 0, audGraph1Bottom = 0;
    double audGraph2Left = 0, audGraph2Right = 0, audGraph2Top = 0, audGraph2Bottom = 0;
    int32_t graphLevelLow = -20;
    int32_t graphLevelHigh = 120;
    double squareScaleHeight = 0;
};

struct ReportContext {
    ReportTexts texts;
    ReportGeometry geometry;
    // The loaded window's data (grids, speech and note entries, RECD and REDD values); the
    // window's graphs for the curves' boxes; the open test's opened date
    // (TestSession::openedActionDate; none before a test session exists).
    noahdata::SessionWindowData* window = nullptr;
    graphics::WindowSeam* graphs = nullptr;
    const runtime::DateTime* openedActionDate = nullptr;
    // The pictures of one print (symbols and logos read once).
    graphics::PictureCache pictures;
    // Called with each driver's new page (tests make it refuse an operation).
    std::function<void(ReportPage&)> onNewPage;
    // The record of the last page a driver drew (printed or not).
    std::vector<PageOperation> lastPage;
};

// The report texts, geometry and pictures persist between reports as one object of the
// module (the last report's values stay until the next driver sets them).
ReportContext& reportContext();

} // namespace zam::reports
