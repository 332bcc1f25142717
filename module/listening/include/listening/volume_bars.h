#pragma once
#include "listening/vorp_panel.h"

#include <cstdint>

// The VORP panel's three volume bars (0 talkback, 1 talk forward, 2 stereo monitor): a press or
// a drag with the left button moves the bar's knob to the pointer and sets the volume, from 90
// at the bar's top to 50 at its bottom in 40 steps; the release sends the panel. Positions are
// twips of the panel; y is the pointer's from the bar's top.
namespace zam::listening {

// 90 - round(y / (height / 40)) into the index's volume when that lies in 50..90, then its
// readout; a failing step is skipped.
void setVolumeFromBar(VORPPanel& panel, int16_t index, int16_t height, int16_t y);

void volumeBarImg_MouseDown(VORPPanel& panel, int16_t index, int16_t button, int16_t shift, float x, float y);
// Only with the left button held (button 1).
void volumeBarImg_MouseMove(VORPPanel& panel, int16_t index, int16_t button, int16_t shift, float x, float y);
// Sends the panel (applyVORPPanelChange), changed or not.
void volumeBarImg_MouseUp(VORPPanel& panel, int16_t index, int16_t button, int16_t shift, float x, float y);

} // namespace zam::listening
