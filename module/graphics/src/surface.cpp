/*
 * Holds the picture of a graph together with its unit transform, pointer file and marker. Drawing
 * code changes the stored image, and composed gives a view of it with the marker lines added.
 * Changes of the image wait for refresh, whereas showMarker and the pointer setters notify their
 * callbacks at once. Both callbacks are optional.
 */
#include "graphics/surface.h"

#include "graphics/painting.h"
#include "runtime/numbers.h"

#include <QPainter>

namespace zam::graphics {

PictureSurface::PictureSurface(int widthPx, int heightPx, GraphTransform transform, OleColor backColor,
                               OleColor foreColor, const QImage& blank)
    : transform_(transform), backColor_(backColor), foreColor_(foreColor) {
    transform_.width = widthPx;
    transform_.height = heightPx;
    // A prepared background is taken over only if it fits in size and format; otherwise the image
    // is made new and filled. QImage shares its data until one side is written to, so drawing here
    // does not alter the blank.
    if (blank.size() == QSize(widthPx, heightPx) && blank.format() == QImage::Format_RGB32) {
        image_ = blank;
        return;
    }
    image_ = QImage(widthPx, heightPx, QImage::Format_RGB32);
    image_.fill(toQColor(backColor_));
}

int16_t PictureSurface::scaleWidthW() const { return runtime::toInteger(transform_.scaleWidth); }

void PictureSurface::clear() {
    image_.fill(toQColor(backColor_));
    marker_.visible = false;
}

void PictureSurface::clearTo(const QImage& picture) {
    // Replaces the whole image, including its size, while the transform stays, so the picture
    // should have this surface's dimensions.
    image_ = picture;
    marker_.visible = false;
}

void PictureSurface::refresh() {
    if (onRefresh) onRefresh();
}

void PictureSurface::setPointerFile(const std::string& path) {
    pointerFile_ = path;
    if (onPointerChanged) onPointerChanged();
}

void PictureSurface::setPointerNone() {
    pointerFile_.reset();
    if (onPointerChanged) onPointerChanged();
}

// A missing x or level leaves out that dotted line, but the axis, the 0 dB line and the ticks are
// still drawn.
void PictureSurface::showMarker(std::optional<double> x, std::optional<double> level) {
    marker_ = {true, x, level};
    refresh();
}

QImage PictureSurface::composed() const {
    if (!marker_.visible) return image_;
    // Works on a copy, so the marker never gets into the stored image and can move without the
    // curves being redrawn.
    QImage out = image_;
    QPainter p(&out);
    const GraphTransform& t = transform_;
    std::vector<GraphLine> lines;
    // Dotted black lines of the frequency and the level under the pointer, then the level
    // axis, the 0 dB line and the ticks over them.
    if (marker_.x) lines.push_back({*marker_.x, t.scaleTop, *marker_.x, t.scaleTop + t.scaleHeight, kBlack, 1, true});
    if (marker_.level)
        lines.push_back({t.scaleLeft, *marker_.level, t.scaleLeft + t.scaleWidth, *marker_.level, kBlack, 1, true});
    lines.push_back({t.scaleLeft, t.scaleTop, t.scaleLeft, t.scaleTop + t.scaleHeight, foreColor_, 1, false});
    lines.push_back({t.scaleLeft, 0, t.scaleLeft + t.scaleWidth, 0, foreColor_, 1, false});
    // Eight ticks, each a hundredth of the scale's width long.
    for (int L = -20; L <= 120; L += 20) lines.push_back({0, double(L), t.scaleWidth / 100, double(L), kBlack, 1, false});
    paintLines(p, t, lines);
    return out;
}

} // namespace zam::graphics
