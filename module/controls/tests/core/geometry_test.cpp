/*
 * Checks the controls' drawing geometry against fixed numbers: gradients, glyph points, border and
 * rounded regions, row layout and scroll bar. The gradient tests mostly use tiny images and grey
 * ramps, so that a whole row or column can be compared as a short list. The helpers read an image
 * from the top, as it is seen. No test shares state with another.
 */
#include "controls/geometry.h"

#include <gtest/gtest.h>

#include <set>

using namespace zam::controls;

namespace {

// Grey levels: the same value in each channel, so a pixel reads as one number.
OleColor grey(int v) { return OleColor(v) | OleColor(v) << 8 | OleColor(v) << 16; }
// Reads the lowest byte alone, which is enough only for greys, where the three channels are equal.
int level(uint32_t pixel) { return int(pixel & 0xFF); }

std::vector<int> rowFromTop(const GradientImage& g, int y) {
    std::vector<int> out;
    for (int x = 0; x < g.width; ++x) out.push_back(level(g.atTop(x, y)));
    return out;
}
std::vector<int> columnFromTop(const GradientImage& g, int x) {
    std::vector<int> out;
    for (int y = 0; y < g.height; ++y) out.push_back(level(g.atTop(x, y)));
    return out;
}

} // namespace

TEST(Gradient, LinearAnglesAndMiddleOut) {
    struct Case {
        float angle;
        bool middleOut;
        bool byColumn; // the values run down each column (else along each row)
        std::vector<int> expected;
    };
    // Five steps from 0 to 100 lie 25 apart. At 90 degrees the first colour is at the bottom.
    // Middle-out takes the ramp entries in the order 0, 2, 4, 3, 1, which read from the bottom
    // gives 0, 50, 100, 75, 25.
    const Case cases[] = {
        {90, false, true, {100, 75, 50, 25, 0}},
        {90, true, true, {25, 75, 100, 50, 0}},
        {180, true, false, {0, 50, 100, 75, 25}},
        {0, false, false, {0, 25, 50, 75, 100}},
        {180, false, false, {100, 75, 50, 25, 0}},
    };
    for (const Case& c : cases) {
        GradientImage g;
        BuildGradient(5, 5, grey(0), grey(100), c.angle, c.middleOut, g, false);
        // Each of the five lines must match, which also proves that the colour does not change
        // across the gradient's direction.
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(c.byColumn ? columnFromTop(g, k) : rowFromTop(g, k), c.expected)
                << "angle " << c.angle << " middleOut " << c.middleOut << " line " << k;
    }
}

TEST(Gradient, SinglePixelHoldsTheMidColourAndFullTurnsAreEqual) {
    GradientImage one;
    BuildGradient(1, 1, grey(10), grey(101), 45, false, one, false);
    // Half of 10 and half of 101, the latter cut to 50, make 55.
    EXPECT_EQ(level(one.pixels[0]), 5 + 50);

    // The unequal sides and the red and blue ends would show a swapped axis or a reversed order.
    GradientImage a, b;
    BuildGradient(7, 4, 0x0000FF, 0xFF0000, 0, true, a, false);
    BuildGradient(7, 4, 0x0000FF, 0xFF0000, 360, true, b, false);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(Gradient, MiddleOutLineUsesEveryRampEntryOnce) {
    // A 1-pixel-wide vertical gradient of height L has L steps: the colour line read from the
    // bottom is the ramp reordered.
    struct Case {
        int length;
        std::vector<int> rampOrder;
    };
    for (const Case& c : {Case{4, {0, 2, 3, 1}}, Case{5, {0, 2, 4, 3, 1}}}) {
        // Makes each ramp step exactly 30, so no rounding enters: length 4 has the ramp 0, 30, 60,
        // 90 and must read 0, 60, 90, 30 from the bottom.
        const int top = (c.length - 1) * 30;
        GradientImage g;
        BuildGradient(1, c.length, grey(0), grey(top), 90, true, g, false);
        for (int r = 0; r < c.length; ++r)
            EXPECT_EQ(level(g.at(0, r)), c.rampOrder[size_t(r)] * 30) << "L " << c.length << " row " << r;
    }
}

TEST(Gradient, Circular) {
    GradientImage small;
    BuildGradient(3, 3, grey(0), grey(100), 0, false, small, true);
    EXPECT_EQ(level(small.atTop(1, 1)), 0); // the centre is colour 1; R = 2
    EXPECT_EQ(level(small.atTop(0, 0)), 100);

    GradientImage g;
    BuildGradient(5, 5, grey(0), grey(100), 0, false, g, true);
    // The level depends on the distance from the centre: 33 at one pixel, 66 at two and already at
    // the diagonal neighbour (about 1.41), and 100 from about 2.24 on. A distance between two
    // steps thus takes the farther one.
    const std::vector<std::vector<int>> rows{{100, 100, 66, 100, 100},
                                             {100, 66, 33, 66, 100},
                                             {66, 33, 0, 33, 66},
                                             {100, 66, 33, 66, 100},
                                             {100, 100, 66, 100, 100}};
    for (int y = 0; y < 5; ++y) EXPECT_EQ(rowFromTop(g, y), rows[size_t(y)]) << "row " << y;

    // A narrow area: the distance passes the table's end in the corners, which take its last entry.
    GradientImage narrow;
    BuildGradient(3, 9, grey(0), grey(100), 0, false, narrow, true);
    EXPECT_EQ(level(narrow.atTop(0, 0)), 100);
    EXPECT_EQ(level(narrow.atTop(2, 8)), 100);
    EXPECT_EQ(level(narrow.atTop(1, 4)), 0);
}

TEST(Gradient, EmptySizeLeavesTheImage) {
    GradientImage g;
    BuildGradient(4, 4, 0, 0xFFFFFF, 90, false, g, false);
    // A copy to compare with. The later calls use 0xFF for both colours, so a repaint would show;
    // one is linear with zero width, the other circular with negative height.
    const auto before = g.pixels;
    BuildGradient(0, 4, 0xFF, 0xFF, 90, false, g, false);
    BuildGradient(4, -1, 0xFF, 0xFF, 90, false, g, true);
    EXPECT_EQ(g.pixels, before);
    EXPECT_EQ(g.width, 4);
}

TEST(Gradient, ChannelsAreSplitAndPackedAsRedGreenBlue) {
    GradientImage g;
    BuildGradient(2, 1, 0x0000FF /* red */, 0x0000FF, 0, false, g, false);
    // The input colour has red in its lowest byte, the stored pixel in its third, so the order
    // turns round on the way.
    EXPECT_EQ(g.pixels[0], 0xFF0000u); // red * 65536
    const QImage shown = toQImage(g);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(Glyphs, CheckAndCrossInBothDirections) {
    const int W = 200, B = 1, Y = 20;
    const auto ltr = CheckMark(W, B, Y, false);
    const auto rtl = CheckMark(W, B, Y, true);
    ASSERT_EQ(ltr.size(), rtl.size());
    EXPECT_EQ(ltr.size(), 4u + 4 + 4 + 2 + 4 + 3 + 4 + 7 + 5 + 3 + 1);
    // The same shape, not mirrored: shifted from x0 = B + 5 to x0 = W - B - 16.
    for (size_t i = 0; i < ltr.size(); ++i) {
        // With these sizes the start moves from 6 to 183, a shift of 177 for each point, while y
        // stays.
        EXPECT_EQ(rtl[i].x() - ltr[i].x(), (W - B - 16) - (B + 5));
        EXPECT_EQ(rtl[i].y(), ltr[i].y());
    }
    EXPECT_EQ(ltr.front(), QPoint(B + 5 + 9, Y + 3));
    EXPECT_EQ(ltr.back(), QPoint(B + 5 + 4, Y + 11));

    const auto cross = CrossMark(W, B, Y, false);
    // Taken relative to the glyph's own origin, B + 7 across and Y down, so that the symmetry can
    // be tested in small numbers; the set makes the lookup of a mirrored point simple.
    const std::set<std::pair<int, int>> got = [&] {
        std::set<std::pair<int, int>> s;
        for (auto p : cross) s.insert({p.x() - (B + 7), p.y() - Y});
        return s;
    }();
    // Symmetric about column 4 and row 7.
    for (auto [c, r] : got) EXPECT_TRUE(got.count({8 - c, r}) && got.count({c, 14 - r})) << c << "," << r;
    // Right to left the origin is 200 - 1 - 14 = 185, and the first point lies one column further,
    // at 186.
    EXPECT_EQ(CrossMark(W, B, Y, true).front().x(), W - B - 14 + 1);

    const auto tri = TriangleMark(W, B, Y, false);
    // Must stop the test on failure, as entries up to index 5 are read below.
    ASSERT_EQ(tri.size(), 6u);
    EXPECT_EQ(tri[0].x, B + 9);
    EXPECT_EQ(tri[5].length, 0);
    EXPECT_EQ(TriangleMark(W, B, Y, true)[1].x, W - B - 9 - 1);
}

TEST(Regions, BorderSidesMeetInMitredCorners) {
    const int W = 100, H = 60, B = 8;
    using P = std::array<QPoint, 5>;
    // The fifth point repeats the first and closes the outline. This is the top side: 0 to 100
    // wide at y = 0, narrowing to 8 to 92 at y = 8.
    EXPECT_EQ(BorderSidePoints(W, B, 1, 1), (P{QPoint(0, 0), QPoint(B, B), QPoint(W - B, B), QPoint(W, 0), QPoint(0, 0)}));
    // The negative signs turn the slope round for the bottom side, which widens downwards from 7
    // to 93 up to -1 to 101.
    EXPECT_EQ(BorderSidePoints(W, B, -1, -1),
              (P{QPoint(B - 1, 0), QPoint(-1, B), QPoint(W + 1, B), QPoint(W + 1 - B, 0), QPoint(B - 1, 0)}));
    // The same function makes the upright sides when the border is given as the width: here the
    // right one, longest at x = 8, and below it the left one, longest at x = 0.
    EXPECT_EQ(BorderSidePoints(B, H, -1, -1),
              (P{QPoint(0, B - 1), QPoint(0, H - B), QPoint(B, H), QPoint(B, -1), QPoint(0, B - 1)}));
    EXPECT_EQ(BorderSidePoints(B, H, 1, 1),
              (P{QPoint(0, -1), QPoint(0, H), QPoint(B, H - B), QPoint(B, B - 1), QPoint(0, -1)}));
    // Placed where they are drawn, the top and left sides share no pixel.
    const auto regions = BuildBorderRegions(W, H, B);
    const QRegion top = MoveRegionTo(regions[0], 0, 0), left = MoveRegionTo(regions[3], 0, 0);
    EXPECT_TRUE(top.contains(QPoint(W / 2, 1)));
    EXPECT_FALSE(top.contains(QPoint(W / 2, B + 1)));
    EXPECT_FALSE(top.contains(QPoint(1, B - 2))); // the corner's lower half belongs to the left side
    EXPECT_TRUE(left.contains(QPoint(1, B - 2)));
    EXPECT_EQ(MoveRegionTo(regions[1], W - B, 0).boundingRect().left(), W - B);
}

TEST(Regions, RoundedCornersAndFrame) {
    const QRegion square = RoundedRegion(0, 0, 50, 30, 0, 0, 0, 0);
    // Zero radii must give the plain rectangle.
    EXPECT_EQ(square, QRegion(0, 0, 50, 30));
    const QRegion round = RoundedRegion(0, 0, 50, 30, 8, 8, 8, 8);
    EXPECT_FALSE(round.contains(QPoint(0, 0)));
    EXPECT_FALSE(round.contains(QPoint(49, 29)));
    EXPECT_TRUE(round.contains(QPoint(25, 0)));
    EXPECT_TRUE(round.contains(QPoint(25, 15)));

    // The right and bottom edges are exclusive: the ring runs from 10 to 23. As (11, 11) is
    // already outside it, the frame is one pixel thick there.
    const QRegion ring = FrameRing(10, 10, 24, 24);
    EXPECT_TRUE(ring.contains(QPoint(10, 10)));
    EXPECT_TRUE(ring.contains(QPoint(23, 23)));
    EXPECT_FALSE(ring.contains(QPoint(24, 24)));
    EXPECT_FALSE(ring.contains(QPoint(11, 11)));
}

TEST(Layout, RowPitchByStyleAndImages) {
    struct Case {
        int style;
        bool images;
        int imageSize, rowHeight;
        int pitch, textLeft;
    };
    const int B = 1;
    // Images move the text by their size plus 1, so 32 adds 33; a size of 0 adds 17, as 16 would.
    // Style 1 starts the text 20 further right and makes the pitch 2 more than the row or image,
    // but 15 for a 12-pixel row.
    const Case cases[] = {
        {0, false, 0, 16, 16, B + 3},  {1, false, 0, 12, 15, B + 23}, {1, false, 0, 16, 18, B + 23},
        {0, true, 32, 16, 32, B + 3 + 33}, {1, true, 32, 16, 34, B + 23 + 33}, {0, true, 0, 16, 16, B + 3 + 17},
    };
    for (const Case& c : cases) {
        const RowLayout l = LayoutRows(400, B, c.style, c.images, c.imageSize, c.rowHeight);
        EXPECT_EQ(l.pitch, c.pitch) << c.style << c.images << c.rowHeight;
        EXPECT_EQ(l.textLeft, c.textLeft);
        // The rows share 400 - 10 - 2 = 388 pixels, and a part of a row does not count: a pitch of
        // 16 gives 24 rows, one of 18 gives 21.
        EXPECT_EQ(l.visibleRows, (400 - 10 - 2) / c.pitch);
        ASSERT_EQ(l.rowTops.size(), size_t(l.visibleRows));
        EXPECT_EQ(l.rowTops[0], B + 5);
        EXPECT_EQ(l.rowTops[1], B + 5 + c.pitch);
    }
    // The check box: at the row top for a 12-pixel row; 1.5 lower for 16, halves to even.
    EXPECT_EQ(CheckBoxTop(20, 12, false, 0), 20);
    // 20 + 1.5 = 21.5 and, in the next line, 21 + 1.5 = 22.5 both end at 22.
    EXPECT_EQ(CheckBoxTop(20, 16, false, 0), 22);
    EXPECT_EQ(CheckBoxTop(21, 16, false, 0), 22);
    EXPECT_EQ(CheckBoxTop(20, 16, true, 32), 28);
    // An image smaller than the row changes nothing: 22, as without images.
    EXPECT_EQ(CheckBoxTop(20, 16, true, 8), 22);
    // More than a hundred rows are laid out all the same.
    EXPECT_EQ(LayoutRows(150 * 10 + 12, 1, 0, false, 0, 10).rowTops.size(), 150u);
    // A control too small for a row shows none.
    EXPECT_EQ(LayoutRows(20, 8, 0, false, 0, 16).visibleRows, 0);
    // The border is held between 0 and half the smaller side, here 30 / 2 = 15.
    EXPECT_EQ(EffectiveBorder(40, 60, 30), 15);
    EXPECT_EQ(EffectiveBorder(-3, 60, 30), 0);
}

TEST(ScrollGeometry, ThumbHeightAndPosition) {
    // 10 of 100 rows on 200 pixels give 20, made odd as 19.
    EXPECT_EQ(ThumbHeight(100, 10, 200), 19);
    // The share alone would be 2 pixels, so the minimum of 9 holds.
    EXPECT_EQ(ThumbHeight(1000, 10, 200), 9);
    // With all rows visible there is nothing to scroll, which -1 reports.
    EXPECT_EQ(ThumbHeight(10, 10, 200), -1);
    EXPECT_EQ(ThumbHeight(30, 10, 200), 65); // 66 made odd

    const int H = 400, B = 1, t = 19;
    EXPECT_EQ(ThumbTopForPosition(H, B, t, 100, 10, 0, 9).top, B + 15);
    // At the last position the thumb ends against the lower button: 400 - 1 - 19 - 15 = 365.
    EXPECT_EQ(ThumbTopForPosition(H, B, t, 100, 10, 90, 99).top, H - B - t - 15);
    const ThumbPosition mid = ThumbTopForPosition(H, B, t, 100, 10, 45, 54);
    EXPECT_EQ(mid.centreMin, 26); // 1 + 15 + 9.5 + 1 = 26.5, halves to even
    EXPECT_EQ(mid.centreMax, 376);
    // The centre travels 376 - 26 = 350 pixels over 90 positions, so position 45 lies 175 further
    // down; half the thumb, 9.5, then leads from the centre to the top.
    EXPECT_EQ(mid.top, int(std::nearbyint(350.0f / 90.0f * 45.0f + 26 - 9.5)));

    const ScrollBarRects r = LayoutScrollBar(200, H, B, false);
    // A QRect made of two points includes both, so each button is 15 by 15 pixels. The track
    // begins one pixel below the upper button and ends one above the lower.
    EXPECT_EQ(r.up, QRect(QPoint(183, 1), QPoint(197, 15)));
    EXPECT_EQ(r.down, QRect(QPoint(183, H - 16), QPoint(197, H - 2)));
    EXPECT_EQ(r.track, QRect(QPoint(183, 16), QPoint(197, H - 17)));
    EXPECT_EQ(LayoutScrollBar(200, H, B, true).track.left(), B);
    EXPECT_EQ(ScrollBarDrawX(200, B, false), 184);
}
