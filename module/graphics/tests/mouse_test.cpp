/*
 * Presses, moves and releases the mouse on the tax and MQ7 audiogram graphs and checks the results
 * in the point grids, the window readouts and the call logs kept by the fixture's link, listening
 * and window objects. A position is a frequency turned into graph units plus a level in dB; ear 1
 * is left and ear 0 right. The tax and MQ7 graphs of one ear share its grid cells and press state,
 * so several tests clear cells or logs between steps. A tone press on the left tax graph returns
 * only after a release, which therefore has to come from the link's wait hook.
 */
#include "fixture.h"

#include "runtime/error.h"

using namespace zam::graphics;

namespace {

// Compares whole log entries, arguments included, so a check that an entry is absent says nothing
// about the same call with other arguments.
bool has(const std::vector<std::string>& calls, const std::string& c) {
    return std::find(calls.begin(), calls.end(), c) != calls.end();
}

} // namespace

class Mouse : public GraphicsTest {
protected:
    // The right tax graph's scale width serves for presses on the other graphs too, so this relies
    // on all of them having the same width.
    double xAt(int16_t f) { return xOfFrequency(surface(CrvGrpR).scaleWidthW(), f); }
    // Button 1 is the left button. The level goes in as given, which leaves the snapping to 5 dB
    // to the handler under test.
    void leftPress(GraphId g, int16_t f, float y) { graphics.graphMouseDown(g, 1, 0, float(xAt(f)), y); }
    // cellOf takes the type first and the ear second, the reverse of this helper. Both are plain
    // integers, so the compiler would not notice a swap.
    std::string cell(int ear, int16_t type, int row) {
        const auto c = grids.cellOf(type, int16_t(ear));
        return c.grid->TextMatrix(row, c.col);
    }
};

// A level is snapped to the nearest 5 dB: 12.6 gives 15, 11.4 gives 10 and -8 gives -10. CrvGrpL
// alone stores levels from 0 upwards with a leading blank, while -10 reads the same on all four
// graphs.
TEST_F(Mouse, LevelSnapAndTextByGraph) {
    const struct {
        float y;
        const char* left;  // CrvGrpL
        const char* other; // CrvGrpR and both MQ7 graphs
    } cases[] = {{41.4f, " 40", "40"}, {42, " 40", "40"},  {12.6f, " 15", "15"}, {11.4f, " 10", "10"},
                 {-8, "-10", "-10"},   {0.4f, " 0", "0"}, {118, " 120", "120"}};
    // Each press goes to row 4, the row of 1000 Hz, and replaces the text of the press before it,
    // so no clearing is needed between cases.
    for (const auto& c : cases) {
        for (const GraphId g : {CrvGrpL, CrvGrpR, CrvGrpLmq7, crvGrpRmq7}) {
            const int ear = (g == CrvGrpL || g == CrvGrpLmq7) ? 1 : 0;
            leftPress(g, 1000, c.y);
            EXPECT_EQ(cell(ear, 0, 4), g == CrvGrpL ? c.left : c.other) << int(g) << " at " << c.y;
        }
    }
    // The list follows the pointer but stops at its last item.
    auto& list = window.lists[int(PanelList::cmbAmpL)];
    // The last level pressed on the left ear was 118, stored as 120, which lies beyond the end of
    // this list.
    EXPECT_EQ(list.items[list.ListIndex()].text, "110 dB");
}

TEST_F(Mouse, PressesGoIntoTheCurrentCurveOfTheirOwnEar) {
    const int16_t freqs[] = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};
    for (const GraphId g : {CrvGrpL, CrvGrpR, CrvGrpLmq7, crvGrpRmq7}) {
        const bool mq7 = g == CrvGrpLmq7 || g == crvGrpRmq7;
        const int ear = (g == CrvGrpL || g == CrvGrpLmq7) ? 1 : 0;
        // The MQ7 graphs are pressed with types 0 and 1 only, the tax graphs with all six.
        for (int16_t type = 0; type < (mq7 ? 2 : 6); ++type) {
            grids.currentCurveType[ear] = type;
            for (int i = 0; i < 13; ++i) {
                // Gives multiples of 5 from -5 (i 0, type 0) to 80 (i 12, type 5), so snapping
                // leaves the level unchanged and the stored number can be compared exactly.
                const float level = float(5 * ((i + type) % 20) - 5);
                leftPress(g, freqs[i], level);
                const std::string text = cell(ear, type, i);
                // This has to stop the test, because std::stod throws on an empty string. The
                // leading blank that CrvGrpL writes does no harm, as stod skips it.
                ASSERT_FALSE(text.empty()) << int(g) << " type " << type << " at " << freqs[i];
                EXPECT_EQ(std::stod(text), level);
                EXPECT_EQ(cell(1 - ear, type, i), "") << "the other ear got a point";
            }
            // Both graphs of an ear write to the same cells, and the check on the other ear
            // expects empty ones. Without this clearing, points left by CrvGrpL would fail that
            // check when CrvGrpR is pressed.
            for (int i = 0; i < 13; ++i)
                for (int16_t t = 0; t < 6; ++t) {
                    const auto c = grids.cellOf(t, int16_t(ear));
                    c.grid->setTextMatrix(i, c.col, "");
                }
        }
    }
    EXPECT_TRUE(messageTexts().empty());
    // The flag uses -1 for set and 0 for not set.
    EXPECT_EQ(grids.getModifiedFlag(), -1);
}

// The three sound field types share Grid3, where the column is 3 * (type - 3) + 1 + ear: type 4 on
// the left ear gives 3 + 1 + 1 = 5. Row 6 belongs to 2000 Hz.
TEST_F(Mouse, SoundFieldPressesUseTheirEarsColumns) {
    const struct {
        GraphId g;
        int16_t type;
        int col;
    } cases[] = {{CrvGrpR, 3, 1}, {CrvGrpR, 4, 4}, {CrvGrpR, 5, 7}, {CrvGrpL, 3, 2}, {CrvGrpL, 4, 5}, {CrvGrpL, 5, 8}};
    for (const auto& c : cases) {
        // Both ears get the same type, so only the graph that was pressed can decide between the
        // left and right column.
        grids.currentCurveType = {c.type, c.type};
        leftPress(c.g, 2000, 30);
        // Exactly one of the nine columns may be filled, which also rules out a point in 3, 6 or
        // 9.
        for (int col = 1; col <= 9; ++col)
            EXPECT_EQ(grids.Grid3.TextMatrix(6, col).empty(), col != c.col) << int(c.g) << " col " << col;
        grids.Grid3.setTextMatrix(6, c.col, "");
    }
}

// While the listening loop is active a left press on a tax graph stores nothing and leaves the
// modified flag at 0, but the MQ7 graph of the same ear still stores its point.
TEST_F(Mouse, ListeningStopsTaxPressesButNotMq7Ones) {
    zam::host::moduleFlags.listeningLoopActive = true;
    // Starts on the other ear, so that the switch to 0 can be seen.
    listening.currentEar = 1;
    leftPress(CrvGrpR, 1000, 40);
    EXPECT_EQ(cell(0, 0, 4), "");
    EXPECT_EQ(listening.currentEar, 0); // the ear still switches
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    leftPress(crvGrpRmq7, 1000, 40);
    EXPECT_EQ(cell(0, 0, 4), "40");
    // The release of the right button is ignored as well: no stop may go to the link while
    // listening runs.
    graphics.graphMouseUp(CrvGrpR, 2, 0, 0, 0);
    EXPECT_FALSE(has(link.calls, "stopAudiometerStimulusR"));
}

// With sending switched off, a right press only records where it happened and opens the menu.
// Level 52 is snapped to 50, 3000 Hz is row 7, and type 2 of the left ear sits in column 4.
TEST_F(Mouse, RightPressWithoutSendSignalRecordsAndAsksForTheMenu) {
    grids.currentCurveType[1] = 2;
    graphics.graphMouseDown(CrvGrpL, 2, 0, float(xAt(3000)), 52);
    EXPECT_EQ(graphics.press.L.stimRow, 7);
    EXPECT_EQ(graphics.press.L.stimLevel, 50);
    EXPECT_EQ(graphics.press.L.stimFrequency, 3000);
    EXPECT_EQ(graphics.press.L.stimColumn, 4);
    // The flag is set by the press itself, although the cell checked below stays empty.
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    EXPECT_EQ(window.currentEar, 1);
    EXPECT_EQ(window.calls.back(), "popupGraphMenu 1");
    EXPECT_EQ(cell(1, 2, 7), "");
    // The MQ7 graph is pressed with button 4 and records into the same press.R as the right tax
    // graph; 500 Hz gives row 2.
    graphics.graphMouseDown(crvGrpRmq7, 4, 0, float(xAt(500)), 20);
    EXPECT_EQ(window.calls.back(), "popupGraphMenu 0");
    EXPECT_EQ(graphics.press.R.stimRow, 2);
}

TEST_F(Mouse, LeftTaxToneHoldsUntilTheRelease) {
    zam::host::audiometerSettings.sendSignalRightClickOnGraph = true;
    graphics.seedRandom(7);
    std::vector<QImage> duringHold;
    int waits = 0;
    // graphMouseDown keeps calling this hook while the tone is held. The release on the tenth call
    // is what lets it return; without it the press would go on waiting.
    link.onWait = [&] {
        duringHold.push_back(surface(CrvGrpL).image().copy());
        if (++waits == 10) graphics.graphMouseUp(CrvGrpL, 2, 0, 0, 0);
    };
    graphics.graphMouseDown(CrvGrpL, 2, 0, float(xAt(1000)), 40);
    EXPECT_EQ(waits, 10);
    EXPECT_EQ(link.calls.front(), "presentAudiometerStimulus 1000 40 1");
    EXPECT_TRUE(has(link.calls, "stopAudiometerStimulusL"));
    EXPECT_EQ(window.calls.front(), "storeMeasuredPoint 5 ' 40' 1"); // stored when the tone starts
    EXPECT_EQ(cell(1, 0, 4), " 40");
    // The order matters: the state goes ON before the tone is reported as presented, and the shape
    // is hidden before the state goes OFF.
    const std::vector<std::string> expected = {"state 1 ON", "selectComboItemByData 0 1000", "graphTonePresented 1 0",
                                               "showStimulusShapeL 1",
                                               "showStimulusShapeL 0", "state 1 OFF", "responseButton 1 0"};
    std::vector<std::string> seen;
    // Label updates are left out of the comparison. rfind with position 0 can match only at the
    // start of the entry, so it works as a prefix test.
    for (const auto& c : listening.calls)
        if (c.rfind("updateCurrentEarLabels", 0) != 0) seen.push_back(c);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(window.readouts[CrvGrpL], " Stimulus OFF");
    EXPECT_EQ(graphics.press.L.bStimulusEnded, -1);
    EXPECT_GT(graphics.press.L.stimulusEndTick, 0);
    // The release has to clear this flag, since mouse moves leave the ear's readout alone while it
    // is set.
    EXPECT_EQ(graphics.press.L.bGraphToneOn, 0);
    // Rings with red 255 around the point while the tone is held; the release's redraw removes them.
    const QImage& last = duringHold.back();
    const GraphTransform& t = surface(CrvGrpL).transform();
    int ringPixels = 0;
    for (int y = 0; y < last.height(); ++y)
        for (int x = 0; x < last.width(); ++x) {
            // Red 255 alone would also count white pixels. Comparing with the picture after the
            // release leaves only those that the held tone changed, and the distance test keeps to
            // the area around 1000 Hz and 40 dB.
            const QRgb p = last.pixel(x, y);
            if (qRed(p) == 255 && p != surface(CrvGrpL).image().pixel(x, y) &&
                std::hypot(x - t.px(xAt(1000)), y - t.py(40)) <= t.pxLength(60) + 2)
                ++ringPixels;
        }
    EXPECT_GT(ringPixels, 50);
    // A fresh redraw must give the same picture as the release did, so no remains of the rings are
    // left in it.
    const QImage afterRelease = surface(CrvGrpL).image();
    graphics.drawAudiometerGraphs(1);
    EXPECT_EQ(surface(CrvGrpL).image(), afterRelease);
    EXPECT_EQ(surface(CrvGrpL).pointerFile(), zam::host::symbolPictures.crossCursor);
}

// A link that fails: a present that did not go is neither held nor stored; a stop is sent once
// more and reported when it fails again, if the ear's tone was on.
TEST_F(Mouse, LeftTaxToneOverAFailingLink) {
    zam::host::audiometerSettings.sendSignalRightClickOnGraph = true;
    link.presentResult = -9020;
    int waits = 0;
    // Only counts and never releases, so a count of 0 shows that the failed present did not enter
    // the hold.
    link.onWait = [&] { ++waits; };
    graphics.graphMouseDown(CrvGrpL, 2, 0, float(xAt(1000)), 40);
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(has(listening.calls, "graphTonePresented 1 -9020"));
    EXPECT_FALSE(has(listening.calls, "showStimulusShapeL 1"));
    EXPECT_FALSE(has(window.calls, "storeMeasuredPoint 5 ' 40' 1"));
    EXPECT_EQ(cell(1, 0, 4), "");

    struct Row {
        int16_t stopResult;
        bool toneOn;
        int stops;
        bool reported;
    };
    // A stop that succeeds is sent once. With -9020 it is sent twice, and the failure is reported
    // only if the ear's tone was on.
    for (const Row& r : {Row{0, true, 1, false}, Row{-9020, true, 2, true}, Row{-9020, false, 2, false}}) {
        SCOPED_TRACE(std::to_string(r.stopResult) + (r.toneOn ? " on" : " off"));
        // Both logs start empty for each row, so the number of stops belongs to this one release.
        link.calls.clear();
        listening.calls.clear();
        link.stopResult = r.stopResult;
        listening.toneOn = r.toneOn;
        graphics.graphMouseUp(CrvGrpL, 2, 0, 0, 0);
        EXPECT_EQ(std::count(link.calls.begin(), link.calls.end(), "stopAudiometerStimulusL"), r.stops);
        EXPECT_EQ(has(listening.calls, "reportStopFailure -9020"), r.reported);
        EXPECT_EQ(window.readouts[CrvGrpL], " Stimulus OFF"); // off on screen whatever the link says
    }
}

TEST_F(Mouse, LeftTaxToneWithoutAnAudiometer) {
    zam::host::audiometerSettings.sendSignalRightClickOnGraph = true;
    link.connected = false;
    // The answer is queued before the press because the message box is raised inside
    // graphMouseDown. Yes is what leads to the setup window.
    ui.messages().answers = {zam::ui::mb::Yes};
    graphics.graphMouseDown(CrvGrpL, 2, 0, float(xAt(1000)), 40);
    EXPECT_EQ(window.readouts[CrvGrpL], " No connection found with the KORVA Audiometer");
    ASSERT_EQ(messageTexts().size(), 1u);
    EXPECT_EQ(messageTexts()[0],
              "No connection found with the KORVA Audiometer. Would you like to go to the 'Communication Setup' "
              "window to check your settings?");
    EXPECT_EQ(ui.messages().shown[0].style, zam::ui::mb::YesNo);
    EXPECT_TRUE(has(window.calls, "showCommSetupWindow"));
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(cell(1, 0, 4), "");
    // While this stays at -1, mouse moves do not replace the ear's readout.
    EXPECT_EQ(graphics.press.L.bGraphToneOn, -1); // until the next release
}

// A press at 125 Hz has to be presented on each graph, while one at 12000 Hz has to bring a single
// message and no call.
TEST_F(Mouse, SendSignalFrequencyLimitsOnAllFourGraphs) {
    zam::host::audiometerSettings.sendSignalRightClickOnGraph = true;
    // Ends the hold at its first wait, so that the presses on the left tax graph return.
    link.onWait = [&] { graphics.graphMouseUp(CrvGrpL, 2, 0, 0, 0); };
    for (const GraphId g : {CrvGrpL, CrvGrpR, CrvGrpLmq7, crvGrpRmq7}) {
        link.calls.clear();
        listening.calls.clear();
        for (const int16_t f : {125, 8000}) graphics.graphMouseDown(g, 2, 0, float(xAt(f)), 30);
        // The graphs present by different routes, CrvGrpL through the link and the others through
        // listening, so any one of the four entries will do. The logs are cleared for each graph,
        // which keeps an earlier graph's entry from counting.
        const bool presented = has(link.calls, "presentAudiometerStimulus 125 30 1") ||
                               has(listening.calls, "presentStimulusR 125 30 1 1 1") ||
                               has(listening.calls, "presentStimulusMQ7 125 30 5 1 1 1") ||
                               has(listening.calls, "presentStimulusMQ7 125 30 4 1 1 0");
        EXPECT_TRUE(presented) << int(g);
        // The counts are taken after the presses at 125 and 8000 Hz, so the differences below come
        // from the 12000 Hz press alone.
        const size_t before = ui.messages().shown.size();
        const auto calls = link.calls.size() + listening.calls.size();
        graphics.graphMouseDown(g, 2, 0, float(xAt(12000)), 30);
        ASSERT_EQ(ui.messages().shown.size(), before + 1) << int(g);
        EXPECT_EQ(ui.messages().shown.back().text, "please select a different frequency level. 125 <Frequency <=8000 ");
        EXPECT_EQ(link.calls.size() + listening.calls.size(), calls); // nothing presented
    }
}

// No press comes first: the release sends the stop, writes the readout and sets the flags without
// checking for a tone. The right tax graph stops through its own call, the MQ7 graph through
// stopMQ7AudioSignal.
TEST_F(Mouse, ReleaseWithoutAToneStillSwitchesOff) {
    grids.CrvGrid2.setTextMatrix(4, 1, "40");
    graphics.graphMouseUp(CrvGrpR, 2, 0, 0, 0);
    EXPECT_TRUE(has(link.calls, "stopAudiometerStimulusR"));
    EXPECT_EQ(window.readouts[CrvGrpR], " Stimulus OFF");
    EXPECT_TRUE(has(listening.calls, "state 0 OFF"));
    EXPECT_EQ(graphics.press.R.bStimulusOff, -1);
    graphics.graphMouseUp(crvGrpRmq7, 4, 0, 0, 0);
    EXPECT_TRUE(has(link.calls, "stopMQ7AudioSignal"));
    EXPECT_EQ(window.readouts[crvGrpRmq7], " Stimulus OFF");
    // A left release does none of it.
    link.calls.clear();
    graphics.graphMouseUp(CrvGrpL, 1, 0, 0, 0);
    EXPECT_TRUE(link.calls.empty());
}

// With the response switch on, the press runs the response capture and returns without any
// release. No point is stored by the press.
TEST_F(Mouse, PatientResponseSwitchRunsTheCaptureInsteadOfHolding) {
    zam::host::audiometerSettings.sendSignalRightClickOnGraph = true;
    zam::host::audiometerSettings.patientRspSwitch = true;
    // -1 cannot come from the press, so the later check also proves that the hook ran. It must see
    // 1234.5, the pointer's x before any snapping to a frequency.
    double capturedX = -1;
    listening.onResponseButton = [&](int32_t) { capturedX = surface(CrvGrpL).currentX; };
    graphics.graphMouseDown(CrvGrpL, 2, 0, 1234.5f, 40);
    EXPECT_EQ(capturedX, 1234.5);
    EXPECT_TRUE(has(listening.calls, "responseButton 1 1"));
    EXPECT_EQ(listening.calls.back(), "responseButton 1 0");
    EXPECT_EQ(cell(1, 0, 4), "");
}

class Readout : public GraphicsTest {
protected:
    double xAt(int16_t f) { return xOfFrequency(surface(CrvGrpR).scaleWidthW(), f); }
};

// The vertical marker line is left out at 125 Hz on both graphs tried there, and at 16000 Hz on
// CrvGrpR and CrvGrpLmq7 but not on CrvGrpL. The horizontal one is left out at 0, -20 and 120 dB.
// The text shows the snapped values in each case, so -7.6 reads -10.
TEST_F(Readout, TextAndMarkerLines) {
    graphics.graphMouseMove(CrvGrpL, 0, 0, float(xAt(1000)), 40);
    EXPECT_EQ(window.readouts[CrvGrpL], " Frequency: 1000 Hz. Level: 40 dB.");
    const struct {
        GraphId g;
        int16_t f;
        float y;
        const char* level;
        bool vertical, horizontal;
    } cases[] = {{CrvGrpL, 1000, 42.4f, "40", true, true},    {CrvGrpL, 1000, -7.6f, "-10", true, true},
                 {CrvGrpL, 125, 40, "40", false, true},       {CrvGrpL, 1000, 0, "0", true, false},
                 {CrvGrpL, 1000, -20, "-20", true, false},    {CrvGrpL, 1000, 120, "120", true, false},
                 {CrvGrpL, 16000, 40, "40", true, true},      {CrvGrpR, 16000, 40, "40", false, true},
                 {CrvGrpLmq7, 16000, 40, "40", false, true},  {crvGrpRmq7, 125, 40, "40", false, true}};
    for (const auto& c : cases) {
        graphics.graphMouseMove(c.g, 0, 0, float(xAt(c.f)), c.y);
        EXPECT_EQ(window.readouts[c.g], " Frequency: " + std::to_string(c.f) + " Hz. Level: " + c.level + " dB.");
        const auto& m = surface(c.g).marker();
        EXPECT_TRUE(m.visible);
        EXPECT_EQ(m.x.has_value(), c.vertical) << int(c.g) << " " << c.f;
        EXPECT_EQ(m.level.has_value(), c.horizontal) << c.y;
    }
    // Both moves over right ear graphs were at 40 dB and had no vertical line. The last one was at
    // 125 Hz, whose x is 0.
    EXPECT_EQ(graphics.marker.markerLevelR, 40);
    EXPECT_EQ(graphics.marker.markerXR, 0);
}

// The marker is laid over the picture only in composed(), while image() keeps the drawn graph. A
// move can therefore take the old marker away without drawing the curves again.
TEST_F(Readout, MovesLeaveThePictureAndARedrawHidesTheMarker) {
    grids.CrvGrid1.setTextMatrix(4, 1, "40");
    graphics.drawAudiometerGraphs(1);
    const QImage picture = surface(CrvGrpL).image();
    graphics.graphMouseMove(CrvGrpL, 0, 0, float(xAt(1500)), 40);
    const QImage first = surface(CrvGrpL).composed();
    graphics.graphMouseMove(CrvGrpL, 0, 0, float(xAt(1000)), 60);
    EXPECT_EQ(surface(CrvGrpL).image(), picture);
    EXPECT_NE(surface(CrvGrpL).composed(), first);
    // Under the old marker the view shows the picture again.
    const GraphTransform& t = surface(CrvGrpL).transform();
    const int x1500 = t.ipx(xAt(1500));
    // The whole pixel column is compared, as the old vertical line at 1500 Hz could have left
    // traces at any height.
    for (int y = 0; y < kGraphPx; ++y)
        EXPECT_EQ(surface(CrvGrpL).composed().pixel(x1500, y), picture.pixel(x1500, y)) << y;
    graphics.drawAudiometerGraphs(1);
    EXPECT_FALSE(surface(CrvGrpL).marker().visible);
    EXPECT_EQ(surface(CrvGrpL).composed(), surface(CrvGrpL).image());
}

// The flag belongs to the ear and not to a graph, so the left MQ7 graph keeps quiet too while the
// right ear goes on reading out.
TEST_F(Readout, AnEarHoldingAToneKeepsItsReadout) {
    graphics.press.L.bGraphToneOn = -1;
    graphics.graphMouseMove(CrvGrpL, 0, 0, float(xAt(1000)), 40);
    graphics.graphMouseMove(CrvGrpLmq7, 0, 0, float(xAt(1000)), 40);
    EXPECT_TRUE(window.readouts.empty());
    EXPECT_FALSE(surface(CrvGrpL).marker().visible);
    graphics.graphMouseMove(CrvGrpR, 0, 0, float(xAt(1000)), 40);
    EXPECT_EQ(window.readouts[CrvGrpR], " Frequency: 1000 Hz. Level: 40 dB.");
}
