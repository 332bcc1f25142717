#pragma once
#include "audiogram/data_grids.h"
#include "audiogram/graph_popup.h"

#include <cstdint>
#include <string>

// The writers that put one measured point into the audiogram data grids: by hand from the graph
// menu (setPointStatus), and from the TAX and VORP listening loops, which also move the ear's
// currentCurveType to the curve of the point. Levels and masking levels arrive as their texts;
// an empty level removes the point. Each writer repaints the grids it may have written (none
// for point status 3) and reports a failure directly, in a box with the application's title.
namespace zam::audiogram {

// Point status: 0 unmasked, 1 masked, 2 masking level only, 3 no point for this ear.
void setPointStatus(AudiogramDataGrids& grids, int32_t ear, int16_t row, const std::string& level,
                    int32_t pointStatus, const std::string& maskingLevel);
void setPointStatus(AudiogramDataGrids& grids, const PointStatusCall& call);

// outputCode: right 0 air, 1 bone, 3 sound field, 5 other; left 11, 10, 8, 6. The row is
// rowPlusTwo - 2. An ear whose type is Other takes every point into that curve.
void putPointListening(AudiogramDataGrids& grids, int32_t ear, int16_t rowPlusTwo, int16_t outputCode,
                       const std::string& level, int32_t pointStatus, const std::string& maskingLevel);

// vorpOutputCode as the VORP panel numbers it (1 Phone ... 6 Line, 4 the other channel);
// testType 0 HTL ... 4 SDS; unaided 0 an aided sound-field measurement.
void putPointListeningVORP(AudiogramDataGrids& grids, int32_t ear, int16_t rowPlusTwo, int32_t vorpOutputCode,
                           const std::string& level, int32_t pointStatus, const std::string& maskingLevel,
                           int32_t testType, int32_t unaided);

} // namespace zam::audiogram
