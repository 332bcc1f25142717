/*
 * Draws the pair of word recognition tables, one per test, in a one-page layout and in the layout
 * of the audiograms. The entry points pass their rectangle to drawWordRecognition, which gets
 * positions from wordRecognitionGeometry and texts from the window's speech entries. Grids, titles
 * and column headers come first, then the shared row names, then the contents of each test. Texts
 * of free length go through the fitted helper, which changes the page's font size, so the size is
 * set again before the next fixed text.
 */
#include "reports/curves_and_tables.h"

#include "reports/block_geometry.h"
#include "reports/page_helpers.h"
#include "reports/window_sources.h"

#include "audiogram/speech_entries.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

// The word recognition tables of tests I and II.
namespace zam::reports {

namespace {

// With lineEnd false, a following print can carry on behind this text without a new position.
void printAt(ReportPage& page, double x, double y, const std::string& text, bool lineEnd = true) {
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print(text, lineEnd);
}

void drawWordRecognition(ReportPage& page, BlockVariant variant, const char* trapText, int16_t left, int16_t right,
                         int16_t top, int16_t bottom) {
    runBlock(page, trapText, false, [&] {
        ReportContext& ctx = reportContext();
        const audiogram::SpeechEntries& speech = windowData(ctx).speech;
        const bool onePage = variant == BlockVariant::OnePage;
        const TablePairGeometry g = wordRecognitionGeometry(variant, left, right, top, bottom);
        const std::string titleText = onePage ? "Word Recognition " : "Discrimination Test ";

        for (int n = 0; n < 2; ++n) {
            const int16_t a = g.a[n], e = g.e[n];
            const LineStyle style = page.drawStyle();
            page.setDrawStyle(LineStyle::Solid);
            page.setDrawWidth(1);
            for (int j = 0; j <= 3; ++j) page.line(a, g.D + j * g.h, e, g.D + j * g.h);
            // The vertical lines stop one row height above the table's bottom, which leaves the
            // last row undivided for the sentence about noise and aid.
            for (int j = 0; j <= 3; ++j) page.line(a + j * g.c, g.D, a + j * g.c, g.B - g.h);
            page.box(a, g.T, e, g.B);
            page.setDrawStyle(style);
            page.setFontBold(true);
            page.setFontSize(7);
            page.setForeColor(Qt::black);
            // Tests are numbered from 1 in the title, so n = 0 gives "Word Recognition 1" on the
            // one-page layout.
            const std::string title = titleText + std::to_string(n + 1);
            printAt(page, a + g.inset, g.titleY(page.textHeight(title)), title);
            page.setForeColor(QColor(255, 0, 0));
            printAt(page, a + g.inset, g.headerY, "R ");
            page.setForeColor(QColor(0, 0, 255));
            printAt(page, a + g.c + g.inset, g.headerY, "L ");
            page.setForeColor(Qt::black);
            printAt(page, a + 2 * g.c + g.inset, g.headerY, "B ");
            page.setFontBold(false);
        }

        page.setFontBold(true);
        page.setFontSize(7);
        const char* rows[] = {"Score ", "Level ", "Mask "};
        // Three names for four rows: the last row carries its own wording.
        for (int r = 0; r < 3; ++r) printAt(page, g.rowNameX, g.rowNameY(r), rows[r]);
        page.setFontBold(false);
        page.setFontSize(7);

        // The text in the size it fits in, the page left in that size; the output, which
        // starts behind "Output: ", has that much less room before the table's edge.
        auto fitted = [&](const std::string& text, FittedColumn column, double before = 0) {
            const SizedText t = fitTextOrShrink(text, g.fitLimit - before, wordRecognitionFitRule(column), 6,
                                                kSmallestFittedSize, measureAt(page));
            // The size is set before the text is returned. Callers pass the result straight to
            // cellText, and arguments are evaluated before the call, so the text is printed in the
            // size it was fitted for.
            if (page.font().size != t.size) page.setFontSize(t.size);
            return t.text;
        };
        auto cellText = [&](double x, double y, const std::string& text) {
            if (!text.empty()) printAt(page, x, y, text);
        };
        for (int n = 0; n < 2; ++n) {
            const auto& boxes = n == 0 ? speech.spcDiscTxt1 : speech.spcDiscTxt2;
            // The word list and output choosers of these tests are numbers 6 and 7, following 0 to
            // 5, which the unaided and aided speech audiometry tables use.
            const int list = 6 + n;
            page.setForeColor(Qt::black);
            page.setFontSize(7);
            page.setFontBold(false);
            // The boxes of a test lie row by row: 0 to 2 are the scores, 3 to 5 the levels, 6 and
            // 7 the masking.
            for (int u = 0; u < 3; ++u) cellText(g.cellX(n, u), g.cellY(0), boxes[u]);
            page.setFontBold(true);
            page.setFontSize(7);
            printAt(page, g.cellX(n, 3), g.cellY(0), "Word List");
            page.setFontSize(6);
            page.setFontBold(false);
            cellText(g.cellX(n, 3), g.cellY(1), fitted(wordListText(speech, list), FittedColumn::List));
            page.setFontBold(true);
            page.setFontSize(7);
            // Measured while the page is still bold at size 7, the font the label is printed in.
            // Measured after the change to size 6, the width would no longer match the label, and
            // the output text would start in the wrong place.
            const int16_t ow = runtime::toInteger(page.textWidth("Output: "));
            printAt(page, g.cellX(n, 3), g.cellY(2), "Output: ");
            page.setFontBold(false);
            page.setFontSize(6);
            // Added in 64 bits, so the sum can't overflow before checkedInteger gets to see it.
            // The same width ow is taken off the room for the text.
            cellText(runtime::checkedInteger(int64_t(g.cellX(n, 3)) + ow), g.cellY(2),
                     fitted(outputText(speech, list), FittedColumn::Output, ow));
            // The fitted output may have left a smaller size, and the level and mask boxes are
            // printed at 7.
            page.setFontSize(7);
            for (int u = 0; u < 3; ++u) cellText(g.cellX(n, u), g.cellY(1), boxes[3 + u]);
            // Masking has two boxes, so the cell under "B" stays empty in this row.
            for (int u = 0; u < 2; ++u) cellText(g.cellX(n, u), g.cellY(2), boxes[6 + u]);
            page.setFontSize(7);
            page.setFontBold(false);
            const bool noise = speech.SSCheckWN1.at(n);
            // The second test reads entry 2 and not 1, unlike the noise flag above, which is
            // indexed by n directly.
            const bool aided = speech.dscrAidCond.at(n == 0 ? 0 : 2);
            // Printed without a line end so that the next print continues the sentence: on the
            // one-page layout "With noise: Aided. ", otherwise "With noise , Aided. ".
            printAt(page, g.cellX(n, 0), g.cellY(3),
                    std::string(noise ? "With noise" : "Without noise") + (onePage ? ": " : " , "), false);
            page.print(aided ? "Aided. " : "Unaided. ", true);
        }
    });
}

} // namespace

void drawOnePageSpeechDiscrGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawOnePageSpeechDiscrGRID", {double(left), double(right), double(top), double(bottom)});
    drawWordRecognition(page, BlockVariant::OnePage, "drawOnePageSpeechDiscrGRID: ", left, right, top, bottom);
}

// The variant passed here selects the "Discrimination Test" titles and the comma in the last row,
// besides the geometry.
void drawSpeechDiscrGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawSpeechDiscrGRID", {double(left), double(right), double(top), double(bottom)});
    drawWordRecognition(page, BlockVariant::Audiograms, "drawSpeechDiscrGRID: ", left, right, top, bottom);
}

} // namespace zam::reports
