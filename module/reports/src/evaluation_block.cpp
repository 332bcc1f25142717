/*
 * Prints the heading block of a data page: evaluation details on the left and, beside them, a
 * right and a left ear half, each with a row of frequencies, one of RECD and one of REDD values.
 * PrnDataPageHeading derives its columns and rows from the rectangle it is given and draws them
 * closer together when space is short. Value cells get their text from realEarCellText. Many
 * positions are measured in the font in force at that moment, so the order of font changes and
 * measurements matters throughout.
 */
#include "audiogram/real_ear_values.h"
#include "audiogram/recd_redd_boxes.h"
#include "host/pictures.h"
#include "noahdata/window_binding.h"
#include "reports/blocks.h"
#include "reports/page_helpers.h"
#include "runtime/numbers.h"

#include <algorithm>

namespace zam::reports {
namespace {

int16_t round16(double v) { return runtime::toInteger(v); }

} // namespace

std::string realEarCellText(double value) {
    // An absent value gives an empty text, which leaves its box drawn but blank.
    if (audiogram::isAbsentRecdValue(value)) return "";
    std::string text = runtime::toText(value);
    const char point = noahdata::binding::boxDecimalPoint();
    // Swaps in the decimal sign used by the window's boxes, so with a comma 3.5 prints as "3,5".
    std::replace(text.begin(), text.end(), '.', point);
    return text;
}

void PrnDataPageHeading(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom,
                        const ReportTexts& texts, const audiogram::RealEarValues& values) {
    page.box(left, top, right, bottom);
    page.setFontSize(7);
    page.setCurrentY(top + 10);
    const std::pair<const char*, const std::string*> lines[] = {
        {"Evaluation Date: ", &texts.reportEvaluationDate},
        {"Evaluation Time: ", &texts.reportEvaluationTime},
        {"Audiometer: ", &texts.reportAudiometer},
        {"Operator: ", &texts.reportOperator},
    };
    for (const auto& [label, value] : lines) {
        page.setCurrentX(left + 15);
        page.setFontBold(true);
        page.print(label, false);
        page.setFontBold(false);
        page.print(*value, true);
    }
    // The width is split into elevenths: three for the details, one for the ear's name, and the
    // rest for row titles and values. A rectangle from 0 to 1100 gives w = 100 and xA = 300.
    const int16_t w = round16((right - left) / 11.0);
    const int16_t xA = static_cast<int16_t>(left + 3 * w);
    const int16_t ym = round16(top + (bottom - top) / 2.0);
    page.line(xA, top, xA, bottom);
    page.line(xA, ym, right, ym);
    page.line(xA + w, top, xA + w, bottom);
    // Ten columns 50 units wide; on a narrower rectangle they share what is left of it.
    const double firstColumn = xA + 2 * w + 2;
    const double col = std::min(50.0, (right - firstColumn) / 10.0);
    // Shrinks the small horizontal offsets along with the columns. From 0 to 880, w is 80 and the
    // first column starts at 402, so col is 47.8 and k is 0.956.
    const double k = col / 50;

    struct Half {
        int slot;
        const char* title;
        double yT, yB;
    };
    // The slot is the ear's index in the value tables, 0 for right and 1 for left.
    for (const Half half : {Half{0, "RIGHT", double(top), double(ym)}, Half{1, "LEFT", double(ym), double(bottom)}}) {
        // A half lower than the 100 units the rows take draws them closer together, in the
        // same type: each row's title stands in the middle of its row and each text inside
        // its box, in a smaller type only where its box is lower than the text.
        const double s = std::min(1.0, (half.yB - half.yT) / 100.0);
        // In a half 80 units high s is 0.8, and a box from 40 to 64 is drawn from 32 to 51.2 below
        // the half's top.
        const bool closer = s < 1;
        const double yT = half.yT;
        auto rowTitleY = [&](double y, double boxTop, double boxBottom, const char* text) {
            // The passed y counts only at full height. Otherwise the box limits decide: for 8 and
            // 32 with s = 0.8 the middle lies 16 below the half's top.
            return closer ? yT + (boxTop + boxBottom) * s / 2 - page.textHeight(text) / 2 : y;
        };
        // In closer rows the columns are narrower too: a text keeps 3 units of room to its box's
        // right edge.
        auto boxText = [&](double size, double x, double y, double boxTop, double boxBottom, double boxRight,
                           const std::string& text) {
            // An earlier cell may have left a smaller size, so each text starts again from its
            // nominal one.
            if (page.font().size != size) page.setFontSize(size);
            if (closer && !text.empty()) {
                // Width is fitted first, then height in half-point steps that stop at the smallest
                // allowed size. The position is worked out last because it depends on the final
                // text height.
                if (page.textWidth(text) > boxRight - 3 - x) fitFontSize(page, text, boxRight - 3 - x, size);
                while (page.textHeight(text) > boxBottom - boxTop && page.font().size - 0.5 >= kSmallestFittedSize)
                    page.setFontSize(page.font().size - 0.5);
                y = std::max(boxTop, textYInside(page, text, y, boxBottom));
            }
            page.setCurrentX(x);
            page.setCurrentY(y);
            page.print(text, false);
        };
        page.setFontSize(7);
        page.setFontBold(false);
        // Measured in 7 point although the title is printed in 9. The line end after the title
        // moves " EAR" to the next line, so only its horizontal position is set again.
        page.setCurrentY(yT + (half.yB - yT) / 2 - page.textHeight("R"));
        page.setCurrentX(xA + 20 * s);
        page.setFontSize(9);
        page.print(half.title, true);
        page.setCurrentX(xA + 20 * s);
        page.print(" EAR", true);
        // Measured while the 9 point size is still in force, before the switch to 7. Moving the
        // size change above this line would shift the title.
        const double frequencyY = yT + 25 - page.textHeight("F");
        page.setFontSize(7);
        // The row title stays inside its column even in a wide typeface.
        const double room = w - 4, wide = page.textWidth("Frequency (Hz)");
        // Scales the size in proportion: a title 95 wide in a room of 76 is printed at 7 * 76 / 95
        // = 5.6 point. The size goes back to 7 right after the print.
        if (wide > room) page.setFontSize(7 * room / wide);
        page.setCurrentY(rowTitleY(frequencyY, 8, 32, "Frequency (Hz)"));
        page.setCurrentX(xA + w + 2);
        page.print("Frequency (Hz)", false);
        page.setFontSize(7);
        const double recdY = yT + 55 - page.textHeight("F");
        page.setFontSize(8);
        // Closer columns leave the row titles less room before the first box.
        const double titleRoom = firstColumn - 2 * k - 4 - (xA + w + 30);
        // The size fitted for "REDD" serves both titles, so the two rows match.
        if (closer && page.textWidth("REDD") > titleRoom) fitFontSize(page, "REDD", titleRoom, 8);
        page.setCurrentY(rowTitleY(recdY, 40, 64, "RECD"));
        page.setCurrentX(xA + w + 30);
        page.print("RECD", false);
        page.setCurrentY(rowTitleY(yT + 85 - page.textHeight("F"), 72, 96, "REDD"));
        page.setCurrentX(xA + w + 30);
        page.print("REDD", false);
        page.setFontSize(7);
        page.setFontBold(true);
        for (int i = 0; i < 10; ++i) {
            const double cx = firstColumn + col * i;
            // Each box begins 2 * k left of its column and ends where the next column starts.
            page.box(cx - 2 * k, yT + 8 * s, cx + col, yT + 32 * s);
            boxText(7, cx + (i < 3 ? 6 : 4) * k, yT + 12 * s, yT + 8 * s, yT + 32 * s, cx + col,
                    runtime::toText(static_cast<int32_t>(host::recdFrequencies[i])));
        }
        page.setFontBold(false);
        struct Row {
            double boxTop, boxBottom, textY;
            const audiogram::RealEarValues::Table* table;
        };
        // Box limits and text heights are offsets from the half's top at full height and are
        // multiplied by s when drawn.
        for (const Row row : {Row{40, 64, 46, &values.RECDValues}, Row{72, 96, 78, &values.REDDValues}}) {
            for (int i = 0; i < 10; ++i) {
                const double cx = firstColumn + col * i;
                page.box(cx - 2 * k, yT + row.boxTop * s, cx + col, yT + row.boxBottom * s);
                boxText(7, cx + 6 * k, yT + row.textY * s, yT + row.boxTop * s, yT + row.boxBottom * s, cx + col,
                        realEarCellText((*row.table)[half.slot][i]));
            }
        }
    }
    page.setFontBold(false);
}

} // namespace zam::reports
