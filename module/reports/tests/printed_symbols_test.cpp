// The symbols of whole reports on paper, with the module's own symbol pictures: where they
// overlap each other, the graph lines and the curves, the printed page holds the pixels a
// raster printer at the pen resolution makes by ANDing every picture with what lies under it,
// and the PDF holds one picture per group of symbols that meet, not one per symbol.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/drivers.h"

#include <gtest/gtest.h>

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

TEST_P(PrintedSymbols, AsARasterPrinterAndsThem) {
    PrinterFixture printer;
    ReportFixture f;
    for (const auto& e : fs::directory_iterator(ZAM_PICTURES_DIR))
        if (e.is_regular_file())
            fs::copy_file(e.path(), f.home / "Pictures" / e.path().filename(), fs::copy_options::overwrite_existing);
    reportContext().pictures.clear();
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

} // namespace
} // namespace zam::reports
