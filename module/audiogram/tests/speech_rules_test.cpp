/*
 * Checks the rules behind the speech entry boxes: which keys a box takes, how total, correct and
 * score of a row are made to agree when a box is left, and how defaults, reset and user choices
 * act. A key handler gets the key code by reference and sets it to 0 to refuse it; the text itself
 * is then changed by the test helper, as a text box would do. The cross-check runs in the validate
 * handler, fills in or corrects the row and redraws the curves. User actions set the modified
 * flag, while values written by code leave it alone.
 */
#include "audiogram/speech_rules.h"

#include "entry_fixture.h"

using namespace entrytest;
using zam::ui::mb::Cancel;
using zam::ui::mb::No;
using zam::ui::mb::OK;
using zam::ui::mb::Yes;

namespace {

struct SpeechTest : EntryFixture {
    SpeechEntries entries;
    SpeechRules rules{entries, grids, host};

    // Row 0 of a condition: total, correct, score.
    void row(int16_t cond, const char* t, const char* c, const char* s) {
        entries.speechTxt[cond][0] = t;
        entries.speechTxt[cond][1] = c;
        entries.speechTxt[cond][2] = s;
    }
    std::array<std::string, 3> row(int16_t cond) const {
        return {entries.speechTxt[cond][0], entries.speechTxt[cond][1], entries.speechTxt[cond][2]};
    }
    // Types keys into box `index` of a condition as its text box would.
    void type(int16_t cond, int16_t index, const std::string& keys) {
        for (char k : keys) {
            int16_t code = k == '\b' ? key::Backspace : static_cast<int16_t>(k);
            // The handler sees the box before the key takes effect and may set code to 0, in which
            // case nothing is typed.
            rules.speechTxt_KeyPress(cond, index, code);
            if (code) typeIntoBox(entries.speechTxt[cond][index], code);
        }
    }
};

} // namespace

TEST(RecalculateScore, Table) {
    struct Case {
        int16_t total, correct, entered, score;
        bool mismatch;
    };
    // Halves go to the even number: 1 of 8 is 12.5 and gives 12, which agrees with an entered 12.
    // More correct words than the total, or a total of 0, give score 0 without a mismatch, so
    // there is no division by zero. 998 of 998 shows that 998 * 100 does not overflow.
    const Case cases[] = {{8, 1, 12, 12, false}, {8, 3, 0, 38, true},    {8, 5, 62, 62, false}, {8, 7, 0, 88, true},
                          {500, 400, 80, 80, false}, {998, 998, 0, 100, true}, {5, 6, 0, 0, false},  {0, 0, 0, 0, false},
                          {25, 20, 90, 80, true}};
    for (const auto& c : cases) {
        const ScoreCheck r = recalculateScore(c.total, c.correct, c.entered);
        EXPECT_EQ(r.score, c.score) << c.correct << " of " << c.total;
        EXPECT_EQ(r.mismatch, c.mismatch) << c.correct << " of " << c.total;
    }
}

TEST_F(SpeechTest, KeyRulesOfTheCountAndScoreBoxes) {
    struct Case {
        int16_t index;
        const char* start;
        const char* keys;
        const char* text;
    };
    // The limit applies to the number the key would produce: 998 for the two counts and 100 for
    // the score.
    const Case cases[] = {
        {2, "10", "1", "10"},    // 101 > 100
        {2, "10", "0", "100"},
        {0, "99", "9", "99"},    // 999 > 998
        {0, "99", "8", "998"},
        {1, "", "12", "12"},
        {0, "ab", "3", "3"},     // no number: the digit replaces it
        {1, "0", "5", "5"},      // a 0 is replaced
        {2, "12", ".5", "12.5"}, // "." is taken
        {0, "12", "a-+", "12"},  // letters and signs are refused
        {0, "123", "\b", "12"},
        {0, "99999", "9", "99999"}, // refused, not an overflow
    };
    for (const auto& c : cases) {
        // Set directly, past the key rules, so that a box can start with texts such as "ab" or
        // "99999" that could not be typed.
        entries.speechTxt[condition::Left][c.index] = c.start;
        type(condition::Left, c.index, c.keys);
        EXPECT_EQ(entries.speechTxt[condition::Left][c.index], c.text) << c.start << " + " << c.keys;
    }
    EXPECT_TRUE(ui.messages().shown.empty());
    EXPECT_EQ(grids.getModifiedFlag(), -1);
}

// A 9 after "99" would make 999, above 998, so the key is dropped. The flag is set all the same.
TEST_F(SpeechTest, ARefusedKeyStillMarksTheTest) {
    entries.speechTxt[condition::Right][0] = "99";
    int16_t k = '9';
    rules.speechTxt_KeyPress(condition::Right, 0, k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(grids.getModifiedFlag(), -1);
}

TEST_F(SpeechTest, CrossCheckCases) {
    struct Case {
        const char* t;
        const char* c;
        const char* s;
        int16_t left; // the box being left: 0 total, 1 correct, 2 score
        std::vector<int> answers;
        const char* question; // the start of the question asked, "" none
        std::array<std::string, 3> after;
    };
    const char* kTooMany = "Number of correct words can not be higher than the total number of words. ";
    const char* kConflict = "This score conflicts with the number of correct words entered as a percentage ";
    // A missing value is derived from the other two: 20 correct at 80 percent give total 20 * 100
    // / 80 = 25, and 80 percent of 25 gives 20 correct. A score of 0 cannot give a total, so that
    // box stays empty. On a conflict OK keeps the entered score and recomputes the correct words,
    // 90 percent of 25 being 22.5 and so 22; Cancel puts back the score that follows from the
    // counts, 80.
    const Case cases[] = {
        {"25", "20", "", 1, {}, "", {"25", "20", "80"}},
        {"8", "1", "", 0, {}, "", {"8", "1", "12"}},
        {"8", "7", "", 1, {}, "", {"8", "7", "88"}},
        {"25", "30", "", 1, {OK}, kTooMany, {"25", "25", "100"}},
        {"25", "30", "", 1, {Cancel}, kTooMany, {"25", "0", "0"}},
        {"", "20", "80", 2, {}, "", {"25", "20", "80"}},
        {"", "", "0", 2, {}, "", {"", "", "0"}},
        {"", "20", "0", 2, {}, "", {"", "20", "0"}},
        {"25", "", "80", 2, {}, "", {"25", "20", "80"}},
        {"25", "20", "90", 2, {Cancel}, kConflict, {"25", "20", "80"}},
        {"25", "20", "90", 2, {OK}, kConflict, {"25", "22", "90"}},
        {"25", "20", "", 2, {OK}, kConflict, {"25", "20", "80"}},
        {"25", "20", "", 2, {Cancel}, kConflict, {"25", "20", "80"}},
        {"25", "", "", 0, {}, "", {"25", "", ""}},
        {"12.5", "5", "", 1, {}, "", {"12.5", "5", "42"}}, // 12.5 reads as 12
        {"500", "400", "", 1, {}, "", {"500", "400", "80"}},
    };
    for (const auto& c : cases) {
        ui.messages().shown.clear();
        ui.messages().answers.assign(c.answers.begin(), c.answers.end());
        host.calls.clear();
        row(condition::Binaural, c.t, c.c, c.s);
        rules.speechTxt_Validate(condition::Binaural, c.left);
        const std::string what = std::string(c.t) + "/" + c.c + "/" + c.s + " leaving " + std::to_string(c.left);
        EXPECT_EQ(row(condition::Binaural), c.after) << what;
        if (*c.question) {
            // ASSERT rather than EXPECT, because the lines below index the first message and must
            // not run without one.
            ASSERT_EQ(ui.messages().shown.size(), 1u) << what;
            // rfind with position 0 tests whether the message starts with the given text, so the
            // rest of the wording is left open.
            EXPECT_EQ(ui.messages().shown[0].text.rfind(c.question, 0), 0u) << what;
            EXPECT_EQ(ui.messages().shown[0].style, zam::ui::mb::OKCancel);
            EXPECT_EQ(ui.messages().shown[0].caption, "KORVA Audiometer Module");
        } else {
            EXPECT_TRUE(ui.messages().shown.empty()) << what;
        }
        // One redraw per validation, also when the row was left as it was.
        EXPECT_EQ(host.calls, std::vector<std::string>{"refreshSpeechogramCurves"}) << what;
    }
    // The cross-check writes by code: the test is not marked.
    EXPECT_EQ(grids.getModifiedFlag(), 0);
}

// The derived total is 998 * 100 / 1 = 99800, above 32767. The error comes before anything is
// written, so the row stays as entered and there is no redraw.
TEST_F(SpeechTest, CrossCheckReportsADerivedCountBeyond16Bits) {
    row(condition::Right, "", "998", "1"); // total 99800
    rules.speechTxt_Validate(condition::Right, 2);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"speechTxtVALIDATE_ERR: Overflow"});
    EXPECT_EQ(row(condition::Right), (std::array<std::string, 3>{"", "998", "1"}));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(SpeechTest, CrossCheckWritesOnlyItsOwnRowAndCondition) {
    for (int16_t c = 0; c < 4; ++c)
        for (int i = 0; i < kSpeechBoxes; ++i) entries.speechTxt[c][i] = std::to_string(c * 100 + i);
    // Copied before the row is prepared and then given the expected result: boxes 15 to 17 are row
    // 5, and 5 of 10 gives 50. The comparison at the end covers each box of the four conditions.
    auto before = entries.speechTxt;
    entries.speechTxt[condition::Unaided][15] = "10";
    entries.speechTxt[condition::Unaided][16] = "5";
    entries.speechTxt[condition::Unaided][17] = "";
    before[condition::Unaided][15] = "10";
    before[condition::Unaided][16] = "5";
    before[condition::Unaided][17] = "50";
    rules.speechTxt_Validate(condition::Unaided, 16);
    EXPECT_EQ(entries.speechTxt, before);
}

TEST_F(SpeechTest, TheValidateHandlersReportTheirOwnTrap) {
    // The last box is 23, so 24 is the first index outside. The message names the handler of the
    // Left boxes, unlike an error inside the cross-check, which is reported as speechTxtVALIDATE.
    rules.speechTxt_Validate(condition::Left, 24);
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"speechTxtL_Validate_ERR: Subscript out of range"});
}

TEST_F(SpeechTest, TheLevelListsHold26Items) {
    const auto& items = speechLevelItems();
    EXPECT_STREQ(items[0].text, " 0");
    EXPECT_EQ(items[0].data, 0);
    EXPECT_STREQ(items[24].text, " 120");
    EXPECT_EQ(items[24].data, 120);
    EXPECT_STREQ(items[25].text, "No Data");
    EXPECT_EQ(items[25].data, 999);
    // The item index is the level divided by 5, so item 4 is 20 dB.
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(items[i].data, static_cast<int32_t>(5 * i));
}

TEST_F(SpeechTest, ResetWithYesAndNo) {
    entries.speechTxt[condition::Left][4] = "7";
    entries.speechAmpCmb[3] = 2;
    ui.messages().answers = {No};
    rules.SSCommand2_Click();
    EXPECT_EQ(entries.speechTxt[condition::Left][4], "7");
    EXPECT_EQ(entries.speechAmpCmb[3], 2);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(grids.getModifiedFlag(), -1); // marked also after No
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
    EXPECT_EQ(ui.messages().shown.at(0).text, "This will reset speechogram data. Do you want to continue? ");

    // One word count per condition, in steps of 10, so that a total written under the wrong
    // condition shows.
    zam::host::audiometerSettings.speechDefaultWordCount = {50, 40, 30, 20};
    ui.messages().answers = {Yes};
    // Starts suppressed on purpose: the reset must still redraw, and it ends with the flag at 0
    // instead of putting back the -1 it found.
    zam::host::moduleFlags.suppressControlEvents = -1;
    rules.SSCommand2_Click();
    for (int16_t c = 0; c < 4; ++c)
        for (int i = 0; i < kSpeechBoxes; ++i)
            EXPECT_EQ(entries.speechTxt[c][i], i % 3 ? "" : std::to_string(50 - 10 * c)) << c << " " << i;
    for (int r = 0; r < kSpeechRows; ++r) EXPECT_EQ(entries.rowLevel(r), (r + 3) * 10);
    EXPECT_EQ(host.calls, std::vector<std::string>{"refreshSpeechogramCurves"});
    EXPECT_EQ(zam::host::moduleFlags.suppressControlEvents, 0);
}

TEST_F(SpeechTest, ADefaultLevelNoItemCarriesLeavesTheRowWithoutLevel) {
    // List levels are multiples of 5, so 33 has no item. The row ends with nothing selected, and
    // rowLevel then gives 999, the same value as "No Data".
    zam::host::audiometerSettings.speechDefaultAmplitude[5] = 33;
    rules.fillSpeechAmplitudeCombo();
    EXPECT_EQ(entries.speechAmpCmb[5], -1);
    EXPECT_EQ(entries.rowLevel(5), 999);
}

TEST_F(SpeechTest, UserChoicesMarkTheTestAndCodeDoesNot) {
    rules.fillSpeechAmplitudeCombo();
    entries.spcDiscTxt1[0] = "80";
    // Filling the lists and writing a text directly are not user actions. This line gives the
    // steps below their contrast.
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"level", [&] { rules.userChoseRowLevel(2, 4); }},
        {"word list", [&] { rules.userChoseWordList(6, 1); }},
        {"output", [&] { rules.userChoseOutput(3, 2); }},
        {"discrimination", [&] { rules.userEditedDiscrimination(1, 4, "45"); }},
        {"aid condition", [&] { rules.userChoseAidCondition(3); }},
        {"with noise", [&] { rules.userSetWithNoise(0, true); }},
    };
    for (const auto& s : steps) {
        // Cleared before each step, or the first one to set the flag would hide a later one that
        // does not.
        grids.clearModifiedFlag();
        s.act();
        EXPECT_EQ(grids.getModifiedFlag(), -1) << s.what;
    }
    EXPECT_EQ(entries.rowLevel(2), 20);
    // The first argument, 1, chose the second set of boxes and 4 the box in it.
    EXPECT_EQ(entries.spcDiscTxt2[4], "45");
    EXPECT_EQ(entries.dscrAidCond, (std::array<bool, 4>{false, false, false, true}));
    // The four choices exclude each other: choosing 2 must also clear 3.
    rules.userChoseAidCondition(2);
    EXPECT_EQ(entries.dscrAidCond, (std::array<bool, 4>{false, false, true, false}));
    // A curve check redraws but is no change of the test.
    grids.clearModifiedFlag();
    host.calls.clear();
    rules.userSetCurveCheck(1, false);
    EXPECT_EQ(grids.getModifiedFlag(), 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"refreshSpeechogramCurves"});
    // Suppressed clicks do not redraw.
    zam::host::moduleFlags.suppressControlEvents = -1;
    rules.speechAmpCmb_Click(0);
    rules.spcCrvChk_Click(0);
    // Still the single redraw from the curve check above, so neither suppressed click added one.
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(SpeechTest, ThresholdBoxKeys) {
    struct Case {
        const char* start;
        const char* keys;
        const char* text;
        CellMove move; // of the last key
    };
    // A minus is taken just as the first character, and a text of three characters takes no
    // fourth, so "-25" fits and "1234" can only be shortened. Tab and Enter leave the text alone
    // and ask for a move to the right or down.
    const Case cases[] = {
        {"", "-25", "-25", CellMove::None}, {"-", "-", "-", CellMove::None},   {"12", "a", "12", CellMove::None},
        {"12", "3", "123", CellMove::None}, {"123", "4", "123", CellMove::None}, {"45", "\b", "4", CellMove::None},
        {"45", "\t", "45", CellMove::Right}, {"45", "\r", "45", CellMove::Down}, {"1234", "5", "1234", CellMove::None},
        {"1234", "\b", "123", CellMove::None},
    };
    for (const auto& c : cases) {
        entries.spcTxt1[7] = c.start;
        CellMove move = CellMove::None;
        for (char k : std::string(c.keys)) {
            int16_t code = k == '\b' ? key::Backspace : k == '\t' ? key::Tab : k == '\r' ? key::Enter : k;
            move = rules.spcTxt1_KeyPress(7, code);
            // Control codes are not passed on to the box, so the shortened text after Backspace is
            // the work of the handler itself, unlike in the count and score boxes.
            if (code && code >= 32) typeIntoBox(entries.spcTxt1[7], code, 3);
        }
        EXPECT_EQ(entries.spcTxt1[7], c.text) << c.start << " + " << c.keys;
        EXPECT_EQ(move, c.move) << c.start << " + " << c.keys;
    }
    entries.spcTxt1[3] = "45";
    grids.clearModifiedFlag();
    // Delete arrives as a key-down event, not as a key press. It empties the whole box instead of
    // removing one character, and marks the test.
    rules.spcTxt1_KeyDown(3, key::Delete);
    EXPECT_EQ(entries.spcTxt1[3], "");
    EXPECT_EQ(grids.getModifiedFlag(), -1);
}
