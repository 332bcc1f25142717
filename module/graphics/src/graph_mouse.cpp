// Presses, releases and pointer moves on the four graphs of the TAX and MQ7 tabs.
#include "graphics/audiogram_graphics.h"
#include "graphics/level_lists.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QCoreApplication>
#include <QPainter>

namespace zam::graphics {

using audiogram::kLeftEar;
using audiogram::kRightEar;

// Ties a graph to its ear, its tab and the two lists that follow a press on it. The tax flag
// chooses between the TAX and MQ7 paths in the handlers; name goes into error messages.
struct AudiogramGraphics::GraphRole {
    GraphId id;
    int32_t ear;
    bool tax;
    const char* name;
    PanelList levelList;
    FrequencyList frequencyList;
};

namespace {

constexpr const char* kFrequencyMessage = "please select a different frequency level. 125 <Frequency <=8000 ";
constexpr const char* kNoConnectionText = " No connection found with the KORVA Audiometer";
constexpr const char* kNoConnectionQuestion =
    "No connection found with the KORVA Audiometer. Would you like to go to the 'Communication Setup' window to "
    "check your settings?";

// The flags here are 16-bit integers set to -1 for true and 0 for false, so any nonzero value
// counts as true.
bool isTrue(int16_t b) { return b != 0; }

} // namespace

// The table is static, so the returned pointer stays valid after the call. An unknown graph gives
// null, and the mouse handlers then return without doing anything.
const AudiogramGraphics::GraphRole* AudiogramGraphics::roleOf(GraphId graph) {
    static const GraphRole roles[] = {
        {CrvGrpL, kLeftEar, true, "CrvGrpL", PanelList::cmbAmpL, FrequencyList::cmbFrequencyL},
        {CrvGrpR, kRightEar, true, "CrvGrpR", PanelList::cmbAmpR, FrequencyList::cmbFrequencyR},
        {CrvGrpLmq7, kLeftEar, false, "CrvGrpLmq7", PanelList::cmbAmpMQ7L, FrequencyList::cmbFrequencyMQ7L},
        {crvGrpRmq7, kRightEar, false, "crvGrpRmq7", PanelList::cmbAmpMQ7R, FrequencyList::cmbFrequencyMQ7R},
    };
    for (const GraphRole& r : roles)
        if (r.id == graph) return &r;
    return nullptr;
}

// Lets waiting events, such as a mouse release, run inside the current handler. Callers must
// expect state and surfaces to have changed when this returns.
void AudiogramGraphics::letPendingMessagesRun() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// Turns the press position into a level and a frequency, records them as the ear's stimulus, and
// then acts on the button. Buttons 2 and 4 present a tone or open the menu, depending on the
// settings; another button stores the point at once without a tone.
void AudiogramGraphics::graphMouseDown(GraphId graph, int16_t button, int16_t, float X, float Y) {
    const GraphRole* role = roleOf(graph);
    if (!role) return;
    EarStimulus& st = press.ear(role->ear);
    try {
        if (role->tax) st.bStimulusOff = 0;
        if (listening_->windowCurrentEar() != role->ear) listening_->updateCurrentEarLabels(role->ear);
        if (!role->tax) window_->refreshCurveTypeSelection(role->ear);
        // While the listening loop runs, a TAX press ends here: the ear labels may have changed,
        // but no level is picked and the data is not marked as modified.
        if (role->tax && host::moduleFlags.listeningLoopActive) return;
        grids_.setModifiedFlag();

        LevelList* levels = window_->levelList(role->levelList);
        // Raised so that the handler below reports the missing list, instead of a null reference
        // being used.
        if (!levels) runtime::raise(runtime::err::ObjectNotSet);
        const float level = setAmplitudeInList(*levels, Y);
        PictureSurface* s = surface(graph);
        if (!s) return;
        const int16_t W = s->scaleWidthW();
        // Besides returning the frequency, this call updates frequencySelection, which the lines
        // below read, so it has to come before them.
        const int32_t f = getFrequencyFromX(double(X), W);
        // Computed back from the chosen frequency, so a ring is centred on the frequency's line
        // and not on the exact spot pressed.
        const double x = xOfFrequency(W, runtime::toInteger(double(f)));
        const int16_t frequencyIndex = frequencySelection.selectedFrequencyIndex;
        const int16_t column = static_cast<int16_t>(grids_.cellOf(grids_.currentCurveType[role->ear], role->ear).col);

        st.stimLevel = runtime::toInteger(double(level));
        st.stimColumn = column;
        st.stimFrequency = runtime::toInteger(double(f));
        // The frequency index is 1-based and the stimulus row 0-based.
        st.stimRow = static_cast<int16_t>(frequencyIndex - 1);
        // Keeps the array lookup below from using index -1 when no frequency is selected.
        if (frequencySelection.selectedFrequencyIndex < 1) frequencySelection.selectedFrequencyIndex = 1;
        press.graphFrequency = host::audiometricFrequencies[frequencySelection.selectedFrequencyIndex - 1];

        // A left press on the left TAX graph writes the level as the run time's Str does.
        const std::string levelText =
            graph == CrvGrpL && level >= 0 ? " " + runtime::toText(level) : runtime::toText(level);

        if (button == 2 || button == 4) {
            if (host::audiometerSettings.sendSignalRightClickOnGraph) {
                if (press.graphFrequency < 125 || press.graphFrequency > 8000) {
                    // No tone was measured there: nothing is presented and nothing stored.
                    ui::msgBox(kFrequencyMessage, ui::mb::OKOnly, host::kApplicationTitle);
                    return;
                }
                if (graph == CrvGrpL) {
                    leftTaxTone(*role, X, Y, level, x, frequencyIndex, levelText);
                } else if (graph == CrvGrpR) {
                    // While this flag is set, graphMouseMove returns early, so the marker and
                    // readout do not follow the pointer during the tone. graphMouseUp clears it.
                    st.bGraphToneOn = -1;
                    st.bStimulusOff = 0;
                    listening_->selectComboItemByData(role->frequencyList, press.graphFrequency);
                    listening_->presentStimulusR(press.graphFrequency, level, graph, column, x, frequencyIndex, true);
                } else {
                    st.bGraphToneOn = -1;
                    st.bStimulusOff = 0;
                    listening_->selectComboItemByData(role->frequencyList, press.graphFrequency);
                    listening_->presentStimulusMQ7(press.graphFrequency, level, graph, column, x, frequencyIndex, true,
                                                   role->ear);
                }
                return;
            }
            // With tones on right click switched off, the same press opens the menu and stores
            // nothing itself.
            window_->popupGraphMenu(role->ear);
            return;
        }

        s->setPointerNone();
        listening_->selectComboItemByData(role->frequencyList, press.graphFrequency);
        // The store calls get a local copy of the ear, so the shared role table cannot be changed
        // through them.
        int32_t ear = role->ear;
        if (role->tax) window_->storeMeasuredPoint(frequencyIndex, levelText, ear);
        else window_->storeMeasuredPointMQ7(frequencyIndex, levelText, ear);
    } catch (...) {
        host::showErrorMessage(std::string(role->name) + "_MouseDown_ERROR: ", true, 0);
    }
}

// Presents a tone from the left TAX graph. Once it has started, the point is stored and this call
// stays in a loop that draws rings until the release sets bStimulusOff. That release is handled by
// graphMouseUp, which runs nested inside this function when events are let through.
void AudiogramGraphics::leftTaxTone(const GraphRole& role, float X, float Y, float level, double x,
                                    int16_t frequencyIndex, const std::string& levelText) {
    EarStimulus& st = press.L;
    st.bGraphToneOn = -1;
    // Must be cleared before the hold loop, because the previous release left it at -1 and the
    // loop would end at once.
    st.bStimulusOff = 0;
    // Without a connection the user is offered the setup window, and no tone is sent or point
    // stored.
    if (!link_->isTAXAudiometerConnected()) {
        window_->setReadout(role.id, kNoConnectionText);
        if (ui::msgBox(kNoConnectionQuestion, ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes)
            window_->showCommSetupWindow();
        return;
    }
    st.bStimulusEnded = 0;
    window_->setReadout(role.id, " Stimulus ON: Freq: " + std::to_string(press.graphFrequency) + " Hz. Amp: " +
                                     runtime::toText(level) + " dB.");
    listening_->setStimulusStateText(kLeftEar, "ON");
    listening_->selectComboItemByData(role.frequencyList, press.graphFrequency);
    // A tone that did not start is neither held nor stored.
    if (!listening_->graphTonePresented(kLeftEar, link_->presentAudiometerStimulus(press.graphFrequency, level, 1)))
        return;
    listening_->showStimulusShapeL(true);
    // With patientRspSwitch set there is no hold loop and no point is stored here; the call
    // returns, and the release arrives as an ordinary event.
    if (!host::audiometerSettings.patientRspSwitch) {
        // Errors of the hold are passed over: the tone must still end at the release.
        auto skip = [](auto&& f) {
            try {
                f();
            } catch (...) {
            }
        };
        int32_t ear = kLeftEar;
        skip([&] { window_->storeMeasuredPoint(frequencyIndex, levelText, ear); });
        // Runs on the thread that handles the mouse, so without letting events through the release
        // could not be handled and the loop would not see its flag change.
        while (!isTrue(st.bStimulusOff)) {
            letPendingMessagesRun();
            if (!surface(role.id)) return; // the graph is gone; its release has run
            // One round draws up to seven rings, with radii from 0 to 60 in steps of 10. The flag
            // is tested before each, so the round can stop partway.
            for (int r = 0; r <= 60 && !isTrue(st.bStimulusOff); r += 10) {
                if (!surface(role.id)) return;
                skip([&] { drawRing(role.id, x, st.stimLevel, r); });
                skip([&] { link_->waitMilliseconds(1.0f); });
            }
        }
    } else {
        if (PictureSurface* s = surface(role.id)) {
            s->currentX = X;
            s->currentY = Y;
        }
        listening_->setResponseButton(kLeftEar, true);
    }
    listening_->setResponseButton(kLeftEar, false);
}

// Draws a ring in a random colour whose red part is always 255. The surface is checked first, so
// no random numbers are drawn for a graph that is gone.
void AudiogramGraphics::drawRing(GraphId graph, double x, double level, double radius) {
    if (!surface(graph)) return;
    const int g = static_cast<int>(runtime::roundHalfEven(randomUnit() * 255));
    const int b = static_cast<int>(runtime::roundHalfEven(randomUnit() * 255));
    // Red sits in the low byte, green in the next and blue in the third: g = 128 and b = 64 give
    // 255 + 32768 + 4194304 = 4227327.
    drawRing(graph, x, level, radius, static_cast<OleColor>(255 | g << 8 | b << 16));
}

double AudiogramGraphics::randomUnit() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

// Paints the ring straight into the surface's image, so it stays there until that part of the
// image is painted again.
void AudiogramGraphics::drawRing(GraphId graph, double x, double level, double radius, OleColor colour) {
    PictureSurface* s = surface(graph);
    if (!s) return;
    QPainter p(&s->image());
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(toQColor(colour));
    // A cosmetic pen keeps its width in pixels whatever transform the painter has.
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const GraphTransform& t = s->transform();
    // One pixel length serves both directions, so the ring is round even where the two axes have
    // different scales.
    const double px = t.pxLength(radius);
    p.drawEllipse(QPointF(t.px(x), t.py(level)), px, px);
    // The painter is ended before the refresh, so nothing is still painting on the image when it
    // is shown.
    p.end();
    s->refresh();
}

// Ends what graphMouseDown began. The flags are cleared first, then the display is updated, the
// stop is sent to the instrument and the graphs are redrawn. It may run while leftTaxTone is still
// in its loop, which goes on only after this returns.
void AudiogramGraphics::graphMouseUp(GraphId graph, int16_t button, int16_t, float, float) {
    const GraphRole* role = roleOf(graph);
    if (!role) return;
    EarStimulus& st = press.ear(role->ear);
    try {
        if (role->tax) {
            if (host::moduleFlags.listeningLoopActive) return;
            st.bGraphToneOn = 0;
            // This is what ends the hold loop in leftTaxTone. It comes before the button test, so
            // the release of any button ends the hold.
            st.bStimulusOff = -1;
        } else {
            st.bGraphToneOn = 0;
        }
        // The other buttons start no tone on the graph, so their release has nothing to stop or
        // redraw.
        if (button != 2 && button != 4) return;
        letPendingMessagesRun();
        const bool left = role->ear == kLeftEar;
        // Read before the stop is sent, so that a failure is reported only if a tone was on.
        const bool toneWasOn = listening_->toneOnAtInstrument(role->ear);
        // A stop that fails is sent once more: the tone must not stay in the patient's ear.
        auto stop = [&](auto&& send) {
            int16_t code = send();
            if (code != 0) code = send();
            if (code != 0 && toneWasOn) listening_->reportStopFailure(code);
        };
        if (!role->tax) {
            st.bStimulusOff = -1;
            st.bGraphToneOn = 0;
            listening_->showStimulusShapeMQ7(false);
        } else if (left) {
            listening_->showStimulusShapeL(false);
        } else {
            listening_->showStimulusShapeR(false);
        }
        listening_->setStimulusStateText(role->ear, "OFF");
        window_->setReadout(graph, " Stimulus OFF");
        // Looked up again here because the events let through above may have removed the graph.
        if (PictureSurface* s = surface(graph)) s->setPointerFile(host::symbolPictures.crossCursor);
        if (role->tax) {
            if (left) stop([&] { return link_->stopAudiometerStimulusL(); });
            else stop([&] { return link_->stopAudiometerStimulusR(); });
            // On TAX the end time is taken before the graphs are redrawn; on MQ7, below, it is
            // taken afterwards and so includes the redraw.
            st.stimulusEndTick = tickCount();
            st.bStimulusEnded = -1;
            drawAudiometerGraphs(role->ear);
        } else {
            stop([&] { return link_->stopMQ7AudioSignal(); });
            drawAudiometerGraphsMQ7(role->ear);
            st.stimulusEndTick = tickCount();
            st.bStimulusEnded = -1;
        }
    } catch (...) {
        host::showErrorMessage(role->tax ? std::string(role->name) + "_MouseUp_ERROR: " : "MouseUp_ERROR: ", true, 0);
    }
}

// Follows the pointer with the marker lines and the readout. The position snaps to a level and to
// a known frequency, and the result is kept per ear in marker and press.
void AudiogramGraphics::graphMouseMove(GraphId graph, int16_t, int16_t, float X, float Y) {
    const GraphRole* role = roleOf(graph);
    if (!role) return;
    try {
        if (isTrue(press.ear(role->ear).bGraphToneOn)) return;
        window_->showReadout(graph);
        marker.graphLevel = snapLevel(Y);
        PictureSurface* s = surface(graph);
        if (!s) return;
        const int16_t W = s->scaleWidthW();
        // Called for its effect on frequencySelection; the returned frequency is not needed, since
        // it is looked up by index below.
        getFrequencyFromX(double(X), W);
        if (frequencySelection.selectedFrequencyIndex < 1) frequencySelection.selectedFrequencyIndex = 1;
        press.graphFrequency = host::audiometricFrequencies[frequencySelection.selectedFrequencyIndex - 1];
        const double xm = xOfFrequency(W, runtime::toInteger(double(press.graphFrequency)));
        // No vertical marker is shown at 125 Hz, nor at 16000 Hz except on the left TAX graph.
        const bool vertical = press.graphFrequency != 125 && (graph == CrvGrpL || press.graphFrequency != 16000);
        // At 0, -20 and 120 dB the horizontal marker is left out; audiogramBackgroundLines already
        // has level lines there.
        const bool horizontal = marker.graphLevel != 0 && marker.graphLevel != -20 && marker.graphLevel != 120;
        s->showMarker(vertical ? std::optional<double>(xm) : std::nullopt,
                      horizontal ? std::optional<double>(marker.graphLevel) : std::nullopt);
        const int32_t mx = runtime::toLong(xm);
        // The marker position is kept per ear, not per graph, so the TAX and MQ7 graphs of one ear
        // overwrite the same fields.
        if (role->ear == kLeftEar) {
            marker.markerXL = mx;
            marker.markerLevelL = marker.graphLevel;
        } else {
            marker.markerXR = mx;
            marker.markerLevelR = marker.graphLevel;
        }
        window_->setReadout(graph, positionReadout(press.graphFrequency, marker.graphLevel));
    } catch (...) {
        host::showErrorMessage(std::string(role->name) + "_MouseMove_ERROR: ", true, 0);
    }
}

} // namespace zam::graphics
