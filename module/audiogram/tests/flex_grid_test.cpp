/*
 * Exercises the grid model behind the audiogram tables: cell texts addressed by zero-based row and
 * column, a current cell that tells listeners when it moves, a selection, cell formats with
 * fallbacks, and merging of equal neighbours. Each test builds its own small model, changes it
 * through the setters and reads the result back, so nothing passes from one test to the next.
 * Errors are compared by number, and notifications by the order in which a recording listener gets
 * them.
 */
#include "audiogram/flex_grid.h"

#include "host/helpers.h"
#include "runtime/error.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zam::audiogram;

namespace {

struct Recorder : FlexGridListener {
    std::vector<std::string> events;
    void cellLeft(const FlexGridModel&, int r, int c) override { events.push_back("leave " + std::to_string(r) + "," + std::to_string(c)); }
    void cellEntered(const FlexGridModel&, int r, int c) override { events.push_back("enter " + std::to_string(r) + "," + std::to_string(c)); }
    void refreshed(const FlexGridModel&) override { events.push_back("refresh"); }
};

// Gives the number of the runtime error that f throws, or 0 when f returns normally. An exception
// of another type is not caught here and reaches the test framework.
int errorNumber(auto&& f) {
    try {
        f();
    } catch (const zam::runtime::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(FlexGridModel, CountsAreFixedAndTheCurrentCellStartsAfterTheFixedOnes) {
    // After the name come rows, columns, fixed rows and fixed columns. With 2 fixed rows and 1
    // fixed column the first free cell is (2,1).
    FlexGridModel g("g", 3, 7, 2, 1);
    EXPECT_EQ(g.Rows(), 3);
    EXPECT_EQ(g.Cols(), 7);
    EXPECT_EQ(g.FixedRows(), 2);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);
    // Two fixed rows out of two leave no free row, so the constructor itself throws.
    EXPECT_EQ(errorNumber([] { FlexGridModel bad("b", 2, 2, 2, 0); }), kErrInvalidPropertyValue);
}

TEST(FlexGridModel, AnAddressOutsideTheGridIsAnError) {
    FlexGridModel g("g", 14, 7, 0, 1);
    // Each pair breaks one bound while the other index is valid: 14 rows and 7 columns allow 0 to
    // 13 and 0 to 6.
    for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {14, 0}, {0, -1}, {0, 7}}) {
        EXPECT_EQ(errorNumber([&] { (void)g.TextMatrix(r, c); }), kErrSubscriptOutOfRange) << r << "," << c;
        EXPECT_EQ(errorNumber([&] { g.setTextMatrix(r, c, "x"); }), kErrSubscriptOutOfRange);
        EXPECT_EQ(errorNumber([&] { g.setCurrentCell(r, c); }), kErrSubscriptOutOfRange);
    }
    EXPECT_EQ(errorNumber([&] { g.setColWidth(7, 10); }), kErrSubscriptOutOfRange);
    EXPECT_EQ(errorNumber([&] { g.setRowHeight(14, 10); }), kErrSubscriptOutOfRange);
    // A failed move leaves the current cell where it was.
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.Col(), 1);
}

TEST(FlexGridModel, MovesOfTheCurrentCellTellTheCellLeftThenTheCellEntered) {
    FlexGridModel g("g", 14, 7, 0, 1);
    Recorder rec;
    g.addListener(&rec);
    // Each setter moves one coordinate and keeps the other: from (0,1), row 4 gives (4,1), then
    // column 3 gives (4,3).
    g.setRow(4);
    g.setCol(3);
    g.setCurrentCell(4, 3); // no move, nothing told
    // Writes the current cell (4,3) and raises no event: in the expected list "refresh" directly
    // follows the last "enter".
    g.setText("85");
    g.Refresh();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"leave 0,1", "enter 4,1", "leave 4,1", "enter 4,3", "refresh"}));
    EXPECT_EQ(g.TextMatrix(4, 3), "85");
    EXPECT_EQ(g.Text(), "85");
    g.removeListener(&rec);
    g.setRow(5);
    EXPECT_EQ(rec.events.size(), 5u);
}

TEST(FlexGridModel, SelectionTextRunsFromTheCurrentCellInEitherDirection) {
    FlexGridModel g("g", 4, 3, 0, 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, std::to_string(r) + std::to_string(c));
    g.setCurrentCell(2, 2);
    EXPECT_EQ(g.Clip(), "22");
    // RowSel and ColSel set the opposite corner while the current cell stays at (2,2). The corner
    // (1,1) lies above and to the left, yet the text still runs from the top left, with no newline
    // after the last row.
    g.setRowSel(1);
    g.setColSel(1);
    EXPECT_EQ(g.Clip(), "11\t12\n21\t22");
    EXPECT_EQ(g.selectionText(), g.Clip());
    g.setRow(3); // a move collapses the selection
    EXPECT_EQ(g.Clip(), "32");
}

TEST(FlexGridModel, CellFormatGoesThroughTheCurrentCellAndFallsBackToTheGrid) {
    FlexGridModel g("g", 3, 4, 2, 1);
    g.setColAlignment(2, align::CenterCenter);
    g.setFixedAlignment(2, align::RightCenter);
    // The Cell setters work on the current cell, which may also lie in a fixed row as here.
    g.setCurrentCell(0, 1);
    g.setCellFontSize(10);
    g.setCellBackColor(0xFFFFFF);
    g.setCellForeColor(0x80000001u);
    g.setCellAlignment(align::General);
    EXPECT_EQ(g.CellFontSize(), 10.0f);
    EXPECT_EQ(g.CellBackColor(), 0xFFFFFFu);
    EXPECT_EQ(g.CellForeColor(), 0x80000001u);
    EXPECT_EQ(g.effectiveAlignment(0, 1), align::General);
    // Untouched cells: fixed rows take the fixed alignment, the others the column's.
    EXPECT_EQ(g.effectiveAlignment(1, 2), align::RightCenter);
    EXPECT_EQ(g.effectiveAlignment(2, 2), align::CenterCenter);
    g.setColAlignment(3, align::RightBottom); // fixed cells follow until their own is set
    EXPECT_EQ(g.effectiveAlignment(1, 3), align::RightBottom);
    // Cell (1,1) has no format of its own: its font size falls back to the grid's, and its back
    // colour stays an empty optional.
    EXPECT_EQ(g.effectiveFontSize(1, 1), g.FontSize());
    EXPECT_FALSE(g.cellFormat(1, 1).backColor.has_value());
    EXPECT_EQ(errorNumber([&] { g.setCellAlignment(10); }), kErrInvalidPropertyValue);
    EXPECT_EQ(errorNumber([&] { g.setMergeCells(2); }), kErrInvalidPropertyValue);
}

TEST(FlexGridModel, MergedCellsFollowTheSettingsAndEqualNeighbours) {
    FlexGridModel g("g", 3, 5, 2, 1);
    const char* row0[] = {"Freq", "AC", "AC", "BC", "BC"};
    const char* row1[] = {"Freq", "HTL", "HTL", "HTL", ""};
    for (int c = 0; c < 5; ++c) {
        g.setTextMatrix(0, c, row0[c]);
        g.setTextMatrix(1, c, row1[c]);
    }
    // Merging off: every cell stands alone.
    EXPECT_TRUE(g.mergedSpan(0, 1).single());
    g.setMergeCells(merge::Free);
    EXPECT_TRUE(g.mergedSpan(0, 1).single()); // the row may not merge yet
    // Merging needs the grid mode and also the leave of the row or column: row 0 joins sideways,
    // column 0 joins its two "Freq" cells downwards.
    g.setMergeRow(0, true);
    g.setMergeCol(0, true);
    // A span is first row, first column, last row, last column. "AC" in columns 1 and 2 of row 0
    // gives {0,1,0,2}, whichever of the two cells is asked.
    struct Case { int row, col; CellSpan span; };
    for (const Case& c : {Case{0, 1, {0, 1, 0, 2}}, Case{0, 2, {0, 1, 0, 2}}, Case{0, 4, {0, 3, 0, 4}},
                          Case{0, 0, {0, 0, 1, 0}}, Case{1, 0, {0, 0, 1, 0}},
                          Case{1, 1, {1, 1, 1, 1}},   // row 1 may not merge
                          Case{2, 1, {2, 1, 2, 1}},   // empty cells never merge
                          Case{2, 0, {2, 0, 2, 0}}})
        EXPECT_EQ(g.mergedSpan(c.row, c.col), c.span) << c.row << "," << c.col;
    // A text change changes the merge at once.
    g.setTextMatrix(0, 2, "AX");
    EXPECT_TRUE(g.mergedSpan(0, 1).single());
}

TEST(FlexGridModel, ServesTheHostGridHelpers) {
    // The copy helper takes no clipboard argument, yet its text is read from this object, so it
    // has to exist before the helper runs.
    zam::ui::ScriptedUi ui;
    FlexGridModel g("g", 3, 3, 1, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c, std::to_string(r * 3 + c));
    // A tab stands before each cell whose column is not 0, so a start at column 1 leaves a leading
    // tab. Each row ends in a newline, unlike in Clip.
    EXPECT_EQ(zam::host::getFlexGridSelectionText(g, 1, 1), "\t4\t5\n\t7\t8\n");
    zam::host::clearFlexGrid(g);
    // Clearing empties the free cells only: the fixed row 0 and the fixed column 0 keep their
    // texts.
    EXPECT_EQ(zam::host::getFlexGridSelectionText(g), "0\t1\t2\n3\t\t\n6\t\t\n");
    g.setCurrentCell(0, 0);
    g.setRowSel(0);
    g.setColSel(2);
    zam::host::copySelectionFromMSHFlexGRID(g);
    EXPECT_EQ(ui.clipboard().text(), "0\t1\t2");
}

TEST(FlexGridModel, ListenerRemovedWhileBeingToldIsNotToldAgain) {
    FlexGridModel g("g", 2, 2, 0, 0);
    Recorder second;
    struct Remover : FlexGridListener {
        FlexGridModel* g;
        FlexGridListener* other;
        void refreshed(const FlexGridModel&) override { g->removeListener(other); }
    } first;
    first.g = &g;
    first.other = &second;
    // The order of adding matters: first has to be told while second is still waiting in the same
    // round, so that the removal is seen to work at once.
    g.addListener(&first);
    g.addListener(&second);
    g.Refresh();
    EXPECT_TRUE(second.events.empty());
}
