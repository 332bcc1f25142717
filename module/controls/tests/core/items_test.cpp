/*
 * These tests pin how a list's items behave as they are added, removed, sorted, searched, selected
 * and cleared, and what happens at indexes outside the items. They work on the model held by the
 * shared fixture, which is hosted anew before each test; several loops host it again so that one
 * case leaves nothing behind for the next. The recurring rule is that whatever belongs to an item,
 * such as its data, flag or image, moves with it, and so do the list index, target and caret that
 * refer to it. Error numbers are compared through a small helper that turns a thrown error into an
 * integer.
 */
#include "model_fixture.h"

#include "runtime/error.h"

using namespace zam::controls;
using namespace zam::controls::testing;
using zam::runtime::Error;

namespace {

// Returns 0 when f ends normally, so comparing with 0 asserts that no error was raised. An
// exception of another type passes through and fails the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.number();
    }
    return 0;
}

using Items = ModelFixture;

} // namespace

TEST_F(Items, NewControlIsEmpty) {
    EXPECT_EQ(m.count(), 0);
    EXPECT_EQ(m.ListIndex(), -1);
    // Reading row 0 of an empty list gives an empty text and raises no error.
    EXPECT_EQ(m.List(0), "");
    EXPECT_EQ(m.NewIndex(), -1);
}

TEST_F(Items, SortedAndUnsortedInsertion) {
    std::vector<int> newIndexes;
    for (const char* t : {"b", "a", "c"}) {
        m.AddItem(t);
        newIndexes.push_back(m.NewIndex());
    }
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    // "b" goes to 0, "a" is placed before it and takes 0 as well, and "c" lands after both at 2.
    // NewIndex therefore reports the sorted position, not the order of adding.
    EXPECT_EQ(newIndexes, (std::vector<int>{0, 0, 2}));

    m.Clear();
    m.setSorted(false);
    for (const char* t : {"b", "a", "c"}) m.AddItem(t);
    EXPECT_EQ(texts(), (std::vector<std::string>{"b", "a", "c"}));

    // By text "10" sorts before "9"; by number 9 before 10, and "abc" counts as 0; an explicit
    // index ignores the order.
    m.Clear();
    m.setSorted(true);
    for (const char* t : {"9", "10", "abc"}) m.AddItem(t);
    EXPECT_EQ(texts(), (std::vector<std::string>{"10", "9", "abc"}));
    m.Clear();
    m.setSortAsNumeric(true);
    for (const char* t : {"9", "10", "abc", " 1 00"}) m.AddItem(t);
    // " 1 00" comes last, so the blanks inside it are skipped and it counts as 100. Had reading
    // stopped at the first 1, it would stand between "abc" and "9".
    EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "9", "10", " 1 00"}));
    m.AddItem("zz", 1);
    EXPECT_EQ(m.List(1), "zz");
    EXPECT_EQ(m.NewIndex(), 1);
}

TEST_F(Items, InsertionMovesTheCurrentItem) {
    m.setSorted(false);
    fill(6);
    m.setListIndex(3);
    m.AddItem("appended");
    EXPECT_EQ(m.ListIndex(), 3);
    // Inserting at 2, before the current row 3, pushes the item to row 4. ListIndex and the flag
    // must both follow it, whereas the earlier append leaves them alone.
    m.AddItem("inserted", 2);
    EXPECT_EQ(m.ListIndex(), 4);
    EXPECT_TRUE(m.Selected(4));

    // Negative indexes other than -1 insert at 0 and report 0 as the new item.
    m.AddItem("neg", -5);
    EXPECT_EQ(m.List(0), "neg");
    EXPECT_EQ(m.NewIndex(), 0);
    // Beyond the end appends.
    m.AddItem("far", 99);
    EXPECT_EQ(m.NewIndex(), m.count() - 1);
}

TEST_F(Items, ListIndexZeroWithNothingSelectedStaysOnInsertAtZero) {
    // MultiSelect can be written in design mode but raises an error at run time, so the list is
    // hosted in design mode and userMode is switched afterwards. Calling host again to switch
    // would reset the value.
    host(false);
    m.setMultiSelect(1);
    container.userMode = true;
    m.setSorted(false);
    fill(3);
    m.setListIndex(0); // the caret, no flag
    ASSERT_EQ(m.SelCount(), 0);
    // Without a selected item, index 0 does not follow the old first item to row 1; it stays and
    // now names "x". An index above 0 does move, as the next insertion shows by taking 2 to 3.
    m.AddItem("x", 0);
    EXPECT_EQ(m.ListIndex(), 0);
    m.setListIndex(2);
    m.AddItem("y", 1);
    EXPECT_EQ(m.ListIndex(), 3);
}

TEST_F(Items, RemoveItemByMode) {
    struct Case {
        int style, multi;
        int expected;
    };
    // Removing the current item leaves no current item in a plain single-select list, giving -1.
    // With check boxes (style 1) or MultiSelect 1 or 2 the index falls back to 0 instead.
    for (const Case& c : {Case{0, 0, -1}, Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 2, 0}}) {
        host(false);
        m.setStyle(c.style);
        m.setMultiSelect(c.multi);
        container.userMode = true;
        m.setSorted(false);
        fill(5);
        m.setSelected(2, true);
        m.setListIndex(2);
        m.RemoveItem(2);
        EXPECT_EQ(m.ListIndex(), c.expected) << c.style << "/" << c.multi;
        EXPECT_EQ(m.count(), 4);
        // A removal resets NewIndex to -1, even though fill had left it on the last item added.
        EXPECT_EQ(m.NewIndex(), -1);
        m.RemoveItem(m.count()); // the spare slot: nothing
        EXPECT_EQ(m.count(), 4);
    }
}

TEST_F(Items, RemovingAnotherItemKeepsTheSelectionTargetAndCaretOnTheirItem) {
    struct Case {
        int removed;
        int index; // of "item 003" afterwards
    };
    // The followed item starts at row 3. Removing row 1 or row 0 shifts it up to 2, and removing
    // row 4, below it, leaves it at 3.
    for (const Case& c : {Case{1, 2}, Case{0, 2}, Case{4, 3}}) {
        SCOPED_TRACE("removed " + std::to_string(c.removed));
        host();
        m.setSorted(false);
        fill(5);
        // A full click is used because it puts the list index, the target and the caret on the
        // same row, which the three asserts confirm before the removal.
        clickItem(3);
        ASSERT_EQ(m.ListIndex(), 3);
        ASSERT_EQ(m.targetIndex(), 3);
        ASSERT_EQ(m.caretIndex(), 3);
        m.RemoveItem(c.removed);
        EXPECT_EQ(m.ListIndex(), c.index);
        EXPECT_EQ(m.List(m.ListIndex()), "item 003");
        EXPECT_EQ(m.targetIndex(), c.index);
        EXPECT_EQ(m.caretIndex(), c.index);
    }
}

TEST_F(Items, SortDescendingKeepsEachItemWhole) {
    m.setSorted(false);
    const std::pair<const char*, int> data[] = {{"b", 2}, {"a", 1}, {"c", 3}};
    for (auto [t, d] : data) {
        m.AddItem(t);
        // NewIndex gives the row the text has just taken, so each number is tied to its own text
        // before the sort.
        m.setItemData(m.NewIndex(), d);
    }
    m.setSelected(1, true); // "a"
    m.Sort(false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(m.ItemData(0), 3);
    EXPECT_EQ(m.ItemData(1), 2);
    EXPECT_EQ(m.ItemData(2), 1);
    // The flag set on "a" at row 1 must arrive with it at row 2. A sort that moved texts and data
    // but left the flags behind would still show row 1.
    EXPECT_EQ(selectedItems(), std::vector<int>{2});
    // The public reversal moves the texts alone.
    m.ReverseStringArray();
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b", "c"}));
    // Row 0 now reads "a" but keeps the 3 that belonged to "c", which shows that the data did not
    // take part in the reversal.
    EXPECT_EQ(m.ItemData(0), 3);
}

TEST_F(Items, SortOrdersLargeListsLikeTheComparison) {
    m.setSorted(false);
    std::vector<std::string> expected;
    uint32_t seed = 7;
    for (int i = 0; i < 500; ++i) {
        // A fixed seed makes the sequence the same on each run, and unsigned arithmetic wraps
        // around without undefined behaviour.
        seed = seed * 1103515245u + 12345u;
        const std::string t = std::to_string(seed % 1000);
        m.AddItem(t);
        // The number is stored beside its text, so the check after the sort finds a row whose text
        // and data were separated.
        m.setItemData(m.NewIndex(), int32_t(seed % 1000));
        expected.push_back(t);
    }
    m.Sort(true);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(texts(), expected);
    for (int i = 0; i < m.count(); ++i) EXPECT_EQ(std::to_string(m.ItemData(i)), m.List(i));
    m.setSortAsNumeric(true);
    m.Sort(true);
    // Neighbours may be equal, since numbers can repeat among the 500 draws. The data is not
    // compared again after this numeric sort.
    for (int i = 1; i < m.count(); ++i) EXPECT_LE(std::stoi(m.List(i - 1)), std::stoi(m.List(i)));
}

TEST_F(Items, FindIndex) {
    m.AddItem("abc");
    m.AddItem("Éclair");
    EXPECT_EQ(m.FindIndex("ABC", false), 0);
    EXPECT_EQ(m.FindIndex("ABC", true), -1);
    EXPECT_EQ(m.FindIndex("éCLAIR", false), 1);
    // The whole text has to match: "ab" is merely the start of "abc", so it is not found.
    EXPECT_EQ(m.FindIndex("ab", false), -1);

    // A numeric-sorted list is out of text order; the search still finds its items.
    m.Clear();
    // In text order these would stand as "10", "100", "9". A binary search by text over the
    // numeric order could miss an item that is there.
    m.setSortAsNumeric(true);
    for (const char* t : {"100", "9", "10"}) m.AddItem(t);
    ASSERT_EQ(texts(), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(m.FindIndex("9", true), 0);
    EXPECT_EQ(m.FindIndex("100", true), 2);

    m.setEnabled(false);
    EXPECT_EQ(m.FindIndex("9", true), -1);
}

TEST_F(Items, ClearOrSelectRanges) {
    m.setSorted(false);
    fill(6);
    // Two negative bounds mean the whole list. MultiSelect is still at its default of 0 here, so
    // this method flags several rows even in a single-select list.
    m.ClearOrSelect(-1, -1, true);
    EXPECT_EQ(m.SelCount(), 6);
    m.ClearOrSelect(2, -1, false); // mixed signs: nothing
    EXPECT_EQ(m.SelCount(), 6);
    // The bounds may come in either order: 4 and 1 clear rows 1 to 4 and leave 0 and 5.
    m.ClearOrSelect(4, 1, false);
    EXPECT_EQ(selectedItems(), (std::vector<int>{0, 5}));
    EXPECT_EQ(m.SelCount(), 2);
    // An end beyond the last item is cut back to it, so 0 to 99 selects the six items there are.
    m.ClearOrSelect(0, 99, true);
    EXPECT_EQ(m.SelCount(), 6);
    // It works while disabled.
    m.setEnabled(false);
    m.ClearOrSelect(-1, -1, false);
    EXPECT_EQ(m.SelCount(), 0);
}

TEST_F(Items, DisplayFromAndHitTest) {
    m.setSorted(false);
    fill(40);
    const int rows = m.visibleRows();
    ASSERT_GT(rows, 5);
    m.DisplayFrom(38);
    // Starting at 38 would leave blank rows below item 39, so the top is held back until the last
    // item fills the bottom row. With 20 visible rows, for example, the top would be 20.
    EXPECT_EQ(m.topItem(), 40 - rows);
    EXPECT_EQ(m.bottomItem(), 39);
    m.DisplayFrom(40); // outside: nothing
    EXPECT_EQ(m.topItem(), 40 - rows);

    m.Clear();
    fill(3);
    // The list now holds items 0 to 2, and two pitches below row 2 is where item 4 would be:
    // inside the surface but over no item.
    move(itemX(), rowY(2) + 2 * m.rowPitch());
    EXPECT_EQ(m.MouseOverIndex(rowY(2) + 2 * m.rowPitch()), -1);
    move(itemX(), rowY(1));
    EXPECT_EQ(m.MouseOverIndex(rowY(1)), 1);
}

TEST_F(Items, IndexedPropertiesRefuseIndexesOutsideTheItems) {
    m.setSorted(false);
    fill(5);
    for (int mode : {0, 1, 2}) {
        host(false);
        m.setMultiSelect(mode);
        container.userMode = true;
        m.setSorted(false);
        fill(5);
        m.setListIndex(1);
        const auto before = selectedItems();
        // Both sides are refused, 7 being past the five items and -2 below the -1 that stands for
        // no item. A refused write must leave the index and the flags as they were.
        EXPECT_EQ(errorOf([&] { m.setListIndex(7); }), 9) << mode;
        EXPECT_EQ(errorOf([&] { m.setListIndex(-2); }), 9) << mode;
        EXPECT_EQ(m.ListIndex(), 1);
        EXPECT_EQ(selectedItems(), before);
    }
    // Row count() is a spare slot with its own rule: writing to it is refused, while reading it
    // gives empty values. ItemData refuses the row after that even for reading.
    EXPECT_EQ(errorOf([&] { m.setItemData(m.count(), 5); }), 9);
    EXPECT_EQ(errorOf([&] { m.setSelected(m.count(), true); }), 9);
    EXPECT_EQ(errorOf([&] { m.setImageIndex(m.count(), 0); }), 9);
    EXPECT_EQ(errorOf([&] { (void)m.ItemData(m.count() + 1); }), 9);
    // The spare slot reads its empty values.
    EXPECT_EQ(m.ItemData(m.count()), 0);
    EXPECT_FALSE(m.Selected(m.count()));
    EXPECT_EQ(m.ImageIndex(m.count()), -1);
    EXPECT_EQ(m.List(m.count() + 3), "");

    // 0 stays allowed on an empty multi-select or check-box list, where the control puts it.
    m.Clear();
    // The last round of the loop left MultiSelect at 2, which is why clearing puts the index at 0
    // and not at -1.
    EXPECT_EQ(m.ListIndex(), 0);
    EXPECT_EQ(errorOf([&] { m.setListIndex(0); }), 0);
    EXPECT_EQ(errorOf([&] { (void)m.Text(); }), 0);
    // Hosting again brings back the default single selection, where an empty list has no row 0 to
    // choose and no current text to read.
    host();
    EXPECT_EQ(errorOf([&] { m.setListIndex(0); }), 9);
    EXPECT_EQ(errorOf([&] { (void)m.Text(); }), 9);
}

TEST_F(Items, ImageIndexStaysParallelToTheItems) {
    m.setSorted(false);
    fill(3); // filled while images are off
    m.setShowItemImages(true);
    // Items added before images were switched on still have an entry of their own, holding -1 for
    // no image.
    EXPECT_EQ(m.ImageIndex(2), -1);
    m.setImageIndex(2, 7);
    EXPECT_EQ(m.ImageIndex(2), 7);
    m.AddItem("x", 0);
    // Inserting at 0 moves the item from row 2 to row 3 with its image 7, and removing the
    // inserted row takes both back.
    EXPECT_EQ(m.ImageIndex(3), 7);
    m.RemoveItem(0);
    EXPECT_EQ(m.ImageIndex(2), 7);
}

TEST_F(Items, DisabledMethodsDoNothing) {
    m.setSorted(false);
    fill(3);
    m.setEnabled(false);
    // A disabled list ignores these calls silently; an error raised here would escape and fail the
    // test.
    m.AddItem("x");
    m.RemoveItem(0);
    m.Clear();
    EXPECT_EQ(m.count(), 3);
    EXPECT_EQ(m.MouseOverIndex(rowY(0)), -1);
    // Sorting works while disabled.
    m.Sort(false);
    EXPECT_EQ(m.List(0), "item 002");
}

namespace {

// The flag of a single-select list follows the selection wherever it was set from and
// however the items moved meanwhile: one row flagged, or none.
TEST_F(Items, ASingleSelectListKeepsOneFlagAsTheSelectionMovesAndItemsShift) {
    host();
    m.setSorted(false);
    fill(6);
    // Collects the flagged rows themselves and does not rely on SelCount, so a flag left behind on
    // an old row is seen even if the count is right.
    const auto flagged = [&] {
        std::vector<int> rows;
        for (int i = 0; i < m.count(); ++i)
            if (m.Selected(i)) rows.push_back(i);
        return rows;
    };
    m.setSelected(4, true);
    m.RemoveItem(1);       // the flagged item is row 3 now
    m.AddItem("first", 0); // and row 4 again
    ASSERT_EQ(flagged(), std::vector<int>{4});
    // The flag to take away is at row 4, reached after a removal and an insertion. Clearing the
    // row where it was first set works here only because the two shifts cancel out.
    m.setSelected(1, true);
    EXPECT_EQ(flagged(), std::vector<int>{1});
    m.setListIndex(5);
    EXPECT_EQ(flagged(), std::vector<int>{5});
    m.setSelected(0, true);
    // Taking the flag off the selected row leaves none; the selection does not jump to another
    // item.
    m.setSelected(0, false);
    EXPECT_EQ(flagged(), std::vector<int>{});
    EXPECT_EQ(m.SelCount(), 0);
    m.setListIndex(2);
    m.setListIndex(-1);
    EXPECT_EQ(flagged(), std::vector<int>{});
}

} // namespace
