/*
 * Checks the deletion of audiogram curves against the three data grids, the confirmation box and
 * the drawn surfaces. Row 4 is filled in the curve columns before each test, and where a call is
 * going to ask, its answer is queued first. The columns that still hold text afterwards show which
 * curves the call reached, while the surface images show whether the drawing changed.
 */
#include "fixture.h"

using namespace zam::graphics;

class Deletion : public GraphicsTest {
protected:
    Deletion() {
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2})
            for (int c = 1; c <= 6; ++c) g->setTextMatrix(4, c, "40");
        for (int c = 1; c <= 9; ++c) grids.Grid3.setTextMatrix(4, c, "40");
    }
    // The filled columns of row 4 that are still filled.
    std::string kept(const ag::FlexGridModel& g) {
        // Column numbers are appended without a separator, which reads clearly while they have one
        // digit: "369" means columns 3, 6 and 9.
        std::string out;
        for (int c = 1; c < g.Cols(); ++c)
            if (!g.TextMatrix(4, c).empty()) out += std::to_string(c);
        return out;
    }
    void answer(int a) { ui.messages().answers.push_back(a); }
    // Needs at least one box to have been shown, since back() on an empty list is undefined.
    const zam::ui::ScriptedMessageBox::Shown& last() { return ui.messages().shown.back(); }
};

// The steps build on one another: each expected string starts from what the earlier deletions
// left, so their order matters.
TEST_F(Deletion, ConfirmedDeletionsClearTheirCurvesAndRedraw) {
    using zam::ui::mb::No;
    using zam::ui::mb::Yes;
    grids.currentCurveType = {3, 0}; // right aided, left air
    answer(Yes);
    EXPECT_TRUE(graphics.deleteCurrentRightEarCurve("Aided"));
    EXPECT_EQ(last().text, "Do you want to delete selected 'Right Ear: Aided' Curve ?");
    EXPECT_EQ(last().style, zam::ui::mb::YesNo);
    EXPECT_EQ(last().caption, "Warning!");
    EXPECT_EQ(kept(grids.Grid3), "23456789");
    answer(Yes);
    EXPECT_TRUE(graphics.deleteCurrentLeftEarCurve("Air - HTL"));
    EXPECT_EQ(last().text, "Do you want to delete selected 'Left Ear: Air - HTL'  Curve ?");
    // Left air takes columns 1 and 2 together.
    EXPECT_EQ(kept(grids.CrvGrid1), "3456");
    answer(No);
    EXPECT_FALSE(graphics.deleteAllCurvesOfEar(1));
    EXPECT_EQ(last().text, "Do you want to delete all the left ear audiometric curves?");
    EXPECT_EQ(kept(grids.CrvGrid1), "3456");
    answer(Yes);
    EXPECT_TRUE(graphics.deleteAllCurvesOfEar(0));
    EXPECT_EQ(last().text, "Do you want to delete all 'Right Ear' Curves ?");
    EXPECT_EQ(kept(grids.CrvGrid2), "6");
    // The right ear's other two curves here, columns 4 and 7, now follow column 1, which went in
    // the first step.
    EXPECT_EQ(kept(grids.Grid3), "235689");
    answer(Yes);
    EXPECT_TRUE(graphics.Audio_DelAllLEFT());
    EXPECT_EQ(last().text, "Do you want to delete all the left ear audiometric curves?");
    EXPECT_EQ(kept(grids.CrvGrid1), "6");
    EXPECT_EQ(kept(grids.Grid3), "369"); // target and binaural never
    EXPECT_EQ(grids.getModifiedFlag(), 0);
}

TEST_F(Deletion, AllCurvesAskUnlessSilentAndNoChangesNothing) {
    const QImage before = surface(CrvGrpR).image();
    answer(zam::ui::mb::No);
    EXPECT_FALSE(graphics.Audio_DelAll());
    EXPECT_EQ(last().text, "Do you want to delete all the audiometric curves?");
    EXPECT_EQ(kept(grids.CrvGrid2), "123456");
    EXPECT_EQ(surface(CrvGrpR).image(), before);
    // Taken after the refused question, so the silent call must leave the number of boxes as it
    // is.
    const size_t shown = ui.messages().shown.size();
    EXPECT_TRUE(graphics.Audio_DelAll(true));
    EXPECT_EQ(ui.messages().shown.size(), shown);
    EXPECT_EQ(kept(grids.CrvGrid1), "6");
    EXPECT_EQ(kept(grids.CrvGrid2), "6");
    EXPECT_EQ(kept(grids.Grid3), "369");
}

TEST_F(Deletion, ClearAudiogramScreenEmptiesAllGraphsIncludingVorp) {
    graphics.displayAudioSessionCurves();
    const QImage withCurves = surface(crvGrpVORP_R).image();
    graphics.ClearAudiogramScreen();
    EXPECT_EQ(kept(grids.CrvGrid2), "6");
    EXPECT_NE(surface(crvGrpVORP_R).image(), withCurves);
    // Every graph now shows the empty grid.
    graphics.displayAudioSessionCurves();
    for (int g : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(surface(GraphId(g)).image(), surface(CrvGrpR).image()) << g;
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "clearSessionBoxes"), 1);
}
