/*
 * Computes the list control's shapes and measures from plain numbers, with no painting and no
 * state kept between calls. BuildGradient fills a pixel buffer through a circular or a linear
 * routine, and toQImage turns that buffer into a Qt image, flipping it because its rows are stored
 * bottom line first. Other functions give the pixels of the marks and the regions for rounded
 * corners and borders. The layout functions share one set of measures: a border B, arrow buttons
 * 15 pixels high and the track between them, so a change to one of these sizes has to be made in
 * each of them.
 */
#include "controls/geometry.h"

#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zam::controls {
namespace {

// In the default rounding mode halves go to the even number: 28.5 gives 28 and 173.5 gives 174.
int32_t nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

struct Rgb {
    int r, g, b;
};
Rgb split(OleColor c) { return {redOf(c), greenOf(c), blueOf(c)}; }
// Puts red in the high byte, which is the layout of QRgb without its alpha. Each channel must be 0
// to 255, or it spills into its neighbour.
uint32_t pack(Rgb c) { return uint32_t(c.r) * 65536u + uint32_t(c.g) * 256u + uint32_t(c.b); }
// c1 + (c2 - c1) * i \ n per channel, truncated toward zero.
uint32_t step(Rgb a, Rgb b, int i, int n) {
    return pack({a.r + (b.r - a.r) * i / n, a.g + (b.g - a.g) * i / n, a.b + (b.b - a.b) * i / n});
}
// Halves each channel before adding, so two odd values lose one: 255 and 255 give 254. Used where
// a ramp has a single entry and step would divide by zero.
uint32_t mid(Rgb a, Rgb b) { return pack({a.r / 2 + b.r / 2, a.g / 2 + b.g / 2, a.b / 2 + b.b / 2}); }

void circular(int32_t w, int32_t h, Rgb c1, Rgb c2, std::vector<uint32_t>& px) {
    // Half the diagonal, the distance from the centre to a corner: 3 by 4 gives 5 / 2 = 2. Colour
    // 1 sits at the centre, entry 0, and colour 2 at entry R.
    const int32_t R = nearest(std::sqrt(double(w) * w + double(h) * h)) / 2;
    std::vector<uint32_t> table(size_t(R) + 1);
    if (R == 0) table[0] = mid(c1, c2);
    else
        for (int i = 0; i <= R; ++i) table[size_t(i)] = step(c1, c2, i, R);
    // Only one quarter is computed, with the middle row and column of odd sizes included; the
    // loops below mirror it.
    const int32_t rows = (h + 1) / 2, cols = (w + 1) / 2;
    for (int32_t k = 0; k < rows; ++k) {
        const int32_t row = rows - 1 - k;
        int64_t d = k;
        uint32_t* line = &px[size_t(row) * size_t(w)];
        for (int32_t c = 0; c < cols; ++c) {
            // In narrow areas the distance can pass the table's end: the corners take its last entry.
            line[w / 2 + c] = table[size_t(std::min<int64_t>(d, R))];
            // Steps the distance along the row without a square root. For k = 1 the entries used
            // are 1, 2, 3, 3, against true distances of 1, 1.41, 2.24 and 3.16.
            if (int64_t(k) * k + int64_t(c) * c >= d * d - d) ++d;
        }
        for (int32_t x = 0; x < w / 2; ++x) line[x] = line[w - 1 - x];
    }
    for (int32_t k = 0; k < h / 2; ++k)
        std::copy_n(&px[size_t(k) * size_t(w)], size_t(w), &px[size_t(h - 1 - k) * size_t(w)]);
}

void linear(int32_t w, int32_t h, Rgb c1, Rgb c2, float angle, bool middleOut, std::vector<uint32_t>& px) {
    // For whole angles from 0 to 360 this swap and the one for q 2 and 3 cancel out, so a
    // middle-out gradient keeps colour 1 at both ends whatever its direction.
    if (middleOut && angle >= 91 && angle <= 270) std::swap(c1, c2);
    // Turns the angle into a quadrant q and a rest t: 45 gives q 0, t 45, and 180 gives -90, then
    // 270, so q 3, t 0. The remainder of a negative number is negative, hence the correction
    // below.
    int32_t a = nearest(90.0 - double(angle)) % 360;
    if (a < 0) a += 360;
    const int32_t q = a / 90, t = a % 90;
    const float ratio = (q % 2 == 0) ? float(w) / float(h) : float(h) / float(w);
    const float A = std::atan(ratio) * 57.29578f;
    const float n = (90.0f - std::fabs(float(t) - A)) * 0.017453292f;
    // The extent of the area along the gradient's direction. A 100 by 100 area at t 45 gives 141,
    // and with t 0 it is just the height (q even) or the width (q odd).
    int32_t L = nearest(std::sqrt(double(w) * w + double(h) * h) * std::sin(n));
    if (L < 1) L = 1;
    if (q == 2 || q == 3) std::swap(c1, c2);
    std::vector<uint32_t> ramp(static_cast<size_t>(L)), line(static_cast<size_t>(L));
    if (L == 1) ramp[0] = mid(c1, c2);
    else
        for (int i = 0; i < L; ++i) ramp[size_t(i)] = step(c1, c2, i, L - 1);
    if (!middleOut) line = ramp;
    else {
        size_t j = 0;
        // Even entries go up and odd ones come back down: for L = 5 the order is 0, 2, 4, 3, 1.
        // Colour 2 lands in the middle and each ramp entry is used once.
        for (int i = 0; i < L; i += 2) line[j++] = ramp[size_t(i)];
        for (int i = (L - 1) % 2 == 1 ? L - 1 : L - 2; i >= 1; i -= 2) line[j++] = ramp[size_t(i)];
    }
    const float tr = float(t) * 0.017453292f;
    const float wa = (q % 2 == 0) ? tr : 1.5707964f - tr;
    // Weights in thousandths, so a pixel's place on the line is (c * r + s * x) / 1000 in whole
    // numbers. At 45 degrees both are 707, and x = 10, r = 10 gives entry 14.
    const int32_t s = nearest(std::sin(wa) * 1000.0f), c = nearest(std::cos(wa) * 1000.0f);
    // Rounding of the weights can land one step past the line's end.
    const auto at = [&](int64_t acc) { return line[size_t(std::clamp<int64_t>(acc / 1000, 0, L - 1))]; };
    const uint32_t* firstRow = nullptr;
    for (int32_t r = 0; r < h; ++r) {
        // Odd quadrants walk the stored rows from the other end, which mirrors the gradient
        // vertically.
        const int32_t row = (q % 2 == 0) ? r : h - 1 - r;
        uint32_t* out = &px[size_t(row) * size_t(w)];
        int64_t acc = int64_t(c) * r;
        if (s == 0) {
            // Along a row the colour stays (a vertical gradient).
            std::fill_n(out, size_t(w), at(acc));
        } else if (c == 0 && firstRow) {
            // Every row as the first (a horizontal gradient).
            std::copy_n(firstRow, size_t(w), out);
        } else {
            for (int32_t x = 0; x < w; ++x, acc += s) out[x] = at(acc);
            firstRow = out;
        }
    }
}

} // namespace

void BuildGradient(int32_t width, int32_t height, OleColor colour1, OleColor colour2, float angle, bool middleOut,
                   GradientImage& image, bool isCircular) {
    // A size without pixels leaves the caller's image as it was, old content included.
    if (width < 1 || height < 1) return;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    if (isCircular) circular(width, height, split(colour1), split(colour2), image.pixels);
    else linear(width, height, split(colour1), split(colour2), angle, middleOut, image.pixels);
}

QImage toQImage(const GradientImage& image) {
    if (image.empty()) return {};
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < image.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Line y comes from stored row height - 1 - y, and the alpha byte is set to opaque on the
        // way.
        const uint32_t* src = &image.pixels[size_t(image.height - 1 - y) * size_t(image.width)];
        for (int32_t x = 0; x < image.width; ++x) line[x] = 0xFF000000u | src[x];
    }
    return out;
}

std::vector<GlyphLine> TriangleMark(int width, int border, int top, bool rightToLeft) {
    std::vector<GlyphLine> lines;
    // Six lines of length 10, 8, 6, 4, 2 and 0, each one pixel lower and one further along. With
    // border 1 and top 20 they run from x 10, y 22 to x 15, y 27.
    int x = rightToLeft ? width - border - 9 : border + 9;
    const int dir = rightToLeft ? -1 : 1;
    int y = top + 2, length = 10;
    for (int i = 0; i < 6; ++i) {
        lines.push_back({x, y, length});
        x += dir;
        y += 1;
        length -= 2;
    }
    return lines;
}

namespace {
struct Span {
    int row, from, to;
};
// Spans include both ends, and their columns count from x0.
std::vector<QPoint> pixels(const std::vector<Span>& spans, int x0, int top) {
    std::vector<QPoint> out;
    for (const Span& s : spans)
        for (int c = s.from; c <= s.to; ++c) out.emplace_back(x0 + c, top + s.row);
    return out;
}
} // namespace

std::vector<QPoint> CheckMark(int width, int border, int top, bool rightToLeft) {
    static const std::vector<Span> spans{{3, 9, 12}, {4, 8, 11}, {5, 7, 10}, {6, 1, 2}, {6, 6, 9}, {7, 1, 3},
                                         {7, 5, 8},  {8, 1, 7},  {9, 2, 6},  {10, 3, 5}, {11, 4, 4}};
    // Right to left moves the mark without mirroring it: at width 100 and border 1 its columns run
    // from 84 to 95 instead of 7 to 18.
    return pixels(spans, rightToLeft ? width - border - 16 : border + 5, top);
}

std::vector<QPoint> CrossMark(int width, int border, int top, bool rightToLeft) {
    static const std::vector<Span> spans{{4, 1, 2}, {4, 6, 7}, {5, 1, 3}, {5, 5, 7}, {6, 2, 6},  {7, 3, 5},
                                         {8, 2, 6}, {9, 1, 3}, {9, 5, 7}, {10, 1, 2}, {10, 6, 7}};
    return pixels(spans, rightToLeft ? width - border - 14 : border + 7, top);
}

namespace {
// The right and bottom edges are exclusive, and an inverted or empty box gives an empty region.
QRegion rectRegion(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return {};
    return QRegion(x1, y1, x2 - x1, y2 - y1);
}
QRegion ellipseRegion(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return {};
    return QRegion(x1, y1, x2 - x1, y2 - y1, QRegion::Ellipse);
}
// Removes the part of the corner square that lies outside the ellipse.
void cutCorner(QRegion& target, const QRegion& square, const QRegion& ellipse) { target -= square - ellipse; }
} // namespace

QRegion RoundedRegion(int x1, int y1, int x2, int y2, int tl, int tr, int bl, int br) {
    // Each corner has its own radius, and one of 0 or less stays square. The ellipses on the right
    // and bottom are placed one pixel further out: x2 = 100 with radius 10 gives a box from 81 to
    // 101.
    QRegion r = rectRegion(x1, y1, x2, y2);
    if (tl > 0) cutCorner(r, rectRegion(x1, y1, x1 + tl, y1 + tl), ellipseRegion(x1, y1, x1 + 2 * tl, y1 + 2 * tl));
    if (tr > 0)
        cutCorner(r, rectRegion(x2 - tr, y1, x2, y1 + tr), ellipseRegion(x2 + 1 - 2 * tr, y1, x2 + 1, y1 + 2 * tr));
    if (bl > 0)
        cutCorner(r, rectRegion(x1, y2 - bl, x1 + bl, y2), ellipseRegion(x1, y2 + 1 - 2 * bl, x1 + 2 * bl, y2 + 1));
    if (br > 0)
        cutCorner(r, rectRegion(x2 - br, y2 - br, x2, y2),
                  ellipseRegion(x2 + 1 - 2 * br, y2 + 1 - 2 * br, x2 + 1, y2 + 1));
    return r;
}

std::array<QPoint, 5> BorderSidePoints(int a, int b, int dx, int dy) {
    std::array<QPoint, 5> p{};
    const bool mitred = dx + dy == 2 || dx + dy == -2;
    if (a > b) {
        // Keeps the two slanted ends from crossing on a short side: a = 5, b = 3 makes b 2.
        if (mitred && a < 2 * b) b = a / 2;
        // With a = 100, b = 3 and both directions 1, the points are (0,0), (3,3), (97,3), (100,0);
        // with both -1 the long edge is at the bottom, from -1 to 101.
        if (dx < 0) {
            p[0].setX(b - 1);
            p[1].setX(-1);
        } else if (dx > 0) p[1].setX(b);
        p[1].setY(b);
        p[2].setX((dy < 0 ? a + 1 : a) - (dy > 0 ? b : 0));
        p[2].setY(b);
        p[3].setX((dy < 0 ? a + 1 : a) - (dy < 0 ? b : 0));
    } else {
        if (mitred && b < 2 * a) a = b / 2;
        if (dx < 0) {
            p[0].setY(a - 1);
            p[3].setY(-1);
        } else if (dx > 0) {
            p[3].setY(a - 1);
            p[0].setY(-1);
        }
        p[1].setY(dy < 0 ? b - a : b);
        p[2].setX(a);
        p[2].setY(dy > 0 ? b - a : b);
        p[3].setX(a);
    }
    p[4] = p[0];
    return p;
}

QRegion BorderSideRegion(int a, int b, int dx, int dy) {
    const auto p = BorderSidePoints(a, b, dx, dy);
    QPolygon poly;
    for (const QPoint& q : p) poly << q;
    return QRegion(poly, Qt::WindingFill);
}

std::array<QRegion, 4> BuildBorderRegions(int w, int h, int b) {
    // The order is top, right, bottom, left. Each region has its own local origin and still has to
    // be moved into place.
    return {BorderSideRegion(w, b, 1, 1), BorderSideRegion(b, h, -1, -1), BorderSideRegion(w, b, -1, -1),
            BorderSideRegion(b, h, 1, 1)};
}

QRegion MoveRegionTo(const QRegion& region, int x, int y) {
    // Measures from the bounding box, so a region that starts at -1 also lands with its top left
    // corner at x, y.
    const QRect box = region.boundingRect();
    return region.translated(x - box.left(), y - box.top());
}

QRegion FrameRing(int x1, int y1, int x2, int y2) {
    // A ring one pixel wide; a box up to two pixels wide or high has no inside and is filled
    // whole.
    return rectRegion(x1, y1, x2, y2).xored(rectRegion(x1 + 1, y1 + 1, x2 - 1, y2 - 1));
}

RowLayout LayoutRows(int32_t height, int32_t B, int32_t style, bool showImages, int32_t imageSize, int32_t rowHeight) {
    RowLayout out;
    // Five pixels are kept free above and below the rows. Height 200, B 1 and a pitch of 13 leave
    // 188, so 14 rows with tops from 6 to 175.
    const int32_t available = height - 10 - 2 * B;
    if (style == 1) {
        if (showImages && rowHeight < imageSize) out.pitch = imageSize + 2;
        else out.pitch = rowHeight >= 13 ? rowHeight + 2 : 15;
    } else {
        out.pitch = (showImages && rowHeight < imageSize) ? imageSize : rowHeight;
    }
    // Tests the pitch before dividing by it; a control that is too low gets no rows.
    out.visibleRows = (out.pitch > 0 && available > 0) ? available / out.pitch : 0;
    out.textLeft = B + (style == 1 ? 23 : 3);
    if (showImages) out.textLeft += (imageSize != 0 ? imageSize : rowHeight) + 1;
    out.rowTops.resize(size_t(out.visibleRows));
    for (int32_t i = 0; i < out.visibleRows; ++i) out.rowTops[size_t(i)] = B + 5 + i * out.pitch;
    return out;
}

int32_t CheckBoxTop(int32_t R, int32_t rowHeight, bool showImages, int32_t imageSize) {
    // An image taller than the row sets the pitch, so the box moves down by a quarter of it: R 6
    // and size 32 give 14.
    if (showImages && rowHeight < imageSize) return R + imageSize / 4;
    if (!showImages && rowHeight <= 13) return R;
    // The whole sum is rounded, halves to even: R + 1.5 gives R + 2 for an even R, R + 1 for an odd one.
    return nearest(R + (rowHeight - 13) / 2.0);
}

int32_t EffectiveBorder(int32_t borderWidth, int32_t width, int32_t height) {
    // The inner max keeps the upper limit at 0 or more, as std::clamp requires. Width 10 in a 12
    // by 200 area becomes 6.
    return std::clamp(borderWidth, 0, std::max(0, std::min(width, height) / 2));
}

// The 30 is the two arrow buttons; height 200 and border 1 give 168, the height of the track in
// LayoutScrollBar.
int32_t TrackLength(int32_t height, int32_t border) { return height - 30 - 2 * border; }

int32_t ThumbHeight(int32_t listCount, int32_t visibleRows, int32_t trackLength) {
    // -1 means that everything fits and no thumb is needed; it also keeps an empty list away from
    // the division.
    if (listCount <= visibleRows) return -1;
    const float share = float(visibleRows) / float(listCount);
    int32_t h = static_cast<int32_t>(std::floor(share * float(trackLength)));
    if (h < 9) h = 9;
    else if (h % 2 == 0) h -= 1;
    return h;
}

ThumbPosition ThumbTopForPosition(int32_t H, int32_t B, int32_t t, int32_t listCount, int32_t visibleRows,
                                  int32_t topItem, int32_t bottomItem) {
    ThumbPosition p;
    p.centreMin = nearest(B + 15 + t / 2.0 + 1);
    p.centreMax = nearest(H - B - 15 - t / 2.0 + 1);
    // Both ends are set directly so that rounding leaves no gap there. Between them, H 200, B 1, t
    // 23, 100 items, 14 visible and top item 10 give centres 28 to 174 and a top of 33.
    if (topItem == 0) p.top = B + 15;
    else if (bottomItem == listCount - 1) p.top = std::max(H - B - t - 15, B + 15);
    else {
        const int32_t span = listCount - visibleRows;
        const float r = span > 0 ? float(p.centreMax - p.centreMin) / float(span) : 0.0f;
        const float pos = r * float(topItem);
        p.top = nearest(double(pos) + p.centreMin - t / 2.0);
    }
    return p;
}

ScrollBarRects LayoutScrollBar(int32_t W, int32_t H, int32_t B, bool rtl) {
    // QRect takes both corner points as inside, so + 14 makes a width of 15.
    const int32_t x0 = rtl ? B : W - B - 16, x1 = x0 + 14;
    return {QRect(QPoint(x0, B), QPoint(x1, B + 14)), QRect(QPoint(x0, H - B - 15), QPoint(x1, H - B - 1)),
            QRect(QPoint(x0, B + 15), QPoint(x1, H - B - 16))};
}

// Left to right, this is one pixel right of the x0 in LayoutScrollBar (184 against 183 for W 200,
// B 1), so the two are not interchangeable.
int32_t ScrollBarDrawX(int32_t W, int32_t B, bool rtl) { return rtl ? B : W - B - 15; }

} // namespace zam::controls
