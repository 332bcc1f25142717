#pragma once
#include "vostcom/vostcom.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

// The module's one path for every exchange with an instrument: build a command record, hand
// it to the serial link library when it is ready, read the reply into replyBuffer. Every
// result is the library's result code. UI thread only; the waits process no window events.
namespace zam::link {

using LinkResultCode = int16_t;

// Words of the data area of a command or response record.
inline constexpr int kRecordDataWords = 2100;

// The data words of the last reply, zeros after them; every word -32768 after a failed read.
// Callers also build the data of their commands in it.
using ReplyBuffer = std::array<int16_t, kRecordDataWords>;
extern ReplyBuffer replyBuffer;

inline constexpr int16_t kNoValue = -32768; // the fill of a failed read
inline constexpr int16_t kSyncCommand = 32767;

// The library's calls as the module makes them; a missing library or entry raises (see
// vostcom_binding.h) into the caller's error trap.
LinkResultCode callOpenPort(int16_t port, int32_t flags, int32_t baud, TWaitCallback callback = nullptr);
LinkResultCode callClosePort(int16_t port);
LinkResultCode callSetNoPollTimeout(int16_t port, int32_t ms);
LinkResultCode callSendCmdArray(int16_t port, const int16_t* record);
LinkResultCode callGetRspArray(int16_t port, int16_t* record);
// SendReady / RspReady asked again while they answer 4 (not yet). The library's own timeouts
// end the wait; should it never answer otherwise, the wait gives up after readyWaitGuard()
// with -9010 (send) or -9020 (reply).
LinkResultCode waitSendReady(int16_t port);
LinkResultCode waitRspReady(int16_t port);

std::chrono::milliseconds readyWaitGuard();
void setReadyWaitGuard(std::chrono::milliseconds guard); // 60 s unless set

// Sends `cmd` with the first `count` words of `data` (a count of 0 or less sends none). A word
// index outside `data` or the record raises Subscript out of range, a count of -32768 or a
// timeout outside 16 bits Overflow. With readReply the reply is read into replyBuffer when the
// send succeeded; a timeout other than 0 becomes the port's no-poll timeout after the send.
// With noWait, readReply and timeout are ignored.
LinkResultCode sendCommand(int16_t cmd, int16_t count, std::span<const int16_t> data, int16_t port,
                           bool readReply = false, int32_t timeout = 0, bool noWait = false);
LinkResultCode sendCommandNoWait(int16_t cmd, int16_t count, std::span<const int16_t> data, int16_t port);
LinkResultCode sendCommandTimed(int16_t cmd, int16_t count, std::span<const int16_t> data, int16_t port,
                                int16_t timeout = 0);
// The reply of the command sent last, into replyBuffer.
LinkResultCode readReply(int16_t port);

// Opens a port at the side's stored baud (audiometer or analyzer table), or with the
// library's baud search from 9600 when autoBaud and autoBaudSearch are both on; then a
// no-poll timeout of 5000 ms and the sync command. A port index outside 0..254 raises
// Subscript out of range before the library is called.
LinkResultCode openInstrumentPort(int16_t port, int16_t isAudiometer = 0, bool autoBaud = false);
LinkResultCode closeInstrumentPort(int16_t port);

// 0 for the codes that end the search's identify retries (0, -1000, -1001, 9000 to 9003, 9011,
// 9012), -1 for every other code.
int16_t isReplyStatusOk(int32_t code);

} // namespace zam::link
