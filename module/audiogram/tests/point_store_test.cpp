/*
 * Checks where a measured level is stored: the frequency index gives the row, and the ear's
 * current curve or output destination gives the grid and column. Three stores are covered, a
 * general one and those for MQ7 and VORP, which differ in the curves and levels they accept, in
 * whether they write masking, and in the graph they redraw. Each table case presets the grids,
 * takes a snapshot of the texts, sets the host's state, stores one point and compares just the
 * cells that changed. Host calls are compared as an ordered list.
 */
#include "audiogram/point_store.h"

#include "entry_fixture.h"

using namespace entrytest;

namespace {

struct PointStoreTest : EntryFixture {
    PointStoreTest() { preset(); }
    // Run again for each table case, so that no case sees what an earlier one wrote.
    void preset() {
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3}) zam::host::clearFlexGrid(*g);
        // A point with its masking level at 1000 Hz (row 4) in every curve of both ears.
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2}) {
            // Columns 1 and 2 hold air HTL and its masking, 3 holds air UCL, 4 and 5 hold bone HTL
            // and its masking. No preset equals 45, 50 or 40, the texts stored by the tables, so
            // each write shows up as a change.
            g->setTextMatrix(4, 1, "70");
            g->setTextMatrix(4, 2, "65");
            g->setTextMatrix(4, 3, "90");
            g->setTextMatrix(4, 4, "60");
            g->setTextMatrix(4, 5, "55");
        }
        // Gives 71 to 79, a different text per column.
        for (int c = 1; c <= 9; ++c) grids.Grid3.setTextMatrix(4, c, "7" + std::to_string(c));
    }
    PointStores stores{grids, averages, host};
};

// Indexes count from 1 and rows from 0, so index 1 is row 0.
constexpr int16_t k1000Hz = 5; // frequency index of row 4

} // namespace

TEST_F(PointStoreTest, MaskingTable) {
    struct Case {
        int32_t ear;
        bool maskerContinuous;
        int32_t maskerInput;
        int32_t testInput;
        int16_t type;
        // Written as grid:row:column=text, with nothing after the equals sign when the cell was
        // emptied.
        std::vector<std::string> changed;
        // The preset holds one air level per ear, so the average is that level: it stays 70 unless
        // air HTL itself is stored.
        const char* average; // the ear's air-HTL average afterwards
    };
    // A masking level is written when the masker is continuous and its input is 5, 6 or 7. With
    // input 1, or a masker that is not continuous, the masking cell is emptied, so an old level
    // cannot stay beside a new point. Curves without a masking column get the point alone.
    const Case cases[] = {
        // Right ear: the left channel masks, its list at 50 dB.
        {0, true, 6, 1, curve::AirHTL, {"CrvGrid2:4:1=45", "CrvGrid2:4:2=50"}, "45"},
        {0, true, 5, 1, curve::AirHTL, {"CrvGrid2:4:1=45", "CrvGrid2:4:2=50"}, "45"},
        {0, true, 7, 1, curve::BoneHTL, {"CrvGrid2:4:4=45", "CrvGrid2:4:5=50"}, "70"},
        {0, false, 6, 1, curve::AirHTL, {"CrvGrid2:4:1=45", "CrvGrid2:4:2="}, "45"},
        {0, true, 1, 1, curve::AirHTL, {"CrvGrid2:4:1=45", "CrvGrid2:4:2="}, "45"},
        {0, true, 6, 1, curve::AirUCL, {"CrvGrid2:4:3=45"}, "70"},
        {0, true, 6, 1, curve::Aided, {"Grid3:4:1=45"}, "70"},
        {0, true, 6, 1, curve::Unaided, {"Grid3:4:4=45"}, "70"},
        {0, true, 6, 1, curve::Other, {"Grid3:4:7=45"}, "70"},
        // A test channel carrying masking noise changes no cell.
        {0, true, 6, 5, curve::AirHTL, {}, "70"},
        {0, false, 1, 5, curve::BoneHTL, {}, "70"},
        // Left ear: the right channel masks, its list at 40 dB.
        {1, true, 5, 1, curve::AirHTL, {"CrvGrid1:4:1=45", "CrvGrid1:4:2=40"}, "45"},
        {1, true, 6, 1, curve::BoneHTL, {"CrvGrid1:4:4=45", "CrvGrid1:4:5=40"}, "70"},
        {1, false, 5, 1, curve::BoneHTL, {"CrvGrid1:4:4=45", "CrvGrid1:4:5="}, "70"},
        {1, true, 1, 1, curve::AirHTL, {"CrvGrid1:4:1=45", "CrvGrid1:4:2="}, "45"},
        {1, true, 6, 1, curve::AirUCL, {"CrvGrid1:4:3=45"}, "70"},
        {1, true, 7, 1, curve::Aided, {"Grid3:4:2=45"}, "70"},
        {1, true, 7, 1, curve::Unaided, {"Grid3:4:5=45"}, "70"},
        {1, true, 7, 1, curve::Other, {"Grid3:4:8=45"}, "70"},
        {1, true, 6, 5, curve::AirHTL, {}, "70"},
    };
    for (const auto& c : cases) {
        preset();
        const CellTexts before = cellTexts(grids);
        // There are two channels, 0 and 1, so the masker for ear 0 is channel 1 and the other way
        // round.
        const int32_t masker = 1 - c.ear;
        host.calls.clear();
        // The host lives through the whole table. A box left checked by an earlier case would
        // satisfy the check at the end of this one.
        host.boxes = {};
        host.boxesMQ7 = {};
        host.stimReverse = {};
        host.stimReverse[masker] = c.maskerContinuous;
        host.input[masker] = c.maskerInput;
        host.input[c.ear] = c.testInput;
        grids.currentCurveType = {curve::AirHTL, curve::AirHTL};
        grids.currentCurveType[c.ear] = c.type;
        // Emptied so that an expected 70 proves a fresh calculation, even in the cases that change
        // no cell.
        averages.PtAvg2Text = {"", ""};

        stores.storeMeasuredPoint(k1000Hz, "45", c.ear);

        const std::string what = "ear " + std::to_string(c.ear) + " type " + std::to_string(c.type) + " inputs " +
                                 std::to_string(c.maskerInput) + "/" + std::to_string(c.testInput);
        EXPECT_EQ(changedSince(before, grids), c.changed) << what;
        EXPECT_EQ(averages.PtAvg2Text[c.ear], c.average) << what;
        const std::string side = c.ear == 0 ? "R" : "L";
        std::vector<std::string> expected = {"CrvLbl" + side + "(" + std::to_string(c.type) + ")"};
        // The air curves have the lowest type numbers, AirHTL 0 and AirUCL 1, and only they check
        // a second box for MQ7. The graph is drawn last, after the boxes are set.
        if (c.type <= curve::AirUCL) expected.push_back("CrvLblMQ7" + side + "(" + std::to_string(c.type) + ")");
        expected.push_back("drawAudiometerGraphs(" + std::to_string(c.ear) + ")");
        EXPECT_EQ(host.calls, expected) << what;
        EXPECT_TRUE(host.boxes[c.ear][c.type]) << what;
        EXPECT_EQ(grids.getModifiedFlag(), 0) << what;
    }
}

TEST_F(PointStoreTest, MaskingLevelIsTheShortestTextOfTheLevel) {
    // Channel 1 masks for the right ear. Its level 42.5 appears without trailing zeros, and the
    // star in "*80" is stored as given.
    host.stimReverse[1] = true;
    host.input[1] = 6;
    host.amplitude[1] = 42.5f;
    stores.storeMeasuredPoint(1, "*80", kRightEar);
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(0, 1), "*80");
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(0, 2), "42.5");
}

TEST_F(PointStoreTest, MQ7StoresOnlyAirCurvesAndNumericLevels) {
    struct Case {
        int32_t ear;
        int16_t type;
        const char* level;
        std::vector<std::string> changed;
        std::vector<std::string> calls;
    };
    // The masking cell keeps its preset here, unlike in the general store. A level with a star
    // writes nothing but still checks the box and redraws, while a bone or aided curve causes no
    // call at all.
    const Case cases[] = {
        {0, curve::AirHTL, "45", {"CrvGrid2:4:1=45"}, {"CrvLblMQ7R(0)", "drawAudiometerGraphsMQ7(0)"}},
        {0, curve::AirUCL, "45", {"CrvGrid2:4:3=45"}, {"CrvLblMQ7R(1)", "drawAudiometerGraphsMQ7(0)"}},
        {1, curve::AirHTL, "45", {"CrvGrid1:4:1=45"}, {"CrvLblMQ7L(0)", "drawAudiometerGraphsMQ7(1)"}},
        {1, curve::AirUCL, "45", {"CrvGrid1:4:3=45"}, {"CrvLblMQ7L(1)", "drawAudiometerGraphsMQ7(1)"}},
        {1, curve::AirHTL, "*45", {}, {"CrvLblMQ7L(0)", "drawAudiometerGraphsMQ7(1)"}},
        {0, curve::BoneHTL, "45", {}, {}},
        {1, curve::Aided, "45", {}, {}},
    };
    // The table runs with the flag clear and then set, because the store has to put back the value
    // it found, not simply 0.
    for (int16_t found : {int16_t{0}, int16_t{-1}}) {
        for (const auto& c : cases) {
            preset();
            const CellTexts before = cellTexts(grids);
            host.calls.clear();
            host.suppressSeen.clear();
            // The other ear gets a curve that is not stored here, so reading the wrong ear's type
            // would show as a missing write.
            grids.currentCurveType = {curve::Other, curve::Other};
            grids.currentCurveType[c.ear] = c.type;
            zam::host::moduleFlags.suppressControlEvents = found;
            stores.storeMeasuredPointMQ7(k1000Hz, c.level, c.ear);
            EXPECT_EQ(changedSince(before, grids), c.changed) << c.ear << " " << c.type;
            EXPECT_EQ(host.calls, c.calls) << c.ear << " " << c.type;
            // Control events have to be suppressed during the host's calls; the loop is empty for
            // the cases without calls.
            for (int16_t seen : host.suppressSeen) EXPECT_EQ(seen, -1);
            EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, found);
        }
    }
    // A failure is silent and leaves suppressControlEvents as found.
    host.throwOn = "drawAudiometerGraphsMQ7";
    grids.currentCurveType = {curve::AirHTL, curve::AirHTL};
    zam::host::moduleFlags.suppressControlEvents = 0;
    // The drawing throws while the flag is -1, so it has to be put back on the error path too.
    stores.storeMeasuredPointMQ7(k1000Hz, "45", kLeftEar);
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
    EXPECT_TRUE(ui.messages().shown.empty());
}

TEST_F(PointStoreTest, VORPStoresIntoTheCurveOfTheOutputDestination) {
    struct Case {
        int32_t destination;
        const char* right; // cell written for the right ear
        const char* left;
    };
    // Destination 2 leads to bone HTL, 3 to unaided, 5 to aided and 6 to other; 0, 1, 4 and 7 lead
    // to air HTL. In Grid3 the left ear's column follows the right ear's, as in 4 and 5 for
    // unaided.
    const Case cases[] = {
        {0, "CrvGrid2:4:1", "CrvGrid1:4:1"}, {1, "CrvGrid2:4:1", "CrvGrid1:4:1"}, {2, "CrvGrid2:4:4", "CrvGrid1:4:4"},
        {3, "Grid3:4:4", "Grid3:4:5"},       {4, "CrvGrid2:4:1", "CrvGrid1:4:1"}, {5, "Grid3:4:1", "Grid3:4:2"},
        {6, "Grid3:4:7", "Grid3:4:8"},       {7, "CrvGrid2:4:1", "CrvGrid1:4:1"},
    };
    for (const auto& c : cases) {
        for (int32_t ear : {kRightEar, kLeftEar}) {
            preset();
            const CellTexts before = cellTexts(grids);
            host.calls.clear();
            // The other ear stays on air HTL, so using its destination by mistake shows up for 2,
            // 3, 5 and 6.
            host.vorpDestination = {1, 1};
            host.vorpDestination[ear] = c.destination;
            stores.storeMeasuredPointVORP(k1000Hz, "45", ear);
            const std::string cell = ear == kRightEar ? c.right : c.left;
            // One cell only: the masking level beside an air or bone point is left as it was.
            EXPECT_EQ(changedSince(before, grids), std::vector<std::string>{cell + "=45"}) << c.destination;
            EXPECT_EQ(host.calls, std::vector<std::string>{"drawAudiometerGraphsVORP(" + std::to_string(ear) + ")"});
            EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
        }
    }
    // No response is not numeric: nothing is written, the graph is still redrawn.
    const CellTexts before = cellTexts(grids);
    host.calls.clear();
    // The right ear still has destination 1 from the last pass of the loop.
    stores.storeMeasuredPointVORP(k1000Hz, "*45", kRightEar);
    EXPECT_TRUE(changedSince(before, grids).empty());
    EXPECT_EQ(host.calls, std::vector<std::string>{"drawAudiometerGraphsVORP(0)"});
}

TEST_F(PointStoreTest, VORPStoreUpdatesTheAverages) {
    // The preset level would give 70, so 45 shows that the average is worked out after the write.
    // No destination is set here, so the test relies on the starting one leading to air HTL.
    stores.storeMeasuredPointVORP(k1000Hz, "45", kLeftEar);
    EXPECT_EQ(averages.PtAvg2Text[1], "45");
}
