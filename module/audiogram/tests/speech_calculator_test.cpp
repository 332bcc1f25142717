/*
 * Checks the word-counting speech calculator from the first key press to the saved row. Words are
 * counted by button or key, the score follows from the counts, and a save writes total, correct
 * and score into the boxes of the chosen condition. The row is found by level: rows at that level
 * first, then the first free row, then the last row after a question. A save that goes through
 * resets the counts, whereas a refused one keeps them, so tests that answer No reset by hand
 * before they count again.
 */
#include "audiogram/speech_calculator.h"

#include "audiogram/speech_rules.h"
#include "entry_fixture.h"

using namespace entrytest;
using zam::ui::mb::Cancel;
using zam::ui::mb::No;
using zam::ui::mb::Yes;

namespace {

struct CalculatorTest : EntryFixture {
    CalculatorTest() {
        // Gives the rows their levels, without which a save could find no row by level.
        rules.fillSpeechAmplitudeCombo(); // rows at 30, 40, ... 100 dB
        calc.Form_Load();
    }
    SpeechEntries entries;
    SpeechRules rules{entries, grids, host};
    SpeechCalculator calc{entries, host};

    // Goes through the button handler, 1 for a correct word and 0 for an incorrect one, so the
    // score is recomputed as it is in use.
    void count(int correct, int incorrect) {
        for (int i = 0; i < correct; ++i) calc.calButton_Click(1);
        for (int i = 0; i < incorrect; ++i) calc.calButton_Click(0);
    }
    // Three boxes per row in the order total, correct, score: row 2 is boxes 6, 7 and 8.
    std::array<std::string, 3> row(int16_t cond, int r) const {
        const auto& b = entries.speechTxt[cond];
        return {b[3 * r], b[3 * r + 1], b[3 * r + 2]};
    }
    void chooseLevel(int16_t level) { calc.userChoseLevel(findSpeechLevelItem(level)); }
};

} // namespace

TEST_F(CalculatorTest, OpensUnaidedAtTheFirstDefaultLevel) {
    EXPECT_EQ(calc.condition, condition::Unaided);
    EXPECT_EQ(calc.level, 30);
    EXPECT_EQ(calc.speechAmpCmb, findSpeechLevelItem(30));
    EXPECT_EQ(calc.total, 0);
}

TEST_F(CalculatorTest, CountsAndScores) {
    count(8, 2);
    EXPECT_EQ(calc.total, 10);
    EXPECT_EQ(calc.correct, 8);
    EXPECT_EQ(calc.incorrect, 2);
    EXPECT_EQ(calc.score, 80);
    struct Case {
        int correct, total, score;
    };
    // Halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. With
    // 400 of 500 the product 400 * 100 is beyond 16 bits and the score must still be 80.
    for (const Case c : {Case{1, 8, 12}, Case{3, 8, 38}, Case{5, 8, 62}, Case{400, 500, 80}}) {
        calc.ResetScore(0);
        count(c.correct, c.total - c.correct);
        EXPECT_EQ(calc.score, c.score) << c.correct << " of " << c.total;
    }
}

TEST_F(CalculatorTest, KeysByShiftState) {
    struct Case {
        int16_t key, shift;
        int correct, incorrect;
    };
    using namespace shiftkey;
    // The keypad keys are refused with Shift alone but taken with Shift and Ctrl together; the
    // main-row keys need exactly Shift.
    const Case cases[] = {
        {vk::Add, 0, 1, 0},        {vk::Add, Shift, 0, 0},        {vk::Add, Ctrl, 1, 0},
        {vk::Add, Shift | Ctrl, 1, 0}, {vk::Subtract, 0, 0, 1}, {vk::Subtract, Shift, 0, 0},
        {vk::OemPlus, Shift, 1, 0}, {vk::OemPlus, 0, 0, 0},       {vk::OemPlus, Shift | Alt, 0, 0},
        {vk::OemMinus, Shift, 0, 1}, {vk::OemMinus, 0, 0, 0},     {65, 0, 0, 0},
    };
    for (const auto& c : cases) {
        calc.ResetScore(0);
        calc.Form_KeyDown(c.key, c.shift);
        EXPECT_EQ(calc.correct, c.correct) << c.key << " shift " << c.shift;
        EXPECT_EQ(calc.incorrect, c.incorrect) << c.key << " shift " << c.shift;
        EXPECT_EQ(calc.total, c.correct + c.incorrect);
    }
    count(3, 1);
    calc.Form_KeyDown(vk::R, 0);
    EXPECT_EQ(calc.total, 0);
    count(3, 1);
    // S saves with Shift down as well: 3 of 4 words give 75, in row 0 because the level is still
    // 30.
    calc.Form_KeyDown(vk::S, Shift);
    EXPECT_EQ(row(condition::Unaided, 0), (std::array<std::string, 3>{"4", "3", "75"}));
}

// Rows start at 30 dB in steps of 10, so 50 dB is row 2. The save clears the counts but keeps the
// level, and redraws the curves once.
TEST_F(CalculatorTest, SaveIntoAnEmptyMatchingRowWithoutAQuestion) {
    chooseLevel(50); // row 2
    count(8, 2);
    calc.Form_KeyDown(vk::S, 0);
    EXPECT_EQ(row(condition::Unaided, 2), (std::array<std::string, 3>{"10", "8", "80"}));
    EXPECT_TRUE(ui.messages().shown.empty());
    EXPECT_EQ(calc.total, 0);
    EXPECT_EQ(calc.level, 50);
    EXPECT_EQ(host.calls, std::vector<std::string>{"refreshSpeechogramCurves"});
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
    EXPECT_EQ(grids.getModifiedFlag(), 0); // the calculator's button marks the test, not the save
}

TEST_F(CalculatorTest, SaveOverAFilledMatchingRowAsks) {
    // Box 8 is the score of row 2. A score alone, without counts, makes the row count as filled.
    entries.speechTxt[condition::Unaided][8] = "50";
    for (int answer : {No, Yes}) {
        ui.messages().shown.clear();
        ui.messages().answers = {answer};
        chooseLevel(50);
        count(1, 1);
        calc.saveCalculatedScore();
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"Do you want to overwrite the existing score for this amplitude "
                                                         "level? "});
        if (answer == No) {
            EXPECT_EQ(row(condition::Unaided, 2)[2], "50");
            EXPECT_EQ(calc.total, 2); // the counts stay
            // Without this reset the second pass would save 4 words instead of 2.
            calc.ResetScore(0);
        } else {
            EXPECT_EQ(row(condition::Unaided, 2), (std::array<std::string, 3>{"2", "1", "50"}));
        }
    }
}

TEST_F(CalculatorTest, SaveIntoEveryMatchingRow) {
    entries.selectRowLevel(6, 50); // rows 2 and 6 at 50 dB
    chooseLevel(50);
    count(2, 2);
    calc.saveCalculatedScore();
    EXPECT_EQ(row(condition::Unaided, 2), (std::array<std::string, 3>{"4", "2", "50"}));
    EXPECT_EQ(row(condition::Unaided, 6), (std::array<std::string, 3>{"4", "2", "50"}));
}

// Row 0 is taken and no row has 55 dB, so the score goes to row 1, whose level changes from 40 to
// 55 to match it.
TEST_F(CalculatorTest, SaveIntoTheFirstFreeRowTakesTheLevel) {
    entries.speechTxt[condition::Left][2] = "90"; // row 0 scored
    calc.Option1_Click(condition::Left);
    chooseLevel(55); // no row at 55 dB
    count(1, 0);
    calc.saveCalculatedScore();
    EXPECT_EQ(row(condition::Left, 1), (std::array<std::string, 3>{"1", "1", "100"}));
    EXPECT_EQ(entries.rowLevel(1), 55);
    EXPECT_TRUE(ui.messages().shown.empty());
}

// With a score in each of the eight rows and none at 115 dB, just row 7 is offered. No keeps its
// level of 100; Yes changes score and level together.
TEST_F(CalculatorTest, AllRowsFullAsksToOverwriteTheLast) {
    for (int r = 0; r < kSpeechRows; ++r) entries.speechTxt[condition::Right][3 * r + 2] = "70";
    calc.Option1_Click(condition::Right);
    for (int answer : {No, Yes}) {
        ui.messages().shown.clear();
        ui.messages().answers = {answer};
        chooseLevel(115);
        count(3, 1);
        calc.saveCalculatedScore();
        EXPECT_EQ(shownTexts(), std::vector<std::string>{"All speechogram data is full. Do you want to overwrite the last "
                                                         "score?"});
        if (answer == No) {
            EXPECT_EQ(row(condition::Right, 7)[2], "70");
            EXPECT_EQ(entries.rowLevel(7), 100);
            calc.ResetScore(0);
        } else {
            EXPECT_EQ(row(condition::Right, 7), (std::array<std::string, 3>{"4", "3", "75"}));
            EXPECT_EQ(entries.rowLevel(7), 115);
        }
    }
}

TEST_F(CalculatorTest, EachConditionWritesItsOwnBoxes) {
    for (int16_t c = 0; c < condition::Count; ++c) {
        calc.Option1_Click(c);
        // Condition c uses row c with c + 1 correct of c + 2 words, so a score in the wrong
        // condition or row is noticed.
        chooseLevel(static_cast<int16_t>(30 + 10 * c)); // row c
        count(c + 1, 1);
        calc.saveCalculatedScore();
    }
    for (int16_t c = 0; c < condition::Count; ++c)
        for (int i = 0; i < kSpeechBoxes; ++i) {
            const bool own = i / 3 == c;
            const std::string expected =
                !own ? "" : i % 3 == 0 ? std::to_string(c + 2) : i % 3 == 1 ? std::to_string(c + 1) : "";
            // The score box of the own row is left out because expected does not work out its
            // value.
            if (i % 3 != 2 || !own) {
                EXPECT_EQ(entries.speechTxt[c][i], expected) << c << " " << i;
            }
        }
}

// What counts is the number of words, not the score: 0 of 5 is a result. Cancel makes Form_Unload
// return false and keeps the counts, so the second call asks again and can still save them.
TEST_F(CalculatorTest, NoWordCorrectIsAResultSavedAndAskedAboutAtClose) {
    count(0, 5);
    EXPECT_EQ(calc.score, 0);
    ui.messages().answers = {Cancel};
    EXPECT_FALSE(calc.Form_Unload());
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Do you want to save the calculated score?"});
    ui.messages().answers = {Yes};
    EXPECT_TRUE(calc.Form_Unload());
    EXPECT_EQ(row(condition::Unaided, 0), (std::array<std::string, 3>{"5", "0", "0"}));
    // Nothing counted: nothing asked.
    ui.messages().shown.clear();
    EXPECT_TRUE(calc.Form_Unload());
    EXPECT_TRUE(ui.messages().shown.empty());
}

TEST_F(CalculatorTest, ConditionChangeAsksOnlyWhenAWordWasCounted) {
    calc.Option1_Click(condition::Left);
    EXPECT_TRUE(ui.messages().shown.empty());
    count(0, 3);
    ui.messages().answers = {Yes};
    // The answer Yes must save under Left, the condition the words were counted for, before the
    // switch to Binaural.
    calc.Option1_Click(condition::Binaural);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"This will reset the current test score. Do you want to save it? "});
    EXPECT_EQ(row(condition::Left, 0), (std::array<std::string, 3>{"3", "0", "0"}));
    EXPECT_EQ(calc.condition, condition::Binaural);
    EXPECT_EQ(calc.total, 0);
}

// Level 0 is accepted when chosen, but the reset that comes with a change of condition replaces it
// by 30.
TEST_F(CalculatorTest, LevelZeroBecomesTheFirstDefaultAtTheNextReset) {
    chooseLevel(0);
    EXPECT_EQ(calc.level, 0);
    calc.Option1_Click(condition::Right);
    EXPECT_EQ(calc.level, 30);
}

// kNoValue is matched like any other level: the score goes to row 4, though row 0 is free too.
TEST_F(CalculatorTest, NoDataLevelMatchesNoDataRows) {
    entries.selectRowLevel(4, kNoValue);
    chooseLevel(kNoValue);
    count(1, 0);
    calc.saveCalculatedScore();
    EXPECT_EQ(row(condition::Unaided, 4), (std::array<std::string, 3>{"1", "1", "100"}));
}

TEST_F(CalculatorTest, AFullCountIsRefusedByKeyWithAReportAndByButtonSilently) {
    // The largest 16-bit count, with 32000 + 767 = 32767 so that the three fields agree. One more
    // word must change none of them, on either path.
    calc.total = 32767;
    calc.correct = 32000;
    calc.incorrect = 767;
    calc.Form_KeyDown(vk::Add, 0);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"Form_KeyDown_ERR: Overflow"});
    calc.calButton_Click(0);
    EXPECT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(calc.total, 32767);
    EXPECT_EQ(calc.correct, 32000);
    EXPECT_EQ(calc.incorrect, 767);
}

TEST_F(CalculatorTest, ASaveFailureIsReported) {
    // Makes the redraw at the end of the save throw. The error has to be reported by the save
    // itself, and the suppress flag must be 0 again, or later control events would be ignored.
    host.throwOn = "refreshSpeechogramCurves";
    count(1, 0);
    calc.saveCalculatedScore();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"saveCalculatedScore_ERR: Object variable not set"});
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
}
