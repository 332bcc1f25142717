#include "fixture.h"

#include "graphics/painting.h"

#include <set>

using namespace zam::graphics;

class Speech : public GraphicsTest {
protected:
    // Rows of one condition: (level, score) per row; 999 level is "No Data", "" score none.
    void enter(int condition, std::vector<std::pair<int32_t, const char*>> rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            window.speechLevels[r] = rows[r].first;
            window.speechTexts[{condition, int(3 * r + 2)}] = rows[r].second;
        }
    }
    const GraphTransform& t() { return speech->transform(); }
    QRgb at(double x, double y) { return speech->image().pixel(t().ipx(x), t().ipy(y)); }
    QRgb colour(OleColor c) { return toQColor(c).rgb(); }
    // A line of width 2 covers the pixel of its point or one beside it.
    bool near(double x, double y, OleColor c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (speech->image().pixel(t().ipx(x) + dx, t().ipy(y) + dy) == colour(c)) return true;
        return false;
    }
    bool anyColoured(OleColor c) {
        const QImage& im = speech->image();
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (im.pixel(x, y) == colour(c)) return true;
        return false;
    }
};

TEST_F(Speech, FourConditionsOnTheGraph) {
    window.speechLevels = {30, 40, 50, 60, 70, 80, 999, 999};
    const char* scores[4][6] = {{"20", "45", "70", "88", "96", "100"},
                                {"10", "35", "60", "80", "92", "96"},
                                {"30", "55", "80", "94", "100", "100"},
                                {"", "5", "20", "40", "60", "72"}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 6; ++r) window.speechTexts[{c, 3 * r + 2}] = scores[c][r];
    graphics.refreshSpeechogramCurves();
    EXPECT_TRUE(messageTexts().empty());
    screenshot(speech->image(), "graphics_speech_audiogram.png");
    // Right: the line from 40 dB / 45 % to 50 dB / 70 % at its midpoint.
    EXPECT_TRUE(near(90, 100 - 57.5, window.speechColors[0]));
    // Grid and the black 50 % line; the edges in the foreground colour.
    EXPECT_EQ(at(25, 50), qRgb(0, 0, 0));
    EXPECT_EQ(at(0, 33), qRgb(0, 0, 0));
    EXPECT_EQ(speech->image().pixel(300, speech->image().height() - 1), qRgb(0, 0, 0));
    EXPECT_EQ(at(10, 23), colour(kGridColor)); // the 5 dB line, solid
    // An unticked condition is not drawn.
    window.speechShown[1] = false;
    graphics.refreshSpeechogramCurves();
    EXPECT_FALSE(anyColoured(window.speechColors[1]));
}

TEST_F(Speech, RowsWithoutLevelOrScore) {
    window.speechShown = {true, false, false, false};
    // All "No Data": nothing, even with scores.
    enter(0, {{999, "40"}, {999, "60"}});
    graphics.refreshSpeechogramCurves();
    EXPECT_FALSE(anyColoured(window.speechColors[0]));
    // Levels 40, 50, 60 with scores 30, none, 80: one line from 40 to 60 dB.
    enter(0, {{40, "30"}, {50, ""}, {60, "80"}});
    graphics.refreshSpeechogramCurves();
    EXPECT_TRUE(near(100, 100 - 55, window.speechColors[0]));
}

TEST_F(Speech, PlainGraphWithoutLinesAndLinesWithoutSymbols) {
    zam::host::audiometerSettings.showGraphLines = false;
    zam::host::audiometerSettings.showGraphSymbols = false;
    window.speechShown = {true, false, false, false};
    enter(0, {{40, "30"}, {60, "80"}});
    graphics.refreshSpeechogramCurves();
    const QImage& im = speech->image();
    std::set<QRgb> colours;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) colours.insert(im.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{qRgb(255, 255, 255), colour(window.speechColors[0])}));
}
