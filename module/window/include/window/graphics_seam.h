#pragma once
#include "audiogram/flex_grid.h"
#include "audiogram/graph_popup.h"

#include <string>

#include <cstdint>
#include <vector>

class QComboBox;

// What the main window calls of the audiogram graphics. The app wires an adapter over the
// graphics library (app::GraphicsAdapter).
namespace zam::window {

class frmvelaud;

class GraphicsSeam {
public:
    virtual ~GraphicsSeam() = default;
    // The window that the graphics draw for, told once it is built (the seam may watch it with
    // a QPointer: the window does not call its seams while it is destroyed).
    virtual void attachWindow(frmvelaud*) {}
    // One colour per curve type: kind 17 the right ear, 18 the left ear.
    virtual std::vector<audiogram::OleColor> LoadCurveColors(int16_t kind) = 0;
    virtual void placeGraphAxisLabels() = 0;
    // Places the curve-type markers and selects each ear's current curve type.
    virtual void initCurveTypeSelection() = 0;
    virtual void placeGraphPositionLabels() = 0;
    // Refills a level list with -10 to 110 dB at the step (item data: tenths of a dB).
    virtual void fillAmplitudeList(QComboBox& list, float step) = 0;

    // The redraws that the entry rules ask for; the defaults draw nothing.
    virtual void drawAudiometerGraphs(int32_t /*ear*/) {}
    virtual void drawAudiometerGraphsMQ7(int32_t /*ear*/) {}
    virtual void drawAudiometerGraphsVORP(int32_t /*ear*/) {}
    virtual void displayAudioSessionCurves() {}
    virtual void refreshSpeechogramCurves() {}
    // The selected level of a level list in dB (item data / 10); none selected: the 10 dB item
    // is selected first.
    virtual float getAmplitudeFromList(QComboBox& list);
    // The ear's last press on its graph (stimLevelR / stimRowR, stimLevelL / stimRowL).
    virtual audiogram::GraphPress graphPress(int32_t /*ear*/) { return {}; }
    // The deletions of the graph pop-up; the defaults delete nothing.
    virtual void deleteCurrentRightEarCurve(const std::string& /*curveName*/) {}
    virtual void deleteCurrentLeftEarCurve(const std::string& /*curveName*/) {}
    virtual void Audio_DelAllLEFT() {}
};

} // namespace zam::window
