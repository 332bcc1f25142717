// The headless rules of the main window: help contexts, print choice, the setup window's place,
// layout and scroll arithmetic, data-entry order and the texts of AudComCont1.
#include "window/window_rules.h"

#include "host/settings_file.h"
#include "testing/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace zam::window {
namespace {

// 55 is expected for views 0 and 1 and also for 7 and -1, so a number without a context of its own
// still gets an answer.
TEST(WindowRules, HelpContextOfEachView) {
    const std::map<int, int> expected{{0, 55}, {1, 55}, {2, 20}, {3, 80}, {4, 78}, {5, 2}, {6, 6}, {7, 55}, {-1, 55}};
    for (auto [view, context] : expected) EXPECT_EQ(helpContextOfView(view), context) << view;
}

// Across, half the spare width is added to the left edge: 1000 + (17300 - 6000) / 2 = 6650. Down,
// a third of the spare height is added: 500 + (11000 - 4500) / 3 = 2666.67, rounded to 2667.
TEST(WindowRules, SetupWindowCentredAThirdDown) {
    const Point p = commSetupPlacement(1000, 500, 17300, 11000, 6000, 4500);
    EXPECT_EQ(p.x, 6650);
    EXPECT_EQ(p.y, 2667);
}

// Every view given the same room and content.
WindowMeasures window(ViewRoom room) {
    WindowMeasures w{17700, 17580, 10800, {}};
    w.views.fill(room);
    return w;
}

// The content of 20000 by 20000 is far larger than the room, so bars would appear if the views
// were arranged. With an inner height of 0 the panels must keep their design rectangles and show
// no bars.
TEST(Layout, MinimizedChangesOnlyTheTopFrame) {
    WindowMeasures w = window({12000, 6000, 20000, 20000});
    w.innerHeight = 0;
    const LayoutDesign d;
    const LayoutResult r = arrangeWindowLayout(d, w);
    EXPECT_TRUE(r.minimized);
    EXPECT_EQ(r.frameWidth, 17682); // 17700 - 17.7, halves to even
    for (int i = 0; i < kViewCount; ++i) {
        EXPECT_EQ(r.views[i].panel, d.panel[i]);
        EXPECT_FALSE(r.views[i].hBarShown || r.views[i].vBarShown);
    }
}

// A bar shows exactly when the content does not fit what the viewport has once the other bar
// has taken its room; the viewport and its bars stay inside the room, and never grow beyond
// the tab less its margins (16945 by 9415).
TEST(Layout, EachBarShowsExactlyWhenTheContentIsLargerThanTheViewport) {
    // h and v are the expected horizontal and vertical bars; width and height are the expected
    // viewport, after the bars have taken their 210 units.
    struct Case {
        const char* name;
        ViewRoom room;
        bool h, v;
        int32_t width, height;
    };
    // The two cases with both bars show why one check per direction is not enough. Content 11900
    // wide fits a room of 12000, but the vertical bar leaves 12000 - 210 = 11790, so a horizontal
    // bar is needed too. In the capped case the width is 16945 - 210 = 16735, and in the smallest
    // room the size stops at 0 instead of going negative.
    const Case cases[] = {
        {"room to spare", {20000, 12000, 16500, 8800}, false, false, 16945, 9415},
        {"content the room's size", {12000, 6000, 12000, 6000}, false, false, 12000, 6000},
        {"too tall only", {12000, 6000, 11000, 6001}, false, true, 11790, 6000},
        {"too wide only", {12000, 6000, 12001, 5000}, true, false, 12000, 5790},
        {"too tall, and then too wide beside the bar", {12000, 6000, 11900, 7000}, true, true, 11790, 5790},
        {"too wide, and then too tall above the bar", {12000, 6000, 13000, 5900}, true, true, 11790, 5790},
        {"tall content in a wide room: capped at the tab", {20000, 12000, 16000, 9500}, false, true, 16735, 9415},
        {"no content", {12000, 6000, 0, 0}, false, false, 12000, 6000},
        {"a room smaller than the bars", {150, 100, 16500, 8800}, true, true, 0, 0},
    };
    const LayoutDesign d;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const LayoutResult r = arrangeWindowLayout(d, window(k.room));
        for (int i = 0; i < kViewCount; ++i) {
            const ViewLayout& v = r.views[i];
            EXPECT_EQ(v.hBarShown, k.h);
            EXPECT_EQ(v.vBarShown, k.v);
            EXPECT_EQ(v.panel.width, k.width);
            EXPECT_EQ(v.panel.height, k.height);
            // The bars lie against the viewport's lower and right edges, with 60 and 420 as its
            // left and top. Their rectangles are checked even when the bars are hidden.
            EXPECT_EQ(v.hBar, (Rect{60, 420 + v.panel.height, v.panel.width, 210}));
            EXPECT_EQ(v.vBar, (Rect{60 + v.panel.width, 420, 210, v.panel.height}));
            // A room narrower or lower than a bar cannot hold one, so the fit is checked only from
            // 210 upwards.
            if (k.room.width >= 210 && k.room.height >= 210) {
                EXPECT_LE(v.panel.width + (v.vBarShown ? 210 : 0), k.room.width);
                EXPECT_LE(v.panel.height + (v.hBarShown ? 210 : 0), k.room.height);
            }
        }
    }
}

TEST(Layout, EachViewHasItsOwnBars) {
    WindowMeasures w = window({17000, 8000, 16000, 7000});
    // 8500 exceeds the room's 8000, while the other views keep 7000. The vertical bar leaves 16945
    // - 210 = 16735 in width, still enough for 16000, so no horizontal bar follows.
    w.views[6].contentHeight = 8500; // the VORP panel is the tallest
    const LayoutResult r = arrangeWindowLayout({}, w);
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(r.views[i].vBarShown) << i;
    EXPECT_TRUE(r.views[6].vBarShown);
    EXPECT_FALSE(r.views[6].hBarShown);
}

// A step is a twentieth of the viewport, and the content starts at 60 from the left or 30 from the
// top and moves back one step per value: 60 - 10 * 835 = -8290.
TEST(Layout, ScrollSteps) {
    EXPECT_EQ(scrollStep(16700), 835);
    EXPECT_EQ(scrollStep(16690), 834); // 834.5 to even
    EXPECT_EQ(contentLeftFor(16700, 10), -8290);
    EXPECT_EQ(contentLeftFor(16700, 0), 60);
    EXPECT_EQ(contentTopFor(8880, 1), 30 - 444);
    // Content up to 1.5 viewports is reached with the twentieth; beyond, the last value shows its end.
    EXPECT_EQ(scrollStep(8000, 12000), 400);
    // The last value, 10, has to bring the end into view: (8005 - 4000) / 10 = 400.5 is rounded up
    // to 401, as 400 would leave 5 units out of sight. That replaces the twentieth, which would be
    // 200.
    EXPECT_EQ(scrollStep(4000, 8005), 401);
    EXPECT_EQ(contentTopFor(4000, 10, 8005), 30 - 4010);
    // A content size of 0 falls back to the twentieth.
    EXPECT_EQ(scrollStep(4000, 0), 200);
}

// Bars of values 0 to 10 whose content moves 30 units a value, over a viewport of 100.
TEST(Layout, ScrollValueShowingASpan) {
    const auto offset = [](int32_t v) { return -30 * v; };
    struct Case {
        int32_t value, start, end, expected;
        const char* what;
    };
    // Value 2 moves the content by 60, so the span 80 to 160 ends exactly at 100. Going back from
    // 5, value 3 would put the start at -10, so 2 is the first that shows it. For the span longer
    // than the viewport, value 3 puts its start at 5, while 4 would put it at -25.
    const Case cases[] = {
        {0, 10, 90, 0, "already in sight: stays"},
        {0, 80, 160, 2, "below the viewport: the least scroll that shows its end"},
        {5, 80, 100, 2, "above the viewport: the least scroll back"},
        {0, 380, 460, 10, "beyond the bar's reach: as near as the bar goes"},
        {0, 95, 245, 3, "longer than the viewport: its start nearest the beginning"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrollValueShowing(c.value, 0, 10, offset, 100, c.start, c.end), c.expected) << c.what;
}

TEST(TabOrder, NumbersRunAsDesignedWithFiveLeftFree) {
    const auto order = dataEntryOrder();
    std::map<int32_t, std::string> byNumber;
    for (const auto& e : order) {
        // emplace refuses a number already present, so two controls sharing a place fail here.
        EXPECT_TRUE(byNumber.emplace(e.number, e.control + "(" + std::to_string(e.index) + ")").second) << e.number;
    }
    for (int n = 1; n <= 183; ++n) {
        const bool free = n == 9 || n == 34 || n == 59 || n == 84 || n == 109;
        EXPECT_EQ(byNumber.count(n) == 0, free) << n;
    }
    // The loop accounts for 183 - 5 = 178 numbers, so an equal total also proves that none lies
    // outside 1 to 183.
    EXPECT_EQ(byNumber.size(), 178u);
    const std::map<int32_t, std::string> spots{
        {1, "speechAmpCmb(0)"},   {10, "speechTxtR(0)"},  {33, "speechTxtR(23)"},  {35, "speechTxtL(0)"},
        {108, "speechTxtU(23)"},  {110, "spcTxt1(0)"},    {115, "SrtWLCmb(0)"},    {116, "SrtOutputCmb(0)"},
        {117, "spcTxt1(5)"},      {132, "SrtWLCmb(3)"},   {142, "SrtWLCmb(5)"},    {143, "SrtOutputCmb(5)"},
        {144, "spcDiscTxt1(0)"},  {152, "SrtWLCmb(6)"},   {154, "spcDiscTxt2(0)"}, {163, "SrtOutputCmb(7)"},
        {164, "AudDataBoxRECD(0)"}, {174, "AudDataBoxREDD(0)"}, {183, "AudDataBoxREDD(9)"},
    };
    // operator[] adds an empty entry for a missing number, which is why the size is checked before
    // this.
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
    // Version 2 is the lowest one accepted here, and version 1 reads as no connection. A positive
    // send result and a negative one give different texts. Models 35 and 135 are refused although
    // the version is good, and the refusals all carry type -1. The double spaces are part of the
    // compared text.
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
        // The last argument is the port index, so 1 appears as COM 2 in the texts.
        const auto r = audComCont1Text(k.openFailed, k.send, k.version, k.model, 1);
        EXPECT_EQ(r.text, k.text);
        EXPECT_EQ(r.audiometerType, k.type) << k.text;
    }
}

} // namespace
} // namespace zam::window
