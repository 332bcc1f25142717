#pragma once
// The session record and the main window: readDisplayedAudiometricSession copies what the
// window's data objects hold into the record, displayAudiometricSession writes the record
// into them. The conversion rules between a box or cell text and a field are pure functions
// below; numbers typed in boxes follow the user's locale, grid cells keep "." as they are.
#include "noahdata/module_session.h"

#include "audiogram/current_ear.h"
#include "audiogram/data_grids.h"
#include "audiogram/pure_tone_average.h"
#include "audiogram/real_ear_values.h"
#include "audiogram/recd_redd_boxes.h"
#include "audiogram/session_entries.h"
#include "audiogram/speech_entries.h"
#include "host/settings.h"

#include <cstdint>
#include <string>

namespace zam::noahdata {

// The window procedures that the session lifecycle calls. module/window implements them and
// the app wires them in.
class SessionWindow {
public:
    virtual ~SessionWindow() = default;
    // Empties the grids and the note, average, speech and RECD/REDD boxes; redraws the graphs.
    virtual void ClearAudiogramScreen() = 0;
    virtual void fillFrequencyLevelCombos() = 0;
    virtual void displayAudioSessionCurves() = 0;
    virtual void drawSpeechogram() = 0;
    virtual void prepareaudiosymbols() = 0;
    // Ticks every curve-type box of both ears (CrvLblL/R, CrvLblMQ7L/R).
    virtual void checkAllCurveTypeBoxes() = 0;
    // mnuSaveAsNew.Enabled.
    virtual void setSaveAsNewEnabled(bool enabled) = 0;
};

// The window's data objects that the binding reads and writes; all live as long as the window.
struct SessionWindowData {
    audiogram::AudiogramDataGrids& grids;
    audiogram::SpeechEntries& speech;
    audiogram::PureToneAverages& averages;
    audiogram::NoteEntries& notes;
    audiogram::TaxPanelEntries& panel;
    audiogram::RecdReddBoxes& recdBoxes;
    audiogram::RealEarValues& realEar;
    audiogram::CurrentEar& ear;
};

// Reads the window into the record (suppressControlEvents -1 meanwhile). A fault (a number
// too large for its field) is reported as "readDisplayedAudiometricSession_ER: " and gives
// false: the caller then stops, the record being half-read.
bool readDisplayedAudiometricSession(TModuleAudioSession& session, SessionWindowData& window,
                                     const host::AudiometricSettings& settings);
// Writes the record into the window, then shows the selected ear's RECD and REDD values.
// A fault is reported as "displayAudiometricSession_ERR: " and gives false.
bool displayAudiometricSession(const TModuleAudioSession& session, SessionWindowData& window,
                               SessionWindow& procedures);

namespace binding {

// The decimal point of numbers typed in boxes: the user's locale unless set (0: the locale).
char boxDecimalPoint();
void setBoxDecimalPoint(char point);

// A text that reads, whole, as a decimal number in the user's locale (blanks around allowed).
bool boxNumber(const std::string& text, double& value);

std::string readCellText(const std::string& cell);      // "" -> "999"
std::string showCellText(const std::string& field);     // "999" -> ""
std::int16_t readMasking(const std::string& cell);      // whole, 16-bit; else 999
std::string showMasking(std::int16_t field);            // 999 and 0 -> ""
Long readSpeechNumber(const std::string& box);          // whole, 32-bit; else 999
std::string showSpeechNumber(Long field);               // 999 -> ""
Single readScore(const std::string& box);               // the number; else 999.0
std::string showScore(Single field);                    // 999.0 -> ""; shortest text
std::int16_t readSpeechogramNumber(const std::string& box);  // whole, 16-bit; else 999
Single readSpeechogramScore(const std::string& box);    // whole, 16-bit, as a float; else 999.0
std::int16_t readAverage(const std::string& box);       // whole, 16-bit; else 999
std::string showAverage(std::int16_t field);            // 999 -> ""; 0 shows "0"

} // namespace binding

} // namespace zam::noahdata
