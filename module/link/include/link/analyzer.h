#pragma once
#include "link/identification.h"

#include <cstdint>
#include <optional>
#include <string>

// The analyzer's screens (back to the main screen, clearing an error or menu screen with the
// professional's consent), resetting and levelling it, and the two finders that identify what
// answers on the analyzer port and on the audiometer port.
namespace zam::link {

namespace screen {
inline constexpr int16_t Main = 1;
inline constexpr int16_t ErrorMessage = 21;
inline constexpr int16_t Menu = 22;
inline constexpr int16_t MQ7Audiometer = 25;
} // namespace screen

// InstrumentIndex: what a finder found on a port, kept with a description per side.
namespace instrument {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t MQ2 = 1;
inline constexpr uint8_t MQ1 = 2;
inline constexpr uint8_t MQ8 = 3;
inline constexpr uint8_t Audiometer100 = 4;
inline constexpr uint8_t Audiometer102 = 5;
inline constexpr uint8_t MQ7 = 7;
inline constexpr uint8_t MQ3 = 9;
inline constexpr uint8_t MQ4 = 10;
inline constexpr uint8_t VORP = 11;
} // namespace instrument

struct FinderResults {
    uint8_t analyzerInstrumentIndex = instrument::None;
    uint8_t audiometerInstrumentIndex = instrument::None;
    std::string analyzerDescription;  // e.g. "KORVA MQ8 Analyzer found @ COM 3"
    std::string audiometerDescription; // e.g. "KORVA Audiometer  found @ COM 2"
};
extern FinderResults finderResults;

// A finder's reading of an identify reply: the label before "found @ COM", the index, and the
// type it names (-1 for "No Instrument ", none for a type that the finders do not name).
struct FinderLabel {
    std::string label;
    uint8_t index = instrument::None;
    std::optional<int16_t> type;
    bool named = false; // a row of the finders' table other than "anything else"
};
FinderLabel finderLabel(const IdentifyReply& reply);

// Back to the main screen: an MQ2 is reset; any other analyzer leaves its screen (at most 16
// rounds) until it shows a screen below 2; then the main screen is selected.
void ExitToMainState();
void resetAnalyzer();
void levelAnalyzer();
// Screens 21 (error message) and 22 (menu) are left after the professional's OK (at once when
// silent); -1 when the professional cancelled, else 0.
int16_t checkAnalyzerScreen(int16_t screen, bool silent = false);
void exitAnalyzerScreen(int16_t screen);
void readAnalyzerScreen(int16_t& screen, int16_t& second);

// Identify the instrument on the analyzer port / the audiometer port and record it.
bool FindInstrument();
bool FindAudiometer();

} // namespace zam::link
