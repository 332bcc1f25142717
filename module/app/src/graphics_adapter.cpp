#include "app/graphics_adapter.h"

#include "graphics/curve_colors.h"
#include "graphics/level_lists.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"

namespace zam::app {

std::vector<audiogram::OleColor> GraphicsAdapter::LoadCurveColors(int16_t kind) {
    std::vector<audiogram::OleColor> out;
    for (const int32_t c : graphics::LoadCurveColors(6, kind)) out.push_back(static_cast<audiogram::OleColor>(c));
    return out;
}

void GraphicsAdapter::placeGraphAxisLabels() {
    if (window_) window_->graphsPanel().placeGraphAxisLabels();
}

void GraphicsAdapter::initCurveTypeSelection() {
    if (window_) window_->graphsPanel().graphics().initCurveTypeSelection();
}

void GraphicsAdapter::placeGraphPositionLabels() {
    if (window_) window_->graphsPanel().placeGraphPositionLabels();
}

void GraphicsAdapter::fillAmplitudeList(QComboBox& list, float step) {
    window::ComboLevelList levels(list);
    graphics::fillAmplitudeList(levels, step);
}

} // namespace zam::app
