/*
 * Checks how the audiogram grids are laid out and how their cells are addressed.
 * Audio_PrepareGrids fills in the frequencies, headers, merges and column widths, working through
 * the ear grids before the sound field grid. The tests read the results back, then force a failure
 * in either part through a throwing listener to see what is still laid out and what is reported.
 * Others cover the lookup from curve type and ear to grid and column, the modified flag and the
 * reading of level texts.
 */
#include "audiogram/data_grids.h"

#include "host/error_report.h"
#include "host/pictures.h"
#include "runtime/error.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zam::audiogram;

namespace {

class PreparedGrids : public ::testing::Test {
protected:
    // The members exist before this body runs, so a message box shown while preparing the grids is
    // already caught by the scripted ui.
    PreparedGrids() {
        zam::host::ProjectLOAD();
        grids.Audio_PrepareGrids();
    }
    zam::ui::ScriptedUi ui;
    AudiogramDataGrids grids;
};

// Attached to a grid, this turns the next change notification into an exception, which makes the
// layout fail at that grid.
struct Thrower : FlexGridListener {
    void changed(const FlexGridModel&) override { throw std::runtime_error("view failed"); }
};

} // namespace

TEST_F(PreparedGrids, DataGridsHoldTheFrequenciesAndEmptySoundFieldCells) {
    const char* freqs[] = {"125", "250", "500", "750", "1000", "1500", "2000", "3000", "4000", "6000", "8000", "12000", "16000"};
    for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3}) {
        for (int r = 0; r <= 12; ++r) EXPECT_EQ(g->TextMatrix(r, 0), freqs[r]) << g->name() << " row " << r;
        // Row 13 is a data row without a frequency; the 13 frequencies fill rows 0 to 12.
        EXPECT_EQ(g->TextMatrix(13, 0), "");
    }
    for (int r = 0; r < 14; ++r)
        for (int c = 1; c < 10; ++c) EXPECT_EQ(grids.Grid3.TextMatrix(r, c), "");
    EXPECT_TRUE(ui.messages().shown.empty());
    // The depth must return to -1 after a normal run, and the failure tests expect the same value,
    // so the pointer change is undone on both paths.
    EXPECT_EQ(zam::host::PointerDepth(), -1);
}

TEST_F(PreparedGrids, PreparingClearsTheSoundFieldButNotTheEarGrids) {
    grids.CrvGrid1.setTextMatrix(3, 1, "40");
    grids.Grid3.setTextMatrix(3, 1, "35");
    // A second preparation must keep the levels already entered for the ears, while the sound
    // field starts empty again.
    grids.Audio_PrepareGrids();
    EXPECT_EQ(grids.CrvGrid1.TextMatrix(3, 1), "40");
    EXPECT_EQ(grids.Grid3.TextMatrix(3, 1), "");
}

TEST_F(PreparedGrids, HeaderCaptionsFontsAndMerges) {
    for (auto* h : {&grids.CrvGridHdr1, &grids.CrvGridHdr2}) {
        const char* row0[] = {"Freq. (Hz)", "AC", "AC", "AC", "BC", "BC", "Target"};
        const char* row1[] = {"Freq. (Hz)", "HTL", "M.Level", "UCL", "HTL", "M.Level", "Target"};
        const float size1[] = {10, 9, 9, 0, 0, 9, 9}; // 0: the grid's own size
        for (int c = 0; c < 7; ++c) {
            EXPECT_EQ(h->TextMatrix(0, c), row0[c]);
            EXPECT_EQ(h->TextMatrix(1, c), row1[c]);
            EXPECT_EQ(h->TextMatrix(2, c), "");
            EXPECT_EQ(h->effectiveFontSize(0, c), 10.0f);
            EXPECT_EQ(h->effectiveFontSize(1, c), size1[c] ? size1[c] : h->FontSize()) << c;
        }
        for (int c = 1; c < 7; ++c) {
            EXPECT_EQ(h->cellFormat(0, c).backColor, kWhite);
            EXPECT_EQ(h->cellFormat(0, c).foreColor, kDesktopColor);
        }
        EXPECT_EQ(h->effectiveAlignment(0, 1), align::CenterCenter);
        EXPECT_EQ(h->effectiveAlignment(0, 6), align::General);
        // Neighbouring cells with equal text merge, and a span lists top row, left column, bottom
        // row, right column. The three AC cells give {0, 1, 0, 3}. HTL in row 1 stays single,
        // because AC above it and M.Level beside it both differ.
        EXPECT_EQ(h->mergedSpan(0, 2), (CellSpan{0, 1, 0, 3}));
        EXPECT_EQ(h->mergedSpan(0, 5), (CellSpan{0, 4, 0, 5}));
        EXPECT_EQ(h->mergedSpan(1, 0), (CellSpan{0, 0, 1, 0}));
        EXPECT_TRUE(h->mergedSpan(1, 1).single());
    }
    auto& h3 = grids.GridHdr3;
    const char* sides[] = {"Right", "Left", "Binaural"};
    for (int c = 1; c <= 9; ++c) {
        EXPECT_EQ(h3.TextMatrix(0, c), c <= 3 ? "Aided" : c <= 6 ? "Unaided" : "Other");
        // The side names repeat every three columns: column 5 gives (5 - 1) % 3 = 1, which is
        // Left, under Unaided.
        EXPECT_EQ(h3.TextMatrix(1, c), sides[(c - 1) % 3]);
        EXPECT_EQ(h3.effectiveFontSize(0, c), 10.0f);
    }
    EXPECT_EQ(h3.mergedSpan(0, 5), (CellSpan{0, 4, 0, 6}));
    EXPECT_EQ(h3.mergedSpan(0, 0), (CellSpan{0, 0, 1, 0}));
    EXPECT_EQ(h3.TextMatrix(0, 0), "Frequency");
}

TEST_F(PreparedGrids, WidthsFillTheDesignWidth) {
    for (auto* g : {&grids.CrvGridHdr1, &grids.CrvGrid1, &grids.CrvGridHdr2, &grids.CrvGrid2}) {
        EXPECT_EQ(g->ColWidth(0), kEarGridDesignWidth / 6) << g->name();
        // The exact sum holds because the design width divides evenly. With other widths rounding
        // can shift it: 6003 gives 1000 + 6 * 834 = 6004.
        EXPECT_EQ(g->totalColWidth(), kEarGridDesignWidth) << g->name();
        EXPECT_EQ(g->FixedAlignment(0), align::CenterCenter);
        for (int c = 1; c < 7; ++c) EXPECT_EQ(g->ColAlignment(c), align::CenterCenter);
    }
    for (auto* g : {&grids.GridHdr3, &grids.Grid3}) {
        // The sound field's first column is fixed at 1500, and the other nine share what remains.
        EXPECT_EQ(g->ColWidth(0), 1500);
        EXPECT_EQ(g->totalColWidth(), kSoundFieldGridDesignWidth) << g->name();
    }
    EXPECT_EQ(grids.GridHdr3.RowHeight(0), 2 * kDefaultRowHeight);
    EXPECT_EQ(grids.GridHdr3.RowHeight(1), kDefaultRowHeight);
}

TEST(AudiogramDataGridsLayout, ColumnWidthsRoundHalvesToEven) {
    zam::ui::ScriptedUi ui;
    zam::host::ProjectLOAD();
    AudiogramDataGrids g;
    // 6003 / 6 = 1000.5 -> 1000; (6003 - 1000) / 6 = 833.83 -> 834.
    g.CrvGrid1.setWidth(6003);
    g.Grid3.setWidth(1500 + 9 * 100 + 4); // 904 / 9 = 100.44 -> 100
    g.Audio_PrepareGrids();
    EXPECT_EQ(g.CrvGrid1.ColWidth(0), 1000);
    EXPECT_EQ(g.CrvGrid1.ColWidth(1), 834);
    EXPECT_EQ(g.Grid3.ColWidth(1), 100);
    // Together with the 1000.5 above, this separates rounding to even from always rounding halves
    // up or down: one half goes down to 1000, the other up to 1002.
    g.CrvGrid2.setWidth(6009); // 1001.5 -> 1002
    g.Audio_PrepareGrids();
    EXPECT_EQ(g.CrvGrid2.ColWidth(0), 1002);
}

TEST(AudiogramDataGridsCells, CurveTypeAndEarTable) {
    AudiogramDataGrids g;
    // A masking column of -1 means that the curve has none; only the two HTL types have one.
    struct Case { int16_t type, ear; FlexGridModel* grid; int col, masking; };
    const Case cases[] = {
        {curve::AirHTL, kRightEar, &g.CrvGrid2, 1, 2},  {curve::AirHTL, kLeftEar, &g.CrvGrid1, 1, 2},
        {curve::AirUCL, kRightEar, &g.CrvGrid2, 3, -1}, {curve::AirUCL, kLeftEar, &g.CrvGrid1, 3, -1},
        {curve::BoneHTL, kRightEar, &g.CrvGrid2, 4, 5}, {curve::BoneHTL, kLeftEar, &g.CrvGrid1, 4, 5},
        {curve::Aided, kRightEar, &g.Grid3, 1, -1},     {curve::Aided, kLeftEar, &g.Grid3, 2, -1},
        {curve::Unaided, kRightEar, &g.Grid3, 4, -1},   {curve::Unaided, kLeftEar, &g.Grid3, 5, -1},
        {curve::Other, kRightEar, &g.Grid3, 7, -1},     {curve::Other, kLeftEar, &g.Grid3, 8, -1},
    };
    for (const Case& c : cases) {
        const CurveCell cell = g.cellOf(c.type, c.ear);
        EXPECT_EQ(cell.grid, c.grid) << c.type << "/" << c.ear;
        EXPECT_EQ(cell.col, c.col);
        EXPECT_EQ(cell.maskingCol, c.masking);
    }
    // The binaural columns belong to no curve type.
    for (int16_t t = 0; t < curve::Count; ++t)
        for (int16_t e : {kRightEar, kLeftEar}) {
            const CurveCell cell = g.cellOf(t, e);
            // Only Grid3 is checked, because in the ear grids column 3 is the ordinary UCL column.
            if (cell.grid == &g.Grid3) {
                EXPECT_TRUE(cell.col != 3 && cell.col != 6 && cell.col != 9);
            }
        }
    // Right "Aided" at 1000 Hz (index 5) lands in Grid3 row 4, column 1.
    EXPECT_EQ(g.rowOfFrequencyIndex(5), 4);
    EXPECT_EQ(g.rowOfFrequencyIndex(1), 0);
    EXPECT_EQ(g.rowOfFrequencyIndex(13), 12);
    // The index counts from 1, so the row is the index less one. Index 14 would reach row 13,
    // which has no frequency, and must throw just as 0 does.
    for (int bad : {0, 14}) EXPECT_THROW(g.rowOfFrequencyIndex(bad), zam::runtime::Error);
    EXPECT_THROW(g.cellOf(6, kRightEar), zam::runtime::Error);
    EXPECT_THROW(g.cellOf(0, 2), zam::runtime::Error);
}

TEST(AudiogramDataGridsCells, ModifiedFlagStaysSetUntilTheWindowClearsIt) {
    AudiogramDataGrids g;
    EXPECT_EQ(g.getModifiedFlag(), 0);
    g.setModifiedFlag();
    EXPECT_EQ(g.getModifiedFlag(), -1);
    // Setting the flag a second time must leave it at -1 and not toggle it back to 0.
    g.setModifiedFlag();
    EXPECT_EQ(g.getModifiedFlag(), -1);
    g.clearModifiedFlag();
    EXPECT_EQ(g.getModifiedFlag(), 0);
}

TEST(AudiogramDataGridsCells, LevelCellTexts) {
    struct Case { const char* text; bool point; double level; bool noResponse; };
    // The star and the number are judged separately. The return value tells whether a number was
    // read, while a leading star sets the no-response mark even when nothing usable follows, as in
    // "*" and "*x".
    for (const Case& c : {Case{"*85", true, 85, true}, Case{"85", true, 85, false}, Case{"*-10", true, -10, true},
                          Case{"-5.5", true, -5.5, false}, Case{"", false, 0, false}, Case{"*", false, 0, true},
                          Case{"*x", false, 0, true}}) {
        double level = 0;
        // Reset for each case, so that a star found in one text cannot carry over to the next.
        bool nr = false;
        EXPECT_EQ(parseLevelCell(c.text, level, nr), c.point) << c.text;
        // The level is compared only when a number was read; its value after a failed parse is not
        // part of what this test fixes.
        if (c.point) {
            EXPECT_EQ(level, c.level) << c.text;
        }
        EXPECT_EQ(nr, c.noResponse) << c.text;
    }
}

TEST(AudiogramDataGridsErrors, AFailureInTheSoundFieldGridIsReportedWithoutNumber) {
    zam::ui::ScriptedUi ui;
    zam::host::ProjectLOAD();
    AudiogramDataGrids g;
    Thrower thrower;
    // The sound field header is laid out after the ear grids, so they are complete by the time
    // this listener throws.
    g.GridHdr3.addListener(&thrower);
    g.Audio_PrepareGrids();
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text, "Audio_PrepareGrids_Error: view failed");
    EXPECT_EQ(zam::host::PointerDepth(), -1);
    EXPECT_EQ(g.CrvGrid2.TextMatrix(0, 0), "125"); // the ear grids were laid out first
}

TEST(AudiogramDataGridsErrors, AFailureInTheEarGridsIsSilentAndTheSoundFieldIsStillLaidOut) {
    zam::ui::ScriptedUi ui;
    zam::host::ProjectLOAD();
    AudiogramDataGrids g;
    Thrower thrower;
    // The left header fails first, which ends the ear grid part before the right pair is reached.
    // That part swallows the error, so no message appears and the sound field part still runs.
    g.CrvGridHdr1.addListener(&thrower);
    g.Audio_PrepareGrids();
    EXPECT_TRUE(ui.messages().shown.empty());
    EXPECT_EQ(g.CrvGrid2.TextMatrix(0, 0), ""); // the right pair was skipped
    // The last frequency row is filled, which shows that the sound field part ran through its
    // frequencies.
    EXPECT_EQ(g.Grid3.TextMatrix(12, 0), "16000");
    EXPECT_EQ(zam::host::PointerDepth(), -1);
}
