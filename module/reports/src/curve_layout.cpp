/*
 * Turns hearing levels and speech scores into page positions for curves and their legends, without
 * drawing them. The two curve functions return a list of steps, one for each plotted point,
 * holding an optional symbol and an optional line to a later point. The legend functions compute
 * rounded base edges once, and the methods of the geometries derive rows, cells and boxes from
 * these.
 */
#include "reports/curve_layout.h"

#include "audiogram/data_grids.h"
#include "graphics/scales.h"
#include "host/pictures.h"
#include "runtime/numbers.h"

namespace zam::reports {

namespace {

using runtime::toInteger;
int16_t nearest(double v) { return toInteger(v); }

constexpr int kFrequencyRows = 13;

struct CurvePointAt {
    int16_t x = 0, y = 0;
    std::string picture;
    int16_t freqIndex = 0, step = 0;
};

} // namespace

std::optional<PageSymbol> placeAudiogramSymbol(std::string picture, int16_t x, int16_t y, int32_t slot) {
    // Slot 10 means no symbol at all; slots 2 and 3 replace the default placing of PageSymbol with
    // the pair 1 and 0.625.
    if (slot == 10) return std::nullopt;
    if (slot == 2 || slot == 3) return PageSymbol{std::move(picture), double(x), double(y), 1.0, 10.0 / 16};
    return PageSymbol{std::move(picture), double(x), double(y)};
}

AudCurveLayout audCurveLayout(audiogram::AudiogramDataGrids& grids, int16_t curveKind, int32_t ear, bool ticked,
                              const AudiogramFrame& frame, bool showGraphSymbols,
                              const host::SymbolPictures& pictures,
                              const std::array<std::array<int32_t, 27>, 13>& slots,
                              const std::function<double(double&)>& levelToY) {
    AudCurveLayout out;
    if (curveKind < 0 || curveKind >= audiogram::curve::Count) return out;
    const audiogram::CurveCell cell = grids.cellOf(curveKind, static_cast<int16_t>(ear));
    const audiogram::FlexGridModel& g = *cell.grid;
    static const std::string kNone;
    // Looked up before the tick is tested, so a curve that is not ticked still reports its symbol
    // file, even with showGraphSymbols off.
    out.symbolFile = graphics::cellPicture(ear, curveKind, "0", kNone, true, pictures).picture;
    if (!ticked) return out;
    out.drawn = true;
    if (!showGraphSymbols) out.symbolFile.clear();

    const int16_t width = toInteger(frame.right - frame.left);
    // For BoneHTL the joining line runs 2 units above the points, while the symbols stay on them.
    const int16_t d = curveKind == audiogram::curve::BoneHTL ? 2 : 0;
    std::vector<CurvePointAt> points;
    const int last = std::min(g.Rows(), g.FixedRows() + kFrequencyRows);
    for (int r = g.FixedRows(); r < last; ++r) {
        const std::string& text = g.TextMatrix(r, cell.col);
        const auto level = graphics::readCellLevel(text);
        // A cell without a level does not break the curve: the line joins the points on either
        // side of it.
        if (!level) continue;
        const int16_t f = toInteger(std::string_view(g.TextMatrix(r, audiogram::earcol::Frequency)));
        CurvePointAt p;
        p.x = toInteger(frame.left + graphics::xOfFrequency(width, f));
        p.picture = graphics::cellPicture(ear, curveKind, text, cell.maskingCol >= 0 ? g.TextMatrix(r, cell.maskingCol) : kNone,
                                          true, pictures)
                        .picture;
        double lv = static_cast<float>(level->level); // a single-precision level
        p.freqIndex = static_cast<int16_t>(graphics::getResponseTableIndex(double(f)) - 1);
        // Taken before levelToY, which gets lv by reference and may change it.
        p.step = graphics::levelToStepIndex(static_cast<float>(lv));
        p.y = toInteger(levelToY(lv));
        points.push_back(std::move(p));
    }
    for (size_t i = 0; i < points.size(); ++i) {
        CurvePointAt& p = points[i];
        CurveStep step;
        // A point outside the frame or within 1 unit of its edge keeps its line but gets no
        // symbol: with top 100, y 101 has none and 102 can have one. The index checks guard the
        // read of slots.
        if (showGraphSymbols && frame.top + 1 < p.y && p.y < frame.bottom - 1 && p.freqIndex >= 0 && p.freqIndex < 13 &&
            p.step >= 0 && p.step < 27)
            step.symbol = placeAudiogramSymbol(std::move(p.picture), p.x, p.y, slots[p.freqIndex][p.step]);
        if (i + 1 < points.size())
            step.line = PageLine{double(p.x), double(p.y) - d, double(points[i + 1].x), double(points[i + 1].y) - d};
        out.steps.push_back(std::move(step));
    }
    return out;
}

host::SymbolPictures onePageSymbolPictures(const host::SymbolPictures& shared, int32_t symbolStandard,
                                           const std::string& folder) {
    host::SymbolPictures p = shared;
    // The name is appended directly, so folder must end with its separator.
    auto at = [&](const char* name) { return host::findPathIgnoringCase(folder + name); };
    p.aidedRight = at("AidedOnePageR.bmp");
    p.aidedLeft = at("AidedOnePageL.bmp");
    if (symbolStandard == 1) {
        p.uclRight = at("UpperLimitSymOnePageR.bmp");
        p.uclLeft = at("UpperLimitSymOnePageL.bmp");
    }
    return p;
}

double OnePageLegendGeometry::rowLine(int i) const { return yTop + (double(yBottom) - yTop) * i / 9; }
double OnePageLegendGeometry::captionY(int i) const { return yTop + (double(yBottom) - yTop) * (i + 1) / 9 - 5 - sh / 2.0; }
PageRect OnePageLegendGeometry::cell(int ear, int i, bool masked) const {
    // There are four columns: unmasked and masked for ear 0, then the same pair for the other ear.
    const double x1 = col0 + (ear == 0 ? 0 : 2 * colW) + (masked ? colW : 0) + (colW - sw) / 2.0;
    const double y1 = nearest(yTop + double(i) * rowH + (rowH - sh) / 2.0);
    return {x1, y1, x1 + sw, y1 + sh};
}
PageRect OnePageLegendGeometry::clientBox() const {
    // This box and evaluationBox share the space above the rows: frameTop 100 and yTop 350 give
    // 100 to 210 and 212 to 322, which leaves 28 units before yTop.
    return {double(x0), frameTop, double(xRight), frameTop + (yTop - frameTop - 30) / 2};
}
PageRect OnePageLegendGeometry::evaluationBox() const {
    const PageRect client = clientBox();
    const double et = client.bottom + 2;
    return {double(x0), et, double(xRight), et + (client.bottom - client.top)};
}

OnePageLegendGeometry onePageLegendGeometry(double L, double R, double T, double B, double scaleWidth) {
    (void)L;
    OnePageLegendGeometry g;
    g.x0 = nearest(R + 30);
    g.xRight = nearest(scaleWidth - 50);
    // The rows take the lower 7/12 of the frame: T 100 and B 700 give yTop 350, rowH 39 and sh 29.
    g.yTop = nearest(T + (B - T) * 2.5 / 6);
    g.yBottom = nearest(B);
    g.col0 = runtime::checkedInteger(int64_t(g.xRight) - 200);
    g.rowH = nearest((double(g.yBottom) - g.yTop) / 9);
    g.sh = nearest(g.rowH - g.rowH / 4.0);
    g.frameTop = T;
    g.titleY = g.yTop - 15.0;
    return g;
}

std::array<SpeechLegendEntry, 4> speechLegendLayout(double SL, double SR, double ST, double SB, double scaleHeight) {
    const int16_t y1s = nearest(SB + 30), y2s = nearest(scaleHeight - 20);
    const int16_t colW2 = nearest((SR - SL) / 20);
    const int16_t sw2 = nearest(colW2 * 4 / 5.0);
    const int16_t rowH2 = nearest((SB - ST) / 10);
    const int16_t sh2 = nearest(rowH2 - rowH2 / 4.0);
    std::array<SpeechLegendEntry, 4> out{};
    for (int k = 0; k < 4; ++k) {
        // Entries start at quarters of the graph's width: SL 100 and SR 900 give 100, 300, 500 and
        // 700.
        const int16_t ex = nearest(SL + (SR - SL) * k / 4);
        const double x1 = ex + (colW2 - sw2) / 2.0;
        const double y1 = y1s + (y2s - y1s - rowH2) / 2.0;
        out[k].cell = {x1, y1, x1 + colW2, y1 + rowH2};
        out[k].picture = {x1 + 4, y1 + 2, x1 + 4 + sw2 * 3 / 4.0, y1 + 2 + sh2 * 3 / 4.0};
        out[k].textX = ex + colW2 + 2.0;
        out[k].textY = y1;
    }
    return out;
}

double AudiogramsLegendGeometry::rowLine(int i) const { return frameTop + (frameBottom - frameTop) * i / 9; }
PageRect AudiogramsLegendGeometry::cell(int ear, int i) const {
    const double x1 = col0 + (ear == 0 ? 0 : 50);
    // The offset of each row is rounded on its own, so rounding errors do not add up down the
    // legend.
    const double y1 = nearest(yTop + i * (frameBottom - frameTop) / 9);
    return {x1, y1, x1 + 50, y1 + rowH};
}
PageRect AudiogramsLegendGeometry::swatch(int ear, int i) const {
    const PageRect c = cell(ear, i);
    // The insets leave a width of 10 and a height of rowH - 80, so rowH must exceed 80.
    return {c.left + 20, c.top + 25, c.right - 20, c.bottom - 55};
}
PageRect AudiogramsLegendGeometry::picture(int ear, int i) const {
    const PageRect c = cell(ear, i);
    return {c.left + 4, c.top + 4, c.right - 4, c.bottom - 4};
}
double AudiogramsLegendGeometry::captionY(int i) const {
    return frameTop + (frameBottom - frameTop) * (i + 1) / 9 - rowH / 2.0;
}

AudiogramsLegendGeometry audiogramsLegendGeometry(double frame2Right, double frame2Top, double frame2Bottom,
                                                  double scaleWidth) {
    AudiogramsLegendGeometry g;
    g.x0 = nearest(frame2Right + scaleWidth / 100);
    g.xRight = nearest(scaleWidth - scaleWidth / 42);
    g.yTop = nearest(frame2Top);
    g.yBottom = nearest(frame2Bottom);
    g.col0 = runtime::checkedInteger(int64_t(g.xRight) - 100);
    g.rowH = nearest((frame2Bottom - frame2Top) / 9);
    g.frameTop = frame2Top;
    g.frameBottom = frame2Bottom;
    return g;
}

SpeechCurveLayout speechCurveLayout(const std::array<int32_t, 8>& levelsIn, const std::array<std::string, 8>& scoreTexts,
                                    const SpeechFrame& frame, const std::string& symbol) {
    SpeechCurveLayout out;
    std::array<int16_t, 8> levels{}, scores{};
    bool hasPoints = false;
    for (int j = 0; j < 8; ++j) {
        levels[j] = runtime::checkedInteger(levelsIn[j]);
        // 999 marks a missing value, and a text that is not a number becomes one. Without a single
        // entry that has both level and score the layout stays empty.
        scores[j] = runtime::isNumeric(scoreTexts[j]) ? toInteger(std::string_view(scoreTexts[j])) : int16_t{999};
        if (scores[j] != 999 && levels[j] != 999) hasPoints = true;
    }
    if (!hasPoints) return out;
    graphics::sortSpeechPoints(levels, scores);
    auto at = [&](int j) {
        // Levels 0 to 120 span the width and score 100 lies at the top: in a frame from 100 to 700
        // across and 100 to 500 down, level 60 with score 80 lands at x 400, y 180.
        const double x = frame.left + (frame.right - frame.left) * levels[j] / 120;
        const double y = nearest(frame.top + nearest((frame.bottom - frame.top) / 100 * (100 - scores[j])));
        return std::pair<double, double>{x, y};
    };
    for (int j = 0; j < 8; ++j) {
        if (levels[j] == 999 || scores[j] == 999) continue;
        const auto [x, y] = at(j);
        CurveStep step;
        // Entries without a score are bridged: with scores at 0 and 3 but none at 1 and 2, the
        // line runs from 0 to 3. For entry 7, m equals j, so it starts no line.
        int m = j == 7 ? 7 : j + 1;
        while (scores[m] == 999 && m < 7) ++m;
        if (m != j && levels[m] != 999 && scores[m] != 999) {
            const auto [x2, y2] = at(m);
            step.line = PageLine{x, y, x2, y2};
        }
        if (!symbol.empty()) step.symbol = PageSymbol{symbol, x, y};
        out.steps.push_back(std::move(step));
    }
    return out;
}

} // namespace zam::reports
