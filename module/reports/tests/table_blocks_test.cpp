// The test notes boxes, the word recognition tables and the speech audiometry tables, printed
// alone on the rectangles their frames give, checked on the page's record and the PDF.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/block_geometry.h"
#include "reports/curves_and_tables.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zam::reports {
namespace {

using namespace test;
using Kind = PageOperation::Kind;

struct TableBlocks : ::testing::Test {
    PrinterFixture printer;
    ReportFixture f;
    audiogram::SpeechEntries& speech = f.win.speech;

    // The page as the block before these leaves it: size 7, regular, black text.
    std::unique_ptr<ReportPage> page(bool audiograms = false) {
        auto p = audiograms ? audiogramsPage(printer.printer) : onePagePage(printer.printer);
        p->setFontSize(7);
        return p;
    }
    static const PageOperation* at(const ReportPage& page, Kind kind, double x, double y) {
        for (const auto& op : page.operations())
            if (op.kind == kind && std::abs(op.x1 - x) < 1e-6 && std::abs(op.y1 - y) < 1e-6) return &op;
        return nullptr;
    }
    // The vertical line from (x, y).
    static const PageOperation* down(const ReportPage& page, double x, double y) {
        for (const auto& op : page.operations())
            if (op.kind == Kind::Line && op.x1 == x && op.x2 == x && op.y1 == y) return &op;
        return nullptr;
    }
    static std::string textAt(const ReportPage& page, double x, double y) {
        const PageOperation* op = at(page, Kind::Text, x, y);
        return op ? op->text : "<none>";
    }
    static std::vector<std::string> texts(const ReportPage& page) {
        std::vector<std::string> out;
        for (const auto& op : page.operations())
            if (op.kind == Kind::Text && !op.text.empty()) out.push_back(op.text);
        return out;
    }
};

// The worked rectangles: both boxes and titles, the notes from their start, wrapped at the
// box's right and cut at its bottom bound, a line break printed as a blank.
TEST_F(TableBlocks, NotesBoxesOnBothReports) {
    f.win.notes.notesText = {"Tinnitus\nright", "Hörgerät links ok"};
    auto one = page();
    const double t = one->textHeight("T");
    drawOnePageAudioNotes(*one, 720, 980, 720, 920);
    const auto boxes = notesBoxes(BlockVariant::OnePage, 720, 980, 720, 920, t, 0);
    for (int e = 0; e < 2; ++e) {
        const PageOperation* box = at(*one, Kind::Box, boxes[e].left, boxes[e].top);
        ASSERT_TRUE(box) << e;
        EXPECT_EQ(std::pair(box->x2, box->y2), std::pair(double(boxes[e].right), double(boxes[e].bottom)));
        EXPECT_EQ(box->color, QColor(Qt::black));
    }
    // "Test Notes " black and bold, then the ear's part on the same line in its colour.
    const auto titles = textsOf(*one, "Test Notes ");
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0]->color, QColor(Qt::black));
    EXPECT_TRUE(titles[0]->font.bold);
    EXPECT_DOUBLE_EQ(titles[0]->x1, 733);
    const PageOperation& right = *textsOf(*one, "(RIGHT) ").at(0);
    const PageOperation& left = *textsOf(*one, "(LEFT) ").at(0);
    EXPECT_EQ(right.color, QColor(255, 0, 0));
    EXPECT_EQ(left.color, QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(right.x1, titles[0]->x2);
    EXPECT_DOUBLE_EQ(right.y1, titles[0]->y1);
    EXPECT_LT(titles[0]->y1, boxes[0].top);
    // The notes as single characters in size 6: the first one indented by "WW", a blank for
    // the line break, accented letters whole.
    std::string right0, left1;
    for (const auto& op : one->operations())
        if (op.kind == Kind::Text && op.font.size == 6) (op.y1 < 830 ? right0 : left1) += op.text;
    EXPECT_EQ(right0, "Tinnitus right");
    EXPECT_EQ(left1, "Hörgerät links ok");
    ASSERT_TRUE(one->endDoc());
    EXPECT_NE(pdfText(printer.printer->pathOf(1)).find("Hörgerät"), std::string::npos);

    PrinterFixture out;
    auto two = audiogramsPage(out.printer);
    two->setFontSize(7);
    f.win.notes.notesText = {std::string(2000, 'x'), ""};
    drawAudioNotes(*two, 1079, 2050, 1081, 1328);
    EXPECT_TRUE(at(*two, Kind::Box, 1120, 1124) && at(*two, Kind::Box, 1589, 1124));
    EXPECT_EQ(at(*two, Kind::Box, 1120, 1124)->x2, 1557);
    EXPECT_EQ(at(*two, Kind::Box, 1589, 1124)->x2, 2026);
    EXPECT_EQ(textAt(*two, 1128, 1092), "Test Notes ");
    EXPECT_EQ(textAt(*two, 1597, 1092), "Test Notes ");
    // The long note stops at the bottom bound, inside its box; the empty one prints nothing.
    size_t printed = 0;
    for (const auto& op : two->operations())
        if (op.kind == Kind::Text && op.text == "x") {
            ++printed;
            EXPECT_LE(op.y2, 1308);
            EXPECT_LT(op.x1, 1557);
        }
    EXPECT_GT(printed, 100u);
    EXPECT_LT(printed, 2000u);
    EXPECT_TRUE(out.messages().empty());
    EXPECT_EQ(two->font(), (PageFont{7, false, false}));
}

// The word recognition tables on the worked rectangles: grid, titles, header, row names and
// cells where the geometry puts them; test I left, test II right.
TEST_F(TableBlocks, WordRecognitionTables) {
    f.fillEverything();
    auto one = page();
    drawOnePageSpeechDiscrGRID(*one, 515, 980, 540, 680);
    const auto g = wordRecognitionGeometry(BlockVariant::OnePage, 515, 980, 540, 680);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(at(*one, Kind::Line, 559, 578 + 23 * j)) << j;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(down(*one, 559 + 22 * j, 578)->y2, 647) << j;
    EXPECT_TRUE(at(*one, Kind::Box, 559, 555) && at(*one, Kind::Box, 778, 555));
    EXPECT_EQ(textAt(*one, 562, 581), "61");
    EXPECT_EQ(textAt(*one, 584, 581), "62");
    EXPECT_EQ(textAt(*one, 606, 581), "63");
    EXPECT_EQ(textAt(*one, 628, 581), "Word List");
    EXPECT_EQ(textAt(*one, 562, 604), "64");
    EXPECT_EQ(textAt(*one, 562, 627), "67");
    EXPECT_EQ(textAt(*one, 584, 627), "68");
    EXPECT_EQ(at(*one, Kind::Text, 606, 627), nullptr); // the Mask row's B cell
    EXPECT_EQ(textAt(*one, 781, 581), "71");
    EXPECT_EQ(textAt(*one, 562, 650), "Without noise: ");
    EXPECT_EQ(textAt(*one, 781, 650), "With noise: ");
    EXPECT_EQ(textsOf(*one, "Unaided. ").size(), 1u);
    EXPECT_EQ(textsOf(*one, "Aided. ").size(), 1u);
    EXPECT_DOUBLE_EQ(textsOf(*one, "Word Recognition 1")[0]->x1, 561);
    EXPECT_DOUBLE_EQ(textsOf(*one, "Word Recognition 2")[0]->x1, 780);
    EXPECT_DOUBLE_EQ(textsOf(*one, "Word Recognition 2")[0]->y1,
                     g.titleY(textsOf(*one, "Word Recognition 2")[0]->y2 - textsOf(*one, "Word Recognition 2")[0]->y1));
    EXPECT_EQ(textsOf(*one, "R ")[0]->color, QColor(255, 0, 0));
    EXPECT_EQ(textsOf(*one, "L ")[0]->color, QColor(0, 0, 255));
    EXPECT_EQ(textAt(*one, 518, 581), "Score ");
    // Word lists and outputs at unit 3, the output behind "Output: ".
    const PageOperation& output = *textsOf(*one, "Output: ").at(0);
    EXPECT_DOUBLE_EQ(output.x1, 628);
    EXPECT_EQ(at(*one, Kind::Text, 628 + std::round(output.x2 - output.x1), 627)->font.size, 6);

    auto two = page(true);
    drawSpeechDiscrGRID(*two, 108, 1079, 1081, 1328);
    EXPECT_TRUE(at(*two, Kind::Line, 200, 1272));
    EXPECT_EQ(at(*two, Kind::Line, 200, 1161)->x2, 616);
    EXPECT_EQ(down(*two, 246, 1161)->y2, 1271);
    EXPECT_EQ(textAt(*two, 116, 1161), "Score ");
    EXPECT_EQ(textAt(*two, 116, 1235), "Mask ");
    EXPECT_EQ(textAt(*two, 208, 1166), "61");
    EXPECT_EQ(textsOf(*two, "Discrimination Test 1")[0]->y1, 1092);
    EXPECT_EQ(textAt(*two, 208, 1129 - 5 + 5), "<none>");
    EXPECT_EQ(textAt(*two, 205, 1129), "R ");
    EXPECT_EQ(textAt(*two, 208, 1166 + 3 * 37), "Without noise , ");
    EXPECT_TRUE(printer.messages().empty());
}

// The speech audiometry tables: unaided left, aided right, every box where its row and column
// put it, the Mask row with R and L only.
TEST_F(TableBlocks, SpeechAudiometryTables) {
    f.fillEverything();
    auto one = page();
    drawOnePageSpeechAudGRID(*one, 50, 515, 540, 680);
    for (int j = 0; j < 5; ++j) EXPECT_TRUE(at(*one, Kind::Line, 94, 578 + 23 * j)) << j;
    for (const double x : {94, 116, 138, 160, 226, 293}) EXPECT_EQ(down(*one, x, 578)->y2, 670) << x;
    EXPECT_EQ(at(*one, Kind::Box, 94, 555)->y2, 578);
    EXPECT_EQ(at(*one, Kind::Box, 312, 555)->x2, 511);
    const int unaided[4][3] = {{0, 1, 2}, {3, 4, -1}, {5, 6, 7}, {8, 9, 10}};
    for (int r = 0; r < 4; ++r)
        for (int u = 0; u < 3; ++u) {
            const PageOperation* cell = at(*one, Kind::Text, 94 + 22 * u + 4, 578 + 23 * r + 3);
            if (unaided[r][u] < 0) {
                EXPECT_EQ(cell, nullptr);
                continue;
            }
            ASSERT_TRUE(cell) << r << u;
            EXPECT_EQ(cell->text, speechBoxValue(unaided[r][u]));
            EXPECT_EQ(textAt(*one, 312 + 22 * u + 4, 578 + 23 * r + 3), speechBoxValue(unaided[r][u] + 11));
        }
    EXPECT_EQ(at(*one, Kind::Text, 94 + 66 + 4, 578 + 23 + 3), nullptr); // Mask row: no list
    EXPECT_EQ(textAt(*one, 54, 581), "SRT ");
    EXPECT_EQ(textAt(*one, 54, 650), "MCL ");
    EXPECT_EQ(textAt(*one, 96, 556), "R ");
    EXPECT_EQ(textAt(*one, 162, 556), "List ");
    EXPECT_EQ(textAt(*one, 228, 556), "Output ");
    EXPECT_EQ(textsOf(*one, "Speech Audiometry (Aided) ")[0]->x1, 314);
    // Lists and outputs at units 3 and 6, in size 6, or smaller where that keeps them whole.
    const PageOperation* list = at(*one, Kind::Text, 94 + 66 + 4, 581);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->text, "Mono Syllabic");
    EXPECT_LT(list->font.size, 6);
    const PageOperation* output = at(*one, Kind::Text, 94 + 132 + 4, 581);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->font.size, 6);

    auto two = page(true);
    drawSpeechAudGRID(*two, 108, 1079, 1328, 1575);
    EXPECT_TRUE(at(*two, Kind::Line, 200, 1556));
    EXPECT_EQ(down(*two, 200, 1408)->y2, 1555);
    EXPECT_EQ(textsOf(*two, "Speech Recognition (Unaided) ")[0]->y1, 1339);
    EXPECT_EQ(textAt(*two, 205, 1376), "R ");
    EXPECT_EQ(textAt(*two, 208, 1413), speechBoxValue(0));
    EXPECT_EQ(textAt(*two, 663, 1413), speechBoxValue(11));
    EXPECT_EQ(textAt(*two, 116, 1408), "SRT ");
    ASSERT_TRUE(two->endDoc());
    EXPECT_TRUE(printer.messages().empty());
}

// An empty window: both grids with titles, headers, row names and the condition lines.
TEST_F(TableBlocks, EmptyWindowPrintsTheFrames) {
    auto one = page();
    drawOnePageSpeechDiscrGRID(*one, 515, 980, 540, 680);
    EXPECT_EQ(texts(*one), (std::vector<std::string>{"Word Recognition 1", "R ", "L ", "B ", "Word Recognition 2", "R ", "L ",
                                                     "B ", "Score ", "Level ", "Mask ", "Word List", "Output: ",
                                                     "Without noise: ", "Unaided. ", "Word List", "Output: ",
                                                     "Without noise: ", "Unaided. "}));
    auto two = page(true);
    drawSpeechDiscrGRID(*two, 108, 1079, 1081, 1328);
    EXPECT_EQ(textsOf(*two, "Without noise , ").size(), 2u);
    auto three = page();
    drawOnePageSpeechAudGRID(*three, 50, 515, 540, 680);
    EXPECT_EQ(texts(*three), (std::vector<std::string>{"Speech Audiometry (Unaided) ", "R ", "L ", "B ", "List ", "Output ",
                                                       "Speech Audiometry (Aided) ", "R ", "L ", "B ", "List ", "Output ",
                                                       "SRT ", "Mask ", "UCL ", "MCL "}));
    EXPECT_TRUE(printer.messages().empty());
}

// Fitting through the page: a word list too wide for its cell keeps 15 characters at least,
// the same text in a speech audiometry List cell 7; "Insert Ear Phone" keeps 14 in the
// unaided MCL Output cell. The page's own measure decides.
TEST_F(TableBlocks, ChooserTextsAreFittedToTheirCells) {
    auto indexOf = [](const auto& items, const char* text) {
        for (size_t i = 0; i < items.size(); ++i)
            if (std::string(items[i].text) == text) return int16_t(i);
        return int16_t(-1);
    };
    const int16_t body = indexOf(audiogram::wordListItems(), "Children's List of Body Parts");
    const int16_t insert = indexOf(audiogram::outputItems(), "Insert Ear Phone");
    ASSERT_GE(body, 0);
    ASSERT_GE(insert, 0);
    speech.SrtWLCmb.fill(body);
    speech.SrtOutputCmb.fill(insert);
    // A narrow rectangle makes every cell too narrow.
    auto one = page();
    drawOnePageSpeechAudGRID(*one, 50, 250, 540, 680);
    const auto g = speechAudiometryGeometry(BlockVariant::OnePage, 50, 250, 540, 680);
    EXPECT_EQ(textAt(*one, g.cellX(0, 3), g.cellY(0)), "Childre");
    EXPECT_EQ(textAt(*one, g.cellX(0, 6), g.cellY(3)), "Insert Ear Pho");
    EXPECT_EQ(textAt(*one, g.cellX(0, 6), g.cellY(0)), "Insert ");
    EXPECT_EQ(textAt(*one, g.cellX(1, 6), g.cellY(3)), "Insert ");
    // The same on paper: the cut texts are whole words of the PDF at their cells.
    ASSERT_TRUE(one->endDoc());
    const QPointF origin = printableOrigin(*one);
    bool pho = false, childre = false;
    for (const auto& w : pdfWords(printer.printer->pathOf(1))) {
        const QPointF mcl = origin + one->toPoints(g.cellX(0, 6), g.cellY(3));
        const QPointF srt = origin + one->toPoints(g.cellX(0, 3), g.cellY(0));
        pho |= w.text == "Pho" && std::abs(w.yMin - mcl.y()) < 1;
        childre |= w.text == "Childre" && std::abs(w.xMin - srt.x()) < 1 && std::abs(w.yMin - srt.y()) < 1;
    }
    EXPECT_TRUE(pho);
    EXPECT_TRUE(childre);
    auto two = page();
    drawOnePageSpeechDiscrGRID(*two, 515, 700, 540, 680);
    const auto w = wordRecognitionGeometry(BlockVariant::OnePage, 515, 700, 540, 680);
    EXPECT_EQ(textAt(*two, w.cellX(0, 3), w.cellY(1)), "Children's List");
    // A text that fits prints whole.
    speech.SrtWLCmb.fill(indexOf(audiogram::wordListItems(), "Mono Syllabic"));
    auto three = page();
    drawOnePageSpeechDiscrGRID(*three, 515, 980, 540, 680);
    EXPECT_EQ(textAt(*three, 628, 604), "Mono Syllabic");
}

TEST_F(TableBlocks, FailuresReportTheBlocksNameAndDescription) {
    struct Case {
        const char* name;
        std::function<void(ReportPage&)> print;
        std::function<void(ReportPage&)> inject;
        const char* message;
    };
    auto refuse = [](int n) { return [n](ReportPage& p) { p.refuseOperation(n, runtime::Error(482, "Printer error")); }; };
    const Case cases[] = {
        {"notes", [](ReportPage& p) { drawOnePageAudioNotes(p, 720, 980, 720, 920); }, refuse(5),
         "drawOnePageAudioNotes: Printer error"},
        {"notes 16 bits", [](ReportPage& p) { drawAudioNotes(p, 1079, 2050, 32700, 32760); }, [](ReportPage&) {},
         "drawAudioNotes: Overflow"},
        {"words", [](ReportPage& p) { drawSpeechDiscrGRID(p, 108, 1079, 1081, 1328); }, refuse(7),
         "drawSpeechDiscrGRID: Printer error"},
        {"words chooser", [](ReportPage& p) { drawOnePageSpeechDiscrGRID(p, 515, 980, 540, 680); },
         [this](ReportPage&) { speech.SrtWLCmb[6] = 99; }, "drawOnePageSpeechDiscrGRID: Subscript out of range"},
        {"speech", [](ReportPage& p) { drawOnePageSpeechAudGRID(p, 50, 515, 540, 680); }, refuse(30),
         "drawOnePageSpeechAudGRID: Printer error"},
        {"speech 16 bits", [](ReportPage& p) { drawSpeechAudGRID(p, 108, 1079, 32700, 32760); }, [](ReportPage&) {},
         "drawSpeechAudGRID: Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterFixture out;
        speech.SrtWLCmb[6] = -1;
        auto p = onePagePage(out.printer);
        c.inject(*p);
        c.print(*p);
        EXPECT_EQ(out.messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(p->failed());
        const size_t drawn = p->operations().size();
        drawAudioNotes(*p, 1079, 2050, 1081, 1328);
        drawSpeechAudGRID(*p, 108, 1079, 1328, 1575);
        EXPECT_EQ(p->operations().size(), drawn);
        EXPECT_EQ(out.messages().size(), 1u);
        EXPECT_FALSE(p->endDoc());
        EXPECT_TRUE(std::filesystem::is_empty(out.dir.path()));
    }
}

} // namespace
} // namespace zam::reports
