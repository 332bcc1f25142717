#pragma once
#include "audiogram/speech_entries.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zam::audiogram {
class SpeechRules;
}

// The rules of the options window AudOptionsForm over a plain record of its controls' values:
// filling the controls from the settings record, applying them back, the key filter of the
// speech default boxes and the test for speech scores entered in the main window. The dialog
// shows the record and forwards its events here.
namespace zam::app::options {

inline constexpr int kCheckBoxes = 13;
inline constexpr int kPtFrequencies = 12;
inline constexpr int kSpeechLists = 8;
inline constexpr int16_t kNoResponseBox = 7; // "Listen Mode: Record only patient responses", inverted

// The check boxes Check1(0) to Check1(12), in their order.
const std::array<const char*, kCheckBoxes>& checkBoxCaptions();
// The delay list's items, the curve buttons with the curve type each stands for, the pure-tone
// average boxes.
const std::array<const char*, 6>& delayItems();
struct CurveButton {
    const char* caption;
    int16_t curveType;
};
const std::array<CurveButton, 5>& curveButtons();
const std::array<const char*, kPtFrequencies>& ptFrequencyCaptions();

struct ListItem {
    std::string text;
    int32_t data;
};

// The values of the window's controls.
struct Controls {
    std::array<bool, kCheckBoxes> Check1{};
    int16_t Combo1 = -1; // the delay list's selected index; -1 none
    enum class Symbols { None, USA, UK } symbols = Symbols::None; // selPic1(1), selPic1(0)
    enum class Increment { None, Five, TwoAndHalf } increment = Increment::None; // selPic2(0), selPic2(1)
    int16_t curve = -1; // the selected selPic3 button, 0 to 4; -1 none
    std::array<bool, kPtFrequencies> PtFreq{};
    struct SpeechList {
        std::vector<ListItem> items;
        int16_t selected = -1;
    };
    std::array<SpeechList, kSpeechLists> speechAmpCmb;
    std::string SRTtxt;
    std::array<std::string, 4> totalTxt; // right, left, binaural, unaided
};

// Fills every control from host::audiometerSettings and the two panel flags; out-of-range
// values are corrected in the record at once. Reports "displaySettings_ERR: " on a failure and
// stops there.
void displaySettings(Controls& c);

// What applying needs of the main window: its speech entries and the rules that reset them
// (none when no main window is loaded: then nothing is reset).
struct SpeechTarget {
    audiogram::SpeechEntries* entries = nullptr;
    audiogram::SpeechRules* rules = nullptr;
};

// Copies the controls into the settings record (correcting the controls where the record
// takes a replacement), then resets the main window's speech audiogram when a speech default
// changed: at once when no score is entered, after a Yes otherwise. True when it completed;
// a failure is reported ("applyChanges_ERR: ") and what was copied stays.
bool applyChanges(Controls& c, SpeechTarget speech);

// Whether any of the four conditions' score boxes holds a number.
bool speechScoresEntered(const audiogram::SpeechEntries& entries);

// Applies, then (only when the apply completed) writes the settings record's "Audiometric"
// entries and the symbol standard ("Dorvik System") in one replacement of the settings file.
// A failed write is reported ("saveAudSettings_ERR: ") and leaves the file as it was. True when
// both completed.
bool saveAudSettings(Controls& c, SpeechTarget speech);

// The key filter of SRTtxt (max 100) and totalTxt (max 998). `text` is the box's text and may
// be changed (a 0 that the digit replaces is emptied); the key that goes through, 0 when it
// is dropped.
int16_t filterKey(std::string& text, int16_t key, int32_t max);
inline constexpr int32_t kSrtMax = 100;
inline constexpr int32_t kWordCountMax = 998;

} // namespace zam::app::options
