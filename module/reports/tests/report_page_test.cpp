// The recording page and its drawing onto the printer, checked on the PDF files it writes.
#include "fixture.h"

#include "print/printers.h"
#include "reports/report_page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace zam::reports {
namespace {

using test::PrinterFixture;

struct PaperCase {
    int16_t code;
    int16_t orientation;
    double scaleWidth, scaleHeight;
    double pdfWidth, pdfHeight;   // points
    int32_t twipsW, twipsH;       // the physical page as the orientation has it
};

class PaperScales : public ::testing::TestWithParam<PaperCase> {};

// A text placed on each scale lands where the printable area and the scale put it, and the
// page has the paper and orientation asked for.
TEST_P(PaperScales, TextsLandWhereTheScalePutsThem) {
    const PaperCase c = GetParam();
    PrinterFixture f;
    ReportPage page(f.printer);
    page.setPaperSize(c.code);
    page.setOrientation(c.orientation);
    EXPECT_EQ(page.pageWidthTwips(), c.twipsW);
    EXPECT_EQ(page.pageHeightTwips(), c.twipsH);
    page.setScaleWidth(c.scaleWidth);
    page.setScaleHeight(c.scaleHeight);
    page.setScaleTop(0);
    page.setScaleLeft(0);
    const double x = c.scaleWidth * 0.25, y = c.scaleHeight * 0.5;
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print("Marker", false);
    ASSERT_TRUE(page.endDoc());
    const std::string pdf = f.printer->pathOf(1);
    const auto info = test::pdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.width, c.pdfWidth, 0.5);
    EXPECT_NEAR(info.height, c.pdfHeight, 0.5);
    const auto words = test::pdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    const QPointF expected = test::printableOrigin(page) + page.toPoints(x, y);
    EXPECT_NEAR(words[0].xMin, expected.x(), 1.0);
    // pdftotext's box starts at the font's ascent above the baseline, as the page places it.
    EXPECT_NEAR(words[0].yMin, expected.y(), 1.0);
    // The page's width of the text is the PDF's.
    EXPECT_NEAR(words[0].xMax - words[0].xMin, page.textWidth("Marker") * page.pointsPerUnitX(), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Report, PaperScales,
                         ::testing::Values(PaperCase{1, 1, 1000, 1000, 612, 792, 12240, 15840},
                                           PaperCase{9, 1, 1000, 1000, 595.3, 841.9, 11906, 16838},
                                           PaperCase{1, 2, 2100, 1615.4, 792, 612, 15840, 12240},
                                           PaperCase{9, 2, 2100, 1500, 841.9, 595.3, 16838, 11906}),
                         [](const auto& info) {
                             return std::string(info.param.code == 1 ? "Letter" : "A4") +
                                    (info.param.orientation == 1 ? "Portrait" : "Landscape");
                         });

// Printed continued, the position moves behind the text; with a line end, to the scale's left
// edge one line lower. Heights and widths come from the font's metrics in points on paper.
TEST(ReportPageText, PositionsAndSizesFollowTheFontOnPaper) {
    PrinterFixture f;
    ReportPage page(f.printer);
    page.setScaleLeft(100);
    page.setFontSize(10);
    page.setCurrentX(200);
    page.setCurrentY(300);
    const double w = page.textWidth("Date: ");
    page.print("Date: ", false);
    EXPECT_DOUBLE_EQ(page.currentX(), 200 + w);
    EXPECT_DOUBLE_EQ(page.currentY(), 300);
    const double h = page.textHeight("X");
    page.print("today", true);
    EXPECT_DOUBLE_EQ(page.currentX(), 100);
    EXPECT_DOUBLE_EQ(page.currentY(), 300 + h);

    QFont font("DejaVu Sans");
    font.setPointSizeF(20);
    const QFontMetricsF fm(font, &f.printer->metricsDevice());
    page.setFontSize(20);
    const double dpi = f.printer->metricsDevice().logicalDpiY();
    EXPECT_NEAR(page.textHeight("X") * page.pointsPerUnitY(), fm.height() * 72 / dpi, 1e-6);
    page.setFontBold(true);
    QFont bold = font;
    bold.setBold(true);
    EXPECT_NEAR(page.textWidth("Wide") * page.pointsPerUnitX(),
                QFontMetricsF(bold, &f.printer->metricsDevice()).horizontalAdvance("Wide") * 72 / dpi, 1e-6);
}

// Starts black, solid, pen 1 and 10-point regular; lines and boxes without a colour take the
// text colour, and the record keeps the pen in force.
TEST(ReportPageRecord, OperationsCarryTheStateInForce) {
    PrinterFixture f;
    ReportPage page(f.printer);
    EXPECT_EQ(page.foreColor(), QColor(Qt::black));
    EXPECT_EQ(page.drawWidth(), 1);
    EXPECT_EQ(page.drawStyle(), LineStyle::Solid);
    EXPECT_EQ(page.font(), (PageFont{10, false, false}));
    page.setForeColor(QColor(255, 0, 0));
    page.setDrawWidth(2);
    page.setDrawStyle(LineStyle::Dotted);
    page.line(1, 2, 3, 4);
    page.box(5, 6, 7, 8, QColor(0, 0, 255));
    ASSERT_EQ(page.operations().size(), 2u);
    const auto& l = page.operations()[0];
    EXPECT_EQ(l.kind, PageOperation::Kind::Line);
    EXPECT_EQ(l.color, QColor(255, 0, 0));
    EXPECT_EQ(l.penWidth, 2);
    EXPECT_EQ(l.style, LineStyle::Dotted);
    EXPECT_EQ(page.operations()[1].color, QColor(0, 0, 255));
}

// The pixels of pens, dots, colours and a filled box on the printed page.
TEST(ReportPagePixels, PensDotsColoursAndFills) {
    PrinterFixture f;
    ReportPage page(f.printer);
    page.setDrawWidth(6); // 6/300 inch: 6 pixels at 300 dpi
    page.line(100, 100, 900, 100);
    page.setDrawWidth(1);
    page.setDrawStyle(LineStyle::Dotted);
    page.line(100, 200, 900, 200, QColor(0, 0, 255));
    page.setDrawStyle(LineStyle::Solid);
    page.setForeColor(QColor(255, 0, 0));
    page.filledBox(100, 300, 200, 400);
    ASSERT_TRUE(page.endDoc());
    const QImage img = test::pdfImage(f.printer->pathOf(1), 300);
    auto px = [&](double x, double y) {
        const QPointF p = (test::printableOrigin(page) + page.toPoints(x, y)) * (300.0 / 72);
        return img.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
    };
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
               std::abs(a.blue() - b.blue()) < 60;
    };
    // The thick line covers a few pixels either side of its axis.
    const QPointF axis = (test::printableOrigin(page) + page.toPoints(500, 100)) * (300.0 / 72);
    int dark = 0;
    for (int dy = -6; dy <= 6; ++dy)
        if (img.pixelColor(int(axis.x()), int(axis.y()) + dy).lightness() < 128) ++dark;
    EXPECT_GE(dark, 5);
    EXPECT_LE(dark, 8);
    // The dotted line has gaps: along it both blue and white pixels.
    const QPointF dotted = (test::printableOrigin(page) + page.toPoints(100, 200)) * (300.0 / 72);
    int blue = 0, white = 0;
    for (int dx = 0; dx < 200; ++dx) {
        const QColor c = img.pixelColor(int(dotted.x()) + dx, int(std::lround(dotted.y())));
        if (near(c, QColor(0, 0, 255))) ++blue;
        if (near(c, QColor(Qt::white))) ++white;
    }
    EXPECT_GT(blue, 30);
    EXPECT_GT(white, 30);
    EXPECT_TRUE(near(px(150, 350), QColor(255, 0, 0)));
    EXPECT_TRUE(near(px(250, 350), QColor(Qt::white)));
}

QImage solid(QColor c, int w = 40, int h = 40) {
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// The AND: white leaves the page as it was, red over blue gives black, a picture's colour over
// white stays; a copied picture covers what lies under it.
TEST(ReportPagePixels, AndCombinedAndCopiedPictures) {
    PrinterFixture f;
    ReportPage page(f.printer);
    page.setForeColor(QColor(0, 0, 255));
    page.filledBox(100, 100, 300, 300);           // blue under the first picture
    page.paintPicture(solid(QColor(255, 0, 0)), 100, 100, 100, 100, true);   // red over blue: black
    page.paintPicture(solid(QColor(255, 0, 0)), 500, 100, 100, 100, true);   // red over white: red
    page.setForeColor(QColor(Qt::black));
    page.setDrawWidth(6);
    page.line(700, 150, 900, 150);
    page.paintPicture(solid(QColor(Qt::white)), 700, 100, 200, 100, true);   // white over a line: the line
    page.setForeColor(QColor(0, 0, 255));
    page.filledBox(100, 500, 300, 700);
    page.paintPicture(solid(QColor(0, 255, 0)), 100, 500, 100, 100, false);  // copied: green
    ASSERT_TRUE(page.endDoc());
    const QImage img = test::pdfImage(f.printer->pathOf(1), 150);
    auto px = [&](double x, double y) {
        const QPointF p = (test::printableOrigin(page) + page.toPoints(x, y)) * (150.0 / 72);
        return img.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
    };
    auto expectNear = [](QColor got, QColor want, const char* what) {
        EXPECT_LT(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                      std::abs(got.blue() - want.blue()),
                  90)
            << what << ": " << got.name().toStdString();
    };
    expectNear(px(150, 150), QColor(Qt::black), "red over blue");
    expectNear(px(250, 250), QColor(0, 0, 255), "blue beside the picture");
    expectNear(px(550, 150), QColor(255, 0, 0), "red over white");
    expectNear(px(800, 150), QColor(Qt::black), "white over a line");
    expectNear(px(800, 180), QColor(Qt::white), "white over white");
    expectNear(px(150, 550), QColor(0, 255, 0), "copied over blue");
    expectNear(px(250, 650), QColor(0, 0, 255), "blue beside the copy");
}

// A dotted line under an AND-combined picture keeps its dots and gaps.
TEST(ReportPagePixels, AndOverADottedLineKeepsItsDots) {
    PrinterFixture f;
    ReportPage page(f.printer);
    page.setDrawStyle(LineStyle::Dotted);
    page.setDrawWidth(3);
    page.line(100, 150, 900, 150);
    page.paintPicture(solid(QColor(Qt::white)), 100, 100, 800, 100, true);
    ASSERT_TRUE(page.endDoc());
    const QImage img = test::pdfImage(f.printer->pathOf(1), 300);
    const QPointF p = (test::printableOrigin(page) + page.toPoints(300, 150)) * (300.0 / 72);
    int dark = 0, light = 0;
    for (int dx = 0; dx < 200; ++dx) {
        const int l = img.pixelColor(int(p.x()) + dx, int(std::lround(p.y()))).lightness();
        (l < 128 ? dark : light)++;
    }
    EXPECT_GT(dark, 40);
    EXPECT_GT(light, 40);
}

// Pixels of a printed page that differ from the raster printer's inside a rectangle (both
// sheets at 300 pixels per inch), away from edges: a pixel whose neighbours on the raster
// printer differ from it may fall to either side of the edge.
int mismatches(const QImage& printed, const QImage& raster, const QRect& in) {
    int n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QRgb b = raster.pixel(x, y);
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) edge = raster.pixel(x + dx, y + dy) != b;
            if (edge) continue;
            const QRgb a = printed.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24) ++n;
        }
    return n;
}

// Pictures over pictures: where AND-combined pictures overlap, their pixels combine by AND with
// each other and with the page beneath, in the record's order, as a raster printer at the pen
// resolution prints them. The overlapping pictures reach the PDF as one picture, a picture
// apart as its own, and one that leaves the page white as none.
TEST(ReportPagePixels, OverlappingPicturesPrintAsOnARasterPrinter) {
    PrinterFixture f;
    ReportPage page(f.printer);
    page.setForeColor(QColor(0, 0, 255));
    page.filledBox(100, 100, 300, 300);
    page.setForeColor(QColor(0x60, 0x60, 0x60));
    page.filledBox(300, 220, 400, 320);
    QImage yellow = solid(QColor(255, 255, 0));
    for (int y = 0; y < yellow.height(); ++y)
        for (int x = 0; x < yellow.width() / 4; ++x) yellow.setPixel(x, y, qRgb(255, 255, 255));
    page.paintPicture(yellow, 150, 150, 100, 100, true);
    page.setForeColor(QColor(255, 0, 0));
    page.filledBox(200, 200, 260, 260); // over the first picture, under the second
    page.setForeColor(QColor(Qt::black));
    page.setDrawWidth(4);
    page.line(230, 240, 360, 240);
    page.paintPicture(solid(QColor(0xC0, 0xC0, 0xC0)), 220, 220, 150, 100, true);
    page.line(600, 650, 700, 650);
    page.paintPicture(solid(QColor(0, 255, 255)), 600, 600, 100, 100, true);
    page.paintPicture(solid(QColor(Qt::white)), 800, 100, 100, 100, true);
    ASSERT_TRUE(page.endDoc());

    const std::string pdf = f.printer->pathOf(1);
    const QImage printed = test::pdfImage(pdf, 300);
    const QImage raster = test::rasterPage(page, page.operations());
    ASSERT_EQ(printed.size(), raster.size());
    for (const auto& op : page.operations()) {
        if (op.kind != PageOperation::Kind::PictureAnd) continue;
        const QRect r = QRectF((test::printableOrigin(page) + page.toPoints(op.x1, op.y1)) * (300.0 / 72),
                               (test::printableOrigin(page) + page.toPoints(op.x2, op.y2)) * (300.0 / 72))
                            .toAlignedRect();
        EXPECT_EQ(mismatches(printed, raster, r), 0) << op.x1 << ", " << op.y1;
    }
    auto expectAt = [&](double x, double y, QColor want, const char* what) {
        const QPointF at = (test::printableOrigin(page) + page.toPoints(x, y)) * (300.0 / 72);
        const QColor got = printed.pixelColor(static_cast<int>(at.x()), static_cast<int>(at.y()));
        EXPECT_LT(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) +
                      std::abs(got.blue() - want.blue()),
                  30)
            << what << ": " << got.name().toStdString();
    };
    expectAt(160, 200, QColor(0, 0, 255), "the first picture's white over blue");
    expectAt(200, 170, QColor(0, 0, 0), "yellow over blue");
    expectAt(230, 230, QColor(0xC0, 0, 0), "grey over the red box drawn over yellow");
    expectAt(280, 270, QColor(0, 0, 0xC0), "grey over blue");
    expectAt(330, 300, QColor(0x40, 0x40, 0x40), "grey C0 over grey 60");
    expectAt(260, 310, QColor(0xC0, 0xC0, 0xC0), "grey over white");
    expectAt(330, 240, QColor(0, 0, 0), "grey over the line");
    expectAt(650, 650, QColor(0, 0, 0), "cyan over the line");
    expectAt(650, 620, QColor(0, 255, 255), "cyan over white");
    expectAt(850, 150, QColor(Qt::white), "white over white");
    EXPECT_EQ(test::pdfPictures(pdf).size(), 2u);
}

// A printer that cannot start or finish the document gives 482 and leaves no file; a page
// marked failed prints nothing; a refused operation raises its error.
TEST(ReportPageFailures, PrinterErrorsRefusalsAndDiscardedJobs) {
    {
        PrinterFixture f;
        auto missing = std::make_shared<print::TestPrinter>((f.dir / "missing").string());
        ReportPage page(missing);
        page.print("x", true);
        try {
            page.endDoc();
            ADD_FAILURE() << "no error";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), 482);
        }
    }
    {
        PrinterFixture f;
        // A folder where the file goes: the rename fails.
        std::filesystem::create_directories(f.printer->pathOf(1));
        ReportPage page(f.printer);
        page.print("x", true);
        EXPECT_THROW(page.endDoc(), runtime::Error);
        EXPECT_FALSE(std::filesystem::exists(f.printer->pathOf(1) + ".part"));
    }
    {
        PrinterFixture f;
        f.printer->failNextEnd = true;
        ReportPage page(f.printer);
        page.print("x", true);
        EXPECT_THROW(page.endDoc(), runtime::Error);
        EXPECT_TRUE(std::filesystem::is_empty(f.dir.path()));
    }
    {
        PrinterFixture f;
        ReportPage page(f.printer);
        page.print("x", true);
        page.markFailed();
        EXPECT_FALSE(page.endDoc());
        EXPECT_TRUE(std::filesystem::is_empty(f.dir.path()));
    }
    {
        PrinterFixture f;
        ReportPage page(f.printer);
        page.refuseOperation(3, runtime::Error(7, "Out of memory"));
        page.setCurrentX(1);
        page.setCurrentY(2);
        try {
            page.line(0, 0, 1, 1);
            ADD_FAILURE() << "no refusal";
        } catch (const runtime::Error& e) {
            EXPECT_EQ(e.number(), 7);
        }
        EXPECT_TRUE(page.operations().empty());
        page.line(0, 0, 1, 1);
        EXPECT_EQ(page.operations().size(), 1u);
    }
}

// A paper code other than 1 and 9 is refused and the printer keeps its own paper.
TEST(ReportPagePaper, RefusedCodeKeepsThePrintersOwnPaper) {
    PrinterFixture f(QPageSize(QPageSize::A4));
    ReportPage page(f.printer);
    EXPECT_THROW(page.setPaperSize(5), runtime::Error);
    EXPECT_EQ(page.pageWidthTwips(), 11906);
    EXPECT_EQ(page.pageHeightTwips(), 16838);
}

} // namespace
} // namespace zam::reports
