/*
 * Checks the page positions computed for audiogram and speech curves and for their legends,
 * without a printer or a page. The curve tests write level texts into grids, run the layout
 * through a small fixture and compare the returned steps, where a step is one point with its
 * optional symbol and an optional line to the next point. The fixture supplies what the layout
 * reads besides the grids: picture names, overlap slots and a level scale. The legend and speech
 * tests call their functions directly with plain numbers. Expected coordinates are rounded page
 * units worked out from the frame edges.
 */
#include "reports/curve_layout.h"

#include "audiogram/data_grids.h"
#include "host/pictures.h"
#include "runtime/error.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zam;
using namespace zam::reports;

namespace zam::reports {
// GoogleTest finds these printers by argument-dependent lookup, so they must stand in the
// namespace of the printed types; elsewhere a failed comparison would not use them.
void PrintTo(const PageSymbol& s, std::ostream* os) {
    *os << s.picture << " at (" << s.x << ", " << s.y << ") from (" << s.atX << ", " << s.atY << ")";
}
void PrintTo(const PageLine& l, std::ostream* os) { *os << "(" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")"; }
void PrintTo(const PageRect& r, std::ostream* os) { *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")"; }
} // namespace zam::reports

namespace {

// The index is the grid row, so row 2 is 500 Hz, row 4 is 1000 Hz and row 6 is 2000 Hz in the
// tests below.
constexpr int32_t kFrequencies[13] = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};
constexpr int kRow1000 = 4;

// Short distinct names in place of picture paths, so that an expected symbol shows which field the
// layout picked. Fields not set here keep their defaults.
host::SymbolPictures namedPictures() {
    host::SymbolPictures p;
    p.acRight = "acR";
    p.acMaskedRight = "acMR";
    p.acNoResponseRight = "acNR";
    p.acMaskedNoResponseRight = "acMNR";
    p.acLeft = "acL";
    p.bcRight = "bcR";
    p.uclRight = "uclR";
    p.aidedRight = "aidedR";
    p.aidedLeft = "aidedL";
    p.uclLeft = "uclL";
    return p;
}

// GoogleTest builds a new fixture for each test, so grid and slot changes do not leak between
// tests. Within one test they stay, and loops over cases must overwrite what the previous case
// wrote.
struct CurveLayoutTest : ::testing::Test {
    audiogram::AudiogramDataGrids grids;
    host::SymbolPictures pictures = namedPictures();
    // The first index is the frequency row, the second the level step. All zero means that no
    // symbol is moved or dropped.
    std::array<std::array<int32_t, 27>, 13> slots{};
    AudiogramFrame letter{50, 570, 100, 500};

    // The layout reads the frequency from column 0 and raises a type mismatch on a text such as
    // "1k", so the grids get valid frequencies before a test adds levels.
    CurveLayoutTest() {
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
            for (int r = 0; r < 13; ++r) g->setTextMatrix(r, 0, std::to_string(kFrequencies[r]));
    }
    // The report's level scale: -20 dB at the top, 120 dB at the bottom, levels clamped.
    static double levelToY(double& level, const AudiogramFrame& f) {
        // The clamped level goes back to the caller through the reference: 130 returns as 120,
        // which is then treated as an edge level.
        level = std::clamp(level, -20.0, 120.0);
        // On the Letter frame 40 dB gives 500 - 80 * 400 / 140 = 271.43, which the layout rounds
        // to the 271 expected below.
        return f.bottom - (120 - level) * (f.bottom - f.top) / 140;
    }
    // The frame default repeats the numbers of letter because a default argument cannot use a
    // non-static member. The scale captures the same frame that the layout gets; with different
    // frames x and y would not belong together.
    AudCurveLayout right(int16_t kind, bool symbols = true, bool ticked = true, AudiogramFrame f = {50, 570, 100, 500}) {
        return audCurveLayout(grids, kind, audiogram::kRightEar, ticked, f, symbols, pictures, slots,
                              [f](double& l) { return levelToY(l, f); });
    }
    // Leaving out the masking writes an empty text, which also clears a masking set earlier in
    // that row.
    void air(int row, const char* level, const char* masking = "") {
        grids.CrvGrid2.setTextMatrix(row, audiogram::earcol::AcHtl, level);
        grids.CrvGrid2.setTextMatrix(row, audiogram::earcol::AcMasking, masking);
    }
};

} // namespace

// At 1000 Hz the point lies 6/14 of the frame width from the left: 50 + 520 * 6 / 14 = 272.86, so
// 273 on Letter, and 50 + 560 * 6 / 14 = 290 on A4.
TEST_F(CurveLayoutTest, FortyDecibelsAtOneKilohertzOnLetterAndA4) {
    air(kRow1000, "40");
    const auto onLetter = right(audiogram::curve::AirHTL);
    ASSERT_EQ(onLetter.steps.size(), 1u);
    EXPECT_EQ(onLetter.steps[0].symbol, (PageSymbol{"acR", 273, 271})); // centred on its point
    // A line is kept in the step where it starts, so a single point, like the last one of a curve,
    // has none.
    EXPECT_FALSE(onLetter.steps[0].line);
    EXPECT_EQ(onLetter.symbolFile, "acR");
    const auto onA4 = right(audiogram::curve::AirHTL, true, true, {50, 610, 100, 500});
    EXPECT_EQ(onA4.steps[0].symbol, (PageSymbol{"acR", 290, 271}));
}

TEST_F(CurveLayoutTest, PointSymbolByMaskingAndNoResponse) {
    struct Case {
        const char* level;
        const char* masking;
        const char* picture;
        double y; // the point's page y
    };
    // A star before the level marks no response. Masking counts only as a number other than zero:
    // "0", an empty text and "abc" all leave the unmasked picture.
    const Case cases[] = {
        {"40", "0", "acR", 271}, {"40", "40", "acMR", 271}, {"40", "", "acR", 271}, {"40", "abc", "acR", 271},
        {"*95", "", "acNR", 429}, {"*95", "40", "acMNR", 429}, {" 40 ", "", "acR", 271},
    };
    for (const auto& c : cases) {
        air(kRow1000, c.level, c.masking);
        const auto l = right(audiogram::curve::AirHTL);
        ASSERT_EQ(l.steps.size(), 1u) << c.level;
        ASSERT_TRUE(l.steps[0].symbol) << c.level;
        EXPECT_EQ(*l.steps[0].symbol, (PageSymbol{c.picture, 273, c.y})) << c.level << " / " << c.masking;
    }
}

// A star after the level, or alone, makes the text no point. Such a row gets no step at all, hence
// two steps here and not three.
TEST_F(CurveLayoutTest, TextsThatAreNoPointAreBridgedByTheLine) {
    air(2, "20");
    for (const char* noPoint : {"abc", "85*", "*", "   ", ""}) {
        air(kRow1000, noPoint);
        air(6, "60");
        const auto l = right(audiogram::curve::AirHTL);
        ASSERT_EQ(l.steps.size(), 2u) << '"' << noPoint << '"';
        // 500 Hz to 2000 Hz: the line skips the 1000 Hz row.
        EXPECT_EQ(l.steps[0].line, (PageLine{199, 214, 347, 329})) << noPoint;
        EXPECT_FALSE(l.steps[1].line);
    }
}

TEST_F(CurveLayoutTest, EdgeLevelsHaveNoSymbolButTheirLines) {
    air(2, "120");
    air(kRow1000, "-20");
    // Beyond the scale, so it is clamped to 120 dB and its line ends on the frame's bottom edge at
    // 500.
    air(6, "130");
    const auto l = right(audiogram::curve::AirHTL);
    ASSERT_EQ(l.steps.size(), 3u);
    for (const auto& s : l.steps) EXPECT_FALSE(s.symbol);
    EXPECT_EQ(l.steps[0].line, (PageLine{199, 500, 273, 100}));
    EXPECT_EQ(l.steps[1].line, (PageLine{273, 100, 347, 500}));
}

TEST_F(CurveLayoutTest, OverlapSlotsMoveOrDropTheSymbol) {
    air(kRow1000, "40");
    // Second index of the slot table for this level; it must match the 40 written into the grid,
    // or the slots set below would have no effect.
    const int step = 10; // 40 dB
    struct Case {
        int32_t slot;
        std::optional<PageSymbol> symbol;
    };
    // The second and third with the point at the right edge, 10/16 down: the corners of a
    // symbol of 20 by 16 units are (263, 263) and (253, 261).
    const Case cases[] = {{0, PageSymbol{"acR", 273, 271}},           {1, PageSymbol{"acR", 273, 271}},
                          {2, PageSymbol{"acR", 273, 271, 1, 0.625}}, {3, PageSymbol{"acR", 273, 271, 1, 0.625}},
                          {10, std::nullopt}};
    for (const auto& c : cases) {
        slots[4][step] = c.slot;
        // Slot 10 removes only the symbol. The step remains, so indexing it is valid and a line
        // could still pass through the point.
        EXPECT_EQ(right(audiogram::curve::AirHTL).steps[0].symbol, c.symbol) << c.slot;
    }
}

// Only the line is raised: the symbol stays at y 214 while the line starts at 212, and 271 becomes
// 269 at its other end.
TEST_F(CurveLayoutTest, BoneLinesRunTwoUnitsAboveTheirPoints) {
    grids.CrvGrid2.setTextMatrix(2, audiogram::earcol::BcHtl, "20");
    grids.CrvGrid2.setTextMatrix(kRow1000, audiogram::earcol::BcHtl, "40");
    const auto l = right(audiogram::curve::BoneHTL);
    ASSERT_EQ(l.steps.size(), 2u);
    EXPECT_EQ(l.steps[0].symbol, (PageSymbol{"bcR", 199, 214}));
    EXPECT_EQ(l.steps[0].line, (PageLine{199, 212, 273, 269}));
}

TEST_F(CurveLayoutTest, SymbolsOffAndUntickedCurves) {
    air(2, "*20");
    air(kRow1000, "40");
    const auto off = right(audiogram::curve::AirHTL, false);
    EXPECT_TRUE(off.drawn);
    EXPECT_EQ(off.symbolFile, "");
    ASSERT_EQ(off.steps.size(), 2u);
    EXPECT_FALSE(off.steps[0].symbol); // a no-response point too
    EXPECT_FALSE(off.steps[1].symbol);
    EXPECT_TRUE(off.steps[0].line);

    // An unticked curve has no steps but still names its picture, whereas switching symbols off
    // empties the name and keeps the lines.
    const auto unticked = right(audiogram::curve::AirHTL, true, false);
    EXPECT_FALSE(unticked.drawn);
    EXPECT_TRUE(unticked.steps.empty());
    EXPECT_EQ(unticked.symbolFile, "acR");
    EXPECT_EQ(right(audiogram::curve::Aided, true, false).symbolFile, "aidedR");
    // The legends list kinds 0 to 5, so 6 is the first value past them; it yields an empty layout
    // and no error.
    EXPECT_TRUE(right(6).steps.empty());
}

TEST_F(CurveLayoutTest, SoundFieldCurvesReadTheirEarsColumns) {
    grids.Grid3.setTextMatrix(kRow1000, 1, "30"); // aided right
    grids.Grid3.setTextMatrix(kRow1000, 2, "50"); // aided left
    const auto r = right(audiogram::curve::Aided);
    ASSERT_EQ(r.steps.size(), 1u);
    EXPECT_EQ(r.steps[0].symbol->picture, "aidedR");
    EXPECT_EQ(r.steps[0].symbol->y, 243);
    // Called directly because right() fixes the ear.
    const auto l = audCurveLayout(grids, audiogram::curve::Aided, audiogram::kLeftEar, true, letter, true, pictures, slots,
                                  [this](double& v) { return levelToY(v, letter); });
    ASSERT_EQ(l.steps.size(), 1u);
    EXPECT_EQ(l.steps[0].symbol->picture, "aidedL");
}

TEST_F(CurveLayoutTest, BadFrequencyCellsAndPositionsFail) {
    air(kRow1000, "40");
    grids.CrvGrid2.setTextMatrix(kRow1000, 0, "1k");
    try {
        right(audiogram::curve::AirHTL);
        // Without this the test would pass silently if nothing was thrown.
        FAIL();
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::err::TypeMismatch);
    }
    // The frequency must be valid again, or the next call would fail on it before showing the
    // overflow.
    grids.CrvGrid2.setTextMatrix(kRow1000, 0, "1000");
    try {
        // A left edge of 40000 is above 32767, the largest 16-bit position.
        right(audiogram::curve::AirHTL, true, true, {40000, 40500, 100, 500});
        FAIL();
    } catch (const runtime::Error& e) {
        EXPECT_EQ(e.number(), runtime::err::Overflow);
    }
    // The row without a frequency below the thirteen is not read.
    grids.CrvGrid2.setTextMatrix(13, audiogram::earcol::AcHtl, "50");
    EXPECT_EQ(right(audiogram::curve::AirHTL).steps.size(), 1u);
}

// Set 1 is the standard one and set 2 the British one, which keeps its own UCL pictures. The last
// check makes sure the replacements went into a copy and not into the shared table.
TEST(OnePagePictures, ReplaceAidedInBothSetsAndUclInTheStandardSet) {
    const host::SymbolPictures shared = namedPictures();
    const auto standard = onePageSymbolPictures(shared, 1, "/nowhere/");
    EXPECT_EQ(standard.aidedRight, "/nowhere/AidedOnePageR.bmp");
    EXPECT_EQ(standard.aidedLeft, "/nowhere/AidedOnePageL.bmp");
    EXPECT_EQ(standard.uclRight, "/nowhere/UpperLimitSymOnePageR.bmp");
    EXPECT_EQ(standard.uclLeft, "/nowhere/UpperLimitSymOnePageL.bmp");
    EXPECT_EQ(standard.acRight, "acR");
    const auto british = onePageSymbolPictures(shared, 2, "/nowhere/");
    EXPECT_EQ(british.aidedRight, "/nowhere/AidedOnePageR.bmp");
    EXPECT_EQ(british.uclRight, "uclR");
    EXPECT_EQ(shared.aidedRight, "aidedR");
}

TEST(LegendGeometry, OnePageLetter) {
    const auto g = onePageLegendGeometry(50, 570, 100, 500, 1000);
    EXPECT_EQ(g.x0, 600);
    EXPECT_EQ(g.xRight, 950);
    EXPECT_EQ(g.yTop, 267);
    EXPECT_EQ(g.yBottom, 500);
    EXPECT_EQ(g.rowH, 26);
    EXPECT_EQ(g.sh, 20);
    EXPECT_EQ(g.col0, 750);
    EXPECT_DOUBLE_EQ(g.titleY, 252);
    EXPECT_EQ(g.cell(0, 0, false), (PageRect{760, 270, 790, 290}));
    EXPECT_EQ(g.cell(0, 0, true), (PageRect{810, 270, 840, 290}));
    // The arguments are ear, kind and masked. The second ear adds 100 to x and each kind adds one
    // row: 760 + 100 = 860 and 270 + 2 * 26 = 322.
    EXPECT_EQ(g.cell(1, 2, false), (PageRect{860, 322, 890, 342}));
    EXPECT_EQ(g.clientBox(), (PageRect{600, 100, 950, 168.5}));
    EXPECT_EQ(g.evaluationBox(), (PageRect{600, 170.5, 950, 239}));
}

// The four entries share the frame width equally: 624 / 4 = 156 units from one text to the next.
// Their y is 35 below the frame's bottom at 920.
TEST(LegendGeometry, SpeechLegendUnderTheLowerFrame) {
    const auto e = speechLegendLayout(50, 674, 720, 920, 1000);
    const double textX[] = {83, 239, 395, 551};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(e[k].textX, textX[k]) << k;
        EXPECT_DOUBLE_EQ(e[k].textY, 955) << k;
    }
    EXPECT_EQ(e[0].cell, (PageRect{53, 955, 84, 975}));
    EXPECT_EQ(e[0].picture, (PageRect{57, 957, 57 + 18.75, 957 + 11.25}));
}

TEST(LegendGeometry, AudiogramsLetter) {
    // Left unrounded on purpose of the check: right2 is 1787.69, and 21 more gives 1808.69,
    // rounded to 1809.
    const double left2 = 1615.4 / 15 + 880, right2 = left2 + 800;
    const auto g = audiogramsLegendGeometry(right2, 200, 1000, 2100);
    EXPECT_EQ(g.x0, 1809);
    EXPECT_EQ(g.xRight, 2050);
    EXPECT_EQ(g.rowH, 89);
    EXPECT_EQ(g.col0, 1950);
    EXPECT_EQ(g.cell(1, 1), (PageRect{2000, 289, 2050, 378}));
    EXPECT_EQ(g.swatch(0, 0), (PageRect{1970, 225, 1980, 234}));
    // The picture keeps 4 units clear of its cell on every side: the cell runs from 1950 to 2000
    // and from 200 to 289.
    EXPECT_EQ(g.picture(0, 0), (PageRect{1954, 204, 1996, 285}));
}

TEST(SpeechCurve, PointsInLevelOrderOnTheOnePageFrame) {
    const SpeechFrame letter{50, 674, 720, 920};
    // Levels and scores are paired by index and need not be sorted; the layout orders the points
    // by level before joining them.
    std::array<int32_t, 8> levels{40, 20, 999, 60, 999, 999, 999, 999};
    std::array<std::string, 8> scores{"96", "40", "70", "abc", "", "", "", ""};
    auto l = speechCurveLayout(levels, scores, letter, "sym");
    ASSERT_EQ(l.steps.size(), 2u);
    // 20 dB 40 % first, then 40 dB 96 %; the "No Data" row's 70 % and the non-numeric score
    // are left out.
    EXPECT_EQ(l.steps[0].line, (PageLine{154, 840, 258, 728}));
    // Here x is 50 + 20 * 624 / 120 = 154 and y is 920 - 40 * 200 / 100 = 840.
    EXPECT_EQ(l.steps[0].symbol, (PageSymbol{"sym", 154, 840}));
    EXPECT_FALSE(l.steps[1].line);

    levels = {40, 999, 999, 999, 999, 999, 999, 999};
    scores = {"80", "", "", "", "", "", "", ""};
    l = speechCurveLayout(levels, scores, letter, "sym");
    ASSERT_EQ(l.steps.size(), 1u);
    EXPECT_EQ(l.steps[0].symbol, (PageSymbol{"sym", 258, 760}));
    // The score is rounded half to even before it is placed: 85.5 becomes 86, so y is 920 - 172 =
    // 748, and 84.5 becomes 84, so y is 752.
    for (const auto& [text, y] : {std::pair{"85.5", 748.0}, {"84.5", 752.0}}) {
        scores[0] = text;
        EXPECT_EQ(speechCurveLayout(levels, scores, letter, "").steps[0].line, std::nullopt);
        // An empty picture name drops the symbol but keeps the step.
        EXPECT_FALSE(speechCurveLayout(levels, scores, letter, "").steps[0].symbol);
        EXPECT_EQ(speechCurveLayout(levels, scores, letter, "s").steps[0].symbol->y, y) << text;
    }
    scores[0] = "";
    EXPECT_TRUE(speechCurveLayout(levels, scores, letter, "sym").steps.empty());
}
