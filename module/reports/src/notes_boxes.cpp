/*
 * Draws the framed test notes for the right and the left ear, one box each. The two public
 * functions log their call and pass drawNotes their own layout variant and trap text; the drawing
 * itself runs inside runBlock. One ear index picks the box, label, colour and notes text alike.
 * Font and pen position are state of the page, so each measurement depends on the font set before
 * it.
 */
#include "reports/curves_and_tables.h"

#include "reports/block_geometry.h"
#include "reports/page_helpers.h"
#include "reports/window_sources.h"

#include "audiogram/session_entries.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"

// The test notes boxes.
namespace zam::reports {

namespace {

void drawNotes(ReportPage& page, BlockVariant variant, const char* trapText, int16_t left, int16_t right, int16_t top,
               int16_t bottom) {
    runBlock(page, trapText, false, [&] {
        ReportContext& ctx = reportContext();
        const QColor colours[2] = {QColor(255, 0, 0), QColor(0, 0, 255)};
        const char* ears[2] = {"(RIGHT) ", "(LEFT) "};
        for (int e = 0; e < 2; ++e) {
            const LineStyle style = page.drawStyle();
            page.setDrawStyle(LineStyle::Solid);
            page.setDrawWidth(1);
            // "T" in the font the previous block or box left (size 7, regular).
            const double t = page.textHeight("T");
            // Only the frame's edges are used here, so the title height is passed as 0. The title
            // and text positions come from the second call, made once the title font is set and
            // can be measured.
            NotesBox box = notesBoxes(variant, left, right, top, bottom, t, 0)[e];
            page.box(box.left, box.top, box.right, box.bottom);
            page.setDrawStyle(style);
            page.setFontBold(true);
            page.setFontSize(7);
            box = notesBoxes(variant, left, right, top, bottom, t, page.textHeight("Test notes"))[e];
            page.setCurrentX(box.titleX);
            page.setCurrentY(box.titleY);
            page.print("Test Notes ", false);
            page.setForeColor(colours[e]);
            page.print(ears[e], true);
            page.setForeColor(Qt::black);
            page.setFontBold(false);
            page.setFontSize(6);
            const std::string text = windowData(ctx).notes.notesText.at(e);
            page.setCurrentX(box.textX);
            page.setCurrentY(box.textY);
            // Wrapped lines start at the frame's left edge; only the first line starts from textX.
            int16_t margin = box.left;
            GeneralTextPrint(page, text, box.right, box.bottomBound, margin);
            // Leaves the whole block, so a failure in the right ear's text also skips the left
            // ear's box.
            if (page.failed()) return; // reported by the text printer
            page.setFontSize(7);
            page.setFontBold(false);
        }
    });
}

} // namespace

void drawOnePageAudioNotes(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawOnePageAudioNotes", {double(left), double(right), double(top), double(bottom)});
    drawNotes(page, BlockVariant::OnePage, "drawOnePageAudioNotes: ", left, right, top, bottom);
}

void drawAudioNotes(ReportPage& page, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    logBlockCall("drawAudioNotes", {double(left), double(right), double(top), double(bottom)});
    drawNotes(page, BlockVariant::Audiograms, "drawAudioNotes: ", left, right, top, bottom);
}

} // namespace zam::reports
