// The patient's response to a screen tone, captured over a simulated TAX on the audiometer port:
// the response bit is set by a script step after a chosen state request, releases and level
// changes come at a chosen pump of the fake clock, and each capture is checked on the stored
// point, the grid cursor, the curve box, the rings on the graph, the bank and the command log.
#include "stimulus_fixture.h"

#include "graphics/scales.h"
#include "korva/sim/script.h"

#include <QColor>
#include <QImage>

#include <algorithm>

namespace stimulustest {
namespace {

using graphics::FrequencyList;
using graphics::PanelList;
using namespace std::chrono_literals;

// A pass pumps twice: at its start and between its two exchanges.
constexpr int64_t passStart(int pass) { return 2 * pass - 1; }
constexpr int64_t betweenExchanges(int pass) { return 2 * pass; }

class Capture : public StimulusTest {
protected:
    void SetUp() override {
        StimulusTest::SetUp();
        bank = tax();
        host::audiometerSettings.patientRspSwitch = true;
        host::audiometerSettings.patientResponseDelayTime = 1;
        // Right 1000 Hz at 40 dB, left 2000 Hz at 30 dB: each value belongs to one ear.
        window.setLevel(PanelList::cmbAmpR, 40);
        window.setFrequency(FrequencyList::cmbFrequencyR, 1000);
        window.setLevel(PanelList::cmbAmpL, 30);
        window.setFrequency(FrequencyList::cmbFrequencyL, 2000);
        window.onResponseClick = [this](int32_t ear, bool pressed) {
            clicks.emplace_back(ear, pressed);
            int16_t value = pressed ? -1 : 0;
            ear == 0 ? stimulus.btnPressR_Click(value) : stimulus.btnPressL_Click(value);
        };
        // The graphs, for the rings.
        const int16_t W = graphics::graphScaleWidth();
        for (auto g : {graphics::CrvGrpR, graphics::CrvGrpL}) {
            auto& s = surfaces[g == graphics::CrvGrpR ? 0 : 1];
            s = std::make_unique<graphics::PictureSurface>(kPx, kPx, graphics::audiogramTransform(kPx, kPx, W));
            s->image().fill(Qt::white);
            graphicsObj.setSurface(g, s.get());
        }
    }

    // The response switch pressed after the n-th state request from now.
    void respondAfter(int n) {
        sim::ScriptStep step;
        step.code = 0x1006;
        step.count = n;
        step.change = sim::change::setBits(0, 0x0020);
        script = sim::Script::play(simulator(), bank, {step});
    }
    void switchUp() { bank->registers().clearBits(0, 0x0020); }
    // The tone on from the ear's panel button; its capture runs inside it.
    void toneOn(int32_t ear) { ear == 0 ? stimulus.stimBtnON_R() : stimulus.stimBtnON_L(); }
    void release(int32_t ear) { ear == 0 ? stimulus.stimBtnOFF_R(true) : stimulus.stimBtnOFF_L(); }
    size_t stateRequests() { return std::ranges::count(codes(simulator()), 0x1006); }

    graphics::PictureSurface& surface(int32_t ear) { return *surfaces[ear == 0 ? 0 : 1]; }
    // The pixels within 60 units of (frequency, level) that differ from `before`.
    std::vector<QColor> changed(int32_t ear, const QImage& before, int16_t frequency, double level) {
        graphics::PictureSurface& s = surface(ear);
        const auto& t = s.transform();
        const double cx = t.px(graphics::xOfFrequency(s.scaleWidthW(), frequency)), cy = t.py(level);
        const int r = int(t.pxLength(60)) + 2;
        std::vector<QColor> out;
        for (int y = int(cy) - r; y <= int(cy) + r; ++y)
            for (int x = int(cx) - r; x <= int(cx) + r; ++x)
                if (s.image().valid(x, y) && s.image().pixel(x, y) != before.pixel(x, y))
                    out.push_back(s.image().pixelColor(x, y));
        return out;
    }

    static constexpr int kPx = 300;
    std::shared_ptr<sim::TaxAudiometer> bank;
    std::shared_ptr<sim::Script> script;
    std::vector<std::pair<int32_t, bool>> clicks; // the buttons' Clicks: ear, pressed
    std::array<std::unique_ptr<graphics::PictureSurface>, 2> surfaces;
};

// One row of the capture: which ear, when the switch goes down, the response delay, what the
// test does at which pump, and the point stored.
struct Row {
    const char* name;
    int32_t ear;
    int respondAfter; // the n-th state request; 0 never
    int16_t delaySeconds;
    int64_t pump;     // when `act` runs (0 never)
    enum Act { None, Release, ReleaseThenWait, LevelTo45, OffFlagOne } act;
    const char* stored;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class CaptureTable : public Capture, public ::testing::WithParamInterface<Row> {};

TEST_P(CaptureTable, StoresOnePointOnItsEarAndReleasesItsButton) {
    const Row& row = GetParam();
    const int32_t ear = row.ear;
    host::audiometerSettings.patientResponseDelayTime = row.delaySeconds;
    clock.pumpStep = 1000; // 15 s go by in a few passes, in no real time
    if (row.respondAfter) respondAfter(row.respondAfter);
    if (row.pump) {
        atPump[row.pump] = [this, &row, ear] {
            switch (row.act) {
            case Row::Release: release(ear); break;
            case Row::ReleaseThenWait:
                release(ear);
                clock.advance(50); // the state request's reply comes 50 ms after the release
                break;
            case Row::LevelTo45: graphicsObj.press.ear(ear).stimLevel = 45; break;
            case Row::OffFlagOne: graphicsObj.press.ear(ear).bStimulusOff = 1; break;
            case Row::None: break;
            }
        };
    }
    toneOn(ear);

    const std::string index = ear == 0 ? "5" : "7";
    EXPECT_EQ(window.stores, std::vector<std::string>{index + " '" + row.stored + "' " + std::to_string(ear)});
    // Pressed, then released by the capture: the tone-on's own release later changes nothing.
    EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, bool>>{{ear, true}, {ear, false}}));
    EXPECT_FALSE(window.responseButton[size_t(ear)]);
    const bool heard = row.stored[0] != '*';
    EXPECT_EQ(window.count("indicator stimShapePR on"), heard ? 1u : 0u);
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    // Every state request of a pass follows its ready request.
    std::vector<uint16_t> asked;
    for (uint16_t c : codes(simulator()))
        if (c == 0x1006 || c == 0x1007) asked.push_back(c);
    ASSERT_FALSE(asked.empty());
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], i % 2 ? 0x1006 : 0x1007) << i;
    release(ear);
}

const Row kRows[] = {
    {"HeardDuringTheTone", 0, 2, 1, 0, Row::None, "40"},
    {"LeftHeardDuringTheTone", 1, 2, 1, 0, Row::None, "30"},
    {"NotHeardWithin15Seconds", 0, 0, 1, 0, Row::None, "*40"},
    {"LeftNotHeardWithin15Seconds", 1, 0, 1, 0, Row::None, "*30"},
    {"ReleasedWithoutAResponse", 0, 0, 1, passStart(2), Row::Release, "*40"},
    {"LeftReleasedWithoutAResponse", 1, 0, 1, passStart(2), Row::Release, "*30"},
    {"LevelChangedMeanwhile", 0, 3, 1, passStart(2), Row::LevelTo45, "45"},
    {"LeftLevelChangedMeanwhile", 1, 3, 1, passStart(2), Row::LevelTo45, "45"},
    // A response read just after the release counts within the delay: 40 s does (counted without
    // overflow), 0 s does not.
    {"ReadAfterTheReleaseWithin40Seconds", 0, 1, 40, betweenExchanges(2), Row::ReleaseThenWait, "40"},
    {"ReadAfterTheReleaseWithNoDelay", 0, 1, 0, betweenExchanges(2), Row::ReleaseThenWait, "*40"},
    {"LeftReadAfterTheReleaseWithin40Seconds", 1, 1, 40, betweenExchanges(2), Row::ReleaseThenWait, "30"},
    // An off flag of 1 ends the right's capture; the left's takes only -1 as off.
    {"OffFlagOfOneEndsTheRight", 0, 3, 1, passStart(2), Row::OffFlagOne, "*40"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CaptureTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The left keeps watching under an off flag of 1 (its off test takes -1 alone) until its 15 s
// are over; a response then is not taken, as the tone reads as released.
TEST_F(Capture, TheLeftKeepsAskingUnderAnOffFlagOfOne) {
    clock.pumpStep = 1000;
    atPump[passStart(2)] = [this] { graphicsObj.press.L.bStimulusOff = 1; };
    toneOn(1);
    EXPECT_EQ(window.stores, std::vector<std::string>{"7 '*30' 1"});
    EXPECT_GE(stateRequests(), 5u); // the right stops after the first pass
    release(1);
}

// While a listening loop runs, a press of the button asks the audiometer nothing and stores no
// point; the button goes back up.
TEST_F(Capture, APressWhileListeningAsksNothing) {
    host::moduleFlags.listeningLoopActive = true;
    for (int32_t ear : {0, 1}) {
        window.setResponseButton(ear, true);
        EXPECT_FALSE(window.responseButton[size_t(ear)]);
    }
    EXPECT_EQ(clicks, (std::vector<std::pair<int32_t, bool>>{{0, true}, {0, false}, {1, true}, {1, false}}));
    EXPECT_TRUE(window.stores.empty());
    EXPECT_EQ(stateRequests(), 0u);
}

// The rings: red with random green and blue on the right, blue with random red (at most 100)
// and green on the left; none in reverse mode, the response still watched; a level change wipes
// the old rings white.
TEST_F(Capture, RingsPerEarNoneInReverseAndWipedWhenTheLevelChanges) {
    for (int32_t ear : {0, 1}) {
        SCOPED_TRACE(ear);
        const QImage before = surface(ear).image().copy();
        respondAfter(2);
        toneOn(ear);
        const auto rings = changed(ear, before, ear == 0 ? 1000 : 2000, ear == 0 ? 40 : 30);
        ASSERT_FALSE(rings.empty());
        for (const QColor& c : rings) {
            if (ear == 0) {
                EXPECT_EQ(c.red(), 255);
            } else {
                EXPECT_EQ(c.blue(), 255);
                EXPECT_LE(c.red(), 100);
            }
        }
        switchUp();
        release(ear);
    }

    window.stores.clear();
    stimulus.ear(0).taxReverse = true;
    QImage before = surface(0).image().copy();
    respondAfter(2);
    toneOn(0);
    EXPECT_TRUE(changed(0, before, 1000, 40).empty());
    EXPECT_EQ(window.stores, std::vector<std::string>{"5 '40' 0"});
    stimulus.ear(0).taxReverse = false;
    switchUp();
    release(0);

    // Rings at 40 dB for two passes, then the level goes to 45: the old ones are white again.
    window.stores.clear();
    surface(0).image().fill(Qt::white);
    before = surface(0).image().copy();
    respondAfter(4);
    atPump[clock.pumps() + passStart(3)] = [this] { graphicsObj.press.R.stimLevel = 45; };
    toneOn(0);
    EXPECT_EQ(window.stores, std::vector<std::string>{"5 '45' 0"});
    // Only the new rings (around 45 dB, 5 dB above) may leave colour in the box around 40 dB.
    const auto& t = surface(0).transform();
    const double cx = t.px(graphics::xOfFrequency(surface(0).scaleWidthW(), 1000));
    const double newTop = t.py(45) - t.pxLength(60) - 2, newBottom = t.py(45) + t.pxLength(60) + 2;
    int leftOver = 0, fresh = 0;
    for (int y = 0; y < kPx; ++y)
        for (int x = 0; x < kPx; ++x) {
            const QColor c = surface(0).image().pixelColor(x, y);
            if (c == QColor(Qt::white)) continue;
            const bool nearNew = y >= newTop && y <= newBottom && std::abs(x - cx) <= t.pxLength(60) + 2;
            (nearNew ? fresh : leftOver)++;
        }
    EXPECT_GT(fresh, 0);
    EXPECT_EQ(leftOver, 0);
    switchUp();
    release(0);
}

// The cursor goes to the point's cell: the ear's grid for Air and Bone, the sound-field grid in
// the ear's own column for Aided, Unaided and Other; the ear's curve box is ticked and the point
// stored on that ear only.
TEST_F(Capture, TheCursorGoesToThePointsCellAndOnlyItsEarIsTouched) {
    struct Case {
        int32_t ear;
        int16_t curveType;
        zam::audiogram::FlexGridModel* grid;
        int column;
    };
    const Case cases[] = {{0, 5, &grids.Grid3, 7}, {1, 5, &grids.Grid3, 8}, {0, 3, &grids.Grid3, 1},
                          {1, 4, &grids.Grid3, 5}, {0, 0, &grids.CrvGrid2, 1}, {1, 2, &grids.CrvGrid1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ear) + " " + std::to_string(c.curveType));
        window.stores.clear();
        window.log.clear();
        grids.currentCurveType[size_t(c.ear)] = c.curveType;
        bank->registers().setBits(0, 0x0020); // heard at the first pass
        toneOn(c.ear);
        const int index = c.ear == 0 ? 5 : 7;
        EXPECT_EQ(c.grid->Row(), c.grid->FixedRows() - 1 + index);
        EXPECT_EQ(c.grid->Col(), c.column);
        EXPECT_TRUE(window.logged("tick " + std::to_string(c.ear) + " " + std::to_string(c.curveType)));
        EXPECT_EQ(window.count("tick "), 1u);
        EXPECT_EQ(window.stores, std::vector<std::string>{std::to_string(index) + (c.ear == 0 ? " '40' 0" : " '30' 1")});
        switchUp();
        release(c.ear);
    }
    EXPECT_EQ(graphicsObj.press.R.stimFrequency, 1000);
    EXPECT_EQ(graphicsObj.press.L.stimFrequency, 2000);
}

// The next state request unanswered during a capture: the tone stopped at the instrument, the
// link's failure told, no point, the button released.
TEST_F(Capture, AnUnansweredStateRequestEndsItWithTheReportTheToneOffAndNoPoint) {
    for (int32_t ear : {0, 1}) {
        SCOPED_TRACE(ear);
        window.stores.clear();
        ui_.messages().shown.clear();
        // Quiet past the driver's timeout each time the driver sends it again (ten times).
        link::callSetNoPollTimeout(1, 500);
        simulator().setQuietTime(700ms);
        simulator().aimFault(0x1006, sim::AimedFault::NoAnswer, 100);
        toneOn(ear);
        simulator().clearFaults();
        EXPECT_TRUE(window.stores.empty());
        ASSERT_EQ(shownTexts().size(), 1u);
        const std::string suffix = ". Please check your KORVA connection.";
        EXPECT_TRUE(shownTexts()[0].ends_with(suffix)) << shownTexts()[0];
        EXPECT_GT(shownTexts()[0].size(), suffix.size()); // the driver's text first
        EXPECT_FALSE(channelOn(bank, ear));
        EXPECT_FALSE(window.responseButton[size_t(ear)]);
        EXPECT_EQ(stimulus.ear(ear).toneOn, listening::ToneAt::None);
        release(ear);
    }
}

} // namespace
} // namespace stimulustest
