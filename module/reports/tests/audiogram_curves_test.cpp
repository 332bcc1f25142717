// The audiogram curves, their legends and the one-page report's client and evaluation boxes,
// printed alone as their drivers set the page up, checked on the page's record and the PDF.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/curve_layout.h"
#include "reports/curves_and_tables.h"
#include "reports/page_helpers.h"

#include "host/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zam::reports {
namespace {

using namespace test;
using Kind = PageOperation::Kind;
constexpr int kDpi = 200;

struct AudiogramCurves : ::testing::Test {
    PrinterFixture printer;
    ReportFixture f;

    AudiogramCurves() {
        for (auto& ear : f.graphs.ticked) ear.fill(false);
    }
    void tick(int ear, int kind) { f.graphs.ticked[ear][kind] = true; }
    // The AND-combined pictures drawn inside a rectangle.
    static std::vector<const PageOperation*> picturesIn(const ReportPage& page, double l, double t, double r, double b,
                                                        Kind kind = Kind::PictureAnd) {
        std::vector<const PageOperation*> out;
        for (const auto& op : page.operations())
            if (op.kind == kind && op.x1 >= l && op.x1 <= r && op.y1 >= t && op.y1 <= b) out.push_back(&op);
        return out;
    }
    static QColor colourOfPicture(const PageOperation& op) { return op.picture->pixelColor(op.picture->width() / 2, op.picture->height() / 2); }
    std::string printed(ReportPage& page) {
        EXPECT_TRUE(page.endDoc());
        return printer.printer->pathOf(1);
    }
};

TEST_F(AudiogramCurves, FortyDecibelsAtOneKilohertzInTheOnePageFrame) {
    for (const auto& [paper, x] : {std::pair<int16_t, double>{1, 273}, {9, 290}}) {
        SCOPED_TRACE(paper);
        PrinterFixture out;
        f.win.grids.CrvGrid2.setTextMatrix(4, 1, "40");
        tick(0, 0);
        auto page = onePagePage(out.printer, paper);
        PrnOnePageAudCurves(*page);
        const auto symbols = picturesIn(*page, 50, 100, 700, 500);
        ASSERT_EQ(symbols.size(), 1u);
        // Centred on the point (x, 271).
        const PageOperation& s = *symbols[0];
        EXPECT_NEAR((s.x1 + s.x2) / 2, x, 1e-9);
        EXPECT_NEAR((s.y1 + s.y2) / 2, 271, 1e-9);
        EXPECT_TRUE(near(colourOfPicture(s), f.colourOf("OSymbol.bmp")));
        ASSERT_TRUE(page->endDoc());
        const QImage png = pdfImage(out.printer->pathOf(1), kDpi);
        EXPECT_TRUE(near(pixelAt(png, *page, x, 271, kDpi), QColor(255, 0, 0)));
        EXPECT_TRUE(near(pixelAt(png, *page, s.x1 - 2, 271, kDpi), QColor(Qt::white)));
        EXPECT_TRUE(near(pixelAt(png, *page, s.x2 + 2, 271, kDpi), QColor(Qt::white)));
        EXPECT_TRUE(out.messages().empty());
    }
}

// Four curves with a point in one cell: the first centred on it, the second and third moved
// half a symbol left and an eighth of one up over it, the fourth left out; where they overlap
// the page shows the AND.
TEST_F(AudiogramCurves, CoincidingSymbolsTakeTheirSlots) {
    auto& g = f.win.grids;
    g.CrvGrid2.setTextMatrix(4, 1, "40");
    g.CrvGrid2.setTextMatrix(4, 3, "40");
    g.CrvGrid2.setTextMatrix(4, 4, "40");
    g.Grid3.setTextMatrix(4, 1, "40");
    for (int k = 0; k < 4; ++k) tick(0, k);
    auto page = onePagePage(printer.printer);
    PrnOnePageAudCurves(*page);
    const auto symbols = picturesIn(*page, 50, 100, 570, 500);
    ASSERT_EQ(symbols.size(), 3u);
    const PageOperation &first = *symbols[0], &second = *symbols[1];
    const double h = first.y2 - first.y1;
    EXPECT_NEAR((first.x1 + first.x2) / 2, 273, 1e-9);
    EXPECT_NEAR((first.y1 + first.y2) / 2, 271, 1e-9);
    for (const PageOperation* moved : {symbols[1], symbols[2]}) {
        EXPECT_NEAR(moved->x2, 273, 1e-9);
        EXPECT_NEAR(moved->y1 + h * 10 / 16, 271, 1e-9);
    }
    const QImage png = pdfImage(printed(*page), kDpi);
    const QColor air = f.colourOf("OSymbol.bmp"), ucl = f.colourOf("UpperLimitSymOnePageR.bmp"), bone = f.colourOf("kucuktur.bmp");
    // The air symbol alone at its right edge, the (one-page) UCL and bone symbols alone at
    // their left edge, all three where they overlap.
    EXPECT_TRUE(near(pixelAt(png, *page, first.x2 - 2, first.y1 + 1, kDpi), air));
    EXPECT_TRUE(near(pixelAt(png, *page, second.x1 + 2, second.y1 + 1, kDpi), andOf(ucl, bone)));
    EXPECT_TRUE(near(pixelAt(png, *page, first.x1 + 2, first.y1 + 1, kDpi), andOf(andOf(air, ucl), bone)));
}

// Lines join the points in row order over the rows without one, the bone line 2 units above
// its points, each in its box's colour; edge levels have lines but no symbol.
TEST_F(AudiogramCurves, LinesBridgeGapsAndReachEdgeLevels) {
    auto& g = f.win.grids.CrvGrid2;
    g.setTextMatrix(2, 1, "20");
    g.setTextMatrix(3, 1, "abc");
    g.setTextMatrix(4, 1, "85*");
    g.setTextMatrix(6, 1, "*");
    g.setTextMatrix(8, 1, "120");
    g.setTextMatrix(10, 1, "-20");
    g.setTextMatrix(2, 4, "10");
    g.setTextMatrix(4, 4, "30");
    tick(0, 0);
    tick(0, 2);
    auto page = onePagePage(printer.printer);
    PrnOnePageAudCurves(*page);
    std::vector<std::tuple<double, double, double, double, QColor>> lines;
    for (const auto& op : page->operations())
        if (op.kind == Kind::Line && op.penWidth == 2) lines.emplace_back(op.x1, op.y1, op.x2, op.y2, op.color);
    const QColor air = graphics::toQColor(f.graphs.colours[0][0]), bone = graphics::toQColor(f.graphs.colours[0][2]);
    const decltype(lines) expected = {
        {199, 214, 421, 500, air}, {421, 500, 496, 100, air}, // 500 Hz, 4000 Hz at 120 dB, 8000 Hz at -20 dB
        {199, 184, 273, 241, bone},                           // 500 and 1000 Hz, 2 up
    };
    EXPECT_EQ(lines, expected);
    const auto symbols = picturesIn(*page, 50, 100, 570, 500);
    ASSERT_EQ(symbols.size(), 3u); // 20 dB air, two bone points; none at the edges
}

// With symbols off the curves are lines only, no-response points too; the one-page legend's
// cells of ticked curves are empty frames while its masked cells keep their pictures.
TEST_F(AudiogramCurves, SymbolsOffPrintLinesOnly) {
    host::audiometerSettings.showGraphSymbols = false;
    auto& g = f.win.grids.CrvGrid2;
    g.setTextMatrix(2, 1, "*20");
    g.setTextMatrix(4, 1, "40");
    tick(0, 0);
    auto page = onePagePage(printer.printer);
    PrnOnePageAudCurves(*page);
    EXPECT_TRUE(picturesIn(*page, 50, 100, 570, 500).empty());
    int lines = 0;
    for (const auto& op : page->operations()) lines += op.kind == Kind::Line && op.penWidth == 2;
    EXPECT_EQ(lines, 1);
    const auto legend = onePageLegendGeometry(50, 570, 100, 500, 1000);
    const PageRect air = legend.cell(0, 0, false), masked = legend.cell(0, 0, true);
    EXPECT_TRUE(picturesIn(*page, air.left, air.top, air.right, air.bottom).empty());
    const auto maskedPictures = picturesIn(*page, masked.left, masked.top, masked.right, masked.bottom);
    ASSERT_EQ(maskedPictures.size(), 1u);
    EXPECT_TRUE(near(colourOfPicture(*maskedPictures[0]), f.colourOf("ucgen.bmp")));
    host::audiometerSettings.showGraphSymbols = true;
}

// The one-page legend on Letter: its table, titles and rows; every curve kind listed, ticked
// or not, with the one-page aided pictures in both sets and the one-page UCL pictures in the
// standard set only.
TEST_F(AudiogramCurves, OnePageLegendRowsAndPictures) {
    struct Case {
        int32_t standard;
        const char* uclRight;
        const char* uclLeft;
    };
    for (const Case c : {Case{1, "UpperLimitSymOnePageR.bmp", "UpperLimitSymOnePageL.bmp"},
                         Case{2, "British_UL_R.bmp", "British_UL_L.bmp"}}) {
        SCOPED_TRACE(c.standard);
        PrinterFixture out;
        f.useSymbolStandard(c.standard);
        const host::SymbolPictures before = host::symbolPictures;
        tick(0, 1); // the others stay unticked and are still listed
        auto page = onePagePage(out.printer);
        page->setFontSize(7); // as the notes before it leave the page
        PrnOnePageAudCurves(*page);
        const auto g = onePageLegendGeometry(50, 570, 100, 500, 1000);
        const std::string expected[2][6] = {
            {c.standard == 1 ? "OSymbol.bmp" : "British_AC_R.bmp", c.uclRight,
             c.standard == 1 ? "kucuktur.bmp" : "British_BC_R.bmp", "AidedOnePageR.bmp", "SpeakerOutputSym.bmp", "otherR.bmp"},
            {c.standard == 1 ? "XSymbol.bmp" : "British_AC_L.bmp", c.uclLeft,
             c.standard == 1 ? "buyuktur.bmp" : "British_BC_L.bmp", "AidedOnePageL.bmp", "SpeakerOutputSym.bmp", "otherL.bmp"},
        };
        for (int ear = 0; ear < 2; ++ear)
            for (int i = 0; i < 6; ++i) {
                const PageRect cell = g.cell(ear, i, false);
                const auto pics = picturesIn(*page, cell.left, cell.top, cell.right, cell.bottom);
                ASSERT_EQ(pics.size(), 1u) << ear << " " << i;
                EXPECT_EQ(pics[0]->x1, cell.left + 4);
                EXPECT_EQ(pics[0]->y1, cell.top + 2);
                EXPECT_EQ(pics[0]->x2 - pics[0]->x1, 15);
                EXPECT_EQ(pics[0]->y2 - pics[0]->y1, 10);
                EXPECT_TRUE(near(colourOfPicture(*pics[0]), f.colourOf(expected[ear][i]))) << ear << " " << i;
                ASSERT_EQ(textsOf(*page, f.graphs.captions[ear][i]).size(), 1u);
                const PageOperation& caption = *textsOf(*page, f.graphs.captions[ear][i])[0];
                EXPECT_DOUBLE_EQ(caption.x1, 604);
                EXPECT_DOUBLE_EQ(caption.y1, g.captionY(i));
            }
        EXPECT_DOUBLE_EQ(textsOf(*page, "Audiogram Legends: ")[0]->y1, 252);
        EXPECT_DOUBLE_EQ(textsOf(*page, "Audiogram Legends: ")[0]->x1, 600);
        EXPECT_DOUBLE_EQ(textsOf(*page, " RIGHT")[0]->x1, 750);
        EXPECT_DOUBLE_EQ(textsOf(*page, " LEFT")[0]->x1, 850);
        ASSERT_EQ(textsOf(*page, "  Mask").size(), 2u);
        EXPECT_DOUBLE_EQ(textsOf(*page, "  Mask")[1]->x1, 900);
        // The shared table is as the screen left it.
        EXPECT_EQ(host::symbolPictures.aidedRight, before.aidedRight);
        EXPECT_EQ(host::symbolPictures.uclRight, before.uclRight);
        EXPECT_EQ(host::symbolPictures.uclLeft, before.uclLeft);
        ASSERT_TRUE(page->endDoc());
        if (c.standard == 1) keepScreenshot(out.printer->pathOf(1), "report_one_page_legend");
    }
}

// The speech legend under the lower frame, the CLIENT and EVALUATION boxes above the table.
TEST_F(AudiogramCurves, OnePageSpeechLegendAndClientBoxes) {
    auto& t = reportContext().texts;
    t.reportClientNumber = "C-1042";
    t.reportClientName = "Ana Núñez";
    t.reportClientDOB = "03/04/1950";
    t.reportEvaluationDate = "12/19/2026";
    t.reportEvaluationTime = "10:30";
    t.reportOperator = "Dr. Lee";
    auto page = onePagePage(printer.printer);
    PrnOnePageAudCurves(*page);
    const std::pair<const char*, double> legend[] = {{" Unaided", 83}, {" RIGHT", 239}, {" LEFT", 395}, {" BOTH", 551}};
    for (const auto& [text, x] : legend) {
        const auto found = textsOf(*page, text);
        ASSERT_FALSE(found.empty()) << text;
        EXPECT_DOUBLE_EQ(found.back()->x1, x) << text;
        EXPECT_DOUBLE_EQ(found.back()->y1, 955) << text;
    }
    EXPECT_EQ(textsOf(*page, " RIGHT").back()->color, QColor(255, 0, 0));
    EXPECT_EQ(textsOf(*page, " LEFT").back()->color, QColor(0, 0, 255));
    const auto g = onePageLegendGeometry(50, 570, 100, 500, 1000);
    const PageRect client = g.clientBox(), evaluation = g.evaluationBox();
    EXPECT_DOUBLE_EQ(textsOf(*page, "CLIENT")[0]->y1, client.top + 5);
    EXPECT_NEAR((textsOf(*page, "CLIENT")[0]->x1 + textsOf(*page, "CLIENT")[0]->x2) / 2, 775, 1e-9);
    EXPECT_DOUBLE_EQ(textsOf(*page, "EVALUATION")[0]->y1, evaluation.top + 5);
    const std::pair<const char*, const char*> rows[] = {{"No: ", "C-1042"},     {"Name: ", "Ana Núñez"},
                                                        {"DOB: ", "03/04/1950"}, {"Date: ", "12/19/2026"},
                                                        {"Time: ", "10:30"},      {"Operator: ", "Dr. Lee"}};
    double lastY = 0;
    for (const auto& [label, value] : rows) {
        const PageOperation& l = *textsOf(*page, label).at(0);
        const PageOperation& v = *textsOf(*page, value).at(0);
        EXPECT_DOUBLE_EQ(l.x1, 605) << label;
        EXPECT_TRUE(l.font.bold) << label;
        EXPECT_FALSE(v.font.bold) << value;
        EXPECT_DOUBLE_EQ(v.x1, l.x2) << value;
        EXPECT_DOUBLE_EQ(v.y1, l.y1) << value;
        EXPECT_GT(l.y1, lastY) << label;
        lastY = l.y1;
    }
    EXPECT_DOUBLE_EQ(textsOf(*page, "No: ")[0]->y1, client.top + 24);
    EXPECT_DOUBLE_EQ(textsOf(*page, "Date: ")[0]->y1, evaluation.top + 24);
    const std::string pdf = printed(*page);
    const auto words = pdfWords(pdf);
    auto wordAt = [&](const std::string& w) {
        for (const auto& word : words)
            if (word.text == w) return true;
        return false;
    };
    for (const char* w : {"CLIENT", "EVALUATION", "C-1042", "Núñez", "Unaided", "BOTH", "Legends:"}) EXPECT_TRUE(wordAt(w)) << w;
}

// The audiograms report: each ear's curves in its own frame, the legend from 21 units right of
// the left-ear frame to 2050 with rows of 89, a swatch in the curve's colour under a copied
// picture, the swatch alone with symbols off, a missing picture leaving the frame only.
TEST_F(AudiogramCurves, AudiogramsReportLegendAndFrames) {
    f.fillEverything();
    for (auto& ear : f.graphs.ticked) ear.fill(true);
    f.graphs.ticked[1][5] = false;
    f.removePicture("otherR.bmp");
    auto page = audiogramsPage(printer.printer);
    PrnAudCurves(*page);
    const ReportGeometry& geo = reportContext().geometry;
    const auto g = audiogramsLegendGeometry(geo.audGraph2Right, 200, 1000, 2100);
    EXPECT_EQ(g.x0, 1809);
    EXPECT_EQ(g.xRight, 2050);
    EXPECT_EQ(g.rowH, 89);
    // Right-ear pictures only in the right frame, left-ear only in the left.
    for (const auto* op : picturesIn(*page, geo.audGraph1Left - 20, 150, geo.audGraph1Right, 1000)) {
        const QColor c = colourOfPicture(*op);
        EXPECT_FALSE(near(c, f.colourOf("XSymbol.bmp")) || near(c, f.colourOf("buyuktur.bmp")) || near(c, f.colourOf("AidedL.bmp")));
    }
    int leftFrame = 0;
    for (const auto* op : picturesIn(*page, geo.audGraph2Left - 20, 150, geo.audGraph2Right, 1000)) {
        const QColor c = colourOfPicture(*op);
        EXPECT_FALSE(near(c, f.colourOf("OSymbol.bmp")) || near(c, f.colourOf("kucuktur.bmp")) || near(c, f.colourOf("AidedR.bmp")));
        ++leftFrame;
    }
    EXPECT_GT(leftFrame, 40);
    for (int ear = 0; ear < 2; ++ear)
        for (int i = 0; i < 6; ++i) {
            const PageRect cell = g.cell(ear, i), sw = g.swatch(ear, i), pic = g.picture(ear, i);
            const auto swatches = picturesIn(*page, sw.left, sw.top, sw.left, sw.top, Kind::FilledBox);
            ASSERT_EQ(swatches.size(), 1u);
            EXPECT_EQ(swatches[0]->color, graphics::toQColor(f.graphs.colours[ear][i]));
            const auto copies = picturesIn(*page, pic.left, pic.top, pic.left, pic.top, Kind::Picture);
            EXPECT_EQ(copies.size(), ear == 0 && i == 5 ? 0u : 1u) << ear << i;
            (void)cell;
        }
    EXPECT_DOUBLE_EQ(textsOf(*page, "Legends: ")[0]->x1, 1809);
    EXPECT_DOUBLE_EQ(textsOf(*page, "Legends: ")[0]->y1, 170);
    EXPECT_DOUBLE_EQ(textsOf(*page, " L")[0]->x1, 2000);
    EXPECT_TRUE(printer.messages().empty());
    ASSERT_TRUE(page->endDoc());
    keepScreenshot(printer.printer->pathOf(1), "report_audiograms_curves");

    host::audiometerSettings.showGraphSymbols = false;
    PrinterFixture out;
    auto off = audiogramsPage(out.printer);
    PrnAudCurves(*off);
    const PageRect pic = g.picture(0, 0);
    EXPECT_TRUE(picturesIn(*off, pic.left, pic.top, pic.left, pic.top, Kind::Picture).empty());
    const QImage png = pdfImage(printed(*off), kDpi);
    const PageRect sw = g.swatch(0, 0);
    EXPECT_TRUE(near(pixelAt(png, *off, (sw.left + sw.right) / 2, (sw.top + sw.bottom) / 2, kDpi),
                     graphics::toQColor(f.graphs.colours[0][0])));
    host::audiometerSettings.showGraphSymbols = true;
}

// A failing curve or legend reports once in its words, leaves no PDF, takes the busy pointer
// off and leaves the shared symbol table as it was; the next block draws and says nothing.
TEST_F(AudiogramCurves, FailuresReportOnceAndDiscardTheJob) {
    f.fillEverything();
    for (auto& ear : f.graphs.ticked) ear.fill(true);
    struct Case {
        const char* name;
        std::function<void(ReportPage&)> inject;
        bool audiogramsReport;
        const char* message;
    };
    const bool onePage = false, audiograms = true;
    const Case cases[] = {
        {"refusal", [](ReportPage& p) { p.refuseOperation(3, runtime::Error(482, "Printer error")); }, onePage,
         "PrnOnePageAudCurves_Error: 482. Printer error"},
        {"refusal in a curve", [](ReportPage& p) { p.refuseOperation(60, runtime::Error(482, "Printer error")); },
         audiograms, "PrnAudCurve2_New_Error: 482. Printer error"},
        {"graphs", [this](ReportPage&) { f.graphs.failing = true; }, audiograms,
         "PrnAudCurves_Error: 5. The graphs are gone"},
        {"frequency", [this](ReportPage&) { f.win.grids.CrvGrid1.setTextMatrix(4, 0, "1k"); }, onePage,
         "PrnAudCurve2_New_Error: 13. Type mismatch"},
        {"16 bits", [](ReportPage&) { reportContext().geometry.audGraph1Right = 40000; }, onePage,
         "PrnOnePageAudCurves_Error: 6. Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterFixture out;
        f.graphs.failing = false;
        f.win.grids.CrvGrid1.setTextMatrix(4, 0, "1000");
        const host::SymbolPictures before = host::symbolPictures;
        auto page = c.audiogramsReport ? audiogramsPage(out.printer) : onePagePage(out.printer);
        host::PushBusyPointer();
        c.inject(*page);
        if (c.audiogramsReport) PrnAudCurves(*page);
        else PrnOnePageAudCurves(*page);
        EXPECT_EQ(out.messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(page->failed());
        EXPECT_EQ(host::PointerDepth(), -1);
        EXPECT_EQ(host::symbolPictures.aidedRight, before.aidedRight);
        EXPECT_EQ(host::symbolPictures.uclLeft, before.uclLeft);
        const size_t drawn = page->operations().size();
        PrnAudCurve1(*page);
        PrnAudCurves(*page);
        EXPECT_EQ(page->operations().size(), drawn);
        EXPECT_EQ(out.messages().size(), 1u);
        EXPECT_FALSE(page->endDoc());
        EXPECT_TRUE(std::filesystem::is_empty(out.dir.path()));
    }
    f.graphs.failing = false;
}

} // namespace
} // namespace zam::reports
