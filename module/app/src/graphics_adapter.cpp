/*
 * Passes calls from the rest of the program on to the link layer and to the graphs of the attached
 * window. GraphicsLink is the way back: attachWindow hands it to the window's graphics, which can
 * then reach the audiometer without knowing the link functions. The drawing and deleting calls go
 * through window_ to the graphs panel and do nothing while no window is attached. The list and
 * color functions need no window and work on what they are given.
 */
#include "app/graphics_adapter.h"

#include "graphics/curve_colors.h"
#include "graphics/level_lists.h"
#include "link/mq7.h"
#include "link/ports.h"
#include "link/tax_audiometer.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"

namespace zam::app {

bool GraphicsLink::isTAXAudiometerConnected() { return link::isTAXAudiometerConnected(); }
int16_t GraphicsLink::presentAudiometerStimulus(int32_t frequency, float level, int16_t channelFlag) {
    return link::presentAudiometerStimulus(frequency, level, channelFlag);
}
int16_t GraphicsLink::stopAudiometerStimulusL() { return link::stopAudiometerStimulusL(); }
int16_t GraphicsLink::stopAudiometerStimulusR() { return link::stopAudiometerStimulusR(); }
int16_t GraphicsLink::stopMQ7AudioSignal() { return link::stopMQ7AudioSignal(); }
void GraphicsLink::waitMilliseconds(float milliseconds) { link::waitMilliseconds(milliseconds); }

// Ear 1 reads the left side and every other value the right, so ear 0 and ear 2 give the same
// destination.
int32_t GraphicsLink::outputDestination(int32_t ear) {
    const auto& s = link::taxPanelSettings;
    return ear == 1 ? s.panelOutputDestinationL : s.panelOutputDestinationR;
}

// The conditional yields a reference, so the assignment writes straight into the shared
// link::taxPanelSettings. The ear is mapped as in outputDestination, so a value set for an ear is
// read back for that ear.
void GraphicsLink::setOutputDestination(int32_t ear, int32_t destination) {
    auto& s = link::taxPanelSettings;
    (ear == 1 ? s.panelOutputDestinationL : s.panelOutputDestinationR) = destination;
}

void GraphicsLink::setAUDControlPanelToRegistery() { link::setAUDControlPanelToRegistery(); }

// The graphics get the address of link_, which belongs to this adapter, so the adapter must live
// as long as they may use it. A null window just ends the forwarding.
void GraphicsAdapter::attachWindow(window::frmvelaud* w) {
    window_ = w;
    if (w) w->graphsPanel().graphics().setLink(&link_);
}

// The order of the graphics list is kept, so an index into the result picks the same color as
// there.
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

// The wrapper around the combo box lives for this call alone; the levels end up in the list the
// caller owns.
void GraphicsAdapter::fillAmplitudeList(QComboBox& list, float step) {
    window::ComboLevelList levels(list);
    graphics::fillAmplitudeList(levels, step);
}

void GraphicsAdapter::drawAudiometerGraphs(int32_t ear) {
    if (window_) window_->graphsPanel().graphics().drawAudiometerGraphs(ear);
}

void GraphicsAdapter::drawAudiometerGraphsMQ7(int32_t ear) {
    if (window_) window_->graphsPanel().graphics().drawAudiometerGraphsMQ7(ear);
}

void GraphicsAdapter::drawAudiometerGraphsVORP(int32_t ear) {
    if (window_) window_->graphsPanel().graphics().drawAudiometerGraphsVORP(ear);
}

void GraphicsAdapter::displayAudioSessionCurves() {
    if (window_) window_->graphsPanel().graphics().displayAudioSessionCurves();
}

void GraphicsAdapter::refreshSpeechogramCurves() {
    if (window_) window_->graphsPanel().graphics().refreshSpeechogramCurves();
}

float GraphicsAdapter::getAmplitudeFromList(QComboBox& list) {
    window::ComboLevelList levels(list);
    return graphics::getAmplitudeFromList(levels);
}

// Without a window the caller gets a default GraphPress instead of the values of an earlier press.
audiogram::GraphPress GraphicsAdapter::graphPress(int32_t ear) {
    if (!window_) return {};
    const auto& s = window_->graphsPanel().graphics().press.ear(ear);
    return {s.stimLevel, s.stimRow};
}

void GraphicsAdapter::deleteCurrentRightEarCurve(const std::string& curveName) {
    if (window_) window_->graphsPanel().graphics().deleteCurrentRightEarCurve(curveName);
}

void GraphicsAdapter::deleteCurrentLeftEarCurve(const std::string& curveName) {
    if (window_) window_->graphsPanel().graphics().deleteCurrentLeftEarCurve(curveName);
}

void GraphicsAdapter::Audio_DelAllLEFT() {
    if (window_) window_->graphsPanel().graphics().Audio_DelAllLEFT();
}

} // namespace zam::app
