#pragma once
#include "audiogram/entry_host.h"
#include "audiogram/speech_entries.h"

#include <cstdint>
#include <optional>

// The speech score calculator spcCalcForm: counts the words of a word-recognition test and
// saves total, correct and score into a row of the speech audiogram entries.
namespace zam::audiogram {

// Virtual key codes of the keys the calculator counts and saves with.
namespace vk {
inline constexpr int16_t S = 83;
inline constexpr int16_t R = 82;
inline constexpr int16_t Add = 107;      // numeric keypad +
inline constexpr int16_t Subtract = 109; // numeric keypad -
inline constexpr int16_t OemPlus = 187;  // "=" / "+" of the main keyboard
inline constexpr int16_t OemMinus = 189; // "-" / "_" of the main keyboard
} // namespace vk

// Shift state bits of a key event.
namespace shiftkey {
inline constexpr int16_t Shift = 1;
inline constexpr int16_t Ctrl = 2;
inline constexpr int16_t Alt = 4;
} // namespace shiftkey

class SpeechCalculator {
public:
    SpeechCalculator(SpeechEntries& entries, EntryHost& host) : entries_(entries), host_(host) {}

    // Window state.
    int16_t total = 0, correct = 0, incorrect = 0, score = 0;
    int16_t condition = condition::Unaided; // the option button chosen, Option1(0..3)
    int16_t level = kNoValue;               // the presentation level, 999 none
    int16_t speechAmpCmb = -1;              // the selected item of the window's level list

    ChangeSignal changed;

    // Opening: unaided condition, zero counts, the first default level.
    void Form_Load();
    // Zero counts; the level given (none or 0: the first default level) becomes the level.
    void ResetScore(std::optional<int16_t> newLevel = std::nullopt);
    void UpdateScore();
    // Count one word; a count that would pass 32767 raises Overflow and changes nothing.
    void CountCorrect();
    void CountIncorrect();
    // Writes the result into the row of the calculator's level, a free row, or row 7 after
    // asking; nothing when no word was counted. Reports "saveCalculatedScore_ERR: ".
    void saveCalculatedScore();

    // Handlers.
    void Form_KeyDown(int16_t keyCode, int16_t shift);  // reports "Form_KeyDown_ERR: "
    void calButton_Click(int16_t index);                // 0 incorrect, 1 correct
    void Option1_Click(int16_t index);                  // the condition change
    void speechAmpCmb_Click();
    void userChoseLevel(int16_t itemIndex);
    // Closing: true when the window may close (asks to save while a word is counted).
    bool Form_Unload();

private:
    bool counted() const { return total > 0; }
    void writeRow(int row);

    SpeechEntries& entries_;
    EntryHost& host_;
};

} // namespace zam::audiogram
