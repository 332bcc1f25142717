// The fitting rules over the pure function, and the target column they write.
#include "realear/targets.h"

#include "host/error_report.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zam::realear {
namespace {

// Index of a target frequency in a TargetLevels array.
size_t at(int32_t hz) {
    // Linear search. An unlisted frequency records a non-fatal failure and yields index 0, so the
    // calling test runs on and is still marked failed. A fatal assertion would not compile here,
    // because it returns no value.
    for (size_t i = 0; i < targetFrequencies.size(); ++i)
        if (targetFrequencies[i] == hz) return i;
    ADD_FAILURE() << hz;
    return 0;
}

// Frequencies not named stay empty, which differs from a threshold of 0. If a frequency is given
// twice, the later value wins.
TargetLevels levels(std::initializer_list<std::pair<int32_t, float>> points) {
    TargetLevels t{};
    for (auto [hz, v] : points) t[at(hz)] = v;
    return t;
}

TEST(TargetRules, WorkedExamples) {
    // Only the gain at `hz` is compared; the other thresholds are there to feed the NAL-RP sum.
    struct Case {
        const char* name;
        int32_t rule;
        TargetLevels thresholds;
        int32_t hz;
        float gain;
    };
    // The first NAL-RP case has sum 150, so x = 0.05 x 150 = 7.5 and the gain is 0.31 x 50 + 7.5 +
    // 1 = 24. In the second, sum 270 gives x = 9 + 0.116 x 90 = 19.44, and 24.8 + 19.44 - 8 =
    // 36.24; the profound correction adds the remaining 4. Berger turns 42.5 into 42 (43 would
    // give 26.875), then 42 x 0.625 = 26.25.
    const Case cases[] = {
        {"POGO 250 Hz", rule::Pogo, levels({{250, 40}}), 250, 10},
        {"NAL-RP sum 150", rule::NalRp, levels({{500, 40}, {1000, 50}, {2000, 60}}), 1000, 24},
        {"NAL-RP sum 270, profound 100", rule::NalRp, levels({{500, 80}, {1000, 90}, {2000, 100}}), 500, 40.24f},
        {"Berger rounds the threshold first", rule::Berger, levels({{1000, 42.5f}}), 1000, 26.25f},
        {"one third", rule::OneThird, levels({{6000, 60}}), 6000, 14.8f},
        {"two thirds", rule::TwoThirds, levels({{500, 30}}), 500, 17.1f},
        {"one half", rule::OneHalf, levels({{125, 50}}), 125, 18},
        {"a gain below 0 is 0", rule::Pogo, levels({{250, 10}}), 250, 0},
    };
    for (const auto& c : cases) {
        const auto g = targetGains(c.thresholds, c.rule);
        // Fatal, because the next line dereferences the optional; a missing gain ends the whole
        // test, not just this case.
        ASSERT_TRUE(g[at(c.hz)]) << c.name;
        EXPECT_NEAR(*g[at(c.hz)], c.gain, 1e-4) << c.name;
    }
}

TEST(TargetRules, GapsServeTheSumOnlyAnd10000HzNeverHasAGain) {
    // 1000 Hz missing between 750 (40) and 1500 (50): 45 for the sum, no gain of its own.
    auto g = targetGains(levels({{500, 40}, {750, 40}, {1500, 50}, {2000, 60}}), rule::NalRp);
    EXPECT_FALSE(g[at(1000)]);
    const float x = 0.05f * (40 + 45 + 60);
    EXPECT_NEAR(*g[at(500)], 0.31f * 40 + x - 8, 1e-4);
    // A threshold given at 10000 Hz is ignored; 8000 and 12000 still get theirs.
    TargetLevels t = levels({{8000, 50}, {12000, 60}});
    t[at(10000)] = 55;
    g = targetGains(t, rule::Pogo);
    EXPECT_FALSE(g[at(10000)]);
    // Comparing the optional with a number needs no check first: an empty gain is simply unequal.
    EXPECT_EQ(g[at(8000)], 25.0f);
    EXPECT_EQ(g[at(12000)], 30.0f);
    // Nothing at all: nothing out.
    g = targetGains({}, rule::NalRp);
    for (const auto& v : g) EXPECT_FALSE(v);
}

TEST(TargetRules, ProfoundRowByThe2000HzThreshold) {
    EXPECT_FALSE(nalProfoundRow(94.9f));
    // Rows start every 5 dB from 95 and the threshold is taken down to its row: 104 stays in row
    // 1, though 105 is nearer. Above 120 the last row holds.
    const std::pair<float, int> rows[] = {{95, 0}, {97, 0}, {100, 1}, {104, 1}, {120, 5}, {125, 5}};
    for (auto [h, row] : rows) EXPECT_EQ(nalProfoundRow(h), row) << h;
    // Applied at each entry's own frequency: the gain minus the plain formula is the table's.
    for (float h2000 : {95.f, 97.f, 100.f, 120.f, 125.f}) {
        TargetLevels t{};
        // Every slot but 10000 Hz is filled, so each gain read below exists; the 2000 Hz slot is
        // then replaced by the value under test.
        for (size_t i = 0; i < t.size(); ++i)
            if (i != at(10000)) t[i] = 90;
        t[at(2000)] = h2000;
        const auto g = targetGains(t, rule::NalRp);
        const float s = 90 + 90 + h2000;
        // With 90 at 500 and 1000 Hz the sum is at least 275, so only the branch above 180 is
        // needed. For 95 at 2000 Hz, x = 9 + 0.116 x 95 = 20.02.
        const float x = 9.0f + 0.116f * (s - 180);
        const auto r = targetRule(rule::NalRp);
        const int row = *nalProfoundRow(h2000);
        for (size_t i = 0; i < t.size(); ++i) {
            if (!t[i]) continue;
            const float plain = r.multipliers[i] * *t[i] + x + r.offsets[i];
            EXPECT_NEAR(*g[i] - plain, nalProfoundCorrection[static_cast<size_t>(row)][i], 1e-3)
                << h2000 << " at " << targetFrequencies[i];
        }
    }
}

// The published NAL-RP formula, in double, by frequency in Hz.
double nalOracle(const std::map<int, double>& h, int hz) {
    auto get = [&](int f) { return h.count(f) ? h.at(f) : 0.0; };
    const double sum = get(500) + get(1000) + get(2000);
    // Both branches give 9 at a sum of 180, so the curve has no jump there.
    const double x = sum > 180 ? 9 + 0.116 * (sum - 180) : 0.05 * sum;
    const std::map<int, double> k{{250, -17}, {500, -8}, {1000, 1}, {1500, 1},
                                  {2000, -1}, {3000, -2}, {4000, -2}, {6000, -2}};
    return std::max(0.0, 0.31 * h.at(hz) + x + k.at(hz));
}

TEST(TargetRules, NalRpFollowsThePublishedFormula) {
    const int hz[] = {250, 500, 1000, 1500, 2000, 3000, 4000, 6000};
    // Columns follow `hz`, so indexes 1, 2 and 4 are the 500, 1000 and 2000 Hz values that make
    // the sum. The 2000 Hz column stops at 90 to stay clear of the profound rows. In the last row
    // the sum is 40 and x is 2, so 250 Hz comes to 3.1 + 2 - 17 = -11.9 and is held at 0.
    const std::vector<std::vector<double>> audiograms = {
        {40, 40, 40, 40, 40, 40, 40, 40},       // flat, sum 120
        {60, 60, 60, 60, 60, 60, 60, 60},       // flat, sum 180
        {70, 65, 60, 55, 50, 45, 40, 40},       // rising, sum 175
        {20, 30, 45, 55, 70, 80, 85, 90},       // sloping, sum 145
        {50, 60, 75, 80, 90, 90, 90, 90},       // sloping, sum 225
        {10, 10, 10, 15, 20, 30, 50, 70},       // gains below 0 at low frequencies
    };
    for (const auto& a : audiograms) {
        std::map<int, double> h;
        TargetLevels t{};
        for (size_t i = 0; i < 8; ++i) {
            h[hz[i]] = a[i];
            t[at(hz[i])] = static_cast<float>(a[i]);
        }
        const auto g = targetGains(t, rule::NalRp);
        for (int f : hz) EXPECT_NEAR(*g[at(f)], nalOracle(h, f), 0.01) << "at " << f << " Hz, sum " << a[1] + a[2] + a[4];
    }
}

TEST(TargetRules, NamesAndRecords) {
    EXPECT_EQ(ruleHeaderName(rule::NalRp), "NAL-RP");
    EXPECT_EQ(ruleHeaderName(rule::Berger), "Berger");
    EXPECT_EQ(ruleHeaderName(rule::TwoThirds), "2/3");
    EXPECT_EQ(ruleHeaderName(rule::OneHalf), "1/2");
    // 0 is also what the rule record holds for an ear without a target, so it must not resolve to
    // a rule.
    EXPECT_THROW(targetRule(0), runtime::Error);
    EXPECT_THROW(targetRule(7), runtime::Error);
    EXPECT_EQ(targetRule(rule::Berger).multipliers[at(3000)], 0.588f);
}

// --- the grid step ------------------------------------------------------------------------

class TargetColumn : public ::testing::Test {
protected:
    // The rule record outlives a single test, so it is reset here. The modified flag is cleared
    // after the grids are prepared, so that a later change of it comes from the call under test.
    void SetUp() override {
        targetRuleRecord = {};
        grids_.Audio_PrepareGrids();
        grids_.clearModifiedFlag();
    }
    // The numbering is crossed: ear 0 is the right ear and uses CrvGrid2, ear 1 the left and uses
    // CrvGrid1.
    audiogram::FlexGridModel& grid(int16_t ear) { return ear == 0 ? grids_.CrvGrid2 : grids_.CrvGrid1; }
    // Looks only in the right ear's grid, yet the result serves both ears, so both grids must list
    // the frequencies in the same rows.
    int row(int32_t hz) {
        auto& g = grids_.CrvGrid2;
        for (int r = g.FixedRows(); r < g.Rows(); ++r)
            if (g.TextMatrix(r, 0) == std::to_string(hz)) return r;
        ADD_FAILURE() << hz;
        return 0;
    }
    // Column 1 takes the threshold as text, so a test can enter marks such as "*70" or plain
    // nonsense; column 6 holds the target.
    void threshold(int16_t ear, int32_t hz, const std::string& text) { grid(ear).setTextMatrix(row(hz), 1, text); }
    std::string target(int16_t ear, int32_t hz) { return grid(ear).TextMatrix(row(hz), 6); }
    std::vector<std::string> column(int16_t ear) {
        std::vector<std::string> out;
        for (int r = grid(ear).FixedRows(); r < grid(ear).FixedRows() + 13; ++r) out.push_back(grid(ear).TextMatrix(r, 6));
        return out;
    }

    ui::ScriptedUi ui_;
    audiogram::AudiogramDataGrids grids_;
    std::vector<int32_t> drawn_;
    // Records the ear of each redraw request, which lets the tests check both the order and the
    // absence of redraws.
    std::function<void(int32_t)> draw_ = [this](int32_t e) { drawn_.push_back(e); };
};

TEST_F(TargetColumn, WritesRoundedGainsTheRuleNameAndTheRecordOfThatEarOnly) {
    threshold(0, 500, "80");
    threshold(0, 1000, "90");
    threshold(0, 2000, "100");
    threshold(0, 4000, "*70"); // no response: no threshold
    threshold(1, 1000, "55");
    grid(0).setTextMatrix(row(8000), 6, "old");
    CreatingTargetCurve(grids_, 0, rule::NalRp, draw_);
    // The exact gain is 40.24, as in the worked example with the same three thresholds.
    EXPECT_EQ(target(0, 500), "40");
    EXPECT_EQ(target(0, 4000), "");
    EXPECT_EQ(target(0, 8000), ""); // the column is emptied first
    EXPECT_EQ(grids_.CrvGridHdr2.TextMatrix(1, 6), "NAL-RP");
    EXPECT_EQ(target(1, 1000), "");
    EXPECT_EQ(targetRuleRecord.rightTargetRule, rule::NalRp);
    EXPECT_EQ(targetRuleRecord.leftTargetRule, 0);
    // -1 means modified; SetUp left the flag at 0.
    EXPECT_EQ(grids_.getModifiedFlag(), -1);
    EXPECT_EQ(drawn_, std::vector<int32_t>{0});
    EXPECT_TRUE(ui_.messages().shown.empty());

    CreatingTargetCurve(grids_, 1, rule::Berger, draw_);
    EXPECT_EQ(target(1, 1000), "34"); // 0.625 x 55 = 34.375
    EXPECT_EQ(grids_.CrvGridHdr1.TextMatrix(1, 6), "Berger");
    // Creating the left ear's target must leave the right ear's column as it was.
    EXPECT_EQ(target(0, 500), "40");
    EXPECT_EQ(targetRuleRecord.leftTargetRule, rule::Berger);
    EXPECT_EQ(drawn_, (std::vector<int32_t>{0, 1}));
}

TEST_F(TargetColumn, TooFewThresholdsSayWhyAndStillRecordTheRule) {
    const std::string message =
        "Unable to create a target. There might not be enough AC data points available to create a target curve.";
    // None at all.
    grid(0).setTextMatrix(row(500), 6, "12");
    CreatingTargetCurve(grids_, 0, rule::Pogo, draw_);
    EXPECT_EQ(column(0), std::vector<std::string>(13, ""));
    EXPECT_EQ(grids_.CrvGridHdr2.TextMatrix(1, 6), "POGO");
    EXPECT_EQ(targetRuleRecord.rightTargetRule, rule::Pogo);
    // Only 12000 and 16000 Hz: written, but no target created.
    threshold(0, 12000, "60");
    threshold(0, 16000, "70");
    CreatingTargetCurve(grids_, 0, rule::Pogo, draw_);
    EXPECT_EQ(target(0, 12000), "30");
    EXPECT_EQ(target(0, 16000), "35");
    // One message from each of the two calls: writing gains at 12000 and 16000 Hz alone does not
    // count as a target, so the second call reports and skips the redraw too.
    ASSERT_EQ(ui_.messages().shown.size(), 2u);
    for (const auto& m : ui_.messages().shown) {
        EXPECT_EQ(m.text, message);
        EXPECT_EQ(m.caption, "KORVA Audiometer Module");
    }
    EXPECT_TRUE(drawn_.empty());
    EXPECT_EQ(host::PointerDepth(), -1);
}

// Unlike the case of too few thresholds, a failed conversion must leave everything untouched: the
// old column, its heading, the modified flag and the rule record. The thresholds therefore have to
// be read before the column is emptied.
TEST_F(TargetColumn, AThresholdThatIsNoNumberWritesNothing) {
    threshold(0, 500, "40");
    threshold(0, 1000, "abc");
    grid(0).setTextMatrix(row(500), 6, "kept");
    CreatingTargetCurve(grids_, 0, rule::NalRp, draw_);
    ASSERT_EQ(ui_.messages().shown.size(), 1u);
    // rfind with start position 0 matches only at the beginning, so this checks the prefix and
    // leaves the rest of the error text open.
    EXPECT_EQ(ui_.messages().shown[0].text.rfind("CreatingTargetCurveERR: ", 0), 0u) << ui_.messages().shown[0].text;
    EXPECT_EQ(target(0, 500), "kept");
    EXPECT_EQ(grids_.CrvGridHdr2.TextMatrix(1, 6), "Target");
    EXPECT_EQ(grids_.getModifiedFlag(), 0);
    EXPECT_EQ(targetRuleRecord.rightTargetRule, 0);
    // The failing path must leave the same pointer depth as the path with too few thresholds.
    EXPECT_EQ(host::PointerDepth(), -1);
}

} // namespace
} // namespace zam::realear
