/*
 * Tests the curve colours read from settings and the lists of hearing levels. The colour test
 * writes a settings file and compares what is loaded with defaults and with odd texts. The list
 * tests use the in-memory list and record the event flag at every click, so they check both which
 * item is selected and that events were suppressed while it happened.
 */
#include "graphics/curve_colors.h"
#include "graphics/level_lists.h"

#include "fixture.h"

using namespace zam::graphics;

class CurveColors : public GraphicsTest {};

TEST_F(CurveColors, DefaultsAndWhatTheFileHolds) {
    writeIni("[Audio Color Settings R]\n");
    EXPECT_EQ(LoadCurveColors(6, 17), (std::vector<int32_t>{0xFF, 0xFF, 0x80, 0xC0, 0xC0, 0x2136CB}));
    EXPECT_EQ(LoadCurveColors(6, 18), (std::vector<int32_t>{0xC00000, 0xC00000, 0x800080, 0xFF0000, 0xFF0000, 0x800000}));
    // The expected values apply to Curve2, the third colour, whose default is 0x80. Text that is
    // no number gives 0, while a negative number falls back to the default.
    const std::pair<const char*, int32_t> cases[] = {
        {"&H00FF00&", 0xFF00}, {"abc", 0}, {"&HFFFFFFFF", 0x80}, {"", 0x80}, {"255", 255}, {"&Hff", 255}, {"-5", 0x80},
    };
    for (auto [text, colour] : cases) {
        writeIni(std::string("[Audio Color Settings R]\nCurve2=") + text + "\n");
        EXPECT_EQ(LoadCurveColors(6, 17)[2], colour) << text;
    }
    EXPECT_EQ(LoadCurveColors(3, 15), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(curveColorSection(12), "Test Color Settings");
    EXPECT_EQ(curveColorSection(19), "DSLTest Color Settings");
    EXPECT_EQ(curveColorSection(99), "General Color Settings");
    EXPECT_TRUE(messageTexts().empty());
}

class LevelLists : public GraphicsTest {
protected:
    MemoryLevelList list;
    std::vector<int16_t> clicksSeen; // suppressControlEvents at each Click
    LevelLists() {
        // The flag is recorded inside the handler because it is already restored when the call
        // under test returns.
        list.onClick = [this] { clicksSeen.push_back(zam::host::moduleFlags.suppressControlEvents); };
    }
    std::string selectedText() const { return list.ListIndex() < 0 ? "" : list.items[list.ListIndex()].text; }
};

TEST_F(LevelLists, FillForEachStep) {
    fillAmplitudeList(list, 5);
    // From -10 to 110 there are 120 / 5 + 1 = 25 items; with a step of 2.5 there are 49.
    ASSERT_EQ(list.ListCount(), 25);
    EXPECT_EQ(list.items.front().text, "-10 dB");
    EXPECT_EQ(list.items[2].text, "0 dB");
    EXPECT_EQ(list.items.back().text, "110 dB");
    EXPECT_EQ(list.items.back().data, 1100);
    EXPECT_EQ(selectedText(), "10 dB"); // nothing was selected: 10 dB
    fillAmplitudeList(list, 2.5f);
    ASSERT_EQ(list.ListCount(), 49);
    EXPECT_EQ(list.items[1].text, "-7.5 dB");
    EXPECT_EQ(list.items[1].data, -75);
    EXPECT_EQ(list.items[5].text, "2.5 dB");
    EXPECT_EQ(list.items[4].text, "0 dB");
    EXPECT_EQ(selectedText(), "10 dB");
    // 37.5 selected, rebuilt with step 5: 38 snaps to 40.
    list.setListIndex(19);
    // Item 19 is -10 + 19 * 2.5 = 37.5.
    ASSERT_EQ(selectedText(), "37.5 dB");
    fillAmplitudeList(list, 5);
    EXPECT_EQ(selectedText(), "40 dB");
}

TEST_F(LevelLists, SetSnapsSelectsAndReturnsWithEventsSuppressed) {
    fillAmplitudeList(list, 5);
    // The result and the selection are listed apart because they differ beyond the ends of the
    // list: 118 returns 120 but selects the last item, and -30 returns -30 but selects the first.
    const struct {
        float level;
        float result;
        const char* selected;
    } cases[] = {{12, 10, "10 dB"},   {13, 15, "15 dB"},   {112, 110, "110 dB"}, {113, 115, "110 dB"},
                 {118, 120, "110 dB"}, {-8, -10, "-10 dB"}, {-30, -30, "-10 dB"}, {42.4f, 40, "40 dB"}};
    for (const auto& c : cases) {
        // Emptied for each case, so that the comparison below also proves there was exactly one
        // click.
        clicksSeen.clear();
        EXPECT_EQ(setAmplitudeInList(list, c.level), c.result) << c.level;
        EXPECT_EQ(selectedText(), c.selected) << c.level;
        EXPECT_EQ(clicksSeen, (std::vector<int16_t>{-1})); // the Click ran, and found events suppressed
        EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
    }
    // Starts with events already suppressed, to show that the earlier value is restored and not
    // simply set to 0.
    zam::host::moduleFlags.suppressControlEvents = -1;
    setAmplitudeInList(list, 50);
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, -1);
    // Half steps are never chosen by the snap.
    fillAmplitudeList(list, 2.5f);
    // 7.5 rounds to the even 8 and then snaps to 10, although the list has an item for 7.5 itself.
    setAmplitudeInList(list, 7.5f);
    EXPECT_EQ(selectedText(), "10 dB");
}

TEST_F(LevelLists, GetReadsTheSelectionOrSelectsTenFirst) {
    fillAmplitudeList(list, 5);
    // Takes away the selection that the filling made, so that the next read has to select 10 dB by
    // itself.
    list.setListIndex(-1);
    EXPECT_EQ(getAmplitudeFromList(list), 10);
    EXPECT_EQ(selectedText(), "10 dB");
    list.setListIndex(24);
    EXPECT_EQ(getAmplitudeFromList(list), 110);
}
