/*
 * Checks typing into the audiogram grids on two levels. The first tests feed keys to gridKeyPress,
 * which works only on the text and flags passed in, so each result is handed to the next call. The
 * later tests drive GridEntry, where a key reaches the current cell of one of three grids and is
 * followed by redraw, averages, modified flag and the move to the next cell. Entering a cell opens
 * a new entry, in which the first digit replaces the old text, so the order of moves and keys
 * decides what is stored.
 */
#include "audiogram/grid_entry.h"

#include "entry_fixture.h"

using namespace entrytest;

namespace {

// Lets the tests write key sequences as plain strings such as "45\r". The step through unsigned
// char keeps characters above 127 from turning negative.
int16_t code(char c) {
    switch (c) {
    case '\b': return key::Backspace;
    case '\t': return key::Tab;
    case '\r': return key::Enter;
    default: return static_cast<int16_t>(static_cast<unsigned char>(c));
    }
}

struct Typed {
    std::string text;
    // True while a new entry is open, when the next digit replaces the text instead of being
    // appended.
    bool entered;
    bool edited; // by any of the keys
    CellMove move; // of the last key
};

// Plays the keys one by one, passing the text and flag of each result into the next call. An empty
// key string gives back the start values, with no edit and no move.
Typed typeKeys(std::string text, bool entered, const std::string& keys, bool listening = false) {
    Typed out{std::move(text), entered, false, CellMove::None};
    for (char c : keys) {
        const GridKeyResult r = gridKeyPress(out.text, out.entered, listening, code(c));
        out.text = r.text;
        out.entered = r.gridCellEntered;
        // Gathered over all keys, so a later key that edits nothing does not hide an earlier edit.
        out.edited = out.edited || r.edited;
        out.move = r.move;
    }
    return out;
}

} // namespace

TEST(GridKeyPress, TableOfEntries) {
    struct Case {
        const char* start;
        bool newEntry;
        const char* keys;
        const char* text;
        // Not the same as a changed text: a digit refused by the range gives true, a digit refused
        // because the cell is full gives false.
        bool edited;
        CellMove move;
    };
    // The star does not count towards the range check. Typing "*-50" into an empty cell gives "*",
    // "*-" and "*-5"; the 0 would make -50, below -20, and is refused. In the same way a minus
    // turns 20 into -20 but leaves 25 alone.
    const Case cases[] = {
        // A new entry replaces the old text; the next digit appends.
        {"45", true, "5", "5", true, CellMove::None},
        {"45", true, "50", "50", true, CellMove::None},
        // Digits stay within -20 to 200; a refused digit still counts as an edit.
        {"-2", false, "1", "-2", true, CellMove::None},
        {"-2", false, "0", "-20", true, CellMove::None},
        {"20", false, "1", "20", true, CellMove::None},
        {"20", false, "0", "200", true, CellMove::None},
        // Star and minus go in front.
        {"", true, "*", "*", true, CellMove::None},
        {"", true, "*-", "*-", true, CellMove::None},
        {"", true, "*-5", "*-5", true, CellMove::None},
        {"", true, "*-50", "*-5", true, CellMove::None},
        {"-5", false, "*", "*-5", true, CellMove::None},
        {"*5", false, "*", "*5", true, CellMove::None},
        {"-5", false, "-", "-5", true, CellMove::None},
        // The minus sign keeps the range.
        {"200", false, "-", "200", true, CellMove::None},
        {"25", false, "-", "25", true, CellMove::None},
        {"*35", false, "-", "*35", true, CellMove::None},
        {"20", false, "-", "-20", true, CellMove::None},
        {"5", false, "-", "-5", true, CellMove::None},
        {"*5", false, "-", "*-5", true, CellMove::None},
        {"", false, "-", "-", true, CellMove::None},
        // Four characters take only Backspace, Tab and Enter.
        {"*-15", false, "5", "*-15", false, CellMove::None},
        {"*-15", false, "*", "*-15", false, CellMove::None},
        {"*-15", false, "\t", "*-15", false, CellMove::Right},
        {"*-15", false, "\r", "*-15", false, CellMove::Down},
        {"*-15", false, "\b", "*-1", true, CellMove::None},
        // Backspace shortens, also as the first key; on an empty cell it does nothing.
        {"", false, "\b", "", false, CellMove::None},
        {"45", true, "\b", "4", true, CellMove::None},
        // Tab and Enter move; as the first key of a new entry they mark the test.
        {"45", false, "\t", "45", false, CellMove::Right},
        {"45", true, "\r", "45", true, CellMove::Down},
        // A refused first key changes nothing, and the next digit still replaces.
        {"45", true, "a", "45", true, CellMove::None},
        {"45", true, "a5", "5", true, CellMove::None},
        {"45", true, ".", "45", true, CellMove::None},
    };
    for (const auto& c : cases) {
        const Typed t = typeKeys(c.start, c.newEntry, c.keys);
        EXPECT_EQ(t.text, c.text) << c.start << " + " << c.keys;
        EXPECT_EQ(t.edited, c.edited) << c.start << " + " << c.keys;
        EXPECT_EQ(t.move, c.move) << c.start << " + " << c.keys;
    }
}

// The flag decides whether the next digit replaces or appends: a refused letter leaves it set,
// while a digit or Tab clears it.
TEST(GridKeyPress, RefusedFirstKeyKeepsTheNewEntryOpen) {
    EXPECT_TRUE(gridKeyPress("45", true, false, 'a').gridCellEntered);
    EXPECT_FALSE(gridKeyPress("45", true, false, '5').gridCellEntered);
    EXPECT_FALSE(gridKeyPress("45", true, false, key::Tab).gridCellEntered);
}

TEST(GridKeyPress, NothingWhileListening) {
    // Listening blocks Backspace and Tab as well as digits, and the new entry stays open, so the
    // first digit afterwards would still replace "45".
    const Typed t = typeKeys("45", true, "5\b\t", true);
    EXPECT_EQ(t.text, "45");
    EXPECT_TRUE(t.entered);
    EXPECT_FALSE(t.edited);
    EXPECT_EQ(t.move, CellMove::None);
}

struct GridEntryTest : EntryFixture {
    // Built on the base fixture's members, so the entry works on the same grids, averages and host
    // that the tests inspect.
    GridEntry entry{grids, averages, host};
};

TEST_F(GridEntryTest, KeysTypedThroughEachGridLandInItsCurrentCellOnly) {
    fillMarks(grids);
    struct Case {
        int16_t grid;
        int row, col;
        const char* keys;
        const char* text;
    };
    const Case cases[] = {{datagrid::CrvGrid1, 4, 1, "45\r", "45"},
                          {datagrid::CrvGrid2, 6, 4, "*60\t", "*60"},
                          {datagrid::Grid3, 2, 9, "-5\r", "-5"}};
    for (const auto& c : cases) {
        FlexGridModel& g = entry.grid(c.grid);
        // KeyPress gets only the grid's number, so the target is chosen by moving the current
        // cell. The move also opens a new entry, which lets the first digit replace the mark in
        // the cell.
        g.setCurrentCell(c.row, c.col);
        // Whatever entering the cell did, the typing itself marks the test.
        grids.clearModifiedFlag();
        // Drops what the move may have called, so the redraw found below comes from the keys.
        host.calls.clear();
        for (char k : std::string(c.keys)) entry.KeyPress(c.grid, code(k));
        EXPECT_EQ(g.TextMatrix(c.row, c.col), c.text) << g.name();
        EXPECT_EQ(host.redraws().back(), "displayAudioSessionCurves");
        // The flag is -1 when set and 0 when clear.
        EXPECT_EQ(grids.getModifiedFlag(), -1) << g.name();
    }
    EXPECT_EQ(changedCells(grids), (std::vector<std::string>{"CrvGrid1:4:1=45", "CrvGrid2:6:4=*60", "Grid3:2:9=-5"}));
    // Enter moved down, Tab right.
    EXPECT_EQ(grids.CrvGrid1.Row(), 5);
    EXPECT_EQ(grids.CrvGrid2.Col(), 5);
    EXPECT_EQ(grids.Grid3.Row(), 3);
    EXPECT_EQ(grids.getModifiedFlag(), -1);
}

TEST_F(GridEntryTest, AMoveRaisesTheCellEventsSoTheNextKeyReplaces) {
    grids.CrvGrid2.setTextMatrix(0, 1, "10");
    grids.CrvGrid2.setTextMatrix(0, 2, "30");
    // Starts from another cell, since setting the current cell to where it already stands raises
    // no event.
    grids.CrvGrid2.setCurrentCell(1, 1);
    // Cleared by hand, so the value true further down can only come from the move.
    entry.gridCellEntered = false;
    grids.CrvGrid2.setCurrentCell(0, 1);
    EXPECT_TRUE(entry.gridCellEntered);
    entry.KeyPress(datagrid::CrvGrid2, '5');
    // Tab enters (0,2) and opens a new entry, so '4' replaces "30". If it were appended, 304 would
    // exceed 200, be refused and leave "30".
    entry.KeyPress(datagrid::CrvGrid2, key::Tab);
    entry.KeyPress(datagrid::CrvGrid2, '4');
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(0, 1), "5");
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(0, 2), "4");
}

TEST_F(GridEntryTest, AtTheLastColumnOrFrequencyRowNothingMoves) {
    grids.Grid3.setCurrentCell(12, 9); // 16000 Hz
    entry.KeyPress(datagrid::Grid3, '5');
    EXPECT_FALSE(entry.gridCellEntered);
    // Neither key finds a cell to go to, so no enter event comes and the entry stays open for
    // appending: '0' after "5" gives "50".
    entry.KeyPress(datagrid::Grid3, key::Tab);
    entry.KeyPress(datagrid::Grid3, key::Enter);
    EXPECT_EQ(grids.Grid3.Row(), 12);
    EXPECT_EQ(grids.Grid3.Col(), 9);
    EXPECT_FALSE(entry.gridCellEntered); // no cell was entered
    entry.KeyPress(datagrid::Grid3, '0');
    EXPECT_EQ(grids.Grid3.TextMatrix(12, 9), "50");
}

TEST_F(GridEntryTest, TheRowWithoutAFrequencyTakesNoKey) {
    for (int16_t n : {datagrid::CrvGrid1, datagrid::CrvGrid2, datagrid::Grid3}) {
        FlexGridModel& g = entry.grid(n);
        SCOPED_TRACE(g.name());
        const int last = g.Rows() - 1;
        // The grid has one row more than it has frequencies. Both asserts pin that layout, because
        // the checks after them mean nothing on another row.
        ASSERT_EQ(g.TextMatrix(last, 0), "");
        ASSERT_EQ(g.TextMatrix(last - 1, 0), "16000");
        g.setCurrentCell(last, 1);
        // Has to follow the move, because entering a cell of CrvGrid1 sets the flag by itself.
        grids.clearModifiedFlag();
        for (char k : std::string("45\r")) entry.KeyPress(n, code(k));
        entry.KeyDown(n, key::Delete, 0);
        EXPECT_EQ(g.TextMatrix(last, 1), "");
        EXPECT_EQ(grids.getModifiedFlag(), 0);
    }
}

TEST_F(GridEntryTest, EnteringACellMarksTheTestOnlyInTheLeftEarGrid) {
    // These two grids come first because the flag is not cleared in between: once CrvGrid1 has set
    // it, they could no longer be judged.
    grids.CrvGrid2.setCurrentCell(3, 3);
    grids.Grid3.setCurrentCell(3, 3);
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    grids.CrvGrid1.setCurrentCell(3, 3);
    EXPECT_EQ(grids.getModifiedFlag(), -1);
}

TEST_F(GridEntryTest, TypedEditsUpdateTheAverages) {
    // Three equal levels average to 30, while the left ear has no level at all and keeps an empty
    // text, not "0".
    for (int row : {2, 4, 6}) {
        grids.CrvGrid2.setCurrentCell(row, 1);
        for (char k : std::string("30")) entry.KeyPress(datagrid::CrvGrid2, code(k));
    }
    EXPECT_EQ(averages.PtAvg2Text[0], "30");
    EXPECT_EQ(averages.PtAvg2Text[1], "");
}

TEST_F(GridEntryTest, DeleteEmptiesMarksAndRedrawsAlsoWhileListening) {
    // A module-wide flag, not an argument: KeyPress has to look it up itself.
    zam::host::moduleFlags.listeningLoopActive = true;
    grids.CrvGrid2.setTextMatrix(2, 1, "30");
    grids.CrvGrid2.setTextMatrix(4, 1, "40");
    grids.CrvGrid2.setCurrentCell(2, 1);
    grids.clearModifiedFlag();
    showPTAverage(grids, averages);
    // (30 + 40) / 2 is 35; after the deletion only the 40 is left to count.
    EXPECT_EQ(averages.PtAvg2Text[0], "35");
    entry.KeyPress(datagrid::CrvGrid2, '5'); // typing is ignored while listening
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(2, 1), "30");
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    entry.KeyDown(datagrid::CrvGrid2, key::Delete, 0);
    EXPECT_EQ(grids.CrvGrid2.TextMatrix(2, 1), "");
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    EXPECT_EQ(averages.PtAvg2Text[0], "40");
    // A single redraw, from the deletion: the ignored '5' caused none.
    EXPECT_EQ(host.redraws(), std::vector<std::string>{"displayAudioSessionCurves"});
}

TEST_F(GridEntryTest, MousePressSetsTheActiveGridAndTheRightButtonAsksForTheEditMenu) {
    // The result is true when the edit menu is wanted. The active grid is set for either button.
    EXPECT_FALSE(entry.MouseDown(datagrid::CrvGrid2, 1));
    EXPECT_EQ(entry.activeDataGrid, datagrid::CrvGrid2);
    EXPECT_TRUE(entry.MouseDown(datagrid::Grid3, 2));
    EXPECT_EQ(entry.activeDataGrid, datagrid::Grid3);
}

TEST_F(GridEntryTest, AFailureIsReportedAndTheCellKeepsWhatWasWritten) {
    // The redraw throws after the digit has been written, and the write is not taken back.
    host.throwOn = "displayAudioSessionCurves";
    grids.CrvGrid1.setCurrentCell(0, 1);
    entry.KeyPress(datagrid::CrvGrid1, '7');
    EXPECT_EQ(grids.CrvGrid1.TextMatrix(0, 1), "7");
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Grid_KeyPress_ERR: Object variable not set"});
}

TEST_F(GridEntryTest, AFailedDeleteIsReportedWithTheGridsName) {
    host.throwOn = "displayAudioSessionCurves";
    grids.Grid3.setTextMatrix(0, 1, "40");
    // No move was made, so Delete acts on the starting cell (0,1), the first one after the fixed
    // column.
    entry.KeyDown(datagrid::Grid3, key::Delete, 0);
    EXPECT_EQ(grids.Grid3.TextMatrix(0, 1), "");
    // KeyDown puts the grid's name into its message, while KeyPress reports under the common name
    // "Grid".
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Grid3_KeyDown_ERR: Object variable not set"});
}
