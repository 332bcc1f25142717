/*
 * Applies the input rules of the speech boxes and keeps total, correct and score of a row
 * consistent. Key handlers filter a key before it reaches a box, by setting keyAscii to 0 to
 * refuse it, and speechTxt_Validate later reconciles the row. The userChose, userSet and
 * userEdited methods store a choice in the shared entries and then notify listeners. Redraws
 * caused by level and curve clicks are held back while suppressControlEvents is set.
 */
#include "audiogram/speech_rules.h"

#include "host/error_report.h"
#include "host/helpers.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

namespace zam::audiogram {

namespace {

// A box's value as the checks read it: its number as a 16-bit whole number, 999 when it holds
// no number.
int16_t boxValue(const std::string& text) {
    if (!runtime::isNumeric(text)) return static_cast<int16_t>(kNoValue);
    return runtime::toInteger(runtime::toDouble(text));
}

// num / den rounded half to even; Overflow when the result leaves 16 bits.
int16_t roundedQuotient(int32_t num, int32_t den) { return runtime::toInteger(static_cast<double>(num) / den); }

int askOkCancel(const std::string& text) { return ui::msgBox(text, ui::mb::OKCancel, host::kApplicationTitle); }

// Indexed by condition, so speechTxt_Validate checks the condition before using it.
const char* const kValidateTraps[condition::Count] = {"speechTxtR_Validate_ERR: ", "speechTxtL_Validate_ERR: ",
                                                      "speechTxtB_Validate_ERR: ", "speechTxtU_Validate_ERR: "};

} // namespace

// Returns the percentage and whether it differs from the entered one: 18 of 24 gives 1800 / 24 =
// 75. A total of 0, or one below the correct count, gives 0.
ScoreCheck recalculateScore(int16_t total, int16_t correct, int16_t enteredScore) {
    int16_t score = 0;
    if (total > 0 && total >= correct) score = roundedQuotient(int32_t{correct} * 100, total);
    return {score != enteredScore, score};
}

// Decides on a key without inserting it. A refused key becomes 0, and text may be cleared so that
// the digit replaces what was there; adding the character is left to the caller.
void speechTxtKeypress(std::string& text, int16_t index, int16_t& keyAscii) {
    try {
        // Every third box is a score and ends at 100. The counts end at 998, which keeps 999 free
        // as the mark for a box without a number.
        const int32_t limit = index % 3 == 2 ? 100 : 998;
        const bool printable = keyAscii > 0 && keyAscii < 128;
        const std::string ch = printable ? std::string(1, static_cast<char>(keyAscii)) : std::string();
        if (host::isDigitChar(ch)) {
            // Text that is no number is thrown away, and the digit starts the box anew; one digit
            // is within either limit.
            if (!runtime::isNumeric(text)) {
                text.clear();
                return;
            }
            // Compared as a number, so that a long text refuses the key instead of overflowing.
            const double candidate = runtime::roundHalfEven(runtime::toDouble(text + ch));
            // In a score box holding 10, a typed 0 makes 100 and passes, while a typed 5 makes 105
            // and is refused.
            if (candidate < 0 || candidate > limit) {
                keyAscii = 0;
                return;
            }
            // A box holding 0 takes the digit in place of the 0.
            if (runtime::toDouble(text) == 0 && text.find('.') == std::string::npos) text.clear();
            return;
        }
        // These keys pass unchanged; anything else that is no digit is refused.
        if (keyAscii == '.' || keyAscii == key::Backspace || keyAscii == key::Tab || keyAscii == key::Enter) return;
        keyAscii = 0;
    } catch (...) {
        host::showErrorMessage("speechTxtKeypress_ERR: ", false, 0);
    }
}

// Applies a key at the end of the text. A key refused by a filter arrives as 0 and falls below the
// printable range, so it adds nothing. A maxLength of 0 means no limit.
void typeIntoBox(std::string& text, int16_t keyAscii, size_t maxLength) {
    if (keyAscii == key::Backspace) {
        if (!text.empty()) text.pop_back();
        return;
    }
    if (keyAscii < 32 || keyAscii > 126) return;
    if (maxLength && text.size() >= maxLength) return;
    text += static_cast<char>(keyAscii);
}

void SpeechRules::fillSpeechAmplitudeCombo() {
    // Saved and put back because resetSpeechogramData calls this with the flag already raised.
    const int16_t saved = host::moduleFlags.suppressControlEvents;
    host::moduleFlags.suppressControlEvents = -1;
    for (int r = 0; r < kSpeechRows; ++r)
        entries_.selectRowLevel(r, host::audiometerSettings.speechDefaultAmplitude[static_cast<size_t>(r)]);
    host::moduleFlags.suppressControlEvents = saved;
    entries_.changed.notify();
}

void SpeechRules::resetSpeechogramData(bool noQuestion) {
    host::moduleFlags.suppressControlEvents = -1;
    if (!noQuestion &&
        ui::msgBox("This will reset speechogram data. Do you want to continue? ", ui::mb::YesNo,
                   host::kApplicationTitle) != ui::mb::Yes) {
        host::moduleFlags.suppressControlEvents = 0;
        return;
    }
    fillSpeechAmplitudeCombo();
    host::moduleFlags.suppressControlEvents = -1;
    for (int16_t c = 0; c < condition::Count; ++c) {
        const std::string total = runtime::toText(host::audiometerSettings.speechDefaultWordCount[static_cast<size_t>(c)]);
        // The boxes at 0, 3, 6 and so on are totals and get the condition's default word count;
        // correct and score start empty.
        for (int i = 0; i < kSpeechBoxes; ++i) entries_.speechTxt[c][i] = i % 3 == 0 ? total : std::string();
    }
    entries_.changed.notify();
    host_.refreshSpeechogramCurves();
    // Lowered only after the host has redrawn, so clicks set off by the new contents do not cause
    // redraws of their own.
    host::moduleFlags.suppressControlEvents = 0;
}

void SpeechRules::speechTxt_KeyPress(int16_t cond, int16_t index, int16_t& keyAscii) {
    std::string& text = entries_.speechTxt.at(static_cast<size_t>(cond)).at(static_cast<size_t>(index));
    // The filter may clear the text, so a copy tells whether listeners need to hear of it. The
    // modified flag is set even for a refused key.
    const std::string before = text;
    speechTxtKeypress(text, index, keyAscii);
    grids_.setModifiedFlag();
    if (text != before) entries_.changed.notify();
}

// Brings a row back into agreement after one of its boxes was edited. An edited total or correct
// count renews the score. An edited score fills in a missing count or, if it conflicts with the
// counts, asks which side gives way. With too few numbers to derive anything, the row stays as it
// is.
void SpeechRules::speechTxtVALIDATE(int16_t cond, int16_t index) {
    try {
        auto& boxes = entries_.speechTxt.at(static_cast<size_t>(cond));
        // Box 7 belongs to row 2, column 1, the correct count.
        const int r = index / 3, c = index % 3;
        std::string& totalBox = boxes.at(static_cast<size_t>(3 * r));
        std::string& correctBox = boxes.at(static_cast<size_t>(3 * r + 1));
        std::string& scoreBox = boxes.at(static_cast<size_t>(3 * r + 2));
        const int16_t T = boxValue(totalBox);
        int16_t C = boxValue(correctBox);
        const int16_t S = boxValue(scoreBox);
        auto set = [&](std::string& box, int16_t x) {
            box = runtime::toText(x);
            entries_.changed.notify();
        };
        const int16_t none = static_cast<int16_t>(kNoValue);

        if (c == 0) {
            if (T != none && C != none) {
                const int16_t x = recalculateScore(T, C, S).score;
                // A score box holding no number reads as 999, so the computed percentage differs
                // and fills it.
                if (x != S) set(scoreBox, x);
            }
        } else if (c == 1) {
            if (T != none && C != none) {
                if (C > T) {
                    const int answer =
                        askOkCancel(std::string("Number of correct words can not be higher than the total number of "
                                                "words. ") +
                                    "The correct number of words will be changed to the total number of words. Do "
                                    "you want to continue? ");
                    // Refusing sets the count to 0 rather than back to what it was, and the score
                    // below then becomes 0.
                    C = answer == ui::mb::OK ? T : 0;
                    set(correctBox, C);
                }
                const int16_t x = recalculateScore(T, C, S).score;
                if (x != S) set(scoreBox, x);
            }
        } else if (T == none) {
            // Works back from the percentage: 18 correct at 75 gives 1800 / 75 = 24 words. A score
            // of 0 is left out because it would be the divisor.
            if (C != none && S != none && S != 0) set(totalBox, roundedQuotient(int32_t{C} * 100, S));
        } else if (C == none) {
            // With 24 words and a score of 75, 1800 / 100 gives 18 correct.
            if (S != none) set(correctBox, roundedQuotient(int32_t{T} * S, 100));
        } else {
            const int16_t x = recalculateScore(T, C, S).score;
            if (x != S) {
                // With 24 words, 18 correct and 50 entered, OK lowers correct to 12 and Cancel
                // puts 75 back. A score box left without a number gets the computed percentage
                // with either answer.
                const int answer = askOkCancel(
                    std::string("This score conflicts with the number of correct words entered as a percentage ") +
                    "of the total number of words. Entering this value will change the entered value for " +
                    "correct number of words. Do you want to continue?");
                if (answer != ui::mb::OK) {
                    set(scoreBox, x);
                } else if (S != none) {
                    set(correctBox, roundedQuotient(int32_t{T} * S, 100));
                } else {
                    set(scoreBox, x);
                    set(correctBox, roundedQuotient(int32_t{T} * x, 100));
                }
            }
        }
        host_.refreshSpeechogramCurves();
    } catch (...) {
        host::showErrorMessage("speechTxtVALIDATE_ERR: ", false, 0);
    }
}

void SpeechRules::speechTxt_Validate(int16_t cond, int16_t index) {
    if (cond < 0 || cond >= condition::Count) return;
    if (index < 0 || index >= kSpeechBoxes) {
        try {
            // Raised only to be caught at once, so that a bad box index is reported in the same
            // way as a failure inside a handler.
            runtime::raise(runtime::err::SubscriptOutOfRange);
        } catch (...) {
            host::showErrorMessage(kValidateTraps[cond], false, 0);
        }
        return;
    }
    speechTxtVALIDATE(cond, index);
}

void SpeechRules::speechAmpCmb_Click(int16_t) {
    // Code that fills the lists raises the flag and redraws once itself, so a redraw per changed
    // row is avoided.
    if (host::moduleFlags.suppressControlEvents) return;
    host_.refreshSpeechogramCurves();
}

void SpeechRules::spcCrvChk_Click(int16_t) {
    if (host::moduleFlags.suppressControlEvents) return;
    host_.refreshSpeechogramCurves();
}

// Handles Delete, which empties the whole box; character keys are dealt with in spcTxt1_KeyPress.
void SpeechRules::spcTxt1_KeyDown(int16_t index, int16_t keyCode) {
    std::string& text = entries_.spcTxt1.at(static_cast<size_t>(index));
    grids_.setModifiedFlag();
    if (keyCode == key::Delete && !text.empty()) {
        text.clear();
        entries_.changed.notify();
    }
}

// Edits or filters the key and tells the caller which neighbouring cell to move to. A key left
// nonzero is still to be applied by the caller.
CellMove SpeechRules::spcTxt1_KeyPress(int16_t index, int16_t& keyAscii) {
    std::string& text = entries_.spcTxt1.at(static_cast<size_t>(index));
    // Four characters fill a box; a key refused here does not mark the test as modified.
    if (text.size() > 3 && keyAscii != key::Backspace) {
        keyAscii = 0;
        return CellMove::None;
    }
    grids_.setModifiedFlag();
    switch (keyAscii) {
    case key::Backspace:
        // The last character goes, wherever the caret stands.
        if (!text.empty()) {
            text.pop_back();
            entries_.changed.notify();
        }
        // The deletion is already done, so the key is cleared to keep it from being applied a
        // second time.
        keyAscii = 0;
        return CellMove::None;
    case key::Tab: return CellMove::Right;
    case key::Enter: return CellMove::Down;
    case key::Minus:
        // A box takes one minus sign; a second is refused.
        if (text.find('-') != std::string::npos) keyAscii = 0;
        return CellMove::None;
    default:
        if (keyAscii < '0' || keyAscii > '9') keyAscii = 0;
        return CellMove::None;
    }
}

void SpeechRules::SSCommand2_Click() {
    resetSpeechogramData(false);
    grids_.setModifiedFlag();
}

// Stores the choice before calling the click handler, so the redraw it asks for comes after the
// entries have changed.
void SpeechRules::userChoseRowLevel(int16_t row, int16_t itemIndex) {
    entries_.speechAmpCmb.at(static_cast<size_t>(row)) = itemIndex;
    grids_.setModifiedFlag();
    entries_.changed.notify();
    speechAmpCmb_Click(row);
}

// Unlike a new row level, a changed curve tick does not set the modified flag.
void SpeechRules::userSetCurveCheck(int16_t cond, bool ticked) {
    entries_.spcCrvChk.at(static_cast<size_t>(cond)) = ticked;
    entries_.changed.notify();
    spcCrvChk_Click(cond);
}

void SpeechRules::userChoseWordList(int16_t k, int16_t itemIndex) {
    entries_.SrtWLCmb.at(static_cast<size_t>(k)) = itemIndex;
    grids_.setModifiedFlag();
    entries_.changed.notify();
}

void SpeechRules::userChoseOutput(int16_t k, int16_t itemIndex) {
    entries_.SrtOutputCmb.at(static_cast<size_t>(k)) = itemIndex;
    grids_.setModifiedFlag();
    entries_.changed.notify();
}

void SpeechRules::userEditedDiscrimination(int16_t test, int16_t index, const std::string& text) {
    // Test 0 uses the first set of boxes, any other value the second.
    auto& boxes = test == 0 ? entries_.spcDiscTxt1 : entries_.spcDiscTxt2;
    boxes.at(static_cast<size_t>(index)) = text;
    grids_.setModifiedFlag();
    entries_.changed.notify();
}

void SpeechRules::userChoseAidCondition(int16_t index) {
    // The two buttons of one test are a pair: choosing one clears the other.
    const size_t i = static_cast<size_t>(index);
    entries_.dscrAidCond.at(i) = true;
    // Flipping the lowest bit finds the partner: 0 pairs with 1, and 2 with 3.
    entries_.dscrAidCond.at(i ^ 1u) = false;
    grids_.setModifiedFlag();
    entries_.changed.notify();
}

void SpeechRules::userSetWithNoise(int16_t test, bool checked) {
    entries_.SSCheckWN1.at(static_cast<size_t>(test)) = checked;
    grids_.setModifiedFlag();
    entries_.changed.notify();
}

// Replaces the whole text without filtering or reconciling the row, which is left to
// speechTxt_Validate. The modified flag is set in speechTxt_KeyPress, not here.
void SpeechRules::userEditedSpeechBox(int16_t cond, int16_t index, const std::string& text) {
    entries_.speechTxt.at(static_cast<size_t>(cond)).at(static_cast<size_t>(index)) = text;
    entries_.changed.notify();
}

// Stores the text as given; the length and character rules apply in spcTxt1_KeyPress, which also
// sets the modified flag.
void SpeechRules::userEditedThreshold(int16_t index, const std::string& text) {
    entries_.spcTxt1.at(static_cast<size_t>(index)) = text;
    entries_.changed.notify();
}

} // namespace zam::audiogram
