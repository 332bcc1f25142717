/*
 * Helpers shared by the printed blocks: the report context, the handling of a failed block, text
 * fitting, the height of a level on the page, flowing text and the graph's grid lines. Text is
 * measured with the page's current font, so weight and slant must be set before a call.
 */
#include "reports/page_helpers.h"

#include "graphics/scales.h"
#include "host/error_report.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "runtime/numbers.h"

#include <algorithm>

namespace zam::reports {

// Created on the first call and handed out by reference, so a change made by one block is seen by
// the next.
ReportContext& reportContext() {
    static ReportContext context;
    return context;
}

void failBlock(ReportPage& page, const char* trapText, bool withNumber) {
    // The error is read first, and the page already counts as failed when the message is shown.
    const runtime::ErrorInfo error = runtime::currentError();
    page.markFailed();
    host::showErrorMessage(trapText, withNumber, 0, error);
}

// Goes down in half points until the text fits, for example 9, 8.5, 8. At the smallest size it
// stops even if the text is still too wide. The size returned is also left set on the page.
double fitFontSize(ReportPage& page, const std::string& text, double room, double size) {
    page.setFontSize(size);
    while (page.textWidth(text) > room && size - 0.5 >= kSmallestFittedSize) page.setFontSize(size -= 0.5);
    return size;
}

// The function keeps a reference to the page, so the page must outlive it, and it leaves the last
// measured size set.
std::function<double(const std::string&, double)> measureAt(ReportPage& page) {
    return [&page](const std::string& text, double size) {
        if (page.font().size != size) page.setFontSize(size);
        return page.textWidth(text);
    };
}

// Only ever moves text up: y 485 with bottom 500 and a text height of 20 gives 480.
double textYInside(ReportPage& page, const std::string& text, double y, double bottom) {
    return std::min(y, bottom - page.textHeight(text));
}

// The clamp to -20..120 also changes the caller's variable.
double LevelToPageY(double& level, double yAtLow, double yAtHigh, const ReportGeometry& g) {
    if (level < -20) level = -20;
    if (level > 120) level = 120;
    const double span = static_cast<double>(g.graphLevelHigh) - g.graphLevelLow;
    if (span == 0) runtime::raise(runtime::err::DivisionByZero);
    // Linear between the two edges: with levels -20 to 120 on y 100 to 240, level 50 gives 240 -
    // 70 * 140 / 140 = 170.
    return yAtHigh - (g.graphLevelHigh - level) * (yAtHigh - yAtLow) / span;
}

void GeneralTextPrint(ReportPage& page, const std::string& text, int16_t rightBound, int16_t bottomBound,
                      int16_t& leftMargin) {
    runBlock(page, "GeneralTextPrint_ERR: ", true, [&] {
        const double w = runtime::roundHalfEven(page.textWidth("WW"));
        const double h = runtime::roundHalfEven(page.textHeight("Wp"));
        page.setCurrentX(page.currentX() + w);
        // Characters are whole UTF-8 sequences: a letter is never split at a line's end.
        size_t i = 0;
        while (i < text.size()) {
            size_t n = 1;
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0xF0) n = 4;
            else if (c >= 0xE0) n = 3;
            else if (c >= 0xC0) n = 2;
            std::string ch = text.substr(i, n);
            i += n;
            // Line breaks in the text do not start a new line; they print as spaces, so "\r\n"
            // gives two.
            if (ch == "\r" || ch == "\n" || ch == "\t" || ch == "\b") ch = " ";
            if (page.currentX() < rightBound - w) {
                page.print(ch, false);
                continue;
            }
            page.print("", true);
            // The empty print has moved down one line. If no room is left, the current character
            // and the rest of the text are dropped.
            if (page.currentY() >= bottomBound - h) return;
            page.setCurrentX(leftMargin);
            page.print(ch, false);
        }
    });
}

void PrnAudGraphLines(ReportPage& page, double x1, double x2, double y1, double y2) {
    const int16_t w = runtime::toInteger(x2 - x1);
    const int16_t h = runtime::toInteger(y2 - y1);
    if (!host::audiometerSettings.showGraphLines) return;
    page.setDrawWidth(1);
    page.setDrawStyle(LineStyle::Dotted);
    for (const int32_t f : host::audiometricFrequencies) {
        const double x = x1 + graphics::xOfFrequency(w, static_cast<int16_t>(f));
        page.line(x, y1, x, y1 + h, QColor(Qt::black));
    }
    // Fourteen equal steps: a height of 280 gives a line every 20 units. The last lies on the
    // bottom edge, and the top edge gets none.
    for (int j = 1; j <= 14; ++j) {
        const double y = y1 + static_cast<double>(static_cast<int32_t>(h) * j) / 14;
        page.line(x1, y, x1 + w, y, QColor(Qt::black));
    }
    page.setDrawStyle(LineStyle::Solid);
}

} // namespace zam::reports
