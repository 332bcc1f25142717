#pragma once
#include "graphics/seams.h"
#include "listening/stimulus_window.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zam::graphics {
class AudiogramGraphics;
struct EarStimulus;
} // namespace zam::graphics

// Tones from the screen: the TAX, MQ7 and VORP tone-on and tone-off procedures of the panels,
// buttons, keys and graphs, their holds, the indicators and the per-ear screen state. One object
// for the program (the app's listening adapter owns it); it runs on the window's thread.
//
// The per-ear fields of a graph press and its tone (off requested, ended, end time, level,
// frequency, column) stay in AudiogramGraphics::press: they are read and written there.
namespace zam::listening {

class VORPPanel;

// Which instrument the ear's tone is on at, as far as this program knows.
enum class ToneAt { None, TAX, MQ7, VORP };

struct EarStimulusState {
    // Written by the stimulus buttons, keys and leave handlers only.
    bool taxButtonHeld = false;
    bool taxReverse = false;
    bool mq7ButtonHeld = false;
    bool vorpButtonHeld = false;
    bool vorpReverse = false;
    // The state text of stimBtnR / stimBtnL: "ON" or "OFF" (not shown).
    std::string stateText = "OFF";
    // A present that went sets it, a stop that was sent clears it: a tone is never left on.
    ToneAt toneOn = ToneAt::None;
    // Holds of this ear on the call stack (nested tone-ons).
    int32_t holds = 0;
};

class ScreenStimulus : public graphics::ListeningSeam {
public:
    ScreenStimulus(graphics::AudiogramGraphics& graphics, VORPPanel& vorpPanel);
    ~ScreenStimulus() override;
    ScreenStimulus(const ScreenStimulus&) = delete;
    ScreenStimulus& operator=(const ScreenStimulus&) = delete;

    // The window (null: none; every window step is then skipped).
    void attach(StimulusWindow* window);
    StimulusWindow& window() { return *window_; }
    graphics::AudiogramGraphics& graphics() { return graphics_; }
    VORPPanel& vorpPanel() { return vorp_; }

    // 0 right, 1 left (any other value left).
    EarStimulusState& ear(int32_t e) { return ears_[e == 0 ? 0 : 1]; }
    // The ear of the analyzer's and real-ear commands (written with the current ear).
    int32_t analyzerEar = 0;
    // The result of the last prepareStimulusMQ7.
    bool mq7Found = false;

    // --- The graphics' listening seam ---
    void updateCurrentEarLabels(int32_t ear) override;
    int32_t windowCurrentEar() override;
    void selectComboItemByData(graphics::FrequencyList list, int32_t value) override;
    void presentStimulusR(int32_t frequency, float level, graphics::GraphId graph, int16_t column, double x,
                          int16_t frequencyIndex, bool flash) override;
    void presentStimulusMQ7(int32_t frequency, float level, graphics::GraphId graph, int16_t column, double x,
                            int16_t frequencyIndex, bool flash, int32_t ear) override;
    void showStimulusShapeL(bool isOn) override;
    void showStimulusShapeR(bool isOn) override;
    void showStimulusShapeMQ7(bool isOn) override;
    void setStimulusStateText(int32_t ear, const std::string& text) override;
    void setResponseButton(int32_t ear, bool pressed) override;
    // The TAX panel's routing lists for the ear's curve type (the panel controls').
    void setPanelRoutingForCurve(int16_t curveType, int32_t ear) override;
    // The left graph's own TAX tone and the graphs' releases report their link results here.
    bool graphTonePresented(int32_t ear, int16_t code) override { return presentWent(code, ear, ToneAt::TAX); }
    bool toneOnAtInstrument(int32_t ear) override { return this->ear(ear).toneOn != ToneAt::None; }
    void reportStopFailure(int16_t code) override;

    // --- Presentation and indicators ---
    // ready and found are written; the busy pointer is popped on every path.
    void prepareStimulusMQ7(bool& ready, bool& found);
    // The status label is the graph's readout.
    void presentStimulusVORP(int32_t frequency, float level, graphics::GraphId graph, int16_t column, double x,
                             int16_t frequencyIndex, bool flash, int32_t ear);
    void holdStimulusVORP(int32_t frequency, float level, graphics::GraphId graph, int16_t column, double x,
                          int16_t frequencyIndex, bool flash, int32_t ear);
    // ear 1 the left VORP indicator, any other value the right.
    void showStimulusShapeEar(bool isOn, int32_t ear);
    void showPatientResponseShape(bool isOn);
    // On, a wait of more than 100 ms, off.
    void flashPatientResponseShape();

    // --- Tone on and off from the panels ---
    void stimBtnON_L();
    void stimBtnON_R();
    void stimBtnON_mq7L();
    void stimBtnON_mq7R();
    void stimBtnON_VORP(int32_t& ear);
    void stimBtnOFF_L();
    void stimBtnOFF_R(bool stop);
    void stimBtnOFF_MQ7(int32_t ear, bool stop);
    void stimBtnOFF_VORP(int32_t ear, bool stop);

    // --- Never left on ---
    // Ends every screen tone: the off flags set, reverse mode ended on the TAX and VORP panels,
    // the off procedure of each ear whose tone is on. Run when the window is deactivated, hidden,
    // minimised or closed, when the view leaves the tab of a panel that holds a tone, and by
    // listening's start.
    void endScreenTones();
    // A hold of either ear is on the call stack.
    bool holding() const { return ears_[0].holds + ears_[1].holds > 0; }
    // Runs `then` once no hold is on the call stack: at once when none is, else when the last one
    // returns (a close during a hold goes on after it).
    void whenHoldsEnd(std::function<void()> then);

    // The TAX panel's reverse mode ended (the routing changed): each ear in reverse leaves it
    // and its tone goes off.
    void cancelStimulusReverse();
    // The same on the VORP panel.
    void cancelStimulusReverseVORP();

    // --- Patient response capture (the Click of btnPressR / btnPressL) ---
    // value: the button's new state. A press watches the audiometer's response switch while the
    // ear's tone runs and for the response delay after its release (15 s at most), flashing
    // rings at the point, then stores the point heard ("40") or not ("*40") and releases the
    // button. A release marks the audiogram modified and does nothing more. A failed exchange
    // ends it with the link's report, the tone stopped and no point.
    void btnPressR_Click(int16_t& value);
    void btnPressL_Click(int16_t& value);

private:
    void stimBtnON_mq7(int32_t ear);
    void captureResponse(int32_t ear, int16_t& value);
    struct HoldScope;
    graphics::EarStimulus& press(int32_t ear);
    StimulusWindow& w() { return *window_; }
    bool released(int32_t ear);
    // Draws one pass of rings on the graph at (x, level), radii 0 to `maxRadius` by `step`;
    // false when the ear was released during it.
    bool ringPass(graphics::GraphId graph, double x, double level, int32_t ear, int maxRadius, int step);
    // The present's result: on failure the report and the ear left off.
    bool presentWent(int16_t code, int32_t ear, ToneAt at);
    // A stop: tried once more when it fails, reported when both fail; the ear is off either way.
    void stopTone(int32_t ear, ToneAt at);
    // After an exception past a present: the ear's tone stopped first.
    void stopAfterError(int32_t ear);
    void holdsReturned();
    void noConnection(graphics::GraphId graph, const std::string& status, const std::string& question);

    graphics::AudiogramGraphics& graphics_;
    VORPPanel& vorp_;
    StimulusWindow noWindow_;
    StimulusWindow* window_ = &noWindow_;
    std::array<EarStimulusState, 2> ears_{};
    std::vector<std::function<void()>> afterHolds_;
    bool ending_ = false;
};

// The level as a point's text: a leading blank for 0 and more, a minus sign otherwise.
std::string pointLevelText(double level);
// " Stimulus ON: Frequency: 1000 Hz. Level: 42.5 dB." (the level in its shortest form).
std::string stimulusStatusText(int32_t frequency, float level);
// The grid column of the ear's curve type (0 when outside 0 to 5).
int16_t stimulusColumn(int16_t curveType, int32_t ear);
// The report of a failed link write: the driver's text and ". Please check your KORVA connection.".
std::string linkFailureText(int16_t code);

} // namespace zam::listening
