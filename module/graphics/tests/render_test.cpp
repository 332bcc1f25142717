// The graph code drawing a full audiogram at the design size, checked at the pixels that the
// geometry gives.
#include "audiogram/clear_curve.h"
#include "graphics/curve_colors.h"
#include "graphics/painting.h"

#include "fixture.h"

#include <QPainter>

#include <cstdlib>
#include <set>

using namespace zam::graphics;

namespace {

// Every curve type of both ears, with masked, no-response and coinciding points.
void fillFullAudiogram(ag::AudiogramDataGrids& g) {
    struct Cell {
        int row;
        int col;
        const char* text;
    };
    // Right ear grid (CrvGrid2) and left ear grid (CrvGrid1): air with masking, UCL, bone with masking.
    const Cell right[] = {{0, 1, "20"},  {1, 1, "25"},  {2, 1, "30"},  {2, 2, "50"},  {4, 1, "40"},  {6, 1, "*70"},
                          {8, 1, "55"},  {8, 2, "0"},   {10, 1, "60"}, {12, 1, "*90"}, {12, 2, "60"}, {1, 3, "95"},
                          {4, 3, "*100"}, {8, 3, "105"}, {1, 4, "10"},  {2, 4, "30"},  {4, 4, "35"},  {4, 5, "45"},
                          {6, 4, "*65"}, {8, 4, "50"}};
    const Cell left[] = {{0, 1, "15"},  {1, 1, "20"},  {2, 1, "35"},  {4, 1, "45"},  {4, 2, "60"},  {6, 1, "50"},
                         {8, 1, "*75"}, {10, 1, "80"}, {12, 1, "85"}, {1, 3, "90"},  {4, 3, "95"},  {8, 3, "*110"},
                         {1, 4, "5"},   {2, 4, "35"},  {4, 4, "40"},  {6, 4, "45"},  {6, 5, "30"},  {8, 4, "*70"}};
    for (const Cell& c : right) g.CrvGrid2.setTextMatrix(c.row, c.col, c.text);
    for (const Cell& c : left) g.CrvGrid1.setTextMatrix(c.row, c.col, c.text);
    // Sound field: aided 1/2, unaided 4/5, other 7/8 (right/left); binaural 3, 6, 9 never drawn.
    const Cell sound[] = {{2, 1, "20"}, {4, 1, "25"}, {6, 1, "*30"}, {2, 2, "25"}, {4, 2, "30"}, {8, 2, "35"},
                          {2, 4, "65"}, {4, 4, "60"}, {8, 4, "70"},  {2, 5, "60"}, {6, 5, "*65"}, {8, 5, "70"},
                          {1, 7, "75"}, {4, 7, "80"}, {1, 8, "85"},  {4, 8, "80"}, {3, 3, "10"}, {3, 6, "10"}};
    for (const Cell& c : sound) g.Grid3.setTextMatrix(c.row, c.col, c.text);
}

QRgb rgbOf(OleColor c) { return toQColor(c).rgb() | 0xFF000000u; }

bool fullyColoured(QRgb p) {
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    const bool pure = (r == 0 || r == 255) && (g == 0 || g == 255) && (b == 0 || b == 255);
    return pure && !(r == 255 && g == 255 && b == 255);
}

} // namespace

class Render : public GraphicsTest {
protected:
    Render() {
        writeIni("[Audio Color Settings R]\nCurve2=&H00FF00&\n");
        const auto right = LoadCurveColors(6, 17);
        for (int t = 0; t < 6; ++t) window.box(BoxSet::TAX, 0, t).color = static_cast<OleColor>(right[t]);
        fillFullAudiogram(grids);
    }
    QImage& img(GraphId g) { return surface(g).image(); }
    const GraphTransform& tr() { return surface(CrvGrpR).transform(); }
    QPoint pixelOf(double x, double y) { return {tr().ipx(x), tr().ipy(y)}; }
};

TEST_F(Render, FullAudiogramOnTheSixGraphs) {
    graphics.displayAudioSessionCurves();
    EXPECT_TRUE(messageTexts().empty());
    QImage both(2 * kGraphPx + 10, 3 * kGraphPx + 20, QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    const GraphId order[3][2] = {{CrvGrpR, CrvGrpL}, {crvGrpRmq7, CrvGrpLmq7}, {crvGrpVORP_R, crvGrpVORP_L}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) p.drawImage(col * (kGraphPx + 10), row * (kGraphPx + 10), img(order[row][col]));
    p.end();
    if (std::getenv("ZAM_SCREENSHOTS")) both.save(QString(ZAM_BUILD_DIR) + "/graphics_full_audiogram.png");

    // The VORP tab shows what the TAX tab shows.
    EXPECT_EQ(img(crvGrpVORP_R), img(CrvGrpR));
    EXPECT_EQ(img(crvGrpVORP_L), img(CrvGrpL));
    // The own colour of the right bone curve reached its line: the midpoint of 250 -> 500 Hz.
    const int16_t W = surface(CrvGrpR).scaleWidthW();
    const double x250 = xOfFrequency(W, 250), x500 = xOfFrequency(W, 500);
    EXPECT_EQ(img(CrvGrpR).pixel(pixelOf((x250 + x500) / 2, (9 + 29) / 2.0)), qRgb(0, 255, 0));
}

TEST_F(Render, SymbolsAreAndedOverWhatLayUnderThem) {
    const zam::host::SymbolPictures all = zam::host::symbolPictures;
    for (int32_t ear : {0, 1}) {
        for (int16_t t = 0; t < 6; ++t) {
            SCOPED_TRACE("ear " + std::to_string(ear) + " type " + std::to_string(t));
            auto drawUpTo = [&](bool withSymbolsOfT) {
                PictureSurface& s = surface(graphOf(GraphPair::TAX, ear));
                graphics.buildSymbolOverlapMap(ear);
                s.clear();
                graphics.drawAudiogramBackground(graphOf(GraphPair::TAX, ear));
                for (int16_t i = 0; i <= t; ++i) {
                    if (i == t && !withSymbolsOfT) zam::host::symbolPictures = {};
                    graphics.drawAUDIOCurveGeneric(i, ear, GraphPair::TAX);
                    zam::host::symbolPictures = all;
                }
                return s.image().copy();
            };
            const QImage under = drawUpTo(false), after = drawUpTo(true);
            const CurveDrawing curve = curveDrawing(grids, ear, t, surface(CrvGrpR).scaleWidthW(), 0, true, all,
                                                    &graphics.overlapMap(ear).slot[t]);
            // The boxes of this curve's symbols; a pixel under two of them is not checked.
            std::vector<std::pair<QRect, const QImage*>> placed;
            for (const CurvePoint& pt : curve.points) {
                const QImage* pic = graphics.pictures().get(pt.picture);
                ASSERT_NE(pic, nullptr) << pt.picture;
                const auto at = symbolTopLeft({tr().ipx(pt.x), tr().ipy(pt.y)}, pic->width(), pic->height(), pt.slot);
                if (at) placed.push_back({QRect(at->x, at->y, pic->width(), pic->height()), pic});
            }
            int checked = 0;
            for (size_t i = 0; i < placed.size(); ++i) {
                const auto& [box, pic] = placed[i];
                for (int y = 0; y < pic->height(); ++y)
                    for (int x = 0; x < pic->width(); ++x) {
                        const QPoint at = box.topLeft() + QPoint(x, y);
                        if (!after.rect().contains(at) || !fullyColoured(pic->pixel(x, y))) continue;
                        bool shared = false;
                        for (size_t j = 0; j < placed.size(); ++j) shared |= j != i && placed[j].first.contains(at);
                        if (shared) continue;
                        ASSERT_EQ(after.pixel(at) | 0xFF000000u, (pic->pixel(x, y) & under.pixel(at)) | 0xFF000000u)
                            << "at " << at.x() << "," << at.y();
                        ++checked;
                    }
            }
            EXPECT_GT(checked, 20);
        }
    }
}

TEST_F(Render, AirAndBoneSymbolsCentreOnTheirOwnLevelLines) {
    // 3000 Hz of the right ear: air at 50 dB, bone at 30 dB; nothing else on the graph.
    for (int16_t t = 0; t < 6; ++t)
        for (int32_t e : {0, 1}) zam::audiogram::clearCurve(grids, t, e);
    grids.CrvGrid2.setTextMatrix(7, 1, "50");
    grids.CrvGrid2.setTextMatrix(7, 4, "30");
    const zam::host::SymbolPictures all = zam::host::symbolPictures;
    auto draw = [&](bool symbols) {
        if (!symbols) zam::host::symbolPictures = {};
        graphics.drawAudiometerGraphs(0);
        zam::host::symbolPictures = all;
        return img(CrvGrpR).copy();
    };
    const QImage bare = draw(false), shown = draw(true);
    const int16_t W = surface(CrvGrpR).scaleWidthW();
    const int x = tr().ipx(xOfFrequency(W, 3000));
    for (const int level : {50, 30}) {
        SCOPED_TRACE(level);
        // The rows the symbol took within 15 dB of its level, by what it changed.
        const int line = tr().ipy(level);
        int top = -1, bottom = -1;
        for (int y = tr().ipy(level - 15); y <= tr().ipy(level + 15); ++y)
            for (int dx = -12; dx <= 12; ++dx)
                if (shown.pixel(x + dx, y) != bare.pixel(x + dx, y)) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0);
        EXPECT_LE(std::abs((top + bottom) / 2 - line), 0) << "rows " << top << " to " << bottom << ", line " << line;
    }
}

TEST_F(Render, LinesDottedSolidAndForegroundAndTheirAbsence) {
    for (auto& [k, b] : window.boxes) b.value = false; // background only
    graphics.drawAudiometerGraphs(0);
    const QImage& im = img(CrvGrpR);
    const int16_t W = surface(CrvGrpR).scaleWidthW();
    const QRgb back = rgbOf(kGraphBackColor), grid = rgbOf(kGridColor), black = qRgb(0, 0, 0);
    auto column = [&](double x) {
        std::set<QRgb> seen;
        for (double y = 101; y < 104.9; y += 0.25) seen.insert(im.pixel(pixelOf(x, y)));
        return seen;
    };
    EXPECT_EQ(column(xOfFrequency(W, 750)), (std::set<QRgb>{back, grid}));
    EXPECT_EQ(column(xOfFrequency(W, 1000)), (std::set<QRgb>{grid}));
    EXPECT_EQ(im.pixel(pixelOf(1500, 0)), black); // the 0 dB line
    EXPECT_EQ(im.pixel(pixelOf(0, 70)), black);   // the level axis
    EXPECT_EQ(im.pixel(pixelOf(1500, 35)), grid); // a 5 dB line
    EXPECT_EQ(im.pixel(pixelOf(1700, 32)), back);

    zam::host::audiometerSettings.showGraphLines = false;
    graphics.drawAudiometerGraphs(0);
    for (const QPoint at : {pixelOf(1500, 0), pixelOf(0, 70), pixelOf(1500, 35), pixelOf(xOfFrequency(W, 1000), 102)})
        EXPECT_EQ(im.pixel(at), back);
}

// The background lines painted once for the six graphs: each cleared graph shows what a graph
// cleared and painted on its own shows, also next to a graph whose curves were drawn over the
// same lines, and with the lines off.
TEST_F(Render, ClearedGraphsShowTheBackgroundPaintedOnTheirOwn) {
    const GraphId graphs[] = {CrvGrpR, CrvGrpL, crvGrpRmq7, CrvGrpLmq7, crvGrpVORP_R, crvGrpVORP_L};
    auto ownBackground = [&](GraphId g) {
        PictureSurface& s = surface(g);
        QImage own(s.image().size(), QImage::Format_RGB32);
        own.fill(toQColor(s.backColor()));
        QPainter p(&own);
        paintAudiogramBackground(p, s.transform(), s.scaleWidthW(), s.foreColor(), true);
        return own;
    };
    graphics.ClearAudiogramScreen();
    for (const GraphId g : graphs) EXPECT_EQ(img(g), ownBackground(g)) << int(g);
    // The right ear's curves drawn after the left ear's empty graphs took the lines.
    fillFullAudiogram(grids);
    for (int16_t t = 0; t < 6; ++t) zam::audiogram::clearCurve(grids, t, 1);
    graphics.displayAudioSessionCurves();
    for (const GraphId g : {CrvGrpL, CrvGrpLmq7, crvGrpVORP_L}) EXPECT_EQ(img(g), ownBackground(g)) << int(g);
    for (const GraphId g : {CrvGrpR, crvGrpRmq7, crvGrpVORP_R}) EXPECT_NE(img(g), ownBackground(g)) << int(g);
    zam::host::audiometerSettings.showGraphLines = false;
    graphics.ClearAudiogramScreen();
    QImage plain(img(CrvGrpR).size(), QImage::Format_RGB32);
    plain.fill(toQColor(surface(CrvGrpR).backColor()));
    for (const GraphId g : graphs) EXPECT_EQ(img(g), plain) << int(g);
    zam::host::audiometerSettings.showGraphLines = true;
    graphics.drawAudiometerGraphs(1);
    EXPECT_EQ(img(CrvGrpL), ownBackground(CrvGrpL));
}

TEST_F(Render, WhatEachGraphLeavesOut) {
    graphics.displayAudioSessionCurves();
    const QImage mq7R = img(crvGrpRmq7), mq7L = img(CrvGrpLmq7), taxR = img(CrvGrpR);
    // The MQ7 graphs never show types 2 to 5: the same as with only air and UCL in the grids
    // (those two come first in the overlap map, so their slots stay).
    for (int16_t t = 2; t < 6; ++t)
        for (int32_t e : {0, 1}) zam::audiogram::clearCurve(grids, t, e);
    graphics.displayAudioSessionCurves();
    EXPECT_EQ(img(crvGrpRmq7), mq7R);
    EXPECT_EQ(img(CrvGrpLmq7), mq7L);
}

TEST_F(Render, UntickedBoxHidesItsCurveOnTaxAndVorp) {
    window.box(BoxSet::TAX, 0, 2).value = false;
    graphics.displayAudioSessionCurves();
    const QImage tax = img(CrvGrpR), vorp = img(crvGrpVORP_R), left = img(CrvGrpL);
    window.box(BoxSet::TAX, 0, 2).value = true;
    zam::audiogram::clearCurve(grids, 2, 0);
    graphics.displayAudioSessionCurves();
    EXPECT_EQ(img(CrvGrpR), tax);
    EXPECT_EQ(img(crvGrpVORP_R), vorp);
    EXPECT_EQ(img(CrvGrpL), left);
}

TEST_F(Render, EachEarShowsOnlyItsOwnPoints) {
    graphics.displayAudioSessionCurves();
    const QImage right = img(CrvGrpR), left = img(CrvGrpL);
    for (int16_t t = 0; t < 6; ++t) zam::audiogram::clearCurve(grids, t, 1);
    graphics.displayAudioSessionCurves();
    EXPECT_EQ(img(CrvGrpR), right);
    EXPECT_NE(img(CrvGrpL), left);
    fillFullAudiogram(grids);
    for (int16_t t = 0; t < 6; ++t) zam::audiogram::clearCurve(grids, t, 0);
    graphics.displayAudioSessionCurves();
    EXPECT_EQ(img(CrvGrpL), left);
}

TEST_F(Render, TargetGraphGridOnAnImage) {
    // The target window's graph: 120 at the top, white background.
    QImage target(kGraphPx, kGraphPx, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    const GraphTransform t = targetTransform(kGraphPx, kGraphPx, 3175);
    paintAudiogramBackground(p, t, 3175, kWindowTextColor, true);
    p.end();
    EXPECT_EQ(target.pixel(t.ipx(1500), t.ipy(0)), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(t.ipx(1700), t.ipy(35)), rgbOf(kGridColor));
    EXPECT_LT(t.ipy(0), t.ipy(-10)); // levels grow upwards
}
