#pragma once
#include "graphics/geometry.h"
#include "graphics/scales.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>

// A picture surface: an image of the graph's pixel size that the procedures draw into and a
// view shows, with the graph's user coordinate system, its colours, its pointer and the
// cross-hair marker, which is drawn over the picture by the view and never into it.
namespace zam::graphics {

class PictureSurface {
public:
    // `blank`, when of this size and filled with the back colour, is taken as the first picture
    // (its pixels shared until drawn on) in place of a new one filled.
    PictureSurface(int widthPx, int heightPx, GraphTransform transform, OleColor backColor = kGraphBackColor,
                   OleColor foreColor = kWindowTextColor, const QImage& blank = {});

    QImage& image() { return image_; }
    const QImage& image() const { return image_; }
    const GraphTransform& transform() const { return transform_; }
    // The scale width rounded to a whole number, as the lookups take it.
    int16_t scaleWidthW() const;
    double scaleWidth() const { return transform_.scaleWidth; }
    double scaleHeight() const { return transform_.scaleHeight; }
    double scaleLeft() const { return transform_.scaleLeft; }
    double scaleTop() const { return transform_.scaleTop; }
    OleColor backColor() const { return backColor_; }
    OleColor foreColor() const { return foreColor_; }

    // Fills the background colour; hides the marker.
    void clear();
    // As clear, with `picture` (of the surface's size, drawn on a cleared surface) in place of
    // the plain background colour; the picture's pixels are shared until drawn on.
    void clearTo(const QImage& picture);
    // Asks the view to repaint (it does so from its event loop).
    void refresh();
    std::function<void()> onRefresh;

    // The pointer the view shows over the graph: a cursor file, or none (the ordinary arrow).
    void setPointerFile(const std::string& path);
    void setPointerNone();
    const std::optional<std::string>& pointerFile() const { return pointerFile_; }
    std::function<void()> onPointerChanged;

    // The current drawing position (user units).
    double currentX = 0, currentY = 0;

    // The cross-hair marker over the picture (user units); a line that is not drawn is none.
    struct Marker {
        bool visible = false;
        std::optional<double> x;
        std::optional<double> level;
    };
    const Marker& marker() const { return marker_; }
    void showMarker(std::optional<double> x, std::optional<double> level);
    // The picture with the marker over it, as the view shows it.
    QImage composed() const;

private:
    QImage image_;
    GraphTransform transform_;
    OleColor backColor_, foreColor_;
    std::optional<std::string> pointerFile_;
    Marker marker_;
};

} // namespace zam::graphics
