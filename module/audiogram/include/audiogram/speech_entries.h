#pragma once
#include "audiogram/change_signal.h"

#include <array>
#include <cstdint>
#include <string>

// The speech audiometry entries of the word recognition and speech audiogram tabs, as the
// texts and choices of their controls. Code that writes them (the session display, the
// calculator) calls `changed.notify()` when it is done so that the views show them.
namespace zam::audiogram {

inline constexpr int32_t kNoValue = 999; // the no-value marker of speech entries and levels

// Speech audiogram conditions: the box arrays speechTxtR, speechTxtL, speechTxtB, speechTxtU.
namespace condition {
inline constexpr int16_t Right = 0;
inline constexpr int16_t Left = 1;
inline constexpr int16_t Binaural = 2;
inline constexpr int16_t Unaided = 3;
inline constexpr int16_t Count = 4;
} // namespace condition

inline constexpr int kSpeechRows = 8;
inline constexpr int kSpeechBoxes = 3 * kSpeechRows; // box 3r: total, 3r + 1: correct, 3r + 2: score

// An item of a list: its text and its item data.
struct ListItem {
    const char* text;
    int32_t data;
};

// The 26 items of every speech level list: " 0", " 5", ... " 120" with the level as item
// data, then "No Data" (999).
const std::array<ListItem, 26>& speechLevelItems();
// The word-list lists SrtWLCmb and the output lists SrtOutputCmb (their design items).
const std::array<ListItem, 16>& wordListItems();
const std::array<ListItem, 4>& outputItems();
// The first item position whose item data equals `data`, -1 when none.
int16_t findSpeechLevelItem(int32_t data);

struct SpeechEntries {
    // speechTxtR, speechTxtL, speechTxtB, speechTxtU, by condition.
    std::array<std::array<std::string, kSpeechBoxes>, condition::Count> speechTxt;
    // Selected item of each row's level list speechAmpCmb(r); -1 none.
    std::array<int16_t, kSpeechRows> speechAmpCmb;
    // The speech threshold boxes (at most 3 characters each).
    std::array<std::string, 22> spcTxt1;
    // Discrimination tests I and II: 0-2 score right, left, binaural; 3-5 level; 6-7 mask.
    std::array<std::string, 8> spcDiscTxt1;
    std::array<std::string, 8> spcDiscTxt2;
    // Selected item of the word-list and output lists, k = 0..7; -1 none.
    std::array<int16_t, 8> SrtWLCmb;
    std::array<int16_t, 8> SrtOutputCmb;
    // Option buttons "Aided" (0, 2) and "Unaided" (1, 3) of the two discrimination tests.
    std::array<bool, 4> dscrAidCond{};
    // "With Noise" of test I (0) and test II (1).
    std::array<bool, 2> SSCheckWN1{};
    // The curve checks of the four conditions; they start ticked.
    std::array<bool, condition::Count> spcCrvChk;

    ChangeSignal changed;

    SpeechEntries();

    // The item data of row r's selected level, 999 when none is selected.
    int32_t rowLevel(int row) const;
    // Selects the first item of row r whose item data is `level`; none when no item has it.
    void selectRowLevel(int row, int32_t level);
};

} // namespace zam::audiogram
