#pragma once
#include "audiogram/data_grids.h"
#include "graphics/scales.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zam::host {
struct SymbolPictures;
}

// What the audiogram pictures draw, as data: the background's lines, the overlap map, the
// picture of a cell, the points and segments of a curve, the place of a symbol, the speech
// points and the layout of the graphs' companions. Pure functions, no drawing.
namespace zam::graphics {

// Colours as the settings and the boxes hold them: &H00BBGGRR.
using OleColor = uint32_t;
inline constexpr OleColor kGraphBackColor = 0x00C0E0FFu;
inline constexpr OleColor kGridColor = 0x00E0E0E0u;
inline constexpr OleColor kBlack = 0;
inline constexpr OleColor kWhite = 0x00FFFFFFu;
inline constexpr OleColor kWindowTextColor = 0x80000008u; // system window-text colour

// One straight line in user units, drawn `width` pixels wide, dotted or solid.
struct GraphLine {
    double x1, y1, x2, y2;
    OleColor color;
    int width = 1;
    bool dotted = false;
    bool operator==(const GraphLine&) const = default;
};

// True for the frequency lines drawn dotted: 750, 1500, 3000, 6000 and 12000 Hz.
bool isDottedFrequency(int32_t frequency);

// The empty audiogram of a graph of scale width W, in drawing order: the 13 frequency lines,
// the level lines every 5 dB, the ticks every 20 dB, the level axis and the 0 dB line (in
// `fore`). None at all when `showGraphLines` is off.
std::vector<GraphLine> audiogramBackgroundLines(int16_t W, OleColor fore, bool showGraphLines);

// How many curves share a frequency row and 5-dB step, and the slot of each curve's symbol
// there (1, 2, 3 for the first three counted in curve-type order, 10 for any further, 0 where
// the curve has no point or was not counted).
struct SymbolOverlapMap {
    std::array<std::array<int32_t, 27>, 13> count{};
    std::array<std::array<std::array<int32_t, 27>, 13>, 6> slot{};
};

// Rebuilds an ear's map from the grids, counting only the curve types whose TAX box is ticked.
void buildOverlapMap(SymbolOverlapMap& map, audiogram::AudiogramDataGrids& grids, int32_t ear,
                     const std::array<bool, 6>& taxBoxChecked);

// A cell's level: trimmed, an optional leading "*" (no response), then a number. None when the
// cell holds no point.
struct CellLevel {
    double level = 0;
    bool noResponse = false;
};
std::optional<CellLevel> readCellLevel(const std::string& text);

// The picture of one cell: whether it is a point, where it is drawn (level rounded to a whole
// number) and which symbol file it shows (empty: none).
struct CellPicture {
    bool isPoint = false;
    int16_t level = 0;
    int16_t step = 0;
    bool noResponse = false;
    bool masked = false;
    std::string picture;
};
// `maskingText` is the cell of the curve's masking column (air and bone thresholds only).
CellPicture cellPicture(int32_t ear, int16_t curveType, const std::string& levelText, const std::string& maskingText,
                        bool showGraphSymbols, const host::SymbolPictures& pictures);

// One curve of one ear as drawn: its points in row order and the lines joining each point to
// the next one (over rows that hold no point). The bone threshold is drawn 1 dB up.
struct CurvePoint {
    int row = 0;     // grid row index 0..12
    double x = 0;    // graph units
    double y = 0;    // the level: the symbol's place
    double lineY = 0; // where the curve's line meets the point: a bone line runs 1 dB above its levels
    int16_t step = 0;
    int slot = 0;    // from the overlap map
    std::string picture;
};
struct CurveDrawing {
    std::vector<CurvePoint> points;
    std::vector<GraphLine> segments;
};
// `slots` is the curve's slot table of the ear's overlap map (none: every point slot 0).
CurveDrawing curveDrawing(audiogram::AudiogramDataGrids& grids, int32_t ear, int16_t curveType, int16_t W,
                          OleColor color, bool showGraphSymbols, const host::SymbolPictures& pictures,
                          const std::array<std::array<int32_t, 27>, 13>* slots);

// Top-left pixel of a symbol picture of size (w, h) for a point at pixel (px, py) by its slot;
// none for slot 10. Slots 2 and 3 go half a picture left and a third of a picture up.
struct PixelPoint {
    int x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};
std::optional<PixelPoint> symbolTopLeft(PixelPoint point, int w, int h, int slot);

// Speech audiogram: one condition's rows (level in dB, score in percent; 999 no value).
struct SpeechRows {
    std::array<int16_t, 8> levels{};
    std::array<int16_t, 8> scores{};
};
// Orders the rows by level, rows without a level first; a score travels with its level.
void sortSpeechPoints(std::array<int16_t, 8>& levels, std::array<int16_t, 8>& scores);
// The points (speech units: x = 2 x level, y = 100 - score) and the lines joining them in level
// order; `hasData` false (no row with a level and a score) gives none.
struct SpeechDrawing {
    std::vector<std::pair<double, double>> points;
    std::vector<GraphLine> segments;
};
SpeechDrawing speechDrawing(SpeechRows rows, OleColor color);
// The speech background when grid lines are shown: the lines, and the level labels as
// (text, x, y) counted from the origin level.
struct SpeechLabel {
    std::string text;
    double x, y;
    bool operator==(const SpeechLabel&) const = default;
};
std::vector<GraphLine> speechBackgroundLines(OleColor fore);
std::vector<SpeechLabel> speechLevelLabels(int16_t origin);

// Layout of the companions of a graph (twips): the axis label i (1..8) is centred on the
// graph's left edge plus (i - 1) sevenths of its width.
int32_t axisLabelLeft(int32_t graphLeft, int32_t graphWidth, int32_t labelWidth, int i);
// The rounded outline of a control: pixel size (twips rounded, whole-number division by the
// twips per pixel) and the corner ellipse.
struct Outline {
    int w = 0, h = 0, corner = 0;
    bool operator==(const Outline&) const = default;
};
Outline roundedOutline(double widthTwips, double heightTwips, int twipsPerPixelX, int twipsPerPixelY, int corner);

// The readout of a pointer position.
std::string positionReadout(int32_t frequency, int32_t level);

} // namespace zam::graphics
