/*
 * Draws lines, symbols, curves and backgrounds with a QPainter, using a GraphTransform to turn
 * graph units into whole pixels. The audiogram, curve and speech functions all pass their lines
 * through paintLines, and symbols through paintPictureAnd. Symbol pictures come from a cache keyed
 * by path, which the caller supplies. Painter settings changed along the way are restored.
 */
#include "graphics/painting.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace zam::graphics {

QColor toQColor(OleColor c) {
    if (c & 0x80000000u) {
        // System colours: the window text and the others of the graphs are black on this system.
        return (c & 0xFF) == 5 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    }
    // Red is in the lowest byte and blue in the third: 0x2136CB becomes red 203, green 54, blue
    // 33.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

const QImage* PictureCache::get(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = images_.find(path); it != images_.end()) return &it->second;
    QImage img;
    // A failed load is not remembered, so the file is tried again at the next call.
    if (!img.load(QString::fromStdString(path))) return nullptr;
    auto [it, inserted] = images_.emplace(path, img.convertToFormat(QImage::Format_RGB32));
    return &it->second;
}

namespace {

QPen linePen(const GraphLine& l) {
    QPen pen(toQColor(l.color));
    pen.setWidth(l.width);
    pen.setCosmetic(true);
    // Qt measures dashes in pen widths, so dividing by the width gives one pixel on and one off:
    // at width 2, 0.5 * 2 = 1.
    if (l.dotted) pen.setDashPattern({1.0 / l.width, 1.0 / l.width});
    // Qt's default square cap would lengthen each dash by half the pen width at both ends and
    // close the one-pixel gaps.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

void paintLines(QPainter& p, const GraphTransform& t, const std::vector<GraphLine>& lines) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const GraphLine& l : lines) {
        p.setPen(linePen(l));
        p.drawLine(QPoint(t.ipx(l.x1), t.ipy(l.y1)), QPoint(t.ipx(l.x2), t.ipy(l.y2)));
    }
    p.restore();
}

// Combines the picture with what is already there by a bitwise AND: white picture pixels leave the
// background as it is, black ones turn it black. No mask is needed for the symbol's surroundings.
void paintPictureAnd(QPainter& p, const QImage& picture, PixelPoint topLeft) {
    const auto mode = p.compositionMode();
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(QPoint(topLeft.x, topLeft.y), picture);
    p.setCompositionMode(mode);
}

void paintAudiogramBackground(QPainter& p, const GraphTransform& t, int16_t W, OleColor fore, bool showGraphLines) {
    paintLines(p, t, audiogramBackgroundLines(W, fore, showGraphLines));
}

void paintCurve(QPainter& p, const GraphTransform& t, const CurveDrawing& curve, PictureCache& pictures) {
    // Each row draws its line to the next point, then its own symbol over it.
    for (size_t i = 0; i < curve.points.size(); ++i) {
        // There may be fewer segments than points, as the last point has no next one to lead to.
        if (i < curve.segments.size()) paintLines(p, t, {curve.segments[i]});
        const CurvePoint& pt = curve.points[i];
        if (pt.picture.empty()) continue;
        const QImage* pic = pictures.get(pt.picture);
        if (!pic) continue;
        // A symbol for which no position comes back is left out, while its line stays.
        if (const auto at = symbolTopLeft({t.ipx(pt.x), t.ipy(pt.y)}, pic->width(), pic->height(), pt.slot))
            paintPictureAnd(p, *pic, *at);
    }
}

void paintSpeechBackground(QPainter& p, const GraphTransform& t, OleColor fore, int16_t origin) {
    auto lines = speechBackgroundLines(fore);
    // The bottom edge on the last pixel row, so that it shows.
    const double onePixel = t.scaleHeight / t.height;
    // Relies on the bottom edge being the last line in the list. For a scale of 100 units from 0
    // over 200 pixels, one pixel is 0.5 units, so the line lies at 99.5 and falls on row 199,
    // where 100 would give row 200, outside the picture.
    lines.back().y1 = lines.back().y2 = t.scaleTop + t.scaleHeight - onePixel;
    paintLines(p, t, lines);
    p.save();
    QFont font = p.font();
    font.setPointSizeF(7);
    p.setFont(font);
    p.setPen(toQColor(kBlack));
    const QFontMetrics fm(font);
    // drawText expects the baseline, so the ascent is added to make the label's y its top.
    for (const SpeechLabel& l : speechLevelLabels(origin))
        p.drawText(QPoint(t.ipx(l.x), t.ipy(l.y) + fm.ascent()), QString::fromStdString(l.text));
    p.restore();
}

void paintSpeechCurve(QPainter& p, const GraphTransform& t, const SpeechDrawing& curve, const std::string& symbol,
                      PictureCache& pictures) {
    paintLines(p, t, curve.segments);
    // The symbol's picture is read only for a curve that has points.
    const QImage* pic = symbol.empty() || curve.points.empty() ? nullptr : pictures.get(symbol);
    if (!pic) return;
    // Symbols are centred on their points, with odd sizes rounded down: a picture 9 pixels wide
    // starts 4 pixels to the left.
    for (const auto& [x, y] : curve.points)
        paintPictureAnd(p, *pic, {t.ipx(x) - pic->width() / 2, t.ipy(y) - pic->height() / 2});
}

} // namespace zam::graphics
