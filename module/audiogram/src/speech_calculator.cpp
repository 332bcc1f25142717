/*
 * Counts the correct and incorrect words of a speech test, turns them into a percentage and saves
 * the result in the speech entries. Keys and buttons go through CountCorrect or CountIncorrect and
 * then UpdateScore. A save picks a row by the current condition and level, writes its three boxes
 * and starts a new count through ResetScore. While code changes the controls,
 * suppressControlEvents is raised, and the option and level click handlers return at once.
 */
#include "audiogram/speech_calculator.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

namespace zam::audiogram {

void SpeechCalculator::Form_Load() {
    host::moduleFlags.suppressControlEvents = 0;
    condition = condition::Unaided;
    ResetScore(0);
}

// Starts a new count at the given level. An empty argument and 0 both mean the first default
// speech amplitude. On leaving, the flag is set to 0 and not to its former value, so a caller that
// still needs suppression has to raise it again.
void SpeechCalculator::ResetScore(std::optional<int16_t> newLevel) {
    host::moduleFlags.suppressControlEvents = -1;
    level = newLevel && *newLevel != 0 ? *newLevel : host::audiometerSettings.speechDefaultAmplitude[0];
    total = score = correct = incorrect = 0;
    speechAmpCmb = 0;
    if (const int16_t item = findSpeechLevelItem(level); item >= 0) speechAmpCmb = item;
    changed.notify();
    host::moduleFlags.suppressControlEvents = 0;
}

// With 17 of 20 words correct, 1700 / 20 gives 85. A total of 0 gives a score of 0 and avoids the
// division.
void SpeechCalculator::UpdateScore() {
    // correct × 100 is formed in 32 bits, so that any 16-bit count gives its score.
    score = total >= 1 ? runtime::toInteger(static_cast<double>(int32_t{correct} * 100) / total) : 0;
    changed.notify();
}

// Both new counts are formed before either is stored, so an overflow error leaves total and
// correct unchanged together. The score is not renewed here; callers follow with UpdateScore.
void SpeechCalculator::CountCorrect() {
    const int16_t newTotal = runtime::checkedInteger(int32_t{total} + 1);
    const int16_t newCorrect = runtime::checkedInteger(int32_t{correct} + 1);
    total = newTotal;
    correct = newCorrect;
    changed.notify();
}

// Follows the same order as CountCorrect, which keeps total equal to correct plus incorrect.
void SpeechCalculator::CountIncorrect() {
    const int16_t newTotal = runtime::checkedInteger(int32_t{total} + 1);
    const int16_t newIncorrect = runtime::checkedInteger(int32_t{incorrect} + 1);
    total = newTotal;
    incorrect = newIncorrect;
    changed.notify();
}

// A row owns three neighbouring boxes for total, correct and score: row 2 uses 6, 7 and 8. The
// score must be up to date before the call.
void SpeechCalculator::writeRow(int row) {
    auto& boxes = entries_.speechTxt.at(static_cast<size_t>(condition));
    boxes.at(static_cast<size_t>(3 * row + 2)) = runtime::toText(score);
    boxes.at(static_cast<size_t>(3 * row + 1)) = runtime::toText(correct);
    boxes.at(static_cast<size_t>(3 * row)) = runtime::toText(total);
}

// Looks first for rows already set to the current level, then for the first row with an empty
// score, and last offers to overwrite the bottom row. The count is reset only when something was
// written, so a declined save keeps the running test.
void SpeechCalculator::saveCalculatedScore() {
    try {
        host::moduleFlags.suppressControlEvents = -1;
        // A list with no word repeated correctly is a result too: save whenever a word counted.
        if (counted()) {
            const auto& boxes = entries_.speechTxt.at(static_cast<size_t>(condition));
            bool written = false, declined = false;
            int freeRow = -1;
            for (int r = 0; r < kSpeechRows; ++r) {
                // A row with no level selected is neither a match nor a free row.
                if (entries_.speechAmpCmb[static_cast<size_t>(r)] < 0) continue;
                const bool emptyScore = boxes[static_cast<size_t>(3 * r + 2)].empty();
                if (entries_.rowLevel(r) == level) {
                    // An empty score is filled without asking. The scan goes on after a match, so
                    // a second row at the same level is handled too.
                    if (emptyScore ||
                        ui::msgBox("Do you want to overwrite the existing score for this amplitude level? ",
                                   ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes) {
                        writeRow(r);
                        written = true;
                    } else {
                        // Remembered so that a refused overwrite does not send the score to
                        // another row instead.
                        declined = true;
                    }
                } else if (emptyScore && freeRow < 0) {
                    freeRow = r;
                }
            }
            if (!written && !declined) {
                int row = freeRow;
                // Asked only when no free row was found; any answer but Yes leaves row at -1 and
                // nothing is written.
                if (row < 0 && ui::msgBox("All speechogram data is full. Do you want to overwrite the last score?",
                                          ui::mb::YesNo, host::kApplicationTitle) == ui::mb::Yes)
                    row = kSpeechRows - 1;
                if (row >= 0) {
                    writeRow(row);
                    // The row was set to some other level, so it takes over the calculator's level
                    // along with the score.
                    entries_.selectRowLevel(row, level);
                    written = true;
                }
            }
            if (written) {
                entries_.changed.notify();
                ResetScore(level);
                host_.refreshSpeechogramCurves();
            }
        }
        host::moduleFlags.suppressControlEvents = 0;
    } catch (...) {
        host::moduleFlags.suppressControlEvents = 0;
        host::showErrorMessage("saveCalculatedScore_ERR: ", false, 0);
    }
}

void SpeechCalculator::Form_KeyDown(int16_t keyCode, int16_t shift) {
    try {
        // True for Shift with no other modifier. Add and Subtract count unless that holds, while
        // OemPlus and OemMinus count only if it does, as plus on a US keyboard's main row needs
        // Shift.
        const bool shiftAlone = shift == shiftkey::Shift;
        switch (keyCode) {
        case vk::Add:
            if (!shiftAlone) {
                CountCorrect();
                UpdateScore();
            }
            break;
        case vk::Subtract:
            if (!shiftAlone) {
                CountIncorrect();
                UpdateScore();
            }
            break;
        case vk::OemPlus:
            if (shiftAlone) {
                CountCorrect();
                UpdateScore();
            }
            break;
        case vk::OemMinus:
            if (shiftAlone) {
                CountIncorrect();
                UpdateScore();
            }
            break;
        case vk::S: saveCalculatedScore(); break;
        case vk::R: ResetScore(0); break;
        default: break;
        }
    } catch (...) {
        host::showErrorMessage("Form_KeyDown_ERR: ", false, 0);
    }
}

void SpeechCalculator::calButton_Click(int16_t index) {
    try {
        // Button 0 counts an incorrect word, any other index a correct one.
        if (index == 0)
            CountIncorrect();
        else
            CountCorrect();
        UpdateScore();
    } catch (...) {
        // A full count takes no further word; the buttons say nothing.
    }
}

void SpeechCalculator::Option1_Click(int16_t index) {
    if (host::moduleFlags.suppressControlEvents) return;
    if (counted() && ui::msgBox("This will reset the current test score. Do you want to save it? ", ui::mb::YesNo,
                                host::kApplicationTitle) == ui::mb::Yes)
        saveCalculatedScore();
    // Assigned only after the save, because saveCalculatedScore files the score under the current
    // condition.
    condition = index;
    ResetScore(level);
}

void SpeechCalculator::speechAmpCmb_Click() {
    if (host::moduleFlags.suppressControlEvents) return;
    // Stays in force when the index points outside the list, as it does with nothing selected.
    level = kNoValue;
    const auto& items = speechLevelItems();
    if (speechAmpCmb >= 0 && speechAmpCmb < static_cast<int16_t>(items.size()))
        level = static_cast<int16_t>(items[static_cast<size_t>(speechAmpCmb)].data);
}

void SpeechCalculator::userChoseLevel(int16_t itemIndex) {
    speechAmpCmb = itemIndex;
    speechAmpCmb_Click();
    changed.notify();
}

// Returns whether the form may close. Yes and No both allow it, even if the user then declines the
// overwrite during the save; any other answer keeps the form open.
bool SpeechCalculator::Form_Unload() {
    if (!counted()) return true;
    switch (ui::msgBox("Do you want to save the calculated score?", ui::mb::YesNoCancel, host::kApplicationTitle)) {
    case ui::mb::Yes: saveCalculatedScore(); return true;
    case ui::mb::No: return true;
    default: return false;
    }
}

} // namespace zam::audiogram
