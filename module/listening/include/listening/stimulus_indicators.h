#pragma once
#include "listening/stimulus_window.h"

#include <QLabel>
#include <QPointer>

#include <array>

namespace zam::graphics {
class PictureCache;
}

// The front panels' indicator pictures: per ear the tone on at the TAX panel (stimShapeR_0,
// stimShapeL_0, tab 0) and at the VORP panel (stimShapeR_1, stimShapeL_1, tab 6), the MQ7
// panel's tone (stimShapeMq7, tab 5) and the patient response (stimShapePR, tab 0). Each is a
// raised picture button that only shows; the panels' layouts place them by these names.
namespace zam::listening {

class StimulusIndicators {
public:
    // Makes the indicators on the window's pages (index = tab), showing the off picture; the
    // panels' layouts then place them by name.
    StimulusIndicators(const std::array<QWidget*, 7>& pages, graphics::PictureCache& pictures);

    // The on picture ("greenlight.bmp") or the off one ("greenlight-gray.bmp") through the
    // picture cache, painted before this returns. A picture that cannot be read leaves the
    // indicator as it was.
    void show(Indicator which, bool on);
    // The indicator's control (null once its page is gone).
    QLabel* control(Indicator which) const { return labels_[static_cast<size_t>(which)].data(); }
    // Whether it shows the on picture.
    bool isOn(Indicator which) const { return on_[static_cast<size_t>(which)]; }

private:
    graphics::PictureCache& pictures_;
    std::array<QPointer<QLabel>, 6> labels_{};
    std::array<bool, 6> on_{};
};

} // namespace zam::listening
