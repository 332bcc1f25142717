#pragma once
#include "graphics/geometry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zam::audiogram {
class AudiogramDataGrids;
struct SpeechEntries;
} // namespace zam::audiogram
namespace zam::host {
struct SymbolPictures;
}

// What the audiogram and speech curves and their legends put on a printed page: the symbols
// with their top-left corners, the joining lines and the legend cells. Pure functions of the
// data objects, the frame and the symbol table.
namespace zam::reports {

using graphics::OleColor;

struct PageLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const PageLine&) const = default;
};
// A picture drawn at its own size so that the point (x, y) lies at the fraction (atX, atY) of
// its width and height from its top-left corner: a symbol stands centred on its point unless
// it is moved aside. Its size on paper is known only to the page, so the layout says where the
// point lies in the picture, not where its corner goes.
struct PageSymbol {
    std::string picture;
    double x = 0, y = 0;
    double atX = 0.5, atY = 0.5;
    bool operator==(const PageSymbol&) const = default;
};
struct PageRect {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PageRect&) const = default;
};

// --- One audiogram curve ---------------------------------------------------------------------

struct AudiogramFrame {
    double left = 0, right = 0, top = 0, bottom = 0;
};
// A point of a printed curve: its symbol (none when it has none) and its line to the next
// point (none for the last point).
struct CurveStep {
    std::optional<PageSymbol> symbol;
    std::optional<PageLine> line;
};
// One curve of one ear: `symbolFile` is the legend row's picture (the curve's normal symbol,
// empty with symbols off), `drawn` whether the curve is printed at all (its box ticked). Each
// point's symbol goes down before its line, the lines in the curve's colour, the bone
// threshold's 2 units above its points.
struct AudCurveLayout {
    std::string symbolFile;
    bool drawn = false;
    std::vector<CurveStep> steps;
};
// `levelToY` maps a level (which it may clamp) to the page; `slots` is the curve's table of
// the ear's overlap map. A frequency cell that is not a whole number raises Type mismatch.
// Only the thirteen frequency rows are read.
AudCurveLayout audCurveLayout(audiogram::AudiogramDataGrids& grids, int16_t curveKind, int32_t ear, bool ticked,
                              const AudiogramFrame& frame, bool showGraphSymbols,
                              const host::SymbolPictures& pictures,
                              const std::array<std::array<int32_t, 27>, 13>& slots,
                              const std::function<double(double&)>& levelToY);

// A point's symbol by its overlap slot: centred on the point; the second and third of a cell
// moved half a symbol left and an eighth of one up, over the first (for a symbol of 20 by 16
// units, corners at (x - 10, y - 8) and (x - 20, y - 10)); none for slot 10.
std::optional<PageSymbol> placeAudiogramSymbol(std::string picture, int16_t x, int16_t y, int32_t slot);

// The symbol table of the one-page report: the aided symbols of both sets and, in the
// standard set, the UCL symbols replaced by the one-page pictures of `folder` (ending in "/",
// file names matched without regard to case).
host::SymbolPictures onePageSymbolPictures(const host::SymbolPictures& shared, int32_t symbolStandard,
                                           const std::string& folder);

// --- The legend tables -----------------------------------------------------------------------

// The one-page report's legend beside the audiogram, and its CLIENT and EVALUATION boxes.
struct OnePageLegendGeometry {
    int16_t x0 = 0, xRight = 0, yTop = 0, yBottom = 0;
    int16_t col0 = 0, colW = 50, sw = 30, rowH = 0, sh = 0;
    double frameTop = 0; // the CLIENT box starts there
    double titleY = 0;
    double rowLine(int i) const;     // i = 1..6
    double captionY(int i) const;    // curve kind i = 0..5
    // The symbol cell of curve kind i for an ear (0, 1), in its masked column or not.
    PageRect cell(int ear, int i, bool masked) const;
    PageRect clientBox() const;
    PageRect evaluationBox() const;
};
OnePageLegendGeometry onePageLegendGeometry(double L, double R, double T, double B, double scaleWidth);

// The speech audiogram legend under the lower frame of the one-page report.
struct SpeechLegendEntry {
    PageRect cell;
    PageRect picture;
    double textX = 0, textY = 0;
};
std::array<SpeechLegendEntry, 4> speechLegendLayout(double SL, double SR, double ST, double SB, double scaleHeight);

// The audiograms report's legend right of the left-ear frame.
struct AudiogramsLegendGeometry {
    int16_t x0 = 0, xRight = 0, yTop = 0, yBottom = 0;
    int16_t col0 = 0, rowH = 0;
    double frameTop = 0, frameBottom = 0;
    double rowLine(int i) const;
    double captionY(int i) const;
    PageRect cell(int ear, int i) const;
    PageRect swatch(int ear, int i) const;
    PageRect picture(int ear, int i) const;
};
AudiogramsLegendGeometry audiogramsLegendGeometry(double frame2Right, double frame2Top, double frame2Bottom,
                                                  double scaleWidth);

// --- The speech audiogram curves -------------------------------------------------------------

struct SpeechFrame {
    double left = 0, right = 0, top = 0, bottom = 0;
};
// One condition's curve from the rows' levels (999 none) and score texts: scores that are not
// numbers are skipped, the rest rounded half to even; points in level order. Each point's line
// goes down before its symbol, centred on the point.
struct SpeechCurveLayout {
    std::vector<CurveStep> steps;
};
SpeechCurveLayout speechCurveLayout(const std::array<int32_t, 8>& levels, const std::array<std::string, 8>& scores,
                                    const SpeechFrame& frame, const std::string& symbol);

} // namespace zam::reports
