#pragma once
#include "graphics/geometry.h"

#include <cstdint>
#include <string>

// What the graphics ask of their neighbours above them, one small interface per neighbour.
// The app wires them; an operation an implementation leaves out does nothing and answers as
// a failed call (false, 0, empty, none).
namespace zam::graphics {

class LevelList;

// The audiogram pictures by their background codes.
enum GraphId : uint8_t {
    CrvGrpR = 1,
    CrvGrpL = 2,
    CrvGrpT = 3, // the target graph of the target window
    crvGrpRmq7 = 4,
    CrvGrpLmq7 = 5,
    crvGrpVORP_R = 6,
    crvGrpVORP_L = 7,
};
// The graph of an ear on a tab.
enum class GraphPair { TAX, MQ7, VORP };
GraphId graphOf(GraphPair pair, int32_t ear);

// The curve-type boxes: CrvLblR / CrvLblL (TAX, 6 each) and CrvLblMQ7R / CrvLblMQ7L (2 each).
enum class BoxSet { TAX, MQ7 };
// The panels' level and frequency lists.
enum class PanelList { cmbAmpL, cmbAmpR, cmbAmpMQ7L, cmbAmpMQ7R };
enum class FrequencyList { cmbFrequencyL, cmbFrequencyR, cmbFrequencyMQ7L, cmbFrequencyMQ7R };

// The audiogram window.
class WindowSeam {
public:
    virtual ~WindowSeam() = default;
    // The point stores of a graph press or a tone.
    virtual void storeMeasuredPoint(int16_t /*frequencyIndex*/, const std::string& /*level*/, int32_t& /*ear*/) {}
    virtual void storeMeasuredPointMQ7(int16_t /*frequencyIndex*/, const std::string& /*level*/, int32_t& /*ear*/) {}
    virtual void refreshCurveTypeSelection(int32_t /*ear*/) {}
    virtual void showCommSetupWindow() {}
    // Sets currentEar to the ear and pops up "Right Click On Graph" centred at the pointer.
    virtual void popupGraphMenu(int32_t /*ear*/) {}
    // Pops up "Send Curves" at the pointer, centred.
    virtual void popupSendMenu() {}
    virtual void setSendAudiogramCaption(const std::string& /*caption*/) {}
    // The position readouts showXY_* of the graphs.
    virtual void setReadout(GraphId /*graph*/, const std::string& /*text*/) {}
    virtual void showReadout(GraphId /*graph*/) {}
    // The curve-type markers CrShp (0..11) and CrShpMq7 (0..3).
    virtual void setCurveMarkerVisible(BoxSet /*set*/, int /*index*/, bool /*visible*/) {}
    // The curve-type boxes. Writing a value that differs raises the box's Click before the
    // write returns.
    virtual bool curveBoxValue(BoxSet, int32_t /*ear*/, int16_t /*type*/) { return false; }
    virtual void setCurveBoxValue(BoxSet, int32_t /*ear*/, int16_t /*type*/, bool /*value*/) {}
    virtual OleColor curveBoxColor(BoxSet, int32_t /*ear*/, int16_t /*type*/) { return 0; }
    virtual std::string curveBoxCaption(BoxSet, int32_t /*ear*/, int16_t /*type*/) { return {}; }
    // SSTab1's shown tab (0 TAX, 5 MQ7, 6 VORP).
    virtual int16_t shownTab() { return 0; }
    virtual LevelList* levelList(PanelList) { return nullptr; }
    // Empties the note, average, speech and RECD/REDD boxes of a new session.
    virtual void clearSessionBoxes() {}
    // The speech controls: the ItemData of speechAmpCmb(row)'s selected item (999 none), the
    // text of a condition's box, whether spcCrvChk(condition) is ticked, the colour of
    // SpeecogramLbl(condition).
    virtual int32_t speechLevel(int /*row*/) { return 999; }
    virtual std::string speechScoreText(int /*condition*/, int /*box*/) { return {}; }
    virtual bool speechCurveShown(int /*condition*/) { return false; }
    virtual OleColor speechLabelColor(int /*condition*/) { return 0; }
};

// Listening and the front panels.
class ListeningSeam {
public:
    virtual ~ListeningSeam() = default;
    virtual void updateCurrentEarLabels(int32_t /*ear*/) {}
    // The window's current ear (0 right, 1 left); -1 when not known.
    virtual int32_t windowCurrentEar() { return -1; }
    virtual void selectComboItemByData(FrequencyList, int32_t /*value*/) {}
    virtual void setPanelRoutingForCurve(int16_t /*curveType*/, int32_t /*ear*/) {}
    virtual void presentStimulusR(int32_t /*frequency*/, float /*level*/, GraphId, int16_t /*column*/, double /*x*/,
                                  int16_t /*frequencyIndex*/, bool /*flash*/) {}
    virtual void presentStimulusMQ7(int32_t /*frequency*/, float /*level*/, GraphId, int16_t /*column*/, double /*x*/,
                                    int16_t /*frequencyIndex*/, bool /*flash*/, int32_t /*ear*/) {}
    virtual void showStimulusShapeL(bool) {}
    virtual void showStimulusShapeR(bool) {}
    virtual void showStimulusShapeMQ7(bool) {}
    // The state text ("ON" / "OFF") of stimBtnL (left) or stimBtnR (right).
    virtual void setStimulusStateText(int32_t /*ear*/, const std::string& /*text*/) {}
    // btnPressL / btnPressR: pressing raises its Click, which runs the ear's response capture
    // to its end before this returns.
    virtual void setResponseButton(int32_t /*ear*/, bool /*pressed*/) {}
    // A graph's own TAX tone: whether its present went (0); one that did not leaves the ear off
    // on screen and is reported.
    virtual bool graphTonePresented(int32_t /*ear*/, int16_t code) { return code == 0; }
    // The ear's tone is on at the instrument (a release's failed stop is reported only then).
    virtual bool toneOnAtInstrument(int32_t /*ear*/) { return false; }
    // A release's stop failed twice: the driver's text is shown.
    virtual void reportStopFailure(int16_t /*code*/) {}
};

// The instrument link's TAX and MQ7 procedures and the TAX panel's stored state.
class AudiometerLink {
public:
    virtual ~AudiometerLink() = default;
    virtual bool isTAXAudiometerConnected() { return false; }
    // Each answers the link's result: 0 when its write went.
    virtual int16_t presentAudiometerStimulus(int32_t /*frequency*/, float /*level*/, int16_t /*channelFlag*/) {
        return 0;
    }
    virtual int16_t stopAudiometerStimulusL() { return 0; }
    virtual int16_t stopAudiometerStimulusR() { return 0; }
    virtual int16_t stopMQ7AudioSignal() { return 0; }
    // Waits at least the given time (the default sleeps).
    virtual void waitMilliseconds(float milliseconds);
    // "Left Output Destination" / "Right Output Destination" of the TAX panel.
    virtual int32_t outputDestination(int32_t /*ear*/) { return 0; }
    virtual void setOutputDestination(int32_t /*ear*/, int32_t /*destination*/) {}
    virtual void setAUDControlPanelToRegistery() {}
};

} // namespace zam::graphics
