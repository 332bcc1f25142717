// The speech audiogram curves and the speech audiogram data table, printed alone on the page as
// their drivers set it up, checked on the page's record and the PDF.
#include "ear_fixture.h"
#include "fixture.h"

#include "reports/curves_and_tables.h"

#include "host/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zam::reports {
namespace {

using namespace test;
using Kind = PageOperation::Kind;
// Rendering and pixel lookup both take this value. pdfImage and pixelAt have to use the same
// resolution, or a page position would be read from the wrong pixel.
constexpr int kDpi = 200;
namespace cond = audiogram::condition;

// The print functions draw onto a page and the page keeps a record of operations. The tests read
// that record first, and some then end the document and look at the PDF. The failure tests make a
// PrinterFixture of their own for each case, so messages and files of one case don't count in the
// next.
struct SpeechBlocks : ::testing::Test {
    PrinterFixture printer;
    ReportFixture f;
    // Refers into f, so it has to be declared after it. Writing through it changes the window data
    // that the blocks print.
    audiogram::SpeechEntries& speech = f.win.speech;

    // All four conditions start unticked, so a curve test ticks just the ones it needs.
    SpeechBlocks() { speech.spcCrvChk = {false, false, false, false}; }
    // Keeps the record's order, which the tests use as drawing order. The pointers go into the
    // page's own record: collect them after the drawing is done and keep the page alive while
    // using them.
    static std::vector<const PageOperation*> ops(const ReportPage& page, Kind kind) {
        std::vector<const PageOperation*> out;
        for (const auto& op : page.operations())
            if (op.kind == kind) out.push_back(&op);
        return out;
    }
    // Finds the first operation of the kind by its starting corner, or gives null. The tolerance
    // absorbs rounding in computed coordinates. A second operation at the same corner is not seen,
    // so tests that need a count use ops or textsOf.
    static const PageOperation* at(const ReportPage& page, Kind kind, double x, double y) {
        for (const auto& op : page.operations())
            if (op.kind == kind && std::abs(op.x1 - x) < 1e-6 && std::abs(op.y1 - y) < 1e-6) return &op;
        return nullptr;
    }
};

// The louder level goes into the first row and the softer one into the second, so the expected
// order can only come from sorting by level, not from the order of the rows.
TEST_F(SpeechBlocks, EightyPercentAtFortyDecibelsOnTheOnePageFrame) {
    speech.spcCrvChk[cond::Right] = true;
    speech.selectRowLevel(0, 40);
    // Scores lie three to a row, at index 3 * row + column. The curve takes column 2: index 2 for
    // row 0 and 3 * 1 + 2 = 5 for row 1.
    speech.speechTxt[cond::Right][2] = "80";
    speech.selectRowLevel(1, 20);
    speech.speechTxt[cond::Right][5] = "40";
    auto page = onePagePage(printer.printer);
    PrnAudCurve1(*page);
    const auto symbols = ops(*page, Kind::PictureAnd);
    ASSERT_EQ(symbols.size(), 2u);
    // Level order: 20 dB first, joined to 40 dB; each symbol centred on its point.
    auto centre = [](const PageOperation* s) { return std::pair((s->x1 + s->x2) / 2, (s->y1 + s->y2) / 2); };
    // From 20 to 40 dB x grows by 104, or 5.2 units per decibel. From 40 to 80 percent y falls by
    // 80, or 2 units per percent, since y runs downwards.
    EXPECT_EQ(centre(symbols[0]), std::pair(154.0, 840.0));
    EXPECT_EQ(centre(symbols[1]), std::pair(258.0, 760.0));
    const auto lines = ops(*page, Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(std::tuple(lines[0]->x1, lines[0]->y1, lines[0]->x2, lines[0]->y2), std::tuple(154.0, 840.0, 258.0, 760.0));
    EXPECT_EQ(lines[0]->color, graphics::toQColor(f.graphs.speechColours[cond::Right]));
    EXPECT_EQ(lines[0]->penWidth, 3);
    ASSERT_TRUE(page->endDoc());
    const QImage png = pdfImage(printer.printer->pathOf(1), kDpi);
    const PageOperation& s = *symbols[1];
    // The joining line reaches the symbol's centre from the lower left, so the top right corner
    // shows the symbol's colour alone. The point just left of the symbol at the same height is
    // above the line and stays white.
    EXPECT_TRUE(near(pixelAt(png, *page, s.x2 - 1.5, s.y1 + 1, kDpi), f.colourOf("SpeechogramRIGHTsym.bmp")));
    EXPECT_TRUE(near(pixelAt(png, *page, s.x1 - 2, s.y1 + 1, kDpi), QColor(Qt::white)));
}

// Each ticked condition in its own colour and symbol, the unticked ones left out whatever
// their place; "No Data" rows and scores that are no number are skipped; symbols off gives
// lines only.
TEST_F(SpeechBlocks, TickedConditionsOnlyWithTheirColoursAndSymbols) {
    f.fillEverything();
    // Set after fillEverything so that these ticks are the ones in force. An unticked condition
    // stands before each ticked one, so stopping at the first unticked one would lose curves.
    speech.spcCrvChk = {false, true, false, true};
    speech.selectRowLevel(3, audiogram::kNoValue);
    // Index 17 is column 2 of the sixth row. Only the left curve loses this point, while the
    // missing level in row 3 takes a point from both curves.
    speech.speechTxt[cond::Left][3 * 5 + 2] = "n/a";
    auto page = onePagePage(printer.printer);
    PrnAudCurve1(*page);
    // Lines are counted by colour, so the two curves need different colours. A skipped row is
    // bridged, not left as a gap: six left points still give five lines.
    std::map<QRgb, int> lineColours;
    for (const auto* l : ops(*page, Kind::Line)) ++lineColours[l->color.rgb()];
    // Eight rows less the "No Data" row: six lines for the unaided curve, five for the left
    // curve whose sixth row has no score.
    EXPECT_EQ(lineColours, (std::map<QRgb, int>{{graphics::toQColor(f.graphs.speechColours[cond::Left]).rgb(), 5},
                                                {graphics::toQColor(f.graphs.speechColours[cond::Unaided]).rgb(), 6}}));
    std::map<QRgb, int> symbolColours;
    // The picture's corner pixel stands for its whole colour and tells which symbol file was used.
    for (const auto* s : ops(*page, Kind::PictureAnd)) ++symbolColours[s->picture->pixel(0, 0)];
    // There is one symbol for each point, one more than the lines: 8 - 2 = 6 for left and 8 - 1 =
    // 7 for unaided.
    EXPECT_EQ(symbolColours, (std::map<QRgb, int>{{f.colourOf("SpeechogramLEFTsym.bmp").rgb(), 6},
                                                  {f.colourOf("SpeechogramUNAIDEDsym.bmp").rgb(), 7}}));

    // A global setting, put back below for the tests that follow. Only EXPECT checks stand in
    // between, because a failing ASSERT would return from the test and leave the symbols off.
    host::audiometerSettings.showGraphSymbols = false;
    auto off = onePagePage(printer.printer);
    PrnAudCurve1(*off);
    EXPECT_TRUE(ops(*off, Kind::PictureAnd).empty());
    EXPECT_EQ(ops(*off, Kind::Line).size(), 11u);
    host::audiometerSettings.showGraphSymbols = true;
    EXPECT_TRUE(printer.messages().empty());
}

TEST_F(SpeechBlocks, CurveFailuresReportOnce) {
    speech.spcCrvChk[cond::Binaural] = true;
    speech.selectRowLevel(0, 40);
    struct Case {
        const char* name;
        std::function<void()> inject;
        const char* message;
    };
    // The text "1e9" does read as a number, so it is not skipped like "n/a". It is beyond the
    // 16-bit limit of 32767 and ends in error 6.
    const Case cases[] = {
        {"graphs", [this] { f.graphs.failing = true; }, "PrnAudCurve1_Error: 5. The graphs are gone"},
        {"16 bits", [this] { speech.speechTxt[cond::Binaural][2] = "1e9"; }, "PrnAudCurve1_Error: 6. Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterFixture out;
        // Undoes what the previous case injected, so that each case fails for its own reason only.
        f.graphs.failing = false;
        speech.speechTxt[cond::Binaural][2] = "50";
        auto page = onePagePage(out.printer);
        // Pushed before the failing print, so the depth of -1 expected below also shows that no
        // busy pointer is left behind after the error.
        host::PushBusyPointer();
        c.inject();
        PrnAudCurve1(*page);
        // Comparing the whole list also catches a second report of the same error.
        EXPECT_EQ(out.messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(host::PointerDepth(), -1);
        EXPECT_FALSE(page->endDoc());
        EXPECT_TRUE(std::filesystem::is_empty(out.dir.path()));
    }
    f.graphs.failing = false;
}

// The speech report's table at the places its geometry gives, the frames and separators in
// the colour the previous group's title left, the values as typed.
TEST_F(SpeechBlocks, DataTableOnTheSpeechReport) {
    f.fillEverything();
    // The row stores an index into the level list, not the level itself, so the "No Data" entry
    // has to be looked up.
    speech.speechAmpCmb[2] = audiogram::findSpeechLevelItem(audiogram::kNoValue);
    speech.speechTxt[cond::Unaided][0] = "12";
    // Index 23 is the last cell of the table: row 7, column 2 of the last group.
    speech.speechTxt[cond::Binaural][3 * 7 + 2] = "83.5";
    f.removePicture("SpeechogramBINsym.bmp");
    auto page = speechPage(printer.printer);
    PrnSpeechAudiogramDATA(*page, &f.win.data);
    EXPECT_TRUE(printer.messages().empty());

    const std::pair<const char*, double> titles[] = {{"Unaided", 254}, {"RIGHT", 422}, {"LEFT", 590}, {"Binaural", 758}};
    for (const auto& [t, x] : titles) {
        const PageOperation* title = at(*page, Kind::Text, x, 480);
        ASSERT_TRUE(title) << t;
        EXPECT_EQ(title->text, t);
        EXPECT_TRUE(title->font.bold);
    }
    EXPECT_EQ(at(*page, Kind::Text, 422, 480)->color, QColor(255, 0, 0));
    EXPECT_EQ(at(*page, Kind::Text, 590, 480)->color, QColor(0, 0, 255));
    // Symbol frames and their pictures (24 x 16 at the corner + 4); the Binaural one missing.
    const std::pair<double, QColor> frames[] = {
        {198, Qt::black}, {366, Qt::black}, {534, QColor(255, 0, 0)}, {702, QColor(0, 0, 255)}};
    // The colour lags one group behind: the RIGHT title is red, so the LEFT frame at 534 is red,
    // and the LEFT title's blue shows on the Binaural frame at 702.
    for (const auto& [x, colour] : frames) {
        const PageOperation* frame = at(*page, Kind::Box, x, 475);
        ASSERT_TRUE(frame) << x;
        EXPECT_EQ(std::pair(frame->x2, frame->y2), std::pair(x + 32, 499.0));
        EXPECT_EQ(frame->color, colour) << x;
        const PageOperation* pic = at(*page, Kind::Picture, x + 4, 479);
        // Only the Binaural picture was removed. Its frame is still drawn, and the missing file
        // raises no message.
        EXPECT_EQ(pic != nullptr, x != 702) << x;
        if (pic) {
            EXPECT_EQ(std::pair(pic->x2 - pic->x1, pic->y2 - pic->y1), std::pair(24.0, 16.0));
        }
    }
    // Separators stand on the left edge of a group's first column, 80 + 56 * 5 = 360 for RIGHT,
    // and each further group is three columns or 168 units on.
    const std::pair<double, QColor> separators[] = {{360, Qt::black}, {528, Qt::black}, {696, QColor(255, 0, 0)}};
    for (const auto& [x, colour] : separators) {
        const PageOperation* line = at(*page, Kind::Line, x, 470);
        ASSERT_TRUE(line) << x;
        EXPECT_EQ(line->y2, 510);
        EXPECT_EQ(line->color, colour) << x;
    }
    for (int k = 0; k < 12; ++k) EXPECT_TRUE(at(*page, Kind::Line, 192 + 56 * k, 510)) << k;
    for (int r = 1; r <= 8; ++r) {
        const PageOperation* row = at(*page, Kind::Line, 80, 530 + 35 * r);
        ASSERT_TRUE(row) << r;
        EXPECT_EQ(row->style, LineStyle::Dotted);
        EXPECT_EQ(row->x2, 860);
    }
    // Amplitudes as the level list shows them, "No Data" included.
    EXPECT_TRUE(at(*page, Kind::Text, 114, 540) && at(*page, Kind::Text, 114, 540)->text == " 20");
    EXPECT_EQ(at(*page, Kind::Text, 114, 610)->text, "No Data");
    EXPECT_EQ(at(*page, Kind::Text, 114, 785)->text, " 90");
    EXPECT_EQ(at(*page, Kind::Text, 198, 535)->text, "12");
    EXPECT_EQ(at(*page, Kind::Text, 814, 780)->text, "83.5");
    // Every value where its condition, row and column put it.
    const std::pair<int16_t, int> groups[] = {{cond::Unaided, 2}, {cond::Right, 5}, {cond::Left, 8}, {cond::Binaural, 11}};
    for (const auto& [c, g] : groups)
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 3; ++k) {
                // For the last Binaural cell, g = 11, k = 2 and r = 7 give x = 80 + 56 * 13 + 6 =
                // 814 and y = 535 + 35 * 7 = 780, where "83.5" was found above.
                const PageOperation* v = at(*page, Kind::Text, 80 + 56 * (g + k) + 6, 535 + 35 * r);
                ASSERT_TRUE(v) << c << r << k;
                EXPECT_EQ(v->text, speech.speechTxt[c][3 * r + k]);
            }
    // The evaluation block under it: each ear's RECD values inside its own half.
    for (const char* v : {"1.25", "10.25"}) {
        ASSERT_EQ(textsOf(*page, v).size(), 1u) << v;
        EXPECT_GE(textsOf(*page, v)[0]->y1, 820);
        EXPECT_LE(textsOf(*page, v)[0]->y2, 870.5);
    }
    // The two halves meet at 870, and the bounds allow half a unit of overlap there.
    for (const char* v : {"21.25", "30.25"}) {
        ASSERT_EQ(textsOf(*page, v).size(), 1u) << v;
        EXPECT_GE(textsOf(*page, v)[0]->y1, 869.5);
        EXPECT_LE(textsOf(*page, v)[0]->y2, 920);
    }
    ASSERT_TRUE(page->endDoc());
    const std::string pdf = printer.printer->pathOf(1);
    keepScreenshot(pdf, "report_speech_data_table");
    // The PDF's words where the page put them: a text's first word at the text's place, its
    // other words after it on the same line.
    const QPointF origin = printableOrigin(*page);
    const auto words = pdfWords(pdf);
    const std::vector<std::vector<std::string>> texts = {{"Binaural"}, {"83.5"}, {"No", "Data"}};
    for (const auto& parts : texts) {
        std::string text;
        for (const auto& part : parts) text += (text.empty() ? "" : " ") + part;
        const auto printed = textsOf(*page, text);
        ASSERT_FALSE(printed.empty()) << text;
        bool placed = false;
        for (const auto* op : printed) {
            const QPointF p = origin + page->toPoints(op->x1, op->y1);
            // Adding on the left avoids subtracting unsigned sizes, which would wrap round if the
            // PDF had fewer words than the text.
            for (size_t i = 0; i + parts.size() <= words.size() && !placed; ++i) {
                // Only the first word has a known x. The later ones depend on the width of the
                // text before them, so they are just required to follow on the same line.
                bool here = std::abs(p.x() - words[i].xMin) < 1;
                for (size_t k = 0; k < parts.size() && here; ++k) {
                    const auto& w = words[i + k];
                    const bool after = k == 0 || w.xMin > words[i + k - 1].xMax;
                    here = w.text == parts[k] && std::abs(p.y() - w.yMin) < 1 && after;
                }
                placed = here;
            }
        }
        EXPECT_TRUE(placed) << text;
    }
    const QImage png = pdfImage(pdf, kDpi);
    EXPECT_TRUE(near(pixelAt(png, *page, 534, 487, kDpi), QColor(255, 0, 0)));  // the LEFT frame's side
    EXPECT_TRUE(near(pixelAt(png, *page, 702, 487, kDpi), QColor(0, 0, 255)));  // the Binaural frame's side
    // The middle of the LEFT picture: 534 + 4 + 24 / 2 = 550 and 479 + 16 / 2 = 487. The same spot
    // in the Binaural frame, 718, stays white without its picture.
    EXPECT_TRUE(near(pixelAt(png, *page, 550, 487, kDpi), f.colourOf("SpeechogramLEFTsym.bmp")));
    EXPECT_TRUE(near(pixelAt(png, *page, 718, 487, kDpi), QColor(Qt::white)));
}

TEST_F(SpeechBlocks, EmptyWindowPrintsTheWholeGridWithoutValues) {
    auto page = speechPage(printer.printer);
    PrnSpeechAudiogramDATA(*page, &f.win.data);
    EXPECT_TRUE(printer.messages().empty());
    std::vector<std::string> texts;
    // The last table row ends at 530 + 35 * 8 = 810, so this limit leaves out the evaluation block
    // printed below.
    for (const auto* t : ops(*page, Kind::Text))
        if (t->y1 < 815) texts.push_back(t->text);
    // Title, two heading lines, four group titles, twelve column titles, eight empty amplitudes.
    ASSERT_EQ(texts.size(), 1u + 2 + 4 + 12 + 8);
    EXPECT_EQ(texts[0], " Speech Audiogram Data ");
    // Empty amplitudes are recorded as empty texts and come last. Empty scores are not recorded at
    // all, or the count of 27 above would be exceeded.
    for (size_t i = texts.size() - 8; i < texts.size(); ++i) EXPECT_EQ(texts[i], "");
    EXPECT_EQ(ops(*page, Kind::Picture).size(), 4u);
}

TEST_F(SpeechBlocks, DataTableFailuresReportOnce) {
    struct Case {
        const char* name;
        std::function<void(ReportPage&)> inject;
        const char* message;
    };
    // Index 40 lies outside the level list and 40000 is above the 16-bit limit. The loop puts back
    // only speechAmpCmb[4], so the case that changes the shared geometry has to stay last.
    const Case cases[] = {
        {"refusal", [](ReportPage& p) { p.refuseOperation(12, runtime::Error(482, "Printer error")); },
         "PrnSpeechAudiogramDATA_ERROR: 482. Printer error"},
        {"level list", [this](ReportPage&) { speech.speechAmpCmb[4] = 40; },
         "PrnSpeechAudiogramDATA_ERROR: 9. Subscript out of range"},
        {"16 bits", [](ReportPage&) { reportContext().geometry.speechGraphRight = 40000; },
         "PrnSpeechAudiogramDATA_ERROR: 6. Overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterFixture out;
        speech.speechAmpCmb[4] = -1;
        auto page = speechPage(out.printer);
        // Injected once speechPage has set the page up, so that the failure falls into the table's
        // own printing.
        c.inject(*page);
        PrnSpeechAudiogramDATA(*page, &f.win.data);
        EXPECT_EQ(out.messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(page->failed());
        EXPECT_FALSE(page->endDoc());
        EXPECT_TRUE(std::filesystem::is_empty(out.dir.path()));
    }
}

} // namespace
} // namespace zam::reports
