#pragma once
#include "audiogram/data_grids.h"
#include "audiogram/entry_host.h"
#include "audiogram/grid_entry.h"
#include "audiogram/speech_entries.h"

#include <cstdint>
#include <string>

// The rules of the speech entry: the level lists and their reset, the key rules of the count,
// score and threshold boxes, the row cross-check and what the user's choices mark.
namespace zam::audiogram {

struct ScoreCheck {
    bool mismatch;
    int16_t score;
};

// correct × 100 / total, rounded half to even, when total > 0 and total ≥ correct, else 0;
// the product is formed in 32 bits.
ScoreCheck recalculateScore(int16_t total, int16_t correct, int16_t enteredScore);

// The key rule of a count or score box (limit 100 for a score box, index mod 3 = 2, else
// 998). Sets `keyAscii` to 0 to refuse the key; may change `text` first (a box without a
// number, or holding 0, is emptied so that the digit replaces it). A key that is taken goes
// on to the box.
void speechTxtKeypress(std::string& text, int16_t index, int16_t& keyAscii);

// What a single-line box does with a key that was taken, the caret at the end: Backspace
// removes the last character, a printable character is appended while the text is shorter
// than `maxLength` (0: no limit). Used where no text box does it (tests, the headless paths).
void typeIntoBox(std::string& text, int16_t keyAscii, size_t maxLength = 0);

class SpeechRules {
public:
    SpeechRules(SpeechEntries& entries, AudiogramDataGrids& grids, EntryHost& host)
        : entries_(entries), grids_(grids), host_(host) {}

    SpeechEntries& entries() { return entries_; }

    // Selects each row's default level from the settings (suppressControlEvents meanwhile).
    void fillSpeechAmplitudeCombo();
    // Asks "This will reset speechogram data. Do you want to continue? " unless told not to;
    // then default levels, default totals, empty correct and score boxes. Leaves
    // suppressControlEvents False.
    void resetSpeechogramData(bool noQuestion = false);

    // A key typed into box `index` of a condition: the key rule, then the test is marked.
    void speechTxt_KeyPress(int16_t cond, int16_t index, int16_t& keyAscii);
    // Box `index` of a condition lost the focus: the row cross-check. Reports
    // "speechTxtVALIDATE_ERR: " and stops on a failure (then no redraw).
    void speechTxtVALIDATE(int16_t cond, int16_t index);
    // The Validate handler: reports "speechTxtR_Validate_ERR: " (L, B, U) when the boxes
    // cannot be collected.
    void speechTxt_Validate(int16_t cond, int16_t index);

    // The redraws of the level lists' and curve checks' Click, unless suppressed.
    void speechAmpCmb_Click(int16_t row);
    void spcCrvChk_Click(int16_t cond);

    // Threshold boxes spcTxt1: every key down marks the test and Delete empties the box;
    // the key press rule takes digits and one "-" (a box of more than 3 characters only
    // Backspace). Tab and Enter give the move of a Right or Down arrow key.
    void spcTxt1_KeyDown(int16_t index, int16_t keyCode);
    CellMove spcTxt1_KeyPress(int16_t index, int16_t& keyAscii);

    // "Clear speech audiogram data and reset to deaults": the reset with its question, then the
    // test is marked whatever the answer.
    void SSCommand2_Click();

    // The user's own changes, which mark the test (what code writes does not).
    void userChoseRowLevel(int16_t row, int16_t itemIndex);
    void userSetCurveCheck(int16_t cond, bool ticked);
    void userChoseWordList(int16_t k, int16_t itemIndex);
    void userChoseOutput(int16_t k, int16_t itemIndex);
    void userEditedDiscrimination(int16_t test, int16_t index, const std::string& text);
    void userChoseAidCondition(int16_t index);
    void userSetWithNoise(int16_t test, bool checked);
    // Text the user's editing left in a count, score or threshold box.
    void userEditedSpeechBox(int16_t cond, int16_t index, const std::string& text);
    void userEditedThreshold(int16_t index, const std::string& text);

private:
    SpeechEntries& entries_;
    AudiogramDataGrids& grids_;
    EntryHost& host_;
};

} // namespace zam::audiogram
