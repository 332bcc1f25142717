/*
 * Redraws the audiogram and speech pictures from the measured data and keeps the curve-type choice
 * of each ear in step with its boxes and markers. Drawing an ear first works out which symbols
 * overlap, then resets the picture to its background, then adds the ticked curves over it. The
 * data grids are the shared state: deletions and session clearing empty them first and repaint
 * afterwards. Box clicks store the chosen type, update the routing or markers and redraw that ear.
 * Neighbours are reached through the window, listening and link interfaces, whose writes may raise
 * a Click again before they return.
 */
#include "graphics/audiogram_graphics.h"

#include "audiogram/clear_curve.h"
#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QPainter>

#include <chrono>
#include <thread>

namespace zam::graphics {

using audiogram::kLeftEar;
using audiogram::kRightEar;

// Milliseconds of the steady clock, which never runs backwards when the system time is changed.
// Its starting point is unspecified, so only the difference of two readings means anything.
double tickCount() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void AudiometerLink::waitMilliseconds(float milliseconds) {
    // Converting to microseconds first keeps fractions of a millisecond: 2.5 ms becomes 2500
    // microseconds, where a cast to whole milliseconds would give 2. The calling thread is blocked
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(milliseconds * 1000)));
}

// An ear that is not the left one counts as right, and the default branch serves the VORP pair, so
// a graph code always comes back.
GraphId graphOf(GraphPair pair, int32_t ear) {
    const bool left = ear == kLeftEar;
    switch (pair) {
    case GraphPair::TAX: return left ? CrvGrpL : CrvGrpR;
    case GraphPair::MQ7: return left ? CrvGrpLmq7 : crvGrpRmq7;
    default: return left ? crvGrpVORP_L : crvGrpVORP_R;
    }
}

AudiogramGraphics::AudiogramGraphics(audiogram::AudiogramDataGrids& grids) : grids_(grids) {}

void AudiogramGraphics::setSurface(GraphId graph, PictureSurface* surface) {
    // The graph codes 1 to 7 index the array directly, and a code outside them is ignored. A null
    // surface detaches the graph; the drawing methods then skip it.
    if (graph >= 1 && graph <= 7) surfaces_[graph] = surface;
}

PictureSurface* AudiogramGraphics::surface(GraphId graph) const {
    return graph >= 1 && graph <= 7 ? surfaces_[graph] : nullptr;
}

// --- graphs and colours --------------------------------------------------------------------

void AudiogramGraphics::drawAudiogramBackground(uint8_t code) {
    // Leaves before the busy pointer is pushed, so the pushes and pops stay paired.
    if (!host::audiometerSettings.showGraphLines) return;
    host::PushBusyPointer();
    try {
        if (PictureSurface* s = surface(static_cast<GraphId>(code))) {
            QPainter p(&s->image());
            paintAudiogramBackground(p, s->transform(), s->scaleWidthW(), s->foreColor(), true);
        }
    } catch (...) {
        // A failing step is skipped.
    }
    // Reached after a failure as well, because the catch above swallows it; otherwise the busy
    // pointer would stay on.
    host::PopPointer();
}

// Keeps one filled picture and hands out copies that share its pixels; Qt separates a copy when it
// is first drawn on, so the kept one stays blank. Only the last size and colour are remembered, so
// alternating between two sizes fills a new picture each time.
QImage AudiogramGraphics::blankPicture(int widthPx, int heightPx, OleColor color) {
    if (blank_.size() != QSize(widthPx, heightPx) || blankColor_ != color) {
        blank_ = QImage(widthPx, heightPx, QImage::Format_RGB32);
        blank_.fill(toQColor(color));
        blankColor_ = color;
    }
    return blank_;
}

// Compares everything the kept background was drawn from: pixel size, transform, both colours and
// the frequency list. Anything new that influences the background drawing must be added here, or
// graphs would show an outdated background. The doubles are compared exactly, since a mismatch
// costs no more than a redraw.
bool AudiogramGraphics::PaintedBackground::paints(const PictureSurface& s) const {
    const GraphTransform& t = s.transform();
    return image.size() == s.image().size() && transform.left == t.left && transform.top == t.top &&
           transform.width == t.width && transform.height == t.height && transform.scaleLeft == t.scaleLeft &&
           transform.scaleTop == t.scaleTop && transform.scaleWidth == t.scaleWidth &&
           transform.scaleHeight == t.scaleHeight && back == s.backColor() && fore == s.foreColor() &&
           frequencies == host::audiometricFrequencies;
}

void AudiogramGraphics::clearToBackground(GraphId graph) {
    PictureSurface* s = surface(graph);
    if (!s) return;
    // The kept picture contains the graph lines, so it may be used only while they are switched
    // on.
    if (host::audiometerSettings.showGraphLines && background_ && background_->paints(*s)) {
        s->clearTo(background_->image);
        return;
    }
    s->clear();
    if (!host::audiometerSettings.showGraphLines) return;
    drawAudiogramBackground(graph);
    // Must be taken before any curve is drawn, as this picture becomes the background of later
    // graphs. The copy shares the surface's pixels until a curve is painted on the surface, which
    // then gets pixels of its own.
    background_ = PaintedBackground{s->image(), s->transform(), s->backColor(), s->foreColor(),
                                    host::audiometricFrequencies};
}

void AudiogramGraphics::drawEar(int32_t ear, GraphPair pair) {
    // Comes first because curveOnSurface reads the ear's overlap slots while it places the
    // symbols.
    buildSymbolOverlapMap(ear);
    if (ear != kRightEar && ear != kLeftEar) return;
    const GraphId g = graphOf(pair, ear);
    clearToBackground(g);
    // The MQ7 graphs have boxes for types 0 and 1 only; the other two pairs go through every type.
    const int16_t types = pair == GraphPair::MQ7 ? 2 : audiogram::curve::Count;
    for (int16_t i = 0; i < types; ++i) {
        switch (pair) {
        case GraphPair::TAX:
            if (window_->curveBoxValue(BoxSet::TAX, ear, i)) drawAUDIOCurveGeneric(i, ear, pair);
            break;
        case GraphPair::MQ7:
            if (window_->curveBoxValue(BoxSet::MQ7, ear, i)) drawAUDIOCurveGenericMQ7(i, ear);
            break;
        case GraphPair::VORP: drawAUDIOCurveGeneric(i, ear, pair); break; // the curve drawing asks the TAX box
        }
    }
}

void AudiogramGraphics::drawAudiometerGraphs(int32_t ear) {
    try {
        drawEar(ear, GraphPair::TAX);
    } catch (...) {
        host::showErrorMessage("drawAudiometerGraphs_ERR", false, 0);
    }
}

void AudiogramGraphics::drawAudiometerGraphsMQ7(int32_t ear) {
    try {
        drawEar(ear, GraphPair::MQ7);
    } catch (...) {
        host::showErrorMessage("drawAudiometerGraphsMQ7_ERR", false, 0);
    }
}

void AudiogramGraphics::drawAudiometerGraphsVORP(int32_t ear) {
    try {
        drawEar(ear, GraphPair::VORP);
    } catch (...) {
        host::showErrorMessage("drawAudiometerGraphsVORP_ERR", false, 0);
    }
}

// Each of the six calls reports its own failure and returns, so one graph that cannot be drawn
// does not keep the rest from being drawn.
void AudiogramGraphics::displayAudioSessionCurves() {
    try {
        drawAudiometerGraphs(kLeftEar);
        drawAudiometerGraphs(kRightEar);
        drawAudiometerGraphsMQ7(kLeftEar);
        drawAudiometerGraphsMQ7(kRightEar);
        drawAudiometerGraphsVORP(kLeftEar);
        drawAudiometerGraphsVORP(kRightEar);
    } catch (...) {
        host::showErrorMessage("displayAudioSessionCurves_ERR: ", false, 0);
    }
}

void AudiogramGraphics::ClearAudiogramScreen() {
    try {
        // The stored points go first, so that a later redraw cannot bring the old curves back.
        for (int16_t i = 0; i < audiogram::curve::Count; ++i) {
            audiogram::clearCurve(grids_, i, kRightEar);
            audiogram::clearCurve(grids_, i, kLeftEar);
        }
        // The VORP graphs too, so that the last test's curves do not stay in view there.
        for (const GraphId g : {CrvGrpR, CrvGrpL, crvGrpRmq7, CrvGrpLmq7, crvGrpVORP_R, crvGrpVORP_L}) {
            // Runs once, at this graph's turn in the loop, whether or not the graph has a surface.
            // The target graph CrvGrpT is not in the list and keeps its picture.
            if (g == crvGrpRmq7) window_->clearSessionBoxes();
            clearToBackground(g);
            if (PictureSurface* s = surface(g)) s->refresh();
        }
    } catch (...) {
        host::showErrorMessage("ClearAudiogramScreen_Error: ", false, 0);
    }
}

// --- symbols and curves --------------------------------------------------------------------

void AudiogramGraphics::buildSymbolOverlapMap(int32_t ear) {
    try {
        if (ear != kRightEar && ear != kLeftEar) return;
        std::array<bool, 6> checked{};
        // The ticks come from the TAX boxes even when the map is built for an MQ7 graph. The
        // result is kept per ear, right in element 0 and left in element 1, and replaced at each
        // build.
        for (int16_t t = 0; t < audiogram::curve::Count; ++t) checked[t] = window_->curveBoxValue(BoxSet::TAX, ear, t);
        buildOverlapMap(overlap_[ear == kLeftEar ? 1 : 0], grids_, ear, checked);
    } catch (...) {
        host::showErrorMessage("buildSymbolOverlapMap_ERR", false, 0);
    }
}

void AudiogramGraphics::curveOnSurface(PictureSurface* s, int16_t t, int32_t ear, BoxSet boxes) {
    if (t < 0 || t >= audiogram::curve::Count || (ear != kRightEar && ear != kLeftEar)) return;
    // An unticked box means that nothing is drawn. The caller picks the box set, which is how the
    // VORP graphs follow the TAX boxes.
    if (!window_->curveBoxValue(boxes, ear, t)) return;
    const OleColor color = window_->curveBoxColor(boxes, ear, t);
    if (!s) return;
    // May precede the drawing because the view repaints from its event loop, by which time the
    // curve is in the picture.
    s->refresh();
    const CurveDrawing curve =
        curveDrawing(grids_, ear, t, s->scaleWidthW(), color, host::audiometerSettings.showGraphSymbols,
                     host::symbolPictures, &overlap_[ear == kLeftEar ? 1 : 0].slot[t]);
    // An empty curve leaves the picture as it is (and still shared with the other graphs').
    if (curve.points.empty() && curve.segments.empty()) return;
    QPainter p(&s->image());
    paintCurve(p, s->transform(), curve, pictures_);
}

void AudiogramGraphics::drawAUDIOCurveGeneric(int16_t t, int32_t ear, GraphPair pair) {
    host::PushBusyPointer();
    try {
        // Any pair other than VORP draws on the TAX graph; the MQ7 graphs have their own method.
        curveOnSurface(surface(graphOf(pair == GraphPair::VORP ? GraphPair::VORP : GraphPair::TAX, ear)), t, ear,
                       BoxSet::TAX);
    } catch (...) {
        host::showErrorMessage("drawAUDIOCurveGeneric_ERROR: ", false, 0);
        return;
    }
    host::PopPointer();
}

void AudiogramGraphics::drawAUDIOCurveGenericMQ7(int16_t t, int32_t ear) {
    host::PushBusyPointer();
    try {
        if (t == audiogram::curve::AirHTL || t == audiogram::curve::AirUCL)
            curveOnSurface(surface(graphOf(GraphPair::MQ7, ear)), t, ear, BoxSet::MQ7);
    } catch (...) {
        host::showErrorMessage("drawAUDIOCurveGenericMQ7_ERROR: ", false, 0);
        return;
    }
    host::PopPointer();
}

// --- speech audiogram ----------------------------------------------------------------------

void AudiogramGraphics::refreshSpeechogramCurves() {
    try {
        // Has to run before the curves, since it clears the whole picture.
        drawSpeechogramBackground();
        for (int16_t c = 0; c <= 3; ++c) drawSpeechogramCurveGeneric(c);
    } catch (...) {
        host::showErrorMessage("refreshSpeechogramCurves_ERR: ", false, 0);
    }
}

void AudiogramGraphics::drawSpeechogramBackground() {
    PictureSurface* s = speech_;
    if (!s) return;
    s->clear();
    s->refresh();
    if (!host::audiometerSettings.showGraphLines) return;
    host::PushBusyPointer();
    try {
        QPainter p(&s->image());
        paintSpeechBackground(p, s->transform(), s->foreColor(), host::audiometerSettings.speechDefaultSRTOrigin);
    } catch (...) {
        // Statement by statement: what failed is left out.
    }
    host::PopPointer();
}

void AudiogramGraphics::drawSpeechogramCurveGeneric(int16_t c) {
    host::PushBusyPointer();
    try {
        // The range check also protects the symbol table below, which has four entries, one for
        // each condition.
        if (c < 0 || c > 3 || !window_->speechCurveShown(c)) {
            host::PopPointer();
            return;
        }
        const OleColor color = window_->speechLabelColor(c);
        SpeechRows rows;
        // Collects eight level and score pairs, with 999 marking a missing value on either side.
        // The score is the third box of each group of three: row 0 reads box 2, row 1 box 5 and
        // row 7 box 23. Text that is not numeric counts as missing.
        for (int r = 0; r < 8; ++r) {
            const int32_t level = window_->speechLevel(r);
            rows.levels[r] = level == 999 ? int16_t{999} : runtime::toInteger(double(level));
            const std::string score = window_->speechScoreText(c, 3 * r + 2);
            rows.scores[r] = runtime::isNumeric(score) ? runtime::toInteger(score) : int16_t{999};
        }
        const auto& pics = host::symbolPictures;
        const std::string* symbols[] = {&pics.speechogramRight, &pics.speechogramLeft, &pics.speechogramBinaural,
                                        &pics.speechogramUnaided};
        const std::string symbol = host::audiometerSettings.showGraphSymbols ? *symbols[c] : std::string();
        if (PictureSurface* s = speech_) {
            const SpeechDrawing drawing = speechDrawing(rows, color);
            // A condition without points or lines opens no painter, but the view is still asked to
            // repaint.
            if (!drawing.points.empty() || !drawing.segments.empty()) {
                QPainter p(&s->image());
                paintSpeechCurve(p, s->transform(), drawing, symbol, pictures_);
            }
            s->refresh();
        }
    } catch (...) {
        host::showErrorMessage("drawSpeechogramCurveGeneric_ERROR: ", false, 0);
        return;
    }
    host::PopPointer();
}

// --- deletions -----------------------------------------------------------------------------

bool AudiogramGraphics::confirm(const std::string& text) {
    return ui::msgBox(text, ui::mb::YesNo, "Warning!") == ui::mb::Yes;
}

// Empties the data only; the caller redraws the graphs afterwards.
void AudiogramGraphics::clearCurvesOf(int32_t ear) {
    for (int16_t t = 0; t < audiogram::curve::Count; ++t) audiogram::clearCurve(grids_, t, ear);
}

// The caption serves the question alone; the curve deleted is the ear's current type in the grids.
// Returns false when the user declines, with nothing changed.
bool AudiogramGraphics::deleteCurrentLeftEarCurve(const std::string& caption) {
    if (!confirm("Do you want to delete selected 'Left Ear: " + caption + "'  Curve ?")) return false;
    audiogram::clearCurve(grids_, grids_.currentCurveType[kLeftEar], kLeftEar);
    // Redraws all the graphs, because the same grid data feeds the TAX, MQ7 and VORP pictures.
    displayAudioSessionCurves();
    return true;
}

bool AudiogramGraphics::deleteCurrentRightEarCurve(const std::string& caption) {
    if (!confirm("Do you want to delete selected 'Right Ear: " + caption + "' Curve ?")) return false;
    audiogram::clearCurve(grids_, grids_.currentCurveType[kRightEar], kRightEar);
    displayAudioSessionCurves();
    return true;
}

bool AudiogramGraphics::deleteAllCurvesOfEar(int32_t ear) {
    if (!confirm(ear == kRightEar ? "Do you want to delete all 'Right Ear' Curves ?"
                                  : "Do you want to delete all the left ear audiometric curves?"))
        return false;
    clearCurvesOf(ear);
    displayAudioSessionCurves();
    return true;
}

// Silent mode skips the question. False means that the user declined; a failure is reported and
// still answers true.
bool AudiogramGraphics::Audio_DelAll(bool silent) {
    try {
        if (!silent && !confirm("Do you want to delete all the audiometric curves?")) return false;
        for (int16_t t = 0; t < audiogram::curve::Count; ++t) {
            audiogram::clearCurve(grids_, t, kRightEar);
            audiogram::clearCurve(grids_, t, kLeftEar);
        }
        displayAudioSessionCurves();
        return true;
    } catch (...) {
        host::showErrorMessage("Audio_DelAll_Error: ", false, 0);
        return true;
    }
}

bool AudiogramGraphics::Audio_DelAllLEFT() {
    try {
        if (!confirm("Do you want to delete all the left ear audiometric curves?")) return false;
        clearCurvesOf(kLeftEar);
        displayAudioSessionCurves();
        return true;
    } catch (...) {
        host::showErrorMessage("Audio_DelAllLEFT_Error: ", false, 0);
        return true;
    }
}

// --- curve-type selection ------------------------------------------------------------------

void AudiogramGraphics::selectCurveType(int32_t ear, int16_t curveType) {
    auto& flag = host::moduleFlags.suppressControlEvents;
    const int16_t saved = flag;
    // Event suppression is lifted for the box writes below, so that the Click they raise is
    // handled even when the caller had it switched off.
    flag = 0;
    try {
        const int32_t e = ear == kLeftEar ? kLeftEar : kRightEar;
        // The markers of both ears lie in one row, right ear first. Type 2 of the left ear is TAX
        // marker 6 + 2 = 8, and type 1 of the left ear is MQ7 marker 2 + 1 = 3.
        const int base = e == kLeftEar ? 6 : 0, mq7Base = e == kLeftEar ? 2 : 0;
        // The MQ7 tab offers types 0 and 1 only, so any other type falls back to 0. The stored
        // type is set here too, which makes the comparison below equal and leaves the TAX box
        // unwritten.
        if (window_->shownTab() == 5 && curveType != 0 && curveType != 1) {
            curveType = 0;
            grids_.currentCurveType[e] = 0;
        }
        for (int i = 0; i < 6; ++i) window_->setCurveMarkerVisible(BoxSet::TAX, base + i, false);
        // Ticking a box that was clear raises its Click, which can re-enter this method before the
        // type is stored. The nested call finds the box already ticked, so its write raises
        // nothing and the recursion ends. When the type is already current the box is left alone,
        // so the user can untick the current curve to hide it.
        if (grids_.currentCurveType[e] != curveType) window_->setCurveBoxValue(BoxSet::TAX, e, curveType, true);
        grids_.currentCurveType[e] = curveType;
        window_->setCurveMarkerVisible(BoxSet::TAX, base + curveType, true);
        for (int i = 0; i < 2; ++i) window_->setCurveMarkerVisible(BoxSet::MQ7, mq7Base + i, false);
        if (curveType == 0 || curveType == 1) {
            window_->setCurveMarkerVisible(BoxSet::MQ7, mq7Base + curveType, true);
            window_->setCurveBoxValue(BoxSet::MQ7, e, curveType, true);
        }
    } catch (...) {
        // Silent: the flag goes back and nothing is reported.
    }
    // Reached on success and failure alike, since the catch swallows everything; nested calls thus
    // each put back the value they found.
    flag = saved;
}

void AudiogramGraphics::initCurveTypeSelection() {
    int16_t type[2] = {0, 0};
    for (const int32_t e : {kLeftEar, kRightEar}) {
        try {
            const int32_t d = link_->outputDestination(e);
            // Output destination 2 selects type 2, destination 3 selects type 4, and any other
            // selects type 0. If the link throws, the marker falls back to type 0 while the stored
            // type stays as it was.
            type[e] = d == 2 ? 2 : d == 3 ? 4 : 0;
            grids_.currentCurveType[e] = type[e];
        } catch (...) {
        }
    }
    // Runs each window call on its own, so that one failing marker does not leave the following
    // ones unset.
    auto quietly = [](auto&& f) {
        try {
            f();
        } catch (...) {
        }
    };
    for (int i = 0; i < 12; ++i) quietly([&] { window_->setCurveMarkerVisible(BoxSet::TAX, i, false); });
    quietly([&] { window_->setCurveMarkerVisible(BoxSet::TAX, type[kRightEar], true); });
    quietly([&] { window_->setCurveMarkerVisible(BoxSet::TAX, type[kLeftEar] + 6, true); });
    // Markers 0 and 2 are type 0 of the right and the left ear; the MQ7 row starts there whatever
    // the output destinations say.
    for (int i = 0; i < 4; ++i) quietly([&] { window_->setCurveMarkerVisible(BoxSet::MQ7, i, i == 0 || i == 2); });
}

void AudiogramGraphics::curveBoxClick(int32_t ear, int16_t index, const char* trapText) {
    // Lets code write the boxes without starting a selection, by setting the flag around the
    // write.
    if (host::moduleFlags.suppressControlEvents != 0) return;
    try {
        selectCurveType(ear, index);
        if (listening_->windowCurrentEar() != ear) listening_->updateCurrentEarLabels(ear);
        // Takes the stored type and not the index, because selectCurveType may have replaced it
        // with 0 on the MQ7 tab.
        listening_->setPanelRoutingForCurve(grids_.currentCurveType[ear], ear);
        if (index >= 0 && index <= 2) {
            // Types 0 and 1 go to destination 1 and type 2 to destination 2; types 3 to 5 leave
            // the destination unchanged. It is set before the panel state is saved, so that the
            // saved state includes it.
            link_->setOutputDestination(ear, index == 2 ? 2 : 1);
            link_->setAUDControlPanelToRegistery();
        }
        drawAudiometerGraphs(ear);
    } catch (...) {
        host::showErrorMessage(trapText, false, 0);
    }
}

void AudiogramGraphics::curveBoxMq7Click(int32_t ear, int16_t index, const char* trapText) {
    if (host::moduleFlags.suppressControlEvents != 0) return;
    try {
        selectCurveType(ear, index);
        if (listening_->windowCurrentEar() != ear) listening_->updateCurrentEarLabels(ear);
        // Stores the type and shows its marker even if selectCurveType stopped partway, since that
        // method swallows its failures.
        grids_.currentCurveType[ear] = index;
        window_->setCurveMarkerVisible(BoxSet::MQ7, index + (ear == kLeftEar ? 2 : 0), true);
        drawAudiometerGraphsMQ7(ear);
    } catch (...) {
        host::showErrorMessage(trapText, false, 0);
    }
}

void AudiogramGraphics::CrvLblL_Click(int16_t index) { curveBoxClick(kLeftEar, index, "CrvLblL_Click_ERR: "); }
void AudiogramGraphics::CrvLblR_Click(int16_t index) { curveBoxClick(kRightEar, index, "CrvLblR_Click_ERR: "); }
void AudiogramGraphics::CrvLblMQ7L_Click(int16_t index) {
    curveBoxMq7Click(kLeftEar, index, "CrvLblMQ7L_Click_ERR: ");
}
void AudiogramGraphics::CrvLblMQ7R_Click(int16_t index) {
    curveBoxMq7Click(kRightEar, index, "CrvLblMQ7R_Click_ERR: ");
}

void AudiogramGraphics::curveBoxMouseDown(int32_t ear, int16_t index, int16_t button) {
    // Only button 2 opens the menu, and only for types 0 to 2, the ones that have a name in the
    // table below.
    if (button != 2 || index < 0 || index > 2) return;
    send.sendAudiogramEar = ear;
    send.sendAudiogramCurve = index;
    static const char* const kinds[] = {"AC", "UCL", "BC"};
    // The caption is written before the menu opens, so that it names the box just pressed: the
    // left ear with index 2 gives "Send left ear BC audiogram to the analyzer".
    window_->setSendAudiogramCaption(std::string("Send ") + (ear == kLeftEar ? "left" : "right") + " ear " +
                                     kinds[index] + " audiogram to the analyzer");
    window_->popupSendMenu();
}

void AudiogramGraphics::CrvLblL_MouseDown(int16_t index, int16_t button, int16_t, float, float) {
    try {
        curveBoxMouseDown(kLeftEar, index, button);
    } catch (...) {
        host::showErrorMessage("CrvLblL_MouseDown_ERR: ", false, 0);
    }
}

void AudiogramGraphics::CrvLblR_MouseDown(int16_t index, int16_t button, int16_t, float, float) {
    try {
        curveBoxMouseDown(kRightEar, index, button);
    } catch (...) {
        host::showErrorMessage("CrvLblR_MouseDown_ERR: ", false, 0);
    }
}

} // namespace zam::graphics
