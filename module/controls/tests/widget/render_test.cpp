/*
 * Draws the list control off screen and compares chosen pixels with the colours its model should
 * have produced there. A test sets up a Shown control, grabs it as an image, then reads the
 * geometry (width, border B, row tops) back from the model, so the sample points follow the font
 * and border in use. Expected gradient colours come from gradientPixel, which builds the gradient
 * again from the model's colours instead of reading the control's own pictures. Changes to the
 * control must come before the grab, because the image is a snapshot and later changes show only
 * in a new one.
 */
#include "widget_fixture.h"

#include "profile/profile.h"
#include "testing/temp_dir.h"

#include <QPainter>

using namespace zam::controls;
using namespace zam::controls::testing;

namespace {

// The colour that lands on screen is one of the source rows of the strip it was stretched from,
// near the one the scaling maps to (nearest-neighbour scaling: within one ramp step).
void expectBorderStrip(const QImage& shot, const MorphListModel& m, OleColor c1, OleColor c2, bool middleOut,
                       const std::string& what) {
    // Rows 0 and B - 1 are left out, so a border of one pixel would give no checks at all; callers
    // assert the width first.
    const int W = m.width(), B = m.B();
    GradientImage g;
    BuildGradient(W, B + 1, T(c1), T(c2), 90, middleOut, g, false);
    for (int y = 1; y < B - 1; ++y) {
        // With B = 16, screen row 8 maps to 1 + 120 / 16 = 8, so source rows 7, 8 and 9 are
        // accepted.
        const int source = 1 + y * (B - 1) / B; // top-down row of the side image
        bool near = false;
        // Candidates are limited to rows 1 to B - 1, which leaves out the first and last of the
        // gradient's B + 1 rows. The mask drops the alpha byte of the grabbed pixel, since atTop
        // is compared without one.
        for (int r = source - 1; r <= source + 1; ++r)
            if (r >= 1 && r <= B - 1 && (shot.pixel(W / 2, y) & 0xFFFFFF) == g.atTop(W / 2, r)) near = true;
        EXPECT_TRUE(near) << what << " border row " << y;
    }
}

struct SchemeCase {
    int theme;
};

// The parameter is the number handed to setTheme.
class Themes : public ::testing::TestWithParam<int> {};

} // namespace

TEST(Render, DefaultsWithOneItemSelectedAndFocused) {
    Shown s;
    s.fill(30);
    s.m().setListIndex(5);
    s.focus();
    ASSERT_TRUE(s.m().hasFocus());
    const QImage shot = s.grab();
    saveShot(shot, "list_defaults");
    MorphListModel& m = s.m();
    const int W = m.width(), H = m.height(), B = m.B();
    // The offsets below assume a one-pixel border, so a different width stops the test here
    // instead of failing at many pixels.
    ASSERT_EQ(B, 1);
    ASSERT_TRUE(m.scrollBarShown());

    // Background beside the text of an unselected row: the background gradient, one to one.
    const int r0 = s.rowTop(0);
    EXPECT_EQ(shot.pixel(B + 1, r0 + 2), gradientPixel(W, H, m.BackColor1(), m.BackColor2(), 45, true, false, B + 1, r0 + 2));
    // The selection bar of item 5 (inside the focus frame, left of the text).
    const int r5 = s.rowTop(5);
    // The pixel lies at B + 2 but the gradient is read at column 0: the check relies on a
    // 90-degree gradient keeping one colour along a row, so only the row offset 2 has to match.
    EXPECT_EQ(shot.pixel(B + 2, r5 + 2),
              gradientPixel(W - 2 * B, m.rowHeight(), m.SelColor1(), m.SelColor2(), 90, true, false, 0, 2));
    // The focus frame and the one-pixel border ring.
    EXPECT_EQ(shot.pixel(B + 1, r5 + 3), rgb(m.FocusRectColor()));
    EXPECT_EQ(shot.pixel(W / 2, 0), rgb(m.FocusBorderColor1()));
    EXPECT_EQ(shot.pixel(0, H / 2), rgb(m.FocusBorderColor1()));
    // Scroll bar: button, arrow, track and thumb border.
    const int x = W - B - 15;
    // The top button starts at (x, B), so the screen point (x + 1, B + 1) is pixel (1, 1) of its
    // 15 x 15 gradient.
    EXPECT_EQ(shot.pixel(x + 1, B + 1), gradientPixel(15, 15, m.ButtonColor1(), m.ButtonColor2(), 180, true, false, 1, 1));
    EXPECT_EQ(shot.pixel(x + 7, B + 9), rgb(m.ArrowUpColor()));
    // The bottom button is expected in ArrowUpColor too, so that colour is not tied to the arrow
    // that points up. Column x + 7 is the middle of the 15 pixels.
    EXPECT_EQ(shot.pixel(x + 7, H - B - 9), rgb(m.ArrowUpColor()));
    EXPECT_EQ(shot.pixel(x + 1, m.thumbTop()), rgb(m.ThumbBorderColor()));
    // Four pixels below the thumb the track is bare. The track begins under the border and the
    // 15-pixel top button, hence trackY - B - 15 as the row within its gradient.
    const int trackY = m.thumbTop() + m.thumbHeight() + 4;
    EXPECT_EQ(shot.pixel(x + 3, trackY),
              gradientPixel(15, m.trackLength(), m.TrackBarColor1(), m.TrackBarColor2(), 180, true, false, 3, trackY - B - 15));
    // Text is drawn in the rows (something other than the background under the text).
    bool text = false;
    // One pixel of the exact text colour is enough, since smoothed glyph edges blend with the
    // background and would not match.
    for (int xx = m.textLeft(); xx < m.textLeft() + 40 && !text; ++xx)
        for (int yy = r0; yy < r0 + m.rowHeight(); ++yy)
            if (shot.pixel(xx, yy) == rgb(m.TextColor())) text = true;
    EXPECT_TRUE(text);
}

TEST_P(Themes, SchemeColoursAreDrawn) {
    const int theme = GetParam();
    Shown s;
    s.m().setTheme(theme);
    s.fill(30);
    s.m().setListIndex(5);
    s.focus();
    const QImage shot = s.grab();
    saveShot(shot, "list_theme_" + std::to_string(theme));
    MorphListModel& m = s.m();
    const int W = m.width(), H = m.height(), B = m.B();
    // Unlike the defaults, themes 1 to 8 are expected to bring a 16-pixel border;
    // expectBorderStrip then checks its rows 1 to 14.
    ASSERT_EQ(B, 16);
    const int r0 = s.rowTop(0), r5 = s.rowTop(5);
    EXPECT_EQ(shot.pixel(B + 1, r0 + 2), gradientPixel(W, H, m.BackColor1(), m.BackColor2(), 45, true, false, B + 1, r0 + 2));
    EXPECT_EQ(shot.pixel(B + 2, r5 + 2),
              gradientPixel(W - 2 * B, m.rowHeight(), m.SelColor1(), m.SelColor2(), 90, true, false, 0, 2));
    EXPECT_EQ(shot.pixel(B + 1, r5 + 3), rgb(m.FocusRectColor()));
    expectBorderStrip(shot, m, m.FocusBorderColor1(), m.FocusBorderColor2(), true, "focused");
    const int x = W - B - 15;
    EXPECT_EQ(shot.pixel(x + 1, B + 1), gradientPixel(15, 15, m.ButtonColor1(), m.ButtonColor2(), 180, true, false, 1, 1));
    EXPECT_EQ(shot.pixel(x + 7, B + 9), rgb(m.ArrowUpColor()));
    EXPECT_EQ(shot.pixel(x + 1, m.thumbTop() + 2), rgb(m.ThumbBorderColor()));

    // Without the focus the border takes its own colours.
    s.w->clearFocus();
    // Handles what losing the focus has queued before the second image is taken; the first one
    // still shows the focus colours.
    QCoreApplication::processEvents();
    expectBorderStrip(s.grab(), m, m.BorderColor1(), m.BorderColor2(), true, "unfocused");
}

// The end of Range is exclusive, so this runs themes 1 to 8.
INSTANTIATE_TEST_SUITE_P(AllEight, Themes, ::testing::Range(1, 9));

TEST(Render, CheckBoxStyleAndRightToLeft) {
    zam::testing::TempDir dir;
    for (bool rtl : {false, true}) {
        // The style is set in the designer and loaded with the form.
        const std::string file = (dir / (rtl ? "rtl.ini" : "ltr.ini")).string();
        // Colours are written blue-green-red: &HFF is red and &HFF00 is green, which is what the
        // qRgb checks below expect.
        ASSERT_TRUE(zam::profile::writeStrings(file, "lst",
                                               {{"Style", "1"},
                                                {"CheckStyle", "1"},
                                                {"RightToLeft", rtl ? "True" : "False"},
                                                {"CheckBoxColor", "&HFF"},
                                                {"CheckboxArrowColor", "&HFF00"}}));
        // The control is given the bag's address, so the bag is declared first and outlives it.
        const PropertyBag bag(file, "lst");
        Shown s(bag);
        s.fill(30);
        s.m().setSelected(2, true);
        const QImage shot = s.grab();
        saveShot(shot, rtl ? "list_checkbox_rtl" : "list_checkbox");
        MorphListModel& m = s.m();
        const int W = m.width(), B = m.B();
        const int rh = m.rowHeight();
        // Rows are two pixels apart but never closer than 15: a height of 16 gives a pitch of 18,
        // and a height of 12 gives 15, not 14.
        EXPECT_EQ(m.rowPitch(), rh >= 13 ? rh + 2 : 15);
        const int R = s.rowTop(2);
        const int boxTop = CheckBoxTop(R, rh, false, 0);
        // With W = 200 and B = 1 the box starts at column 5, or at column 182 when right to left.
        // Its corners (0, 0) and (13, 13) are checked next.
        const int boxLeft = rtl ? W - B - 17 : B + 4;
        EXPECT_EQ(shot.pixel(boxLeft, boxTop), qRgb(255, 0, 0)) << rtl;
        EXPECT_EQ(shot.pixel(boxLeft + 13, boxTop + 13), qRgb(255, 0, 0)) << rtl;
        // The check mark, not mirrored: row 8 columns 1 to 7 from its origin.
        const int x0 = rtl ? W - B - 16 : B + 5;
        EXPECT_EQ(shot.pixel(x0 + 1, boxTop + 8), qRgb(0, 255, 0)) << rtl;
        // x0 is one pixel inside the box, so x0 + 12 is boxLeft + 13, the column of the box's
        // right edge: the mark's tip is drawn over that edge.
        EXPECT_EQ(shot.pixel(x0 + 12, boxTop + 3), qRgb(0, 255, 0)) << rtl;
        // Item 2 is the target (check-box style highlights it) and carries the bar.
        EXPECT_EQ(m.targetIndex(), 2);
        if (rtl) {
            // The scroll bar at the left edge, the bar and the row from B + 15.
            EXPECT_EQ(shot.pixel(B + 1, B + 1),
                      gradientPixel(15, 15, m.ButtonColor1(), m.ButtonColor2(), 180, true, false, 1, 1));
            const int r2 = s.rowTop(2);
            // The row is narrowed by the scroll bar, yet the expected gradient is still built W -
            // 2 * B wide, as for left to right.
            EXPECT_EQ(shot.pixel(B + 15 + 2, r2 + 2),
                      gradientPixel(W - 2 * B, rh, m.SelColor1(), m.SelColor2(), 90, true, false, 0, 2));
        }
    }
}

TEST(Render, DisabledDrawsTheDisabledColours) {
    Shown s;
    s.fill(30);
    s.m().setListIndex(5);
    // Green is the middle byte in both the blue-green-red and the red-green-blue order, so the
    // mask 0xFF00 further down finds it either way.
    s.m().setTrackClickColor1(0x00FF00);
    s.m().setEnabled(false);
    const QImage shot = s.grab();
    saveShot(shot, "list_disabled");
    MorphListModel& m = s.m();
    const int W = m.width(), H = m.height(), B = m.B();
    const int r0 = s.rowTop(0), r5 = s.rowTop(5);
    EXPECT_EQ(shot.pixel(B + 1, r0 + 2),
              gradientPixel(W, H, m.DisBackColor1(), m.DisBackColor2(), 45, true, false, B + 1, r0 + 2));
    EXPECT_EQ(shot.pixel(B + 2, r5 + 2),
              gradientPixel(W - 2 * B, m.rowHeight(), m.DisSelColor1(), m.DisSelColor2(), 90, true, false, 0, 2));
    EXPECT_EQ(shot.pixel(W / 2, 0), rgb(m.DisBorderColor1()));
    const int x = W - B - 15;
    EXPECT_EQ(shot.pixel(x + 1, B + 1),
              gradientPixel(15, 15, m.DisButtonColor1(), m.DisButtonColor2(), 180, true, false, 1, 1));
    EXPECT_EQ(shot.pixel(x + 7, B + 9), rgb(m.DisArrowUpColor()));
    EXPECT_EQ(shot.pixel(x + 1, m.thumbTop()), rgb(m.DisThumbBorderColor()));
    // The track-click colours have no disabled twin.
    EXPECT_EQ(m.trackClickImage().pixels[0] & 0xFF00, 0xFF00u);

    // A theme written while disabled keeps the disabled look.
    s.m().setTheme(4);
    // The theme widens the border, so this check asks the model for B() and the row top again; the
    // local B still holds the old width.
    const QImage themed = s.grab();
    EXPECT_EQ(themed.pixel(m.B() + 1, s.rowTop(0) + 2),
              gradientPixel(W, H, m.DisBackColor1(), m.DisBackColor2(), 45, true, false, m.B() + 1, s.rowTop(0) + 2));
}

TEST(Render, ItemImagesAndPictureModes) {
    zam::testing::TempDir dir;
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    const std::string redPath = (dir / "red.png").string();
    ASSERT_TRUE(red.save(QString::fromStdString(redPath)));
    // Four 4 x 4 quadrants: blue, green / yellow, magenta.
    QImage quad(8, 8, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is saved.
        QPainter p(&quad);
        p.fillRect(0, 0, 4, 4, Qt::blue);
        p.fillRect(4, 0, 4, 4, Qt::green);
        p.fillRect(0, 4, 4, 4, Qt::yellow);
        p.fillRect(4, 4, 4, 4, Qt::magenta);
    }
    const std::string quadPath = (dir / "quad.png").string();
    ASSERT_TRUE(quad.save(QString::fromStdString(quadPath)));

    {
        Shown s(false);
        s.m().setShowItemImages(true);
        s.fill(4);
        // Two pictures give the valid indices 0 and 1, so index 7 on item 2 is out of range, while
        // item 0 is never given an index.
        s.m().AddImage(redPath);
        s.m().AddImage(redPath);
        s.m().setImageIndex(1, 0);
        s.m().setImageIndex(2, 7); // names no picture: text, no picture
        const QImage shot = s.grab();
        saveShot(shot, "list_item_images");
        MorphListModel& m = s.m();
        // The picture is taken as a square one pixel less than the row height, and its centre is
        // sampled to keep clear of the edges.
        const int side = m.rowHeight() - 1;
        EXPECT_EQ(shot.pixel(m.imageLeft() + side / 2, s.rowTop(1) + side / 2), qRgb(255, 0, 0));
        EXPECT_NE(shot.pixel(m.imageLeft() + side / 2, s.rowTop(2) + side / 2), qRgb(255, 0, 0));
        EXPECT_NE(shot.pixel(m.imageLeft() + side / 2, s.rowTop(0) + side / 2), qRgb(255, 0, 0));
    }
    for (int mode : {0, 1, 2}) {
        Shown s(false);
        s.m().setPicture(LoadPicture(quadPath));
        s.m().setPictureMode(mode);
        s.fill(2);
        const QImage shot = s.grab();
        saveShot(shot, "list_picture_mode_" + std::to_string(mode));
        MorphListModel& m = s.m();
        const int W = m.width(), H = m.height(), B = m.B();
        // Only two items are filled, so from the fourth row down no text covers the picture.
        const int below = m.rowTops()[3];
        switch (mode) {
        case 0: // natural size from the top-left corner, one to one
            // The same coordinates on both sides show that the picture starts at the control's own
            // corner, under the border, unlike mode 2, which starts at B.
            EXPECT_EQ(shot.pixel(2, 2), quad.pixel(2, 2));
            EXPECT_EQ(shot.pixel(6, 6), quad.pixel(6, 6));
            EXPECT_EQ(shot.pixel(W / 2, H / 2), gradientPixel(W, H, m.BackColor1(), m.BackColor2(), 45, true, false, W / 2, H / 2));
            break;
        case 1: // stretched over the inner area
            // A quarter across and near the top falls in the stretched blue quadrant; three
            // quarters across and near the bottom falls in the magenta one.
            EXPECT_EQ(shot.pixel(W / 4, below + 10), quad.pixel(1, 1));
            EXPECT_EQ(shot.pixel(3 * W / 4, H - 10), quad.pixel(6, 6));
            break;
        case 2: // tiled from the inner top-left corner
            // Finds the top of the next 8-pixel tile below that row. With B = 1 and below = 50, 50
            // + 8 - 49 % 8 = 57, which is seven whole tiles under the border.
            EXPECT_EQ(shot.pixel(B + 8 + 1, below + 8 - (below - B) % 8 + 1), quad.pixel(1, 1));
            EXPECT_EQ(shot.pixel(B + 16 + 5, below + 8 - (below - B) % 8 + 5), quad.pixel(5, 5));
            break;
        }
        EXPECT_EQ(shot.pixel(W / 2, 0), rgb(m.BorderColor1())) << mode;
    }
}

TEST(Render, BorderWidthOneRingAndTheWindowMask) {
    Shown s(false);
    EXPECT_EQ(s.w->mask(), QRegion(0, 0, 200, 400));
    s.m().setCurveTopLeft(12);
    s.m().setCurveBottomRight(12);
    // The mask is read only after pending events have run. The corner pixel must then be cut away
    // while the middle of the top edge stays.
    QCoreApplication::processEvents();
    EXPECT_FALSE(s.w->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(s.w->mask().contains(QPoint(100, 0)));
    saveShot(s.grab(), "list_rounded");
    const QRegion rounded = s.w->mask();
    s.m().setBorderWidth(8); // the mask stays as it was
    EXPECT_EQ(s.w->mask(), rounded);
}

TEST(Render, ResizeRebuildsRowsAndHitTest) {
    Shown s(true, {200, 100});
    s.fill(40);
    const int pitch = s.m().rowPitch();
    // Twelve pixels beyond ten pitches must still count as ten rows, not eleven.
    s.w->resize(200, 10 * pitch + 12);
    QCoreApplication::processEvents();
    ASSERT_EQ(s.m().visibleRows(), 10);
    s.w->resize(200, 20 * pitch + 12);
    QCoreApplication::processEvents();
    EXPECT_EQ(s.m().visibleRows(), 20);
    // The background picture has to follow the full control height, border included, not just the
    // area of the rows.
    EXPECT_EQ(s.m().backImage().height, 20 * pitch + 12);
    // Item 19 is the last of the twenty rows, so a hit test still using the ten-row layout would
    // miss it.
    QTest::mouseClick(s.w.get(), Qt::LeftButton, {}, s.rowPoint(19));
    EXPECT_EQ(s.m().ListIndex(), 19);
    const QImage shot = s.grab();
    saveShot(shot, "list_resized");
    // Row 19's selection bar is drawn where it is hit.
    EXPECT_EQ(shot.pixel(3, s.rowTop(19) + 2),
              gradientPixel(200 - 2, s.m().rowHeight(), s.m().SelColor1(), s.m().SelColor2(), 90, true, false, 0, 2));

    // A control of 150 rows shows and hits them all.
    s.m().setListFont(FontInfo{"DejaVu Sans", 4});
    s.m().Clear();
    // More items than the 150 rows, so that the last visible row holds a real item to click.
    s.fill(200);
    // The smaller font changes the pitch, so the value read at the start no longer applies.
    const int small = s.m().rowPitch();
    s.w->resize(200, 150 * small + 12);
    QCoreApplication::processEvents();
    ASSERT_EQ(s.m().visibleRows(), 150);
    QTest::mouseClick(s.w.get(), Qt::LeftButton, {}, s.rowPoint(149));
    EXPECT_EQ(s.m().ListIndex(), 149);
}
