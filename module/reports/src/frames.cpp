/*
 * Draws the fixed parts of printed audiometry pages: graph frames, ticks, axis captions and the
 * boxes near the graphs. Two of the three blocks rely on rectangles already present in the shared
 * ReportGeometry, while PrnAudGraphlines_1_New writes its own there before drawing. Each block
 * also stores the level range of its vertical axis, and the tick labels have to agree with it.
 * Text placement depends on the font in force, so the font is set before text is measured or
 * printed. Speech grids and notes are left to other drawing functions, after which page.failed()
 * decides whether to go on.
 */
#include "host/settings.h"
#include "reports/blocks.h"
#include "reports/curves_and_tables.h"
#include "reports/page_helpers.h"
#include "runtime/numbers.h"

namespace zam::reports {
namespace {

const QColor kBlack(0, 0, 0);

void at(ReportPage& page, double x, double y, const std::string& s, bool lineEnd = false) {
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print(s, lineEnd);
}

void type(ReportPage& page, double size, bool bold) {
    page.setFontSize(size);
    page.setFontBold(bold);
}

// A number printed as a number: a blank before it (the minus sign's place) and one after.
std::string asNumber(int32_t n) { return (n < 0 ? "" : " ") + runtime::toText(n) + " "; }

void frame(ReportPage& page, double left, double top, double right, double bottom) {
    page.line(left, top, right, top, kBlack);
    page.line(right, top, right, bottom, kBlack);
    page.line(right, bottom, left, bottom, kBlack);
    page.line(left, bottom, left, top, kBlack);
}

// Set the font first, because the width is measured here. With left 100, right 900 and a text 200
// wide, printing starts at 100 + (800 - 200) / 2 = 400. A text wider than the span starts to the
// left of it.
void centredOver(ReportPage& page, double left, double right, double y, const std::string& s) {
    at(page, left + ((right - left) - page.textWidth(s)) / 2, y, s);
}

// The grid and notes functions are given whole coordinates, so a page position has to fit in 16
// bits.
int16_t whole(double v) { return runtime::toInteger(v); }

// The tick loops run i from 0 to 14 in twos and read entry i / 2, so these eight entries and the
// limit of 14 must change together.
const int32_t kAxisFrequencies[] = {125, 250, 500, 1000, 2000, 4000, 8000, 16000};

} // namespace

void PrnOnePageAudGraphlines(ReportPage& page, ReportContext& context) {
    runBlock(page, "PrnOnePageAudGraphlines_ERR: ", true, [&] {
        ReportGeometry& g = context.geometry;
        // The range covers 140 dB, which the level ticks below split into seven steps of 20.
        g.graphLevelHigh = 120;
        g.graphLevelLow = -20;
        const int16_t width = page.drawWidth();
        const double left = g.audGraph1Left, right = g.audGraph1Right, top = g.audGraph1Top, bottom = g.audGraph1Bottom;
        type(page, 9, true);
        centredOver(page, left, right, top - 15, "Audiogram");
        page.setForeColor(kBlack);
        type(page, 7, false);
        at(page, left + 4, top - 12, "Amplitude (dB)");
        at(page, right + 40, bottom + 15, "Frequency (Hz)");
        type(page, 8, false);
        page.setDrawWidth(3);
        frame(page, left, top, right, bottom);
        page.setDrawWidth(width);
        // The lowest level is at the top: i = 3 puts the label 40 three sevenths of the way down.
        // The last label is 100; the bottom edge, level 120, gets none.
        for (int i = 0; i <= 6; ++i) {
            const double y = top + (bottom - top) * i / 7;
            page.line(left - 5, y, left + 5, y, kBlack);
            at(page, left - 35, y - 2, asNumber(20 * i - 20));
        }
        // Each doubling of the frequency takes the same width, so i = 4 prints 500 at 4/14 of the
        // way across.
        for (int i = 0; i <= 14; i += 2) {
            const double x = left + (right - left) * i / 14;
            page.line(x, bottom + 2, x, bottom - 2, kBlack);
            at(page, x - 15, bottom + 8, asNumber(kAxisFrequencies[i / 2]));
        }
        // The speech box fills the space between the two audiograms, 40 units clear of each, and
        // ends 20 units before the right edge of the page.
        const double tl = g.audGraph1Left, tr = page.scaleWidth() - 20, tt = g.audGraph1Bottom + 40,
                     tb = g.audGraph2Top - 40;
        type(page, 8, false);
        page.box(tl, tt, tr, tb, kBlack);
        // Only the divider is dotted. The old style is put back before the grids are drawn, while
        // the line width of 1 stays in force for them.
        const LineStyle style = page.drawStyle();
        page.setDrawStyle(LineStyle::Dotted);
        page.setDrawWidth(1);
        const double mid = tl + (tr - tl) / 2;
        page.line(mid, tt, mid, tb, kBlack);
        page.setDrawStyle(style);
        drawOnePageSpeechAudGRID(page, whole(tl), whole(mid), whole(tt), whole(tb));
        drawOnePageSpeechDiscrGRID(page, whole(mid), whole(tr), whole(tt), whole(tb));
        if (page.failed()) return;
        // The notes start to the right of the second audiogram by the width of one word, measured
        // in whatever font the calls above have left set.
        drawOnePageAudioNotes(page, whole(g.audGraph2Right + page.textWidth("Amplitude")), whole(tr),
                              whole(g.audGraph2Top), whole(g.audGraph2Bottom));
        if (page.failed()) return;
        page.setFontBold(false);
        page.setDrawWidth(width);
    });
}

void PrnSpeechAudiogramGraphLines(ReportPage& page, ReportContext& context) {
    runBlock(page, "PrnSpeechAudiogramGraphLines_ERR: ", true, [&] {
        ReportGeometry& g = context.geometry;
        // The vertical axis here is a score in percent, not a level in dB.
        g.graphLevelHigh = 100;
        g.graphLevelLow = 0;
        const int16_t width = page.drawWidth();
        const double left = g.speechGraphLeft, right = g.speechGraphRight, top = g.speechGraphTop,
                     bottom = g.speechGraphBottom;
        page.setForeColor(kBlack);
        type(page, 10, true);
        centredOver(page, left, right, top - 30, "Speech Audiogram");
        type(page, 8, false);
        at(page, left, top - 17, " Score (%)");
        at(page, right + 15, bottom + 10, "Amplitude");
        at(page, right + 15, bottom + 20, "  (dB HL)");
        type(page, 9, false);
        page.setDrawWidth(3);
        frame(page, left, top, right, bottom);
        page.setDrawWidth(1);
        page.setDrawStyle(LineStyle::Solid);
        // The width is cut into 24 steps of 5, so v = 30 lies at 6/24, a quarter of the way
        // across. Multiples of 10 get a label and a dotted line, the values between them a solid
        // line alone.
        for (int v = 0; v <= 120; v += 5) {
            const double x = left + (right - left) / 24 * v / 5;
            if (v % 10 == 0) {
                page.setDrawStyle(LineStyle::Dotted);
                page.setFontSize(8);
                at(page, x - 7, bottom + 4, runtime::toText(v));
            } else {
                page.setDrawStyle(LineStyle::Solid);
            }
            page.line(x, top, x, bottom, kBlack);
        }
        page.setDrawStyle(LineStyle::Solid);
        // Scores rise while y grows downwards, hence 100 - v: v = 30 is drawn three tenths of the
        // way down and labelled 70.
        for (int v = 0; v <= 100; v += 10) {
            const double y = top + (bottom - top) / 10 * v / 10;
            page.setFontSize(8);
            at(page, left - 25, y - 5, runtime::toText(100 - v));
            page.line(left, y, right, y, kBlack);
        }
        // The line at half height, score 50, also serves as the axis for the SRT labels.
        const double y = top + (bottom - top) / 2;
        page.setDrawWidth(1);
        page.setDrawStyle(LineStyle::Solid);
        page.line(left, y, right, y, kBlack);
        page.setFontSize(7);
        at(page, right + 10, y, "SRT (dB)");
        page.setFontBold(false);
        page.setFontItalic(false);
        page.setFontSize(7);
        // The SRT scale begins some way along the 0 to 120 axis. With an origin of 20, label 0
        // stands at 20/120 of the width and label 90 at 110/120; label 100 would fall on the right
        // edge and is skipped.
        const int32_t origin = host::audiometerSettings.speechDefaultSRTOrigin;
        for (int v = 0; v <= 120; v += 10) {
            if (origin + v >= 120) continue;
            at(page, left + (right - left) * (origin + v) / 120 - 8, y, v == 0 ? "0 " : runtime::toText(v));
        }
        page.setFontBold(false);
        page.setDrawWidth(width);
    });
}

void PrnAudGraphlines_1_New(ReportPage& page, ReportContext& context) {
    runBlock(page, "PrnAudGraphlines_1_New_ERR: ", true, [&] {
        ReportGeometry& g = context.geometry;
        g.graphLevelHigh = 120;
        g.graphLevelLow = -20;
        // Both graphs are 800 units square with 80 between them. A squareScaleHeight of 1500 puts
        // the first at 100 to 900 and the second at 980 to 1780. The values stay in the context
        // after this block ends.
        g.audGraph1Top = g.audGraph2Top = 200;
        g.audGraph1Bottom = g.audGraph2Bottom = 1000;
        g.audGraph1Left = g.squareScaleHeight / 15;
        g.audGraph1Right = g.audGraph1Left + 800;
        g.audGraph2Left = g.audGraph1Right + 80;
        g.audGraph2Right = g.audGraph2Left + 800;
        const int16_t width = page.drawWidth();
        struct Ear {
            const char* title;
            QColor colour;
            double left, right;
            bool right_;
        };
        // Distance each frequency label is moved left of its tick, in the order of
        // kAxisFrequencies.
        const int offsets[] = {15, 30, 25, 30, 30, 30, 30, 40};
        for (const Ear ear : {Ear{"RIGHT EAR", QColor(255, 0, 0), g.audGraph1Left, g.audGraph1Right, true},
                              Ear{"LEFT EAR", QColor(0, 0, 255), g.audGraph2Left, g.audGraph2Right, false}}) {
            // Top and bottom repeat the values stored in the geometry above. Change both together,
            // or the box below, which is placed from the geometry, no longer lines up with the
            // graphs.
            const double left = ear.left, right = ear.right, top = 200, bottom = 1000;
            page.setForeColor(ear.colour);
            type(page, 10, true);
            centredOver(page, left, right, top - 30, ear.title);
            page.setForeColor(kBlack);
            type(page, 7, false);
            // The axis captions are printed once for the pair. The frequency caption starts at
            // right + 80, which is the left edge of the second graph.
            if (ear.right_) {
                at(page, left, top - 24, "Amplitude (dB)");
                at(page, right + 80, bottom + 40, "Frequency (Hz)");
            }
            type(page, 9, false);
            page.setDrawWidth(3);
            frame(page, left, top, right, bottom);
            page.setDrawWidth(width);
            for (int i = 0; i <= 6; ++i) {
                const double y = top + (bottom - top) * i / 7;
                page.line(left - 5, y, left + 5, y, kBlack);
                at(page, left - 65, y - 5, asNumber(20 * i - 20));
            }
            for (int i = 0; i <= 14; i += 2) {
                const double x = left + (right - left) * i / 14;
                page.line(x, bottom + 5, x, bottom - 5, kBlack);
                at(page, x - offsets[i / 2], bottom + 15, asNumber(kAxisFrequencies[i / 2]));
            }
        }
        const double W = page.scaleWidth(), H = page.scaleHeight();
        // The margins follow the page size, but the top hangs on the graphs' bottom edge, so
        // moving the graphs also shrinks or stretches this box.
        const double left = g.audGraph1Left, right = W - W / 42, top = g.audGraph2Bottom + H / 20, bottom = H - H / 40;
        type(page, 8, false);
        page.box(left, top, right, bottom, kBlack);
        const LineStyle style = page.drawStyle();
        page.setDrawStyle(LineStyle::Dotted);
        page.setDrawWidth(1);
        const double midX = left + (right - left) / 2, midY = top + (bottom - top) / 2;
        page.line(midX, top, midX, bottom, kBlack);
        page.line(left, midY, right, midY, kBlack);
        page.setDrawStyle(style);
        // Three quarters of the box are filled here: speech audiogram lower left, discrimination
        // upper left, notes upper right. The lower right is left for the evaluation details.
        drawSpeechAudGRID(page, whole(left), whole(midX), whole(midY), whole(bottom));
        drawSpeechDiscrGRID(page, whole(left), whole(midX), whole(top), whole(midY));
        drawAudioNotes(page, whole(midX), whole(right), whole(top), whole(midY));
        if (page.failed()) return;
        // In a box 600 wide and 300 high starting at 0, 0 this gives 500 and 200, so the text
        // starts at 525, 220, inside the lower right quarter.
        const double ex = whole(left + 5 * (right - left) / 6), ey = whole(top + 2 * (bottom - top) / 3);
        page.setFontSize(7);
        page.setCurrentY(ey + 20);
        const ReportTexts& t = context.texts;
        // y is set once before the loop, and the line end printed after each value moves on to the
        // next line. x has to be set again for each label.
        for (const auto& [label, value] : {std::pair<const char*, const std::string*>{"Evaluation Date: ", &t.reportEvaluationDate},
                                           {"Evaluation Time: ", &t.reportEvaluationTime},
                                           {"Audiometer: ", &t.reportAudiometer},
                                           {"Operator: ", &t.reportOperator}}) {
            page.setCurrentX(ex + 25);
            page.setFontBold(true);
            page.print(label, false);
            page.setFontBold(false);
            page.print(*value, true);
        }
        page.setFontBold(false);
        page.setDrawWidth(width);
    });
}

} // namespace zam::reports
