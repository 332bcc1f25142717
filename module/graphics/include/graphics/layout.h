#pragma once
#include <array>
#include <utility>
#include <vector>

class QWidget;

// The companions of the graphs kept in line with them, and the controls' outlines.
namespace zam::graphics {

// One graph with the members 1 to 8 of its frequency label array (index 0 unused).
struct GraphAxisLabels {
    QWidget* graph = nullptr;
    std::array<QWidget*, 9> members{};
};
// Member 1 centred on the graph's left edge, members 2 to 8 at the seven octave steps; the
// vertical positions stay. A missing member leaves the others placed.
void placeGraphAxisLabels(const std::vector<GraphAxisLabels>& arrays);

// The readouts take their graphs' widths and the ear titles the readouts' places and widths.
struct GraphPositionLabels {
    QWidget *CrvGrpL = nullptr, *CrvGrpR = nullptr, *CrvGrpLmq7 = nullptr, *crvGrpRmq7 = nullptr;
    QWidget *showXY_L = nullptr, *showXY_R = nullptr, *showXY_L_mq7 = nullptr, *showXY_R_mq7 = nullptr;
    QWidget *showXY_VORP_L = nullptr, *showXY_VORP_R = nullptr;
    // Label2 members 21 and 22 (TAX) and 3 and 12 (MQ7).
    QWidget *Label2_21 = nullptr, *Label2_22 = nullptr, *Label2_3 = nullptr, *Label2_12 = nullptr;
};
void placeGraphPositionLabels(const GraphPositionLabels& labels);

// Rounded outlines: each control with its corner ellipse in pixels, in order. A control the
// window does not have (null) is skipped; the first failure stops the rest silently.
void shapeMainFormControls(const std::vector<std::pair<QWidget*, int>>& controls);
// The corner ellipse in pixels of a control that shapeMainFormControls rounded, 0 for any
// other: a control that draws its own border draws it along its rounded corners.
int roundedOutlineCorner(const QWidget& control);
// A round outline for a knob picture.
void setEllipticWindowRegion(QWidget& control);

} // namespace zam::graphics
