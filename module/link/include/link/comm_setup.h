#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The rules of the communication setup window Ecomset, over a small state object that its
// dialog shows: the port and baud lists of the two frames (index 0 analyzer, 1 audiometer),
// the settings they write, the automatic-search switch, the checks of each side, the
// analyzer's poll parameters and the port reset. The ports and baud tables are
// host::instrumentPorts' and host's; every exchange of these rules, and every change of the
// ports and tables, holds the link's exchange lock.
namespace zam::link::Ecomset {

inline constexpr int16_t kAnalyzer = 0;
inline constexpr int16_t kAudiometer = 1;
inline constexpr int kPortItems = 255;
inline constexpr int16_t kPollSetCommand = 73;
inline constexpr int16_t kPollReadCommand = 74;
inline constexpr int16_t kDefaultPollDelay = 40;
inline constexpr int16_t kDefaultPollHoldoff = 20;
inline constexpr int16_t kNoPollValue = 999; // a poll parameter that could not be read

struct Item {
    std::string text;
    int32_t data;
};
// "COM  - 1" .. "COM  - 255" with the port indexes 0 .. 254.
const std::vector<Item>& portItems();
// The eight bauds of baudRateList, in decimal, with the baud as data.
std::vector<Item> baudItems();
// The poll lists: 40 .. 100 ms and 10 .. 100 ms in steps of 10.
const std::vector<Item>& pollDelayItems();
const std::vector<Item>& pollHoldoffItems();

struct Frame {
    int16_t port = -1; // selected port item; -1 none
    int16_t baud = -1; // selected baud item; -1 none (a stored baud that is not one of the eight)
    std::string status;
    bool filled = false; // the lists hold their items (the unload empties the port list)
};

struct State {
    std::array<Frame, 2> frames;
    bool loading = false;
    bool autoBaud = false;     // autoBaudChkBox
    bool advancedOpen = false; // the poll parameters' frame shown ("Close Advanced Settings")
    int16_t pollDelay = -1;    // selected poll delay item; -1 none
    int16_t pollHoldoff = -1;  // selected poll holdoff item; -1 none
    int32_t helpContext = 0;
};

// The window's load: frames from the globals, the advanced frame closed, the box ticked from
// autoBaudSearch; nothing is written. Reports "SerialPortsLoad_Err: ".
void SerialPortsLoad(State& s);
// Fills one frame from its side's port and baud entry, with suppressControlEvents set.
void fillFrame(State& s, int16_t index);
// The analyzer frame, then the audiometer frame.
void refillFrames(State& s);

// A choice of the user in a frame's port or baud list (the frame already shows it): runs
// writetoinifiles unless the controls' events are suppressed or the window is loading.
void listChoice(State& s, int16_t index);
// Takes the frame's choice into the side's port and baud entries, moves the other side off an
// equal port (its frame refilled, a message), then writes both ports and the four baud keys in
// one replacement of the settings file. False on a failure ("writetoinifiles_ERR: ").
bool writetoinifiles(State& s, int16_t index);

// A click on the automatic-search box: autoBaudSearch and "Korva Communication" /
// "AutoBaudSearch". A failed write is reported ("autoBaudChkBox_Click_ERR: ") and changes
// nothing.
void autoBaudChkBox_Click(State& s, bool ticked);

// The first step of each check button: the search (automatic search ticked: the side's baud
// entry 9600 first, the outcome in the status box, the other side moved off the port found)
// or the check of the side's configured port.
void checkAudiometerStep(State& s);
void checkAnalyzerStep(State& s);
// The checks without search. Report "checkAudiometer_Error: " and "checkAnalyzer_ERR: ".
void checkAudiometer(State& s);
void checkAnalyzer(State& s);

// Opens or closes the advanced frame; opening reads the poll parameters (displayPollData).
void cmdAdvancedSettings_Click(State& s);
void displayPollData(State& s);
// The analyzer's poll delay and holdoff (999 each when not read).
void getPollParameters(int16_t& delay, int16_t& holdoff);
// Reads them and selects the matching items (999: none selected; no match: as it was).
void showPollParameters(State& s);
// Whether "Set Analyzer" can send: both lists hold a selection.
bool canSetPollParameters(const State& s);
// "Set Analyzer" and "Set to Defaults": command 73 with the chosen values (nothing sent while
// a list has no selection) or 40 and 20, a sync, then the values read back.
void setPollParameters(State& s);
void setDefaultPollParameters(State& s);

// Closes, opens and closes the port again. Reports "ResetDevice_Error: ".
void ResetDevice(int16_t port);
void ResetAnalyzerDevice();
void ResetAudiometerDevice();

// The baud of baudRateList whose line code in baudCodeList is `code`; 0 for none.
int32_t baudFromLineCode(int32_t code);

// The unload: the analyzer frame written, then the audiometer frame; both port lists emptied.
void unload(State& s);

} // namespace zam::link::Ecomset
