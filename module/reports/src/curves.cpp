/*
 * Draws the audiogram curves and their legends: PrnOnePageAudCurves puts both ears into one frame
 * and adds the speech legend and two detail boxes, while PrnAudCurves gives each ear a frame of
 * its own. Both read their frames from the shared report context, which has to be filled before
 * they run. Within a frame the grid lines come first, then overlapMapOf counts the coinciding
 * symbols of an ear, and PrnAudCurve2_New draws one curve at a time and returns the picture for
 * its legend cell. A picture that cannot be painted is simply left out, while other failures mark
 * the page as failed.
 */
#include "reports/curves_and_tables.h"

#include "reports/curve_layout.h"
#include "reports/page_helpers.h"
#include "reports/window_sources.h"

#include "audiogram/data_grids.h"
#include "graphics/geometry.h"
#include "graphics/painting.h"
#include "graphics/seams.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "noahdata/window_binding.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

// The audiogram curves and legends of the one-page and audiograms reports.
namespace zam::reports {

namespace {

using graphics::BoxSet;

// Goes through windowGraphs, so the result can be used without a null check even when the context
// has no graphs attached.
graphics::WindowSeam& graphsOf(ReportContext& ctx) { return windowGraphs(ctx); }

// A legend or symbol picture: any failure leaves the place without it.
template <class Draw>
void pictureIgnoringFailures(ReportContext& ctx, const std::string& path, Draw&& draw) {
    // The catch has to sit here, around the single picture: an exception that got past it would
    // reach the enclosing block and fail the whole page. An empty path and a null image end the
    // same way, with nothing drawn.
    try {
        if (path.empty()) return;
        if (const QImage* img = ctx.pictures.get(path)) draw(*img);
    } catch (...) {
    }
}

// The slots of coinciding symbols of one ear, counted over its ticked curves as the screen
// counts them, in a map of the print's own.
graphics::SymbolOverlapMap overlapMapOf(ReportContext& ctx, int32_t ear) {
    // Only ticked curves take part in the count, so a hidden curve does not push the symbols of a
    // visible one aside. Each ear gets a fresh map, and the ears are therefore counted separately.
    std::array<bool, 6> ticked{};
    for (int16_t t = 0; t < 6; ++t) ticked[t] = graphsOf(ctx).curveBoxValue(BoxSet::TAX, ear, t);
    graphics::SymbolOverlapMap map;
    graphics::buildOverlapMap(map, windowData(ctx).grids, ear, ticked);
    return map;
}

// One curve of one ear in its frame: the symbols of its points (from `table`) and the lines
// joining them in the colour of its box. Hands back the legend row's picture. A failure is
// reported in the curve's words and marks the job.
std::string PrnAudCurve2_New(ReportPage& page, int16_t curveKind, int32_t ear, double left, double right, double top,
                             double bottom, const host::SymbolPictures& table, const graphics::SymbolOverlapMap& map) {
    // Declared outside the block so that it survives a failure inside it: the caller then gets
    // whatever was set by that time, which is an empty string if the layout was never reached.
    std::string symbolFile;
    runBlock(page, "PrnAudCurve2_New_Error: ", true, [&] {
        // This check must stay ahead of the lookups below, because curveKind indexes map.slot and
        // selects the curve's box. A kind out of range draws nothing and returns an empty picture
        // name.
        if (curveKind < 0 || curveKind >= audiogram::curve::Count) return;
        ReportContext& ctx = reportContext();
        graphics::WindowSeam& graphs = graphsOf(ctx);
        const bool ticked = graphs.curveBoxValue(BoxSet::TAX, ear, curveKind);
        // The layout decides what is drawn and where, and the code after it only paints. The
        // callback turns a level into a page height within this frame's top and bottom, so the
        // same curve data fits a frame of another size.
        const AudCurveLayout layout = audCurveLayout(
            windowData(ctx).grids, curveKind, ear, ticked, {left, right, top, bottom},
            host::audiometerSettings.showGraphSymbols, table, map.slot[curveKind],
            [&](double& level) { return LevelToPageY(level, top, bottom, ctx.geometry); });
        // Taken before the test of layout.drawn, so a curve that is not drawn can still show its
        // symbol in the legend.
        symbolFile = layout.symbolFile;
        if (!layout.drawn) return;
        const QColor colour = graphics::toQColor(graphs.curveBoxColor(BoxSet::TAX, ear, curveKind));
        page.setDrawStyle(LineStyle::Solid);
        page.setDrawWidth(2);
        for (const CurveStep& step : layout.steps) {
            // Within a step the symbol is painted before the line, so where the two meet the line
            // lies on top. Either part may be absent, and each is tested on its own.
            if (step.symbol)
                pictureIgnoringFailures(ctx, step.symbol->picture, [&](const QImage& img) {
                    const PageSymbol& s = *step.symbol;
                    page.paintPictureAt(img, s.x, s.y, s.atX, s.atY);
                });
            if (step.line) {
                // The curve's colour is set for the line alone and put back at once, so the legend
                // frames and texts that follow do not inherit it.
                const QColor was = page.foreColor();
                page.setForeColor(colour);
                page.setDrawWidth(2);
                page.line(step.line->x1, step.line->y1, step.line->x2, step.line->y2);
                page.setForeColor(was);
            }
        }
    });
    return symbolFile;
}

// Sets both coordinates before printing, so the text does not depend on where the last print left
// the position. With lineEnd false the position stays on the line.
void printAt(ReportPage& page, double x, double y, const std::string& text, bool lineEnd) {
    page.setCurrentX(x);
    page.setCurrentY(y);
    page.print(text, lineEnd);
}

// A labelled box of the one-page report: outline, caption band, centred caption and three
// rows of a bold label followed by its value.
void captionedBox(ReportPage& page, const PageRect& box, const char* caption,
                  const std::array<std::pair<const char*, std::string>, 3>& rows) {
    page.box(box.left, box.top, box.right, box.bottom);
    page.box(box.left, box.top, box.right, box.top + 20);
    page.setFontBold(false);
    page.setFontSize(9);
    // The font is set before this line because textWidth measures in the font in force. With a box
    // from 100 to 300 and a caption 40 wide, the text starts at 100 + 100 - 20 = 180.
    printAt(page, (box.right - box.left) / 2 + box.left - page.textWidth(caption) / 2, box.top + 5, caption, true);
    // The height is set once only: each row moves down through the line end printed after its
    // value. The horizontal position does need setting again for every row.
    page.setCurrentY(box.top + 24);
    for (const auto& [label, value] : rows) {
        page.setCurrentX(box.left + 5);
        page.setFontBold(true);
        page.setFontSize(7);
        page.print(label, false);
        page.setFontBold(false);
        page.print(value, true);
    }
}

// A heading in the size in force, made smaller, half a point at a time, only where it would
// run past `room`: on A4 the square audiogram is wider and leaves the legend's caption column
// too narrow for "Audiogram Legends: " in the size the tables left.
void printFittedHeading(ReportPage& page, double x, double y, double room, const std::string& text) {
    // The reduced size stays in force after the call, so a caller has to set the size it wants for
    // its next text.
    if (page.textWidth(text) > room) fitFontSize(page, text, room, page.font().size);
    printAt(page, x, y, text, true);
}

// Every kind other than AirHTL gets a bone picture, so callers must pass only AirHTL or BoneHTL.
// Ear 0 is the right one. The result refers into the table passed in and must not outlive it.
const std::string& maskedSymbol(const host::SymbolPictures& p, int32_t ear, int16_t kind) {
    if (kind == audiogram::curve::AirHTL) return ear == 0 ? p.acMaskedRight : p.acMaskedLeft;
    return ear == 0 ? p.bcMaskedRight : p.bcMaskedLeft;
}

} // namespace

noahdata::SessionWindowData& windowData(ReportContext& context) {
    // Raises a runtime error instead of handing out a null reference, so callers can use the
    // result directly.
    if (!context.window) runtime::raise(runtime::err::ObjectNotSet);
    return *context.window;
}

graphics::WindowSeam& windowGraphs(ReportContext& context) {
    // One instance serves every context without graphs and lives until the program ends. Anything
    // written to it would therefore be seen by later callers in the same position.
    static graphics::WindowSeam unattached;
    return context.graphs ? *context.graphs : unattached;
}

// Expects printAUDIOOnePage to have set both frames and the client and evaluation texts in the
// context. The upper frame places the curves and their legend, the lower one the speech legend.
void PrnOnePageAudCurves(ReportPage& page) {
    logBlockCall("PrnOnePageAudCurves");
    if (page.failed()) return;
    try {
        host::PushBusyPointer();
        ReportContext& ctx = reportContext();
        const ReportGeometry& geo = ctx.geometry;
        const double L = geo.audGraph1Left, R = geo.audGraph1Right, T = geo.audGraph1Top, B = geo.audGraph1Bottom;
        const OnePageLegendGeometry g = onePageLegendGeometry(L, R, T, B, page.scaleWidth());
        page.box(g.x0, g.yTop, g.xRight, g.yBottom);
        for (int i = 1; i <= 6; ++i) page.line(g.x0, g.rowLine(i), g.xRight, g.rowLine(i));

        page.setFontBold(true);
        // The room is the width left of the first symbol column. The heading may come out smaller,
        // which is why the size is set to 8 again before the column titles.
        printFittedHeading(page, g.x0, g.titleY, g.col0 - g.x0, "Audiogram Legends: ");
        page.setFontSize(8);
        const char* titles[] = {" RIGHT", "  Mask", " LEFT", "  Mask"};
        // The four titles stand 50 units apart, at col0, col0 + 50, col0 + 100 and col0 + 150:
        // each ear's plain column followed by its masked one.
        for (int j = 0; j < 4; ++j) printAt(page, g.col0 + 50.0 * j, g.titleY, titles[j], true);
        page.setFontBold(false);
        for (int j = 0; j < 4; ++j) page.line(g.col0 + g.colW * j, g.yTop, g.col0 + g.colW * j, g.yTop + 6.0 * g.rowH);

        // The one-page symbols go to a copy: the shared table stays as the screen uses it.
        const host::SymbolPictures table =
            onePageSymbolPictures(host::symbolPictures, host::audiometerSettings.symbolStandard,
                                  host::picturesPath);
        graphics::WindowSeam& graphs = graphsOf(ctx);
        for (int32_t ear = 0; ear < 2; ++ear) {
            // Both ears share this frame, so the grid is drawn once, before the first curve. Drawn
            // again for the second ear, it would run over the curves of the first.
            if (ear == 0) PrnOnePageAudGridLines(page, L, R, T, B);
            const graphics::SymbolOverlapMap map = overlapMapOf(ctx, ear);
            for (int16_t i = 0; i < audiogram::curve::Count; ++i) {
                const std::string symbolFile = PrnAudCurve2_New(page, i, ear, L, R, T, B, table, map);
                if (page.failed()) return;
                page.setFontSize(8);
                page.setFontBold(false);
                page.setFontItalic(false);
                printAt(page, g.x0 + 4, g.captionY(i), graphs.curveBoxCaption(BoxSet::TAX, ear, i), false);
                // Draws the cell's outline whether or not there is a picture, so an empty path
                // leaves an empty box and the table keeps its shape. Colour and line width are
                // restored for the next row.
                auto cell = [&](bool masked, const std::string& picture) {
                    const PageRect c = g.cell(ear, i, masked);
                    const QColor was = page.foreColor();
                    const int16_t width = page.drawWidth();
                    page.setDrawWidth(2);
                    page.box(c.left, c.top, c.right, c.bottom);
                    pictureIgnoringFailures(ctx, picture, [&](const QImage& img) {
                        page.paintPicture(img, c.left + 4, c.top + 2, g.sw / 2.0, g.sh / 2.0, true);
                    });
                    page.setForeColor(was);
                    page.setDrawWidth(width);
                };
                cell(false, symbolFile);
                // Only these two kinds have masked pictures, and maskedSymbol relies on this test.
                // The other rows have no box in the masked column.
                if (i == audiogram::curve::AirHTL || i == audiogram::curve::BoneHTL) cell(true, maskedSymbol(table, ear, i));
            }
        }

        // The speech audiogram's legend under the lower frame.
        const auto speech = speechLegendLayout(geo.audGraph2Left, geo.audGraph2Right, geo.audGraph2Top,
                                               geo.audGraph2Bottom, page.scaleHeight());
        // With the values set by printAUDIOOnePage, a lower frame ending at 920 on a page 1000
        // high gives a box from 920 + 30 = 950 down to 1000 - 20 = 980.
        page.box(runtime::toInteger(geo.audGraph2Left), runtime::toInteger(geo.audGraph2Bottom + 30),
                 runtime::toInteger(geo.audGraph2Right), runtime::toInteger(page.scaleHeight() - 20));
        // The order has to match that of speechLegendLayout, since entry k is drawn in place k.
        // The pictures come from the shared table and not from the one-page copy made above.
        const std::array<std::tuple<const std::string*, QColor, const char*>, 4> entries{{
            {&host::symbolPictures.speechogramUnaided, QColor(0, 0, 0), " Unaided"},
            {&host::symbolPictures.speechogramRight, QColor(255, 0, 0), " RIGHT"},
            {&host::symbolPictures.speechogramLeft, QColor(0, 0, 255), " LEFT"},
            {&host::symbolPictures.speechogramBinaural, QColor(0, 0, 0), " BOTH"},
        }};
        for (int k = 0; k < 4; ++k) {
            const auto& [picture, colour, text] = entries[k];
            const SpeechLegendEntry& e = speech[k];
            const QColor was = page.foreColor();
            const int16_t width = page.drawWidth();
            page.setDrawWidth(2);
            page.box(e.cell.left, e.cell.top, e.cell.right, e.cell.bottom);
            pictureIgnoringFailures(ctx, *picture, [&](const QImage& img) {
                page.paintPicture(img, e.picture.left, e.picture.top, e.picture.right - e.picture.left,
                                  e.picture.bottom - e.picture.top, true);
            });
            page.setFontSize(8);
            // Set only after the frame and picture are done, so the colour applies to the text
            // alone.
            page.setForeColor(colour);
            printAt(page, e.textX, e.textY, text, true);
            page.setForeColor(was);
            page.setDrawWidth(width);
        }

        const ReportTexts& t = ctx.texts;
        captionedBox(page, g.clientBox(), "CLIENT",
                     {{{"No: ", t.reportClientNumber}, {"Name: ", t.reportClientName}, {"DOB: ", t.reportClientDOB}}});
        captionedBox(page, g.evaluationBox(), "EVALUATION",
                     {{{"Date: ", t.reportEvaluationDate},
                       {"Time: ", t.reportEvaluationTime},
                       {"Operator: ", t.reportOperator}}});
        host::PopPointer();
    } catch (...) {
        failBlock(page, "PrnOnePageAudCurves_Error: ", true);
    }
}

// Ear 0 goes into the audGraph1 frame and ear 1 into the audGraph2 frame, and the legend is placed
// from the second. Both frames must be in the context's geometry by now.
void PrnAudCurves(ReportPage& page) {
    logBlockCall("PrnAudCurves");
    if (page.failed()) return;
    try {
        host::PushBusyPointer();
        ReportContext& ctx = reportContext();
        const ReportGeometry& geo = ctx.geometry;
        const AudiogramsLegendGeometry g =
            audiogramsLegendGeometry(geo.audGraph2Right, geo.audGraph2Top, geo.audGraph2Bottom, page.scaleWidth());
        page.box(g.x0, g.yTop, g.xRight, g.yBottom);
        for (int i = 1; i <= 6; ++i) page.line(g.x0, g.rowLine(i), g.xRight, g.rowLine(i));
        page.setFontBold(true);
        const double titleY = g.yTop - 30.0;
        printAt(page, g.x0, titleY, "Legends: ", true);
        printAt(page, g.col0, titleY, " R", true);
        printAt(page, g.col0 + 50.0, titleY, " L", true);
        page.setFontBold(false);

        graphics::WindowSeam& graphs = graphsOf(ctx);
        for (int32_t ear = 0; ear < 2; ++ear) {
            const double FL = ear == 0 ? geo.audGraph1Left : geo.audGraph2Left;
            const double FR = ear == 0 ? geo.audGraph1Right : geo.audGraph2Right;
            const double FT = ear == 0 ? geo.audGraph1Top : geo.audGraph2Top;
            const double FB = ear == 0 ? geo.audGraph1Bottom : geo.audGraph2Bottom;
            // Each ear has its own frame here, so the grid is drawn in each pass, ahead of that
            // ear's curves.
            PrnAudGridLines(page, FL, FR, FT, FB);
            const graphics::SymbolOverlapMap map = overlapMapOf(ctx, ear);
            for (int16_t i = 0; i < audiogram::curve::Count; ++i) {
                const std::string symbolFile = PrnAudCurve2_New(page, i, ear, FL, FR, FT, FB, host::symbolPictures, map);
                if (page.failed()) return;
                const std::string caption = graphs.curveBoxCaption(BoxSet::TAX, ear, i);
                const QColor colour = graphics::toQColor(graphs.curveBoxColor(BoxSet::TAX, ear, i));
                page.setFontSize(8);
                page.setFontBold(false);
                page.setFontItalic(false);
                // Captions stand at ninths of the frame's height, raised by half a row. In a frame
                // from 100 to 1000 the first is at 100 + 900 * 1 / 9 = 200, less half of rowH.
                printAt(page, g.x0 + 8, FT + (FB - FT) * (i + 1) / 9 - g.rowH / 2.0, caption, false);

                const PageRect c = g.cell(ear, i);
                const QColor was = page.foreColor();
                const int16_t width = page.drawWidth();
                page.setDrawWidth(2);
                page.box(c.left, c.top, c.right, c.bottom);
                // The outline above keeps the previous colour, and only the swatch takes the
                // curve's. Both colour and width are put back before the picture is painted.
                page.setForeColor(colour);
                page.setDrawWidth(4);
                const PageRect s = g.swatch(ear, i);
                page.filledBox(s.left, s.top, s.right, s.bottom);
                page.setForeColor(was);
                page.setDrawWidth(width);
                const PageRect p = g.picture(ear, i);
                pictureIgnoringFailures(ctx, symbolFile, [&](const QImage& img) {
                    page.paintPicture(img, p.left, p.top, p.right - p.left, p.bottom - p.top, false);
                });
            }
        }
        host::PopPointer();
    } catch (...) {
        failBlock(page, "PrnAudCurves_Error: ", true);
    }
}

} // namespace zam::reports
