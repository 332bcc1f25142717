// The listening control over the simulator: START's refusals and its instrument steps, the
// states of the window while listening, scripted hearing tests on the TAX and the VORP, and a
// link pulled mid-pass.
#include "listening_fixture.h"

#include "runtime/error.h"

namespace listeningtest {
namespace {

const char* kIdleText = "(Press 'Listen' button  from the toolbar menu to start monitoring the KORVA Audiometer.)";

TEST_F(ListeningTest, StartRefusesAMissingPortAndInstrumentsOtherThanTheAudiometers) {
    struct Case {
        std::optional<sim::Model> model;
        const char* box;
        const char* status;
    };
    const Case cases[] = {
        {std::nullopt, "KORVA comunication port not open.. Please check your KORVA connection.",
         "Initializing RS232 connection"},
        {sim::Model::Tax108,
         ". Please check your KORVA Audiometer communication and make sure you are connected to a valid KORVA Audiometer.",
         "Press 'Listen' from the toolbar menu to start monitoring the KORVA Audiometer."},
        {sim::Model::Mq7,
         ". Please check your KORVA Audiometer communication and make sure you are connected to a valid KORVA Audiometer.",
         "Press 'Listen' from the toolbar menu to start monitoring the KORVA Audiometer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        link::callClosePort(1); // the port stays open after listening
        if (c.model) instrument(*c.model);
        ui.messages().shown.clear();
        makeControl().setListeningState(true);
        EXPECT_TRUE(window.pressed);
        EXPECT_TRUE(control->bListeningToAudiometer());
        EXPECT_TRUE(host::moduleFlags.listeningLoopActive.load()); // starting counts as listening
        ASSERT_TRUE(untilIdle());
        EXPECT_EQ(shownTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(ui.messages().shown.at(0).caption, host::kApplicationTitle);
        EXPECT_EQ(label.caption, c.status);
        expectIdle();
        EXPECT_EQ(grids.getModifiedFlag(), 0);
    }
}

TEST_F(ListeningTest, AFailureInStartIsReported) {
    instrument(sim::Model::Tax100);
    makeControl().startHook = [] { zam::runtime::raise(6, "Overflow"); };
    control->setListeningState(true);
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"ListenToAudiometerSTART_ERR: Overflow"});
    expectIdle();
}

class ListeningStart : public ListeningTest, public ::testing::WithParamInterface<sim::Model> {};

TEST_P(ListeningStart, TheAudiometersStartTheirLoopOnTheirTab) {
    const bool vorp = GetParam() == sim::Model::Vorp;
    instrument(GetParam());
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilRequests(vorp ? 0x1001 : 0x1006, 6));
    EXPECT_EQ(window.tab, vorp ? 6 : 0);
    EXPECT_TRUE(window.animation);
    EXPECT_EQ(window.animationResets, 1);
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    EXPECT_TRUE(host::moduleFlags.listeningLoopActive.load());
    const auto c = codes();
    const auto at = [&](uint16_t code) { return std::find(c.begin(), c.end(), code) - c.begin(); };
    // The release (read, write back), then, on the TAX, 0x1020 and 0x101F before the first pass.
    if (!vorp) {
        EXPECT_LT(at(0x1002), at(0x1020));
        EXPECT_LT(at(0x1020), at(0x101F));
        EXPECT_LT(at(0x101F), at(0x1007));
        EXPECT_LT(at(0x1007), at(0x1006));
    }
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x1020), vorp ? 0 : 1);

    control->setListeningState(false); // stopping: unpressed at once, the pass ends first
    EXPECT_FALSE(window.pressed);
    EXPECT_EQ(label.caption, kIdleText);
    EXPECT_TRUE(host::moduleFlags.listeningLoopActive.load());
    ASSERT_TRUE(untilIdle());
    expectIdle();
    EXPECT_EQ(window.animationResets, 2);
    EXPECT_TRUE(shownTexts().empty());
}

TEST_P(ListeningStart, AStopBeforeTheStartIsShownKeepsTheStopsText) {
    const bool vorp = GetParam() == sim::Model::Vorp;
    instrument(GetParam());
    makeControl().setListeningState(true);
    // Stopped before the window's thread has run anything the start and its first pass handed
    // over: their status texts come after the stop's.
    control->setListeningState(false);
    ASSERT_TRUE(untilIdle());
    expectIdle();
    EXPECT_GE(count(vorp ? 0x1001 : 0x1006), 1u); // the first pass ran
    EXPECT_EQ(label.caption,
              vorp ? "Press 'Listen' button on the toolbar to start monitoring the Korva Audiometer" : kIdleText);
    EXPECT_EQ(label.colour, 0u);
    EXPECT_TRUE(shownTexts().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, ListeningStart, ::testing::Values(sim::Model::Tax100, sim::Model::Tax102, sim::Model::Vorp),
                         [](const auto& info) { return std::string(sim::modelName(info.param)); });

TEST_F(ListeningTest, AStopAndAStartWithinOnePassKeepOneLoop) {
    instrument(sim::Model::Tax100);
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilRequests(0x1006, 2));
    simulator().closeGate(0x1006);
    ASSERT_TRUE(window.queue.drainUntil([&] { return simulator().waitAtGate(0x1006, 0ms); }));
    control->setListeningState(false);
    control->setListeningState(true);
    simulator().openGate(0x1006);
    const size_t before = count(0x1006);
    ASSERT_TRUE(untilRequests(0x1006, before + 3)); // the same loop goes on
    EXPECT_EQ(count(0x1020), 1u);
    EXPECT_TRUE(window.pressed);
    control->setListeningState(false);
    ASSERT_TRUE(untilIdle());
    expectIdle();
}

// A right Phone tone at 1000 Hz with no response, then with one; a late response at 4000 Hz;
// left Bone masked by right narrow-band noise; left Speaker (unaided); a left tone off the
// audiogram. Each line fires after the module's next state request.
constexpr const char* kTaxTest = R"(
set 8 1000 4000 0 1
set 0 0x0100
bits 0 0x0020
set 0 0
set 8 4000 3500 0 1
set 0 0x0100
set 0 0
set 0 0x0020
set 0 0
set 2 2000 3000 0 2
set 8 2000 6000 7 1
set 0 0x0121
set 0 0
set 2 500 5000 0 3
set 0 0x0021
set 0 0
set 2 10000 4000 0 1
set 0 0x0021
set 0 0
)";

class ScriptedTax : public ListeningTest, public ::testing::WithParamInterface<sim::Model> {};

TEST_P(ScriptedTax, AHearingTestFillsTheGrids) {
    host::audiometerSettings.patientRspSwitch = true;
    auto tax = instrument<sim::TaxAudiometer>(GetParam());
    auto script = sim::Script::play(simulator(), tax, sim::Script::parse(kTaxTest));
    // The right 1000 Hz cell as it changes.
    struct History : zam::audiogram::FlexGridListener {
        std::vector<std::string> texts;
        void changed(const zam::audiogram::FlexGridModel& g) override {
            if (texts.empty() || texts.back() != g.TextMatrix(4, 1)) texts.push_back(g.TextMatrix(4, 1));
        }
    } history;
    grids.CrvGrid2.addListener(&history);
    makeControl().setListeningState(true);
    ASSERT_TRUE(window.queue.drainUntil([&] { return script->finished(); }));
    ASSERT_TRUE(untilRequests(0x1006, count(0x1006) + 2));
    control->setListeningState(false);
    ASSERT_TRUE(untilIdle());
    grids.CrvGrid2.removeListener(&history);

    EXPECT_EQ(history.texts, (std::vector<std::string>{"*40", "40"}));
    EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:6:4=30", "CrvGrid1:6:5=60", "CrvGrid2:4:1=40",
                                                       "CrvGrid2:8:1=35", "Grid3:2:5=50"}));
    EXPECT_EQ(grids.currentCurveType[0], 0);
    EXPECT_EQ(grids.currentCurveType[1], 4);
    EXPECT_NE(std::find(redraws.begin(), redraws.end(), "tax 0"), redraws.end());
    EXPECT_NE(std::find(redraws.begin(), redraws.end(), "tax 1"), redraws.end());
    EXPECT_NE(std::find(window.calls.begin(), window.calls.end(), "marker 1 4"), window.calls.end());
    EXPECT_GT(window.flashes, 0);
    EXPECT_TRUE(shownTexts().empty());
    expectIdle();
}

INSTANTIATE_TEST_SUITE_P(Models, ScriptedTax, ::testing::Values(sim::Model::Tax100, sim::Model::Tax102),
                         [](const auto& info) { return std::string(sim::modelName(info.param)); });

TEST_F(ListeningTest, EarsLandInTheirOwnGridsAndSwappedTheyLandSwapped) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        link::callClosePort(1);
        auto tax = instrument<sim::TaxAudiometer>(sim::Model::Tax100);
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
            for (int r = 0; r < g->Rows(); ++r)
                for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, "");
        const int16_t leftOut = swapped ? 2 : 1, rightOut = swapped ? 1 : 2;
        const uint16_t leftHz = swapped ? 2000 : 1000, rightHz = swapped ? 1000 : 2000;
        const uint16_t leftDb = swapped ? 5500 : 4000, rightDb = swapped ? 4000 : 5500;
        tax->registers().setWords(std::vector<uint16_t>{0, 0, leftHz, leftDb, 0, uint16_t(leftOut), 0, 0, rightHz,
                                                        rightDb, 0, uint16_t(rightOut), 0, 0});
        // Both tones on once listening has released the audiometer to its own panel.
        sim::Script::play(simulator(), tax, sim::Script::parse("set 0 0x0101\n"));
        makeControl().setListeningState(true);
        ASSERT_TRUE(untilRequests(0x1006, 3));
        control->setListeningState(false);
        ASSERT_TRUE(untilIdle());
        if (!swapped)
            EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:4:1=40", "CrvGrid2:6:4=55"}));
        else
            EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:6:4=55", "CrvGrid2:4:1=40"}));
    }
}

TEST_F(ListeningTest, VorpEarsLandInTheirOwnGridsAndSwappedTheyLandSwapped) {
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        link::callClosePort(1);
        auto vorp = instrument<sim::VorpAudiometer>(sim::Model::Vorp);
        for (auto* g : {&grids.CrvGrid1, &grids.CrvGrid2, &grids.Grid3})
            for (int r = 0; r < g->Rows(); ++r)
                for (int c = 1; c < g->Cols(); ++c) g->setTextMatrix(r, c, "");
        const uint16_t leftOut = swapped ? 2 : 1, rightOut = swapped ? 1 : 2;
        const uint16_t leftHz = swapped ? 2000 : 1000, rightHz = swapped ? 1000 : 2000;
        const uint16_t leftDb = swapped ? 5500 : 4000, rightDb = swapped ? 4000 : 5500;
        vorp->registers().setWords(std::vector<uint16_t>{0, 0, leftHz, leftDb, 0, leftOut, 0, 0, rightHz, rightDb, 0,
                                                         rightOut});
        vorp->registers().set(23, 0x0080);
        // Both tones on once the release has written its registers back.
        sim::Script::play(simulator(), vorp, sim::Script::parse("after 1 0x1002 set 0 0x0101\n"));
        makeControl().setListeningState(true);
        ASSERT_TRUE(window.queue.drainUntil([&] { return filledCells().size() >= 2; }));
        control->setListeningState(false);
        ASSERT_TRUE(untilIdle());
        if (!swapped)
            EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:4:1=40", "CrvGrid2:6:4=55"}));
        else
            EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:6:4=55", "CrvGrid2:4:1=40"}));
    }
}

TEST_F(ListeningTest, AHangUpAfterTheStateReplyStoresNothingOfThatPass) {
    auto tax = instrument<sim::TaxAudiometer>(sim::Model::Tax100);
    tax->registers().setWords(std::vector<uint16_t>{0, 0, 1000, 4000, 0, 1, 0, 0, 2000, 5000, 0, 1, 0, 0});
    // Two passes with both tones; the fourth reads a new left level, then the line goes before
    // its error flags.
    sim::Script::play(simulator(), tax, sim::Script::parse("set 0 0x0101\nafter 2 set 3 6000\nafter 1 hangup\n"));
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:4:1=40", "CrvGrid2:6:1=50"}));
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_NE(shownTexts().at(0).find(". Please check your KORVA connection."), std::string::npos) << shownTexts().at(0);
    EXPECT_EQ(label.caption, kIdleText);
    expectIdle();

    // After a loop that ended by itself, one click starts again.
    link::callClosePort(1);
    instrument(sim::Model::Tax100);
    control->setListeningState(!control->bListeningToAudiometer());
    EXPECT_TRUE(window.pressed);
    ASSERT_TRUE(untilRequests(0x1006, 2));
    control->setListeningState(!control->bListeningToAudiometer());
    ASSERT_TRUE(untilIdle());
    expectIdle();
}

TEST_F(ListeningTest, SilenceAfterTheStateReplyEndsListeningAfterTheLinksBound) {
    auto tax = instrument<sim::TaxAudiometer>(sim::Model::Tax100);
    tax->registers().setWords(std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0, 1000, 4000, 0, 1, 0, 0});
    sim::Script::play(simulator(), tax, sim::Script::parse("set 0 0x0100\nafter 2 silence 0x1008\n"));
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilIdle());
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_NE(shownTexts().at(0).find(". Please check your KORVA connection."), std::string::npos);
    EXPECT_EQ(filledCells(), std::vector<std::string>{"CrvGrid2:4:1=40"}); // the first pass's
    expectIdle();
}

TEST_F(ListeningTest, ANegativeLeftFrequencyEndsListeningBeforeTheErrorFlags) {
    auto tax = instrument<sim::TaxAudiometer>(sim::Model::Tax100);
    // Both tones on, the left one at a frequency word the instrument reports negative.
    tax->registers().setWords(std::vector<uint16_t>{0, 0, 0x8000, 4000, 0, 1, 0, 0, 2000, 5000, 0, 1, 0, 0});
    sim::Script::play(simulator(), tax, sim::Script::parse("set 0 0x0101\n"));
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilIdle());
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_NE(shownTexts().at(0).find(". Please check your KORVA connection."), std::string::npos);
    EXPECT_TRUE(filledCells().empty());
    // The pass that read the tones on asked for nothing more.
    const auto c = codes();
    const auto last = std::find(c.rbegin(), c.rend(), uint16_t{0x1006});
    ASSERT_NE(last, c.rend());
    EXPECT_EQ(std::vector<uint16_t>(c.rbegin(), last), std::vector<uint16_t>{});
    expectIdle();
}

// --- VORP ----------------------------------------------------------------------------------

TEST_F(ListeningTest, ScriptedVorpTest) {
    host::audiometerSettings.patientRspSwitch = true;
    auto vorp = instrument<sim::VorpAudiometer>(sim::Model::Vorp);
    window.tab = 6;
    grids.CrvGrid2.setTextMatrix(0, 1, "old"); // cleared by the new test
    // r23 0x0080: no erase, no-response points shown. Then: a new test; right Phone 1000 Hz
    // HTL sent with the send bit; left Insert UCL at 2000 Hz; left Speaker aided, right Line
    // unaided; the end of the test.
    // Steps count the module's register reads, the release's and the acknowledgements' included:
    // the first waits for the release's write, and a step due just after an acknowledgement's
    // read waits for its write (0x1002), which would undo it.
    auto steps = sim::Script::parse(R"(
after 1 0x1002 clear 24 0
set 23 0x0180
after 1 0x1002 set 8 1000 4000 0 1
set 0 0x2100
after 1 0x1002 set 0 0
set 25 1
set 2 2000 9000 0 5
set 0 0x0021
set 0 0
set 25 0x0100
set 2 500 3000 0 3
set 0 0x0021
set 0 0
set 25 0
set 8 4000 2500 0 6
set 0 0x0120
set 0 0
set 23 0x0090
)");
    // Each step moves the clock on by two seconds: every response here comes with its tone, and
    // one that a channel would take late falls outside its window.
    for (auto& step : steps)
        step.change = [this, change = step.change](sim::Simulator& s, sim::Instrument& m) {
            recordingClock.advance(2000);
            change(s, m);
        };
    auto script = sim::Script::play(simulator(), vorp, std::move(steps));
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilIdle());
    EXPECT_TRUE(script->finished());
    // The last acknowledgement's write reaches the instrument a moment after it went.
    ASSERT_TRUE(window.queue.drainUntil([&] { return (vorp->registers().get(23) & 0x0010) == 0; }, 10s));
    EXPECT_EQ(filledCells(), (std::vector<std::string>{"CrvGrid1:6:3=90", "CrvGrid2:4:1=40", "Grid3:2:2=30",
                                                       "Grid3:8:4=25"}));
    // The acknowledgements cleared their bits in the instrument.
    EXPECT_EQ(vorp->registers().get(23) & 0x0310, 0);
    EXPECT_EQ(vorp->registers().get(0) & 0x2000, 0);
    EXPECT_EQ(shownTexts(),
              std::vector<std::string>{"The test session has been completed. Do you want to save the new audiogram test?"});
    EXPECT_EQ(ui.messages().shown.at(0).caption, "Complete Test Session");
    EXPECT_EQ(saves, 1);
    ASSERT_GE(mirrors.size(), 10u);
    EXPECT_FALSE(mirrors.front().second);
    EXPECT_TRUE(mirrors.back().second);
    EXPECT_EQ(label.caption, "Press 'Listen' button on the toolbar to start monitoring the Korva Audiometer");
    expectIdle();
}

TEST_F(ListeningTest, VorpEndOfTestWithCancelStoresNothing) {
    auto vorp = instrument<sim::VorpAudiometer>(sim::Model::Vorp);
    vorp->registers().set(23, 0x0010);
    ui.messages().answers.push_back(zam::ui::mb::Cancel);
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(window.queue.drainUntil([&] { return vorp->registers().get(23) == 0; }, 10s));
}

TEST_F(ListeningTest, VorpHangUpBeforeTheNewTestAcknowledgementKeepsTheGrids) {
    auto vorp = instrument<sim::VorpAudiometer>(sim::Model::Vorp);
    grids.CrvGrid1.setTextMatrix(4, 1, "35");
    vorp->registers().set(23, 0x0100);
    sim::Script::play(simulator(), vorp, sim::Script::parse("hangup\n"));
    makeControl().setListeningState(true);
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(filledCells(), std::vector<std::string>{"CrvGrid1:4:1=35"});
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_NE(shownTexts().at(0).find(". Please check your KORVA connection."), std::string::npos);
    EXPECT_EQ(label.caption, kIdleText);
    expectIdle();
}

TEST_F(ListeningTest, ALevelChangedBetweenTheReadAndTheAcknowledgementStaysAsSet) {
    auto vorp = instrument<sim::VorpAudiometer>(sim::Model::Vorp);
    vorp->registers().setWords(std::vector<uint16_t>{0x2000, 0, 0, 0, 0, 0, 0, 0, 1000, 4000, 0, 1});
    vorp->registers().set(23, 0x0080);
    // The professional turns the level up right after the first pass's read (the release's
    // read comes before it).
    sim::Script::play(simulator(), vorp, sim::Script::parse("after 2 set 9 5000\n"));
    makeControl().setListeningState(true);
    ASSERT_TRUE(window.queue.drainUntil([&] { return (vorp->registers().get(0) & 0x2000) == 0; }));
    control->setListeningState(false);
    ASSERT_TRUE(untilIdle());
    EXPECT_EQ(vorp->registers().get(9), 5000);
}

} // namespace
} // namespace listeningtest
