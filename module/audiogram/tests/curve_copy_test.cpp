/*
 * Checks copying all curves of one ear to the other, deleting the right ear's curves, and clearing
 * a single curve. The grids start with marks that name their own cell, so a copied, emptied or
 * misplaced value shows where it came from. The copies and the deletion first ask a question,
 * answered from a scripted list, and then change the grids, refresh the averages and request a
 * redraw from the recording host. The tests follow that path through the cells, tick boxes,
 * averages, modified flag and messages, including a refused question and a failing redraw.
 */
#include "audiogram/clear_curve.h"
#include "audiogram/curve_copy.h"

#include "entry_fixture.h"

using namespace entrytest;
using zam::ui::mb::No;
using zam::ui::mb::Yes;

namespace {

struct CurveCopyTest : EntryFixture {
    CurveCopyTest() {
        fillMarks(grids);
        // Distinct ticks per ear.
        host.boxes[kRightEar] = {true, false, true, false, true, false};
        // The two ears are exact opposites, so a single box left uncopied makes the comparison
        // fail.
        host.boxes[kLeftEar] = {false, true, false, true, false, true};
    }
    // Texts of one column of a grid, every row.
    static std::vector<std::string> column(const FlexGridModel& g, int col) {
        std::vector<std::string> out;
        for (int r = 0; r < g.Rows(); ++r) out.push_back(g.TextMatrix(r, col));
        return out;
    }
};

} // namespace

TEST_F(CurveCopyTest, CopyLeftToRightReplacesTheRightEarOnly) {
    ui.messages().answers = {Yes};
    copyLtoR(grids, averages, host);
    // All seven columns are compared, so the target column 6 is copied along with the curves.
    for (int c = 0; c < 7; ++c) EXPECT_EQ(column(grids.CrvGrid2, c), column(grids.CrvGrid1, c)) << c;
    for (int c = 1; c < 7; ++c) EXPECT_EQ(column(grids.CrvGrid1, c)[3], mark(grids.CrvGrid1, 3, c));
    // In the sound field grid each right column stands directly before its left one: 1 takes from
    // 2, 4 from 5 and 7 from 8.
    for (int c : {1, 4, 7}) EXPECT_EQ(column(grids.Grid3, c), column(grids.Grid3, c + 1)) << c;
    // The left columns and the binaural columns 3, 6 and 9 must keep their marks; the last row
    // stands for the whole column.
    for (int c : {2, 3, 5, 6, 8, 9}) EXPECT_EQ(column(grids.Grid3, c)[13], mark(grids.Grid3, 13, c)) << c;
    EXPECT_EQ(host.boxes[kRightEar], host.boxes[kLeftEar]);
    EXPECT_EQ(host.boxes[kLeftEar], (std::array<bool, 6>{false, true, false, true, false, true}));
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    // One redraw is expected for the whole copy, not one per cell or curve.
    EXPECT_EQ(host.redraws(), std::vector<std::string>{"displayAudioSessionCurves"});
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text,
              "This will replace Right ear data with the Left ear data. Do you want to continue? ");
    EXPECT_EQ(ui.messages().shown[0].caption, "KORVA Audiometer Module");
}

TEST_F(CurveCopyTest, CopyRightToLeftReplacesTheLeftEarOnly) {
    ui.messages().answers = {Yes};
    grids.CrvGrid2.setTextMatrix(13, 6, ""); // an empty cell is copied too
    // Gives the current cell a known position, so the checks below can tell whether the copy moved
    // it.
    grids.CrvGrid1.setCurrentCell(5, 3);
    copyRtoL(grids, averages, host);
    for (int c = 0; c < 7; ++c) EXPECT_EQ(column(grids.CrvGrid1, c), column(grids.CrvGrid2, c)) << c;
    EXPECT_EQ(grids.CrvGrid1.TextMatrix(13, 6), "");
    for (int c : {2, 5, 8}) EXPECT_EQ(column(grids.Grid3, c), column(grids.Grid3, c - 1)) << c;
    for (int c : {1, 3, 4, 6, 7, 9}) EXPECT_EQ(column(grids.Grid3, c)[0], mark(grids.Grid3, 0, c)) << c;
    EXPECT_EQ(host.boxes[kLeftEar], (std::array<bool, 6>{true, false, true, false, true, false}));
    // The cells are written by address: the current cell stays.
    EXPECT_EQ(grids.CrvGrid1.Row(), 5);
    EXPECT_EQ(grids.CrvGrid1.Col(), 3);
    EXPECT_EQ(ui.messages().shown.at(0).text,
              "This will replace Left ear data with the Right ear data. Do you want to continue? ");
}

TEST_F(CurveCopyTest, NoChangesNothing) {
    ui.messages().answers = {No, No, No};
    copyLtoR(grids, averages, host);
    copyRtoL(grids, averages, host);
    Audio_DelAllRIGHT(grids, averages, host);
    EXPECT_TRUE(changedCells(grids).empty());
    // The host records box changes as well as redraws, so an empty list means neither took place.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    EXPECT_EQ(ui.messages().shown.size(), 3u);
}

TEST_F(CurveCopyTest, DeleteAllRightClearsTheRightEarCurvesOnly) {
    ui.messages().answers = {Yes};
    Audio_DelAllRIGHT(grids, averages, host);
    // The expected entries end in "=" because the cells now hold nothing. Sound field entries are
    // collected first but appended last, since changedCells visits CrvGrid2 before Grid3. CrvGrid1
    // must not appear at all, nor the target column or the left and binaural columns.
    std::vector<std::string> grid3;
    for (int r = 0; r < 14; ++r)
        for (int c : {1, 4, 7}) grid3.push_back(mark(grids.Grid3, r, c) + "=");
    // changedCells lists row by row within a grid.
    std::vector<std::string> crv2;
    for (int r = 0; r < 14; ++r)
        for (int c : {1, 2, 3, 4, 5}) crv2.push_back(mark(grids.CrvGrid2, r, c) + "=");
    crv2.insert(crv2.end(), grid3.begin(), grid3.end());
    EXPECT_EQ(changedCells(grids), crv2);
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    EXPECT_EQ(host.redraws(), std::vector<std::string>{"displayAudioSessionCurves"});
    EXPECT_EQ(ui.messages().shown.at(0).text, "Do you want to delete all the right ear audiometric curves?");
    EXPECT_EQ(ui.messages().shown.at(0).caption, "Warning!");
}

TEST_F(CurveCopyTest, CopiesAndDeletionEndWithTheAveragesOfTheGrids) {
    // The marks are removed first, so that the averages rest only on the two levels entered below.
    for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2}) zam::host::clearFlexGrid(*g);
    grids.CrvGrid1.setTextMatrix(2, 1, "30");
    grids.CrvGrid1.setTextMatrix(4, 1, "40");
    // Sets the starting averages: index 0 is the right ear and still empty, index 1 the left with
    // (30 + 40) / 2 = 35. Later changes must come from the copy and the deletion, as the test does
    // not call this again.
    showPTAverage(grids, averages);
    EXPECT_EQ(averages.PtAvg2Text, (std::array<std::string, 2>{"", "35"}));
    ui.messages().answers = {Yes, Yes};
    copyLtoR(grids, averages, host);
    EXPECT_EQ(averages.PtAvg2Text, (std::array<std::string, 2>{"35", "35"}));
    Audio_DelAllRIGHT(grids, averages, host);
    EXPECT_EQ(averages.PtAvg2Text, (std::array<std::string, 2>{"", "35"}));
}

TEST_F(CurveCopyTest, FailuresAreReportedWithTheirTraps) {
    host.throwOn = "displayAudioSessionCurves";
    ui.messages().answers = {Yes, Yes, Yes};
    copyLtoR(grids, averages, host);
    copyRtoL(grids, averages, host);
    Audio_DelAllRIGHT(grids, averages, host);
    const auto texts = shownTexts();
    // Each call shows two boxes, the question and then the error, so the errors sit at the odd
    // indexes. The two copies include the error number in their text; the deletion gives only the
    // description.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1], "copyLtoR_ERROR: 91. Object variable not set");
    EXPECT_EQ(texts[3], "copyRtoL_ERROR: 91. Object variable not set");
    EXPECT_EQ(texts[5], "Audio_DelAllRIGHT_Error: Object variable not set");
}

TEST_F(CurveCopyTest, ClearCurveTouchesOnlyItsCurveAndEar) {
    struct Case {
        int16_t type;
        int32_t ear;
        std::vector<std::pair<const FlexGridModel*, int>> columns;
    };
    const Case cases[] = {
        {curve::AirHTL, kRightEar, {{&grids.CrvGrid2, 1}, {&grids.CrvGrid2, 2}}},
        {curve::AirHTL, kLeftEar, {{&grids.CrvGrid1, 1}, {&grids.CrvGrid1, 2}}},
        {curve::AirUCL, kRightEar, {{&grids.CrvGrid2, 3}}},
        {curve::AirUCL, kLeftEar, {{&grids.CrvGrid1, 3}}},
        {curve::BoneHTL, kRightEar, {{&grids.CrvGrid2, 4}, {&grids.CrvGrid2, 5}}},
        {curve::BoneHTL, kLeftEar, {{&grids.CrvGrid1, 4}, {&grids.CrvGrid1, 5}}},
        {curve::Aided, kRightEar, {{&grids.Grid3, 1}}},
        {curve::Aided, kLeftEar, {{&grids.Grid3, 2}}},
        {curve::Unaided, kRightEar, {{&grids.Grid3, 4}}},
        {curve::Unaided, kLeftEar, {{&grids.Grid3, 5}}},
        {curve::Other, kRightEar, {{&grids.Grid3, 7}}},
        {curve::Other, kLeftEar, {{&grids.Grid3, 8}}},
    };
    for (const auto& c : cases) {
        // Restores the marks that the previous case emptied, since changedCells compares with a
        // full set.
        fillMarks(grids);
        clearCurve(grids, c.type, c.ear);
        size_t emptied = 0;
        for (const auto& [g, col] : c.columns) {
            EXPECT_EQ(column(*g, col), std::vector<std::string>(14)) << g->name() << " " << col;
            emptied += 14;
        }
        // The listed columns are known to be blank, so an equal count proves that no other cell
        // changed. For AirHTL this is 2 columns of 14 rows, 28 cells.
        EXPECT_EQ(changedCells(grids).size(), emptied) << c.type << " " << c.ear;
    }
}
