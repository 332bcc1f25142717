#pragma once
#include "audiogram/data_grids.h"
#include "graphics/geometry.h"
#include "graphics/painting.h"
#include "graphics/seams.h"
#include "graphics/surface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

// The audiogram graphics of the main window: the six audiogram graphs and the speech graph,
// drawn from the audiogram data grids; the deletions, the curve-type selection, and the press,
// release and hover handlers of the TAX and MQ7 graphs. One object, made by the window's
// owner; the views register their surfaces with it.
namespace zam::graphics {

// The per-ear fields of a graph press and its tone (booleans -1 true, 0 false).
struct EarStimulus {
    int16_t bGraphToneOn = 0;
    int16_t bStimulusOff = 0;
    int16_t bStimulusEnded = 0;
    double stimulusEndTick = 0;
    int16_t stimLevel = 0;
    int16_t stimFrequency = 0;
    int16_t stimColumn = 0;
    int16_t stimRow = 0;
};
struct GraphPressState {
    EarStimulus L, R;
    int32_t graphFrequency = 0; // at the last press or pointer move
    EarStimulus& ear(int32_t e) { return e == audiogram::kLeftEar ? L : R; }
};
// The cross-hair marker drawn last, per ear, and the level under the pointer.
struct MarkerState {
    int32_t markerXL = 0, markerLevelL = 0, markerXR = 0, markerLevelR = 0;
    int32_t graphLevel = 0;
};
// The curve that the send command of the curve-type boxes' menu sends.
struct SendCurveSelection {
    int32_t sendAudiogramEar = 0;
    int16_t sendAudiogramCurve = 0; // 0 AC, 1 UCL, 2 BC
};

// The millisecond tick count.
double tickCount();

class AudiogramGraphics {
public:
    explicit AudiogramGraphics(audiogram::AudiogramDataGrids& grids);

    void setWindow(WindowSeam* window) { window_ = window ? window : &noWindow_; }
    void setListening(ListeningSeam* listening) { listening_ = listening ? listening : &noListening_; }
    void setLink(AudiometerLink* link) { link_ = link ? link : &noLink_; }
    // The surface of a graph (null when the graph is gone) and of crvGrpSpeech.
    void setSurface(GraphId graph, PictureSurface* surface);
    PictureSurface* surface(GraphId graph) const;
    void setSpeechSurface(PictureSurface* surface) { speech_ = surface; }
    PictureSurface* speechSurface() const { return speech_; }
    // Ring colours take their random numbers from here; tests seed it.
    void seedRandom(uint32_t seed) { random_.seed(seed); }
    // The flashing marker of a held tone: one circle of `radius` (graph units) at (x, level) on
    // the graph, red 255 and green and blue each a fresh random number of [0, 1) times 255,
    // rounded; the graph is refreshed. Nothing when the graph is gone.
    void drawRing(GraphId graph, double x, double level, double radius);
    // The same circle in a colour of the caller's (the response capture's white and blue rings).
    void drawRing(GraphId graph, double x, double level, double radius, OleColor colour);
    // A fresh uniform random number of [0, 1) from the rings' source.
    double randomUnit();
    PictureCache& pictures() { return pictures_; }
    // A picture of the size filled with the colour, shared by the graphs made at that size.
    QImage blankPicture(int widthPx, int heightPx, OleColor color);
    audiogram::AudiogramDataGrids& grids() { return grids_; }

    // State owned here.
    GraphPressState press;
    MarkerState marker;
    SendCurveSelection send;
    const SymbolOverlapMap& overlapMap(int32_t ear) const { return overlap_[ear == audiogram::kLeftEar ? 1 : 0]; }

    // Graphs and curve colours.
    void drawAudiogramBackground(uint8_t code);
    // The graph cleared to its back colour with the background lines over it (with the lines
    // on), as clear() and drawAudiogramBackground do; the lines are painted once for graphs of
    // the same size and colours, the others take a copy of that picture.
    void clearToBackground(GraphId graph);
    void drawAudiometerGraphs(int32_t ear);
    void drawAudiometerGraphsMQ7(int32_t ear);
    void drawAudiometerGraphsVORP(int32_t ear);
    void displayAudioSessionCurves();
    void ClearAudiogramScreen();

    // Symbols and curves.
    void buildSymbolOverlapMap(int32_t ear);
    void drawAUDIOCurveGeneric(int16_t curveType, int32_t ear, GraphPair pair);
    void drawAUDIOCurveGenericMQ7(int16_t curveType, int32_t ear);

    // Speech audiogram.
    void refreshSpeechogramCurves();
    void drawSpeechogramBackground();
    void drawSpeechogramCurveGeneric(int16_t condition);

    // Deletions: each returns whether it deleted (Yes, or silent), so that a caller can mark
    // the audiogram modified.
    bool deleteCurrentLeftEarCurve(const std::string& caption);
    bool deleteCurrentRightEarCurve(const std::string& caption);
    bool deleteAllCurvesOfEar(int32_t ear);
    bool Audio_DelAll(bool silent = false);
    bool Audio_DelAllLEFT();

    // Curve-type selection.
    void selectCurveType(int32_t ear, int16_t curveType);
    void initCurveTypeSelection();
    void CrvLblL_Click(int16_t index);
    void CrvLblR_Click(int16_t index);
    void CrvLblMQ7L_Click(int16_t index);
    void CrvLblMQ7R_Click(int16_t index);
    void CrvLblL_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);
    void CrvLblR_MouseDown(int16_t index, int16_t button, int16_t shift, float x, float y);

    // Graph presses, releases and pointer moves (X, Y in graph units); the graph's named
    // handler runs for each of the four TAX and MQ7 graphs, and nothing for the others.
    void graphMouseDown(GraphId graph, int16_t button, int16_t shift, float X, float Y);
    void graphMouseUp(GraphId graph, int16_t button, int16_t shift, float X, float Y);
    void graphMouseMove(GraphId graph, int16_t button, int16_t shift, float X, float Y);

private:
    struct GraphRole;
    static const GraphRole* roleOf(GraphId graph);
    void curveOnSurface(PictureSurface* s, int16_t curveType, int32_t ear, BoxSet boxes);
    void drawEar(int32_t ear, GraphPair pair);
    void leftTaxTone(const GraphRole& role, float X, float Y, float level, double x, int16_t frequencyIndex,
                     const std::string& levelText);
    void letPendingMessagesRun();
    void clearCurvesOf(int32_t ear);
    void curveBoxClick(int32_t ear, int16_t index, const char* trapText);
    void curveBoxMq7Click(int32_t ear, int16_t index, const char* trapText);
    void curveBoxMouseDown(int32_t ear, int16_t index, int16_t button);
    bool confirm(const std::string& text);

    audiogram::AudiogramDataGrids& grids_;
    WindowSeam noWindow_;
    ListeningSeam noListening_;
    AudiometerLink noLink_;
    WindowSeam* window_ = &noWindow_;
    ListeningSeam* listening_ = &noListening_;
    AudiometerLink* link_ = &noLink_;
    std::array<PictureSurface*, 8> surfaces_{};
    PictureSurface* speech_ = nullptr;
    PictureCache pictures_;
    std::array<SymbolOverlapMap, 2> overlap_{};
    // The background last painted by clearToBackground, with what it was painted for.
    struct PaintedBackground {
        QImage image;
        GraphTransform transform;
        OleColor back = 0, fore = 0;
        std::array<int32_t, 13> frequencies{};
        bool paints(const PictureSurface& s) const;
    };
    std::optional<PaintedBackground> background_;
    QImage blank_;
    OleColor blankColor_ = 0;
    std::mt19937 random_{12345};
};

} // namespace zam::graphics
