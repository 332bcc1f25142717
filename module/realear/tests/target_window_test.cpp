// The target window offscreen: its rule list, creating a target on each ear and its graph, and
// sending targets to simulated analyzers word for word.
#include "analyzer_fixture.h"

#include "graphics/audiogram_graphics.h"
#include "graphics/graph_widget.h"
#include "graphics/scales.h"
#include "host/pictures.h"
#include "realear/send_targets.h"
#include "realear/target_form.h"
#include "realear/target_graph.h"
#include "realear/targets.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zam::realear::testing {
namespace {

// Does nothing unless ZAM_SCREENSHOTS is set in the environment, so an ordinary run writes no
// pictures. The name is used as given, and a second call with the same name overwrites the first
// picture.
void screenshot(QWidget& w, const std::string& name) {
    if (!std::getenv("ZAM_SCREENSHOTS")) return;
    w.grab().save(QString::fromStdString(std::string(ZAM_BUILD_DIR) + "/" + name + ".png"));
}

// Both ears' grids with the graphics built on them. Ear 0 is right and lives in CrvGrid2; ear 1 is
// left and lives in CrvGrid1. Column 0 holds the frequency, column 1 the threshold and column 6
// the target.
struct Grids {
    Grids() {
        grids.Audio_PrepareGrids();
        grids.clearModifiedFlag();
    }
    // Looks the frequency up in the right ear's grid for both ears, so the two grids must list
    // their frequencies in the same rows. Gives -1 for a frequency that is not listed, which set()
    // passes on unchecked.
    int row(int32_t hz) {
        for (int r = grids.CrvGrid2.FixedRows(); r < grids.CrvGrid2.Rows(); ++r)
            if (grids.CrvGrid2.TextMatrix(r, 0) == std::to_string(hz)) return r;
        return -1;
    }
    audiogram::FlexGridModel& ear(int32_t e) { return e == 0 ? grids.CrvGrid2 : grids.CrvGrid1; }
    void set(int32_t e, int32_t hz, int col, const std::string& text) { ear(e).setTextMatrix(row(hz), col, text); }
    // Thirteen targets from the first row below the fixed ones: index 1 is 250 Hz, 4 is 1000 Hz, 6
    // is 2000 Hz and 10 is 8000 Hz.
    std::vector<std::string> targets(int32_t e) {
        std::vector<std::string> out;
        for (int r = ear(e).FixedRows(); r < ear(e).FixedRows() + 13; ++r) out.push_back(ear(e).TextMatrix(r, 6));
        return out;
    }
    // Must stay declared before graphics, which is initialised from it; members are built in
    // declaration order.
    audiogram::AudiogramDataGrids grids;
    graphics::AudiogramGraphics graphics{grids};
};

class TargetWindow : public ::testing::Test {
protected:
    // The settings and the rule record are globals that outlive a test, so they are put back here.
    // targetConversionRule is not, and a test that depends on it sets it itself.
    void SetUp() override {
        host::audiometerSettings.showGraphLines = true;
        host::audiometerSettings.showGraphSymbols = true;
        targetRuleRecord = {};
    }
    ui::ScriptedUi ui_;
    Grids g_;
};

TEST_F(TargetWindow, OpensOnTheStoredRuleAndTheRightEar) {
    // 0 and 7 lie just outside the six rules and must leave the list without a selection. A listed
    // rule sits one row above its number: rule 3 is row 2.
    for (int32_t stored : {1, 2, 3, 4, 5, 6, 0, 7}) {
        host::audiometerSettings.targetConversionRule = stored;
        TargetForm form(g_.grids, g_.graphics);
        EXPECT_EQ(form.windowTitle().toStdString(), " KORVA NOAH Module - Target Curves");
        EXPECT_EQ(form.helpContext, 29);
        EXPECT_EQ(form.List2->count(), 6);
        const bool listed = stored >= 1 && stored <= 6;
        EXPECT_EQ(form.List2->currentRow(), listed ? stored - 1 : -1) << stored;
        if (listed) {
            EXPECT_EQ(form.List2->currentItem()->data(Qt::UserRole).toInt(), stored);
        }
        // Opening the window must not write the setting back, even when the stored number selects
        // nothing.
        EXPECT_EQ(host::audiometerSettings.targetConversionRule, stored);
        EXPECT_TRUE(form.SSOption1[1]->isChecked());
        EXPECT_EQ(form.SSCommand1->toolTip(), "Send right ear target curve");
    }
    EXPECT_EQ(g_.graphics.surface(graphics::CrvGrpT), nullptr); // the graph goes with the window
}

TEST_F(TargetWindow, CreateChangesOnlyTheChosenEarAndDrawsIt) {
    host::audiometerSettings.targetConversionRule = 0; // nothing selected: NAL-RP
    for (int32_t hz : {250, 500, 1000, 2000, 4000}) {
        g_.set(0, hz, 1, "60");
        g_.set(1, hz, 1, "40");
    }
    // A left target typed by hand, at a frequency without a threshold. It shows that creating the
    // right ear's targets leaves the left column alone.
    g_.set(1, 8000, 6, "typed");
    TargetForm form(g_.grids, g_.graphics);
    form.SSCommand3->click();
    const auto right = g_.targets(0);
    // At 250 Hz: 18.6 + 9 - 17 = 10.6, rounded to 11. The sum is that of the 60s at 500, 1000 and
    // 2000 Hz, and 0.05 of it gives the 9.
    EXPECT_EQ(right[1], "11"); // 0.31 x 60 + 9 - 17 = 10.6 (the sum is 180)
    EXPECT_EQ(g_.targets(1)[10], "typed");
    EXPECT_EQ(g_.grids.CrvGridHdr2.TextMatrix(1, 6), "NAL-RP");
    EXPECT_EQ(host::PointerDepth(), -1);

    // The graph: the right ear's colour along its points, nothing of the left's.
    const QImage img = form.CrvGrpT->surface().image();
    // The midpoint is worked out in the graph's own units and only then turned into pixels, so it
    // lies on a straight line drawn from the 1000 Hz target to the 2000 Hz one.
    const auto& t = form.CrvGrpT->surface().transform();
    const int16_t W = form.CrvGrpT->surface().scaleWidthW();
    const double x1 = graphics::xOfFrequency(W, 1000), x2 = graphics::xOfFrequency(W, 2000);
    const double y1 = std::stod(right[4]), y2 = std::stod(right[6]);
    const QPoint mid(t.ipx((x1 + x2) / 2), t.ipy((y1 + y2) / 2));
    // Accepts the colour up to two pixels away in each direction, which absorbs rounding to whole
    // pixels. The colour itself must match exactly, and the point must lie at least two pixels
    // inside the image.
    auto near = [&](QPoint c, QRgb want) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (img.pixel(c.x() + dx, c.y() + dy) == want) return true;
        return false;
    };
    EXPECT_TRUE(near(mid, qRgb(192, 0, 0)));
    screenshot(form, "TargetForm-right");

    // Same window, other ear and other rule: the right ear's targets and its recorded rule must
    // survive the second creation.
    form.SSOption1[0]->setChecked(true);
    form.List2->setCurrentRow(1); // POGO
    form.SSCommand3->click();
    EXPECT_EQ(g_.targets(1)[1], "10"); // 0.5 x 40 - 10
    EXPECT_EQ(g_.targets(0), right);
    EXPECT_EQ(targetRuleRecord.leftTargetRule, rule::Pogo);
    EXPECT_EQ(targetRuleRecord.rightTargetRule, rule::NalRp);
    const QImage left = form.CrvGrpT->surface().image();
    EXPECT_FALSE(left.pixel(mid) == qRgb(192, 0, 0)) << "the right ear's curve is cleared";
    // The left curve's place is not worked out; one pixel of its exact colour anywhere in the
    // image is enough.
    bool blue = false;
    for (int y = 0; y < left.height() && !blue; ++y)
        for (int x = 0; x < left.width() && !blue; ++x) blue = left.pixel(x, y) == qRgb(0, 0, 192);
    EXPECT_TRUE(blue);
    screenshot(form, "TargetForm-left");
}

TEST_F(TargetWindow, SymbolsAreCentredOnTheirPointAndOffWithTheSetting) {
    g_.set(0, 1000, 6, "40");
    g_.set(0, 2000, 6, "*60");
    for (bool symbols : {true, false}) {
        host::audiometerSettings.showGraphSymbols = symbols;
        TargetForm form(g_.grids, g_.graphics);
        form.DrawTargetCurve(1, 0);
        const auto& s = form.CrvGrpT->surface();
        const QImage img = s.image();
        const QImage sym(QString::fromStdString(host::symbolPictures.targetRight));
        ASSERT_FALSE(sym.isNull());
        const QPoint c(s.transform().ipx(graphics::xOfFrequency(s.scaleWidthW(), 1000)), s.transform().ipy(40));
        // Each coloured pixel of the picture lands where it lies relative to the picture's centre.
        int matched = 0, dark = 0;
        for (int y = 0; y < sym.height(); ++y)
            for (int x = 0; x < sym.width(); ++x) {
                // White pixels are the picture's background and are not compared. The mask drops
                // the alpha byte.
                if ((sym.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
                ++dark;
                const QPoint at(c.x() - sym.width() / 2 + x, c.y() - sym.height() / 2 + y);
                // A pixel matches when it has no colour bit that the picture lacks. A symbol pixel
                // darkened by a line crossing it still counts, while plain white background does
                // not.
                if ((img.pixel(at) & sym.pixel(x, y) & 0xFFFFFF) == (img.pixel(at) & 0xFFFFFF) &&
                    (img.pixel(at) & 0xFFFFFF) != 0xFFFFFF)
                    ++matched;
            }
        // Without a coloured pixel in the picture, the equality below would hold with nothing
        // compared.
        ASSERT_GT(dark, 0);
        // With symbols off the curve may still run through some of these pixels, so the test asks
        // for fewer matches, not for none.
        if (symbols) EXPECT_EQ(matched, dark);
        else EXPECT_LT(matched, dark);
        if (symbols) screenshot(form, "TargetForm-symbols");
    }
}

TEST_F(TargetWindow, AFrequencyThatIsNoNumberIsReported) {
    g_.set(0, 250, 6, "20");
    g_.set(0, 500, 6, "30");
    // row(500) is evaluated before the cell changes. Afterwards the lookup no longer finds 500,
    // because this overwrites the column it searches.
    g_.ear(0).setTextMatrix(g_.row(500), 0, "x");
    TargetForm form(g_.grids, g_.graphics);
    form.DrawTargetCurve(1, 0);
    ASSERT_EQ(ui_.messages().shown.size(), 1u);
    EXPECT_EQ(ui_.messages().shown[0].text.rfind("DrawTargetCurve_ERR: ", 0), 0u);
    // The failed drawing must also give back the busy pointer.
    EXPECT_EQ(host::PointerDepth(), -1);
}

// --- sending ------------------------------------------------------------------------------

class SendTarget : public AnalyzerTest {
protected:
    void SetUp() override {
        AnalyzerTest::SetUp();
        targetRuleRecord = {};
    }
    // The words of the last command 9, as signed words.
    std::vector<int16_t> sentTarget(sim::Analyzer& a) {
        // One entry for each command 9 the analyzer took; the newest is read. As a signed word
        // 0x8000 becomes -32768, which fills the places without a target.
        const auto all = a.targets();
        if (all.empty()) return {};
        std::vector<int16_t> out;
        for (uint16_t w : all.back()) out.push_back(static_cast<int16_t>(w));
        return out;
    }
    Grids g_;
};

TEST_F(SendTarget, Mq7GetsTheFullCurveOnScreen6WithItsEar) {
    auto m = analyzer<sim::Mq7>(sim::Model::Mq7);
    g_.set(0, 1000, 6, "20");
    g_.set(0, 2000, 6, "30");
    targetRuleRecord.rightTargetRule = rule::Pogo;
    // A pointer already pushed by the caller shows that sending restores the depth it found
    // instead of resetting it. ResetPointer then clears the global stack for later tests.
    host::PushBusyPointer();
    const int16_t depth = host::PointerDepth();
    SendTargets(g_.grids, 0);
    EXPECT_EQ(host::PointerDepth(), depth);
    host::ResetPointer();
    EXPECT_EQ(shown(), std::vector<std::string>{"Target curve has been sent to the analyzer."});
    const auto w = sentTarget(*m);
    ASSERT_EQ(w.size(), 89u);
    EXPECT_EQ(std::vector<int16_t>(w.begin(), w.begin() + 9),
              (std::vector<int16_t>{3, 0x4480, 0x1800, -32768, -32768, -32768, -32768, -32768, -32768}));
    // Levels travel in hundredths: 20 becomes 2000. The 2500 lies halfway between the two targets,
    // so the gap between them is filled in.
    EXPECT_EQ(w[9], 2000);
    EXPECT_EQ(w[22], 2500);
    EXPECT_EQ(w[88], 3000);
    // Main screen: the ear word e (1) against 76's 2, screen 6 with [6, 1], 134, the ear f (2) kept.
    const Sent s = sent();
    ASSERT_GE(s.size(), 6u);
    EXPECT_EQ(Sent(s.begin(), s.begin() + 6), (Sent{{60, {}}, {76, {}}, {75, {1}}, {59, {6, 1}}, {134, {15}}, {76, {}}}));
    EXPECT_EQ(m->screen().screen, 6);
}

TEST_F(SendTarget, Mq3GetsTwentyFiveWordsAndEachEarCommand) {
    auto m = analyzer(sim::Model::Mq3);
    g_.set(1, 125, 6, "40");
    g_.set(1, 16000, 6, "15");
    SendTargets(g_.grids, 1);
    const auto w = sentTarget(*m);
    ASSERT_EQ(w.size(), 25u);
    // Only the 16000 Hz target shows up, as 1500 in word 20. The 40 at 125 Hz appears in none of
    // the words.
    std::vector<int16_t> want(25, -32768);
    want[0] = 3;
    want[1] = 0x4880;
    want[2] = static_cast<int16_t>(0xE000); // no rule recorded
    want[20] = 1500;
    EXPECT_EQ(w, want);
    // Left: e = 0 for the screen's ear (the MQ3 holds 2), f = 1 for the target's.
    const Sent s = sent();
    ASSERT_GE(s.size(), 7u);
    // The first 75 already turns the MQ3 to the left, so the second 76 reads 1 and command 9
    // follows without another ear selection.
    EXPECT_EQ(Sent(s.begin(), s.begin() + 6), (Sent{{60, {}}, {76, {}}, {75, {0}}, {59, {6, 0}}, {134, {15}}, {76, {}}}));
    EXPECT_EQ(s[6].first, 9);
    EXPECT_EQ(m->ear(), 1);
}

TEST_F(SendTarget, Mq8GoesThroughTheMainScreenAndTheOldEarWords) {
    auto m = analyzer(sim::Model::Mq8);
    m->setEar(1); // right
    g_.set(1, 500, 6, "25");
    SendTargets(g_.grids, 1);
    const Sent s = sent();
    ASSERT_GE(s.size(), 8u);
    // The MQ8 is sent to screen 1 before its ear is read. Command 9 is compared with its own words
    // here, so this checks only its place in the order; its length is checked below.
    EXPECT_EQ(Sent(s.begin(), s.begin() + 8), (Sent{{60, {}}, {59, {1, 0}}, {76, {}}, {75, {0}}, {59, {6, 0}},
                                                   {134, {15}}, {76, {}}, {9, std::vector<uint16_t>(s[7].second)}}));
    EXPECT_EQ(sentTarget(*m).size(), 89u);
    EXPECT_EQ(m->ear(), 0);
}

TEST_F(SendTarget, OnScreen6NoScreenCommandsAndNoDataNoCommand9) {
    auto m = analyzer<sim::Mq7>(sim::Model::Mq7);
    m->setScreen({6, 0});
    // The starred entry is the only target, and it does not count as data to send.
    g_.set(0, 500, 6, "*30");
    SendTargets(g_.grids, 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Target curve has no data to send. "});
    const Sent s = sent();
    EXPECT_EQ(Sent(s.begin(), s.begin() + 3), (Sent{{60, {}}, {134, {15}}, {76, {}}}));
    EXPECT_TRUE(m->targets().empty());
}

TEST_F(SendTarget, FailuresSayWhatHappenedAndSendNothingFurther) {
    struct Case {
        const char* name;
        std::function<void(Grids&, sim::Simulator&)> setUp;
        std::string message; // a prefix
        bool command9;
    };
    // In hundredths, 400 would be 40000, above the 32767 a signed word can hold; that case ends
    // before command 9. In the other case the command goes out and the simulator refuses it.
    const Case cases[] = {
        {"a target of 400", [](Grids& g, sim::Simulator&) { g.set(0, 500, 6, "400"); }, "SendTargetsError: ", false},
        {"command 9 refused",
         [](Grids& g, sim::Simulator& s) {
             g.set(0, 500, 6, "20");
             s.aimFault(9, sim::AimedFault::Refused);
         },
         "KORVA comunication ", true},
    };
    for (const auto& c : cases) {
        ui_.messages().shown.clear();
        auto m = analyzer<sim::Mq7>(sim::Model::Mq7);
        m->setScreen({6, 0});
        // Empties the cell the previous case filled. The case's own setup runs after the analyzer
        // is started, because it may aim a fault at that simulator.
        g_.set(0, 500, 6, "");
        c.setUp(g_, *sim_);
        SendTargets(g_.grids, 0);
        ASSERT_EQ(shown().size(), 1u) << c.name;
        EXPECT_EQ(shown()[0].rfind(c.message, 0), 0u) << shown()[0];
        if (c.command9) {
            EXPECT_NE(shown()[0].find(". Please check your KORVA connection."), std::string::npos);
        }
        // A refused command 9 leaves no target in the analyzer either, so this holds for both
        // cases.
        EXPECT_EQ(m->targets().empty(), true) << c.name;
        EXPECT_EQ(host::PointerDepth(), -1);
    }
}

TEST_F(SendTarget, NoInstrumentIsSaidInTheFindersWords) {
    // An MQ2 below version 2 reads as no instrument; its description has a capital I.
    analyzer(sim::Model::Mq2, 1);
    g_.set(0, 500, 6, "20");
    SendTargets(g_.grids, 0);
    ASSERT_EQ(shown().size(), 1u);
    // The description is fitted into a longer sentence, so its capital must be gone from the
    // message.
    EXPECT_EQ(shown()[0].find("Instrument"), std::string::npos) << shown()[0];
    EXPECT_NE(shown()[0].find(".  The target curve cannot be sent. "), std::string::npos) << shown()[0];
    EXPECT_EQ(ui_.messages().shown[0].style, ui::mb::Exclamation);
}

} // namespace
} // namespace zam::realear::testing
