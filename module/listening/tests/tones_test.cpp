// Tones from the screen on a simulated TAX, VORP and MQ7: what reaches the instrument's
// registers, what the window shows and which points are stored.
#include "stimulus_fixture.h"

namespace stimulustest {
namespace {

using graphics::FrequencyList;
using graphics::GraphId;
using graphics::PanelList;

// Where a tone is held, the button call returns only after a release, so these tests schedule
// their checks and the release by pump number in `atPump` before pressing. What follows the call
// sees the state after the hold. Ear 1 is left and ear 0 is right throughout.
class Tones : public StimulusTest {};

TEST_F(Tones, ALeftPanelToneIsPresentedHeldWithRingsAndStoredBeforeAndAfter) {
    auto t = tax();
    window.setLevel(PanelList::cmbAmpL, 40);
    window.setFrequency(FrequencyList::cmbFrequencyL, 1000);
    bool onDuringHold = false;
    // The on state exists only inside the hold, so it is captured at pump 3, one pump before the
    // release at pump 4. The masks for the two ears share 0x8080 and differ in one bit: 0x0001 for
    // left here, 0x0100 for right in the half-step test. Comparing with the mask ignores the other
    // bits.
    atPump[3] = [&] {
        onDuringHold = eventually([&] { return (reg(t, 0) & 0x8081) == 0x8081; }) && window.indicators[Indicator::TaxLeft];
    };
    releaseAt(4, 1);
    stimulus.stimBtnON_L();

    EXPECT_TRUE(onDuringHold);
    EXPECT_TRUE(window.logged("status 2  Stimulus ON: Freq: 1000 Hz. Amp: 40 dB."));
    EXPECT_EQ(reg(t, 2), 1000);
    // The level register carries hundredths of a decibel: 40 dB becomes 4000, and the 42.5 dB used
    // for the right ear becomes 4250.
    EXPECT_EQ(reg(t, 3), 4000);
    EXPECT_EQ(reg(t, 4), 0); // Tone
    EXPECT_EQ(reg(t, 5), 1); // the panel's output destination
    EXPECT_EQ(reg(t, 6), 0);
    // The left ear stores once before the hold and once at the release. Both entries read 40
    // because nothing changed the level in between.
    EXPECT_EQ(window.stores, (std::vector<std::string>{"5 ' 40' 1", "5 ' 40' 1"}));
    EXPECT_GT(ringWaits(), 0u);
    EXPECT_FALSE(channelOn(t, 1)); // the release switched the channel off
    EXPECT_FALSE(window.indicators[Indicator::TaxLeft]);
    EXPECT_EQ(window.status[graphics::CrvGrpL], " Stimulus OFF");
    EXPECT_TRUE(window.logged("redraw TAX 1"));
    EXPECT_EQ(stimulus.ear(1).stateText, "OFF");
    EXPECT_EQ(stimulus.ear(1).toneOn, listening::ToneAt::None);
    EXPECT_FALSE(stimulus.holding());
    // The same depth is expected after the MQ7 presses that send nothing, so an early return has
    // to leave the pointer as a completed tone does.
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(Tones, ALevelChangedDuringTheLeftHoldIsStoredAgainAtTheRelease) {
    tax();
    window.setLevel(PanelList::cmbAmpL, 40);
    window.setFrequency(FrequencyList::cmbFrequencyL, 1000);
    // Only the press field changes, not the list selection, which stays at 40. The second store
    // reading 45 therefore shows that the release takes its level from the press fields rather
    // than from the list or from a value kept since the press.
    atPump[2] = [&] { graphicsObj.press.L.stimLevel = 45; }; // a list handler re-presents
    releaseAt(3, 1);
    stimulus.stimBtnON_L();
    EXPECT_EQ(window.stores, (std::vector<std::string>{"5 ' 40' 1", "5 ' 45' 1"}));
}

TEST_F(Tones, ARightToneOnAHalfStepListKeepsItsFractionAndStoresOnce) {
    auto t = tax();
    // The list is refilled in steps of 2.5 dB so that 42.5 can be selected. The fraction then has
    // to survive in the status text, the register and the stored value.
    graphics::fillAmplitudeList(window.levels[size_t(PanelList::cmbAmpR)], 2.5f);
    window.setLevel(PanelList::cmbAmpR, 42.5f);
    window.setFrequency(FrequencyList::cmbFrequencyR, 1000);
    bool onDuringHold = false;
    atPump[2] = [&] { onDuringHold = eventually([&] { return (reg(t, 0) & 0x8180) == 0x8180; }); };
    releaseAt(3, 0);
    stimulus.stimBtnON_R();

    EXPECT_TRUE(onDuringHold);
    EXPECT_TRUE(window.logged("status 1  Stimulus ON: Frequency: 1000 Hz. Level: 42.5 dB."));
    EXPECT_EQ(reg(t, 8), 1000);
    EXPECT_EQ(reg(t, 9), 4250);
    // One entry, not two: unlike the left ear, the right ear does not store again when the tone is
    // released.
    EXPECT_EQ(window.stores, (std::vector<std::string>{"5 ' 42.5' 0"}));
    EXPECT_GT(ringWaits(), 0u);
    EXPECT_FALSE(channelOn(t, 0));
    EXPECT_EQ(graphicsObj.press.R.stimLevel, 42); // whole dB, halves to even
    // This flag is -1 when set and 0 when clear. The two-ear test below reads 0 for the right ear
    // while its tone is still on.
    EXPECT_EQ(graphicsObj.press.R.bStimulusEnded, -1);
}

// The ways a TAX tone-on stops short of the hold: an input source that carries no tone to
// measure, the patient response switch, reverse mode (held, no rings).
TEST_F(Tones, InputSourceSwitchAndReverseDecideWhatIsStoredAndHeld) {
    struct Case {
        const char* name;
        int32_t ear;
        std::function<void(listening::ScreenStimulus&)> set;
        std::vector<std::string> stores;
        bool rings;
        bool pressed; // the response button was pressed (and released again)
        int64_t pumps; // passes of a hold (0: none)
    };
    // The reverse cases keep the difference between the ears, two stores on the left and one on
    // the right. Their 3 pumps match the release scheduled three pumps after the case starts. The
    // other four never enter the hold, so they use no pumps and store nothing.
    const Case cases[] = {
        {"left Mic", 1, [](listening::ScreenStimulus&) { link::taxPanelSettings.panelInputSourceL = 1; }, {}, false, false, 0},
        {"right Stenger", 0, [](listening::ScreenStimulus&) { link::taxPanelSettings.panelInputSourceR = 4; }, {}, false, false, 0},
        {"left patient switch", 1, [](listening::ScreenStimulus&) { host::audiometerSettings.patientRspSwitch = true; }, {}, false,
         true, 0},
        {"right patient switch", 0, [](listening::ScreenStimulus&) { host::audiometerSettings.patientRspSwitch = true; }, {}, false,
         true, 0},
        {"left reverse", 1, [](listening::ScreenStimulus& s) { s.ear(1).taxReverse = true; },
         {"5 ' 40' 1", "5 ' 40' 1"}, false, false, 3},
        {"right reverse", 0, [](listening::ScreenStimulus& s) { s.ear(0).taxReverse = true; }, {"5 ' 40' 0"}, false, false,
         3},
    };
    auto t = tax();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one instrument, window and stimulus object, and `set` changes a single
        // field. Without these resets a setting such as the microphone source or `taxReverse`
        // would carry over into the next case.
        link::taxPanelSettings = {};
        host::audiometerSettings.patientRspSwitch = false;
        stimulus.ear(0) = {};
        stimulus.ear(1) = {};
        window.log.clear();
        window.stores.clear();
        clock.clearWaits();
        // The pump count keeps growing across cases, so the release is placed relative to it: a
        // case starting at count 3 is released at 6. Hooks left by a case that never held are
        // cleared before the new one is set.
        const int64_t before = clock.pumps();
        atPump.clear();
        atPump[before + 3] = [&] { releaseBoth(); };
        c.set(stimulus);
        const PanelList levels = c.ear == 0 ? PanelList::cmbAmpR : PanelList::cmbAmpL;
        window.setLevel(levels, 40);
        window.setFrequency(c.ear == 0 ? FrequencyList::cmbFrequencyR : FrequencyList::cmbFrequencyL, 1000);
        std::vector<std::string> clicks;
        window.onResponseClick = [&](int32_t ear, bool p) { clicks.push_back(std::to_string(ear) + (p ? "+" : "-")); };
        c.ear == 0 ? stimulus.stimBtnON_R() : stimulus.stimBtnON_L();

        EXPECT_TRUE(channelOn(t, c.ear)); // the tone is on until a release ends it
        EXPECT_EQ(window.stores, c.stores);
        EXPECT_EQ(ringWaits() > 0, c.rings);
        EXPECT_EQ(clock.pumps() - before, c.pumps);
        const std::string e = std::to_string(c.ear);
        const std::vector<std::string> pressedAndReleased{e + "+", e + "-"};
        // With the patient switch on, a single press of the tone button must yield a press and a
        // release of the response button, in that order: "1+" then "1-" for the left ear.
        EXPECT_EQ(clicks, c.pressed ? pressedAndReleased : std::vector<std::string>{});
        EXPECT_FALSE(window.responseButton[size_t(c.ear)]);
        // In all six cases the tone is still on here, including the reverse cases whose hold has
        // already ended, so the explicit off call is what silences the channel.
        c.ear == 0 ? stimulus.stimBtnOFF_R(true) : stimulus.stimBtnOFF_L();
        EXPECT_FALSE(channelOn(t, c.ear));
    }
}

TEST_F(Tones, WithNoAudiometerEachSideAsksAndNoLeavesOnlyTheFlagAndTheStimulusFields) {
    struct Case {
        const char* name;
        int32_t ear;
        GraphId graph;
        const char* status;
    };
    const Case cases[] = {
        {"left", 1, graphics::CrvGrpL, "No connection found with the KORVA Audiometer. "},
        {"right", 0, graphics::CrvGrpR, " No connection found with the KORVA Audiometer."},
    };
    host::instrumentPorts.audiometerType = 0; // nothing on COM2
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.log.clear();
        grids.clearModifiedFlag();
        // The answer is queued before the press because the question is asked, and answered,
        // inside the button call.
        ui_.messages().answers.push_back(zam::ui::mb::No);
        window.setLevel(c.ear == 0 ? PanelList::cmbAmpR : PanelList::cmbAmpL, 30);
        window.setFrequency(c.ear == 0 ? FrequencyList::cmbFrequencyR : FrequencyList::cmbFrequencyL, 2000);
        c.ear == 0 ? stimulus.stimBtnON_R() : stimulus.stimBtnON_L();
        EXPECT_EQ(shown().back(),
                  "No connection found with the KORVA Audiometer. Would you like to go to the 'Communication Setup' "
                  "window to check your settings?");
        // Comparing the whole log, not just searching it, also proves that no indicator, store or
        // redraw took place. The two texts differ in where the space stands: trailing on the left,
        // leading on the right.
        EXPECT_EQ(window.log, (std::vector<std::string>{"status " + std::to_string(int(c.graph)) + " " + c.status}));
        // The flag is set even though no tone was presented. It is cleared at the start of each
        // case, so the right ear cannot pass on what the left one left behind.
        EXPECT_EQ(grids.getModifiedFlag(), -1);
        const auto& p = graphicsObj.press.ear(c.ear);
        EXPECT_EQ(p.stimLevel, 30);
        EXPECT_EQ(p.stimFrequency, 2000);
        EXPECT_EQ(p.bStimulusOff, 0);
        EXPECT_EQ(stimulus.ear(c.ear).stateText, "OFF");
        EXPECT_FALSE(stimulus.ear(c.ear).taxButtonHeld);
        EXPECT_EQ(window.commSetups, 0);
    }
    ui_.messages().answers.push_back(zam::ui::mb::Yes);
    stimulus.stimBtnON_L();
    EXPECT_EQ(window.commSetups, 1);

    // The off procedures send nothing and still reset the ear on screen.
    window.log.clear();
    stimulus.stimBtnOFF_L();
    // The order matters as well as the content: indicator, status, cross, then redraw.
    EXPECT_EQ(window.log, (std::vector<std::string>{"indicator stimShapeL_0 off", "status 2  Stimulus OFF", "cross 2",
                                                    "redraw TAX 1"}));
    EXPECT_EQ(graphicsObj.press.L.bStimulusEnded, -1);
    EXPECT_TRUE(shown().back().find("Please check") == std::string::npos);
}

TEST_F(Tones, TheColumnFollowsTheEarsCurveType) {
    tax();
    // Source 1 makes each button call return without a hold, which lets this single thread have
    // both tones on with no release scheduled.
    link::taxPanelSettings.panelInputSourceL = link::taxPanelSettings.panelInputSourceR = 1; // no hold
    // The array is indexed by ear, so the right ear's type comes first. Type 3 gives column 1 on
    // the right, and type 4 gives column 5 on the left.
    grids.currentCurveType = {3, 4}; // right Aided, left Unaided
    stimulus.stimBtnON_L();
    stimulus.stimBtnON_R();
    EXPECT_EQ(graphicsObj.press.L.stimColumn, 5);
    EXPECT_EQ(graphicsObj.press.R.stimColumn, 1);
    // Type 5 is the one whose column depends on the ear, 8 for left and 7 for right. Type 6 gives
    // column 0.
    EXPECT_EQ(listening::stimulusColumn(5, 1), 8);
    EXPECT_EQ(listening::stimulusColumn(5, 0), 7);
    EXPECT_EQ(listening::stimulusColumn(6, 0), 0);
    stimulus.endScreenTones();
}

TEST_F(Tones, AFrequencyListWithoutSelectionGetsItsSecondItem) {
    tax();
    link::taxPanelSettings.panelInputSourceL = 1;
    stimulus.stimBtnON_L();
    // The index counts from zero, so 1 is the second item, and the tone uses that item's 250 Hz.
    // No frequency was set beforehand, which is the condition under test.
    EXPECT_EQ(window.frequencies[size_t(FrequencyList::cmbFrequencyL)].index, 1);
    EXPECT_EQ(graphicsObj.press.L.stimFrequency, 250);
    stimulus.stimBtnOFF_L();
}

TEST_F(Tones, TheVorpEarsWriteTheirOwnChannelAndStoreBeforeTheHold) {
    struct Case {
        int32_t ear;
        size_t frequencyReg, levelReg;
        const char* store;
    };
    const Case cases[] = {{1, 2, 3, "storeVORP 7 ' 55' 1"}, {0, 8, 9, "storeVORP 7 ' 35' 0"}};
    auto v = vorp();
    vorpPanel.state.frequency = 2000;
    vorpPanel.state.level = {35, 55}; // right, left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ear);
        window.log.clear();
        bool storedBeforeHold = false, on = false;
        // This is the first pump of the coming hold. A store already logged by then must have
        // happened before the hold began.
        const int64_t first = clock.pumps() + 1;
        atPump[first] = [&, c] {
            storedBeforeHold = window.logged(c.store);
            settle(1);
            on = v->registers().get(c.frequencyReg) == 2000 &&
                 v->registers().get(c.levelReg) == uint16_t(c.ear == 1 ? 5500 : 3500);
        };
        // The off call comes from inside the hold, on its third pump, after the first-pump checks
        // have run. Without it nothing in this test would end the hold.
        atPump[first + 2] = [&, c] { stimulus.stimBtnOFF_VORP(c.ear, true); };
        int32_t ear = c.ear;
        stimulus.stimBtnON_VORP(ear);
        EXPECT_TRUE(storedBeforeHold);
        EXPECT_TRUE(on);
        // The log was cleared for this case and is counted after the release, so 1 means that
        // neither VORP ear stores a second time, unlike the left TAX ear.
        EXPECT_EQ(window.count("storeVORP"), 1u);
        EXPECT_TRUE(window.logged(std::string("indicator ") + (c.ear ? "stimShapeL_1" : "stimShapeR_1") + " off"));
        EXPECT_EQ(stimulus.ear(c.ear).toneOn, listening::ToneAt::None);
        EXPECT_FALSE(stimulus.holding());
    }
}

TEST_F(Tones, Mq7TonesAreSentInWholeDecibelsAndShownAsChosen) {
    auto m = mq7();
    auto& s = host::audiometerSettings;
    s.mq7AudiometerReady = true;
    graphics::fillAmplitudeList(window.levels[size_t(PanelList::cmbAmpMQ7R)], 2.5f);
    window.setLevel(PanelList::cmbAmpMQ7R, 42.5f);
    window.setFrequency(FrequencyList::cmbFrequencyMQ7R, 1000);
    stimulus.stimBtnON_mq7R();
    ASSERT_TRUE(eventually([&] { return m->state().toneOn; }));
    // 42.5 dB is cut to 42 whole decibels before scaling, giving 4200 where the TAX receives 4250.
    // The status text below still shows the chosen 42.5.
    EXPECT_EQ(m->state().level, 4200);
    EXPECT_EQ(window.status[graphics::crvGrpRmq7], " Stimulus ON: Frequency: 1000 Hz. Level: 42.5 dB.");
    EXPECT_TRUE(window.indicators[Indicator::Mq7]);
    EXPECT_EQ(stimulus.ear(0).stateText, "ON");
    EXPECT_TRUE(stimulus.mq7Found);
    EXPECT_TRUE(window.stores.empty());

    // With false as the second argument the call leaves both the tone and the state text alone;
    // the same call with true ends the tone.
    stimulus.stimBtnOFF_MQ7(0, false); // changes nothing
    EXPECT_TRUE(m->state().toneOn);
    EXPECT_EQ(stimulus.ear(0).stateText, "ON");
    stimulus.stimBtnOFF_MQ7(0, true);
    EXPECT_TRUE(eventually([&] { return !m->state().toneOn; }));
    EXPECT_TRUE(window.logged("mq7Button 0"));
    EXPECT_FALSE(window.indicators[Indicator::Mq7]);
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(Tones, Mq7MissingOrNotReadyIsToldAndNothingIsSent) {
    // No MQ7: nothing answers on the analyzer port.
    host::instrumentPorts.analyzerPort = 2;
    ui_.messages().answers.push_back(zam::ui::mb::No);
    stimulus.stimBtnON_mq7L();
    EXPECT_EQ(window.status[graphics::CrvGrpLmq7], " No connection found with the KORVA MQ7 Audiometer.");
    EXPECT_EQ(shown().back(), "No connection found with the KORVA MQ7 analyzer. Would you like to go to the 'KORVA "
                              "Communication Setup' window to check your settings?");
    EXPECT_FALSE(stimulus.mq7Found);
    EXPECT_EQ(host::PointerDepth(), -1);

    // Found, but too old a version for its audiometer to be set up.
    auto m = mq7();
    auto id = mq7Simulator().identity();
    id.version = 300;
    mq7Simulator().setIdentity(id);
    // Clearing the log here limits the later indicator count to this second press.
    window.log.clear();
    stimulus.stimBtnON_mq7L();
    // Found and ready are separate states: the first press left this false, while this one finds
    // the instrument, reports its setup and still sends no tone.
    EXPECT_TRUE(stimulus.mq7Found);
    EXPECT_EQ(window.status[graphics::CrvGrpLmq7], " KORVA MQ7 Audiometer is not setup correctly.");
    EXPECT_FALSE(m->state().toneOn);
    EXPECT_EQ(window.count("indicator"), 0u);
    EXPECT_EQ(host::PointerDepth(), -1);
}

TEST_F(Tones, EachEarsValuesGoToItsOwnSide) {
    auto t = tax();
    link::taxPanelSettings.panelInputSourceL = link::taxPanelSettings.panelInputSourceR = 1; // no hold
    link::taxPanelSettings.panelOutputDestinationL = 2;
    link::taxPanelSettings.panelOutputDestinationR = 3;
    // Right comes first here too: type 2 gives the right ear column 4, and type 1 gives the left
    // ear column 3.
    grids.currentCurveType = {2, 1}; // right Bone-HTL, left Air-UCL
    window.setLevel(PanelList::cmbAmpL, 40);
    window.setFrequency(FrequencyList::cmbFrequencyL, 1000);
    window.setLevel(PanelList::cmbAmpR, 55);
    window.setFrequency(FrequencyList::cmbFrequencyR, 2000);
    stimulus.stimBtnON_L();
    stimulus.stimBtnON_R();
    // The registers below are read once rather than polled, so the writes need time to arrive
    // first.
    settle(1);
    EXPECT_EQ((std::vector<uint16_t>{reg(t, 2), reg(t, 3), reg(t, 5)}), (std::vector<uint16_t>{1000, 4000, 2}));
    // The right channel's registers lie six above the left's: 2, 3 and 5 become 8, 9 and 11.
    // Different values on each side make a swap visible.
    EXPECT_EQ((std::vector<uint16_t>{reg(t, 8), reg(t, 9), reg(t, 11)}), (std::vector<uint16_t>{2000, 5500, 3}));
    const auto& L = graphicsObj.press.L;
    const auto& R = graphicsObj.press.R;
    EXPECT_EQ((std::vector<int>{L.stimFrequency, L.stimLevel, L.stimColumn}), (std::vector<int>{1000, 40, 3}));
    EXPECT_EQ((std::vector<int>{R.stimFrequency, R.stimLevel, R.stimColumn}), (std::vector<int>{2000, 55, 4}));
    EXPECT_EQ(window.status[graphics::CrvGrpL], " Stimulus ON: Freq: 1000 Hz. Amp: 40 dB.");
    EXPECT_EQ(window.status[graphics::CrvGrpR], " Stimulus ON: Frequency: 2000 Hz. Level: 55 dB.");
    EXPECT_TRUE(window.indicators[Indicator::TaxLeft]);
    EXPECT_TRUE(window.indicators[Indicator::TaxRight]);

    // The left's release leaves the right tone on.
    stimulus.stimBtnOFF_L();
    EXPECT_FALSE(channelOn(t, 1));
    EXPECT_TRUE(channelOn(t, 0));
    EXPECT_FALSE(window.indicators[Indicator::TaxLeft]);
    EXPECT_TRUE(window.indicators[Indicator::TaxRight]);
    EXPECT_EQ(stimulus.ear(0).stateText, "ON");
    EXPECT_EQ(graphicsObj.press.R.bStimulusEnded, 0);
    stimulus.stimBtnOFF_R(true);
    EXPECT_FALSE(channelOn(t, 0));
}

TEST_F(Tones, OnlyMinusOneLightsAnIndicatorAndTheEarSelectsTheVorpOne) {
    // Ear 1 selects the left shape, and 5, which is neither ear, falls to the right one.
    stimulus.showStimulusShapeEar(true, 5);
    stimulus.showStimulusShapeEar(true, 1);
    EXPECT_EQ(window.log, (std::vector<std::string>{"indicator stimShapeR_1 on", "indicator stimShapeL_1 on"}));
    window.log.clear();
    stimulus.flashPatientResponseShape();
    EXPECT_EQ(window.log, (std::vector<std::string>{"indicator stimShapePR on", "indicator stimShapePR off"}));
    // The log holds no times, so the length of the flash is checked through the last wait the
    // clock recorded.
    EXPECT_EQ(clock.waits().back(), (link::RecordingLinkClock::Wait{false, 100}));
}

} // namespace
} // namespace stimulustest
