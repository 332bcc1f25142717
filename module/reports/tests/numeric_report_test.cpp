// The "Numeric Data" report, from the driver call to the PDF the test printer writes.
#include "report_fixture.h"

#include "reports/blocks.h"
#include "reports/drivers.h"
#include "runtime/datetime.h"

#include <QPageLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace zam::reports {
namespace {

using test::ReportTest;

// Page units of a 1000 x 1000 scale to points on the paper, and back.
QPointF onPaper(const print::Printer& p, double x, double y) {
    const QRectF r = p.pageLayout().paintRect(QPageLayout::Point);
    return {r.left() + x * r.width() / 1000, r.top() + y * r.height() / 1000};
}
double unitY(const print::Printer& p, double yPoints) {
    const QRectF r = p.pageLayout().paintRect(QPageLayout::Point);
    return (yPoints - r.top()) * 1000 / r.height();
}

const test::PdfWord* word(const std::vector<test::PdfWord>& words, const std::string& text) {
    for (const auto& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

struct PaperCase {
    int16_t code;
    double width, height;
};

class NumericReport : public ReportTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(NumericReport, PrintsTheGridsAsTheyStandOnOnePage) {
    host::printPaperSize = GetParam().code;
    auto& right = grids.CrvGrid2;
    auto& left = grids.CrvGrid1;
    const int r0 = right.FixedRows(), c0 = right.FixedCols();
    right.setTextMatrix(r0 + 4, c0, "*90");       // 1000 Hz, air threshold
    left.setTextMatrix(left.FixedRows() + 4, left.FixedCols(), "35");
    right.setTextMatrix(r0 + 12, c0 + 5, "17");  // 16000 Hz, target
    const bool fourteenth = right.Rows() > r0 + 13;
    if (fourteenth) right.setTextMatrix(r0 + 13, c0, "77");
    grids.Grid3.setTextMatrix(grids.Grid3.FixedRows() + 2, grids.Grid3.FixedCols() + 8, "44");
    right.setRow(r0 + 1);
    right.setCol(c0 + 2);
    realEar.RECDValues[0][3] = 12.25;
    realEar.REDDValues[1][0] = -3.5;

    ASSERT_TRUE(PrnNumericDataReport());
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(right.Row(), r0 + 1) << "the user's current cell stays";
    EXPECT_EQ(right.Col(), c0 + 2);

    const auto info = test::pdfInfo(pdf());
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width, GetParam().width, 0.5);
    EXPECT_NEAR(info.height, GetParam().height, 0.5);
    const auto words = test::pdfWords(pdf());
    const print::Printer& p = *printerFixture.printer;
    // "*90" under the red R of the air threshold, "35" under the blue L.
    const auto* r90 = word(words, "*90");
    const auto* l35 = word(words, "35");
    ASSERT_TRUE(r90 && l35);
    const double c = 61, x0 = 13;
    EXPECT_NEAR(r90->xMin, onPaper(p, x0 + 4 * c + 6, 0).x(), 1.0);
    EXPECT_NEAR(l35->xMin, onPaper(p, x0 + 5 * c + 6, 0).x(), 1.0);
    EXPECT_NEAR(r90->yMin, onPaper(p, 0, 150 + 21 * 4 + 5).y(), 1.0);
    const auto* t17 = word(words, "17");
    ASSERT_TRUE(t17);
    EXPECT_GT(unitY(p, t17->yMin), 402);
    EXPECT_LT(unitY(p, t17->yMax), 420 + 0.5);
    EXPECT_EQ(word(words, "77"), nullptr) << "the row below the 13 frequencies has no frequency";
    const auto* sf = word(words, "44");
    ASSERT_TRUE(sf);
    EXPECT_NEAR(sf->xMin, onPaper(p, x0 + 2 * 89 + 89 * 8 + 6, 0).x(), 1.0);
    const std::string text = test::pdfText(pdf());
    for (const char* s : {"Hearing Evaluation Report", "Sound Field Audiometry - Curve Data", "Evaluation Date:",
                          "12.25", "-3.5", "16000", "TARGET", "Binaural"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    test::keepScreenshot(pdf(), GetParam().code == 1 ? "report-numeric-letter" : "report-numeric-a4");
}

INSTANTIATE_TEST_SUITE_P(Papers, NumericReport,
                         ::testing::Values(PaperCase{1, 612, 792}, PaperCase{9, 595.3, 841.9}),
                         [](const auto& info) { return std::string(info.param.code == 1 ? "Letter" : "A4"); });

using NumericReportLog = ReportTest;

// The sound-field captions in red, blue and black in each group, the values black; an empty
// grid prints the frame, the headers and the 13 frequencies.
TEST_F(NumericReportLog, CaptionsColouredAndEmptyGridsFramed) {
    grids.Grid3.setTextMatrix(grids.Grid3.FixedRows(), grids.Grid3.FixedCols(), "50");
    ASSERT_TRUE(PrnNumericDataReport());
    const auto& ops = reportContext().lastPage;
    std::vector<QColor> captionColours;
    for (const auto& op : ops)
        if (op.kind == PageOperation::Kind::Text && (op.text == "Right" || op.text == "Left" || op.text == "Binaural"))
            captionColours.push_back(op.color);
    const QColor red(255, 0, 0), blue(0, 0, 255), black(0, 0, 0);
    EXPECT_EQ(captionColours, (std::vector<QColor>{red, blue, black, red, blue, black, red, blue, black}));
    for (const auto& op : ops) {
        if (op.kind == PageOperation::Kind::Text && op.text == "50") {
            EXPECT_EQ(op.color, black);
        }
    }
    // Each table's frequency column, top to bottom: each frequency once, in its own row
    // (rows 21 units high from the table's first row; the last, 18 high, has its text as far
    // above the table's bottom line as the others above their next row's line).
    const std::vector<std::string> frequencies{"125",  "250",  "500",  "750",  "1000",  "1500", "2000",
                                               "3000", "4000", "6000", "8000", "12000", "16000"};
    struct Column {
        const char* table;
        double x, firstRow;
    };
    for (const Column& col : {Column{"curve data", 13 + 1.5 * 61, 150}, Column{"sound field", 13 + 89 / 2.0, 500}}) {
        std::vector<std::pair<double, std::string>> printed;
        for (const auto& op : ops)
            if (op.kind == PageOperation::Kind::Text && op.x1 == col.x && op.y1 >= col.firstRow &&
                op.y1 < col.firstRow + 13 * 21)
                printed.emplace_back(op.y1, op.text);
        std::sort(printed.begin(), printed.end());
        std::vector<std::pair<double, std::string>> expected;
        for (size_t k = 0; k < frequencies.size(); ++k) expected.emplace_back(col.firstRow + 21.0 * k + 5, frequencies[k]);
        expected.back().first = col.firstRow + 270 - 21 + 5;
        EXPECT_EQ(printed, expected) << col.table;
    }
}

// The evaluation date and time: a new test prints now; an opened test its action's date and
// time of day when the opened date is set (the time of day from the action's time when the date
// is at midnight, as the module stores it); an invalid action date prints nothing.
TEST_F(NumericReportLog, EvaluationDateAndTime) {
    withClient("Ann", "Lee");
    struct Case {
        const char* what;
        bool action;
        noah::Date actionDate;
        noah::Date actionTime;
        runtime::DateTime opened;
        const char* dateFormat;
        std::string date, time; // "now": today's
    };
    using namespace std::chrono;
    const noah::Date stored = sys_days(year{2024} / 3 / 7) + hours(14) + minutes(5);
    const noah::Date invalid = sys_days(year{12000} / 1 / 1);
    const noah::Date midnight = sys_days(year{2024} / 3 / 7);
    // As the module writes it: the time of day on day 0 (30 December 1899).
    const noah::Date timeOfDay = sys_days(year{1899} / 12 / 30) + hours(9) + minutes(41) + seconds(59);
    const auto opened = runtime::makeDate(2024, 3, 7);
    const Case cases[] = {
        {"new test", false, {}, {}, {}, "yyyy/mm/dd", "now", "now"},
        {"opened date 0", true, stored, {}, {}, "yyyy/mm/dd", "", ""},
        {"opened", true, stored, {}, opened, "yyyy/mm/dd", "2024/03/07", "14:05"},
        {"other format", true, stored, {}, opened, "dd.mm.yyyy", "07.03.2024", "14:05"},
        {"time apart", true, midnight, timeOfDay, opened, "yyyy/mm/dd", "2024/03/07", "09:41"},
        {"date's own time kept", true, stored, timeOfDay, opened, "yyyy/mm/dd", "2024/03/07", "14:05"},
        {"time with a date", true, midnight, stored - hours(2), opened, "yyyy/mm/dd", "2024/03/07", "12:05"},
        {"midnight, no time", true, midnight, {}, opened, "yyyy/mm/dd", "2024/03/07", "00:00"},
        {"invalid action date", true, invalid, {}, opened, "yyyy/mm/dd", "", ""},
    };
    for (const Case& c : cases) {
        host::generalDateFormat = c.dateFormat;
        openedDate = c.opened;
        host::noahSession.currentAudiogramAction = nullptr;
        if (c.action) {
            auto a = server->newAction();
            a->setDate(c.actionDate);
            a->setTime(c.actionTime);
            host::noahSession.currentAudiogramAction = a;
        }
        ReportTexts t;
        t.reportEvaluationDate = t.reportEvaluationTime = "stale";
        fillEvaluationTexts(t, reportContext());
        const std::string today = runtime::formatDate(runtime::today(), c.dateFormat);
        EXPECT_EQ(t.reportEvaluationDate, c.date == "now" ? today : c.date) << c.what;
        if (c.time == std::string("now")) EXPECT_EQ(t.reportEvaluationTime.size(), 5u) << c.what;
        else EXPECT_EQ(t.reportEvaluationTime, c.time) << c.what;
    }
    // Printed after its label, with empty audiometer and operator.
    reportContext().texts.reportOperator = "left over";
    openedDate = runtime::makeDate(2024, 3, 7);
    host::noahSession.currentAudiogramAction = server->newAction();
    host::noahSession.currentAudiogramAction->setDate(stored);
    ASSERT_TRUE(PrnNumericDataReport());
    const std::string text = test::pdfText(pdf());
    EXPECT_NE(text.find("Evaluation Date: 2024/03/07"), std::string::npos);
    EXPECT_EQ(reportContext().texts.reportOperator, "");
}

// The RECD and REDD cell texts: no-value marks blank, others as they are, with the boxes'
// decimal point.
TEST(RealEarCellText, MarksBlankValuesAsTheyAre) {
    struct Case {
        double value;
        const char* text;
    };
    noahdata::binding::setBoxDecimalPoint('.');
    for (const Case c : {Case{999, ""}, Case{-999, ""}, Case{-32767, ""}, Case{0, "0"}, Case{12.25, "12.25"},
                         Case{-3.5, "-3.5"}, Case{7, "7"}})
        EXPECT_EQ(realEarCellText(c.value), c.text) << c.value;
    noahdata::binding::setBoxDecimalPoint(',');
    EXPECT_EQ(realEarCellText(12.25), "12,25");
    noahdata::binding::setBoxDecimalPoint(0);
}

// Code 5 is refused: the test printer's own paper stays, the report still prints.
class NumericReportOwnPaper : public ReportTest {
protected:
    NumericReportOwnPaper() : ReportTest(QPageSize(QPageSize::A4)) {}
};
TEST_F(NumericReportOwnPaper, RefusedPaperCodeKeepsThePrintersPaper) {
    host::printPaperSize = 5;
    ASSERT_TRUE(PrnNumericDataReport());
    const auto info = test::pdfInfo(pdf());
    EXPECT_NEAR(info.width, 595.3, 0.5);
    EXPECT_NEAR(info.height, 841.9, 0.5);
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace zam::reports
