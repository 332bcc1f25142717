#pragma once
#include "graphics/seams.h"
#include "window/frmvelaud.h"
#include "window/graphics_seam.h"

#include <QPointer>

// The window's graphics seam over the graphics library and the window's graphs panel.
namespace zam::app {

// The graphics' audiometer procedures over the instrument link.
class GraphicsLink : public graphics::AudiometerLink {
public:
    bool isTAXAudiometerConnected() override;
    int16_t presentAudiometerStimulus(int32_t frequency, float level, int16_t channelFlag) override;
    int16_t stopAudiometerStimulusL() override;
    int16_t stopAudiometerStimulusR() override;
    int16_t stopMQ7AudioSignal() override;
    void waitMilliseconds(float milliseconds) override;
    int32_t outputDestination(int32_t ear) override;
    void setOutputDestination(int32_t ear, int32_t destination) override;
    void setAUDControlPanelToRegistery() override;
};

class GraphicsAdapter : public window::GraphicsSeam {
public:
    // Also hands the window's graphics the instrument link.
    void attachWindow(window::frmvelaud* w) override;
    std::vector<audiogram::OleColor> LoadCurveColors(int16_t kind) override;
    void placeGraphAxisLabels() override;
    void initCurveTypeSelection() override;
    void placeGraphPositionLabels() override;
    void fillAmplitudeList(QComboBox& list, float step) override;
    // What the audiogram entry asks of the graphics.
    void drawAudiometerGraphs(int32_t ear) override;
    void drawAudiometerGraphsMQ7(int32_t ear) override;
    void drawAudiometerGraphsVORP(int32_t ear) override;
    void displayAudioSessionCurves() override;
    void refreshSpeechogramCurves() override;
    float getAmplitudeFromList(QComboBox& list) override;
    audiogram::GraphPress graphPress(int32_t ear) override;
    void deleteCurrentRightEarCurve(const std::string& curveName) override;
    void deleteCurrentLeftEarCurve(const std::string& curveName) override;
    void Audio_DelAllLEFT() override;

private:
    QPointer<window::frmvelaud> window_;
    GraphicsLink link_;
};

} // namespace zam::app
