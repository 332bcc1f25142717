// The headless rules of the main window: help contexts, print choice, the setup window's place,
// layout and scroll arithmetic, data-entry order and the texts of AudComCont1.
#include "window/window_rules.h"

#include "host/settings_file.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace zam::window {
namespace {

TEST(WindowRules, HelpContextOfEachView) {
    const std::map<int, int> expected{{0, 55}, {1, 55}, {2, 20}, {3, 80}, {4, 78}, {5, 2}, {6, 6}, {7, 55}, {-1, 55}};
    for (auto [view, context] : expected) EXPECT_EQ(helpContextOfView(view), context) << view;
}

TEST(WindowRules, SetupWindowCentredAThirdDown) {
    const Point p = commSetupPlacement(1000, 500, 17300, 11000, 6000, 4500);
    EXPECT_EQ(p.x, 6650);
    EXPECT_EQ(p.y, 2667);
}

WindowMeasures big() { return {17700, 11500, 17580, 10800, 28800, 16200}; }

TEST(Layout, MinimizedChangesOnlyTheTopFrame) {
    WindowMeasures w = big();
    w.innerHeight = 0;
    const LayoutDesign d;
    const LayoutResult r = arrangeWindowLayout(d, w);
    EXPECT_TRUE(r.minimized);
    EXPECT_EQ(r.frameWidth, 17682); // 17700 - 17.7, halves to even
    for (int i = 0; i < kViewCount; ++i) EXPECT_EQ(r.views[i].panel, d.panel[i]);
}

TEST(Layout, LargeWindowAndScreenHaveNoBars) {
    const LayoutResult r = arrangeWindowLayout({}, big());
    EXPECT_FALSE(r.scrolling);
    for (int i = 0; i < kViewCount; ++i) {
        EXPECT_FALSE(r.views[i].barsShown);
        EXPECT_EQ(r.views[i].panel.width, 16945);
        EXPECT_EQ(r.views[i].panel.height, 9415);
    }
}

TEST(Layout, ScrollModeWidthsAndCaps) {
    struct Case {
        int32_t innerWidth;
        int32_t panelWidth;
    };
    for (const Case k : {Case{12000, 11630}, Case{17315, 16945}, Case{20000, 16945}}) {
        WindowMeasures w = big();
        w.outerHeight = 6000; // too low: scrolling
        w.innerHeight = 5300;
        w.innerWidth = k.innerWidth;
        const LayoutResult r = arrangeWindowLayout({}, w);
        ASSERT_TRUE(r.scrolling);
        const ViewLayout& v = r.views[0];
        EXPECT_EQ(v.panel.width, k.panelWidth) << k.innerWidth;
        EXPECT_TRUE(v.barsShown);
        EXPECT_EQ(v.hBar, (Rect{60, 420 + v.panel.height, v.panel.width, 210}));
        EXPECT_EQ(v.vBar, (Rect{60 + v.panel.width, 420, 210, v.panel.height}));
        // 5300 - (780 + 420 + 210 + 10 + 330)
        EXPECT_EQ(v.panel.height, 3550);
    }
}

TEST(Layout, ASmallScreenTurnsScrollingOnButTheTabCapsTheViewport) {
    WindowMeasures w = big();
    w.screenWidth = 17055; // below 102 % of the tab
    w.outerHeight = 12200;
    w.innerHeight = 11500;
    const LayoutResult r = arrangeWindowLayout({}, w);
    EXPECT_TRUE(r.scrolling);
    EXPECT_EQ(r.views[3].panel.width, 16945);
    EXPECT_EQ(r.views[3].panel.height, 9415);
    EXPECT_EQ(r.views[6].panel.height, 9885 - 420 - 50);
}

TEST(Layout, ATinyWindowGetsEmptyViewportsNotNegativeOnes) {
    const LayoutResult r = arrangeWindowLayout({}, {300, 300, 200, 150, 28800, 16200});
    ASSERT_TRUE(r.scrolling);
    for (const auto& v : r.views) {
        EXPECT_EQ(v.panel.width, 0);
        EXPECT_EQ(v.panel.height, 0);
        EXPECT_GE(v.hBar.width, 0);
        EXPECT_GE(v.vBar.height, 0);
    }
}

TEST(Layout, ScrollSteps) {
    EXPECT_EQ(scrollStep(16700), 835);
    EXPECT_EQ(scrollStep(16690), 834); // 834.5 to even
    EXPECT_EQ(contentLeftFor(16700, 10), -8290);
    EXPECT_EQ(contentLeftFor(16700, 0), 60);
    EXPECT_EQ(contentTopFor(8880, 1), 30 - 444);
}

TEST(TabOrder, NumbersRunAsDesignedWithFiveLeftFree) {
    const auto order = dataEntryOrder();
    std::map<int32_t, std::string> byNumber;
    for (const auto& e : order) {
        EXPECT_TRUE(byNumber.emplace(e.number, e.control + "(" + std::to_string(e.index) + ")").second) << e.number;
    }
    for (int n = 1; n <= 183; ++n) {
        const bool free = n == 9 || n == 34 || n == 59 || n == 84 || n == 109;
        EXPECT_EQ(byNumber.count(n) == 0, free) << n;
    }
    EXPECT_EQ(byNumber.size(), 178u);
    const std::map<int32_t, std::string> spots{
        {1, "speechAmpCmb(0)"},   {10, "speechTxtR(0)"},  {33, "speechTxtR(23)"},  {35, "speechTxtL(0)"},
        {108, "speechTxtU(23)"},  {110, "spcTxt1(0)"},    {115, "SrtWLCmb(0)"},    {116, "SrtOutputCmb(0)"},
        {117, "spcTxt1(5)"},      {132, "SrtWLCmb(3)"},   {142, "SrtWLCmb(5)"},    {143, "SrtOutputCmb(5)"},
        {144, "spcDiscTxt1(0)"},  {152, "SrtWLCmb(6)"},   {154, "spcDiscTxt2(0)"}, {163, "SrtOutputCmb(7)"},
        {164, "AudDataBoxRECD(0)"}, {174, "AudDataBoxREDD(0)"}, {183, "AudDataBoxREDD(9)"},
    };
    for (const auto& [n, name] : spots) EXPECT_EQ(byNumber[n], name) << n;
}

TEST(AudComCont1Texts, ByResultAndModel) {
    struct Case {
        bool openFailed;
        int32_t send;
        int16_t version, model;
        const char* text;
        int16_t type;
    };
    const Case cases[] = {
        {true, 0, 0, 0, "Audiometer can not be found. Please check your audiometer connection.", -1},
        {false, 3, 0, 0, "No instrument found @ COM  2", -1},
        {false, -2, 0, 0, "Connection cannot be established with instrument @ COM  2.", -1},
        {false, 0, 1, 0, "Connection cannot be established with instrument @ COM  2.", -1},
        {false, 0, 2, 0, "KORVA MQ2  Communication established @ COM  2.", 0},
        {false, 0, 5, 1, "KORVA MQ1 Analyzer  Communication established @ COM  2.", 1},
        {false, 0, 5, 40, "KORVA MQ8 Analyzer  Communication established @ COM  2.", 40},
        {false, 0, 5, 100, "KORVA Audiometer  Communication established @ COM  2.", 100},
        {false, 0, 5, 102, "KORVA Audiometer  Communication established @ COM  2.", 102},
        {false, 0, 5, 135, "No instruments found @ COM  2.", -1},
        {false, 0, 5, 35, "No instruments found @ COM  2.", -1},
    };
    for (const auto& k : cases) {
        const auto r = audComCont1Text(k.openFailed, k.send, k.version, k.model, 1);
        EXPECT_EQ(r.text, k.text);
        EXPECT_EQ(r.audiometerType, k.type) << k.text;
    }
}

} // namespace
} // namespace zam::window
