// What the page headers show and where, and how the title and logo come out on paper.
#include "report_fixture.h"

#include "reports/blocks.h"
#include "reports/header_layout.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zam::reports {
namespace {

using test::ReportTest;

// Builds settings for one case. logoV picks the slot: 0 short, 1 medium, 2 long, and -1 leaves all
// of them off. With path set, every slot gets the same file name, so the case doesn't depend on
// which slot is read.
host::ReportHeaderSettings settings(int logoV, bool path, uint8_t showLogo, uint8_t showHeader) {
    host::ReportHeaderSettings s;
    s.showLogo = showLogo;
    s.showHeader = showHeader;
    if (logoV >= 0) s.showLogoV[logoV] = true;
    if (path)
        for (auto& p : s.logoPaths) p = "logo.png";
    return s;
}

// One row of expectations, used for both layouts. An empty box means that the layout must leave
// that part out; titleLeft is compared only when title is true, so the 0 in the other rows is a
// filler.
struct GenericCase {
    const char* what;
    host::ReportHeaderSettings s;
    std::optional<PageBox> logo, header;
    bool title;
    double titleLeft;
};

TEST(GenericHeaderLayout, DecisionsOnAReportPage) {
    // With a short logo and a header, the logo takes 10 to 160, the header 170 to 320, and the
    // title starts at 320. Medium swaps the two: header 10 to 160, logo from 170 to 800, no room
    // for a title. A medium slot without a file widens the header to 310, while logos switched off
    // keep it at 160 and put the title at 220.
    const std::vector<GenericCase> cases = {
        {"defaults", settings(-1, false, 0, 0), {}, {}, true, 10},
        {"long with file, header on", settings(2, true, 1, 1), PageBox{10, 5, 800, 75}, {}, false, 0},
        {"long, logos off", settings(2, true, 0, 1), {}, {}, true, 10},
        {"short with header", settings(0, true, 1, 1), PageBox{10, 5, 160, 75}, PageBox{170, 5, 320, 75}, true, 320},
        // The two boxes would overlap at L + 210: the title starts behind the header box.
        {"short without file, header", settings(0, false, 1, 1), {}, PageBox{10, 5, 310, 75}, true, 320},
        {"no size, header on", settings(-1, false, 0, 1), {}, PageBox{10, 5, 310, 75}, true, 320},
        {"medium, empty file, header", settings(1, false, 1, 1), {}, PageBox{10, 5, 310, 75}, true, 320},
        {"medium with file", settings(1, true, 1, 1), PageBox{170, 5, 800, 75}, PageBox{10, 5, 160, 75}, false, 0},
        {"medium, logos off", settings(1, true, 0, 1), {}, PageBox{10, 5, 160, 75}, true, 220},
        {"short logo only", settings(0, true, 1, 0), PageBox{10, 5, 160, 75}, {}, true, 170},
    };
    for (const auto& c : cases) {
        const HeaderLayout h = genericHeaderLayout(c.s, 1000);
        EXPECT_EQ(h.logo, c.logo) << c.what;
        EXPECT_EQ(h.headerLines, c.header) << c.what;
        EXPECT_EQ(h.title, c.title) << c.what;
        if (c.title) {
            EXPECT_EQ(h.titleLeft, c.titleLeft) << c.what;
        }
        // The file name must be empty whenever no logo box is expected, even in the rows where
        // logos are off but the paths are filled.
        EXPECT_EQ(h.logoFile, c.logo ? "logo.png" : "") << c.what;
    }
}

TEST(AudiogramHeaderLayout, DecisionsOnALandscapePage) {
    // Letter: squareScaleHeight 1615.4, x0 = 108, bottom = 200 - 46 = 154.
    const double x0 = 108, t = 10, b = 154;
    // With the short logo and header, x0 = 108 gives a logo from 108 to 358, a header from 368 to
    // 618 and a title at 633. The title starts at 633 in each row that has both header and title,
    // however wide the header box is; without a header it moves left to 383 behind the short logo,
    // or to 108 with no logo.
    const std::vector<GenericCase> cases = {
        {"long set", settings(2, true, 1, 1), PageBox{x0, t, 1780, b}, {}, false, 0},
        {"medium set, logos off", settings(1, true, 0, 1), {}, PageBox{x0, t, x0 + 275, b}, true, x0 + 525},
        {"short set", settings(0, true, 1, 1), PageBox{x0, t, x0 + 250, b}, PageBox{x0 + 260, t, x0 + 510, b}, true,
         x0 + 525},
        {"no slot, header", settings(-1, false, 0, 1), {}, PageBox{x0, t, x0 + 500, b}, true, x0 + 525},
        {"no slot, no header", settings(-1, false, 0, 0), {}, {}, true, x0},
        {"medium logo only", settings(1, true, 1, 0), PageBox{x0 + 290, t, 1780, b}, {}, false, 0},
        {"short logo only", settings(0, true, 1, 0), PageBox{x0, t, x0 + 250, b}, {}, true, x0 + 275},
    };
    for (const auto& c : cases) {
        const HeaderLayout h = audiogramHeaderLayout(c.s, 1615.4, 1615.4);
        EXPECT_EQ(h.logo, c.logo) << c.what;
        EXPECT_EQ(h.headerLines, c.header) << c.what;
        EXPECT_EQ(h.title, c.title) << c.what;
        if (c.title) {
            EXPECT_EQ(h.titleLeft, c.titleLeft) << c.what;
        }
    }
}

using HeaderOnPaper = ReportTest;

// The title centred between its left edge and R; a four-quadrant logo stretched into its
// rectangle and framed; the header lines stacked a line apart; a missing logo an empty frame.
TEST_F(HeaderOnPaper, TitleCentredLogoStretchedLinesStacked) {
    QImage logo(40, 20, QImage::Format_RGB32);
    // The index is row * 2 + column, so the order is top left, top right, bottom left, bottom
    // right: pixel (25, 5) gives 0 * 2 + 1 = 1, green. Four different colours make a flipped or
    // cropped logo show.
    const QColor quadrant[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) logo.setPixelColor(x, y, quadrant[(y >= 10) * 2 + (x >= 20)]);
    // Saved with capitals while the settings below name it in small letters, so the logo prints
    // only if the lookup ignores case.
    const std::string file = (printerFixture.dir / "Logo.PNG").string();
    ASSERT_TRUE(logo.save(QString::fromStdString(file)));
    host::reportHeaderSettings = settings(0, false, 1, 1);
    host::reportHeaderSettings.logoPaths[0] = (printerFixture.dir / "logo.png").string(); // case ignored
    // Header lines are counted from 1, so the loop starts there.
    for (int i = 1; i <= 5; ++i) host::reportHeaderSettings.headerLines[i] = "Line" + std::to_string(i);

    ReportPage page(printerFixture.printer);
    SetGenericGraphHeader1(page, "Title One", "Sub");
    const auto lines = test::textsOf(page, "Line1");
    ASSERT_EQ(lines.size(), 1u);
    // The header box starts at (170, 5); the text stands 5 units in and 10 down from that corner.
    EXPECT_DOUBLE_EQ(lines[0]->x1, 175);
    EXPECT_DOUBLE_EQ(lines[0]->y1, 15);
    const auto line2 = test::textsOf(page, "Line2");
    ASSERT_EQ(line2.size(), 1u);
    // Line2 starts where Line1 ends: at 15 plus the height of Line1's own text, y2 - y1.
    EXPECT_DOUBLE_EQ(line2[0]->y1, 15 + page.textHeight("X") * 0 + (lines[0]->y2 - lines[0]->y1));
    ASSERT_TRUE(page.endDoc());
    const std::string out = pdf();
    const auto words = test::pdfWords(out);
    // The PDF is searched word by word, so the title is found by its first word, whose left edge
    // is also that of the whole title.
    const test::PdfWord* title = nullptr;
    for (const auto& w : words)
        if (w.text == "Title") title = &w;
    ASSERT_TRUE(title);
    const QPointF origin = test::printableOrigin(page);
    // Positions in the PDF count from the paper's edge, page units from the printable area, hence
    // the added origin. The title's space runs from 320 to 990.
    const double x0 = origin.x() + page.toPoints(320, 0).x(), R = origin.x() + page.toPoints(990, 0).x();
    // textWidth measures in the current font, so the title's size of 14 has to be set before the
    // call.
    const double width = page.pointsPerUnitX() * [&] {
        page.setFontSize(14);
        return page.textWidth("Title One");
    }();
    EXPECT_NEAR(title->xMin, x0 + ((R - x0) - width) / 2, 1.0);

    const QImage img = test::pdfImage(out, 150);
    // Points are 1/72 inch and the image has 150 pixels to the inch, so 72 points become pixel
    // 150.
    auto px = [&](double x, double y) {
        const QPointF p = (origin + page.toPoints(x, y)) * (150.0 / 72);
        return img.pixelColor(int(p.x()), int(p.y()));
    };
    // The three channel differences are summed. Two quadrant colours differ by at least 255 (red
    // and yellow), so a limit of 90 allows for rendering without mixing them up.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
    };
    // The logo box spans 10 to 160 by 5 to 75, with its centre at (85, 40); each of the four
    // samples lies well inside one quadrant.
    EXPECT_TRUE(near(px(40, 20), quadrant[0])) << px(40, 20).name().toStdString();
    EXPECT_TRUE(near(px(130, 20), quadrant[1])) << px(130, 20).name().toStdString();
    EXPECT_TRUE(near(px(40, 60), quadrant[2])) << px(40, 60).name().toStdString();
    EXPECT_TRUE(near(px(130, 60), quadrant[3])) << px(130, 60).name().toStdString();
    // The frame on the logo's edge.
    const QPointF edge = (origin + page.toPoints(10, 40)) * (150.0 / 72);
    bool dark = false;
    // Looks two pixels to either side, because rounding can move the thin frame line off the
    // computed column.
    for (int dx = -2; dx <= 2; ++dx) dark |= img.pixelColor(int(edge.x()) + dx, int(edge.y())).lightness() < 80;
    EXPECT_TRUE(dark);
    test::keepScreenshot(out, "report-header-logo");

    // The logo file gone: its frame stays, empty, and the rest still prints.
    std::filesystem::remove(file);
    ReportPage missing(printerFixture.printer);
    SetGenericGraphHeader1(missing, "Title One", "Sub");
    int pictures = 0, logoFrames = 0;
    for (const auto& op : missing.operations()) {
        pictures += op.kind == PageOperation::Kind::Picture;
        // The x range 10 to 160 picks out the logo's frame; the header's box, from 170 to 320,
        // isn't counted.
        logoFrames += op.kind == PageOperation::Kind::Box && op.x1 == 10 && op.x2 == 160;
    }
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(logoFrames, 1);
    EXPECT_EQ(test::textsOf(missing, "Title One").size(), 1u);
    // A missing logo file isn't reported to the user.
    EXPECT_TRUE(messages().empty());
}

} // namespace
} // namespace zam::reports
