/*
 * Reads and writes the audiometer's register block as one command each, and turns an exception
 * into a result code. Both routines take the lock themselves, because replyBuffer and the port are
 * shared with other exchanges, and a caller that already holds it can call them too.
 */
#include "link/vorp_registers.h"
#include "link/exchange_lock.h"

#include "host/settings.h"
#include "link/tax_audiometer.h"
#include "runtime/error.h"

#include <algorithm>

namespace zam::link {

LinkResultCode faultResultCode() {
    switch (runtime::currentError().number) {
    case runtime::err::FileNotFound: return -1001;
    case 453: return -1002; // entry point not found
    case 48: return -1003;  // the library does not load
    default: return -1000;
    }
}

LinkResultCode readVORPRegisters(VORPRegisterBlock& block) {
    ExchangeLock hold;
    const int16_t port = host::instrumentPorts.audiometerPort;
    LinkResultCode r = 0;
    try {
        sendCommand(kReadRegisters, 0, replyBuffer, port);
        r = readReply(port);
    } catch (...) {
        // Without this the caller would take the fill below for the audiometer's registers.
        r = faultResultCode();
        replyBuffer.fill(kNoValue);
    }
    // The block is replaced after a failure as well, so its words count only when the result is 0.
    block.assign(replyBuffer.begin(), replyBuffer.begin() + kVORPRegisterCount);
    return r;
}

LinkResultCode writeVORPRegisters(const VORPRegisterBlock& block) {
    ExchangeLock hold;
    try {
        return sendCommand(kWriteRegisters, static_cast<int16_t>(kVORPRegisterCount), block,
                           host::instrumentPorts.audiometerPort);
    } catch (...) {
        return faultResultCode();
    }
}

} // namespace zam::link
