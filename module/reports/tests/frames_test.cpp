// The speech frame's grid and SRT scale, and the evaluation block on the rectangles its callers
// give it.
#include "report_fixture.h"

#include "reports/blocks.h"

#include <gtest/gtest.h>

namespace zam::reports {
namespace {

using test::ReportTest;
using Frames = ReportTest;

// The 10-dB amplitude lines dotted, the 5-dB lines solid; the SRT labels under origin + v
// while below 120, none from an origin of 120.
TEST_F(Frames, SpeechGridAndSrtScale) {
    ReportContext& c = reportContext();
    c.geometry.speechGraphLeft = 80;
    c.geometry.speechGraphRight = 860;
    c.geometry.speechGraphTop = 150;
    c.geometry.speechGraphBottom = 400;
    struct Case {
        int16_t origin;
        std::vector<std::string> labels;
    };
    for (const Case& k : {Case{30, {"0 ", "10", "20", "30", "40", "50", "60", "70", "80"}}, Case{120, {}}}) {
        host::audiometerSettings.speechDefaultSRTOrigin = k.origin;
        ReportPage page(printerFixture.printer);
        PrnSpeechAudiogramGraphLines(page, c);
        EXPECT_EQ(c.geometry.graphLevelHigh, 100);
        EXPECT_EQ(c.geometry.graphLevelLow, 0);
        int dotted = 0, solid = 0;
        std::vector<std::string> srt;
        for (const auto& op : page.operations()) {
            if (op.kind == PageOperation::Kind::Line && op.x1 == op.x2 && std::min(op.y1, op.y2) == 150 &&
                std::max(op.y1, op.y2) == 400)
                (op.style == LineStyle::Dotted ? dotted : solid)++;
            if (op.kind == PageOperation::Kind::Text && op.y1 == 275 && op.text != "SRT (dB)") {
                srt.push_back(op.text);
                const double v = op.text == "0 " ? 0 : std::stod(op.text);
                EXPECT_DOUBLE_EQ(op.x1, 80 + 780 * (k.origin + v) / 120 - 8);
            }
        }
        EXPECT_EQ(dotted, 13) << "0, 10, ... 120 dB";
        EXPECT_EQ(solid, 12 + 2) << "the 5-dB lines and the frame's sides";
        EXPECT_EQ(srt, k.labels) << k.origin;
        EXPECT_TRUE(messages().empty());
    }
}

struct Rect {
    double l, t, r, b;
};

std::vector<Rect> boxes(const ReportPage& page) {
    std::vector<Rect> out;
    for (const auto& op : page.operations())
        if (op.kind == PageOperation::Kind::Box) out.push_back({op.x1, op.y1, op.x2, op.y2});
    return out;
}

// On the numeric report's rectangle the rows take 96 units of each 100-unit half; on a
// rectangle 100 units high they are scaled into their 50-unit halves without overlapping, and
// on a narrower one the ten columns share its width.
TEST_F(Frames, EvaluationBlockKeepsEachEarInsideItsHalf) {
    realEar.RECDValues[0][0] = 5;
    realEar.REDDValues[1][9] = -2.5;
    ReportTexts texts;
    texts.reportEvaluationDate = "2024/03/07";
    for (const Rect area : {Rect{13, 780, 987, 980}, Rect{13, 820, 987, 920}, Rect{50, 820, 860, 920}}) {
        ReportPage page(printerFixture.printer);
        PrnDataPageHeading(page, int16_t(area.l), int16_t(area.r), int16_t(area.t), int16_t(area.b), texts, realEar);
        const auto all = boxes(page);
        ASSERT_EQ(all.size(), 1u + 2 * 30);
        const double ym = area.t + (area.b - area.t) / 2;
        for (int ear = 0; ear < 2; ++ear) {
            const double top = ear == 0 ? area.t : ym, bottom = ear == 0 ? ym : area.b;
            double lowest = 0;
            for (int i = 0; i < 30; ++i) {
                const Rect& b = all[1 + ear * 30 + i];
                EXPECT_GE(b.t, top) << area.b - area.t << " ear " << ear;
                EXPECT_LE(b.b, bottom) << area.b - area.t << " ear " << ear;
                EXPECT_LE(b.r, area.r) << area.r << " ear " << ear;
                lowest = std::max(lowest, b.b);
            }
            if (area.b - area.t == 200) {
                EXPECT_DOUBLE_EQ(lowest - top, 96);
            }
            if (area.r == 987) {
                EXPECT_DOUBLE_EQ(all[1 + ear * 30 + 9].r, 460 + 450 + 50) << "50 units each";
            }
            // The three rows of one column do not overlap.
            for (int row = 0; row + 1 < 3; ++row)
                EXPECT_LT(all[1 + ear * 30 + row * 10].b, all[1 + ear * 30 + (row + 1) * 10].t);
        }
        // Each text lies inside the block.
        for (const auto& op : page.operations())
            if (op.kind == PageOperation::Kind::Text && !op.text.empty()) {
                EXPECT_GE(op.y1, area.t) << op.text;
                EXPECT_LE(op.y2, area.b + 1e-9) << op.text;
            }
        EXPECT_EQ(test::textsOf(page, "5").size(), 1u);
        EXPECT_EQ(test::textsOf(page, "-2.5").size(), 1u);
        EXPECT_EQ(test::textsOf(page, "2024/03/07").size(), 1u);
    }
}

} // namespace
} // namespace zam::reports
