/*
 * Turns mouse presses and drags on a volume bar into a volume and moves the knob along. Down, and
 * move with button 1, go through pressAt, which places the knob and has setVolumeFromBar set the
 * volume and the readout; releasing the button then passes the state on through
 * applyVORPPanelChange, so a drag does not send at every step.
 */
#include "listening/volume_bars.h"

#include "runtime/numbers.h"

#include <string>

namespace zam::listening {

namespace {

int32_t whole(double v) { return static_cast<int32_t>(runtime::roundHalfEven(v)); }

std::string indexed(const char* name, int32_t index) { return std::string(name) + "_" + std::to_string(index); }

void pressAt(VORPPanel& panel, int16_t index, float y) {
    VORPPanelView* view = panel.view();
    if (!view) return;
    const std::string bar = indexed("volumeBarImg", index), knob = indexed("volumeKnobPic", index);
    const int32_t top = view->top(bar), height = view->height(bar);
    // y counts from the bar's top; the negated test also turns away a NaN.
    if (!(y >= 0 && top + y < top + height)) return;
    view->setKnobTop(knob, whole(top + y - view->height(knob) / 2.0));
    view->redraw(knob);
    setVolumeFromBar(panel, index, static_cast<int16_t>(height), static_cast<int16_t>(whole(y)));
}

} // namespace

void setVolumeFromBar(VORPPanel& panel, int16_t index, int16_t height, int16_t y) {
    // A bar of no height has no steps: the volume stays and the readout shows it.
    if (height > 0) {
        // Forty steps from 90 at the top to 50 at the bottom: at height 1000 a step is 25, so y
        // 250 gives d 10 and volume 80.
        const int32_t d = 20 - whole(y / (height / 40.0));
        if (d < -20 || d > 20) return;
        const auto volume = static_cast<int16_t>(70 + d);
        switch (index) {
        case 0: panel.state.talkbackVolume = volume; break;
        case 1: panel.state.talkforwardVolume = volume; break;
        case 2: panel.state.stereoMonitorVolume = volume; break;
        default: break;
        }
    }
    panel.VORPUpdateVolumeReadouts(index, false);
}

void volumeBarImg_MouseDown(VORPPanel& panel, int16_t index, int16_t, int16_t, float, float y) { pressAt(panel, index, y); }

void volumeBarImg_MouseMove(VORPPanel& panel, int16_t index, int16_t button, int16_t, float, float y) {
    if (button == 1) pressAt(panel, index, y);
}

void volumeBarImg_MouseUp(VORPPanel& panel, int16_t, int16_t, int16_t, float, float) { panel.applyVORPPanelChange(); }

} // namespace zam::listening
