#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

#include <array>
#include <cstdint>
#include <vector>

// The list control's pure drawing maths: the gradient generator, the check-box glyph maps, the
// border and corner regions, the row layout and the scroll-bar geometry. Nothing here draws;
// the widget paints with what these return, and tests check them without a window.
namespace zam::controls {

using OleColor = uint32_t;

// A 32-bit image as the control builds it: `pixels` holds width x height values, the bottom
// row first, each red * 65536 + green * 256 + blue.
struct GradientImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int32_t x, int32_t rowFromBottom) const { return pixels[size_t(rowFromBottom) * size_t(width) + size_t(x)]; }
    // The pixel at (x, y) counted from the top row, as it appears on the screen.
    uint32_t atTop(int32_t x, int32_t y) const { return at(x, height - 1 - y); }
    bool empty() const { return width < 1 || height < 1; }
};

// Fills `image` with a two-colour gradient; colours arrive with red in the low byte. Width or
// height below 1 leaves the image as it was.
void BuildGradient(int32_t width, int32_t height, OleColor colour1, OleColor colour2, float angle, bool middleOut,
                   GradientImage& image, bool circular);

// The image as the screen shows it (top row first), opaque RGB32.
QImage toQImage(const GradientImage& image);

// Red, green, blue of a plain colour value (red in the low byte).
inline int redOf(OleColor c) { return int(c & 0xFF); }
inline int greenOf(OleColor c) { return int((c >> 8) & 0xFF); }
inline int blueOf(OleColor c) { return int((c >> 16) & 0xFF); }
// The colour drawn for a value: its low three bytes (so -1 draws white).
inline QRgb rgbOf(OleColor c) { return qRgb(redOf(c), greenOf(c), blueOf(c)); }

// Check-box glyphs for a box whose top is `top`, in a control of width `width` and border
// `border`: the triangle as vertical lines (x, y, length), the check and the cross as pixels.
struct GlyphLine {
    int x, y, length;
};
std::vector<GlyphLine> TriangleMark(int width, int border, int top, bool rightToLeft);
std::vector<QPoint> CheckMark(int width, int border, int top, bool rightToLeft);
std::vector<QPoint> CrossMark(int width, int border, int top, bool rightToLeft);

// The rectangle region (x1, y1)-(x2, y2) (right and bottom edges excluded) with its corners cut
// by the four radii.
QRegion RoundedRegion(int x1, int y1, int x2, int y2, int topLeft, int topRight, int bottomLeft, int bottomRight);
// The trapezoid of one border side before it is placed (five points, the last equal to the first).
std::array<QPoint, 5> BorderSidePoints(int a, int b, int dx, int dy);
QRegion BorderSideRegion(int a, int b, int dx, int dy);
// Border side regions 0 top, 1 right, 2 bottom, 3 left, each at the origin of its bounding box.
std::array<QRegion, 4> BuildBorderRegions(int width, int height, int border);
// The region moved so that its bounding box starts at (x, y).
QRegion MoveRegionTo(const QRegion& region, int x, int y);
// The one-pixel ring covering columns x1 .. x2 - 1 and rows y1 .. y2 - 1.
QRegion FrameRing(int x1, int y1, int x2, int y2);

// Row layout from the row height and the appearance properties.
struct RowLayout {
    int32_t pitch = 0;
    int32_t visibleRows = 0;
    int32_t textLeft = 0;
    std::vector<int32_t> rowTops; // visibleRows entries
};
RowLayout LayoutRows(int32_t height, int32_t border, int32_t style, bool showItemImages, int32_t itemImageSize,
                     int32_t rowHeight);
// Top of the check box in a row whose top is `rowTop`.
int32_t CheckBoxTop(int32_t rowTop, int32_t rowHeight, bool showItemImages, int32_t itemImageSize);
// The border width the geometry uses: within 0 and half the smaller side.
int32_t EffectiveBorder(int32_t borderWidth, int32_t width, int32_t height);

// Scroll-bar geometry.
int32_t TrackLength(int32_t height, int32_t border);
// The thumb height for the list, -1 when it fits.
int32_t ThumbHeight(int32_t listCount, int32_t visibleRows, int32_t trackLength);
struct ThumbPosition {
    int32_t top = 0;
    int32_t centreMin = 0;
    int32_t centreMax = 0;
};
ThumbPosition ThumbTopForPosition(int32_t height, int32_t border, int32_t thumbHeight, int32_t listCount,
                                  int32_t visibleRows, int32_t topItem, int32_t bottomItem);
struct ScrollBarRects {
    QRect up, down, track; // inclusive edges: left, top, right, bottom as given
};
// Hit rectangles; QRect(QPoint(l, t), QPoint(r, b)) so that right() and bottom() are the edges.
ScrollBarRects LayoutScrollBar(int32_t width, int32_t height, int32_t border, bool rightToLeft);
// The column the bar is drawn in.
int32_t ScrollBarDrawX(int32_t width, int32_t border, bool rightToLeft);

} // namespace zam::controls
