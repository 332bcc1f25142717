#include "link/ports.h"
#include "link/exchange_lock.h"

#include "host/settings.h"
#include "link/vostcom_binding.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace zam::link {

PellarRegisters pellarRegisters;
ScanState scanState;

namespace {

using Clock = std::chrono::steady_clock;

int32_t storedBaud(const std::array<int32_t, 255>& table, int16_t port) {
    if (port < 0 || port > 254) runtime::raise(runtime::err::SubscriptOutOfRange);
    return table[port];
}

LinkResultCode openSide(int16_t port, bool autoBaud, const std::array<int32_t, 255>& table, int16_t& lastPort) {
    const int32_t baud = storedBaud(table, port);
    lastPort = port;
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
    if (divisor == 0) return 0;
    return static_cast<int32_t>(runtime::roundHalfEven(115200.0 / divisor));
}

// Sleeps until `elapsed(start)` passes the test, first to `firstLook`, then in short steps.
template <class Done>
void waitUntil(Clock::time_point firstLook, Done done) {
    std::this_thread::sleep_until(firstLook);
    while (!done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void waitMoreThan(std::chrono::duration<double, std::milli> ms) {
    const auto start = Clock::now();
    const auto limit = std::chrono::duration_cast<Clock::duration>(ms);
    waitUntil(start + limit, [&] { return Clock::now() - start > limit; });
}

void waitAtLeast(std::chrono::milliseconds ms) {
    const auto start = Clock::now();
    waitUntil(start + ms, [&] { return Clock::now() - start >= ms; });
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
    return scanState.realBaudRateAnalyzer;
}

void setNoPollTimeoutPellar(int16_t port, int16_t milliseconds) {
    ExchangeLock hold;
    const auto ticks = static_cast<int32_t>(runtime::roundHalfEven((milliseconds + 54) / 55.0));
    if (milliseconds <= 0) return;
    TPellarRegs& regs = pellarRegisters.analyzerPellarRegs;
    regs.AX = -233; // 0xFF17: timing values
    regs.BX = ticks;
    regs.CX = 0x00FF; // set (CL 0xFF) the no-poll timeout (CH 0)
    regs.DX = port;
    vostcom().CallPellar(&regs);
}

void wait100Milliseconds() { waitAtLeast(std::chrono::milliseconds(101)); }
void wait300Milliseconds() { waitAtLeast(std::chrono::milliseconds(301)); }
void waitMilliseconds(float milliseconds) { waitMoreThan(std::chrono::duration<double, std::milli>(milliseconds)); }

void waitSeconds(float seconds) {
    const auto start = Clock::now();
    auto roundedElapsed = [&] {
        return runtime::roundHalfEven(std::chrono::duration<double>(Clock::now() - start).count());
    };
    // The first whole number above `seconds` is reached, rounded, half a second before it.
    const double firstRounded = std::floor(static_cast<double>(seconds)) + 1.0;
    const auto firstLook = start + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(std::max(0.0, firstRounded - 0.5)));
    waitUntil(firstLook, [&] { return roundedElapsed() > seconds; });
}

} // namespace zam::link
