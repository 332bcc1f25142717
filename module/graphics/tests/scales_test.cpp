/*
 * Checks the conversions between frequencies, levels, table indexes and graph positions with fixed
 * tables of values, most of them chosen at the edges where a result changes. The position lookup
 * also leaves its result in the global frequencySelection, which the tests read after each call.
 * The last test reads grid cells through the same level steps and needs the graphics fixture for
 * its grids.
 */
#include "graphics/scales.h"

#include "fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zam::graphics;

// The seven octaves from 125 to 16000 Hz share the width evenly, 400 units each at 2800. 750 Hz
// lies log2(6) = 2.585 octaves up, which gives 1034.
TEST(Scales, XOfEachFrequencyAtWidth2800) {
    const std::pair<int16_t, int16_t> cases[] = {{125, 0},     {250, 400},   {500, 800},   {750, 1034},  {1000, 1200},
                                                 {1500, 1434}, {2000, 1600}, {3000, 1834}, {4000, 2000}, {6000, 2234},
                                                 {8000, 2400}, {12000, 2634}, {16000, 2800}};
    for (const auto& [f, x] : cases) EXPECT_EQ(getXFromFrequency(2800, f), x) << f;
    // Below 125 Hz there is no position, and xOfFrequency turns that into 0.
    EXPECT_FALSE(getXFromFrequency(2800, 124).has_value());
    EXPECT_EQ(xOfFrequency(2800, 100), 0);
    EXPECT_GT(*getXFromFrequency(2800, 20000), 2800); // no upper limit
}

// A frequency's bin need not start midway between two lines: 1000 Hz begins at 1100, although the
// lines at 1034 and 1200 have their middle at 1117. A negative x counts by its size, so -650 gives
// 500 Hz. At width 13 even x 0 gives the last frequency.
TEST(Scales, FrequencyOfAPositionAndTheIndexItLeaves) {
    struct Case {
        double x;
        int16_t W;
        int32_t f;
        int index;
    };
    const Case cases[] = {
        {199, 2800, 125, 1},    {200, 2800, 250, 2},     {599, 2800, 250, 2},     {599.5, 2800, 250, 2},
        {600, 2800, 500, 3},    {1034, 2800, 750, 4},    {1099.9, 2800, 750, 4}, {1100, 2800, 1000, 5}, {2699, 2800, 12000, 12},
        {2700, 2800, 16000, 13}, {-650, 2800, 500, 3},   {5000, 13, 16000, 13},   {0, 13, 16000, 13},
        {0, 3175, 125, 1},      {3175, 3175, 16000, 13},
    };
    for (const Case& c : cases) {
        // Reset before each call so that an index left by the previous case cannot pass for this
        // one. Indexes count from 1.
        frequencySelection.selectedFrequencyIndex = 0;
        EXPECT_EQ(getFrequencyFromX(c.x, c.W), c.f) << c.x << " / " << c.W;
        EXPECT_EQ(frequencySelection.selectedFrequencyIndex, c.index) << c.x;
    }
    // Text that is not a number gives the same result as position 0.
    EXPECT_EQ(getFrequencyFromX(std::string_view("abc"), 2800), 125);
    EXPECT_EQ(getFrequencyFromX(std::string_view("1200"), 2800), 1000);
    // Every frequency line lies in its own bin at the design width.
    const int16_t W = graphScaleWidth();
    EXPECT_EQ(W, 3175);
    for (int i = 0; i < 13; ++i) {
        const int32_t f = std::array<int32_t, 13>{125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000}[i];
        EXPECT_EQ(getFrequencyFromX(xOfFrequency(W, int16_t(f)), W), f);
        EXPECT_EQ(frequencySelection.selectedFrequencyIndex, i + 1);
    }
}

// The index takes the nearer frequency, so 10000 is already 12, while the column stays at 11 until
// 12000 is reached. At 20000 the column goes on to 14 but the index stops at 13. The sign is
// ignored, as -1000 shows.
TEST(Scales, FrequencyIndexAndResponseColumn) {
    struct Case {
        double f;
        int16_t index, column;
    };
    const Case cases[] = {{125, 1, 1},    {186.5, 1, 1},   {187, 1, 1},     {187.5, 2, 2},   {374.5, 2, 2},
                          {750, 4, 4},    {-1000, 5, 5},   {8000, 11, 11},  {10000, 12, 11}, {11999, 12, 11},
                          {12000, 12, 12}, {16000, 13, 13}, {17999, 13, 13}, {20000, 13, 14}};
    for (const Case& c : cases) {
        EXPECT_EQ(getAudiogramFrequencyIndex(c.f), c.index) << c.f;
        EXPECT_EQ(getResponseTableIndex(c.f), c.column) << c.f;
    }
    EXPECT_EQ(getAudiogramFrequencyIndex(std::string_view("abc")), 1);
    EXPECT_EQ(getResponseTableIndex(std::string_view("abc")), 1);
    EXPECT_EQ(getAudiogramFrequencyIndex(std::string_view(" 750 ")), 4);
}

// The argument is changed as well as returned. A negative frequency loses its sign before the
// limits apply, so -3000 becomes 3000 and not 125.
TEST(Scales, ClampFrequencyWritesBack) {
    const std::pair<double, double> cases[] = {{100, 125}, {20000, 16000}, {-3000, 3000}, {125, 125}, {16000, 16000}};
    for (auto [in, out] : cases) {
        double f = in;
        EXPECT_EQ(clampFrequency(f), out);
        EXPECT_EQ(f, out);
    }
    std::string text = "abc";
    EXPECT_EQ(clampFrequency(text), 125);
    EXPECT_EQ(text, "125");
}

// The step is level / 5 rounded, plus 2, held between 0 and 26. For -7.5 the quotient -1.5 rounds
// to -2 and gives 0; for 125 the sum 27 is cut to 26.
TEST(Scales, LevelStepIsTheNearestStepHalvesAwayFromZero) {
    const std::pair<float, int16_t> cases[] = {
        {-10, 0}, {-7.5f, 0}, {-5, 1}, {-2.5f, 1}, {0, 2},    {2.5f, 3},   {60, 14},  {62.5f, 15},
        {63, 15}, {47, 11},   {-15, 0}, {125, 26}, {117.5f, 26}, {120, 26}, {1.2f, 2}, {-1.2f, 2}, {-3, 1},
    };
    for (auto [level, step] : cases) EXPECT_EQ(levelToStepIndex(level), step) << level;
}

TEST(Scales, LevelSnapIsToTheNearestFiveAfterRounding) {
    const std::pair<double, int16_t> cases[] = {{42, 40},  {-8, -10}, {12, 10},  {12.6, 15}, {11.4, 10}, {41.4, 40},
                                                {42.4, 40}, {-7.6, -10}, {112, 110}, {113, 115}, {118, 120}, {2.5, 0},
                                                {3.5, 5},  {-2.5, 0}};
    for (auto [y, level] : cases) EXPECT_EQ(snapLevel(y), level) << y;
}

TEST(Scales, TransformsPlaceUserUnitsOnPixels) {
    const GraphTransform t = audiogramTransform(253, 253, 3175);
    EXPECT_EQ(t.ipx(0), 0);
    EXPECT_EQ(t.ipy(-20), 0);
    EXPECT_NEAR(t.py(120), 253, 1e-9);
    EXPECT_NEAR(t.userY(t.py(40)), 40, 1e-9);
    EXPECT_NEAR(t.userX(t.px(1200)), 1200, 1e-9);
    // Square: an octave spans as many pixels as 20 dB.
    EXPECT_NEAR(t.px(*getXFromFrequency(3175, 2000)) - t.px(*getXFromFrequency(3175, 1000)), t.py(20) - t.py(0), 0.2);
    // The target graph runs the other way up, with 120 at the top and -20 at the bottom.
    const GraphTransform target = targetTransform(253, 253, 3175);
    EXPECT_EQ(target.ipy(120), 0);
    EXPECT_NEAR(target.py(-20), 253, 1e-9);
    const GraphTransform s = speechTransform(560, 233);
    EXPECT_NEAR(s.px(240), 560, 1e-9);
    EXPECT_NEAR(s.py(50), 116.5, 1e-9);
}

class CurvePointValue : public GraphicsTest {};

TEST_F(CurvePointValue, ReadsTextWithoutTheNoResponseMarkAndItsStep) {
    grids.CrvGrid2.setTextMatrix(4, 1, "*85");
    grids.CrvGrid2.setTextMatrix(5, 1, "abc");
    grids.CrvGrid2.setTextMatrix(13, 1, "30");
    grids.Grid3.setTextMatrix(2, 8, " 45 ");
    struct Case {
        int32_t ear;
        int16_t type, row;
        const char* text;
        int16_t step;
    };
    // Row 40 is past the end and reads row 13, and \"*85\" gives 85 / 5 + 2 = 19. Text that is no
    // number comes back empty with the step untouched. An unknown ear or type changes neither
    // output.
    const Case cases[] = {
        {0, 0, 4, "85", 19}, {0, 0, 5, "", 7}, {0, 0, 40, "30", 8}, {1, 5, 2, " 45 ", 11}, {1, 0, 4, "", 7},
        {2, 0, 4, "keep", 7}, {0, 6, 4, "keep", 7},
    };
    for (const Case& c : cases) {
        // Start values that no case produces, so an output that was left alone can be told from
        // one that was written.
        int16_t step = 7;
        std::string text = "keep";
        getCurvePointValue(grids, c.ear, c.type, c.row, step, text);
        EXPECT_EQ(text, c.text) << c.ear << "/" << c.type << "/" << c.row;
        EXPECT_EQ(step, c.step) << c.ear << "/" << c.type << "/" << c.row;
    }
}
