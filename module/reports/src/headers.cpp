/*
 * Draws the header row of two kinds of report from the boxes worked out by the layout functions.
 * Each of the two entry points first prepares the page and the layout, where an error marks the
 * block as failed and ends it. After that each small group of drawing steps is guarded on its own,
 * so a missing logo, for instance, doesn't cost the report its title. Both do nothing on a page
 * that has already failed.
 */
#include "host/pictures.h"
#include "reports/blocks.h"
#include "reports/header_layout.h"
#include "reports/page_helpers.h"
#include "runtime/numbers.h"

#include <QImageReader>

#include <cmath>
#include <filesystem>

namespace zam::reports {
namespace {

// Each step from the logo on goes on after a failure of the one before.
template <class Step>
void ignoringFailure(Step&& step) {
    // Catches whatever is thrown, and undoes nothing that the step did before failing. Put calls
    // that depend on each other into one step and independent ones into separate steps.
    try {
        step();
    } catch (...) {
    }
}

// The logo, decoded once at the resolution its rectangle has on paper (300 pixels per inch):
// a camera picture of many megapixels is neither kept nor embedded whole.
QImage readLogo(const ReportPage& page, const std::string& path, const PageBox& box) {
    const std::string found = host::findPathIgnoringCase(path);
    std::error_code ec;
    // The error code version is used so that a bad path ends in the same File not found error and
    // not in a filesystem exception.
    if (!std::filesystem::is_regular_file(found, ec)) runtime::raise(runtime::err::FileNotFound, "File not found");
    QImageReader reader(QString::fromStdString(found));
    // A box 150 units wide at 0.5 points per unit is 75 points, and 75 * 300 / 72 = 312.5 is
    // rounded to 313 pixels. The lower limit of 1 keeps a tiny box from giving an empty size.
    const int w = std::max(1, static_cast<int>(std::lround((box.right - box.left) * page.pointsPerUnitX() * 300 / 72)));
    const int h = std::max(1, static_cast<int>(std::lround((box.bottom - box.top) * page.pointsPerUnitY() * 300 / 72)));
    const QSize full = reader.size();
    // A picture that fits in both directions is read at its own size. Otherwise it is scaled to
    // exactly w by h, whatever its proportions, as it will fill that box anyway. If the format
    // can't tell its size beforehand, it is read in full.
    if (full.isValid() && (full.width() > w || full.height() > h)) reader.setScaledSize(QSize(w, h));
    QImage image = reader.read();
    if (image.isNull()) runtime::raise(481, "Invalid picture");
    return image;
}

void drawLogo(ReportPage& page, const HeaderLayout& layout) {
    // The caller must have checked that the layout has a logo.
    const PageBox& b = *layout.logo;
    ignoringFailure([&] { page.setCurrentX(b.left); });
    ignoringFailure([&] { page.setCurrentY(b.top); });
    ignoringFailure([&] {
        page.paintPicture(readLogo(page, layout.logoFile, b), b.left, b.top, b.right - b.left, b.bottom - b.top);
    });
    // A step of its own, so the border appears even if the picture couldn't be read.
    ignoringFailure([&] { page.box(b.left, b.top, b.right, b.bottom); });
}

void drawHeaderLines(ReportPage& page, const PageBox& b, double size, double inset, double firstY) {
    ignoringFailure([&] { page.setFontSize(size); });
    ignoringFailure([&] { page.setFontBold(false); });
    ignoringFailure([&] { page.setFontItalic(false); });
    ignoringFailure([&] { page.setCurrentY(firstY); });
    // The five lines are stored from index 1. An empty one is printed as well, so the lines after
    // it keep their places.
    for (int i = 1; i <= 5; ++i) {
        ignoringFailure([&] { page.setCurrentX(b.left + inset); });
        ignoringFailure([&] { page.print(host::reportHeaderSettings.headerLines[i], true); });
    }
    ignoringFailure([&] { page.box(b.left, b.top, b.right, b.bottom); });
}

} // namespace

void SetGenericGraphHeader1(ReportPage& page, const std::string& title1, const std::string& title2) {
    if (page.failed()) return;
    HeaderLayout layout;
    double R = 0;
    try {
        page.setDrawWidth(1);
        page.setDrawStyle(LineStyle::Solid);
        const double W = page.scaleWidth();
        // The right margin mirrors the left one: a width of 1000 gives R = 990 and L = 10.
        R = runtime::roundHalfEven(W - W / 100);
        layout = genericHeaderLayout(host::reportHeaderSettings, W);
    } catch (...) {
        failBlock(page, "SetGenericGraphHeader1_Error: ", false);
        return;
    }
    // From the logo on, a failure is passed over and the header goes on.
    const double L = runtime::roundHalfEven(page.scaleWidth() / 100);
    if (layout.logo) drawLogo(page, layout);
    if (layout.headerLines) {
        const PageBox& b = *layout.headerLines;
        drawHeaderLines(page, b, 8, 5, b.top + 10);
    }
    if (layout.title) {
        const double x0 = layout.titleLeft;
        ignoringFailure([&] {
            page.setFontSize(14);
            page.setFontItalic(false);
            page.setFontBold(false);
        });
        // The two titles stand at y = 20 and y = 45 inside the row from 5 to 75.
        for (const auto& [text, y] : {std::pair{title1, 5.0 + 15}, std::pair{title2, 5.0 + 40}}) {
            // The bindings are captured under new names because C++ before C++20 doesn't allow
            // capturing them directly.
            ignoringFailure([&, &text = text, y = y] {
                page.setCurrentY(y);
                page.setForeColor(Qt::black);
                // Centres the text between the title's left edge and the margin. With x0 = 320, R
                // = 990 and a text 270 wide it starts at 320 + (670 - 270) / 2 = 520.
                page.setCurrentX(x0 + ((R - x0) - page.textWidth(text)) / 2);
                page.print(text, false);
            });
        }
        ignoringFailure([&] { page.box(x0, 5, R, 75); });
    }
    // The frame for the report body starts 5 units below the header row.
    ignoringFailure([&] { page.box(L, 80, R, page.scaleHeight() - 10); });
}

void SetAudGraphHeader1(ReportPage& page, ReportContext& context) {
    if (page.failed()) return;
    HeaderLayout layout;
    double top = 10, bottom = 0;
    try {
        page.setDrawWidth(1);
        page.setDrawStyle(LineStyle::Solid);
        // Must stay the same sum as in audiogramHeaderLayout, or the title and client boxes would
        // differ in height from the logo and header boxes.
        bottom = 200 - runtime::toInteger(page.scaleHeight() / 35);
        layout = audiogramHeaderLayout(host::reportHeaderSettings, context.geometry.squareScaleHeight,
                                       page.scaleHeight());
    } catch (...) {
        failBlock(page, "SetAudGraphHeader1_Error: ", false);
        return;
    }
    if (layout.logo) drawLogo(page, layout);
    if (layout.headerLines) drawHeaderLines(page, *layout.headerLines, 7, 8, top + 15);
    if (layout.title) {
        const double left = layout.titleLeft;
        ignoringFailure([&] {
            page.setFontItalic(false);
            page.setFontBold(false);
            page.setFontSize(14);
            page.setForeColor(Qt::black);
            page.setCurrentX(left + 40);
            page.setCurrentY(top + 45);
            page.print(" Hearing Evaluation Report - Audiograms", false);
        });
        ignoringFailure([&] { page.box(left, top, 1780, bottom); });
    }
    ignoringFailure([&] {
        // The client box stands 20 units to the right of the title box, which ends at 1780. Its
        // top 40 units form a strip for the heading, and the client's details start just below.
        page.box(1800, top, 2075, bottom);
        page.box(1800, top, 2075, top + 40);
        page.setFontBold(false);
        page.setFontSize(9);
        page.setCurrentX(1800 + (275 - page.textWidth("CLIENT")) / 2);
        page.setCurrentY(top + 5);
        page.print("CLIENT", false);
    });
    const ReportTexts& t = context.texts;
    ignoringFailure([&] {
        page.setFontSize(7);
        page.setCurrentY(top + 40);
    });
    // Pointers avoid copying the texts. As each value ends its line, only x is set again for the
    // next label.
    for (const auto& [label, value] : {std::pair<const char*, const std::string*>{"No: ", &t.reportClientNumber},
                                       {"Name: ", &t.reportClientName},
                                       {"DOB: ", &t.reportClientDOB}}) {
        ignoringFailure([&, label = label, value = value] {
            page.setCurrentX(1808);
            page.setFontBold(true);
            page.print(label, false);
            page.setFontBold(false);
            page.print(*value, true);
        });
    }
}

} // namespace zam::reports
