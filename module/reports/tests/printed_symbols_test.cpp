// The symbols of whole reports on paper, with the module's own symbol pictures: where they
// overlap each other, the graph lines and the curves, the printed page holds the pixels a
// raster printer at the pen resolution makes by ANDing every picture with what lies under it,
// and the PDF holds one picture per group of symbols that meet, not one per symbol; each
// symbol stands centred on its point.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/drivers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

namespace zam::reports {
namespace {

using namespace test;
using Kind = PageOperation::Kind;
namespace fs = std::filesystem;

struct ReportCase {
    const char* name;
    std::function<bool()> driver;
    std::function<std::unique_ptr<ReportPage>(std::shared_ptr<print::Printer>)> page;
};

class PrintedSymbols : public ::testing::TestWithParam<ReportCase> {};

QRect pixelsOf(const ReportPage& page, const PageOperation& op) {
    const double k = 300.0 / 72;
    return QRectF((printableOrigin(page) + page.toPoints(op.x1, op.y1)) * k,
                  (printableOrigin(page) + page.toPoints(op.x2, op.y2)) * k)
        .toAlignedRect();
}

// The module's own symbol pictures in the report's folder, none read before.
void useTheModulesPictures(const ReportFixture& f) {
    for (const auto& e : fs::directory_iterator(ZAM_PICTURES_DIR))
        if (e.is_regular_file())
            fs::copy_file(e.path(), f.home / "Pictures" / e.path().filename(), fs::copy_options::overwrite_existing);
    reportContext().pictures.clear();
}

TEST_P(PrintedSymbols, AsARasterPrinterAndsThem) {
    PrinterFixture printer;
    ReportFixture f;
    useTheModulesPictures(f);
    f.fillEverything();
    host::printPaperSize = 1;
    host::audiometerSettings.showGraphLines = true;
    ASSERT_TRUE(GetParam().driver());
    EXPECT_TRUE(printer.messages().empty());
    const std::string pdf = printer.printer->pathOf(1);
    keepScreenshot(pdf, std::string("report_symbols_") + GetParam().name);

    const std::vector<PageOperation>& record = reportContext().lastPage;
    auto page = GetParam().page(printer.printer);
    const QImage printed = pdfImage(pdf, 300);
    const QImage raster = rasterPage(*page, record);
    ASSERT_EQ(printed.size(), raster.size());

    std::vector<QRect> symbols;
    for (const auto& op : record)
        if (op.kind == Kind::PictureAnd) symbols.push_back(pixelsOf(*page, op));
    int overlaps = 0;
    for (size_t i = 0; i < symbols.size(); ++i)
        for (size_t j = i + 1; j < symbols.size(); ++j) overlaps += symbols[i].intersects(symbols[j]);
    ASSERT_GT(overlaps, 20); // the filled audiogram's curves meet

    // Away from edges (a pixel whose neighbours differ may fall to either side), every pixel
    // under a symbol is the raster printer's.
    int compared = 0, differing = 0;
    for (const QRect& r : symbols)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb want = raster.pixel(x, y);
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx) edge = raster.pixel(x + dx, y + dy) != want;
                if (edge) continue;
                const QRgb got = printed.pixel(x, y);
                ++compared;
                differing += std::abs(qRed(got) - qRed(want)) + std::abs(qGreen(got) - qGreen(want)) +
                                 std::abs(qBlue(got) - qBlue(want)) >
                             24;
            }
    EXPECT_GT(compared, 100000);
    // A few pixels at most where a line the report draws later crosses a symbol: the PDF's
    // lines are smoothed, the raster printer's not.
    EXPECT_LE(differing, compared / 20000) << "of " << compared;

    // One picture per group of symbols that meet, besides the copied pictures.
    page->adoptRecord(record);
    const size_t groups = page->andLayers().size();
    size_t copies = 0;
    for (const auto& op : record) copies += op.kind == Kind::Picture;
    const size_t pictures = pdfPictures(pdf).size();
    EXPECT_GE(pictures, groups);
    EXPECT_LE(pictures, groups + copies);
    EXPECT_LT(groups, symbols.size());
}

INSTANTIATE_TEST_SUITE_P(Reports, PrintedSymbols,
                         ::testing::Values(ReportCase{"one_page", printAUDIOOnePage,
                                                      [](auto p) { return onePagePage(std::move(p)); }},
                                           ReportCase{"audiograms", PrnAudGraph_1,
                                                      [](auto p) { return audiogramsPage(std::move(p)); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each symbol is printed centred on its point: on the PDF rendered at the pen resolution, the
// box of the symbol's coloured pixels has its centre on the vertex of its curve's line, on
// every report that draws curves and on both papers. The lines are green, the right ear's and
// the speech symbols red, the left ear's blue.
struct CentreCase {
    ReportCase report;
    int16_t paper;
    size_t points; // the curves' points the report prints
};
void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.report.name << " on paper " << c.paper; }
class SymbolsOnTheirPoints : public ::testing::TestWithParam<CentreCase> {};

TEST_P(SymbolsOnTheirPoints, TheSymbolsCentreIsItsLinesVertex) {
    PrinterFixture printer;
    ReportFixture f;
    useTheModulesPictures(f);
    host::printPaperSize = GetParam().paper;
    const QColor green(0, 160, 0);
    const graphics::OleColor greenOle = 0x00A000;
    for (auto& ear : f.graphs.ticked) ear.fill(false);
    for (int ear = 0; ear < 2; ++ear) {
        f.graphs.ticked[ear][audiogram::curve::AirHTL] = true;
        f.graphs.colours[ear][audiogram::curve::AirHTL] = greenOle;
    }
    // Points an octave or more apart: 250, 1000, 4000 Hz right, 500, 2000, 8000 Hz left.
    auto& g = f.win.grids;
    for (const auto& [row, level] : {std::pair{1, "30"}, {4, "55"}, {8, "40"}}) g.CrvGrid2.setTextMatrix(row, 1, level);
    for (const auto& [row, level] : {std::pair{2, "75"}, {6, "90"}, {10, "65"}}) g.CrvGrid1.setTextMatrix(row, 1, level);
    auto& s = f.win.speech;
    s.spcCrvChk = {true, false, false, false};
    f.graphs.speechColours[0] = greenOle;
    for (const auto& [row, level, score] : {std::tuple{0, 20, "30"}, {3, 50, "70"}, {6, 80, "95"}}) {
        s.selectRowLevel(row, level);
        s.speechTxt[0][3 * row + 2] = score;
    }
    ASSERT_TRUE(GetParam().report.driver());
    EXPECT_TRUE(printer.messages().empty());
    const std::string pdf = printer.printer->pathOf(1);
    const std::vector<PageOperation>& record = reportContext().lastPage;
    auto page = GetParam().report.page(printer.printer);
    page->adoptRecord(record);
    const QImage printed = pdfImage(pdf, 300);
    const double k = 300.0 / 72;
    auto pixelOf = [&](double x, double y) { return (printableOrigin(*page) + page->toPoints(x, y)) * k; };

    std::vector<QPointF> vertices;
    for (const auto& op : record)
        if (op.kind == Kind::Line && op.color == green)
            for (const QPointF v : {pixelOf(op.x1, op.y1), pixelOf(op.x2, op.y2)})
                if (std::none_of(vertices.begin(), vertices.end(), [&](QPointF w) { return (w - v).manhattanLength() < 1; }))
                    vertices.push_back(v);
    ASSERT_EQ(vertices.size(), GetParam().points);

    // Around each vertex (the symbols are 5 mm at most, the points 1.5 cm apart or more), the
    // box of the pixels in the symbol's colour.
    const int reach = 60;
    for (const QPointF v : vertices) {
        SCOPED_TRACE(::testing::Message() << "vertex at pixel " << v.x() << ", " << v.y());
        QRect red, blue;
        for (int y = int(v.y()) - reach; y <= int(v.y()) + reach; ++y)
            for (int x = int(v.x()) - reach; x <= int(v.x()) + reach; ++x) {
                const QColor c = printed.pixelColor(x, y);
                if (c.red() > 160 && c.green() < 100 && c.blue() < 100) red |= QRect(x, y, 1, 1);
                if (c.blue() > 160 && c.red() < 100 && c.green() < 100) blue |= QRect(x, y, 1, 1);
            }
        ASSERT_NE(red.isEmpty(), blue.isEmpty()) << "one symbol around the vertex";
        const QRect box = red.isEmpty() ? blue : red;
        const QPointF centre((box.left() + box.right() + 1) / 2.0, (box.top() + box.bottom() + 1) / 2.0);
        EXPECT_LE(std::abs(centre.x() - v.x()), 1.5) << "symbol " << box.width() << " x " << box.height() << " px";
        EXPECT_LE(std::abs(centre.y() - v.y()), 1.5) << "symbol " << box.width() << " x " << box.height() << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SymbolsOnTheirPoints,
    ::testing::Values(
        CentreCase{{"one_page", printAUDIOOnePage, [](auto p) { return onePagePage(std::move(p), 1); }}, 1, 9},
        CentreCase{{"one_page", printAUDIOOnePage, [](auto p) { return onePagePage(std::move(p), 9); }}, 9, 9},
        CentreCase{{"audiograms", PrnAudGraph_1, [](auto p) { return audiogramsPage(std::move(p), 1); }}, 1, 6},
        CentreCase{{"audiograms", PrnAudGraph_1, [](auto p) { return audiogramsPage(std::move(p), 9); }}, 9, 6},
        CentreCase{{"speech", PrintSpeechAudiograms, [](auto p) { return speechPage(std::move(p), 1); }}, 1, 3},
        CentreCase{{"speech", PrintSpeechAudiograms, [](auto p) { return speechPage(std::move(p), 9); }}, 9, 3}),
    [](const auto& info) { return std::string(info.param.report.name) + (info.param.paper == 9 ? "_a4" : "_letter"); });

} // namespace
} // namespace zam::reports
