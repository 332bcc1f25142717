/*
 * Draws the unaided and aided speech audiometry tables as a pair, in a one-page layout and in the
 * layout of the audiograms. Both entry points hand their rectangle to drawSpeechAudiometry, which
 * takes the positions from speechAudiometryGeometry and the texts from the window's speech
 * entries. It draws the grids and headers first, then the row names, then the cells. In the cell
 * loop, n selects the table, and the same n shifts the box and chooser numbers.
 */
#include "reports/curves_and_tables.h"

#include "reports/block_geometry.h"
#include "reports/page_helpers.h"
#include "reports/window_sources.h"

#include "audiogram/speech_entries.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"

// The unaided and aided speech audiometry tables.
namespace zam::reports {

namespace {

void printAt(ReportPage& page, double x, double y, const std::string& text) {
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print(text, true);
}

// The speech threshold boxes of a row of the unaided table (-1: the cell stays empty); the
// aided table's are 11 further on. The choosers of both columns are row 0, 1, 2 of the table
// (SRT, UCL, MCL) plus 3 for the aided table.
constexpr int kBoxes[4][3] = {{0, 1, 2}, {3, 4, -1}, {5, 6, 7}, {8, 9, 10}};
// Mask has no chooser, so the rows after it are numbered one lower than their position: UCL is row
// 2 but chooser 1.
constexpr int kChooser[4] = {0, -1, 1, 2};

void drawSpeechAudiometry(ReportPage& page, BlockVariant variant, const char* trapText, int16_t left, int16_t right,
                          int16_t top, int16_t bottom) {
    runBlock(page, trapText, false, [&] {
        ReportContext& ctx = reportContext();
        const audiogram::SpeechEntries& speech = windowData(ctx).speech;
        const bool onePage = variant == BlockVariant::OnePage;
        const TablePairGeometry g = speechAudiometryGeometry(variant, left, right, top, bottom);
        const char* titles[2] = {onePage ? "Speech Audiometry (Unaided) " : "Speech Recognition (Unaided) ",
                                 onePage ? "Speech Audiometry (Aided) " : "Speech Recognition (Aided) "};

        for (int n = 0; n < 2; ++n) {
            const int16_t a = g.a[n], e = g.e[n];
            // The line style is put back after each grid, so the solid style used here doesn't
            // carry over into later drawing.
            const LineStyle style = page.drawStyle();
            page.setDrawStyle(LineStyle::Solid);
            page.setDrawWidth(1);
            // Five lines enclose the four rows.
            for (int j = 0; j <= 4; ++j) page.line(a, g.D + j * g.h, e, g.D + j * g.h);
            // The list column spans units 3 to 6, and the output column runs from unit 6 to the
            // table's edge. The header texts and the fitted cells below use the same units.
            for (const int x : {a + 0 * g.c, a + 1 * g.c, a + 2 * g.c, a + 3 * g.c, a + 6 * g.c, int(e)})
                page.line(x, g.D, x, g.B);
            page.box(a, g.T, e, g.D);
            page.setDrawStyle(style);
            page.setFontBold(true);
            page.setFontSize(7);
            page.setForeColor(Qt::black);
            // The title's position depends on its height, so font size and weight have to be set
            // before this call.
            printAt(page, a + g.inset, g.titleY(page.textHeight(titles[n])), titles[n]);
            page.setForeColor(QColor(255, 0, 0));
            printAt(page, a + g.inset, g.headerY, "R ");
            page.setForeColor(QColor(0, 0, 255));
            printAt(page, a + g.c + g.inset, g.headerY, "L ");
            page.setForeColor(Qt::black);
            printAt(page, a + 2 * g.c + g.inset, g.headerY, "B ");
            printAt(page, a + 3 * g.c + g.inset, g.headerY, "List ");
            printAt(page, a + 6 * g.c + g.inset, g.headerY, "Output ");
            page.setFontBold(false);
        }

        page.setFontBold(true);
        page.setFontSize(7);
        const char* rows[] = {"SRT ", "Mask ", "UCL ", "MCL "};
        // The row names are printed once and serve both tables.
        for (int r = 0; r < 4; ++r) printAt(page, g.rowNameX, g.rowNameY(r), rows[r]);
        page.setFontBold(false);
        page.setFontSize(7);

        page.setForeColor(Qt::black);
        for (int n = 0; n < 2; ++n) {
            const bool aided = n == 1;
            for (int r = 0; r < 4; ++r) {
                page.setFontSize(7);
                for (int u = 0; u < 3; ++u) {
                    if (kBoxes[r][u] < 0) continue;
                    // A table owns 11 boxes, 3 + 2 + 3 + 3 over its rows. The aided UCL box of the
                    // second column is 11 + 6 = 17, and at() throws if the entries hold fewer.
                    const std::string& text = speech.spcTxt1.at(static_cast<size_t>(11 * n + kBoxes[r][u]));
                    if (!text.empty()) printAt(page, g.cellX(n, u), g.cellY(r), text);
                }
                // The mask row ends here, after its boxes, as it has neither list nor output.
                if (kChooser[r] < 0) continue;
                // For the aided UCL row this gives 3 + 1 = 4.
                const int k = 3 * n + kChooser[r];
                page.setFontSize(6);
                // Fits a text to its column, starting from size 6 and going no lower than
                // kSmallestFittedSize, then prints what fitTextOrShrink returned, which may differ
                // from the text passed in.
                auto fitted = [&](const std::string& text, FittedColumn column, int unit) {
                    const SizedText t = fitTextOrShrink(text, g.fitLimit, speechAudiometryFitRule(aided, r, column), 6,
                                                        kSmallestFittedSize, measureAt(page));
                    // Compared with the page's current size and not with 6, since a shrunken list
                    // text may have left the page smaller and the output text then has to set its
                    // own size.
                    if (page.font().size != t.size) page.setFontSize(t.size);
                    if (!t.text.empty()) printAt(page, g.cellX(n, unit), g.cellY(r), t.text);
                };
                fitted(wordListText(speech, k), FittedColumn::List, 3);
                fitted(outputText(speech, k), FittedColumn::Output, 6);
                // Back to the size of the threshold boxes after the fitted texts.
                page.setFontSize(7);
            }
        }
        page.setFontSize(7);
    });
}

} // namespace

void drawOnePageSpeechAudGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawOnePageSpeechAudGRID", {double(left), double(right), double(top), double(bottom)});
    drawSpeechAudiometry(page, BlockVariant::OnePage, "drawOnePageSpeechAudGRID: ", left, right, top, bottom);
}

// Differs from the one-page entry point in the variant, which selects the "Speech Recognition"
// titles and the geometry.
void drawSpeechAudGRID(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawSpeechAudGRID", {double(left), double(right), double(top), double(bottom)});
    drawSpeechAudiometry(page, BlockVariant::Audiograms, "drawSpeechAudGRID: ", left, right, top, bottom);
}

} // namespace zam::reports
