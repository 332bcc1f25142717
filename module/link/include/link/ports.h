#pragma once
#include "link/command_layer.h"
#include "vostcom/pellar_regs.h"

#include <cstdint>

// Opening a port for one side (audiometer or analyzer), the sync command, the baud the library
// found, the no-poll timeout through the register block, and the instrument code's pauses.
// The ports, the baud tables and autoBaudSearch are host::instrumentPorts' and host's.
namespace zam::link {

// The register blocks kept per side between calls: a field that a call does not set hands the
// library the value the previous call left in it.
struct PellarRegisters {
    TPellarRegs audiometerPellarRegs{};
    TPellarRegs analyzerPellarRegs{};
};
extern PellarRegisters pellarRegisters;

// Where each side opened last (or the port search chose), and the bauds the library reported.
struct ScanState {
    int16_t lastAudiometerScanPort = 0;
    int16_t lastAnalyzerScanPort = 0;
    int32_t realBaudRateAudiometer = 0;
    int32_t realBaudRateAnalyzer = 0;
};
extern ScanState scanState;

// Opens `port` at the side's stored baud, or with the library's baud search from 9600 when
// autoBaud and autoBaudSearch are both on; remembers the port; then a no-poll timeout of 5000
// ms and the sync command. The open's code (0 on success); a failed open does nothing more.
// A port index outside 0..254 raises Subscript out of range.
LinkResultCode openAudiometerPort(int16_t port, bool autoBaud);
LinkResultCode openAnalyzerPort(int16_t port, bool autoBaud);

// The synchronising command 32767, its result not examined.
void sendSyncCommand(int16_t port);

// 115200 / the library's divisor for the port (halves to even); 0 when it reports none.
int32_t getRealBaudRateAudiometer(int16_t port);
int32_t getRealBaudRateAnalyzer(int16_t port); // keeps the last value on a fault

// Sets the port's no-poll timeout in 55 ms ticks ((ms + 54) / 55, halves to even) through the
// analyzer's register block; nothing for 0 ms or less.
void setNoPollTimeoutPellar(int16_t port, int16_t milliseconds);

// Pauses on the link's clock (link/clock.h), processing no window events: more than 101 ms,
// 301 ms, the given milliseconds; waitSeconds until the elapsed time rounded to whole seconds (halves
// to even) is more than the given seconds.
void wait100Milliseconds();
void wait300Milliseconds();
void waitMilliseconds(float milliseconds);
void waitSeconds(float seconds);

} // namespace zam::link
