#pragma once
#include <cstdint>

// What the entry rules of the audiogram call above this library: the redraws of the graphs,
// the TAX panel's masking channel, the VORP panel's output destinations and the curve-type
// boxes. The main window implements it (its redraws go through its graphics seam).
namespace zam::audiogram {

class EntryHost {
public:
    virtual ~EntryHost() = default;

    // Redraws (ear 0 right, 1 left).
    virtual void drawAudiometerGraphs(int32_t ear) = 0;
    virtual void drawAudiometerGraphsMQ7(int32_t ear) = 0;
    virtual void drawAudiometerGraphsVORP(int32_t ear) = 0;
    virtual void displayAudioSessionCurves() = 0;
    virtual void refreshSpeechogramCurves() = 0;

    // The TAX panel's channels, 0 right and 1 left: stimReverseOnR / stimReverseOnL (the
    // channel presents continuously), rightInputSource / leftInputSource, and the level of
    // cmbAmpR / cmbAmpL read with getAmplitudeFromList.
    virtual bool stimReverseOn(int32_t channel) = 0;
    virtual int32_t inputSource(int32_t channel) = 0;
    virtual float getAmplitudeFromList(int32_t channel) = 0;

    // The VORP panel's output destination of the ear's channel (VORPPanelState).
    virtual int32_t vorpOutputDestination(int32_t ear) = 0;

    // The curve-type boxes: CrvLblR / CrvLblL (index 0 to 5) and CrvLblMQ7R / CrvLblMQ7L
    // (index 0 and 1). A value changed by code raises the box's Click, as a user's does.
    virtual bool curveTypeBox(int32_t ear, int16_t index) = 0;
    virtual void setCurveTypeBox(int32_t ear, int16_t index, bool value) = 0;
    virtual void setCurveTypeBoxMQ7(int32_t ear, int16_t index, bool value) = 0;
};

} // namespace zam::audiogram
