#pragma once
#include "window/graphics_seam.h"

// The window's graphics seam over the graphics library and the window's graphs panel.
namespace zam::app {

class GraphicsAdapter : public window::GraphicsSeam {
public:
    void attachWindow(window::frmvelaud* w) override { window_ = w; }
    std::vector<audiogram::OleColor> LoadCurveColors(int16_t kind) override;
    void placeGraphAxisLabels() override;
    void initCurveTypeSelection() override;
    void placeGraphPositionLabels() override;
    void fillAmplitudeList(QComboBox& list, float step) override;

private:
    window::frmvelaud* window_ = nullptr;
};

} // namespace zam::app
