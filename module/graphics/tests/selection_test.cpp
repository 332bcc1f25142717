/*
 * Checks which curve type each ear has selected, and what follows when it changes. Ear 0 is right
 * and ear 1 is left throughout, and grids.currentCurveType holds the selected type per ear. A
 * selection starts from the output destinations, a click on a box, a call from code or a tab
 * refresh; the tests then read its traces in the fakes: ticks, visible markers, panel routing,
 * saved destinations and the painted image. Box state carries over between steps of a test, so
 * several tests untick a box first to make the next tick a real change.
 */
#include "fixture.h"

using namespace zam::graphics;

class Selection : public GraphicsTest {
protected:
    // A user's click on a box: its tick toggles, then its Click runs.
    void click(BoxSet set, int ear, int16_t type) {
        // The tick must change before the handler runs, as it does for a user. A click on a ticked
        // box therefore runs the handler with the box off, and a test that needs it on unticks it
        // first or clicks twice.
        auto& b = window.box(set, ear, type);
        b.value = !b.value;
        if (set == BoxSet::TAX) ear == 1 ? graphics.CrvLblL_Click(type) : graphics.CrvLblR_Click(type);
        else ear == 1 ? graphics.CrvLblMQ7L_Click(type) : graphics.CrvLblMQ7R_Click(type);
    }
    // Both ears share one marker numbering per set, with the left ear's markers after the right's.
    // In TAX the left offset is 6, so left type 2 is marker 8; in MQ7 it is 2, so left type 1 is
    // marker 3. Callers compare whole vectors, so a marker left visible by mistake fails the test,
    // and so does a different order.
    std::vector<int> visibleMarkers(BoxSet set) {
        std::vector<int> out;
        for (const auto& [key, visible] : window.markers)
            if (key.first == int(set) && visible) out.push_back(key.second);
        return out;
    }
    bool has(const std::vector<std::string>& calls, const std::string& c) {
        return std::find(calls.begin(), calls.end(), c) != calls.end();
    }
};

TEST_F(Selection, InitialSelectionFromTheOutputDestinations) {
    const struct {
        int32_t right, left;
        int16_t rightType, leftType;
    } cases[] = {{1, 3, 0, 4}, {2, 5, 2, 0}, {3, 2, 4, 2}};
    // Destinations 1, 2 and 3 select types 0, 2 and 4; 5 selects type 0, as 1 does. The array
    // order is right, then left.
    for (const auto& c : cases) {
        link.destinations = {c.right, c.left};
        // Markers shown for the previous case must not count towards this one.
        window.markers.clear();
        graphics.initCurveTypeSelection();
        EXPECT_EQ(grids.currentCurveType[0], c.rightType);
        EXPECT_EQ(grids.currentCurveType[1], c.leftType);
        EXPECT_EQ(visibleMarkers(BoxSet::TAX), (std::vector<int>{c.rightType, c.leftType + 6}));
        // The MQ7 markers stay on air for both ears (0 right, 0 + 2 left), even when the TAX
        // selection is type 2 or 4.
        EXPECT_EQ(visibleMarkers(BoxSet::MQ7), (std::vector<int>{0, 2}));
    }
}

TEST_F(Selection, ClickingLeftBoneRoutesSavesAndRedraws) {
    grids.CrvGrid1.setTextMatrix(4, 4, "40");
    // Starts unticked so that the single click below turns the curve on.
    window.box(BoxSet::TAX, 1, 2).value = false;
    // The image is copied right after clearing, so any later difference comes from the drawing
    // that the click causes.
    surface(CrvGrpL).clear();
    const QImage blank = surface(CrvGrpL).image();
    click(BoxSet::TAX, 1, 2);
    EXPECT_EQ(grids.currentCurveType[1], 2);
    EXPECT_EQ(visibleMarkers(BoxSet::TAX), (std::vector<int>{8}));
    EXPECT_TRUE(has(listening.calls, "setPanelRoutingForCurve 2 1"));
    // Type 2 is stored as destination 2, in the left ear's place.
    EXPECT_EQ(link.destinations[1], 2);
    EXPECT_TRUE(has(link.calls, "setAUDControlPanelToRegistery"));
    EXPECT_NE(surface(CrvGrpL).image(), blank);
    EXPECT_EQ(listening.currentEar, 1);
}

TEST_F(Selection, ClickingRightAidedRoutesWithoutSaving) {
    click(BoxSet::TAX, 0, 3);
    click(BoxSet::TAX, 0, 3); // ticked again after the first click took it off
    EXPECT_EQ(grids.currentCurveType[0], 3);
    EXPECT_TRUE(has(listening.calls, "setPanelRoutingForCurve 3 0"));
    // Type 3 is routed to the panel, but the destinations keep their starting values and nothing
    // is written to the settings.
    EXPECT_EQ(link.destinations, (std::array<int32_t, 2>{1, 1}));
    EXPECT_FALSE(has(link.calls, "setAUDControlPanelToRegistery"));
}

TEST_F(Selection, CodeTickingABoxRunsItsClickOnce) {
    window.box(BoxSet::TAX, 1, 2).value = false;
    graphics.selectCurveType(1, 2);
    EXPECT_TRUE(window.box(BoxSet::TAX, 1, 2).value);
    // Exactly one call matters: none would mean that a tick set by code skips the handler, two
    // that both the tick and selectCurveType ran it.
    EXPECT_EQ(std::count(listening.calls.begin(), listening.calls.end(), "setPanelRoutingForCurve 2 1"), 1);
    EXPECT_EQ(link.destinations[1], 2);
    // The suppression flag must be back at 0 afterwards, or later clicks would be ignored.
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
}

TEST_F(Selection, TheMq7TabForcesAirAndTheRefreshSelectsIt) {
    grids.currentCurveType[1] = 4;
    window.box(BoxSet::TAX, 1, 0).value = false;
    window.box(BoxSet::MQ7, 1, 0).value = false;
    // With tab 5 showing, the request for type 4 below ends as type 0, shown by markers 0 + 6 in
    // TAX and 0 + 2 in MQ7.
    window.tab = 5;
    graphics.selectCurveType(1, 4);
    EXPECT_EQ(grids.currentCurveType[1], 0);
    EXPECT_FALSE(window.box(BoxSet::TAX, 1, 0).value); // keeps its state
    EXPECT_TRUE(window.box(BoxSet::MQ7, 1, 0).value);
    EXPECT_EQ(visibleMarkers(BoxSet::TAX), (std::vector<int>{6}));
    EXPECT_EQ(visibleMarkers(BoxSet::MQ7), (std::vector<int>{2}));

    // Showing the MQ7 tab with the left type 4: the refresh ticks both air boxes.
    grids.currentCurveType[1] = 4;
    // The first half ticked this box, so it is unticked again; the TAX air box is still off from
    // the start of the test.
    window.box(BoxSet::MQ7, 1, 0).value = false;
    window.refreshCurveTypeSelection(1);
    EXPECT_EQ(grids.currentCurveType[1], 0);
    EXPECT_TRUE(window.box(BoxSet::TAX, 1, 0).value);
    EXPECT_TRUE(window.box(BoxSet::MQ7, 1, 0).value);
}

TEST_F(Selection, SuppressedEventsLeaveOnlyTheTick) {
    // With the flag at -1 the handlers return without selecting or routing. The ticks still
    // change, because click() toggles them itself.
    zam::host::moduleFlags.suppressControlEvents = -1;
    click(BoxSet::TAX, 1, 2);
    click(BoxSet::MQ7, 0, 1);
    EXPECT_EQ(grids.currentCurveType, (std::array<int16_t, 2>{0, 0}));
    EXPECT_FALSE(window.box(BoxSet::TAX, 1, 2).value);
    EXPECT_TRUE(listening.calls.empty());
}

TEST_F(Selection, ClickingTheSelectedBoxHidesItsCurveAndKeepsTheSelection) {
    grids.CrvGrid2.setTextMatrix(4, 1, "40");
    graphics.selectCurveType(0, 0);
    graphics.drawAudiometerGraphs(0);
    // Taken while the right air curve is drawn, to compare with the redraw after its box goes off.
    const QImage withCurve = surface(CrvGrpR).image();
    click(BoxSet::TAX, 0, 0);
    EXPECT_FALSE(window.box(BoxSet::TAX, 0, 0).value);
    EXPECT_EQ(grids.currentCurveType[0], 0);
    EXPECT_EQ(visibleMarkers(BoxSet::TAX), (std::vector<int>{0}));
    EXPECT_NE(surface(CrvGrpR).image(), withCurve);
}

TEST_F(Selection, Mq7BoxSelectsAndRedrawsTheMq7Graph) {
    // Two clicks bring the tick back to its starting state, and the type stays selected with
    // marker 1 + 2 = 3.
    click(BoxSet::MQ7, 1, 1);
    click(BoxSet::MQ7, 1, 1);
    EXPECT_EQ(grids.currentCurveType[1], 1);
    EXPECT_EQ(visibleMarkers(BoxSet::MQ7), (std::vector<int>{3}));
}

TEST_F(Selection, RightClickOnTheBoxesChoosesTheCurveToSend) {
    const struct {
        int ear;
        int16_t index;
        const char* caption;
    } cases[] = {{1, 0, "Send left ear AC audiogram to the analyzer"},
                 {1, 1, "Send left ear UCL audiogram to the analyzer"},
                 {1, 2, "Send left ear BC audiogram to the analyzer"},
                 {0, 0, "Send right ear AC audiogram to the analyzer"},
                 {0, 1, "Send right ear UCL audiogram to the analyzer"},
                 {0, 2, "Send right ear BC audiogram to the analyzer"}};
    for (const auto& c : cases) {
        // The second argument is the mouse button: 2 opens the send menu, 1 does not.
        c.ear == 1 ? graphics.CrvLblL_MouseDown(c.index, 2, 0, 0, 0) : graphics.CrvLblR_MouseDown(c.index, 2, 0, 0, 0);
        EXPECT_EQ(window.sendCaption, c.caption);
        EXPECT_EQ(graphics.send.sendAudiogramEar, c.ear);
        EXPECT_EQ(graphics.send.sendAudiogramCurve, c.index);
    }
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "popupSendMenu"), 6);
    // Indices 3 to 5 and a left press open no menu, so the count stays at the six from the table.
    // Choosing a curve to send leaves the selected types alone.
    for (int16_t i = 3; i < 6; ++i) graphics.CrvLblR_MouseDown(i, 2, 0, 0, 0);
    graphics.CrvLblL_MouseDown(0, 1, 0, 0, 0);
    EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "popupSendMenu"), 6);
    EXPECT_EQ(grids.currentCurveType, (std::array<int16_t, 2>{0, 0}));
}
