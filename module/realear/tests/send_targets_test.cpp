// The ear a target goes to: an analyzer already on its target screen skips the screen's own ear
// selection, so the ear it reports when the target is sent decides what is selected, in the
// words of each analyzer family.
#include "analyzer_fixture.h"

#include "realear/send_targets.h"
#include "realear/targets.h"

#include <gtest/gtest.h>

namespace zam::realear::testing {
namespace {

struct Case {
    const char* name;
    sim::Model model;
    sim::Analyzer::Screen screen;
    int32_t ear;    // 0 right, 1 left
    int16_t held;   // what the analyzer's 76 reads before the send
    Sent selection; // between 76 and command 9
    int16_t after;  // what its 76 reads after the send
};

class TargetEar : public AnalyzerTest {
protected:
    void SetUp() override {
        AnalyzerTest::SetUp();
        targetRuleRecord = {};
    }

    // Sends a 1000 Hz target of 25 dB for the case's ear and checks what reached the analyzer.
    void sendTo(const Case& c) {
        SCOPED_TRACE(c.name);
        ui_.messages().shown.clear();
        audiogram::AudiogramDataGrids grids;
        grids.Audio_PrepareGrids();
        auto& grid = c.ear == 1 ? grids.CrvGrid1 : grids.CrvGrid2;
        const int row = grid.FixedRows() + 4;
        ASSERT_EQ(grid.TextMatrix(row, 0), "1000");
        grid.setTextMatrix(row, 6, "25");

        std::shared_ptr<sim::Analyzer> a;
        std::shared_ptr<sim::Mq7> mq7;
        if (c.model == sim::Model::Mq7) {
            a = mq7 = analyzer<sim::Mq7>(c.model);
            auto st = mq7->state(); // the MQ7 keeps its ear with its audiometer's state
            st.ear = c.held;
            mq7->setState(st);
        } else {
            a = analyzer(c.model);
            a->setEar(c.held);
        }
        a->setScreen(c.screen);
        SendTargets(grids, c.ear);

        EXPECT_EQ(shown(), std::vector<std::string>{"Target curve has been sent to the analyzer."});
        Sent want{{60, {}}, {134, {15}}, {76, {}}};
        want.insert(want.end(), c.selection.begin(), c.selection.end());
        const Sent s = sent();
        ASSERT_EQ(s.size(), want.size() + 1) << ::testing::PrintToString(s);
        EXPECT_EQ(Sent(s.begin(), s.end() - 1), want);
        EXPECT_EQ(s.back().first, 9);
        const bool mq34 = c.model == sim::Model::Mq3 || c.model == sim::Model::Mq4;
        ASSERT_EQ(a->targets().size(), 1u);
        EXPECT_EQ(a->targets()[0].size(), mq34 ? 25u : 89u);
        EXPECT_EQ(mq7 ? mq7->state().ear : a->ear(), c.after);
    }
};

// 76 reads 2 right / 1 left; the ear is selected with [f, 0].
TEST_F(TargetEar, Mq3Mq4AndMq7TakeTheEarAndAZero) {
    const Case cases[] = {
        {"MQ3 left", sim::Model::Mq3, {6, 0}, 1, 2, {{75, {1, 0}}}, 1},
        {"MQ3 right", sim::Model::Mq3, {6, 0}, 0, 1, {{75, {2, 0}}}, 2},
        {"MQ4 left", sim::Model::Mq4, {6, 0}, 1, 2, {{75, {1, 0}}}, 1},
        {"MQ4 right", sim::Model::Mq4, {6, 0}, 0, 1, {{75, {2, 0}}}, 2},
        {"MQ7 left", sim::Model::Mq7, {6, 0}, 1, 2, {{75, {1, 0}}}, 1},
        // The MQ7's second word 1 also skips the screen preparation.
        {"MQ7 right, second word 1", sim::Model::Mq7, {1, 1}, 0, 1, {{75, {2, 0}}}, 2},
        {"MQ3 right, already right", sim::Model::Mq3, {6, 0}, 0, 2, {}, 2},
    };
    for (const auto& c : cases) sendTo(c);
}

// 76 reads 1 right / 0 left; the ear is selected with [f] alone.
TEST_F(TargetEar, OtherAnalyzersTakeTheEarAlone) {
    const Case cases[] = {
        {"MQ8 left", sim::Model::Mq8, {6, 0}, 1, 1, {{75, {0}}}, 0},
        {"MQ8 right", sim::Model::Mq8, {6, 0}, 0, 0, {{75, {1}}}, 1},
        {"MQ1 left", sim::Model::Mq1, {6, 0}, 1, 1, {{75, {0}}}, 0},
        {"MQ2 right", sim::Model::Mq2, {6, 0}, 0, 0, {{75, {1}}}, 1},
        {"MQ8 left, already left", sim::Model::Mq8, {6, 0}, 1, 0, {}, 0},
    };
    for (const auto& c : cases) sendTo(c);
}

} // namespace
} // namespace zam::realear::testing
