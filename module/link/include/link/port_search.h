#pragma once
#include "link/identification.h"

#include <cstdint>

// The COM port search of each side: open one port after the other, identify what answers,
// stop at the first instrument of the wanted kind, and keep its port and baud (in memory and
// in the settings file). Analyzer in place of Audiometer names the other side's operation.
namespace zam::link {

namespace search {
inline constexpr int16_t Found = 0;
inline constexpr int16_t AudiometerWhereAnalyzerWanted = 9500;
inline constexpr int16_t AnalyzerWhereAudiometerWanted = 9501;
inline constexpr int16_t NoInstrument = 9503;
} // namespace search

// A search step's code for an identified kind (machineTypeOf; -1 for none).
int16_t audiometerSearchCode(int16_t machineType);
int16_t analyzerSearchCode(int16_t machineType);

// One open port: up to three identify sends (5000 ms no-poll timeout each), then the reply's
// code; sets machineType, machineVersion and the side's type (-1 with 9503 for nothing known).
int16_t identifyInstrumentAudiometer(int16_t portIndex);
int16_t identifyInstrumentAnalyzer(int16_t portIndex);

// One attempt: open (automatic baud allowed) and identify. A port that did not give the wanted
// kind is closed again, unless it is the other side's port.
int16_t tryComPortAudiometer(int16_t portIndex);
int16_t tryComPortAnalyzer(int16_t portIndex);

// Automatic: lastPort x passes attempts from comPort (a COM number) upwards, wrapping from
// lastPort to COM1. Fixed: passes + 1 attempts on comPort, ending early at 0 or -1. The result
// of the attempt that ended the scan, or of the last one.
int16_t scanComPortsAudiometer(bool automatic, int16_t& comPort, int16_t lastPort = 255, int16_t passes = 2);
int16_t scanComPortsAnalyzer(bool automatic, int16_t& comPort, int16_t lastPort = 255, int16_t passes = 2);

// The search from the stored port (automatic) or the configured one (fixed). On success the
// side's port and baud change and are written: "Com Ports" / "Audiometer Port", "BaudRates"
// and "BaudRates Audiometer" / "BaudRate<index>". The found port stays open.
int16_t searchComPortAudiometer();
int16_t searchComPortAnalyzer();

// The search with its outcome in a message box.
int16_t startSearchingComPortAudiometer();
int16_t startSearchingComPortAnalyzer();

} // namespace zam::link
