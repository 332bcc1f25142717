// The VORP front panel's procedures against the recording view.
#include "panel_fixture.h"

#include "audiogram/data_grids.h"
#include "host/module_flags.h"

namespace listeningtest {
namespace {

using W = link::RecordingLinkClock::Wait;

// The match is on the whole entry, not a part of it, so an expected string must spell out control,
// verb and value exactly as the view records them.
bool contains(const Log& log, const std::string& entry) { return std::find(log.begin(), log.end(), entry) != log.end(); }

// Nothing is initialised in this fixture's own set-up, so a test can spoil the state or the
// pictures first and then call VORPInitializeFrontPanel itself.
class Initialize : public PanelTest {};

TEST_F(Initialize, StepsInOrderSwapAndAxisLabels) {
    panel.state.level = {45, 60}; // reset by the first step
    panel.VORPInitializeFrontPanel();
    // Comparing the whole struct shows that every field is back at its default, not just the two
    // levels spoiled above.
    EXPECT_EQ(panel.state, listening::VORPPanelState{});
    const Log& log = view.log;
    // This gives the index of the first matching entry. An entry that was never logged gets the
    // log's size, so a step missing on the left of EXPECT_LT fails the comparison instead of
    // slipping through.
    auto pos = [&](const std::string& e) { return std::find(log.begin(), log.end(), e) - log.begin(); };
    // Pictures, frames, knobs, outlines, the refresh, the axis labels, the swap.
    EXPECT_LT(pos("outputButtonImgR picture select_button1_disabled"), pos("outputButtonSelectImgR_0 picture SelectionButtonUnPressed2"));
    EXPECT_LT(pos("VorpBtnImage_6 picture button"), pos("outputFrameR visible 0"));
    EXPECT_LT(pos("inputFrameL height 1575"), pos("volumeKnobPic_0 ellipse"));
    // The outlined controls are logged as one single entry, so adding, removing or reordering a
    // name in that step means changing this string too.
    EXPECT_LT(pos("volumeKnobPic_2 ellipse"), pos("shape vorpAmpLabelR vorpAmpLabelL vorpFrequencyLabel crvGrpVORP_L crvGrpVORP_R "
                                                 "CrvGrpR CrvGrpL crvGrpRmq7 CrvGrpLmq7 crvGrpSpeech CrvGrid1 CrvGridHdr1 "
                                                 "CrvGrid2 CrvGridHdr2 Grid3 GridHdr3"));
    EXPECT_LT(pos("VorpBtnImage_1 picture button"), pos("vorpAmpListL Clear"));
    EXPECT_LT(pos("Label2_54 text 50"), pos("LblRmq7_15 left 9690"));
    // The labels must be placed before the swap. The last left label shows the spacing: 6534 + 210
    // = 6744, which is 2940 + 3804.
    EXPECT_LT(pos("LblLmq7_22 left 6534"), pos("crvGrpVORP_L left 2940"));
    EXPECT_FALSE(contains(log, "VorpBtnImage_7 picture button")); // the design's until pressed
    EXPECT_FALSE(contains(log, "VorpBtnImage_9 picture button"));
    // The left channel shows in the left half; the labels' centres 3804 / 7 apart.
    EXPECT_EQ(view.left("crvGrpVORP_L"), 2940);
    EXPECT_EQ(view.left("crvGrpVORP_R"), 9900);
    EXPECT_EQ(view.left("outputFrameL"), 2940);
    EXPECT_LT(view.left("vorpAmpListL"), view.left("vorpAmpListR"));
    for (int i = 15; i <= 22; ++i) {
        // Adding 210 to a label's left edge gives its centre: label 15 at 9690 is centred on 9900.
        // The tolerance of 0.5 allows for whole-number positions, since 3804 / 7 = 543.43 puts
        // label 16 at 10443.43.
        const int32_t centre = view.left("LblRmq7_" + std::to_string(i)) + 210;
        EXPECT_NEAR(centre, 9900 + (i - 15) * 3804.0 / 7.0, 0.5) << i;
    }
    EXPECT_EQ(view.controls["vorpFrequencyLabel"].text, "   1000 Hz");
    EXPECT_EQ(view.controls["vorpAmpLabelL"].text, "20");
    EXPECT_EQ(view.recordingList("vorpAmpListL").ListIndex(), 18); // 110 - 20 = 90, 18 steps
    EXPECT_TRUE(ui.messages().shown.empty());
}

TEST_F(Initialize, AMissingButtonPictureIsReportedAndThePanelStillOpens) {
    removePicture("button");
    panel.VORPInitializeFrontPanel();
    // The first report is the assignment's; the buttons' own displays report theirs after it.
    ASSERT_FALSE(ui.messages().shown.empty());
    // A find of the prefix that may start only at position 0 tests how the text begins, leaving
    // the rest of the message free. The next check keeps the number 53 out of it.
    EXPECT_EQ(ui.messages().shown[0].text.rfind("assignInitialVorpPics_Err:", 0), 0u);
    EXPECT_EQ(ui.messages().shown[0].text.find("53"), std::string::npos);
    EXPECT_TRUE(contains(view.log, "optionButtonSelectImg_3 picture SelectionButtonUnPressed2"));
    EXPECT_EQ(view.left("crvGrpVORP_L"), 2940); // set-up went on
    EXPECT_EQ(view.controls["vorpAmpLabelR"].text, "20");
}

TEST_F(Initialize, PicturesMissingOnceTheStartHasToldOfThemGoWithoutABox) {
    // The flag is global to the process, so it is put back to false before the checks, or tests
    // run later would start with reports suppressed.
    host::moduleFlags.missingPicturesTold = true;
    // Both the folder and what the pictures object holds are emptied, so that a picture loaded
    // before cannot answer for a missing one.
    std::filesystem::remove_all(std::filesystem::path(host::picturesPath) / "VORP");
    pictures.clear();
    panel.VORPInitializeFrontPanel();
    // These three calls go through the pulse and boost buttons' own picture loading, which must
    // stay as quiet as the set-up did.
    panel.state.pulsed = -1;
    panel.VORPUpdatePulseButton();
    panel.VORPToggleBoost(5);
    host::moduleFlags.missingPicturesTold = false;
    EXPECT_TRUE(ui.messages().shown.empty());
    // Every control keeps what it had; the set-up went on to the end.
    for (const auto& entry : view.log) EXPECT_EQ(entry.find(" picture "), std::string::npos) << entry;
    EXPECT_EQ(view.left("crvGrpVORP_L"), 2940);
    EXPECT_EQ(view.controls["vorpAmpLabelR"].text, "20");
}

// Tests built on this fixture begin with an initialised panel, an empty log and no messages, so
// whatever they find there comes from their own calls.
class Update : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        panel.VORPInitializeFrontPanel();
        ui.messages().shown.clear();
        view.log.clear();
        // An update called with true compares state with shown and draws the differences. Making
        // them equal here means a test's first change is the sole difference found.
        panel.shown = panel.state;
    }
};

TEST_F(Update, EachFieldTouchesOnlyItsControls) {
    using S = listening::VORPPanelState;
    // Index 0 of a two-channel field is the right side and index 1 the left, as the control names
    // ending in R and L show. A flag is -1 when on; the aided case is inverted, because unaided at
    // 0 is what shows the button pressed.
    struct Case {
        const char* name;
        std::function<void(S&)> change;
        Log expected;
    };
    // The list indices count down from 110 dB: 45 dB at a step of 5 is (110 - 45) / 5 = 13, and
    // the default 20 dB at a step of 2 is (110 - 20) / 2 = 45. A new step changes the index of an
    // unchanged level, which is why both lists are refilled and selected again.
    const Case cases[] = {
        {"frequency", [](S& s) { s.frequency = 2000; },
         {"vorpFrequencyList ListIndex 6", "vorpFrequencyList DisplayFrom 6", "vorpFrequencyList Refresh",
          "vorpFrequencyLabel text    2000 Hz"}},
        {"left level", [](S& s) { s.level[1] = 45; },
         {"vorpAmpListL ListIndex 13", "vorpAmpListL DisplayFrom 13", "vorpAmpListL Refresh", "vorpAmpLabelL text 45"}},
        {"right input", [](S& s) { s.inputSource[0] = 7; }, {"inputButtonLabelR text NBN"}},
        {"left output", [](S& s) { s.outputDestination[1] = 4; }, {"outputButtonLabelL text Right Channel"}},
        {"pulse", [](S& s) { s.pulsed = -1; }, {"VorpBtnImage_2 picture buttonPressed"}},
        {"warble", [](S& s) { s.warble = -1; }, {"VorpBtnImage_4 picture buttonPressed"}},
        {"tracking", [](S& s) { s.tracking = -1; }, {"VorpBtnImage_6 picture buttonPressed"}},
        {"interlock", [](S& s) { s.interlock = -1; }, {"VorpBtnImage_0 picture buttonPressed"}},
        {"aided", [](S& s) { s.unaided = 0; }, {"VorpBtnImage_7 picture buttonPressed"}},
        {"test type", [](S& s) { s.testType = 3; }, {"testTypeButtonLabel text SRT"}},
        {"talk forward", [](S& s) { s.talkForward = -1; }, {"VorpBtnImage_3 picture buttonPressed"}},
        {"talkback", [](S& s) { s.talkbackVolume = 90; }, {"volumeKnobPic_0 top 7260", "Label2_50 text 90"}},
        {"increment", [](S& s) { s.dBIncrement = 2; },
         {"vorpdBIncrementLabel text 2", "vorpAmpListL Clear", "vorpAmpListL ListIndex 45", "vorpAmpListR Clear",
          "vorpAmpListR ListIndex 45"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies go back to the defaults for each case, otherwise the field changed by the
        // case before would count as a second difference.
        panel.state = panel.shown = listening::VORPPanelState{};
        c.change(panel.state);
        view.log.clear();
        panel.VORPUpdateFrontPanel(true);
        EXPECT_EQ(view.changes(), c.expected);
    }
    // With the last change taken back the two copies agree, and an update for differences must
    // then not touch a single control.
    panel.state = panel.shown;
    view.log.clear();
    panel.VORPUpdateFrontPanel(true);
    EXPECT_TRUE(view.log.empty());
    EXPECT_TRUE(ui.messages().shown.empty());
}

TEST_F(Update, AFullRefreshDrawsAllButMovesNothing) {
    // With false, controls are drawn even though state and shown agree here. The halves must still
    // not be swapped, so no entry may set a left position.
    panel.VORPUpdateFrontPanel(false);
    const Log changes = view.changes();
    for (const char* e : {"VorpBtnImage_1 picture button", "VorpBtnImage_5 picture button", "volumeKnobPic_2 top 8260",
                          "testTypeButtonLabel text HTL", "outputButtonLabelR text Phone", "vorpAmpLabelR text 20"})
        EXPECT_TRUE(contains(changes, e)) << e;
    for (const auto& l : changes) EXPECT_EQ(l.find(" left "), std::string::npos) << l;
}

TEST_F(Update, ReverseSwapsOnceIncrementZeroKeepsTheLastAndBoostRefillsTheLists) {
    // The swap is driven by a difference between state and shown. Once shown has caught up, a
    // second pass must leave the left group at 9900 and not move it back to 2940.
    panel.state.outputReverse = -1;
    panel.VORPUpdateFrontPanel(true);
    EXPECT_EQ(view.left("crvGrpVORP_L"), 9900);
    panel.shown = panel.state; // the next pass reads the same
    panel.VORPUpdateFrontPanel(true);
    EXPECT_EQ(view.left("crvGrpVORP_L"), 9900);

    // A step of 0 in the state means that none was given. The shown step is then kept if it is a
    // usable one, as 2 and 5 are; a shown 7 is not, and becomes 5.
    struct Inc {
        int16_t shown, after;
    };
    for (const Inc c : {Inc{2, 2}, Inc{5, 5}, Inc{7, 5}}) {
        panel.shown.dBIncrement = c.shown;
        panel.state.dBIncrement = 0;
        panel.VORPUpdateFrontPanel(true);
        EXPECT_EQ(panel.state.dBIncrement, c.after) << c.shown;
        // Carrying the result over leaves the step as the sole difference in the next round.
        panel.shown = panel.state;
    }

    // The instrument's boost raises the lists' top: 65 dB is selected, not 55.
    panel.state.dBIncrement = 5;
    // The explicit fill gives the lists their unboosted form, 110 down to -10 dB in steps of 5,
    // before boost is switched on.
    panel.VORPFillLevelLists();
    panel.shown = panel.state;
    panel.state.boost = -1;
    panel.state.level[1] = 65;
    // The refill has to come before the selection. With boost the list starts at 120, so 65 dB is
    // item (120 - 65) / 5 = 11; in the old list starting at 110, item 11 would read 55 dB.
    panel.VORPUpdateFrontPanel(true);
    auto& left = view.recordingList("vorpAmpListL");
    // From 120 down to -10 dB in steps of 5 there are 130 / 5 + 1 = 27 items.
    EXPECT_EQ(left.ListCount(), 27);
    EXPECT_EQ(left.List(left.ListIndex()), "   +65 dB");
    // Boost has a pressed picture of its own, and the name is compared letter by letter.
    EXPECT_EQ(view.controls["VorpBtnImage_5"].picture, "buttonPressedAttentiton");
}

class Buttons : public Update {};

TEST_F(Buttons, FunctionButtonsAsTheTableHasThem) {
    host::audiometerSettings.updateAudiometerControlsOnChange = false;
    struct Case {
        int32_t index;
        std::string picture;
        std::function<bool(const listening::VORPPanelState&)> changed;
    };
    const Case cases[] = {
        {0, "buttonPressed", [](auto& s) { return s.interlock == -1; }},
        {1, "buttonPressed", [](auto& s) { return s.outputReverse == -1; }},
        {2, "buttonPressed", [](auto& s) { return s.pulsed == -1; }},
        {3, "buttonPressed", [](auto& s) { return s.talkForward == -1; }},
        {4, "buttonPressed", [](auto& s) { return s.warble == -1; }},
        {5, "buttonPressedAttentiton", [](auto& s) { return s.boost == -1; }},
        {6, "buttonPressed", [](auto& s) { return s.tracking == -1; }},
        {7, "buttonPressed", [](auto& s) { return s.unaided == 0; }},
        {9, "buttonPressed", [](auto& s) { return s.dBIncrement == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Each press starts from the defaults, so the toggles go on. Button 7 goes the other way,
        // from unaided -1 to 0, and button 9 steps from 5 to 1.
        panel.state = listening::VORPPanelState{};
        panel.VORPButtonMouseDown(c.index);
        EXPECT_TRUE(c.changed(panel.state));
        EXPECT_EQ(view.controls["VorpBtnImage_" + std::to_string(c.index)].picture, c.picture);
    }
    // The swap made by button 1 is still visible after the later cases, because assigning
    // panel.state directly does not redraw or move anything.
    EXPECT_EQ(view.left("crvGrpVORP_L"), 9900); // Output Reverse swapped
    EXPECT_EQ(view.recordingList("vorpAmpListL").ListCount(), 121); // the dB step refilled
    view.log.clear();
    panel.state = listening::VORPPanelState{};
    // Index 8 has no function: the press must change neither the state nor a control.
    panel.VORPButtonMouseDown(8);
    EXPECT_EQ(panel.state, listening::VORPPanelState{});
    EXPECT_TRUE(view.log.empty());

    // dB four times from 5; Aided twice from 1; Talk Forward released.
    std::vector<int16_t> steps;
    for (int i = 0; i < 4; ++i) {
        panel.VORPButtonMouseDown(9);
        steps.push_back(panel.state.dBIncrement);
    }
    EXPECT_EQ(steps, (std::vector<int16_t>{1, 2, 5, 1}));
    EXPECT_EQ(view.controls["vorpdBIncrementLabel"].text, "1");
    panel.VORPButtonMouseDown(7);
    EXPECT_EQ(panel.state.unaided, 0);
    // The second press brings unaided back to -1 with the released picture, and a separate update
    // of the button must agree with what the press drew.
    panel.VORPButtonMouseDown(7);
    EXPECT_EQ(panel.state.unaided, -1);
    EXPECT_EQ(view.controls["VorpBtnImage_7"].picture, "button");
    panel.VORPUpdateAidedButton();
    EXPECT_EQ(view.controls["VorpBtnImage_7"].picture, "button");
    panel.VORPButtonMouseDown(3);
    // Letting go restores the released picture but does not clear the flag: talkForward stays at
    // -1 after the button is up.
    panel.VORPButtonMouseUp(3);
    EXPECT_EQ(view.controls["VorpBtnImage_3"].picture, "button");
    EXPECT_EQ(panel.state.talkForward, -1);
}

TEST_F(Buttons, SelectorStepsLeftOfItsThreeQuartersAndAnimatesItsFrame) {
    const double width = view.width("outputButtonImgL");
    // A press left of three quarters of the width steps the selection, here from 1 to 2. It
    // changes the picture until the release and starts no animation, so the clock has recorded no
    // waits.
    panel.VORPOutputButtonMouseDown(1, width * 0.74);
    EXPECT_EQ(panel.state.outputDestination[1], 2);
    EXPECT_EQ(view.controls["outputButtonImgL"].picture, "select_button_pressed1");
    panel.VORPOutputButtonMouseUp(1);
    EXPECT_EQ(view.controls["outputButtonImgL"].picture, "select_button1_disabled");
    EXPECT_TRUE(clock.waits().empty());

    view.log.clear();
    // Exactly 0.75 already belongs to the frame's side, so the selection stays at 2. The frame
    // opens in six steps of 518 up to 3108, and becomes visible only after the first height is
    // set, so it does not appear at a stale size.
    panel.VORPOutputButtonMouseDown(1, width * 0.75);
    EXPECT_EQ(panel.state.outputDestination[1], 2);
    EXPECT_EQ(of("outputFrameL"), (Log{"height 518", "redraw", "visible 1", "height 1036", "redraw", "height 1554", "redraw",
                                       "height 2072", "redraw", "height 2590", "redraw", "height 3108", "redraw"}));
    // There is one wait of 20 per animation step, six in all.
    EXPECT_EQ(clock.waits(), std::vector<W>(6, W{false, 20}));
    view.log.clear();
    // The opening's waits are dropped so that the count below covers the closing alone.
    clock.clearWaits();
    // The same area closes a frame that is open. It is hidden last, after its height has reached
    // 0.
    panel.VORPOutputButtonMouseDown(1, width);
    EXPECT_EQ(of("outputFrameL"), (Log{"height 2587", "redraw", "height 2072", "redraw", "height 1554", "redraw",
                                       "height 1036", "redraw", "height 518", "redraw", "height 0", "redraw", "visible 0"}));
    EXPECT_EQ(clock.waits().size(), 6u);

    // The caption stands for a press at half the width: it always steps.
    panel.VORPInputButtonMouseDown(0, view.width("inputButtonImgR") / 2.0);
    EXPECT_EQ(panel.state.inputSource[0], 7);
    EXPECT_FALSE(view.frameVisible("inputFrameR"));
}

TEST_F(Buttons, StepsAndChoices) {
    std::vector<int32_t> outputs, inputs, options;
    for (int i = 0; i < 6; ++i) {
        panel.VORPIncrementOutputSelectedButton(1);
        outputs.push_back(panel.state.outputDestination[1]);
    }
    // Stepping follows its own order of codes, 1, 2, 3, 6, 5, 4 and round again. It is not the
    // order of the frame's choices, where index 3 stores 5 and index 4 stores 6.
    EXPECT_EQ(outputs, (std::vector<int32_t>{2, 3, 6, 5, 4, 1}));
    panel.state.outputDestination[1] = 5;
    panel.VORPIncrementOutputSelectedButton(1);
    // From 5 the next code is 4, which on the left side is captioned with the opposite channel.
    EXPECT_EQ(view.controls["outputButtonLabelL"].text, "Right Channel");
    for (int i = 0; i < 3; ++i) {
        panel.VORPIncrementInputSelectedButton(0);
        inputs.push_back(panel.state.inputSource[0]);
    }
    EXPECT_EQ(inputs, (std::vector<int32_t>{7, 5, 0}));
    for (int i = 0; i < 4; ++i) {
        panel.VORPIncrementOptionSelectedButton();
        options.push_back(panel.state.testOption);
    }
    EXPECT_EQ(options, (std::vector<int32_t>{5, 6, 7, 0}));

    struct Choice {
        int32_t index, output, input, option;
    };
    // An index without a choice falls back to the default instead of keeping the last value: index
    // 7 takes the output from 4 back to 1, and index 5 takes the option from 7 back to 0.
    for (const Choice c : {Choice{0, 1, 0, 0}, Choice{3, 5, 0, 7}, Choice{5, 4, 0, 0}, Choice{7, 1, 0, 0}}) {
        panel.VORPOutputChoiceMouseUp(c.index, 0);
        panel.VORPInputChoiceMouseUp(c.index, 0);
        panel.VORPOptionChoiceMouseUp(c.index);
        EXPECT_EQ(panel.state.outputDestination[0], c.output) << c.index;
        EXPECT_EQ(panel.state.inputSource[0], c.input) << c.index;
        EXPECT_EQ(panel.state.testOption, c.option) << c.index;
    }
    panel.VORPInputChoiceMouseUp(1, 1);
    EXPECT_EQ(panel.state.inputSource[1], 7);
    panel.VORPInputChoiceMouseUp(2, 1);
    EXPECT_EQ(panel.state.inputSource[1], 5);
    panel.VORPOptionChoiceMouseUp(2);
    EXPECT_EQ(panel.state.testOption, 6);

    // "Line" in the left frame: stored, captioned, the frame shut; the picture back at rest.
    panel.VORPOutputChoiceMouseDown(4, 1);
    EXPECT_EQ(view.controls["outputButtonSelectImgL_4"].picture, "SelectionButtonPressed");
    view.log.clear();
    panel.VORPOutputChoiceMouseUp(4, 1);
    EXPECT_EQ(panel.state.outputDestination[1], 6);
    EXPECT_EQ(view.controls["outputButtonLabelL"].text, "Line");
    EXPECT_EQ(view.controls["outputButtonSelectImgL_4"].picture, "SelectionButtonUnPressed2");
    EXPECT_EQ(of("outputFrameL").back(), "visible 0");
}

class Lists : public Update {};

TEST_F(Lists, FillsAndSelections) {
    auto& freq = view.recordingList("vorpFrequencyList");
    EXPECT_EQ(freq.ListCount(), 12);
    EXPECT_EQ(freq.List(4), "   1000 Hz");
    // The frequency in Hz is held as a number beside the padded text, so it can be read without
    // parsing the item.
    EXPECT_EQ(freq.ItemData(11), 12000);
    struct Fill {
        int16_t increment, boost, count;
    };
    auto& left = view.recordingList("vorpAmpListL");
    // The count is (top + 10) / step + 1, with a top of 110, or 120 with boost. A step of 2 gives
    // 120 / 2 + 1 = 61 items without boost and 130 / 2 + 1 = 66 with it.
    for (const Fill f : {Fill{5, 0, 25}, Fill{5, -1, 27}, Fill{2, 0, 61}, Fill{2, -1, 66}, Fill{1, 0, 121}, Fill{1, -1, 131}}) {
        panel.state.dBIncrement = f.increment;
        panel.state.boost = f.boost;
        panel.VORPFillLevelList(1);
        EXPECT_EQ(left.ListCount(), f.count) << f.increment << " " << f.boost;
    }
    panel.state.boost = 0;
    panel.state.dBIncrement = 5;
    panel.VORPFillLevelList(1);
    const auto texts = left.texts();
    EXPECT_EQ(texts.front(), "   +110 dB");
    // Item 22 is 110 - 22 * 5 = 0, and zero is written without a sign while positive levels carry
    // a plus.
    EXPECT_EQ(texts[22], "   0 dB");
    EXPECT_EQ(texts.back(), "   -10 dB");
    panel.state.dBIncrement = 2;
    panel.state.level[1] = 20;
    panel.VORPFillLevelList(1);
    EXPECT_EQ(left.ListIndex(), 45);
    panel.state.dBIncrement = 0;
    panel.VORPFillLevelList(1);
    // Filling the list with a step of 0 uses 5 and also writes the 5 back into the state.
    EXPECT_EQ(panel.state.dBIncrement, 5);

    // 120 dB without boost selects nothing, and the readout still shows it.
    panel.state.level[1] = 120;
    panel.VORPUpdateLevelDisplay(1);
    EXPECT_EQ(left.ListIndex(), -1);
    EXPECT_EQ(view.controls["vorpAmpLabelL"].text, "120");
    // An increment below 1 counts as 5 in the display too.
    panel.state.level[1] = 100;
    panel.state.dBIncrement = 0;
    panel.VORPUpdateLevelDisplay(1);
    // With 5 standing in for the step, 100 dB is item (110 - 100) / 5 = 2.
    EXPECT_EQ(left.ListIndex(), 2);
}

TEST_F(Lists, FrequencyAndLevelSettersAndTheSixteenKilohertzReading) {
    panel.state.frequency = 2000;
    panel.VORPUpdateFrequencyDisplay();
    view.log.clear();
    panel.state.frequency = 16000;
    panel.VORPUpdateFrequencyDisplay();
    // 16000 Hz has no item in the list, so the display is left alone and the label goes on showing
    // the last frequency drawn.
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(view.controls["vorpFrequencyLabel"].text, "   2000 Hz");

    panel.setVORPPanelFrequency(16000);
    EXPECT_EQ(panel.state.frequency, 16000);
    // 124 is below the lowest list entry, 125 Hz. The setter ignores it and keeps the current
    // frequency.
    panel.setVORPPanelFrequency(124);
    EXPECT_EQ(panel.state.frequency, 16000);
    // The upper limit depends on boost: 115 dB is refused without it and accepted with it. A
    // refused level, like -11 below the bottom of -10, leaves the old one in place.
    panel.setVORPPanelLevel(1, 115);
    EXPECT_EQ(panel.state.level[1], 20);
    panel.state.boost = -1;
    panel.setVORPPanelLevel(1, 115);
    EXPECT_EQ(panel.state.level[1], 115);
    panel.setVORPPanelLevel(0, -11);
    EXPECT_EQ(panel.state.level[0], 20);
}

TEST_F(Lists, VolumeKnobs) {
    struct Case {
        int16_t volume;
        std::optional<int32_t> top;
    };
    // Bar 7380 to 8380, 25 twips a unit; the knob 240 high.
    for (const Case c : {Case{50, 8380 - 120}, Case{90, 8380 - 1000 - 120}, Case{49, std::nullopt}, Case{91, std::nullopt}}) {
        view.log.clear();
        panel.state.stereoMonitorVolume = c.volume;
        panel.VORPUpdateVolumeKnob(2);
        if (c.top) {
            EXPECT_EQ(of("volumeKnobPic_2"), (Log{"top " + std::to_string(*c.top), "redraw"})) << c.volume;
            EXPECT_EQ(of("Label2_54"), (Log{"text " + std::to_string(c.volume), "redraw"}));
        } else {
            EXPECT_TRUE(view.log.empty()) << c.volume;
        }
    }
    view.log.clear();
    // The readout can be written without the knob moving: the log holds the label's text and
    // redraw and nothing for the knob.
    panel.VORPUpdateVolumeReadouts(0, false);
    EXPECT_EQ(view.log, (Log{"Label2_50 text 50", "Label2_50 redraw"}));
}

TEST_F(Lists, WheelAtTheEndsAndTheInterlockCopy) {
    auto& left = view.recordingList("vorpAmpListL");
    auto& right = view.recordingList("vorpAmpListR");
    // Turning the wheel at either end keeps the index in place, yet the level is still taken from
    // the selected item, so the state ends up at -10 and then at 110.
    left.setListIndex(left.ListCount() - 1);
    panel.vorpAmpListWheel(1, 0);
    EXPECT_EQ(left.ListIndex(), 24);
    EXPECT_EQ(panel.state.level[1], -10);
    left.setListIndex(0);
    panel.vorpAmpListWheel(1, 1);
    EXPECT_EQ(left.ListIndex(), 0);
    EXPECT_EQ(panel.state.level[1], 110);
    // After the wheel or a click the readout copies the item's text, padding and unit included,
    // whereas VORPUpdateLevelDisplay writes the bare number.
    EXPECT_EQ(view.controls["vorpAmpLabelL"].text, "   +110 dB");

    panel.state.interlock = -1;
    left.setListIndex(7);
    // With the interlock on, the right list and readout follow the left, index 7 being 110 - 7 * 5
    // = 75 dB. The copy stops at the display.
    panel.vorpAmpListClick(1);
    EXPECT_EQ(right.ListIndex(), 7);
    EXPECT_EQ(view.controls["vorpAmpLabelR"].text, "   +75 dB");
    EXPECT_EQ(panel.state.level[1], 75);
    EXPECT_EQ(panel.state.level[0], 20); // the other channel's level is not set

    auto& freq = view.recordingList("vorpFrequencyList");
    // A click with nothing selected must not disturb the frequency, which stays at its default of
    // 1000.
    freq.setListIndex(-1);
    panel.vorpFrequencyListClick();
    EXPECT_EQ(panel.state.frequency, 1000);
    panel.vorpFrequencyListWheel(0); // from none, wheel up takes the first
    EXPECT_EQ(panel.state.frequency, 125);
}

TEST_F(Lists, CurveTypesFollowTheOutputsIntoTheGrids) {
    zam::audiogram::AudiogramDataGrids grids;
    panel.attach(&view, &grids, &pictures);
    // The block starts as 26 zeros, indices 0 to 25, and the last of them is the one set further
    // down. Here each side's output register decides the curve type stored for that side in the
    // grids.
    link::VORPRegisterBlock block(26, 0);
    block[5] = 2;  // left: Bone
    block[11] = 3; // right: Speaker, unaided
    grids.currentCurveType = {0, 0};
    panel.setVORPAudControlPanelRegisters(block);
    EXPECT_EQ(grids.currentCurveType, (std::array<int16_t, 2>{4, 2}));
    // After the decode, shown still holds the outputs from before it, so the following update can
    // tell what has changed.
    EXPECT_EQ(panel.shown.outputDestination, (std::array<int32_t, 2>{1, 1}));
    panel.state.testOption = 6;
    block[25] = 1; // UCL
    block[11] = 1;
    panel.setVORPAudControlPanelRegisters(block);
    EXPECT_EQ(grids.currentCurveType[0], 1);
    // The decode leaves the test option alone: the 6 set by hand survives the second block.
    EXPECT_EQ(panel.state.testOption, 6);
}

TEST_F(Lists, TrapTextsWithoutTheNumber) {
    // A picture that cannot be read fails the procedures that load one.
    removePicture("buttonPressed");
    struct Case {
        std::function<void()> run;
        const char* text;
    };
    // The first three procedures each load the missing pressed picture when called directly, and
    // each must report under its own name.
    const Case cases[] = {
        {[&] { panel.state.warble = -1, panel.VORPUpdateFMWarbleButton(); }, "VORPUpdateFMWarbleButton_ERR"},
        {[&] { panel.state.pulsed = -1, panel.VORPUpdatePulseButton(); }, "VORPUpdatePulseButton_ERR"},
        {[&] { panel.state.interlock = -1, panel.VORPUpdateInterlockButton(); }, "VORPUpdateInterlockButton_ERR"},
        {[&] {
             // Pulse is made to differ towards its released picture, which can still be read, and
             // tracking towards the missing pressed one. The failure met in this pass is therefore
             // the tracking button's, and it must raise no message.
             panel.shown = panel.state;
             panel.state.pulsed = 0;
             panel.shown.pulsed = -1;
             panel.state.tracking = -1;
             panel.VORPUpdateFrontPanel(true);
         },
         nullptr}, // the Tracking button ends quietly
    };
    for (const auto& c : cases) {
        ui.messages().shown.clear();
        c.run();
        if (!c.text) {
            EXPECT_TRUE(ui.messages().shown.empty());
            continue;
        }
        // ASSERT stops the test here if the count is wrong, because the next lines read element 0.
        ASSERT_EQ(ui.messages().shown.size(), 1u) << c.text;
        EXPECT_EQ(ui.messages().shown[0].text.rfind(c.text, 0), 0u);
        EXPECT_EQ(ui.messages().shown[0].text.find("53"), std::string::npos);
    }
    // A short block fails the decode with its own text.
    ui.messages().shown.clear();
    // Five values end at index 4, so the output register at index 5 used in the test above is
    // already out of reach.
    link::VORPRegisterBlock shortBlock(5, 0);
    panel.setVORPAudControlPanelRegisters(shortBlock);
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text.rfind("setVORPAudControlPanelRegisters_ERROR: ", 0), 0u);
}

} // namespace
} // namespace listeningtest
