/*
 * These tests drive the model with key presses and check how the selection, caret, target and
 * scroll position answer in each selection mode. A helper builds the list in design mode, switches
 * it to run time, fills it, gives it focus and empties the event log, so that what a test reads
 * there comes from its own keys. The last test sends wheel, key and mouse input to controls too
 * small to show their rows.
 */
#include "model_fixture.h"

using namespace zam::controls;
using namespace zam::controls::testing;

namespace {

// The values are the platform's virtual-key codes, as the key handlers receive them.
enum Key : int16_t { Space = 32, PageDown = 34, End = 35, Home = 36, Up = 38, Down = 40 };
constexpr int16_t ShiftKey = 1;

struct Keys : ModelFixture {
    // A control designed with the given selection mode and style, filled with n items.
    void designed(int multiSelect, int style, int n) {
        // The order matters: MultiSelect and Style are refused once userMode is true, and the log
        // is emptied last so that events from the setup do not show up in a test.
        host(false);
        m.setMultiSelect(multiSelect);
        m.setStyle(style);
        container.userMode = true;
        m.setSorted(false);
        fill(n);
        message(msg::SetFocus);
        events.log.clear();
    }
};

} // namespace

TEST_F(Keys, SingleModeWithNothingSelectedSelectsTheCaret) {
    designed(0, 0, 10);
    m.setListIndex(4);
    m.setSelected(4, false); // nothing selected, the caret back on item 0
    // With nothing selected the first Down selects the caret's own item 0 without moving. The
    // second finds a selection and goes on to item 1.
    key(Down);
    EXPECT_EQ(selectedItems(), std::vector<int>{0});
    EXPECT_EQ(m.caretIndex(), 0);
    key(Down);
    EXPECT_EQ(selectedItems(), std::vector<int>{1});
    EXPECT_EQ(events.log.back(), "KeyDown 40 0");
}

TEST_F(Keys, SimpleModeMovesTheCaretAndSpaceToggles) {
    designed(1, 0, 10);
    m.setListIndex(2);
    // With MultiSelect 1 the arrow moves the caret from 2 to 3 and flags nothing; flags change
    // when Space is pressed.
    key(Down);
    EXPECT_EQ(m.caretIndex(), 3);
    EXPECT_TRUE(selectedItems().empty());
    key(Space);
    EXPECT_EQ(selectedItems(), std::vector<int>{3});
    EXPECT_EQ(m.SelCount(), 1);
    key(Space);
    EXPECT_TRUE(selectedItems().empty());
    EXPECT_EQ(m.SelCount(), 0);
}

TEST_F(Keys, CheckBoxStyleMovesTheHighlightAndSpaceChecks) {
    designed(0, 1, 10);
    m.setListIndex(0);
    key(Home); // already on item 0: nothing
    EXPECT_EQ(m.targetIndex(), 0);
    // With check boxes the arrow moves the target alone, so the flags are still empty until Space
    // checks item 1.
    key(Down);
    EXPECT_EQ(m.targetIndex(), 1);
    EXPECT_TRUE(selectedItems().empty());
    key(Space);
    EXPECT_EQ(selectedItems(), std::vector<int>{1});
    key(End);
    EXPECT_EQ(m.targetIndex(), 9);
    EXPECT_EQ(m.bottomItem(), 9);
}

TEST_F(Keys, ExtendedShiftEndAndEnd) {
    designed(2, 0, 10);
    clickItem(2);
    key(16, ShiftKey); // the Shift key's own press
    // The click on item 2 fixes one end of the range, so Shift and End select rows 2 to 9, eight
    // items.
    key(End, ShiftKey);
    EXPECT_EQ(selectedItems(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(m.caretIndex(), 9);
    EXPECT_EQ(m.SelCount(), 8);
    // Shift has to be released before the plain End, which then replaces the range with the single
    // item 9.
    m.UserControl_KeyUp(16, 0);
    key(End);
    EXPECT_EQ(selectedItems(), std::vector<int>{9});
    EXPECT_EQ(m.SelCount(), 1);
    key(Home);
    EXPECT_EQ(selectedItems(), std::vector<int>{0});
}

TEST_F(Keys, IgnoredOnAnEmptyListOrDuringAPress) {
    designed(0, 0, 0);
    key(PageDown);
    // The event still reaches the host when there is no item to move to.
    EXPECT_EQ(events.log, std::vector<std::string>{"KeyDown 34 0"});

    designed(0, 0, 10);
    pressAt(itemX(), rowY(3)); // an item press is held
    // While the button is held on item 3 the key changes nothing; after the release the same key
    // moves on to item 4.
    key(Down);
    EXPECT_EQ(selectedItems(), std::vector<int>{3});
    releaseAt(itemX(), rowY(3));
    key(Down);
    EXPECT_EQ(selectedItems(), std::vector<int>{4});

    m.setEnabled(false);
    events.log.clear();
    key(Down);
    // A disabled list does not even raise KeyDown.
    EXPECT_TRUE(events.log.empty());
}

TEST_F(Keys, AControlTooSmallForItsRowsAndBarScrollsNothing) {
    for (QSize size : {QSize(40, 30), QSize(12, 12), QSize(200, 44)}) {
        host(true, size.width(), size.height());
        m.setBorderWidth(30); // more than half the smaller side: the geometry takes what fits
        fill(20);
        message(msg::SetFocus);
        // The border asked for is cut to half the smaller side: at most 15 for 40 x 30, 6 for 12 x
        // 12 and 22 for 200 x 44.
        EXPECT_LE(m.B(), std::min(size.width(), size.height()) / 2);
        if (m.visibleRows() < 1) {
            EXPECT_FALSE(m.scrollBarShown());
        }
        const int top = m.topItem();
        // The wheel distance travels in the high word of wParam, and -120 is one notch towards the
        // user.
        message(msg::MouseWheel, -120 << 16);
        key(PageDown);
        // Presses near the right edge at the top, middle and bottom, where a scroll bar's parts
        // would be. If no row fits, none of this input may move the top item.
        for (float y : {0.0f, float(size.height()) / 2, float(size.height()) - 1}) {
            pressAt(float(size.width()) - 2, y);
            releaseAt(float(size.width()) - 2, y);
        }
        if (m.visibleRows() < 1) {
            EXPECT_EQ(m.topItem(), top) << size.width() << "x" << size.height();
        }
    }
}
