// The three reports printed whole through their drivers with a window in which every cell,
// box, note and chooser holds a value of its own: each value is found only where its ear,
// condition, test and column put it.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/drivers.h"

#include <gtest/gtest.h>

#include <functional>

namespace zam::reports {
namespace {

using namespace test;
using Kind = PageOperation::Kind;

struct FullReports : ::testing::Test {
    PrinterFixture printer;
    ReportFixture f;
    FullReports() {
        f.fillEverything();
        host::printPaperSize = 1;
        host::audiometerSettings.showGraphLines = true;
    }
    // The PDF's words with their page-unit places.
    struct Word {
        std::string text;
        double x, y;
    };
    std::vector<Word> words(int n) {
        const ReportPage& page = *lastPageGeometry;
        std::vector<Word> out;
        for (const auto& w : pdfWords(printer.printer->pathOf(n))) {
            const QPointF o = printableOrigin(page);
            out.push_back({w.text, (w.xMin - o.x()) / page.pointsPerUnitX(), (w.yMin - o.y()) / page.pointsPerUnitY()});
        }
        return out;
    }
    static std::vector<Word> find(const std::vector<Word>& all, const std::string& text) {
        std::vector<Word> out;
        for (const auto& w : all)
            if (w.text == text) out.push_back(w);
        return out;
    }
    // A page with the report's scale, for the mapping of points to page units.
    std::unique_ptr<ReportPage> lastPageGeometry;
    static std::vector<const PageOperation*> pictures(double l, double t, double r, double b) {
        std::vector<const PageOperation*> out;
        for (const auto& op : reportContext().lastPage)
            if (op.kind == Kind::PictureAnd && op.x1 >= l && op.x2 <= r && op.y1 >= t && op.y2 <= b) out.push_back(&op);
        return out;
    }
    static QColor colourOf(const PageOperation& op) { return op.picture->pixelColor(0, 0); }
    bool isRightEarPicture(QColor c) const {
        for (const char* n : {"OSymbol.bmp", "ucgen.bmp", "kucuktur.bmp", "AyirR.bmp", "AidedR.bmp", "otherR.bmp", "NOhtlAR.bmp"})
            if (near(c, f.colourOf(n))) return true;
        return false;
    }
    bool isLeftEarPicture(QColor c) const {
        for (const char* n : {"XSymbol.bmp", "kare.bmp", "buyuktur.bmp", "AyirL.bmp", "AidedL.bmp", "otherL.bmp", "NOhtlAL.bmp"})
            if (near(c, f.colourOf(n))) return true;
        return false;
    }
};

TEST_F(FullReports, OnePage) {
    // Printing reads the window and changes nothing of it.
    f.win.grids.CrvGrid2.setCurrentCell(3, 2);
    f.win.grids.Grid3.setCurrentCell(5, 4);
    const auto levels = f.win.speech.speechAmpCmb;
    const auto lists = f.win.speech.SrtWLCmb;
    const host::SymbolPictures symbols = host::symbolPictures;
    ASSERT_TRUE(printAUDIOOnePage());
    EXPECT_TRUE(printer.messages().empty());
    EXPECT_EQ(std::pair(f.win.grids.CrvGrid2.Row(), f.win.grids.CrvGrid2.Col()), std::pair(3, 2));
    EXPECT_EQ(std::pair(f.win.grids.Grid3.Row(), f.win.grids.Grid3.Col()), std::pair(5, 4));
    EXPECT_EQ(f.win.speech.speechAmpCmb, levels);
    EXPECT_EQ(f.win.speech.SrtWLCmb, lists);
    EXPECT_EQ(host::symbolPictures.aidedRight, symbols.aidedRight);
    EXPECT_EQ(host::symbolPictures.uclLeft, symbols.uclLeft);
    lastPageGeometry = onePagePage(printer.printer);
    keepScreenshot(printer.printer->pathOf(1), "report_one_page_full");
    const auto all = words(1);
    // Speech audiometry: unaided boxes 0..10 in the left table (94..293), aided 11..21 right.
    for (int i = 0; i < 22; ++i) {
        const auto w = find(all, speechBoxValue(i));
        ASSERT_EQ(w.size(), 1u) << i;
        if (i < 11) EXPECT_TRUE(w[0].x > 94 && w[0].x < 293) << i;
        else EXPECT_TRUE(w[0].x > 312 && w[0].x < 511) << i;
        EXPECT_TRUE(w[0].y > 578 && w[0].y < 670) << i;
    }
    // Word recognition: test I in 559..758, test II in 778..977.
    for (int i = 0; i < 8; ++i) {
        const auto one = find(all, std::to_string(61 + i)), two = find(all, std::to_string(71 + i));
        ASSERT_EQ(one.size(), 1u) << i;
        ASSERT_EQ(two.size(), 1u) << i;
        EXPECT_TRUE(one[0].x > 559 && one[0].x < 758) << i;
        EXPECT_TRUE(two[0].x > 778 && two[0].x < 977) << i;
    }
    // Notes: RIGHT in the upper box, LEFT in the lower.
    EXPECT_NE(pdfText(printer.printer->pathOf(1)).find("RightNote"), std::string::npos);
    const auto& ops = reportContext().lastPage;
    double rightY = 0, leftY = 0;
    for (const auto& op : ops)
        if (op.kind == Kind::Text && op.font.size == 6 && op.x1 > 674) {
            if (op.text == "R") rightY = op.y1;
            if (op.text == "L") leftY = op.y1;
        }
    EXPECT_TRUE(rightY > 720 && rightY < 820);
    EXPECT_TRUE(leftY > 840 && leftY < 910);
    // Both ears' curves in the one frame, each with its own pictures; the legend's RIGHT
    // column holds right-ear pictures, its LEFT column left-ear ones.
    int right = 0, left = 0;
    for (const auto* op : pictures(40, 90, 580, 510)) {
        right += isRightEarPicture(colourOf(*op));
        left += isLeftEarPicture(colourOf(*op));
    }
    EXPECT_GT(right, 30);
    EXPECT_GT(left, 30);
    for (const auto* op : pictures(750, 267, 850, 500)) EXPECT_FALSE(isLeftEarPicture(colourOf(*op)));
    for (const auto* op : pictures(850, 267, 950, 500)) EXPECT_FALSE(isRightEarPicture(colourOf(*op)));
    // The speech curves in the lower frame, each condition in its label's colour.
    std::set<QRgb> speechLines;
    for (const auto& op : ops)
        if (op.kind == Kind::Line && op.penWidth == 3 && op.y1 >= 720) speechLines.insert(op.color.rgb());
    EXPECT_EQ(speechLines.size(), 4u);
}

TEST_F(FullReports, Audiograms) {
    ASSERT_TRUE(PrnAudGraph_1());
    EXPECT_TRUE(printer.messages().empty());
    lastPageGeometry = audiogramsPage(printer.printer);
    keepScreenshot(printer.printer->pathOf(1), "report_audiograms_full");
    const ReportGeometry& g = reportContext().geometry;
    int right = 0, left = 0;
    for (const auto* op : pictures(g.audGraph1Left - 25, 180, g.audGraph1Right + 10, 1010)) {
        EXPECT_FALSE(isLeftEarPicture(colourOf(*op)));
        right += isRightEarPicture(colourOf(*op));
    }
    for (const auto* op : pictures(g.audGraph2Left - 25, 180, g.audGraph2Right + 10, 1010)) {
        EXPECT_FALSE(isRightEarPicture(colourOf(*op)));
        left += isLeftEarPicture(colourOf(*op));
    }
    EXPECT_GT(right, 30);
    EXPECT_GT(left, 30);
    const auto all = words(1);
    // Speech recognition bottom left, discrimination top left, notes top right.
    for (int i = 0; i < 22; ++i) {
        const auto w = find(all, speechBoxValue(i));
        ASSERT_EQ(w.size(), 1u) << i;
        EXPECT_GT(w[0].y, 1408);
    }
    const auto testI = find(all, "61"), testII = find(all, "71");
    ASSERT_EQ(testI.size(), 1u);
    ASSERT_EQ(testII.size(), 1u);
    EXPECT_LT(testI[0].x, testII[0].x);
    EXPECT_LT(testI[0].y, 1328);
    const auto rightNote = find(all, "RightNote"), leftNote = find(all, "LeftNote");
    ASSERT_FALSE(rightNote.empty());
    ASSERT_FALSE(leftNote.empty());
    EXPECT_LT(rightNote[0].x, 1557);
    EXPECT_GT(leftNote[0].x, 1589);
    EXPECT_FALSE(find(all, "Legends:").empty());
}

TEST_F(FullReports, Speech) {
    ASSERT_TRUE(PrintSpeechAudiograms());
    EXPECT_TRUE(printer.messages().empty());
    lastPageGeometry = speechPage(printer.printer);
    keepScreenshot(printer.printer->pathOf(1), "report_speech_full");
    const auto all = words(1);
    // Condition c's totals "7cr" under its group: Unaided from unit 2, RIGHT 5, LEFT 8, Binaural 11.
    const int group[4] = {5, 8, 11, 2};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 8; ++r) {
            const auto w = find(all, "7" + std::to_string(c) + std::to_string(r));
            ASSERT_EQ(w.size(), 1u) << c << r;
            EXPECT_NEAR(w[0].x, 80 + 56 * group[c] + 6, 1.5) << c << r;
            EXPECT_NEAR(w[0].y, 535 + 35 * r, 1.5) << c << r;
        }
    // The right condition's curve in the right label's colour.
    const QColor rightColour = graphics::toQColor(f.graphs.speechColours[audiogram::condition::Right]);
    int rightLines = 0;
    for (const auto& op : reportContext().lastPage)
        if (op.kind == Kind::Line && op.penWidth == 3) rightLines += op.color == rightColour;
    EXPECT_EQ(rightLines, 7);
}

} // namespace
} // namespace zam::reports
