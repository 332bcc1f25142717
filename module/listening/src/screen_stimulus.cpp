// Tones from the screen: presentation, holds, indicators, and the tone-on and tone-off
// procedures of the TAX, MQ7 and VORP panels.
#include "listening/screen_stimulus.h"

#include "graphics/audiogram_graphics.h"
#include "graphics/level_lists.h"
#include "graphics/scales.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "link/clock.h"
#include "link/event_pump.h"
#include "link/exchange_lock.h"
#include "link/identification.h"
#include "link/mq7.h"
#include "link/result_texts.h"
#include "link/tax_audiometer.h"
#include "listening/vorp_panel.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <algorithm>
#include <exception>

namespace zam::listening {

using graphics::FrequencyList;
using graphics::GraphId;
using graphics::GraphPair;
using graphics::PanelList;

namespace {

constexpr int32_t kRight = 0;
constexpr int32_t kLeft = 1;

constexpr const char* kTaxQuestion = "No connection found with the KORVA Audiometer. Would you like to go to the "
                                     "'Communication Setup' window to check your settings?";
constexpr const char* kMq7Question = "No connection found with the KORVA MQ7 analyzer. Would you like to go to the "
                                     "'KORVA Communication Setup' window to check your settings?";
constexpr const char* kVorpQuestion = "No connection found with the KORVA VORP Audiometer. Would you like to go to "
                                      "the 'KORVA Communication Setup' window to check your settings?";
constexpr const char* kStimulusOff = " Stimulus OFF";

// Every ear value but 0 counts as left, so what comes out is 0 or 1 and can index the per-ear
// state.
int32_t side(int32_t ear) { return ear == 0 ? kRight : kLeft; }

// Runs f, passing over any error (the hold's statements, the indicators).
template <class F>
void skipErrors(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// The position 1 to 13 of the frequency in the audiogram frequencies, 0 when not there.
int16_t exactFrequencyIndex(int32_t frequency) {
    const auto& f = host::audiometricFrequencies;
    const auto it = std::find(f.begin(), f.end(), frequency);
    return it == f.end() ? int16_t(0) : static_cast<int16_t>(it - f.begin() + 1);
}

GraphId taxGraph(int32_t ear) { return ear == kRight ? graphics::CrvGrpR : graphics::CrvGrpL; }
GraphId mq7Graph(int32_t ear) { return ear == kRight ? graphics::crvGrpRmq7 : graphics::CrvGrpLmq7; }
GraphId vorpGraph(int32_t ear) { return ear == kRight ? graphics::crvGrpVORP_R : graphics::crvGrpVORP_L; }

} // namespace

// A level of zero or more gets a leading blank where a negative one has its minus sign, so 40 is
// stored as a blank and its digits, and -5 as it is.
std::string pointLevelText(double level) {
    const std::string text = runtime::toText(static_cast<float>(level));
    return level >= 0 ? " " + text : text;
}

std::string stimulusStatusText(int32_t frequency, float level) {
    return " Stimulus ON: Frequency: " + runtime::toText(frequency) + " Hz. Level: " + runtime::toText(level) + " dB.";
}

// Types 0 to 2 use the same column for both ears. For types 3 to 5 the left ear sits one column
// after the right: 2 and 1, 5 and 4, 8 and 7. A type outside 0 to 5 gives column 0.
int16_t stimulusColumn(int16_t curveType, int32_t ear) {
    static constexpr int16_t left[6] = {1, 3, 4, 2, 5, 8};
    static constexpr int16_t right[6] = {1, 3, 4, 1, 4, 7};
    if (curveType < 0 || curveType > 5) return 0;
    return side(ear) == kLeft ? left[curveType] : right[curveType];
}

std::string linkFailureText(int16_t code) {
    return link::commErrorText(code) + ". Please check your KORVA connection.";
}

// Counts a hold of an ear for as long as it is on the call stack.
struct ScreenStimulus::HoldScope {
    ScreenStimulus& s;
    int32_t ear;
    HoldScope(ScreenStimulus& stimulus, int32_t e) : s(stimulus), ear(side(e)) { ++s.ear(ear).holds; }
    ~HoldScope() {
        // The count drops before holding() is asked, or the hold now ending would still count
        // itself and the queued work would never start. Since this is a destructor, nothing may be
        // thrown from here; holdsReturned guards each call for that reason.
        --s.ear(ear).holds;
        if (!s.holding()) s.holdsReturned();
    }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;
};

ScreenStimulus::ScreenStimulus(graphics::AudiogramGraphics& graphics, VORPPanel& vorpPanel)
    : graphics_(graphics), vorp_(vorpPanel) {}

ScreenStimulus::~ScreenStimulus() = default;

void ScreenStimulus::attach(StimulusWindow* window) { window_ = window ? window : &noWindow_; }

graphics::EarStimulus& ScreenStimulus::press(int32_t ear) { return graphics_.press.ear(side(ear)); }

// Any value but 0 counts as released. The off procedures write -1 and the tone-on procedures write
// 0 before their tone starts.
bool ScreenStimulus::released(int32_t ear) { return press(ear).bStimulusOff != 0; }

// Work that must not run underneath a hold loop goes through here. With no hold running it runs at
// once and its errors reach the caller; queued work runs later from the last hold's destructor,
// where its errors are skipped. An empty function is ignored.
void ScreenStimulus::whenHoldsEnd(std::function<void()> then) {
    if (!then) return;
    if (!holding()) {
        then();
        return;
    }
    afterHolds_.push_back(std::move(then));
}

void ScreenStimulus::holdsReturned() {
    // The list is moved out before the walk, so a call that queues more work adds to a fresh list
    // and does not disturb the one being iterated.
    auto calls = std::move(afterHolds_);
    afterHolds_.clear();
    for (auto& call : calls) skipErrors(call);
}

// --- The graphics' listening seam ---

void ScreenStimulus::updateCurrentEarLabels(int32_t ear) { w().updateCurrentEarLabels(ear); }
int32_t ScreenStimulus::windowCurrentEar() { return w().windowCurrentEar(); }
void ScreenStimulus::selectComboItemByData(FrequencyList list, int32_t value) { w().selectComboItemByData(list, value); }

void ScreenStimulus::showStimulusShapeL(bool isOn) {
    // The indicators are guarded because they are switched in the middle of starting and stopping
    // tones: a drawing error must not cut short the steps that follow.
    skipErrors([&] { w().showIndicator(Indicator::TaxLeft, isOn); });
}
void ScreenStimulus::showStimulusShapeR(bool isOn) {
    skipErrors([&] { w().showIndicator(Indicator::TaxRight, isOn); });
}
void ScreenStimulus::showStimulusShapeMQ7(bool isOn) {
    skipErrors([&] { w().showIndicator(Indicator::Mq7, isOn); });
}
void ScreenStimulus::showStimulusShapeEar(bool isOn, int32_t ear) {
    skipErrors([&] { w().showIndicator(ear == 1 ? Indicator::VorpLeft : Indicator::VorpRight, isOn); });
}
void ScreenStimulus::showPatientResponseShape(bool isOn) {
    skipErrors([&] { w().showIndicator(Indicator::PatientResponse, isOn); });
}

void ScreenStimulus::flashPatientResponseShape() {
    showPatientResponseShape(true);
    // Blocks for 100 ms. The wait is guarded, so the indicator goes off again even when the clock
    // fails.
    skipErrors([] { link::linkClock().waitMilliseconds(100); });
    showPatientResponseShape(false);
}

void ScreenStimulus::setStimulusStateText(int32_t ear, const std::string& text) {
    EarStimulusState& s = this->ear(ear);
    s.stateText = text;
    // A graph's release sets it, then stops the tone itself.
    if (text == "OFF") s.toneOn = ToneAt::None;
}

void ScreenStimulus::setResponseButton(int32_t ear, bool pressed) { w().setResponseButton(side(ear), pressed); }

// --- Link results ---

bool ScreenStimulus::presentWent(int16_t code, int32_t ear, ToneAt at) {
    EarStimulusState& s = this->ear(ear);
    if (code == 0) {
        s.toneOn = at;
        return true;
    }
    // The tone did not start: the ear stays off on screen.
    switch (at) {
    case ToneAt::TAX: ear == kRight ? showStimulusShapeR(false) : showStimulusShapeL(false); break;
    case ToneAt::VORP: showStimulusShapeEar(false, ear); break;
    case ToneAt::MQ7: showStimulusShapeMQ7(false); break;
    case ToneAt::None: break;
    }
    s.stateText = "OFF";
    const GraphId graph = at == ToneAt::VORP ? vorpGraph(ear) : at == ToneAt::MQ7 ? mq7Graph(ear) : taxGraph(ear);
    skipErrors([&] { w().setStatusText(graph, kStimulusOff); });
    ui::msgBox(linkFailureText(code), ui::mb::OKOnly, host::kApplicationTitle);
    return false;
}

// Stops the tone of one ear and forgets it. A failure is told only when a tone was recorded as on,
// so a precautionary stop of a silent ear stays quiet. toneOn becomes None whatever the result,
// and before the message box opens.
void ScreenStimulus::stopTone(int32_t ear, ToneAt at) {
    auto stop = [&]() -> int16_t {
        try {
            switch (at) {
            case ToneAt::MQ7: return link::stopMQ7AudioSignal();
            case ToneAt::TAX:
            case ToneAt::VORP: // the VORP's channel goes off by the TAX stop
            case ToneAt::None: return ear == kRight ? link::stopAudiometerStimulusR() : link::stopAudiometerStimulusL();
            }
        } catch (...) {
        }
        // Reached when the link threw. The exception becomes a result code, so a thrown error gets
        // the same second attempt and the same message as a refused stop.
        return link::kNoAudiometerAnswer;
    };
    int16_t code = stop();
    if (code != 0) code = stop(); // once more: the tone must not stay in the patient's ear
    EarStimulusState& s = this->ear(ear);
    // Has to be read before the next line clears toneOn, or the failure message below would never
    // appear.
    const bool wasOn = s.toneOn != ToneAt::None;
    s.toneOn = ToneAt::None;
    if (code != 0 && wasOn) ui::msgBox(linkFailureText(code), ui::mb::OKOnly, host::kApplicationTitle);
}

void ScreenStimulus::reportStopFailure(int16_t code) {
    ui::msgBox(linkFailureText(code), ui::mb::OKOnly, host::kApplicationTitle);
}

// Called from the catch blocks of the tone-on path. It acts on toneOn alone: an error before the
// tone was recorded sends no stop to the device. Being guarded, it does not throw out of a catch
// block.
void ScreenStimulus::stopAfterError(int32_t ear) {
    const ToneAt at = this->ear(ear).toneOn;
    if (at == ToneAt::None) return;
    skipErrors([&] { stopTone(ear, at); });
}

void ScreenStimulus::noConnection(GraphId graph, const std::string& status, const std::string& question) {
    w().setStatusText(graph, status);
    if (ui::msgBox(question, ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes) w().showCommSetupWindow();
}

// Draws one sweep of rings around the point, with radii 0, 20, 40 and 60 for a maximum of 60 and a
// step of 20. The release is tested after each ring, so a release seen in mid-sweep ends it there
// with false. Failed drawing is skipped and does not count as a release.
bool ScreenStimulus::ringPass(GraphId graph, double x, double level, int32_t ear, int maxRadius, int step) {
    for (int r = 0; r <= maxRadius; r += step) {
        skipErrors([&] { graphics_.drawRing(graph, x, level, r); });
        skipErrors([] { link::linkClock().waitMilliseconds(1.0); });
        if (released(ear)) return false;
    }
    return true;
}

// --- Presentation ---

void ScreenStimulus::presentStimulusR(int32_t frequency, float level, GraphId, int16_t, double x,
                                      int16_t frequencyIndex, bool flash) {
    // After the tone has started there are three ways on. An input source from 1 to 4 leaves the
    // tone running and returns. With the patient's response switch, the response button is pressed
    // and captureResponse does the rest. Otherwise the method stores the point itself and holds
    // until the release, so its caller does not get control back before then.
    try {
        if (!link::isTAXAudiometerConnected()) {
            noConnection(graphics::CrvGrpR, " No connection found with the KORVA Audiometer.", kTaxQuestion);
            return;
        }
        // Released while it ran (a nested tone of a list's selection): nothing more.
        if (released(kRight)) return;
        w().setStatusText(graphics::CrvGrpR, stimulusStatusText(frequency, level));
        showStimulusShapeR(true);
        ear(kRight).stateText = "ON";
        // Cleared before the tone starts, because captureResponse reads -1 here as the end of the
        // current tone; a value left by the previous tone would be judged against an old end time.
        press(kRight).bStimulusEnded = 0;
        if (!presentWent(link::presentAudiometerStimulus(frequency, level, 0), kRight, ToneAt::TAX)) return;
        const int32_t input = link::taxPanelSettings.panelInputSourceR;
        if (input >= 1 && input <= 4) {
            // The tone stays on until a release switches it off; nothing is stored or held.
        } else if (host::audiometerSettings.patientRspSwitch) {
            if (graphics::PictureSurface* s = graphics_.surface(graphics::CrvGrpR)) {
                s->currentX = x;
                s->currentY = level;
            }
            // The button's Click runs the capture inside this call, so the position must already
            // be in the surface and the ear's fields already filled. When the call returns, the
            // point has been dealt with.
            w().setResponseButton(kRight, true);
        } else {
            HoldScope hold(*this, kRight);
            skipErrors([&] {
                graphics::frequencySelection.selectedFrequencyIndex = static_cast<uint8_t>(frequencyIndex);
                w().storeMeasuredPoint(frequencyIndex, pointLevelText(level), kRight);
            });
            // The release arrives as a message, so pumping messages is what lets stimBtnOFF_R run
            // and set the flag this loop waits for. Without the pump the loop would not see a
            // release.
            while (!released(kRight)) {
                skipErrors([] { link::letPendingMessagesRun(); });
                if (released(kRight)) break;
                if (flash && !ringPass(graphics::CrvGrpR, x, level, kRight, 60, 20)) break;
            }
            // Set again because the handlers run during the hold may have selected another
            // frequency.
            graphics::frequencySelection.selectedFrequencyIndex = static_cast<uint8_t>(frequencyIndex);
        }
        w().setResponseButton(kRight, false);
    } catch (...) {
        stopAfterError(kRight);
    }
}

// Reports through its two references whether the analyzer is an MQ7 and whether it can give tones.
// Readiness is tried in order: the stored setting, then a query to the device, and the preparation
// runs only if both say no. An error counts as not found, and mq7Found keeps the same answer for
// later.
void ScreenStimulus::prepareStimulusMQ7(bool& ready, bool& found) {
    try {
        host::BusyPointer busy;
        ready = false;
        const int16_t type = link::GetMachineType(host::instrumentPorts.analyzerPort);
        link::identification.analyzerType = type;
        if (type == link::machine::MQ7) {
            found = true;
            ready = host::audiometerSettings.mq7AudiometerReady || link::isMQ7ReadyForAudiometry() ||
                    link::prepareMQ7ForAudiometry(analyzerEar);
        } else {
            found = false;
        }
        mq7Found = found;
    } catch (...) {
        found = false;
        mq7Found = false;
    }
}

// Starts an MQ7 tone and returns while it sounds: unlike the other presentations it has no hold
// loop and stores no point. The tone lasts until stimBtnOFF_MQ7 or endScreenTones stops it.
void ScreenStimulus::presentStimulusMQ7(int32_t frequency, float level, GraphId graph, int16_t, double, int16_t,
                                        bool, int32_t ear) {
    ear = side(ear);
    try {
        bool ready = false;
        bool found = false;
        prepareStimulusMQ7(ready, found);
        if (!found) {
            noConnection(graph, " No connection found with the KORVA MQ7 Audiometer.", kMq7Question);
            return;
        }
        if (!ready) {
            w().setStatusText(graph, " KORVA MQ7 Audiometer is not setup correctly.");
            return;
        }
        link::letPendingMessagesRun();
        // A quick click is released during those messages: no tone then.
        if (released(ear)) return;
        // The device gets a whole level, with halves going to the even number: 42.5 is sent as 42
        // and 43.5 as 44. The status text below still shows the level as it was given.
        const auto wholeLevel = static_cast<int16_t>(runtime::roundHalfEven(level));
        // The result is a bool and not a link code, so presentWent cannot be used here; the off
        // state is set by hand and no failure text is shown.
        const bool went = link::presentMQ7AudioSignal(wholeLevel, runtime::checkedInteger(frequency), ear);
        if (!went) {
            showStimulusShapeMQ7(false);
            this->ear(ear).stateText = "OFF";
            return;
        }
        // Recorded directly after the start, before any window call: if one of those throws,
        // stopAfterError finds the tone and stops it.
        this->ear(ear).toneOn = ToneAt::MQ7;
        w().setStatusText(graph, stimulusStatusText(frequency, level));
        showStimulusShapeMQ7(true);
        this->ear(ear).stateText = "ON";
    } catch (...) {
        stopAfterError(ear);
    }
}

void ScreenStimulus::presentStimulusVORP(int32_t frequency, float level, GraphId graph, int16_t column, double x,
                                         int16_t frequencyIndex, bool flash, int32_t ear) {
    ear = side(ear);
    try {
        if (!link::isAudiometerConnected()) {
            noConnection(graph, " No connection found with the KORVA VORP Audiometer.", kVorpQuestion);
            return;
        }
        if (released(ear)) return;
        showStimulusShapeEar(true, ear);
        if (!presentWent(vorp_.setVORPChannelRegisters(frequency, level, ear), ear, ToneAt::VORP)) return;
        // Returns only once the ear is released, since the hold runs inside this call.
        holdStimulusVORP(frequency, level, graph, column, x, frequencyIndex, flash, ear);
    } catch (...) {
        stopAfterError(ear);
    }
}

// The VORP's counterpart of the hold in presentStimulusR, without the choice by input source or
// response switch: it stores the point once at the start, then pumps messages and draws rings
// until the release. The tone must already be sounding; stopping it is left to stimBtnOFF_VORP.
void ScreenStimulus::holdStimulusVORP(int32_t frequency, float level, GraphId graph, int16_t, double x,
                                      int16_t frequencyIndex, bool flash, int32_t ear) {
    ear = side(ear);
    w().setStatusText(graph, stimulusStatusText(frequency, level));
    this->ear(ear).stateText = "ON";
    HoldScope hold(*this, ear);
    skipErrors([&] {
        graphics::frequencySelection.selectedFrequencyIndex = static_cast<uint8_t>(frequencyIndex);
        w().storeMeasuredPointVORP(frequencyIndex, pointLevelText(level), ear);
    });
    while (!released(ear)) {
        skipErrors([] { link::letPendingMessagesRun(); });
        if (released(ear)) break;
        if (flash && !ringPass(graph, x, level, ear, 60, 20)) break;
    }
    graphics::frequencySelection.selectedFrequencyIndex = static_cast<uint8_t>(frequencyIndex);
}

// --- Tone on ---

namespace {

// P2 to P6 of a tone-on: the level and frequency of the panel, the column and x.
struct ToneValues {
    float level = 0;
    int32_t frequency = 0;
    int16_t column = 0;
    double x = 0;
};

// A graph without a surface gives x = 0 and no error, so a tone can still be given while its graph
// is not there.
double xOnGraph(graphics::AudiogramGraphics& g, GraphId graph, int32_t frequency) {
    graphics::PictureSurface* s = g.surface(graph);
    if (!s) return 0;
    return graphics::xOfFrequency(s->scaleWidthW(), runtime::checkedInteger(frequency));
}

ToneValues panelTone(StimulusWindow& w, graphics::AudiogramGraphics& g, PanelList levels,
                            FrequencyList frequencies, GraphId graph, int32_t ear) {
    ToneValues v;
    graphics::LevelList* list = w.levelList(levels);
    // Raised before any tone has started, so the tone-on that called this has nothing to stop and
    // just reports the error.
    if (!list) runtime::raise(runtime::err::ObjectNotSet);
    v.level = graphics::getAmplitudeFromList(*list);
    v.frequency = w.selectedFrequency(frequencies);
    v.column = stimulusColumn(g.grids().currentCurveType[side(ear)], ear);
    v.x = xOnGraph(g, graph, v.frequency);
    return v;
}

// The ear's stimulus fields from the panel's tone.
void recordStimulus(graphics::EarStimulus& p, const ToneValues& v) {
    // captureResponse reads these fields again on each pass, so a change made while the tone runs
    // moves the rings and the point. The level is stored as an integer here, whereas ToneValues
    // keeps its fraction.
    p.stimLevel = runtime::toInteger(v.level);
    p.stimColumn = v.column;
    p.stimFrequency = runtime::checkedInteger(v.frequency);
}

} // namespace

void ScreenStimulus::stimBtnON_L() {
    graphics::EarStimulus& p = press(kLeft);
    try {
        // The last tone-off left -1 here. Without this reset released() would be true at once and
        // no tone would start.
        p.bStimulusOff = 0;
        graphics_.grids().setModifiedFlag();
        ToneValues v = panelTone(w(), graphics_, PanelList::cmbAmpL, FrequencyList::cmbFrequencyL, graphics::CrvGrpL,
                                 kLeft);
        // Rounded before it is recorded and sent, so that the tone, the rings and the stored point
        // agree: 42.5 becomes 42 in all of them. The right ear's tone-on passes its level on
        // unrounded.
        v.level = static_cast<float>(runtime::roundHalfEven(v.level));
        recordStimulus(p, v);
        if (!link::isTAXAudiometerConnected()) {
            noConnection(graphics::CrvGrpL, "No connection found with the KORVA Audiometer. ", kTaxQuestion);
            return;
        }
        if (released(kLeft)) return;
        w().setStatusText(graphics::CrvGrpL, " Stimulus ON: Freq: " + runtime::toText(v.frequency) + " Hz. Amp: " +
                                                 runtime::toText(p.stimLevel) + " dB.");
        showStimulusShapeL(true);
        if (!presentWent(link::presentAudiometerStimulus(v.frequency, v.level, 1), kLeft, ToneAt::TAX)) return;
        ear(kLeft).stateText = "ON";
        p.bStimulusEnded = 0;
        const int32_t input = link::taxPanelSettings.panelInputSourceL;
        if (input >= 1 && input <= 4) {
            // The tone stays on until a tone-off ends it; no point.
        } else if (host::audiometerSettings.patientRspSwitch) {
            if (graphics::PictureSurface* s = graphics_.surface(graphics::CrvGrpL)) {
                s->currentX = v.x;
                s->currentY = v.level;
            }
            w().setResponseButton(kLeft, true);
        } else {
            {
                // The hold ends with this inner block, so work queued by whenHoldsEnd runs before
                // the point is stored for the second time below.
                HoldScope hold(*this, kLeft);
                skipErrors([&] {
                    w().storeMeasuredPoint(graphics::getAudiogramFrequencyIndex(double(p.stimFrequency)),
                                           pointLevelText(p.stimLevel), kLeft);
                });
                while (true) {
                    skipErrors([] { link::letPendingMessagesRun(); });
                    if (released(kLeft)) break;
                    // With taxReverse set no rings are drawn, and the loop does nothing but pump
                    // messages and look for the release.
                    if (!ear(kLeft).taxReverse) {
                        // Starts as true so that an error during the rings counts as a tone still
                        // on; the hold then ends by a release and not by a drawing fault.
                        bool on = true;
                        skipErrors([&] { on = ringPass(graphics::CrvGrpL, v.x, p.stimLevel, kLeft, 60, 20); });
                        if (!on) break;
                    }
                }
            }
            // The point as it stands after the release (a level change meanwhile).
            w().storeMeasuredPoint(graphics::getAudiogramFrequencyIndex(double(p.stimFrequency)),
                                   pointLevelText(p.stimLevel), kLeft);
        }
        w().setResponseButton(kLeft, false);
    } catch (...) {
        // The stop comes before the message, because the tone would otherwise go on sounding while
        // the message waits for an answer.
        stopAfterError(kLeft);
        host::showErrorMessage("stimBtnON_L_ERR: ", true, 0);
    }
}

void ScreenStimulus::stimBtnON_R() {
    graphics::EarStimulus& p = press(kRight);
    try {
        p.bStimulusOff = 0;
        graphics_.grids().setModifiedFlag();
        const ToneValues v = panelTone(w(), graphics_, PanelList::cmbAmpR, FrequencyList::cmbFrequencyR,
                                       graphics::CrvGrpR, kRight);
        recordStimulus(p, v);
        // Handles its own errors, so the catch below serves the steps before this call. The last
        // argument turns the rings off while taxReverse is set.
        presentStimulusR(v.frequency, v.level, graphics::CrvGrpR, v.column, v.x, exactFrequencyIndex(v.frequency),
                         !ear(kRight).taxReverse);
    } catch (...) {
        stopAfterError(kRight);
        host::showErrorMessage("stimBtnON_R_ERR: ", true, 0);
    }
}

void ScreenStimulus::stimBtnON_mq7L() { stimBtnON_mq7(kLeft); }
void ScreenStimulus::stimBtnON_mq7R() { stimBtnON_mq7(kRight); }

// Both ears share this body; the ear picks the lists, the graph and the error text. The fields are
// recorded before presentStimulusMQ7, which pumps messages and can therefore meet a release of
// this very press.
void ScreenStimulus::stimBtnON_mq7(int32_t e) {
    const bool left = e == kLeft;
    graphics::EarStimulus& p = press(e);
    const GraphId graph = left ? graphics::CrvGrpLmq7 : graphics::crvGrpRmq7;
    try {
        graphics_.grids().setModifiedFlag();
        const ToneValues v = panelTone(w(), graphics_, left ? PanelList::cmbAmpMQ7L : PanelList::cmbAmpMQ7R,
                                       left ? FrequencyList::cmbFrequencyMQ7L : FrequencyList::cmbFrequencyMQ7R,
                                       graph, e);
        recordStimulus(p, v);
        p.bStimulusOff = 0;
        ear(e).stateText = "ON";
        presentStimulusMQ7(v.frequency, v.level, graph, v.column, v.x, exactFrequencyIndex(v.frequency), true, e);
    } catch (...) {
        stopAfterError(e);
        host::showErrorMessage(left ? "stimBtnON_mq7L_ERR: " : "stimBtnON_mq7R_ERR: ", true, 0);
    }
}

void ScreenStimulus::stimBtnON_VORP(int32_t& earArg) {
    const int32_t e = side(earArg);
    graphics::EarStimulus& p = press(e);
    try {
        graphics_.grids().setModifiedFlag();
        // Level and frequency come from the VORP panel's channel and not from the window's lists,
        // so panelTone is not used here.
        const float level = vorp_.getVORPChannelLevel(e);
        const int32_t frequency = runtime::toLong(vorp_.getVORPFrequency());
        const int16_t column = stimulusColumn(graphics_.grids().currentCurveType[e], e);
        const double x = xOnGraph(graphics_, vorpGraph(e), frequency);
        p.stimLevel = runtime::toInteger(level);
        p.stimColumn = column;
        p.stimFrequency = runtime::checkedInteger(frequency);
        p.bStimulusOff = 0;
        ear(e).stateText = "ON";
        presentStimulusVORP(frequency, level, vorpGraph(e), column, x, exactFrequencyIndex(frequency), true, e);
    } catch (...) {
        stopAfterError(e);
        host::showErrorMessage("stimBtnON_mq7R_ERR: ", true, 0);
    }
}

// --- Tone off ---
// An error in an off procedure never skips its stop: the steps before the stop are each guarded,
// the stop runs, and the first error then ends the procedure.

void ScreenStimulus::stimBtnOFF_L() {
    graphics::EarStimulus& p = press(kLeft);
    // Set before anything else, so that a hold loop further down the call stack ends as soon as
    // control returns to it, even if a later step fails.
    p.bStimulusOff = -1;
    std::exception_ptr error;
    try {
        link::letPendingMessagesRun();
    } catch (...) {
        error = std::current_exception();
    }
    bool connected = false;
    skipErrors([&] { connected = link::isTAXAudiometerConnected(); });
    // The second condition covers a connection check that failed or said no while a tone is
    // recorded as on: the stop is tried all the same.
    if (connected || ear(kLeft).toneOn != ToneAt::None) stopTone(kLeft, ToneAt::TAX);
    try {
        // An error kept from the message pump surfaces here, after the stop. It skips the screen
        // steps and goes to the message below.
        if (error) std::rethrow_exception(error);
        // This flag and the tick belong together: captureResponse accepts a response read after
        // the release only if it lies within the response delay of this tick. With a delay of 2 s,
        // one at 1500 ms counts and one at 2500 ms does not.
        p.bStimulusEnded = -1;
        p.stimulusEndTick = static_cast<double>(link::linkClock().milliseconds());
        showStimulusShapeL(false);
        ear(kLeft).stateText = "OFF";
        w().setStatusText(graphics::CrvGrpL, kStimulusOff);
        w().setGraphCrossPointer(graphics::CrvGrpL);
        w().redrawGraphs(GraphPair::TAX, kLeft);
    } catch (...) {
        host::showErrorMessage("stimBtnOFF_L_ERR: ", true, 0);
    }
}

// With stop false only the release is flagged: the ear's hold loop ends, while the device, the
// state text and the indicator stay as they are. Errors on this side end the procedure without a
// message, unlike on the left.
void ScreenStimulus::stimBtnOFF_R(bool stop) {
    graphics::EarStimulus& p = press(kRight);
    p.bStimulusOff = -1;
    if (!stop) return;
    std::exception_ptr error;
    try {
        link::letPendingMessagesRun();
    } catch (...) {
        error = std::current_exception();
    }
    bool connected = false;
    skipErrors([&] { connected = link::isTAXAudiometerConnected(); });
    if (connected || ear(kRight).toneOn != ToneAt::None) stopTone(kRight, ToneAt::TAX);
    if (error) return;
    try {
        p.bStimulusEnded = -1;
        p.stimulusEndTick = static_cast<double>(link::linkClock().milliseconds());
        showStimulusShapeR(false);
        ear(kRight).stateText = "OFF";
        w().setStatusText(graphics::CrvGrpR, kStimulusOff);
        w().setGraphCrossPointer(graphics::CrvGrpR);
        w().redrawGraphs(GraphPair::TAX, kRight);
    } catch (...) {
    }
}

void ScreenStimulus::stimBtnOFF_MQ7(int32_t earArg, bool stop) {
    // Returns without even flagging the release, unlike the TAX and VORP procedures, which set
    // bStimulusOff first.
    if (!stop) return;
    const int32_t e = side(earArg);
    graphics::EarStimulus& p = press(e);
    std::exception_ptr error;
    try {
        link::letPendingMessagesRun();
    } catch (...) {
        error = std::current_exception();
    }
    // Sent without asking for a connection first; stopTone shows a failure only if a tone was
    // recorded as on.
    stopTone(e, ToneAt::MQ7);
    if (error) return;
    try {
        p.bStimulusEnded = -1;
        p.stimulusEndTick = static_cast<double>(link::linkClock().milliseconds());
        showStimulusShapeMQ7(false);
        // Can follow the stop because no MQ7 hold loop waits for this flag; presentStimulusMQ7
        // tests it once, before its tone.
        p.bStimulusOff = -1;
        ear(e).stateText = "OFF";
        w().setStatusText(mq7Graph(e), kStimulusOff);
        w().setGraphCrossPointer(mq7Graph(e));
        w().showMq7StimulusButtonNormal(e);
        w().redrawGraphs(GraphPair::MQ7, e);
    } catch (...) {
    }
}

void ScreenStimulus::stimBtnOFF_VORP(int32_t earArg, bool stop) {
    const int32_t e = side(earArg);
    graphics::EarStimulus& p = press(e);
    p.bStimulusOff = -1;
    if (!stop) return;
    std::exception_ptr error;
    try {
        link::letPendingMessagesRun();
        // Called directly and not through the guarded showStimulusShapeEar, so a failure here is
        // kept in error: the stop below still runs, and the procedure then ends before the
        // remaining screen steps.
        w().showIndicator(e == kLeft ? Indicator::VorpLeft : Indicator::VorpRight, false);
    } catch (...) {
        error = std::current_exception();
    }
    stopTone(e, ToneAt::VORP);
    if (error) return;
    try {
        p.bStimulusEnded = -1;
        p.stimulusEndTick = static_cast<double>(link::linkClock().milliseconds());
        ear(e).stateText = "OFF";
        w().setStatusText(vorpGraph(e), kStimulusOff);
        w().setGraphCrossPointer(vorpGraph(e));
        w().redrawGraphs(GraphPair::VORP, e);
    } catch (...) {
    }
}

// --- Never left on ---

void ScreenStimulus::endScreenTones() {
    if (ending_) return; // an off procedure's messages deactivate the window again
    ending_ = true;
    try {
        // Both ears are flagged before either is stopped. The off procedures pump messages, and
        // the other ear's hold must not take that time as a tone still wanted.
        for (int32_t e : {kRight, kLeft}) press(e).bStimulusOff = -1;
        skipErrors([&] { cancelStimulusReverse(); });
        // Has to come before toneOn is read below: it stops the ears in VORP reverse itself, and
        // they then show None and "OFF" and are not stopped a second time.
        skipErrors([&] { cancelStimulusReverseVORP(); });
        for (int32_t e : {kRight, kLeft}) {
            EarStimulusState& s = ear(e);
            s.taxButtonHeld = s.mq7ButtonHeld = s.vorpButtonHeld = false;
            ToneAt at = s.toneOn;
            // A tone of a graph press is known by its state text alone.
            if (at == ToneAt::None && s.stateText == "ON") {
                // Tab 5 means the MQ7 and tab 6 the VORP; any other tab means the TAX. If the
                // window cannot tell its tab, the 0 stands and the TAX stop is used.
                int16_t tab = 0;
                skipErrors([&] { tab = w().shownTab(); });
                at = tab == 5 ? ToneAt::MQ7 : tab == 6 ? ToneAt::VORP : ToneAt::TAX;
            }
            switch (at) {
            case ToneAt::TAX: e == kLeft ? stimBtnOFF_L() : stimBtnOFF_R(true); break;
            case ToneAt::MQ7: stimBtnOFF_MQ7(e, true); break;
            case ToneAt::VORP: stimBtnOFF_VORP(e, true); break;
            case ToneAt::None: break;
            }
        }
    } catch (...) {
    }
    // Reached on every path, since the catch above swallows all errors; if the flag stayed set,
    // later calls would return at once and leave their tones on.
    ending_ = false;
}

void ScreenStimulus::cancelStimulusReverseVORP() {
    for (int32_t e : {kRight, kLeft}) {
        if (!ear(e).vorpReverse) continue;
        // Cleared before the off procedure, whose message pump can lead back here; a nested call
        // then passes over this ear.
        ear(e).vorpReverse = false;
        skipErrors([&] { w().showReverseButtonNormal(GraphPair::VORP, e); });
        stimBtnOFF_VORP(e, true);
    }
}

} // namespace zam::listening
