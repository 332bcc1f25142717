#pragma once
#include "audiogram/flex_grid.h"
#include "graphics/geometry.h"
#include "runtime/error.h"

#include <optional>
#include <vector>

class QPainter;

namespace zam::graphics {
class PictureCache;
struct GraphTransform;
} // namespace zam::graphics

// The target graph of the target window: an ear's target column as points joined by lines, on
// the level scale 120 dB at the top to -20 dB at the bottom, with "dB IG" in its corner.
namespace zam::realear {

inline constexpr graphics::OleColor kRightTargetColor = 0x000000C0u; // RGB 192, 0, 0
inline constexpr graphics::OleColor kLeftTargetColor = 0x00C00000u;  // RGB 0, 0, 192
inline constexpr int kTargetLineWidth = 2;

struct TargetPoint {
    double x = 0;     // graph units of the frequency's line
    double level = 0; // whole dB
    bool noResponse = false; // the cell began with "*"
    bool operator==(const TargetPoint&) const = default;
};

struct TargetGraph {
    std::vector<TargetPoint> points;
    std::vector<graphics::GraphLine> lines; // each point to the next, in the ear's colour
    // What stopped the reading (a frequency that is not a number); the points before it stand.
    std::optional<runtime::ErrorInfo> failure;
};

// The points of column 6 of an ear's grid (earFlag 0 right, 1 left; any other draws nothing) on
// a graph of scale width W. A cell that holds no number after an optional "*" is no point.
TargetGraph targetGraph(const audiogram::FlexGridModel& grid, int16_t W, int32_t earFlag);

// Draws the lines, then each point's symbol centred on it (ANDed; none when `showSymbols` is off
// or the picture cannot be read): the ear's target symbol, or the right ear's masked
// no-response symbol for a "*" point of either ear; then "dB IG" at the top left.
void paintTargetGraph(QPainter& p, const graphics::GraphTransform& t, const TargetGraph& graph, int32_t earFlag,
                      bool showSymbols, graphics::PictureCache& pictures);

} // namespace zam::realear
