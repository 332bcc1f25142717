// The target data of command 9 and the target graph's points, from an ear's target column.
#include "realear/payloads.h"
#include "realear/target_graph.h"

#include "graphics/scales.h"
#include "runtime/error.h"

#include <gtest/gtest.h>

namespace zam::realear {
namespace {

// Checks how one ear's target column becomes the word list for command 9 and the points and lines
// of the target graph. SetUp builds the grid with its frequency rows, set writes a text into
// column 6 of the row found by its frequency, and targetPayload or targetGraph then reads the
// grid. In the word lists -32768 stands for no value, and targets are whole numbers times 100. The
// last argument of targetPayload picks the layout: 25 words when true, 89 when false.
class TargetCells : public ::testing::Test {
protected:
    void SetUp() override { grids_.Audio_PrepareGrids(); }
    int row(int32_t hz) {
        auto& g = grids_.CrvGrid2;
        for (int r = g.FixedRows(); r < g.Rows(); ++r)
            if (g.TextMatrix(r, 0) == std::to_string(hz)) return r;
        // An unknown frequency marks the test as failed but does not stop it; the text then lands
        // in row 0.
        ADD_FAILURE() << hz;
        return 0;
    }
    void set(int32_t hz, const std::string& text) { grids_.CrvGrid2.setTextMatrix(row(hz), 6, text); }
    audiogram::AudiogramDataGrids grids_;
};

using Words = std::vector<int16_t>;

TEST(TargetRuleWord, EveryRecordedRuleInBothLayouts) {
    struct Case {
        int32_t rule;
        uint16_t shortWord, longWord;
    };
    // The words do not follow the rule numbers: 6 comes before 5. For rules 1 to 6 the long word
    // is the short one less 0x7800, but rule 0 keeps its top bit and goes from 0xE000 to 0xE800.
    const Case cases[] = {{1, 0x8000, 0x0800}, {2, 0x9000, 0x1800}, {3, 0xA000, 0x2800}, {4, 0xB000, 0x3800},
                          {6, 0xC000, 0x4800}, {5, 0xD000, 0x5800}, {0, 0xE000, 0xE800}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<uint16_t>(targetRuleWord(c.rule, true)), c.shortWord) << c.rule;
        EXPECT_EQ(static_cast<uint16_t>(targetRuleWord(c.rule, false)), c.longWord) << c.rule;
    }
}

TEST_F(TargetCells, LongLayoutFillsTheCurveBetweenAndBeyondItsPoints) {
    set(1000, "20");
    set(2000, "30");
    set(12000, "50"); // not in this layout
    const Words w = targetPayload(grids_.CrvGrid2, 1, false);
    ASSERT_EQ(w.size(), 89u);
    // Three leading words, the third being the rule word of rule 1, then six places below 250 Hz
    // that stay without a value.
    EXPECT_EQ(Words(w.begin(), w.begin() + 9), (Words{3, 0x4480, 0x0800, -32768, -32768, -32768, -32768, -32768, -32768}));
    // 1000 Hz is word 17 and 2000 Hz word 27. Before the first point and after the last one the
    // nearest target is repeated, so the 50 at 12000 Hz shows up nowhere.
    for (int k = 9; k <= 17; ++k) EXPECT_EQ(w[k], 2000) << k;
    for (int k = 27; k <= 88; ++k) EXPECT_EQ(w[k], 3000) << k;
    EXPECT_EQ(w[22], 2500);
    EXPECT_EQ(w[19], 2200); // 20 + 10 x 2 / 10
}

TEST_F(TargetCells, LongLayoutRoundsBetweenItsPointsHalvesToEven) {
    struct Case {
        std::vector<std::pair<int32_t, const char*>> cells; // 250 Hz is word 9, 500 word 12, 750 word 14, 1000 word 17
        int from;
        Words words;
    };
    // In the second case 10 rises to 12 over three words: 10.67 gives 11, 11.33 gives 11, then 12.
    // In the last one 21 falls to 20 over three: 20.67 gives 21, 20.33 gives 20.
    const Case cases[] = {
        {{{250, "10"}, {500, "13"}, {750, "14"}, {1000, "11"}}, 9, {1000, 1100, 1200, 1300, 1400, 1400, 1300, 1200, 1100}},
        {{{250, "10"}, {500, "12"}, {750, "14"}}, 9, {1000, 1100, 1100, 1200, 1300, 1400}},
        {{{500, "14"}, {750, "15"}}, 12, {1400, 1400, 1500}}, // 14.5 -> 14
        {{{500, "16"}, {750, "17"}}, 12, {1600, 1600, 1700}}, // 16.5 -> 16
        {{{750, "21"}, {1000, "20"}}, 9, {2100, 2100, 2100, 2100, 2100, 2100, 2100, 2000, 2000}},
    };
    for (const auto& c : cases) {
        // The grid lives through the whole loop, so cells of the case before must be emptied or
        // they would bend the next curve.
        for (int32_t hz : {250, 500, 750, 1000, 1500, 2000}) set(hz, "");
        for (const auto& [hz, text] : c.cells) set(hz, text);
        const Words w = targetPayload(grids_.CrvGrid2, 2, false);
        EXPECT_EQ(Words(w.begin() + c.from, w.begin() + c.from + static_cast<long>(c.words.size())), c.words)
            << c.cells.front().second;
    }
}

TEST_F(TargetCells, ShortLayoutSendsEachCellInHundredthsAndSkipsWhatIsNoNumber) {
    set(125, "40");   // never sent
    set(250, "*30");  // no value
    set(500, "abc");  // no value
    set(1000, "12.5"); // halves to even: 12
    set(16000, "15");
    const Words w = targetPayload(grids_.CrvGrid2, 0, true);
    ASSERT_EQ(w.size(), 25u);
    // Starting from all -32768 makes the comparison cover the cells that must stay out as well as
    // the two that are sent, 1000 Hz in word 12 and 16000 Hz in word 20.
    Words want(25, -32768);
    want[0] = 3;
    want[1] = 0x4880;
    want[2] = static_cast<int16_t>(0xE000);
    want[12] = 1200;
    want[20] = 1500;
    EXPECT_EQ(w, want);
    EXPECT_TRUE(payloadHasTargets(w));
}

TEST_F(TargetCells, NoTargetsIsNoDataAndATooLargeOneOverflows) {
    set(250, "*30");
    // The leading words are filled even here, so they do not count as targets.
    EXPECT_FALSE(payloadHasTargets(targetPayload(grids_.CrvGrid2, 1, false)));
    EXPECT_FALSE(payloadHasTargets(targetPayload(grids_.CrvGrid2, 1, true)));
    set(500, "400");
    // 400 in hundredths is 40000, above the 32767 a 16-bit word can hold. Both layouts raise the
    // error instead of wrapping.
    for (bool shortLayout : {true, false}) {
        try {
            targetPayload(grids_.CrvGrid2, 1, shortLayout);
            ADD_FAILURE() << "no overflow";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), runtime::err::Overflow);
        }
    }
}

// --- the target graph ---------------------------------------------------------------------

TEST_F(TargetCells, GraphPointsSkipEmptyRowsAndJoinNeighbours) {
    const int16_t W = graphics::graphScaleWidth();
    set(250, "10");
    set(500, "*30");
    set(1000, "25");
    set(2000, "abc"); // no point
    const TargetGraph g = targetGraph(grids_.CrvGrid2, W, 0);
    const double x250 = graphics::xOfFrequency(W, 250), x500 = graphics::xOfFrequency(W, 500),
                 x1000 = graphics::xOfFrequency(W, 1000);
    // A starred cell does give a point here, with its flag set, although the payload treats the
    // same text as no value.
    EXPECT_EQ(g.points, (std::vector<TargetPoint>{{x250, 10, false}, {x500, 30, true}, {x1000, 25, false}}));
    // Lines join neighbours in the list of points, so the one from 500 to 1000 Hz passes over the
    // empty 750 Hz row.
    EXPECT_EQ(g.lines, (std::vector<graphics::GraphLine>{{x250, 10, x500, 30, kRightTargetColor, 2},
                                                          {x500, 30, x1000, 25, kRightTargetColor, 2}}));
    EXPECT_FALSE(g.failure);
    // One point: no line. The left ear's colour; an ear flag of 2 draws nothing.
    for (int32_t hz : {250, 500, 2000}) set(hz, "");
    EXPECT_TRUE(targetGraph(grids_.CrvGrid2, W, 0).lines.empty());
    set(250, "10");
    EXPECT_EQ(targetGraph(grids_.CrvGrid2, W, 1).lines.at(0).color, kLeftTargetColor);
    EXPECT_TRUE(targetGraph(grids_.CrvGrid2, W, 2).points.empty());
}

TEST_F(TargetCells, AFrequencyThatIsNoNumberStopsTheGraphThere) {
    const int16_t W = graphics::graphScaleWidth();
    set(250, "10");
    set(500, "20");
    set(750, "30");
    // This has to come after the targets are set, because row finds its line by the text being
    // overwritten.
    grids_.CrvGrid2.setTextMatrix(row(750), 0, "x");
    const TargetGraph g = targetGraph(grids_.CrvGrid2, W, 0);
    // The failure is returned with the graph, not thrown, and what was built before the bad row is
    // kept: 250 and 500 Hz and the line between them.
    EXPECT_EQ(g.points.size(), 2u);
    EXPECT_EQ(g.lines.size(), 1u);
    ASSERT_TRUE(g.failure);
    EXPECT_EQ(g.failure->number, runtime::err::TypeMismatch);
}

} // namespace
} // namespace zam::realear
