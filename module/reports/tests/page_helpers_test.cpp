// The level scale, the wrapping text printer and the dotted graph lines, on the page's record.
#include "fixture.h"

#include "host/settings.h"
#include "reports/page_helpers.h"

#include <gtest/gtest.h>

namespace zam::reports {
namespace {

TEST(LevelToPageY, ClampsTheCallersLevelAndMapsTheRange) {
    ReportGeometry g;
    g.graphLevelLow = -20;
    g.graphLevelHigh = 120;
    struct Case {
        double level, clamped, y;
    };
    // Frame from y 200 (-20 dB) to 1000 (120 dB).
    for (const Case c : {Case{130, 120, 1000}, Case{-25, -20, 200}, Case{50, 50, 600}, Case{120, 120, 1000}}) {
        double level = c.level;
        EXPECT_DOUBLE_EQ(LevelToPageY(level, 200, 1000, g), c.y) << c.level;
        EXPECT_DOUBLE_EQ(level, c.clamped) << c.level;
    }
    // The clamp does not follow the graph's range: the speech graph's 0..100 % keeps 110.
    g.graphLevelLow = 0;
    g.graphLevelHigh = 100;
    double score = 110;
    EXPECT_DOUBLE_EQ(LevelToPageY(score, 720, 920, g), 920 - (100 - 110) * 200.0 / 100);
    g.graphLevelLow = g.graphLevelHigh;
    EXPECT_THROW(LevelToPageY(score, 0, 1, g), runtime::Error);
}

std::string printed(const ReportPage& page) {
    std::string s;
    for (const auto& op : page.operations())
        if (op.kind == PageOperation::Kind::Text) s += op.text;
    return s;
}

// Wrapped at the right bound to the left margin, the first line indented by "WW"; control
// characters print as blanks and never break; what does not fit above the bottom is dropped.
TEST(GeneralTextPrint, WrapsIndentsAndStopsAtTheBottom) {
    test::PrinterFixture f;
    ReportPage page(f.printer);
    page.setFontSize(8);
    page.setCurrentX(100);
    page.setCurrentY(500);
    int16_t margin = 110;
    GeneralTextPrint(page, "ab\ncd\te", 900, 990, margin);
    const double w = std::round(page.textWidth("WW"));
    ASSERT_FALSE(page.operations().empty());
    EXPECT_DOUBLE_EQ(page.operations().front().x1, 100 + w);
    EXPECT_EQ(printed(page), "ab cd e");
    for (const auto& op : page.operations()) EXPECT_DOUBLE_EQ(op.y1, 500) << "no line break";

    ReportPage narrow(f.printer);
    narrow.setFontSize(8);
    narrow.setCurrentX(100);
    narrow.setCurrentY(500);
    const double h = std::round(narrow.textHeight("Wp"));
    const std::string longText(400, 'm');
    GeneralTextPrint(narrow, longText, 300, static_cast<int16_t>(500 + 3 * h), margin);
    double lastY = 0, minX = 1e9;
    size_t chars = 0;
    for (const auto& op : narrow.operations()) {
        if (op.kind != PageOperation::Kind::Text || op.text.empty()) continue;
        ++chars;
        lastY = std::max(lastY, op.y1);
        minX = std::min(minX, op.x1);
        EXPECT_LT(op.x1, 300 - std::round(narrow.textWidth("WW")) + 1e-9);
    }
    EXPECT_LT(chars, longText.size()) << "the rest is dropped";
    EXPECT_DOUBLE_EQ(minX, margin);
    EXPECT_LT(lastY, 500 + 3 * h - h + 1e-9);
    EXPECT_TRUE(f.messages().empty());
}

TEST(GeneralTextPrint, AFailureIsReportedOnceAndMarksTheJob) {
    test::PrinterFixture f;
    ReportPage page(f.printer);
    page.refuseOperation(4, runtime::Error(7, "Out of memory"));
    int16_t margin = 10;
    GeneralTextPrint(page, "text", 900, 990, margin);
    GeneralTextPrint(page, "text", 900, 990, margin);
    EXPECT_TRUE(page.failed());
    ASSERT_EQ(f.messages().size(), 1u);
    EXPECT_EQ(f.messages()[0], "GeneralTextPrint_ERR: 7. Out of memory");
}

struct LinesCase {
    double x1, x2, y1, y2;
};

// A vertical line at each audiogram frequency (125 Hz on x1, 16000 Hz on x1 + w) and 14 level
// lines, the top edge without one; nothing with the setting off; the pen ends solid.
TEST(PrnAudGraphLines, FrequencyAndLevelLines) {
    test::PrinterFixture f;
    const bool saved = host::audiometerSettings.showGraphLines;
    for (const LinesCase c : {LinesCase{50, 570, 100, 240}, LinesCase{133.3, 933.3, 200, 1000}}) {
        host::audiometerSettings.showGraphLines = true;
        ReportPage page(f.printer);
        page.setDrawWidth(3);
        PrnAudGraphLines(page, c.x1, c.x2, c.y1, c.y2);
        const auto& ops = page.operations();
        ASSERT_EQ(ops.size(), 27u);
        const double w = std::nearbyint(c.x2 - c.x1), h = std::nearbyint(c.y2 - c.y1);
        EXPECT_DOUBLE_EQ(ops[0].x1, c.x1);
        EXPECT_DOUBLE_EQ(ops[12].x1, c.x1 + w);
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(ops[i].style, LineStyle::Dotted);
            EXPECT_EQ(ops[i].penWidth, 1);
            EXPECT_EQ(ops[i].color, QColor(Qt::black));
            EXPECT_DOUBLE_EQ(ops[i].y1, c.y1);
            EXPECT_DOUBLE_EQ(ops[i].y2, c.y1 + h);
        }
        for (int j = 1; j <= 14; ++j) {
            const auto& op = ops[12 + j];
            EXPECT_DOUBLE_EQ(op.y1, c.y1 + h * j / 14) << j;
            EXPECT_DOUBLE_EQ(op.x2, c.x1 + w);
        }
        EXPECT_DOUBLE_EQ(ops.back().y1, c.y1 + h);
        if (c.y2 - c.y1 == 140) {
            EXPECT_DOUBLE_EQ(ops[13].y1, c.y1 + 10);
        }
        EXPECT_EQ(page.drawStyle(), LineStyle::Solid);
        EXPECT_EQ(page.drawWidth(), 1);

        host::audiometerSettings.showGraphLines = false;
        ReportPage off(f.printer);
        off.setDrawStyle(LineStyle::Dotted);
        PrnAudGraphLines(off, c.x1, c.x2, c.y1, c.y2);
        EXPECT_TRUE(off.operations().empty());
        EXPECT_EQ(off.drawStyle(), LineStyle::Dotted) << "the pen is not touched";
    }
    host::audiometerSettings.showGraphLines = saved;
}

} // namespace
} // namespace zam::reports
