// The texts of the printed tables stay inside their cells: on the PDF, no word of a table
// crosses one of the table's lines, on either paper; word lists print whole where a smaller
// type keeps them so; the speech report's RECD and REDD values keep a legible type.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/drivers.h"
#include "reports/page_helpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace zam::reports {
namespace {

using namespace test;
using Kind = PageOperation::Kind;

struct Region {
    double left, top, right, bottom; // page units
};
struct TextsCase {
    const char* name;
    std::function<bool()> driver;
    std::function<std::unique_ptr<ReportPage>(std::shared_ptr<print::Printer>, int16_t)> page;
    std::vector<Region> tables;
    int wordLists; // the choosers' word lists the report prints
};
struct PaperCase {
    TextsCase report;
    int16_t paper;
};
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.report.name << " on paper " << c.paper; }

class PrintedTexts : public ::testing::TestWithParam<PaperCase> {};

// A line of the record in points on the paper.
struct Segment {
    QPointF a, b;
};
std::vector<Segment> segmentsOf(const ReportPage& page, const std::vector<PageOperation>& record) {
    const QPointF o = printableOrigin(page);
    std::vector<Segment> out;
    for (const auto& op : record) {
        const QPointF a = o + page.toPoints(op.x1, op.y1), b = o + page.toPoints(op.x2, op.y2);
        if (op.kind == Kind::Line) out.push_back({a, b});
        if (op.kind == Kind::Box)
            for (const auto& [p, q] : {std::pair{a, QPointF(b.x(), a.y())}, {QPointF(b.x(), a.y()), b},
                                       {b, QPointF(a.x(), b.y())}, {QPointF(a.x(), b.y()), a}})
                out.push_back({p, q});
    }
    return out;
}

// Whether an upright or level line runs through the word's ink: its box from the top to the
// baseline, or to the box's bottom for a word with a letter or mark that reaches below the
// baseline (touching does not count: a quarter point of room). The box is the typeface's
// line: its baseline lies at 1901/2383 of it in DejaVu Sans.
bool crosses(const PdfWord& w, const Segment& s) {
    constexpr double room = 0.25;
    const bool descends = w.text.find_first_of("gjpqy()[]{},;_|@$Q/") != std::string::npos;
    const double baseline = w.yMin + (w.yMax - w.yMin) * 1901 / 2383;
    const double l = w.xMin + room, r = w.xMax - room, t = w.yMin + room, b = (descends ? w.yMax : baseline) - room;
    if (std::abs(s.a.x() - s.b.x()) < 0.01) {
        const double y1 = std::min(s.a.y(), s.b.y()), y2 = std::max(s.a.y(), s.b.y());
        return s.a.x() > l && s.a.x() < r && y2 > t && y1 < b;
    }
    if (std::abs(s.a.y() - s.b.y()) < 0.01) {
        const double x1 = std::min(s.a.x(), s.b.x()), x2 = std::max(s.a.x(), s.b.x());
        return s.a.y() > t && s.a.y() < b && x2 > l && x1 < r;
    }
    return false;
}

TEST_P(PrintedTexts, NoTableWordCrossesALine) {
    PrinterFixture printer;
    ReportFixture f;
    f.fillEverything();
    // "Multi Syllabic " in every word list chooser: in size 6 it is too wide for the one-page
    // report's list cells.
    for (auto& k : f.win.speech.SrtWLCmb) k = 1;
    f.win.speech.SrtWLCmb[7] = 10; // "Children's List of Body Parts": too wide in any type
    host::printPaperSize = GetParam().paper;
    ASSERT_TRUE(GetParam().report.driver());
    EXPECT_TRUE(printer.messages().empty());
    const std::string pdf = printer.printer->pathOf(1);
    keepScreenshot(pdf, std::string("texts_") + GetParam().report.name + (GetParam().paper == 9 ? "_a4" : "_letter"));
    const std::vector<PageOperation>& record = reportContext().lastPage;
    auto page = GetParam().report.page(printer.printer, GetParam().paper);
    const std::vector<Segment> lines = segmentsOf(*page, record);
    const QPointF o = printableOrigin(*page);
    int checked = 0;
    for (const PdfWord& w : pdfWords(pdf)) {
        const double x = (w.xMin - o.x()) / page->pointsPerUnitX(), y = (w.yMin - o.y()) / page->pointsPerUnitY();
        bool inTable = false;
        for (const Region& r : GetParam().report.tables)
            inTable = inTable || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
        if (!inTable) continue;
        ++checked;
        for (const Segment& s : lines)
            EXPECT_FALSE(crosses(w, s)) << '"' << w.text << "\" at (" << x << ", " << y << ") crosses the line from ("
                                        << s.a.x() << ", " << s.a.y() << ") to (" << s.b.x() << ", " << s.b.y()
                                        << ") (points)";
    }
    EXPECT_GT(checked, 100);

    // "Multi Syllabic" whole in every list cell that shows it.
    int whole = 0;
    for (const PdfWord& w : pdfWords(pdf)) whole += w.text == "Syllabic";
    EXPECT_EQ(whole, GetParam().report.wordLists);
    // No table text is set smaller than the smallest fitted type.
    for (const auto& op : record) {
        if (op.kind != Kind::Text || op.text.empty()) continue;
        for (const Region& r : GetParam().report.tables) {
            if (op.x1 >= r.left && op.x1 <= r.right && op.y1 >= r.top && op.y1 <= r.bottom) {
                EXPECT_GE(op.font.size, kSmallestFittedSize) << '"' << op.text << "\" at " << op.x1 << ", " << op.y1;
            }
        }
    }
}

const std::vector<TextsCase>& reports() {
    static const std::vector<TextsCase> list = {
        // The speech audiometry and word recognition tables.
        {"one_page", printAUDIOOnePage, [](auto p, int16_t paper) { return onePagePage(std::move(p), paper); },
         {{50, 540, 980, 680}}, 7},
        {"audiograms", PrnAudGraph_1, [](auto p, int16_t paper) { return audiogramsPage(std::move(p), paper); },
         {{100, 1080, 1100, 1600}}, 7},
        // The speech data table and the evaluation block under it.
        {"speech", PrintSpeechAudiograms, [](auto p, int16_t paper) { return speechPage(std::move(p), paper); },
         {{80, 465, 860, 920}}, 0},
        // Both tables and the evaluation block.
        {"numeric", PrnNumericDataReport, [](auto p, int16_t paper) { return speechPage(std::move(p), paper); },
         {{13, 90, 987, 420}, {13, 455, 987, 980}}, 0},
    };
    return list;
}

INSTANTIATE_TEST_SUITE_P(Reports, PrintedTexts,
                         ::testing::Values(PaperCase{reports()[0], 1}, PaperCase{reports()[0], 9},
                                           PaperCase{reports()[1], 1},
                                           PaperCase{reports()[2], 1}, PaperCase{reports()[2], 9},
                                           PaperCase{reports()[3], 1}, PaperCase{reports()[3], 9}),
                         [](const auto& info) {
                             return std::string(info.param.report.name) + (info.param.paper == 9 ? "_a4" : "_letter");
                         });

} // namespace
} // namespace zam::reports
