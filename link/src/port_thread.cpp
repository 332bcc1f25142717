// PortThrd: the port thread and the VIPP packet state machine.
#include <algorithm>
#include <pthread.h>
#include <sched.h>

#include "bits.h"
#include "pellar_io.h"
#include "vostcom/vipp_frame.hpp"

namespace pellar {
inline namespace PELLAR_BUILD_NS {
namespace {

void SendDecision(TPellarIO& io, LinkIo& link, bool unasked = false);

void discardReceiveQueue(LinkIo& link) { link.purge(true, false); }

void trace(TPellarIO& io, int pos, int b) {
    if (pos >= 0 && pos < kTraceEntries) io.rxTrace[pos] = b;
    io.rxTracePos = pos;
}

// Next byte from the read buffer, refilled by one read without waiting:
// 0-255, -1 nothing, -2 read failure.
int ReadByte(TPellarIO& io, LinkIo& link) {
    if (io.bytesWaiting <= 0) {
        bumpSat(io.readCalls);
        long n = link.read(io.readBuf.data(), kReadChunk);
        if (n < 0) {
            bumpSat(io.readErrors);
            uint32_t errors = 0;
            int outQueue = 0;
            if (!link.query(errors, outQueue)) {
                RecordLineErrors(io, comm::kErrIo);  // the query itself failed
                return -1;
            }
            RecordLineErrors(io, errors | comm::kErrIo);
            return -2;
        }
        io.readPos = 0;
        io.bytesWaiting = static_cast<int32_t>(n);
        if (n > 0) {
            io.lastReadCount = static_cast<int32_t>(n);
            bumpSat(io.totalReceived, static_cast<int32_t>(n));
        }
    }
    if (io.bytesWaiting <= 0) return -1;
    int pos = io.readPos;
    int b = io.readBuf[pos];
    io.readPos = pos + 1;
    io.bytesWaiting = io.bytesWaiting - 1;
    if (io.bytesWaiting == 0 || io.readPos > kReadChunk) {
        io.bytesWaiting = 0;
        io.readPos = 0;
    }
    io.lastValue = b;
    io.bytesTaken = io.bytesTaken + 1;
    io.lastByteMs = link.nowMs();
    io.answered = 0;
    io.respCountdown = io.curRespTimeout.load();
    return b;
}

void BadByte(TPellarIO& io, LinkIo& link, int b) {
    bump(io.badBytes);
    io.lastBad = static_cast<uint8_t>(b);
    io.lastBadPos = static_cast<uint8_t>(io.pollPos);
    clearBits(io.pollFlags, pfAckPoll);
    if (!anyBits(io.control, ctBaudStep | ctNoPollSinceReset)) bumpSat(io.badTotal);
    if (io.badRun < 255) io.badRun = io.badRun + 1;
    if (io.badRun >= io.badThreshold) {
        setBits(io.control, ctLinkBad);
        clearBits(io.control, ctBaudStep);
    }
    discardReceiveQueue(link);
    GoIdle(io, link);
}

bool SendWithoutPoll(TPellarIO& io) {
    if (anyBits(io.status, stReady)) return false;
    io.packetState = 6;
    return true;
}

// Mode 2 of this build sends without waiting for a poll.
constexpr bool kCrcBuild = !kEarlyBuild;

// Three and a half character times without a byte, at least 2 ms.
uint32_t QuietMs(const TPellarIO& io) {
    const int baud = io.baud > 0 ? io.baud.load() : 9600;
    return std::max<uint32_t>(2, static_cast<uint32_t>(35000 / baud + 1));
}

void PollState(TPellarIO& io, LinkIo& link, int state) {
    io.badThreshold = state <= 2 ? 6 : 3;
    io.pollPos = state;
    int b = ReadByte(io, link);
    if (b < 0) {
        // Only on a quiet line: not in the middle of a poll, and no byte for
        // three and a half character times, so the frame does not cross one.
        if (kCrcBuild && io.portMode == 2 && state == 1) {
            if (io.answered || link.nowMs() - io.lastByteMs >= QuietMs(io)) SendWithoutPoll(io);
        }
        return;
    }
    trace(io, state - 1, b);
    switch (state) {
    case 1:
        if (b == 0xFA && !anyBits(io.control, ctLinkBad) && anyBits(io.pollFlags, pfIdleSent | pfSyncSent)) {
            setBits(io.pollFlags, pfAckPoll);
            setBits(io.control, ctPollRx);
            io.packetState = 2;
        } else if (b == 0xFF) {
            io.pollStart = static_cast<int32_t>(link.nowMs());
            setBits(io.control, ctPollRx);
            io.packetState = 2;
        } else {
            BadByte(io, link, b);
        }
        return;
    case 2:
        if (b == 0xFF) io.packetState = 3; else BadByte(io, link, b);
        return;
    case 3:
    case 4:
        if (b == 0x00) io.packetState = state + 1; else BadByte(io, link, b);
        return;
    case 5: {
        int expected = (anyBits(io.pollFlags, pfAckPoll) && !anyBits(io.control, ctLinkBad)) ? 0x05 : 0x00;
        if (b == expected) io.packetState = 6; else BadByte(io, link, b);
        return;
    }
    }
}

void State6(TPellarIO& io, LinkIo& link) {
    if constexpr (kEarlyBuild) {
        if (io.portMode == 2) {  // send without poll: no byte is read
            SendDecision(io, link);
            return;
        }
    }
    io.badThreshold = 3;
    io.pollPos = 6;
    int b = ReadByte(io, link);
    if (b < 0) {
        if (kCrcBuild && io.portMode == 2 && SendWithoutPoll(io)) SendDecision(io, link, true);
        return;
    }
    trace(io, 5, b);
    if (b == 0x00) {
        if (kCrcBuild && io.portMode == 1) io.crcSwitched = 0;  // a whole checksum poll
        if (kCrcBuild && io.portMode == 2) {
            io.portMode = 1;
            io.crcSwitched = 1;
            // The pending frame goes out in checksum mode: its check word follows.
            if (!anyBits(io.status, stReady)) ComputeCheckWord(io);
        }
        SendDecision(io, link);
    } else if (kCrcBuild && b == 0xFF && (io.portMode == 2 || io.crcSwitched)) {
        // A CRC poll has five bytes: FF here opens the next poll. Five-byte polls
        // after a switch to checksum mode mean the switch was a stray byte: back to CRC.
        if (io.portMode == 1) {
            io.portMode = 2;
            io.crcSwitched = 0;
            if (!anyBits(io.status, stReady)) ComputeCheckWord(io);
        }
        // A pending frame waits for the poll now arriving rather than cross it.
        if (anyBits(io.status, stReady)) SendDecision(io, link);
        else GoIdle(io, link);
        if (io.packetState == 1) {
            io.pollStart = static_cast<int32_t>(link.nowMs());
            setBits(io.control, ctPollRx);
            trace(io, 0, b);
            io.packetState = 2;
        }
    } else {
        BadByte(io, link, b);
    }
}

// A last look at the line just before a frame goes out unasked: a byte that
// came since the quiet line was seen opens the instrument's poll. It is kept
// for the hunt rather than discarded with the receive queue (the poll's tail
// would otherwise be read as the response), and the frame goes after the poll.
bool LineBecameBusy(TPellarIO& io, LinkIo& link) {
    if (io.bytesWaiting > 0) return true;
    bumpSat(io.readCalls);
    long n = link.read(io.readBuf.data(), kReadChunk);
    if (n <= 0) return false;  // a read failure shows at the hunt's next read
    io.readPos = 0;
    io.bytesWaiting = static_cast<int32_t>(n);
    io.lastReadCount = static_cast<int32_t>(n);
    bumpSat(io.totalReceived, static_cast<int32_t>(n));
    return true;
}

void SendFrame(TPellarIO& io, LinkIo& link, const uint8_t* bytes, int n, bool countFrame, bool unasked = false) {
    // Unasked, the look has just emptied the queue: a purge now could only
    // drop the first byte of a poll that began meanwhile.
    if (unasked) {
        if (LineBecameBusy(io, link)) {
            GoIdle(io, link);
            return;
        }
    } else {
        discardReceiveQueue(link);
    }
    long w = link.write(bytes, static_cast<std::size_t>(n));
    if (w < 0) {
        setBits(io.control, ctWriteFailed);
        RecordLineErrors(io, comm::kErrIo);
        GoIdle(io, link);
        return;
    }
    io.lastWriteCount = static_cast<int32_t>(w);
    for (int i = 0; i < 6; ++i)
        io.txTrace[i] = 2 * i + 1 < n ? (bytes[2 * i] | (bytes[2 * i + 1] << 8)) : 0;
    io.lastWriteRequested = n;
    if (w < n) {
        RecordLineErrors(io, comm::kErrOverrun);
        GoIdle(io, link);
        return;
    }
    io.lineErrors = 0;
    clearBits(io.status, stFailureBits);
    setBits(io.control, ctSending | ctTxQueue);
    io.packetState = 7;
    io.lastFrameWritten = static_cast<int32_t>(link.nowMs());
    if (countFrame) bump(io.framesSent);
}

void SendCommandFrame(TPellarIO& io, LinkIo& link, bool countFrame, bool unasked) {
    const int words = io.wordsLoaded + 1;  // the record and its check word
    if (words <= 1 || words > static_cast<int>(io.cmdBuf.size())) {
        GoIdle(io, link);
        return;
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(words) * 2);
    for (int i = 0; i < words; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(io.cmdBuf[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(io.cmdBuf[i] >> 8);
    }
    SendFrame(io, link, bytes.data(), static_cast<int>(bytes.size()), countFrame, unasked);
}

void SendIdlePacket(TPellarIO& io, LinkIo& link) {
    // At most one per driver tick where the decision is re-entered without a poll.
    if (io.portMode == 2 && io.lastIdleTick == static_cast<uint32_t>(io.tickCounter)) {
        GoIdle(io, link);
        return;
    }
    io.lastIdleTick = static_cast<uint32_t>(io.tickCounter);
    bump(io.reserved);
    clearBits(io.control, ctAckPollSeen);
    setBits(io.control, ctSyncFrame);
    setBits(io.pollFlags, pfIdleSent);
    SendFrame(io, link, vipp::kSyncFrame.data(), static_cast<int>(vipp::kSyncFrame.size()), false);
}

void SendDecision(TPellarIO& io, LinkIo& link, bool unasked) {
    io.badRun = 0;
    io.noPollCountdown = io.noPollTimeout.load();
    clearBits(io.status, stNoPoll);
    clearBits(io.control, ctPollRx | ctLinkBad | ctBaudStep | ctNoPollSinceReset | ctNoPollSincePacket);
    const int mode = io.portMode;
    if (mode == 1 && anyBits(io.pollFlags, pfAckPoll)) {
        bump(io.ackPolls);
        setBits(io.control, ctSkipNextPoll | ctAckPollSeen);
        uint8_t pf = io.pollFlags;
        pf = (pf & pfAckCount) == pfAckCount ? 0xB0 : static_cast<uint8_t>(pf + 0x10);
        io.pollFlags = static_cast<uint8_t>(pf & ~(0x02 | pfAckPoll | pfSyncSent));
        GoIdle(io, link);
        return;
    }
    if (mode == 1 && anyBits(io.control, ctSkipNextPoll)) {
        clearBits(io.control, ctSkipNextPoll);
        clearBits(io.pollFlags, 0x02 | pfAckPoll | pfSyncSent);
        GoIdle(io, link);
        return;
    }
    bump(io.polls);
    clearBits(io.control, ctSyncFrame);
    clearBits(io.pollFlags, 0x02 | pfAckPoll | pfSyncSent);
    if (anyBits(io.status, stReady)) {
        if (kEarlyBuild && anyBits(io.pollFlags, pfIdleEnabled)) SendIdlePacket(io, link);
        else GoIdle(io, link);
        return;
    }
    clearBits(io.control, ctAckPollSeen);
    const bool sync = !io.cmdBuf.empty() && io.cmdBuf[0] == vipp::kSyncCode && (mode == 1 || kEarlyBuild);
    if (sync) {
        bump(io.syncSent);
        setBits(io.control, ctSyncFrame);
        setBits(io.pollFlags, pfSyncSent);
    } else {
        clearBits(io.pollFlags, pfAckCount);
    }
    io.frameAnsweredPoll = io.pollStart.load();
    // The early build counts command frames here, before the write.
    if (kEarlyBuild && !sync) bump(io.framesSent);
    SendCommandFrame(io, link, !kEarlyBuild, unasked);
}

void State7(TPellarIO& io, LinkIo& link) {
    uint32_t errors = 0;
    int outQueue = 0;
    if (!link.query(errors, outQueue)) {
        RecordLineErrors(io, comm::kErrIo);
        GoIdle(io, link);
        return;
    }
    if (errors) RecordLineErrors(io, errors);
    if (outQueue > 0) return;
    if (anyBits(io.pollFlags, pfSyncSent)) {
        setBits(io.status, stReady);
        GoIdle(io, link);
        return;
    }
    if (kEarlyBuild && anyBits(io.pollFlags, pfIdleSent)) {
        GoIdle(io, link);
        return;
    }
    clearBits(io.status, stFailureBits);
    io.curRespTimeout = io.respTimeout.load();
    io.respWait = 1;
    io.respCountdown = io.curRespTimeout.load();
    clearBits(io.control, ctTxQueue | ctPollAsResponse);
    setBits(io.control, ctAwaitFirst);
    io.savedMode = io.portMode.load();
    io.packetState = 8;
}

void ExchangeDone(TPellarIO& io, LinkIo& link) {
    io.exchangeEnd = static_cast<int32_t>(link.nowMs());
    if (!anyBits(io.status, stFailureBits)) {
        io.answered = 1;
        setBits(io.status, stReady | stResponseReady);
    } else {
        bump(io.failedExchanges);
        setBits(io.status, stError);
        io.failCount = static_cast<uint16_t>(io.failCount + 1);
        if (io.failCount >= 10) {
            setBits(io.status, stAbandoned | stReady);
            clearBits(io.status, stResponseReady);
        }
    }
    GoIdle(io, link);
}

void ReceiveError(TPellarIO& io, LinkIo& link) {
    if constexpr (!kEarlyBuild) io.savedMode = io.portMode.load();
    setBits(io.status, stError);
    uint32_t errors = 0;
    int outQueue = 0;
    if (!link.query(errors, outQueue)) return;
    RecordLineErrors(io, errors);
    link.purge(true, true);
    io.backToHunt = io.exchangeEnd = static_cast<int32_t>(link.nowMs());
}

void State8(TPellarIO& io, LinkIo& link) {
    int b = ReadByte(io, link);
    if (b < 0) return;
    trace(io, 6, b);
    io.lowByte = static_cast<uint8_t>(b);
    io.rspCheck = 0;
    io.wordsReceived = 0;
    clearBits(io.control, ctAwaitFirst);
    setBits(io.control, ctReceiving);
    io.curRespTimeout = io.charTimeout.load();
    io.respCountdown = io.curRespTimeout.load();
    if (anyBits(io.status, stResponseReady)) setBits(io.status, stOverrun);
    else clearBits(io.status, stOverrun);
    io.packetState = 9;
    io.firstRspByte = static_cast<int32_t>(link.nowMs());
}

// A byte of the response; -1 when there is none yet. Past the response code a
// read failure is a receive error.
int ResponseByte(TPellarIO& io, LinkIo& link, int state) {
    int b = ReadByte(io, link);
    if (b == -2 && state >= 11) ReceiveError(io, link);
    if (b >= 0 && state <= 11) trace(io, state - 2, b);
    return b < 0 ? -1 : b;
}

void LowByteState(TPellarIO& io, LinkIo& link, int state) {
    int b = ResponseByte(io, link, state);
    if (b < 0) return;
    io.lowByte = static_cast<uint8_t>(b);
    io.packetState = state + 1;
}

void WordState(TPellarIO& io, LinkIo& link, int state) {
    int b = ResponseByte(io, link, state);
    if (b < 0) return;
    const uint16_t word = static_cast<uint16_t>((b << 8) | io.lowByte);
    const int mode = io.portMode;
    if (state != 15) {
        const int at = io.wordsReceived;
        if (at >= static_cast<int>(io.rspBuf.size()) - 1) {  // no room (no buffer)
            setBits(io.status, stRspTooLong);
            ExchangeDone(io, link);
            return;
        }
        io.rspBuf[at] = word;
        io.wordsReceived = at + 1;
        io.rspCheck = (kCrcBuild && mode == 2) ? vipp::Crc16Word(io.rspCheck, word)
                                               : static_cast<uint16_t>(io.rspCheck + word);
    }
    switch (state) {
    case 9:
        clearBits(io.status, stPollTwice | stNak);
        if (word == vipp::kNakCode) setBits(io.status, stNak);
        if (word == vipp::kPollCode) {
            if (!anyBits(io.control, ctPollAsResponse)) {
                setBits(io.control, ctPollAsResponse);
            } else {
                clearBits(io.control, ctPollAsResponse);
                io.savedMode = mode;
                if (kCrcBuild && mode == 2 && io.baudSearch) io.savedMode = 1;
                else setBits(io.status, stPollTwice);
            }
        } else {
            clearBits(io.control, ctPollAsResponse);
            clearBits(io.status, stPollTwice);
        }
        io.packetState = 10;
        return;
    case 11:
        io.wordsToCome = word;
        clearBits(io.status, stRspTooLong);
        if (static_cast<int>(word) + 3 >= io.rspSize) {
            setBits(io.status, stRspTooLong);
            ExchangeDone(io, link);
        } else {
            io.packetState = word == 0 ? 14 : 12;
        }
        return;
    case 13:
        io.wordsToCome = static_cast<uint16_t>(io.wordsToCome - 1);
        io.packetState = io.wordsToCome == 0 ? 14 : 12;
        return;
    case 15: {
        const int at = io.wordsReceived;
        if (at < static_cast<int>(io.rspBuf.size())) io.rspBuf[at] = word;
        if (kCrcBuild && mode == 2) {
            if (word != io.rspCheck) {
                setBits(io.status, stCheckWord);
                io.savedMode = mode;
            }
        } else if (word != static_cast<uint16_t>(~io.rspCheck)) {
            setBits(io.status, stCheckWord);
        }
        if (anyBits(io.control, ctPollAsResponse)) {
            clearBits(io.control, ctReceiving);
            setBits(io.control, ctAwaitFirst);
            io.packetState = 8;
        } else {
            io.portMode = io.savedMode.load();
            ExchangeDone(io, link);
        }
        return;
    }
    }
}

void RawStep(TPellarIO& io, LinkIo& link) {
    io.packetState = 0;
    const int ringBytes = 2 * static_cast<int>(io.rspBuf.size());
    if (ringBytes == 0 || io.ringCount >= ringBytes) return;
    int b = ReadByte(io, link);
    if (b < 0) return;
    auto* ring = reinterpret_cast<uint8_t*>(io.rspBuf.data());
    int w = io.ringWrite;
    ring[w] = static_cast<uint8_t>(b);
    io.ringWrite = (w + 1) % ringBytes;
    io.ringCount = io.ringCount + 1;
}

void setThreadPriority(std::thread& t) {
    // Time-critical where the system allows it; an unprivileged process keeps
    // the normal priority.
    sched_param sp{};
    sp.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(t.native_handle(), SCHED_FIFO, &sp);
}

constexpr int kQuickSteps = 8;

// How long the port thread may wait before its next step when nothing
// arrives. Where only a byte from the line, a register call or the timer
// thread can move the machine on, each of those ends the wait: the bound is
// only a safety net. A CRC frame sent unasked waits for the line's quiet time.
int PortWaitMs(const TPellarIO& io, LinkIo& link, int interval) {
    constexpr int kLineWaitMs = 1000;
    if (io.waitingForLine()) return kLineWaitMs;
    if (kCrcBuild && io.portMode == 2 && (io.packetState == 1 || io.packetState == 6)) {
        if (anyBits(io.status, stReady)) return kLineWaitMs;  // nothing to send
        if (io.packetState == 1 && !io.answered) {
            const uint32_t since = link.nowMs() - io.lastByteMs, quiet = QuietMs(io);
            if (since < quiet) return std::max<int>(interval, static_cast<int>(quiet - since));
        }
    }
    return interval;
}

// With nothing to send, the rest of a poll that has begun is let gather on
// the line, so that it wakes the thread once rather than once a byte; a
// command loaded meanwhile ends the hold.
std::chrono::microseconds PollHold(const TPellarIO& io) {
    const int state = io.packetState, mode = io.portMode;
    if ((mode != 1 && mode != 2) || state < 2 || state > 5 || !anyBits(io.status, stReady)) return {};
    const int baud = io.baud > 0 ? io.baud.load() : 9600;
    return std::chrono::microseconds((7 - state) * 10'000'000LL / baud + 100);
}

void PortThreadProc(TPellarIO* io) {
    {
        std::lock_guard g(io->lock);
        InitPacketState(*io);
        if (io->link) {
            io->link->purge(true, true);
            uint32_t errors;
            int outQueue;
            io->link->query(errors, outQueue);
        }
        io->lastReadCount = 0;
        io->lastWriteCount = 0;
        io->portThread.state = 2;
    }
    int quickSteps = 0;
    while (!io->portThread.stop) {
        const int interval = io->sleepMs();
        if (io->pauseRequest || io->handle == 0) {
            io->pauseAck = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
            continue;
        }
        io->pauseAck = 0;
        LinkIo* link = nullptr;
        int waitMs = interval;
        std::chrono::microseconds hold{};
        {
            std::lock_guard g(io->lock);
            if (io->pauseRequest || !io->link) continue;
            link = io->link.get();
            const int state = io->packetState, mode = io->portMode;
            const uint32_t taken = io->bytesTaken;
            PortStep(*io, *link);
            if (io->bytesWaiting > 0) continue;
            // A step that moved on without a byte (a frame sent unasked, a frame
            // written, a hunt restarted) is followed at once by the next one; a
            // bound keeps a cycle of such steps from holding the core.
            const bool moved = io->packetState != state || io->portMode != mode;
            if (moved && io->bytesTaken == taken && ++quickSteps < kQuickSteps) continue;
            quickSteps = 0;
            waitMs = PortWaitMs(*io, *link, interval);
            hold = PollHold(*io);
        }
        // A byte, a loaded command, a timeout of the timer thread or a stop ends the wait at once.
        if (hold.count() > 0) link->hold(hold);
        else link->waitInput(waitMs);
    }
    io->portThread.state = 3;
    io->portThread.exited = true;
}

int startThread(TPellarIO& io, ThreadRecord& rec, std::unique_lock<std::mutex>& lk, void (*proc)(TPellarIO*)) {
    if (rec.stop) return -1;
    if (rec.state == 2) return 2;
    if (rec.state != 0) return -1;
    if (rec.thread.joinable()) rec.thread.join();  // an earlier run that ended
    rec.stage = 1;
    rec.exited = false;
    rec.state = 1;
    try {
        rec.thread = std::thread(proc, &io);
    } catch (...) {
        rec.state = 0;
        rec.stop = 1;
        return -1;
    }
    rec.stage = 2;
    setThreadPriority(rec.thread);
    rec.handle = static_cast<intptr_t>(rec.thread.native_handle());
    rec.stage = 3;
    lk.unlock();
    for (int i = 0; i <= 200 && rec.state != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lk.lock();
    rec.stage = 4;
    if (rec.state == 2) return 2;
    rec.stop = 1;
    return -1;
}

int stopThread(TPellarIO& io, ThreadRecord& rec, std::unique_lock<std::mutex>& lk, bool isPortThread) {
    rec.stage = 51;
    if (rec.state == 0 || rec.state == 3 || !rec.thread.joinable()) {
        if (rec.thread.joinable() && rec.exited) rec.thread.join();
        rec.stop = 0;
        if (rec.state == 3) rec.state = 0;
        return 0;
    }
    if (rec.state != 1 && rec.state != 2) {
        rec.stop = 0;
        return -1;
    }
    rec.stop = 1;
    if (isPortThread && io.link) io.link->wake();
    rec.stage = 52;
    lk.unlock();
    for (int i = 0; i <= 200 && !rec.exited; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lk.lock();
    if (!rec.exited) {
        rec.state = -1;  // the thread keeps the object; it stays until unload
        rec.stage = 58;
        return -1;
    }
    rec.thread.join();
    rec.handle = 0;
    if (isPortThread && !kEarlyBuild) io.portMode = 0;
    io.pauseAck = 1;
    rec.stop = 0;
    rec.state = 0;
    rec.stage = 55;
    return 0;
}

}  // namespace

void GoIdle(TPellarIO& io, LinkIo& link) {
    io.badThreshold = 6;
    io.curRespTimeout = io.respTimeout.load();
    io.respWait = 0;
    io.respCountdown = io.curRespTimeout.load();
    clearBits(io.control, ctExchangeBits);
    io.packetState = (kEarlyBuild && io.portMode == 2) ? 6 : 1;
    io.pollPos = 0;
    io.backToHunt = static_cast<int32_t>(link.nowMs());
    io.prevPollStart = io.pollStart.load();
}

void RecordLineErrors(TPellarIO& io, uint32_t e) {
    uint8_t bits = 0;
    if (e & comm::kErrIo) bits |= leIo;
    if (e & comm::kErrOverrun) bits |= leOverrun;
    if (e & comm::kErrParity) bits |= leParity;
    if (e & comm::kErrFraming) bits |= leFraming;
    if (e & comm::kErrBreak) bits |= leBreak;
    if (!bits) return;
    setBits(io.lineErrors, bits);
    setBits(io.status, stLineError);
}

bool ComputeCheckWord(TPellarIO& io) {
    const int n = io.wordsLoaded;
    if (n < 0 || n >= static_cast<int>(io.cmdBuf.size())) return false;
    const std::span<const uint16_t> rec(io.cmdBuf.data(), static_cast<std::size_t>(n));
    const auto mode = (kCrcBuild && io.portMode == 2) ? vipp::CheckMode::Crc : vipp::CheckMode::Checksum;
    const uint16_t check = vipp::checkWordOf(mode, rec);
    io.cmdBuf[n] = check;
    io.cmdCheck = check;
    return true;
}

void InitPacketState(TPellarIO& io) {
    io.packetState = 0;
    if constexpr (!kEarlyBuild) {
        io.portMode = 0;
        io.savedMode = 0;
    }
    for (auto* t : {&io.pollStart, &io.prevPollStart, &io.backToHunt, &io.frameAnsweredPoll, &io.lastFrameWritten,
                    &io.firstRspByte, &io.exchangeEnd})
        *t = 0;
    io.noPollCountdown = io.noPollTimeout.load();
    io.respCountdown = io.curRespTimeout.load();
    io.respWait = 1;
    io.control = 0;
    io.pollFlags = 0;
    io.lineErrors = 0;
    io.badTotal = 0;
    io.badRun = 0;
    io.lastBad = 0;
    io.lastBadPos = 0;
    io.failCount = 0;
    io.pollPos = 0;
    io.bytesWaiting = 0;
    io.readPos = 0;
    io.ringWrite = io.ringRead = io.ringCount = 0;
    io.badThreshold = 6;
    io.crcSwitched = 0;
    for (auto* c : {&io.polls, &io.badBytes, &io.failedExchanges, &io.readCalls, &io.readErrors, &io.reserved,
                    &io.syncSent, &io.ackPolls, &io.framesSent})
        *c = 0;
    for (auto& e : io.rxTrace) e = 0;
    for (auto& e : io.txTrace) e = 0;
    io.rxTracePos = 0;
}

void PortStep(TPellarIO& io, LinkIo& link) {
    const int mode = io.portMode;
    if (mode != 1 && mode != 2) {
        RawStep(io, link);
        return;
    }
    const int state = io.packetState;
    switch (state) {
    case 0:
        discardReceiveQueue(link);
        // What went may have been the head of a poll whose tail is still on
        // its way (a port opened while the instrument polls): the line counts
        // as quiet only once no byte has come for the quiet time from here.
        io.answered = 0;
        io.lastByteMs = link.nowMs();
        GoIdle(io, link);
        return;
    case 1: case 2: case 3: case 4: case 5:
        PollState(io, link, state);
        return;
    case 6:
        State6(io, link);
        return;
    case 7:
        State7(io, link);
        return;
    case 8:
        State8(io, link);
        return;
    case 10: case 12: case 14:
        LowByteState(io, link, state);
        return;
    case 9: case 11: case 13: case 15:
        WordState(io, link, state);
        return;
    default:
        io.packetState = 0;
        return;
    }
}

int StartPortThread(TPellarIO& io, std::unique_lock<std::mutex>& lk) {
    return startThread(io, io.portThread, lk, PortThreadProc);
}

int StopPortThread(TPellarIO& io, std::unique_lock<std::mutex>& lk) {
    return stopThread(io, io.portThread, lk, true);
}

int StopTimerThread(TPellarIO& io, std::unique_lock<std::mutex>& lk) {
    return stopThread(io, io.timerThread, lk, false);
}

// The timer thread shares the start protocol; its procedure lives in its own unit.
void TimerThreadProc(TPellarIO* io);
int StartTimerThread(TPellarIO& io, std::unique_lock<std::mutex>& lk) {
    return startThread(io, io.timerThread, lk, TimerThreadProc);
}

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
