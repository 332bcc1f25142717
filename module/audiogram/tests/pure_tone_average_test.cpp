/*
 * Checks how showPTAverage turns the grid cells of each ear into the average text, index 0 for the
 * right ear and 1 for the left. A test puts texts into the grids, sets the curve and frequency
 * flags in the global audiometer settings, calls showPTAverage and compares the texts. Cells that
 * hold no plain number are left out of the mean, and an ear with none left shows an empty text.
 */
#include "audiogram/pure_tone_average.h"

#include "entry_fixture.h"

using namespace entrytest;

namespace {

struct AverageTest : EntryFixture {
    zam::host::AudiometricSettings& settings = zam::host::audiometerSettings;
    // Puts texts into the right ear's air-HTL cells at 500, 1000 and 2000 Hz (rows 2, 4, 6).
    void rightAir(const char* a, const char* b, const char* c) {
        grids.CrvGrid2.setTextMatrix(2, 1, a);
        grids.CrvGrid2.setTextMatrix(4, 1, b);
        grids.CrvGrid2.setTextMatrix(6, 1, c);
    }
};

} // namespace

TEST_F(AverageTest, TableOfCells) {
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        const char* average;
    };
    // Halves go to the even number: 10 and 15 give 12.5, shown as 12, while 15 and 20 give 17.5,
    // shown as 18. Starred cells and words are skipped, not read as 0, so "*30" with "40" gives
    // 40.
    const Case cases[] = {
        {"30", "35", "40", "35"}, {"10", "15", "", "12"},   {"15", "20", "", "18"},   {"-5", "0", "", "-2"},
        {"37.5", "40", "", "39"}, {"*30", "40", "", "40"},  {"30*", "40", "", "40"},  {"abc", "40", "", "40"},
        {" 30 ", "40", "", "35"}, {"", "", "", ""},         {"*30", "*40", "*", ""},  {"12.5", "", "", "12"},
    };
    for (const auto& c : cases) {
        rightAir(c.a, c.b, c.c);
        showPTAverage(grids, averages);
        EXPECT_EQ(averages.PtAvg2Text[0], c.average) << c.a << "," << c.b << "," << c.c;
        EXPECT_EQ(averages.PtAvg2Text[1], "");
    }
}

TEST_F(AverageTest, CurveSettingChoosesTheColumnPerEar) {
    // Row 4 is 1000 Hz and each column holds ten times its number, so the average names the column
    // it came from: curve 3 reads column 1 for the right ear and 2 for the left.
    for (int c = 1; c <= 9; ++c) grids.Grid3.setTextMatrix(4, c, std::to_string(10 * c));
    grids.CrvGrid2.setTextMatrix(4, 3, "100");
    grids.CrvGrid1.setTextMatrix(4, 4, "5");
    struct Case {
        int16_t curve;
        const char* right;
        const char* left;
    };
    const Case cases[] = {{1, "100", ""}, {2, "", "5"}, {3, "10", "20"}, {4, "40", "50"}, {5, "70", "80"}, {9, "", ""}};
    for (const auto& c : cases) {
        settings.ptAvgFrequencyCurve = c.curve;
        showPTAverage(grids, averages);
        EXPECT_EQ(averages.PtAvg2Text, (std::array<std::string, 2>{c.right, c.left})) << c.curve;
    }
    EXPECT_TRUE(ui.messages().shown.empty());
}

TEST_F(AverageTest, OnlyTheBothFlagsCountAndFlagElevenIs16000Hz) {
    rightAir("30", "35", "40");
    grids.CrvGrid2.setTextMatrix(11, 1, "100"); // 12000 Hz: in no average
    grids.CrvGrid2.setTextMatrix(12, 1, "80");  // 16000 Hz
    // Right and Left are filled with true to show that they have no effect while Both is empty.
    settings.ptAvgFrequencies.Both = {};
    settings.ptAvgFrequencies.Right.fill(true);
    settings.ptAvgFrequencies.Left.fill(true);
    showPTAverage(grids, averages);
    EXPECT_EQ(averages.PtAvg2Text[0], "");
    settings.ptAvgFrequencies.Both[11] = true;
    showPTAverage(grids, averages);
    EXPECT_EQ(averages.PtAvg2Text[0], "80");
    // Flag 4 stands for row 4, yet flag 11 stands for row 12, because the 12000 Hz row has no
    // flag.
    settings.ptAvgFrequencies.Both[4] = true;
    showPTAverage(grids, averages);
    EXPECT_EQ(averages.PtAvg2Text[0], "58"); // (35 + 80) / 2 = 57.5
}

TEST_F(AverageTest, ACellTooLargeIsReportedAndGivesNoAverage) {
    // 40000 does not fit in 16 bits. The right ear is reported and left empty, and the left ear
    // must still get its average.
    rightAir("30", "40000", "40");
    grids.CrvGrid1.setTextMatrix(4, 1, "20");
    showPTAverage(grids, averages);
    EXPECT_EQ(averages.PtAvg2Text, (std::array<std::string, 2>{"", "20"}));
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"calcPTAvg_ERR: Overflow"});
}
