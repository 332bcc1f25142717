/*
 * Paints the speech entries as a table: a centred title, a heading band with a symbol and title
 * per condition, column titles, level rows and the entered texts. Horizontal positions come from
 * speechDataGeometry, derived from the edges of the speech frame, and the groups array drives both
 * the headings and the data cells, which keeps them aligned. Font, colour, line style and width
 * are page state carried from one step to the next, so the order of the calls matters.
 * PrnDataPageHeading then gets the area below the table.
 */
#include "reports/curves_and_tables.h"

#include "reports/block_geometry.h"
#include "reports/blocks.h"
#include "reports/page_helpers.h"

#include "audiogram/speech_entries.h"
#include "host/pictures.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

// The speech audiogram data table of the speech report.
namespace zam::reports {

namespace {

// One condition's block of three columns. The symbol sits in unit g and the title in the next one,
// while condition selects the texts for units g to g + 2. The picture name is pointed to, not
// copied, so the string must outlive the group.
struct Group {
    int g;
    const char* title;
    QColor colour;
    const std::string* picture;
    int16_t condition;
};

void printAt(ReportPage& page, double x, double y, const std::string& text) {
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print(text, true);
}

} // namespace

void PrnSpeechAudiogramDATA(ReportPage& page, noahdata::SessionWindowData* mainWindow) {
    logBlockCall("PrnSpeechAudiogramDATA");
    runBlock(page, "PrnSpeechAudiogramDATA_ERROR: ", true, [&] {
        // Raised inside the block and before the first use of the window, so a null window takes
        // the same error path as other failures here.
        if (!mainWindow) runtime::raise(runtime::err::ObjectNotSet);
        const audiogram::SpeechEntries& speech = mainWindow->speech;
        ReportContext& ctx = reportContext();
        using G = SpeechDataGeometry;

        page.setForeColor(Qt::black);
        page.setFontSize(10);
        page.setFontBold(true);
        const std::string title = " Speech Audiogram Data ";
        // Measured after size and bold are set, because the centring needs the width in the
        // printing font. On a page 1000 wide, a title 200 wide starts at 500 - 100 = 400.
        const double w = runtime::roundHalfEven(page.textWidth(title));
        printAt(page, page.scaleWidth() / 2 - w / 2, G::kTitleY, title);

        const SpeechDataGeometry g = speechDataGeometry(ctx.geometry.speechGraphLeft, ctx.geometry.speechGraphRight);
        const int16_t left = g.left, right = g.right, c = g.c, hc = g.hc;
        const double hr = G::kHeaderLine;
        page.setDrawStyle(LineStyle::Solid);
        page.setDrawWidth(2);
        page.box(left, G::kBandTop, right, G::kBandBottom, QColor(Qt::black));
        page.box(left, G::kBandBottom, right, G::kDataBottom, QColor(Qt::black));
        page.setDrawWidth(1);
        // The line at 510 splits the heading band: symbols and condition titles above it, column
        // titles below.
        page.box(g.unitX(2), G::kBandTop, right, 510);
        page.line(g.unitX(2), G::kBandBottom, right, G::kBandBottom);

        page.setFontSize(8);
        page.setFontBold(false);
        printAt(page, left + 12, 485, " Amplitude");
        printAt(page, left + 12, 505, "  (dB HL)");

        const host::SymbolPictures& p = host::symbolPictures;
        namespace cond = audiogram::condition;
        // The first units lie three apart, one for each of the total, correct and score columns.
        // Together the groups fill units 2 to 13 without a gap.
        const Group groups[] = {
            {2, "Unaided", QColor(0, 0, 0), &p.speechogramUnaided, cond::Unaided},
            {5, "RIGHT", QColor(255, 0, 0), &p.speechogramRight, cond::Right},
            {8, "LEFT", QColor(0, 0, 255), &p.speechogramLeft, cond::Left},
            {11, "Binaural", QColor(0, 0, 0), &p.speechogramBinaural, cond::Binaural},
        };
        page.setFontSize(10);
        page.setFontBold(true);
        for (const Group& grp : groups) {
            // The frame and separator take the colour in force: the previous group's title's.
            const double x1 = g.unitX(grp.g) + 6.0, y1 = G::kBandTop + 5.0;
            // The frame is 8 larger each way than the picture, whose size is hc - 4 by hr - 4 and
            // which starts 4 inside, so a margin of 4 is left on every side.
            const double x2 = x1 + hc + 4, y2 = y1 + hr + 4;
            // Kept because the symbol frame is drawn with width 2, while the separator after it
            // needs the thinner width in force before.
            const int16_t width = page.drawWidth();
            page.setDrawStyle(LineStyle::Solid);
            page.setDrawWidth(2);
            page.box(x1, y1, x2, y2);
            // If the picture can't be had, the frame stays empty and the group's title and the
            // rest of the table are still drawn.
            try {
                if (const QImage* img = ctx.pictures.get(*grp.picture))
                    page.paintPicture(*img, x1 + 4, y1 + 4, hc - 4.0, hr - 4, false);
            } catch (...) {
            }
            page.setDrawWidth(width);
            // The separator stands at the start of the next group, so group 2 draws it at unit 5.
            // The last group needs none, as the table's right edge closes it.
            if (grp.g != 11) page.line(g.unitX(grp.g + 3), G::kBandTop, g.unitX(grp.g + 3), 510);
            page.setForeColor(grp.colour);
            printAt(page, g.unitX(grp.g + 1) + 6.0, G::kBandTop + hr / 2, grp.title);
        }

        page.setDrawWidth(1);
        page.box(g.unitX(2), 510, right, G::kBandBottom);
        page.setFontSize(7);
        page.setFontBold(false);
        const char* columns[] = {"Total", "Correct", "Score %"};
        // Runs over all units of the groups, with k % 3 picking the title: k = 4 is unit 6, the
        // second column of the group at unit 5, and gets "Correct".
        for (int k = 0; k < 12; ++k) {
            const double x = g.unitX(2 + k);
            page.line(x, 510, x, G::kDataBottom);
            page.setForeColor(Qt::black);
            // A title wider than its column is set smaller rather than run over the next line
            // (the last column, which ends at the table's edge, is the narrowest).
            const std::string title = columns[k % 3];
            const double room = (k == 11 ? double(right) : g.unitX(3 + k)) - (x + 6);
            if (page.textWidth(title) > room) fitFontSize(page, title, room, 7);
            printAt(page, x + 6, 510 + 5 / 2.0, title);
            // Undoes a shrunken title, so that the next column is measured and printed at size 7
            // again.
            if (page.font().size != 7) page.setFontSize(7);
        }

        page.setForeColor(Qt::black);
        page.setDrawStyle(LineStyle::Dotted);
        page.setDrawWidth(1);
        page.setFontSize(8);
        page.setFontBold(false);
        // Counts from 1 because the dotted line closes the row at its bottom, while the level text
        // belongs to the row above that line, hence r - 1 in both its position and its lookup.
        for (int r = 1; r <= audiogram::kSpeechRows; ++r) {
            const double y = G::kBandBottom + r * G::kRowHeight;
            page.line(left, y, right, y);
            printAt(page, left + c / 2.0 + 6, G::kBandBottom + (r - 1) * G::kRowHeight + 2 * 5,
                    speechLevelText(speech, r - 1));
        }

        page.setFontSize(8);
        page.setFontItalic(false);
        page.setFontBold(false);
        for (int r = 0; r < audiogram::kSpeechRows; ++r) {
            const double y0 = G::kBandBottom + r * G::kRowHeight;
            for (const Group& grp : groups)
                for (int k = 0; k < 3; ++k) {
                    // Three texts per row in the order of the column titles: row 2, column 1 reads
                    // index 7, its "Correct" value.
                    const std::string& text = speech.speechTxt[grp.condition][3 * r + k];
                    if (!text.empty()) printAt(page, g.unitX(grp.g + k) + 6.0, y0 + 5, text);
                }
        }

        PrnDataPageHeading(page, left, right, G::kDataBottom + 10, 820 + 100, ctx.texts, mainWindow->realEar);
    });
}

} // namespace zam::reports
