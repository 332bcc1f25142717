/*
 * Carries commands to an instrument as fixed-size records and brings the data words of its reply
 * into the shared replyBuffer. An exchange waits until the port can take a record, hands it over,
 * waits for the response and copies it out; a result of 0 means success. The ExchangeLock is
 * recursive, so these functions can nest, but a caller that reads replyBuffer after readReply must
 * hold the lock across both, or another thread's reply may replace the words.
 */
#include "link/command_layer.h"
#include "link/exchange_lock.h"

#include "host/settings.h"
#include "link/vostcom_binding.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <thread>

namespace zam::link {

ReplyBuffer replyBuffer{};

namespace {

using Clock = std::chrono::steady_clock;

// A record as the library takes and gives it: code, count, data area.
using Record = std::array<int16_t, 2 + kRecordDataWords>;

std::chrono::milliseconds guard{60'000};

// Between two asks: short enough to add next to nothing to an exchange, long enough to leave
// the processor to the port's threads.
constexpr auto kAskInterval = std::chrono::microseconds(150);

LinkResultCode code16(int32_t code) { return runtime::checkedInteger(code); }

// Unused data words stay zero: a count of 2 with 70 and 20 gives the code, 2, 70, 20 and then
// zeros. A count larger than the data or the record raises an error instead of reading past the
// end.
Record buildRecord(int16_t cmd, int16_t count, std::span<const int16_t> data) {
    if (count == -32768) runtime::raise(runtime::err::Overflow);
    Record record{};
    record[0] = cmd;
    record[1] = count;
    for (int i = 0; i < count; ++i) {
        if (i >= static_cast<int>(data.size()) || i >= kRecordDataWords)
            runtime::raise(runtime::err::SubscriptOutOfRange);
        record[2 + i] = data[i];
    }
    return record;
}

// Asks at least once, even with a guard of zero, and looks at the deadline only after an answer of
// not yet. Any other answer, errors included, ends the wait.
template <class Ask>
LinkResultCode waitWhileNotYet(Ask ask, LinkResultCode givingUp) {
    const auto deadline = Clock::now() + guard;
    for (;;) {
        const int32_t r = ask();
        if (r != VOSTCOM_NOT_YET) return code16(r);
        if (Clock::now() >= deadline) return givingUp;
        std::this_thread::sleep_for(kAskInterval);
    }
}

} // namespace

LinkResultCode callOpenPort(int16_t port, int32_t flags, int32_t baud, TWaitCallback callback) {
    ExchangeLock hold;
    return code16(vostcom().OpenPort(port, flags, baud, callback));
}

LinkResultCode callClosePort(int16_t port) {
    ExchangeLock hold;
    return code16(vostcom().ClosePort(port));
}

LinkResultCode callSetNoPollTimeout(int16_t port, int32_t ms) {
    ExchangeLock hold;
    return code16(vostcom().SetNoPollTimeout(port, ms));
}

LinkResultCode callSendCmdArray(int16_t port, const int16_t* record) {
    ExchangeLock hold;
    return code16(vostcom().SendCmdArray(port, record));
}

LinkResultCode callGetRspArray(int16_t port, int16_t* record) {
    ExchangeLock hold;
    return code16(vostcom().GetRspArray(port, record));
}

LinkResultCode waitSendReady(int16_t port) {
    const auto& api = vostcom();
    return waitWhileNotYet([&] { return api.SendReady(port, nullptr); }, VOSTCOM_NO_POLL);
}

LinkResultCode waitRspReady(int16_t port) {
    const auto& api = vostcom();
    return waitWhileNotYet([&] { return api.RspReady(port); }, VOSTCOM_NO_RESPONSE);
}

std::chrono::milliseconds readyWaitGuard() { return guard; }
void setReadyWaitGuard(std::chrono::milliseconds g) { guard = g; }

// Still waits for the port to be ready to send; what it leaves out is the timeout setting and the
// reply.
LinkResultCode sendCommandNoWait(int16_t cmd, int16_t count, std::span<const int16_t> data, int16_t port) {
    ExchangeLock hold;
    const Record record = buildRecord(cmd, count, data);
    const LinkResultCode r = waitSendReady(port);
    if (r != 0) return r;
    return callSendCmdArray(port, record.data());
}

LinkResultCode sendCommandTimed(int16_t cmd, int16_t count, std::span<const int16_t> data, int16_t port,
                                int16_t timeout) {
    ExchangeLock hold;
    const Record record = buildRecord(cmd, count, data);
    LinkResultCode r = waitSendReady(port);
    if (r == 0) r = callSendCmdArray(port, record.data());
    // Applied even after a failed send, whose result is still returned; 0 leaves the port's
    // timeout alone.
    if (timeout != 0) callSetNoPollTimeout(port, timeout);
    return r;
}

LinkResultCode sendCommand(int16_t cmd, int16_t count, std::span<const int16_t> data, int16_t port, bool read,
                           int32_t timeout, bool noWait) {
    ExchangeLock hold;
    // `read` and `timeout` have no effect on this path, so a caller that wants the reply calls
    // readReply itself.
    if (noWait) return sendCommandNoWait(cmd, count, data, port);
    const LinkResultCode r = sendCommandTimed(cmd, count, data, port, runtime::checkedInteger(timeout));
    if (r == 0 && read) return readReply(port);
    return r;
}

LinkResultCode readReply(int16_t port) {
    ExchangeLock hold;
    LinkResultCode r = waitRspReady(port);
    if (r == 0) {
        Record record{};
        r = callGetRspArray(port, record.data());
        if (r == 0) {
            std::copy(record.begin() + 2, record.end(), replyBuffer.begin());
            return r;
        }
    }
    // Wipes the previous reply, so that after a failed read it cannot pass for a new one.
    replyBuffer.fill(kNoValue);
    return r;
}

LinkResultCode openInstrumentPort(int16_t port, int16_t isAudiometer, bool autoBaud) {
    ExchangeLock hold;
    if (port < 0 || port > 254) runtime::raise(runtime::err::SubscriptOutOfRange);
    const int32_t baud = isAudiometer != 0 ? host::audiometerBaudRates[port] : host::analyzerBaudRates[port];
    // Automatic baud needs both the host setting and the caller's flag; otherwise the rate stored
    // for this port is used.
    const LinkResultCode r = host::autoBaudSearch && autoBaud ? callOpenPort(port, 3, 9600, nullptr)
                                                              : callOpenPort(port, 0, baud, nullptr);
    if (r != 0) return r;
    callSetNoPollTimeout(port, 5000);
    sendCommand(kSyncCommand, 0, replyBuffer, port);
    // The result reports the opening alone, not the sync command.
    return 0;
}

LinkResultCode closeInstrumentPort(int16_t port) {
    ExchangeLock hold;
    return callClosePort(port);
}

// Gives 0 for the listed codes and -1 for the rest: 9003 gives 0, 9004 gives -1.
int16_t isReplyStatusOk(int32_t code) {
    switch (code) {
    case 0:
    case -1000:
    case -1001:
    case 9000:
    case 9001:
    case 9002:
    case 9003:
    case 9011:
    case 9012: return 0;
    default: return -1;
    }
}

} // namespace zam::link
