/*
 * Opens instrument ports through the driver, sends the sync command, reads back the real baud rate
 * and offers the waits used between exchanges. Both open functions share openSide and differ in
 * the baud table and in the scan field they update. The real baud comes from a register call to
 * the driver, and its result is also kept in scanState.
 */
#include "link/ports.h"
#include "link/exchange_lock.h"

#include "host/settings.h"
#include "link/clock.h"
#include "link/vostcom_binding.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

namespace zam::link {

PellarRegisters pellarRegisters;
ScanState scanState;

namespace {

int32_t storedBaud(const std::array<int32_t, 255>& table, int16_t port) {
    if (port < 0 || port > 254) runtime::raise(runtime::err::SubscriptOutOfRange);
    return table[port];
}

LinkResultCode openSide(int16_t port, bool autoBaud, const std::array<int32_t, 255>& table, int16_t& lastPort) {
    // Looked up before anything else, so a port outside 0 to 254 raises an error before lastPort
    // changes or the driver is called, even when the baud is to be detected.
    const int32_t baud = storedBaud(table, port);
    lastPort = port;
    // Detection needs both the setting and the caller's consent; otherwise the port opens at its
    // stored baud.
    const LinkResultCode r = host::autoBaudSearch && autoBaud ? callOpenPort(port, 3, 9600) : callOpenPort(port, 0, baud);
    if (r != 0) return r;
    callSetNoPollTimeout(port, 5000);
    sendSyncCommand(port);
    return 0;
}

int32_t realBaud(TPellarRegs& regs, int16_t port) {
    regs.AX = -1; // function 0xFFFF: the port's state, its baud divisor in SI
    regs.DX = port;
    vostcom().CallPellar(&regs);
    const auto divisor = static_cast<int32_t>(regs.SI);
    // A divisor of 0 yields baud 0 instead of a division by zero.
    if (divisor == 0) return 0;
    // A divisor of 12 gives 9600; 7 gives 16457.14, which is rounded to 16457.
    return static_cast<int32_t>(runtime::roundHalfEven(115200.0 / divisor));
}

} // namespace

LinkResultCode openAudiometerPort(int16_t port, bool autoBaud) {
    ExchangeLock hold;
    return openSide(port, autoBaud, host::audiometerBaudRates, scanState.lastAudiometerScanPort);
}

LinkResultCode openAnalyzerPort(int16_t port, bool autoBaud) {
    ExchangeLock hold;
    return openSide(port, autoBaud, host::analyzerBaudRates, scanState.lastAnalyzerScanPort);
}

void sendSyncCommand(int16_t port) {
    ExchangeLock hold;
    sendCommand(kSyncCommand, 0, replyBuffer, port);
}

int32_t getRealBaudRateAudiometer(int16_t port) {
    ExchangeLock hold;
    scanState.realBaudRateAudiometer = realBaud(pellarRegisters.audiometerPellarRegs, port);
    return scanState.realBaudRateAudiometer;
}

int32_t getRealBaudRateAnalyzer(int16_t port) {
    ExchangeLock hold;
    try {
        scanState.realBaudRateAnalyzer = realBaud(pellarRegisters.analyzerPellarRegs, port);
    } catch (...) {
    }
    // After an exception this is still the value of the last successful reading.
    return scanState.realBaudRateAnalyzer;
}

void setNoPollTimeoutPellar(int16_t port, int16_t milliseconds) {
    ExchangeLock hold;
    // Converts milliseconds to 55 ms ticks: 5000 gives 5054 / 55 = 91.9, so 92 ticks, and 1 ms
    // still gives one tick.
    const auto ticks = static_cast<int32_t>(runtime::roundHalfEven((milliseconds + 54) / 55.0));
    if (milliseconds <= 0) return;
    TPellarRegs& regs = pellarRegisters.analyzerPellarRegs;
    regs.AX = -233; // 0xFF17: timing values
    regs.BX = ticks;
    regs.CX = 0x00FF; // set (CL 0xFF) the no-poll timeout (CH 0)
    regs.DX = port;
    vostcom().CallPellar(&regs);
}

// Waits one millisecond longer than the name says, as does the next function.
void wait100Milliseconds() { linkClock().waitMilliseconds(101); }
void wait300Milliseconds() { linkClock().waitMilliseconds(301); }
void waitMilliseconds(float milliseconds) { linkClock().waitMilliseconds(milliseconds); }
void waitSeconds(float seconds) { linkClock().waitSeconds(seconds); }

} // namespace zam::link
