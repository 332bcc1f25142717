/*
 * Checks the popup menu of the audiogram graph: a menu item and the last press on each ear's graph
 * become a point call or a curve deletion, which goes to a popup host. The recording host writes
 * points into the fixture's own grids, so the tests can read the effect on cells, averages and
 * redraws after an item has run. The host needs its grids pointer before the first point item, and
 * the curve types have to be set by then too, because they choose the cell.
 */
#include "audiogram/graph_popup.h"

#include "entry_fixture.h"

using namespace entrytest;

namespace {

class RecordingPopupHost : public GraphPopupHost {
public:
    std::vector<PointStatusCall> points;
    std::vector<std::string> calls;
    // Not owned. setPointStatus reads the curve type and finds the cell through it, so it must be
    // set first.
    AudiogramDataGrids* grids = nullptr;

    // Writes the cell of the ear's current curve as the listening library's writer does.
    void setPointStatus(const PointStatusCall& call) override {
        points.push_back(call);
        const int16_t t = grids->currentCurveType[call.ear];
        const CurveCell cell = grids->cellOf(t, static_cast<int16_t>(call.ear));
        // A call without a level is a deletion and leaves an empty text.
        cell.grid->setTextMatrix(call.row, cell.col, call.level.value_or(""));
        // Curves without a masking column have a negative maskingCol. For the others, any status
        // but 1 clears an old masking level.
        if (cell.maskingCol >= 0)
            cell.grid->setTextMatrix(call.row, cell.maskingCol,
                                     call.pointStatus == 1 ? std::to_string(call.maskingLevel) : "");
    }
    void deleteCurrentRightEarCurve(const std::string& name) override { calls.push_back("right:" + name); }
    void deleteCurrentLeftEarCurve(const std::string& name) override { calls.push_back("left:" + name); }
    void Audio_DelAllLEFT() override { calls.push_back("Audio_DelAllLEFT"); }
};

struct GraphPopupTest : EntryFixture {
    // The base fixture is built before this body runs, so grids already exists when its address is
    // taken.
    GraphPopupTest() { popup.grids = &grids; }
    RecordingPopupHost popup;
    // A distinct last press per ear: right at 70 dB, 1000 Hz; left at 55 dB, 2000 Hz.
    std::array<GraphPress, 2> presses{GraphPress{70, 4}, GraphPress{55, 6}};
};

} // namespace

TEST(GraphPopupPointCall, TableOfItems) {
    // A press holds the level and the grid row: 70 dB in row 4 for the right ear, -5 dB in row 12
    // for the left.
    const std::array<GraphPress, 2> presses{GraphPress{70, 4}, GraphPress{-5, 12}};
    struct Case {
        GraphPopupItem item;
        int32_t currentEar;
        PointStatusCall call;
    };
    // A call holds ear, row, level text, point status and masking level. A star marks no response,
    // masked items carry status 1 and level 30, so "masked no response" on the left ear gives
    // "*-5", 1, 30.
    const Case cases[] = {
        {GraphPopupItem::InsertUnmasked, 0, {0, 4, "70", 0, 0}},
        {GraphPopupItem::InsertMasked, 0, {0, 4, "70", 1, 30}},
        {GraphPopupItem::InsertNoResponse, 0, {0, 4, "*70", 0, 0}},
        {GraphPopupItem::InsertMaskedNoResponse, 0, {0, 4, "*70", 1, 30}},
        {GraphPopupItem::DeletePoint, 0, {0, 4, std::nullopt, 0, 0}},
        {GraphPopupItem::InsertUnmasked, 1, {1, 12, "-5", 0, 0}},
        {GraphPopupItem::InsertMaskedNoResponse, 1, {1, 12, "*-5", 1, 30}},
        {GraphPopupItem::DeletePoint, 7, {1, 12, std::nullopt, 0, 0}}, // any other ear is the left
    };
    for (const auto& c : cases) EXPECT_EQ(graphPopupPointCall(c.item, c.currentEar, presses), c.call);
}

TEST_F(GraphPopupTest, InsertItemsWriteTheClickedPointOfTheirEarOnly) {
    fillMarks(grids);
    // Different curves per ear make a mix-up visible: the left press lands in columns 1 and 2 of
    // row 6, the right one in column 3 of row 4, which has no masking column.
    grids.currentCurveType = {curve::AirUCL, curve::AirHTL};
    runGraphPopupItem(GraphPopupItem::InsertMaskedNoResponse, kLeftEar, presses, grids, averages, host, popup);
    runGraphPopupItem(GraphPopupItem::InsertNoResponse, kRightEar, presses, grids, averages, host, popup);
    EXPECT_EQ(changedCells(grids),
              (std::vector<std::string>{"CrvGrid1:6:1=*55", "CrvGrid1:6:2=30", "CrvGrid2:4:3=*70"}));
    EXPECT_EQ(host.redraws(), (std::vector<std::string>{"displayAudioSessionCurves", "displayAudioSessionCurves"}));
    EXPECT_EQ(grids.getModifiedFlag(), 0);
}

TEST_F(GraphPopupTest, DeletePointRedrawsAndUpdatesTheAverage) {
    // Rows 4 and 6 give (70 + 30) / 2 = 50. Once row 4 is deleted, only the 30 counts and the
    // average is 30, not 15.
    grids.CrvGrid2.setTextMatrix(4, 1, "70");
    grids.CrvGrid2.setTextMatrix(6, 1, "30");
    showPTAverage(grids, averages);
    EXPECT_EQ(averages.PtAvg2Text[0], "50");
    runGraphPopupItem(GraphPopupItem::DeletePoint, kRightEar, presses, grids, averages, host, popup);
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(4, 1), "");
    EXPECT_EQ(averages.PtAvg2Text[0], "30");
    // Deleting a point that is already gone is no error and still redraws.
    runGraphPopupItem(GraphPopupItem::DeletePoint, kRightEar, presses, grids, averages, host, popup);
    EXPECT_EQ(host.redraws().size(), 2u);
}

TEST_F(GraphPopupTest, DeleteCurveNamesTheEarsCurrentCurve) {
    grids.currentCurveType = {curve::BoneHTL, curve::Unaided};
    runGraphPopupItem(GraphPopupItem::DeleteCurve, kRightEar, presses, grids, averages, host, popup);
    runGraphPopupItem(GraphPopupItem::DeleteCurve, kLeftEar, presses, grids, averages, host, popup);
    EXPECT_EQ(popup.calls, (std::vector<std::string>{"right:Bone - HTL", "left:Unaided"}));
}

TEST_F(GraphPopupTest, DeleteAllCurvesOfTheEar) {
    fillMarks(grids);
    // One answer is enough: the left ear's item goes to its host call without a question, so the
    // first message shown is the one for the right ear.
    ui.messages().answers = {zam::ui::mb::Yes};
    runGraphPopupItem(GraphPopupItem::DeleteAllCurves, kLeftEar, presses, grids, averages, host, popup);
    EXPECT_EQ(popup.calls, std::vector<std::string>{"Audio_DelAllLEFT"});
    // The recording host only notes the left call, so a changed cell would come from the menu code
    // itself.
    EXPECT_TRUE(changedCells(grids).empty());
    runGraphPopupItem(GraphPopupItem::DeleteAllCurves, kRightEar, presses, grids, averages, host, popup);
    EXPECT_EQ(ui.messages().shown.at(0).text, "Do you want to delete all the right ear audiometric curves?");
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(0, 1), "");
    // Column 6 keeps its mark, so emptying the right ear's curves has to stop before it.
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(0, 6), mark(grids.CrvGrid2, 0, 6));
}

TEST_F(GraphPopupTest, AFailureEndsSilently) {
    // The grid write throws for this row, so the redraw after it is skipped and the error ends
    // inside runGraphPopupItem.
    presses[0].row = 20; // a row outside the grid
    runGraphPopupItem(GraphPopupItem::InsertUnmasked, kRightEar, presses, grids, averages, host, popup);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(ui.messages().shown.empty());
}
