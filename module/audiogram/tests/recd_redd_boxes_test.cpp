/*
 * Checks the entry of RECD and REDD values: typing into boxes, storing per ear, showing stored
 * values and deleting them. RecdReddEntry works on the boxes, the value tables, the current ear
 * and the grids that the fixture hands it, so a test changes those objects directly and reads the
 * result from them. Text changes store into the slot of selectedEar, whereas delete clears the
 * slot of currentTestEar. A box without a number is stored as 999.0, while delete itself writes
 * -999.0.
 */
#include "audiogram/recd_redd_boxes.h"

#include "entry_fixture.h"

using namespace entrytest;
using zam::ui::mb::No;
using zam::ui::mb::Yes;

namespace {

struct RecdTest : EntryFixture {
    RecdTest() {
        // Distinct values in every slot: RECD e*100 + i, REDD -(e*100 + i) - 1.
        for (size_t e = 0; e < 4; ++e)
            for (size_t i = 0; i < 10; ++i) {
                values.RECDValues[e][i] = static_cast<double>(e * 100 + i);
                // Negative throughout, so no value equals one in the RECD table; slot [1][6] holds
                // -(10 + 6) - 1 = -17.
                values.REDDValues[e][i] = -static_cast<double>(e * 10 + i) - 1;
            }
    }
    RecdReddBoxes boxes;
    RealEarValues values;
    CurrentEar ear;
    // Declared after the objects it works on, because members are built in the order of
    // declaration.
    RecdReddEntry entry{boxes, values, ear, grids};

    // Types the keys one by one into a box, as its text box changes.
    void type(int16_t kind, int16_t index, const std::string& keys) {
        // Each step starts from the text the entry left in the box, so a refused text restarts
        // from empty, just as it would for a user.
        for (char k : keys) entry.setBoxText(kind, index, entry.box(kind, index) + k, true);
    }
};

} // namespace

TEST_F(RecdTest, TypedValuesAreKeptOrEmptied) {
    struct Case {
        const char* typed;
        const char* box;
        double stored;
    };
    // Values strictly between -100 and 200 are kept. "200" passes as "2" and "20" and is emptied
    // at the third key, and a lone "-" stays in the box but counts as no value.
    const Case cases[] = {{"12.4", "12.4", 12.4},   {"-100", "", 999.0}, {"200", "", 999.0}, {"-99.5", "-99.5", -99.5},
                          {"199.9", "199.9", 199.9}, {"-", "-", 999.0},   {"x", "", 999.0},   {"0", "0", 0.0}};
    for (const auto& c : cases) {
        for (int16_t kind : {recdkind::RECD, recdkind::REDD}) {
            entry.setBoxText(kind, 3, "", false);
            // Cleared after the box is emptied, so the -1 expected below can come just from the
            // typed keys.
            grids.clearModifiedFlag();
            type(kind, 3, c.typed);
            EXPECT_EQ(entry.box(kind, 3), c.box) << c.typed;
            const auto& table = kind == recdkind::RECD ? values.RECDValues : values.REDDValues;
            EXPECT_EQ(table[1][3], c.stored) << c.typed;
            EXPECT_EQ(grids.getModifiedFlag(), -1) << c.typed;
        }
    }
}

TEST_F(RecdTest, EachBoxStoresIntoItsOwnSlotOfTheSelectedEar) {
    const RealEarValues before = values;
    ear.selectedEar = 0;
    entry.setBoxText(recdkind::REDD, 9, "7", true);
    RealEarValues expected = before;
    expected.REDDValues[0][9] = 7;
    EXPECT_EQ(values, expected);
}

// Showing is not read-only: the box gets the rounded number and its change stores that number
// back, so 12.4 becomes 12.0 in the table. Halves go to the even number, 12.5 to 12 and -2.5 to
// -2, and the three special values give an empty box.
TEST_F(RecdTest, ShowingTheValuesRoundsAndStoresTheWholeNumber) {
    type(recdkind::RECD, 0, "12.4");
    EXPECT_EQ(values.RECDValues[1][0], 12.4);
    values.RECDValues[1][1] = 12.5;
    values.RECDValues[1][2] = -2.5;
    values.RECDValues[1][3] = -999.0;
    values.RECDValues[1][4] = -32767.0;
    values.RECDValues[1][5] = 999.0;
    ear.selectedEar = 0;
    entry.displayAudiometricCurveData();
    EXPECT_EQ(boxes.AudDataBoxRECD[0], "0");
    ear.selectedEar = 1;
    entry.displayAudiometricCurveData();
    EXPECT_EQ(boxes.AudDataBoxRECD[0], "12");
    EXPECT_EQ(values.RECDValues[1][0], 12.0);
    EXPECT_EQ(boxes.AudDataBoxRECD[1], "12");
    EXPECT_EQ(boxes.AudDataBoxRECD[2], "-2");
    for (size_t i : {3u, 4u, 5u}) EXPECT_EQ(boxes.AudDataBoxRECD[i], "");
    EXPECT_EQ(boxes.AudDataBoxREDD[6], "-17");
    // What code shows does not mark the test.
    grids.clearModifiedFlag();
    ear.selectedEar = 0;
    entry.displayAudiometricCurveData();
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
}

// The box has to show a number first: going from "4" to empty is a text change, and that change
// replaces -999.0 by 999.0.
TEST_F(RecdTest, AnEmptiedBoxStoresNoValue) {
    ear.selectedEar = 0;
    entry.displayAudiometricCurveData();
    EXPECT_EQ(boxes.AudDataBoxRECD[4], "4");
    values.RECDValues[0][4] = -999.0;
    entry.displayAudiometricCurveData();
    EXPECT_EQ(boxes.AudDataBoxRECD[4], "");
    EXPECT_EQ(values.RECDValues[0][4], 999.0);
}

// Slot 1 is both the selected and the tested ear, so the emptied boxes store into the very slot
// that was just deleted.
TEST_F(RecdTest, DeleteButtonsWithYesAndNo) {
    ear.selectedEar = ear.currentTestEar = 1;
    entry.displayAudiometricCurveData();
    RealEarValues before = values;
    ui.messages().answers = {No};
    entry.deleteAudiometricMeasurement(recdkind::REDD);
    EXPECT_EQ(values, before);
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Do you really want to delete the selected REDD measurement?"});

    ui.messages().answers = {Yes};
    entry.deleteAudiometricMeasurement(recdkind::RECD);
    RealEarValues expected = before;
    // Boxes that showed a number store 999.0 as they are emptied.
    expected.RECDValues[1].fill(999.0);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(grids.getModifiedFlag(), -1);
    for (const auto& b : boxes.AudDataBoxRECD) EXPECT_EQ(b, "");
    EXPECT_EQ(boxes.AudDataBoxREDD[0], "-11");
    EXPECT_EQ(ui.messages().shown.back().text, "Do you really want to delete the selected RECD measurement?");
}

// The boxes were never filled here, so emptying them changes no text and the -999.0 written by
// delete remains. The second argument skips the question.
TEST_F(RecdTest, DeleteClearsTheCurrentTestEar) {
    ear.selectedEar = 0;
    ear.currentTestEar = 1;
    entry.deleteAudiometricMeasurement(recdkind::REDD, true);
    for (double v : values.REDDValues[1]) EXPECT_EQ(v, -999.0);
    EXPECT_EQ(values.REDDValues[0][0], -1.0);
    EXPECT_TRUE(ui.messages().shown.empty());
}

// The tables have ear slots 0 to 3. Typing with slot 4 is reported and must leave the suppress
// flag at 0, while showing and deleting pass over the same error without a message.
TEST_F(RecdTest, AnEarSlotOutsideTheTableIsReported) {
    ear.selectedEar = 4;
    zam::host::moduleFlags.suppressControlEvents = 0;
    entry.setBoxText(recdkind::RECD, 0, "5", true);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"writeAudiometricCurveData_ERR: Subscript out of range"});
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
    ui.messages().shown.clear();
    entry.displayAudiometricCurveData(); // errors skipped silently
    ear.currentTestEar = 4;
    entry.deleteAudiometricMeasurement(recdkind::RECD, true);
    EXPECT_TRUE(ui.messages().shown.empty());
}
