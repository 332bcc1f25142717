/*
 * Works out what the audiogram and speech graphs show, as lines, points, labels and symbol
 * positions in graph units or pixels, and returns them for a painter. For an audiogram, the text
 * of a grid cell becomes a level, then a symbol picture, and curveDrawing joins the points of one
 * ear and curve type row by row. buildOverlapMap numbers the symbols that share a frequency and
 * level; curveDrawing copies that number to the point, and symbolTopLeft turns it into a shift or
 * leaves the symbol out. Speech rows are sorted by level before they are joined, with 999 standing
 * for an empty value.
 */
#include "graphics/geometry.h"

#include "host/pictures.h"
#include "runtime/numbers.h"

#include <algorithm>
#include <cctype>

namespace zam::graphics {

namespace {

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    // For blank text both ends meet at e, so the result is an empty string.
    return s.substr(b, e - b);
}

// The symbol files of one curve type of one ear: response, masked response, no response,
// masked no response (the masked ones only for the air and bone thresholds).
struct CurveSymbols {
    const std::string* response;
    const std::string* masked;
    const std::string* noResponse;
    const std::string* maskedNoResponse;
};

// The result points into p, so it must not be used after p is gone.
CurveSymbols symbolsOf(int32_t ear, int16_t type, const host::SymbolPictures& p) {
    const bool right = ear == audiogram::kRightEar;
    switch (type) {
    case audiogram::curve::AirHTL:
        return right ? CurveSymbols{&p.acRight, &p.acMaskedRight, &p.acNoResponseRight, &p.acMaskedNoResponseRight}
                     : CurveSymbols{&p.acLeft, &p.acMaskedLeft, &p.acNoResponseLeft, &p.acMaskedNoResponseLeft};
    // Types without masked symbols repeat the plain picture in the masked places, so none of the
    // four pointers is null and cellPicture can dereference whichever it picks.
    case audiogram::curve::AirUCL:
        return right ? CurveSymbols{&p.uclRight, &p.uclRight, &p.uclNoResponseRight, &p.uclNoResponseRight}
                     : CurveSymbols{&p.uclLeft, &p.uclLeft, &p.uclNoResponseLeft, &p.uclNoResponseLeft};
    case audiogram::curve::BoneHTL:
        return right ? CurveSymbols{&p.bcRight, &p.bcMaskedRight, &p.bcNoResponseRight, &p.bcMaskedNoResponseRight}
                     : CurveSymbols{&p.bcLeft, &p.bcMaskedLeft, &p.bcNoResponseLeft, &p.bcMaskedNoResponseLeft};
    case audiogram::curve::Aided:
        return right ? CurveSymbols{&p.aidedRight, &p.aidedRight, &p.aidedNoResponseRight, &p.aidedNoResponseRight}
                     : CurveSymbols{&p.aidedLeft, &p.aidedLeft, &p.aidedNoResponseLeft, &p.aidedNoResponseLeft};
    case audiogram::curve::Unaided:
        return right ? CurveSymbols{&p.speakerRight, &p.speakerRight, &p.speakerNoResponseRight, &p.speakerNoResponseRight}
                     : CurveSymbols{&p.speakerLeft, &p.speakerLeft, &p.speakerNoResponseLeft, &p.speakerNoResponseLeft};
    default:
        return right ? CurveSymbols{&p.otherRight, &p.otherRight, &p.genericNoResponseRight, &p.genericNoResponseRight}
                     : CurveSymbols{&p.otherLeft, &p.otherLeft, &p.genericNoResponseLeft, &p.genericNoResponseLeft};
    }
}

// A masking text counts only when it is a number other than zero: "40" makes the point masked,
// while "0", blank or "x" does not.
bool isMaskingLevel(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty() || !runtime::isNumeric(t)) return false;
    return runtime::toDouble(t) != 0;
}

} // namespace

bool isDottedFrequency(int32_t f) { return f == 750 || f == 1500 || f == 3000 || f == 6000 || f == 12000; }

std::vector<GraphLine> audiogramBackgroundLines(int16_t W, OleColor fore, bool showGraphLines) {
    std::vector<GraphLine> lines;
    if (!showGraphLines) return lines;
    // Room for 13 frequency lines, 29 level lines (140 / 5 + 1), 8 ticks (140 / 20 + 1) and the 2
    // axes.
    lines.reserve(13 + 29 + 8 + 2);
    for (const int32_t f : host::audiometricFrequencies) {
        const double x = xOfFrequency(W, static_cast<int16_t>(f));
        lines.push_back({x, -20, x, 120, kGridColor, 1, isDottedFrequency(f)});
    }
    for (int y = -20; y <= 120; y += 5) lines.push_back({0, double(y), double(W), double(y), kGridColor, 1, false});
    // Short black ticks at the left edge, one hundredth of the graph width long.
    for (int y = -20; y <= 120; y += 20) lines.push_back({0, double(y), W / 100.0, double(y), kBlack, 1, false});
    // The two axes come last, so a painter that follows the list order puts them over the grid
    // lines.
    lines.push_back({0, -20, 0, 120, fore, 1, false});
    lines.push_back({0, 0, double(W), 0, fore, 1, false});
    return lines;
}

std::optional<CellLevel> readCellLevel(const std::string& text) {
    CellLevel out;
    if (!audiogram::parseLevelCell(trimmed(text), out.level, out.noResponse)) return std::nullopt;
    return out;
}

// Gives each visible curve type a slot at every frequency row and level step where it has a value.
// Types are visited in ascending order, so the lowest type gets slot 1, the next ones 2 and 3, and
// any further one 10, which symbolTopLeft treats as not drawn.
void buildOverlapMap(SymbolOverlapMap& map, audiogram::AudiogramDataGrids& grids, int32_t ear,
                     const std::array<bool, 6>& taxBoxChecked) {
    map = SymbolOverlapMap{};
    for (int16_t t = 0; t < audiogram::curve::Count; ++t) {
        // A hidden curve takes no slot, so it does not push the visible symbols aside.
        if (!taxBoxChecked[t]) continue;
        for (int16_t r = 0; r <= 12; ++r) {
            int16_t step = 0;
            std::string text;
            getCurvePointValue(grids, ear, t, r, step, text);
            if (text.empty()) continue;
            int32_t& count = map.count[r][step];
            // With four curves on one spot the count runs 1, 2, 3, 10; a fifth would find 10 and
            // stay at 10.
            count = count >= 3 ? 10 : count + 1;
            map.slot[t][r][step] = count;
        }
    }
}

// Decides how one grid cell is shown. A cell without a readable level, or a type out of range,
// returns the default result, and callers test isPoint before they use the rest.
CellPicture cellPicture(int32_t ear, int16_t curveType, const std::string& levelText, const std::string& maskingText,
                        bool showGraphSymbols, const host::SymbolPictures& pictures) {
    CellPicture out;
    const auto lv = readCellLevel(levelText);
    if (!lv || curveType < 0 || curveType >= audiogram::curve::Count) return out;
    out.isPoint = true;
    out.noResponse = lv->noResponse;
    out.level = runtime::toInteger(lv->level);
    // The step comes from the level as read, not from the integer stored in out.level, and serves
    // as the column index into the overlap slots.
    out.step = levelToStepIndex(static_cast<float>(lv->level));
    const bool maskable = curveType == audiogram::curve::AirHTL || curveType == audiogram::curve::BoneHTL;
    out.masked = maskable && isMaskingLevel(maskingText);
    const CurveSymbols s = symbolsOf(ear, curveType, pictures);
    // A no-response symbol is picked even when showGraphSymbols is off; an ordinary point then
    // keeps an empty picture but still counts as a point of the curve.
    if (out.noResponse) out.picture = out.masked ? *s.maskedNoResponse : *s.noResponse;
    else if (showGraphSymbols) out.picture = out.masked ? *s.masked : *s.response;
    return out;
}

// Walks the data rows of the grid from top to bottom and builds the points of one curve and the
// segments between them. The slots may be null, in which case the points keep their default slot.
CurveDrawing curveDrawing(audiogram::AudiogramDataGrids& grids, int32_t ear, int16_t curveType, int16_t W,
                          OleColor color, bool showGraphSymbols, const host::SymbolPictures& pictures,
                          const std::array<std::array<int32_t, 27>, 13>* slots) {
    CurveDrawing out;
    // Ear and type are checked before cellOf is asked for their grid and columns.
    if ((ear != audiogram::kRightEar && ear != audiogram::kLeftEar) || curveType < 0 ||
        curveType >= audiogram::curve::Count)
        return out;
    const audiogram::CurveCell cell = grids.cellOf(curveType, static_cast<int16_t>(ear));
    const audiogram::FlexGridModel& g = *cell.grid;
    // The bone curve's line runs 1 dB below the numeric level, while its symbol stays on it: a
    // level of 40 puts the symbol at 40 and the line at 39.
    const double bone = curveType == audiogram::curve::BoneHTL ? 1 : 0;
    static const std::string kNone;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        const std::string& freqText = g.TextMatrix(r, audiogram::earcol::Frequency);
        if (!runtime::isNumeric(freqText)) continue;
        const CellPicture pic = cellPicture(ear, curveType, g.TextMatrix(r, cell.col),
                                            cell.maskingCol >= 0 ? g.TextMatrix(r, cell.maskingCol) : kNone,
                                            showGraphSymbols, pictures);
        // A row without a level adds no point, so the next segment bridges the gap: values at 500
        // and 2000 with an empty 1000 between them are joined directly.
        if (!pic.isPoint) continue;
        const int16_t f = runtime::toInteger(freqText);
        CurvePoint p;
        // Rows are counted from the first data row, without the fixed heading rows.
        p.row = r - g.FixedRows();
        p.x = xOfFrequency(W, f);
        p.y = pic.level;
        p.lineY = pic.level - bone;
        p.step = pic.step;
        // The table index is 1-based and the map rows are 0-based; a frequency that falls outside
        // rows 0 to 12 gets no slot from the map.
        const int mapRow = getResponseTableIndex(double(f)) - 1;
        if (slots && mapRow >= 0 && mapRow <= 12) p.slot = (*slots)[mapRow][pic.step];
        p.picture = pic.picture;
        if (!out.points.empty()) {
            // The segment must be made before the new point is appended, while back() is still the
            // previous point and the reference to it is valid.
            const CurvePoint& prev = out.points.back();
            out.segments.push_back({prev.x, prev.lineY, p.x, p.lineY, color, 2, false});
        }
        out.points.push_back(std::move(p));
    }
    return out;
}

// Centres a w by h symbol on its point, shifted left and up for slots 2 and 3. With a 12 by 12
// symbol at (100, 100), slot 1 gives (94, 94); slot 2 moves the centre to (94, 96) and gives (88,
// 90).
std::optional<PixelPoint> symbolTopLeft(PixelPoint point, int w, int h, int slot) {
    if (slot == 10) return std::nullopt;
    PixelPoint centre = point;
    if (slot == 2 || slot == 3) {
        centre.x -= w / 2;
        centre.y -= h / 3;
    }
    return PixelPoint{centre.x - w / 2, centre.y - h / 2};
}

// Sorts by level in ascending order and moves each score with its level. Empty levels are turned
// into -999 for the sort, so they gather at the front and return as 999: 40, 999, 20 becomes 999,
// 20, 40.
void sortSpeechPoints(std::array<int16_t, 8>& levels, std::array<int16_t, 8>& scores) {
    for (auto& l : levels)
        if (l == 999) l = -999;
    for (int i = 0; i < 7; ++i) {
        int m = i;
        for (int j = i + 1; j < 8; ++j)
            if (levels[j] < levels[m]) m = j;
        std::swap(levels[i], levels[m]);
        std::swap(scores[i], scores[m]);
    }
    for (auto& l : levels)
        if (l == -999) l = 999;
}

// Takes the rows by value, so the sort leaves the caller's arrays as they were.
SpeechDrawing speechDrawing(SpeechRows rows, OleColor color) {
    SpeechDrawing out;
    bool hasData = false;
    for (int r = 0; r < 8; ++r)
        if (rows.scores[r] != 999 && rows.levels[r] != 999) hasData = true;
    if (hasData) sortSpeechPoints(rows.levels, rows.scores);
    // Two units per dB across and the score measured down from the top: 60 dB with a score of 80
    // lands at (120, 20).
    auto at = [&](int r) { return std::pair<double, double>{rows.levels[r] * 2.0, 100.0 - rows.scores[r]}; };
    for (int i = 0; i < 8; ++i) {
        if (rows.levels[i] == 999 || rows.scores[i] == 999) continue;
        const auto p = at(i);
        // Looks for the next row with a score, stopping at row 7, so a missing score is bridged.
        // Row 7 is its own successor and yields a segment of zero length.
        int next = i == 7 ? i : i + 1;
        while (rows.scores[next] == 999 && next != 7) ++next;
        // The search can stop on row 7 while that row is still empty; no segment is drawn then.
        if (rows.levels[next] != 999 && rows.scores[next] != 999) {
            const auto q = at(next);
            out.segments.push_back({p.first, p.second, q.first, q.second, color, 2, false});
        }
        out.points.push_back(p);
    }
    return out;
}

std::vector<GraphLine> speechBackgroundLines(OleColor fore) {
    std::vector<GraphLine> lines;
    // Uses the same two units per dB as speechDrawing, so grid and points line up; 120 dB falls at
    // 240. The last field is set on the multiples of 10.
    for (int L = 0; L <= 120; L += 5) lines.push_back({2.0 * L, 0, 2.0 * L, 100, kGridColor, 1, L % 10 == 0});
    for (int S = 0; S <= 100; S += 10) lines.push_back({0, double(S), 240, double(S), kGridColor, 1, false});
    lines.push_back({0, 50, 240, 50, kBlack, 1, false});
    lines.push_back({0, 0, 0, 100, fore, 1, false});   // left edge
    lines.push_back({0, 100, 240, 100, fore, 1, false}); // bottom edge (the painter keeps it inside)
    return lines;
}

// The origin moves the labels to the right without changing their text. With origin 20, the label
// 30 stands at position 50, and the last one kept is 90, since 20 + 100 reaches 120.
std::vector<SpeechLabel> speechLevelLabels(int16_t origin) {
    std::vector<SpeechLabel> labels;
    for (int k = 0; k <= 120; k += 10) {
        const int p = origin + k;
        if (p >= 120) continue;
        labels.push_back({k == 0 ? " 0" : std::to_string(k), p * kSpeechScaleWidth / 120 - 2, 50});
    }
    return labels;
}

// Labels 1 to 8 span seven equal intervals, each label centred on its mark. With left 100, width
// 700 and a label width of 20, label 3 starts at 100 + 200 - 10 = 290.
int32_t axisLabelLeft(int32_t graphLeft, int32_t graphWidth, int32_t labelWidth, int i) {
    if (i <= 1) return static_cast<int32_t>(runtime::roundHalfEven(graphLeft - labelWidth / 2.0));
    return static_cast<int32_t>(runtime::roundHalfEven(graphLeft + graphWidth * (i - 1) / 7.0 - labelWidth / 2.0));
}

Outline roundedOutline(double widthTwips, double heightTwips, int tppX, int tppY, int corner) {
    const auto w = static_cast<int64_t>(runtime::roundHalfEven(widthTwips));
    const auto h = static_cast<int64_t>(runtime::roundHalfEven(heightTwips));
    // The division drops the remainder, so 1510 twips at 15 per pixel give 100 pixels. The lower
    // bound of 1 prevents a division by zero.
    return {static_cast<int>(w / std::max(1, tppX)), static_cast<int>(h / std::max(1, tppY)), corner};
}

std::string positionReadout(int32_t frequency, int32_t level) {
    return " Frequency: " + std::to_string(frequency) + " Hz. Level: " + std::to_string(level) + " dB.";
}

} // namespace zam::graphics
