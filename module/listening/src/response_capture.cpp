// The patient's response to a screen tone on the TAX audiometer: while the tone runs and for
// the response delay after its release, each pass asks the audiometer for its state and looks
// for the response switch; meanwhile rings flash around the point on the graph. The capture
// stores one point, heard (the level) or not heard ("*" and the level), and releases its
// button. It runs inside the Click of btnPressR / btnPressL, which the tone-on raised.
#include "listening/screen_stimulus.h"

#include "graphics/audiogram_graphics.h"
#include "graphics/scales.h"
#include "host/module_flags.h"
#include "host/settings.h"
#include "link/clock.h"
#include "link/command_layer.h"
#include "link/event_pump.h"
#include "link/exchange_lock.h"
#include "link/ports.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"
#include "host/paths.h"

#include <array>
#include <cstdint>

namespace zam::listening {

namespace {

using graphics::GraphId;

constexpr int16_t kReadyRequest = 0x1007;
constexpr int16_t kStateRequest = 0x1006;
// Bit 5 of the state reply's word 1 (TAX register r0): the patient's response switch.
constexpr uint16_t kResponseBit = 0x0020;
// The capture gives up this long after it started.
constexpr int64_t kGiveUpMs = 15000;
constexpr graphics::OleColor kWhite = 0x00FFFFFFu;

// Where the two ears' captures differ.
struct CaptureSide {
    GraphId graph;
    bool startBeforeX;   // the start time taken before the point's x
    int wipeStep;        // radii of the white rings, 0 to 60
    bool ringsBeforeReady; // the coloured rings come before the ready request
};
constexpr std::array<CaptureSide, 2> kSides{{
    {graphics::CrvGrpR, false, 20, false},
    {graphics::CrvGrpL, true, 10, true},
}};

graphics::OleColor rgb(int r, int g, int b) {
    return static_cast<graphics::OleColor>(r) | static_cast<graphics::OleColor>(g) << 8 |
           static_cast<graphics::OleColor>(b) << 16;
}

int unitTimes(double unit, double scale) { return static_cast<int>(runtime::roundHalfEven(unit * scale)); }

// A failed exchange with the audiometer: its result code.
struct ExchangeFailed {
    int16_t code;
};

// One request without data and its reply; the reply's first two words, copied under the lock.
std::array<int16_t, 2> exchange(int16_t command) {
    link::ExchangeLock hold;
    const int16_t port = host::instrumentPorts.audiometerPort;
    int16_t code = link::sendCommand(command, 0, link::replyBuffer, port);
    if (code == 0) code = link::readReply(port);
    if (code != 0) throw ExchangeFailed{code};
    return {link::replyBuffer[0], link::replyBuffer[1]};
}

int64_t now() { return link::linkClock().milliseconds(); }

} // namespace

void ScreenStimulus::btnPressR_Click(int16_t& value) { captureResponse(0, value); }

void ScreenStimulus::btnPressL_Click(int16_t& value) { captureResponse(1, value); }

void ScreenStimulus::captureResponse(int32_t e, int16_t& value) {
    const CaptureSide& side = kSides[e == 0 ? 0 : 1];
    const bool right = e == 0;
    graphics::EarStimulus& p = press(e);
    graphics::AudiogramGraphics& g = graphics_;

    // Counted in 32 bits: a delay of 33 s or more does not overflow.
    const int64_t delay = int64_t{host::audiometerSettings.patientResponseDelayTime} * 1000;
    g.grids().setModifiedFlag();
    if (value == 0) return; // a release of the button does nothing more
    if (host::moduleFlags.listeningLoopActive) {
        // The listening loop owns the audiometer meanwhile, as for every handler of the panel.
        w().setResponseButton(right ? 0 : 1, false);
        return;
    }

    auto xOf = [&](int16_t frequency) {
        graphics::PictureSurface* s = g.surface(side.graph);
        return s ? graphics::xOfFrequency(s->scaleWidthW(), frequency) : 0.0;
    };
    auto rings = [&](double x, double level, int step, auto colour) {
        for (int r = 0; r <= 60; r += step) g.drawRing(side.graph, x, level, r, colour());
    };
    // The off test of the pass: any value but 0 on the right, -1 alone on the left.
    auto offRequested = [&] { return right ? p.bStimulusOff != 0 : p.bStimulusOff == -1; };

    bool responded = false;
    try {
        int16_t f = p.stimFrequency;
        int16_t l = p.stimLevel;
        int64_t t0 = side.startBeforeX ? now() : 0;
        double x = xOf(f);
        if (!side.startBeforeX) t0 = now();
        int64_t elapsed = 0;
        for (;;) {
            link::letPendingMessagesRun();
            if (ear(e).stateText == "OFF" && p.bStimulusEnded == 0) break;
            if (p.stimFrequency != f || p.stimLevel != l) {
                // The tone changed meanwhile: the old rings wiped, the new place watched.
                rings(x, l, side.wipeStep, [] { return kWhite; });
                f = p.stimFrequency;
                l = p.stimLevel;
                x = xOf(f);
            }
            if (elapsed > kGiveUpMs || offRequested()) break;
            auto colouredRings = [&] {
                if (ear(e).taxReverse) return;
                rings(x, l, 20, [&] {
                    if (right) {
                        const int green = unitTimes(g.randomUnit(), 255);
                        return rgb(255, green, unitTimes(g.randomUnit(), 255));
                    }
                    const int red = unitTimes(g.randomUnit(), 100);
                    return rgb(red, unitTimes(g.randomUnit(), 255), 255);
                });
            };
            if (side.ringsBeforeReady) colouredRings();
            exchange(kReadyRequest);
            if (!side.ringsBeforeReady) colouredRings();
            // The release handlers run between the exchanges too, so that a response read
            // just after a release is judged by the response delay.
            link::letPendingMessagesRun();
            const auto reply = exchange(kStateRequest);
            if (static_cast<uint16_t>(reply[1]) & kResponseBit) {
                if (p.bStimulusOff == 0 ||
                    (p.bStimulusEnded == -1 && static_cast<double>(now()) - p.stimulusEndTick <= double(delay))) {
                    responded = true;
                    flashPatientResponseShape();
                    break;
                }
            }
            elapsed = now() - t0;
            if (elapsed > kGiveUpMs || p.bStimulusOff == -1) break;
        }

        // The point as the ear stands now (a level changed meanwhile included).
        const int16_t level = p.stimLevel;
        const int16_t column = p.stimColumn;
        const int16_t index = graphics::getAudiogramFrequencyIndex(double(p.stimFrequency));
        const int16_t curveType = g.grids().currentCurveType[right ? 0 : 1];
        // Aided, Unaided and Other live in the sound-field grid, the others in the ear's grid.
        audiogram::FlexGridModel& grid = *g.grids().cellOf(curveType, right ? 0 : 1).grid;
        grid.setCurrentCell(grid.FixedRows() - 1 + index, column);
        w().tickCurveTypeBox(right ? 0 : 1, curveType);
        const std::string text = (responded ? "" : "*") + runtime::toText(level);
        w().storeMeasuredPoint(index, text, right ? 0 : 1);
    } catch (const ExchangeFailed& failed) {
        // No point: the tone stopped first, then the link's failure told.
        stopAfterError(e);
        ui::msgBox(linkFailureText(failed.code), ui::mb::OKOnly, host::kApplicationTitle);
    } catch (...) {
        stopAfterError(e);
    }
    // Released on every path; its Click then ends at the release test.
    try {
        w().setResponseButton(right ? 0 : 1, false);
    } catch (...) {
    }
}

} // namespace zam::listening
