/*
 * Prints two tables: the curve data of both ears from two grids, and below it the sound field data
 * from one grid, followed by the data page heading. Each table draws its frame and header first
 * and then fills in the frequencies and the cells. Column and row steps are rounded once and then
 * multiplied, so rules and texts stay aligned only while both use the same steps. Vertical
 * positions are fixed page units: the first table ends at 420 and the second one's title stands at
 * 435.
 */
#include "audiogram/flex_grid.h"
#include "host/pictures.h"
#include "reports/blocks.h"
#include "reports/page_helpers.h"
#include "runtime/numbers.h"

#include <algorithm>

namespace zam::reports {
namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double rounded(double v) { return runtime::roundHalfEven(v); }

void text(ReportPage& page, double x, double y, const std::string& s) {
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print(s, false);
}

// Italic is cleared as well, so a slant set by an earlier block does not carry over into the
// table.
void type(ReportPage& page, double size, bool bold) {
    page.setFontSize(size);
    page.setFontBold(bold);
    page.setFontItalic(false);
}

// The grids' 13 frequency rows only: a row typed below them has no frequency. Cells are read
// by address, so the user's current cell stays where it was.
constexpr int kFrequencyRows = 13;

// A data row's text, 5 units below the row's top line. Thirteen rows of the rounded height
// reach 3 units past the table's bottom, so the last row is lower than the others: its texts
// stand as far above the bottom line as the others above their next row's line, not on it.
double rowTextY(double top, double bottom, double hf, int k) {
    // With top 150, bottom 420 and hf 21, row 11 stands at 386, and row 12 at 404 instead of 407.
    const double y = top + hf * k + 5;
    return k == kFrequencyRows - 1 ? std::min(y, bottom - hf + 5) : y;
}

} // namespace

void PrnAudCrvData_New(ReportPage& page, const audiogram::FlexGridModel& right, const audiogram::FlexGridModel& left) {
    runBlock(page, "PrnAudCrvData_New_Error: ", true, [&] {
        const LineStyle style = page.drawStyle();
        page.setForeColor(kBlack);
        const double W = page.scaleWidth();
        const double x0 = rounded(W / 75), xR = rounded(W - W / 75);
        // Sixteen columns: four for the frequency and two for each of the six captions. A page
        // width of 1000 gives x0 13, xR 987 and c 61; hr is 15 and hf is 21.
        const double c = rounded((xR - x0) / 16), hr = rounded(60.0 / 4), hf = rounded(270.0 / 13);
        page.setDrawStyle(LineStyle::Solid);
        page.setDrawWidth(2);
        page.box(x0, 90, xR, 150);
        page.box(x0, 150, xR, 420);
        page.setDrawWidth(1);
        // The header's 60 units are four rows of 15: the group titles take 90 to 120, the captions
        // 120 to 135 and the R and L marks 135 to 150.
        page.box(x0 + 4 * c, 90, xR, 90 + 2 * hr);
        page.line(x0 + 4 * c, 90 + 3 * hr, xR, 90 + 3 * hr);
        type(page, 10, false);
        text(page, x0 + c, 90 + hr, "Frequency");
        text(page, x0 + c, 90 + 2 * hr, "(Hz.)");
        // The dividers at columns 10 and 14 must match the captions below: three pairs under the
        // first title, two under the second and one under the third.
        page.line(x0 + 10 * c, 90, x0 + 10 * c, 90 + 2 * hr);
        type(page, 10, true);
        text(page, x0 + 7 * c, 90 + hr / 2, "AIR (Earphone) ");
        page.line(x0 + 14 * c, 90, x0 + 14 * c, 90 + 2 * hr);
        text(page, x0 + 12 * c - c / 2, 90 + hr / 2, "BONE");
        text(page, x0 + 14 * c + c / 4, 90 + hr / 2, "TARGET");
        page.setDrawWidth(1);
        page.box(x0 + 4 * c, 90 + 2 * hr, xR, 90 + 3 * hr);
        type(page, 9, false);
        const char* captions[] = {"HTL", "Mask Level", "UCL", "HTL", "Mask Level", " "};
        for (int i = 0; i < 6; ++i) {
            const double xi = x0 + 4 * c + 2 * c * i;
            page.line(xi, 90 + 2 * hr, xi, 420, kBlack);
            text(page, xi + 6, 90 + 2 * hr + 2.5, captions[i]);
        }
        for (int i = 0; i < 6; ++i) {
            // xm is the middle of a caption's two columns. R starts one column to its left and L
            // right after it, the same offsets at which the cells of the two ears are printed.
            const double xm = x0 + 5 * c + 2 * c * i;
            page.line(xm, 90 + 3 * hr, xm, 150, kBlack);
            page.setForeColor(kRed);
            text(page, xm - c + 6, 90 + 3 * hr + 2.5, "R");
            page.setForeColor(kBlue);
            text(page, xm + 6, 90 + 3 * hr + 2.5, "L");
            page.setForeColor(kBlack);
        }
        page.setForeColor(kBlack);
        for (int k = 4; k <= 15; ++k) {
            // Even columns separate the captions and are solid; odd ones separate the two ears
            // within a caption and are dotted.
            page.setDrawStyle(k % 2 == 0 ? LineStyle::Solid : LineStyle::Dotted);
            page.line(x0 + c * k, 150, x0 + c * k, 420);
        }
        page.setDrawStyle(LineStyle::Dotted);
        page.setDrawWidth(1);
        type(page, 9, false);
        for (int k = 0; k < kFrequencyRows; ++k) {
            const std::string f = runtime::toText(host::audiometricFrequencies[k]);
            text(page, x0 + 3 * c / 2, rowTextY(150, 420, hf, k), f);
            // Row 0 needs no line of its own, since the frame's top edge is already there.
            if (k >= 1) page.line(x0, 150 + hf * k, xR, 150 + hf * k);
        }
        type(page, 8, false);
        const audiogram::FlexGridModel* grids[] = {&right, &left};
        for (int ear = 0; ear < 2; ++ear) {
            const audiogram::FlexGridModel& g = *grids[ear];
            for (int k = 0; k < kFrequencyRows; ++k)
                for (int j = 0; j < 6; ++j) {
                    // k and j count data cells, so the fixed header rows and columns are skipped.
                    // The loops address 13 rows and 6 columns beyond them, whatever size the grid
                    // has.
                    const std::string& v = g.TextMatrix(g.FixedRows() + k, g.FixedCols() + j);
                    // The ear moves the text by one column and j by two: the left ear with j = 2
                    // lands in column 4 + 1 + 4 = 9, the L half of "UCL".
                    text(page, x0 + (4 + ear) * c + 2 * c * j + 6, rowTextY(150, 420, hf, k), v);
                }
        }
        // Only the line style is put back; the draw width stays at 1 and the font at size 8.
        page.setDrawStyle(style);
    });
}

void PrnAudSF_New(ReportPage& page, const audiogram::FlexGridModel& g, const ReportTexts& texts,
                  const audiogram::RealEarValues& realEar) {
    runBlock(page, "PrnAudSF_New_ERROR: ", true, [&] {
        page.setForeColor(kBlack);
        const double W = page.scaleWidth();
        type(page, 10, true);
        const std::string title = " Sound Field Audiometry - Curve Data ";
        page.setCurrentY(435);
        // The title is centred by its measured width, so its font has to be set before this.
        page.setCurrentX(W / 2 - rounded(page.textWidth(title)) / 2);
        page.print(title, false);
        const double x0 = rounded(W / 75), xR = rounded(W - W / 75), bottom = 500 + 270;
        // Eleven columns: two for the frequency and nine for the data, in three groups of three. A
        // page width of 1000 gives c 89; h is 15 and hf is 21.
        const double c = rounded((xR - x0) / 11), h = rounded((500.0 - 455) / 3), hf = rounded((770.0 - 500) / 13);
        const LineStyle style = page.drawStyle();
        page.setDrawStyle(LineStyle::Solid);
        page.setDrawWidth(2);
        page.box(x0, 455, xR, 500);
        page.box(x0, 500, xR, bottom);
        page.setDrawWidth(1);
        page.box(x0 + 2 * c, 455, xR, 455 + 2 * h);
        page.line(x0 + 2 * c, 455 + 3 * h, xR, 455 + 3 * h);
        type(page, 11, false);
        // The two lines stay inside the header band: in this size the second would run onto
        // its bottom line.
        const double hzY = textYInside(page, "(Hz.)", 455 + 2 * h, 500);
        // The lower limit is the top of the "(Hz.)" line, which is why that line's position is
        // worked out first: if it moves up, this one makes room.
        text(page, x0 + 12, textYInside(page, "Frequency", 455 + h, hzY), "Frequency");
        text(page, x0 + 12, hzY, "(Hz.)");
        page.line(x0 + 5 * c, 455, x0 + 5 * c, 455 + 2 * h);
        type(page, 10, true);
        text(page, x0 + 3 * c, 455 + h / 2, "Aided");
        page.line(x0 + 8 * c, 455, x0 + 8 * c, 455 + 2 * h);
        text(page, x0 + 7 * c - c / 2, 455 + h / 2, "Unaided");
        text(page, x0 + 9 * c - c / 4, 455 + h / 2, "Other");
        page.setDrawWidth(1);
        page.box(x0 + 2 * c, 455 + 2 * h, xR, 455 + 3 * h);
        type(page, 9, false);
        const char* captions[] = {"Right", "Left", "Binaural"};
        const QColor colours[] = {kRed, kBlue, kBlack};
        // One line for the nine captions, inside its row: the g of "Right" would reach its
        // bottom line.
        const double captionY = textYInside(page, "Right", 455 + 2 * h + 2.5, 455 + 3 * h);
        // i % 3 picks caption and colour, and i / 3 is the group: i = 4 is the blue "Left" in
        // column 6, under "Unaided".
        for (int i = 0; i < 9; ++i) {
            const double xi = x0 + 2 * c + c * i;
            page.line(xi, 455 + 2 * h, xi, 770, kBlack);
            page.setForeColor(colours[i % 3]);
            text(page, xi + 6, captionY, captions[i % 3]);
        }
        page.setForeColor(kBlack);
        page.setDrawStyle(LineStyle::Dotted);
        page.setDrawWidth(1);
        type(page, 9, false);
        for (int k = 0; k < kFrequencyRows; ++k) {
            const std::string f = runtime::toText(host::audiometricFrequencies[k]);
            text(page, x0 + c / 2, rowTextY(500, bottom, hf, k), f);
            if (k >= 1) page.line(x0, 500 + hf * k, xR, 500 + hf * k);
        }
        // The caller's line style is back before the heading is drawn, so PrnDataPageHeading
        // starts with it.
        page.setDrawStyle(style);
        page.setDrawWidth(1);
        type(page, 9, false);
        for (int k = 0; k < kFrequencyRows; ++k)
            for (int j = 0; j < 9; ++j) {
                const std::string& v = g.TextMatrix(g.FixedRows() + k, g.FixedCols() + j);
                text(page, x0 + 2 * c + c * j + 6, rowTextY(500, bottom, hf, k), v);
            }
        // The heading takes 780 to 980, below the table's bottom at 770. The casts drop no
        // fraction, as x0 and xR are already rounded.
        PrnDataPageHeading(page, static_cast<int16_t>(x0), static_cast<int16_t>(xR), 770 + 10, 770 + 210, texts,
                           realEar);
    });
}

} // namespace zam::reports
