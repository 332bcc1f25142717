/*
 * Checks the calculations behind the drawing: which symbol a grid cell gets, how coinciding
 * symbols share a place, how points are joined into lines, and where labels and outlines go. The
 * tests on cells and curves use the fixture's grids and loaded pictures, while the rest call plain
 * functions with numbers. Most cases sit in tables of input and expected result. The parts connect
 * through the overlap slot, which is assigned from the grids and later decides where a symbol is
 * placed.
 */
#include "graphics/geometry.h"

#include "fixture.h"

#include <gtest/gtest.h>

using namespace zam::graphics;

class CellPictures : public GraphicsTest {
protected:
    std::string pic(const std::string& name) { return zam::host::programFolder() + "Pictures/" + name; }
};

// A leading star marks a no-response point: "*85" is drawn at 85 with its own picture, while "85*"
// is no point at all. Masking counts when it is a number other than zero, so "0", "abc" and an
// empty text all give the unmasked symbol. A level of 62.5 is drawn at 62.
TEST_F(CellPictures, SymbolOfEachCellBySetMaskingAndResponse) {
    struct Case {
        int32_t ear;
        int16_t type;
        const char* level;
        const char* masking;
        int32_t standard;
        bool symbols;
        bool isPoint;
        int16_t drawnLevel;
        const char* file; // "" none
    };
    const Case cases[] = {
        {0, 0, "40", "0", 1, true, true, 40, "OSymbol.bmp"},
        {0, 0, "40", "40", 1, true, true, 40, "ucgen.bmp"},
        {0, 0, "40", "abc", 1, true, true, 40, "OSymbol.bmp"},
        {0, 0, "40", "", 1, true, true, 40, "OSymbol.bmp"},
        {1, 0, "40", "40", 1, true, true, 40, "kare.bmp"},
        {1, 0, "40", "", 1, true, true, 40, "XSymbol.bmp"},
        {0, 0, "*85", "", 1, true, true, 85, "NOhtlAR.bmp"},
        {0, 0, "*85", "30", 1, true, true, 85, "NOMskAR.bmp"},
        {0, 0, "85*", "", 1, true, false, 0, ""},
        {0, 0, "abc", "", 1, true, false, 0, ""},
        {0, 0, "*", "", 1, true, false, 0, ""},
        {0, 0, "-", "", 1, true, false, 0, ""},
        {0, 0, "", "40", 1, true, false, 0, ""},
        {0, 0, "62.5", "", 1, true, true, 62, "OSymbol.bmp"},
        {0, 1, "100", "", 1, true, true, 100, "UpperLimitSym.GIF"},
        {1, 1, "*100", "", 1, true, true, 100, "NoRspUpperLimitSym.bmp"},
        {0, 2, "20", "", 1, true, true, 20, "kucuktur.bmp"},
        {0, 2, "20", "50", 1, true, true, 20, "AyirR.bmp"},
        {1, 2, "20", "50", 1, true, true, 20, "AyirL.bmp"},
        {1, 2, "*20", "50", 1, true, true, 20, "NOMskBL.bmp"},
        {0, 3, "30", "", 1, true, true, 30, "AidedR.bmp"},
        {1, 3, "*30", "", 1, true, true, 30, "AidedNoResponse.bmp"},
        {0, 4, "30", "", 1, true, true, 30, "SpeakerOutputSym.bmp"},
        {1, 4, "*30", "", 1, true, true, 30, "SpeakerOutputNoResp.bmp"},
        {0, 5, "30", "", 1, true, true, 30, "otherR.bmp"},
        {1, 5, "*30", "", 1, true, true, 30, "NoRespGenericL.bmp"},
        // British set.
        {0, 0, "40", "", 2, true, true, 40, "British_AC_R.bmp"},
        {0, 0, "40", "40", 2, true, true, 40, "British_AC_R.bmp"},
        {1, 0, "*40", "40", 2, true, true, 40, "British_NoRspAirMaskL.bmp"},
        {1, 2, "40", "", 2, true, true, 40, "British_BC_L.bmp"},
        {0, 1, "*90", "", 2, true, true, 90, "British_ULNoRspR.bmp"},
        // Symbols off: response symbols go, no-response symbols stay.
        {0, 0, "40", "", 1, false, true, 40, ""},
        {0, 0, "40", "40", 1, false, true, 40, ""},
        {0, 0, "*40", "", 1, false, true, 40, "NOhtlAR.bmp"},
    };
    for (const Case& c : cases) {
        zam::host::audiometerSettings.symbolStandard = c.standard;
        // The pictures must be loaded again after the standard changes, because cellPicture picks
        // from the set passed to it.
        zam::host::changeAudiometricSymbols(zam::host::audiometerSettings);
        const CellPicture p = cellPicture(c.ear, c.type, c.level, c.masking, c.symbols, zam::host::symbolPictures);
        SCOPED_TRACE(std::to_string(c.ear) + "/" + std::to_string(c.type) + " '" + c.level + "' '" + c.masking + "'");
        EXPECT_EQ(p.isPoint, c.isPoint);
        // For a cell that is no point, the level and picture are not checked.
        if (!c.isPoint) continue;
        EXPECT_EQ(p.level, c.drawnLevel);
        // An empty file name expects an empty picture, as with symbols switched off, where the
        // cell is still a point with its level.
        EXPECT_EQ(p.picture, *c.file ? pic(c.file) : "");
    }
}

TEST_F(CellPictures, OverlapSlotsCountOnlyTickedTaxBoxes) {
    // At 1000 Hz (row 4): air, UCL, bone, aided all at 40 dB (step 10); other at 63 (step 15)
    // with unaided at 47 (step 11).
    grids.CrvGrid2.setTextMatrix(4, 1, "40");
    // The star does not keep a cell out of the overlap count: this one shares step 10 with the
    // plain 40s.
    grids.CrvGrid2.setTextMatrix(4, 3, "*40");
    grids.CrvGrid2.setTextMatrix(4, 4, "40");
    grids.Grid3.setTextMatrix(4, 1, "40");
    grids.Grid3.setTextMatrix(4, 4, "47");
    grids.Grid3.setTextMatrix(4, 7, "63");
    grids.CrvGrid2.setTextMatrix(6, 1, "abc"); // no point
    SymbolOverlapMap map;
    buildOverlapMap(map, grids, 0, {true, true, true, true, true, true});
    // Four symbols coincide, yet the count reads 10, not 4: the fourth takes slot 10 instead of 4,
    // and the count shows the same value.
    EXPECT_EQ(map.count[4][10], 10);
    EXPECT_EQ(map.slot[0][4][10], 1);
    EXPECT_EQ(map.slot[1][4][10], 2);
    EXPECT_EQ(map.slot[2][4][10], 3);
    EXPECT_EQ(map.slot[3][4][10], 10);
    // The steps fit rounding to the nearest 5 dB from -10: 40 gives 50 / 5 = 10, 47 gives 11.4 and
    // so 11, 63 gives 14.6 and so 15.
    EXPECT_EQ(map.slot[4][4][11], 1); // 47 and 63 no longer coincide
    EXPECT_EQ(map.slot[5][4][15], 1);
    // Step 2 is where a level of 0 would fall by the same reckoning, so the unreadable text must
    // not have been counted as zero.
    EXPECT_EQ(map.count[6][2], 0);
    // The UCL box unticked: bone moves up to slot 2, aided to 3.
    buildOverlapMap(map, grids, 0, {true, false, true, true, true, true});
    // The map is reused, so the slot 2 left by the first build must have been cleared. Zero means
    // that no slot was given.
    EXPECT_EQ(map.slot[1][4][10], 0);
    EXPECT_EQ(map.slot[2][4][10], 2);
    EXPECT_EQ(map.slot[3][4][10], 3);
    // The other ear has none of them.
    buildOverlapMap(map, grids, 1, {true, true, true, true, true, true});
    EXPECT_EQ(map.count[4][10], 0);
}

// Five cells are filled but one holds no number, which leaves four points and three lines. The
// line from 125 Hz runs straight to 500 Hz across the unreadable row. A no-response point is
// joined like the others, and a leading blank in " 40" does no harm.
TEST_F(CellPictures, CurveSegmentsJoinPointsOverRowsWithoutOne) {
    auto& g = grids.CrvGrid1;
    g.setTextMatrix(0, 1, "10");   // 125
    g.setTextMatrix(1, 1, "abc");  // 250: no point
    g.setTextMatrix(2, 1, "*85");  // 500
    g.setTextMatrix(4, 1, " 40");  // 1000
    g.setTextMatrix(12, 1, "60");  // 16000
    const int16_t W = 3175;
    const CurveDrawing air = curveDrawing(grids, 1, 0, W, 0xC00000, true, zam::host::symbolPictures, nullptr);
    ASSERT_EQ(air.points.size(), 4u);
    ASSERT_EQ(air.segments.size(), 3u);
    const double x125 = 0, x500 = xOfFrequency(W, 500), x1000 = xOfFrequency(W, 1000), x16000 = xOfFrequency(W, 16000);
    EXPECT_EQ(air.segments[0], (GraphLine{x125, 10, x500, 85, 0xC00000, 2, false}));
    EXPECT_EQ(air.segments[1], (GraphLine{x500, 85, x1000, 40, 0xC00000, 2, false}));
    EXPECT_EQ(air.segments[2], (GraphLine{x1000, 40, x16000, 60, 0xC00000, 2, false}));
    // The bone line 1 dB up, its symbols at their levels; a single point draws no line.
    g.setTextMatrix(3, 4, "30");
    g.setTextMatrix(7, 4, "35");
    const CurveDrawing bone = curveDrawing(grids, 1, 2, W, 1, true, zam::host::symbolPictures, nullptr);
    ASSERT_EQ(bone.segments.size(), 1u);
    // The two ends are 30 - 1 = 29 and 35 - 1 = 34, while the point keeps its true level in y and
    // the shifted one in lineY.
    EXPECT_EQ(bone.segments[0].y1, 29);
    EXPECT_EQ(bone.segments[0].y2, 34);
    EXPECT_EQ(bone.points[0].y, 30);
    EXPECT_EQ(bone.points[0].lineY, 29);
    g.setTextMatrix(9, 3, "100");
    const CurveDrawing ucl = curveDrawing(grids, 1, 1, W, 1, true, zam::host::symbolPictures, nullptr);
    EXPECT_EQ(ucl.points.size(), 1u);
    EXPECT_TRUE(ucl.segments.empty());
}

TEST(SymbolPlace, BySlot) {
    const PixelPoint at{100, 50};
    struct Case {
        int slot;
        std::optional<PixelPoint> topLeft;
    };
    // Slot 1 centres the symbol with half its size cut to whole pixels: 17 / 2 = 8 gives 100 - 8 =
    // 92 and 50 - 8 = 42. Slots 0 and 7 are treated the same way. Slots 2 and 3 share one place, 8
    // further left and 5 higher. Slot 10 has no place, so a fourth coinciding symbol is not drawn.
    const Case cases[] = {
        {1, PixelPoint{92, 42}}, {0, PixelPoint{92, 42}}, {7, PixelPoint{92, 42}},
        {2, PixelPoint{84, 37}}, {3, PixelPoint{84, 37}}, {10, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(symbolTopLeft(at, 17, 17, c.slot), c.topLeft) << c.slot;
    // A larger picture stays centred: 25 / 2 = 12 gives 88 and 38.
    EXPECT_EQ(symbolTopLeft(at, 25, 25, 1), (PixelPoint{88, 38}));
}

TEST(SpeechPoints, SortAndJoinInLevelOrder) {
    // 999 stands for a missing value, in the levels as well as the scores.
    std::array<int16_t, 8> levels{60, 999, 40, 50, 999, 999, 999, 999};
    std::array<int16_t, 8> scores{90, 75, 30, 70, 999, 999, 999, 999};
    sortSpeechPoints(levels, scores);
    // Missing levels sort to the front and the real ones end up ascending at the back. Each score
    // travels with its level, so 40 still has 30 and 60 still has 90.
    EXPECT_EQ(levels, (std::array<int16_t, 8>{999, 999, 999, 999, 999, 40, 50, 60}));
    EXPECT_EQ(scores[5], 30);
    EXPECT_EQ(scores[6], 70);
    EXPECT_EQ(scores[7], 90);

    struct Case {
        SpeechRows rows;
        std::vector<std::pair<double, double>> points;
        std::vector<std::pair<double, double>> lineStarts;
    };
    auto rows = [](std::array<int16_t, 8> l, std::array<int16_t, 8> s) { return SpeechRows{l, s}; };
    const int16_t N = 999;
    // A point lies at x = 2 * level and y = 100 - score, so level 40 with score 30 becomes (80,
    // 70). The last point starts no line, which is why each list of starts is one shorter than its
    // points, unless both are empty.
    const Case cases[] = {
        // Out of order: joined 40 -> 50 -> 60.
        {rows({60, 40, 50, N, N, N, N, N}, {90, 30, 70, N, N, N, N, N}), {{80, 70}, {100, 30}, {120, 10}},
         {{80, 70}, {100, 30}}},
        // A level without a score is skipped by the line.
        {rows({40, 50, 60, N, N, N, N, N}, {30, N, 80, N, N, N, N, N}), {{80, 70}, {120, 20}}, {{80, 70}}},
        // A score without a level is neither drawn nor joined.
        {rows({40, N, 60, N, N, N, N, N}, {30, 50, 80, N, N, N, N, N}), {{80, 70}, {120, 20}}, {{80, 70}}},
        // No level at all: nothing.
        {rows({N, N, N, N, N, N, N, N}, {30, 50, 80, N, N, N, N, N}), {}, {}},
    };
    for (const Case& c : cases) {
        const SpeechDrawing d = speechDrawing(c.rows, 0xFF);
        EXPECT_EQ(d.points, c.points);
        std::vector<std::pair<double, double>> starts;
        // Segments of zero length are left out of the comparison, as they join nothing.
        for (const auto& s : d.segments)
            if (s.x1 != s.x2 || s.y1 != s.y2) starts.push_back({s.x1, s.y1});
        EXPECT_EQ(starts, c.lineStarts);
    }
}

TEST(SpeechPoints, LevelLabelsCountFromTheOrigin) {
    auto labels = speechLevelLabels(30);
    // Labels run in steps of 10 up to an absolute level of 110: from origin 30 that is 0 to 80,
    // nine labels. Each step moves 20 to the right, so the last one sits at 58 + 8 * 20 = 218.
    ASSERT_EQ(labels.size(), 9u);
    EXPECT_EQ(labels.front(), (SpeechLabel{" 0", 58, 50}));
    EXPECT_EQ(labels.back(), (SpeechLabel{"80", 218, 50}));
    labels = speechLevelLabels(0);
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels.back().text, "110");
    // An origin beyond 110 leaves no room for a label.
    EXPECT_TRUE(speechLevelLabels(120).empty());
}

TEST(Layout, AxisLabelsAndOutlines) {
    // Label "16" (member 8) centred on the right edge, "1 " (member 4) at three sevenths.
    EXPECT_EQ(axisLabelLeft(1000, 3500, 400, 8), 1000 + 3500 - 200);
    // Member n is centred at (n - 1) / 7 of the graph width: for member 4, 3500 * 3 / 7 = 1500,
    // less half the label's 400.
    EXPECT_EQ(axisLabelLeft(1000, 3500, 400, 4), 1000 + 1500 - 200);
    EXPECT_EQ(axisLabelLeft(1000, 3500, 400, 1), 800);
    // Twips are divided by twips per pixel and cut down: 3804 / 15 = 253.6 becomes 253. The corner
    // value of 32 passes through unscaled.
    EXPECT_EQ(roundedOutline(3804, 3804, 15, 15, 32), (Outline{253, 253, 32}));
    EXPECT_EQ(roundedOutline(8400, 3500, 15, 15, 32), (Outline{560, 233, 32}));
}

// The leading blank and the final full stop are part of the expected text.
TEST(ReadoutText, JoinsFrequencyAndLevel) { EXPECT_EQ(positionReadout(1000, 40), " Frequency: 1000 Hz. Level: 40 dB."); }
