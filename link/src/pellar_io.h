#pragma once
// TPellarIO: the driver object of one COM port, shared by the calling thread,
// the port thread and the timer thread. Every field the threads share is an
// atomic; transitions that touch several fields run under the object's lock
// (the port thread holds it for one step, the timer thread for one tick, the
// caller for one register function, released while it waits).
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "link_io.h"
#include "pellar_def.h"
#include "platform/comm.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {

template <class T>
using A = std::atomic<T>;

struct ThreadRecord {
    std::thread thread;
    A<int32_t> state{0};       // 0 not started, 1 created, 2 running, 3 ended, -1 did not stop
    A<uint8_t> stop{0};
    A<int32_t> stage{0};
    A<bool> exited{false};
    A<intptr_t> handle{0};     // reported to callers for diagnostics
};

class TPellarIO {
public:
    explicit TPellarIO(int portIndex);
    ~TPellarIO();
    TPellarIO(const TPellarIO&) = delete;
    TPellarIO& operator=(const TPellarIO&) = delete;

    std::mutex lock;

    // identity
    A<int32_t> portIndex;
    A<int32_t> handle{0};              // comm handle, 0 while closed
    std::unique_ptr<LinkIo> link;      // set while open (or by a test)

    // threads
    ThreadRecord portThread, timerThread;
    A<int32_t> openStage{0};
    A<int32_t> portStartResult{0}, timerStartResult{0}, portStopResult{0}, timerStopResult{0};
    A<uint8_t> pauseRequest{0}, pauseAck{1};
    A<uint8_t> baudSearch{0};

    // protocol
    A<int32_t> portMode{0};
    A<int32_t> packetState{0};
    A<uint16_t> status{stClosed};
    A<uint16_t> control{0};
    A<uint8_t> pollFlags{0};
    A<uint8_t> lineErrors{0};

    // bad bytes
    A<int32_t> badTotal{0};
    A<uint16_t> badRun{0};
    A<uint8_t> lastBad{0}, lastBadPos{0};

    // buffers (touched only under the lock)
    std::vector<uint16_t> cmdBuf, rspBuf;
    A<int32_t> cmdSize{0}, rspSize{0};
    A<int32_t> wordsLoaded{0}, wordsReceived{0};
    A<uint16_t> cmdCheck{0}, rspCheck{0};

    A<uint16_t> failCount{0};

    // raw mode: the response buffer serves as a byte ring
    A<int32_t> ringWrite{0}, ringRead{0}, ringCount{0};
    A<uint16_t> lineStatus{lsTxReady};

    // timing
    A<int32_t> timerPeriod{0}, portSleep{0};
    A<uint8_t> tickMs{55}, rawTickMs{10};
    A<int32_t> tickCounter{0};
    A<int32_t> noPollTimeout{100}, noPollCountdown{100};
    A<int32_t> respWait{0};
    A<int32_t> curRespTimeout{0}, respCountdown{100};
    A<int32_t> charTimeout{100}, respTimeout{100};
    A<int32_t> rawRecvCountdown{40}, rawSendCountdown{25};
    A<uint32_t> lastIdleTick{0xFFFFFFFF};   // early build: one idle packet per tick in mode 2

    // read buffer (port thread, or a caller while the thread is paused)
    A<int32_t> bytesWaiting{0}, readPos{0};
    std::array<uint8_t, kReadChunk + 1> readBuf{};

    A<uint16_t> badThreshold{6};
    A<int32_t> savedMode{0};
    A<uint8_t> crcSwitched{0};
    A<uint32_t> lastByteMs{0};   // when the last byte was taken from the line
    A<uint32_t> bytesTaken{0};   // bytes the machine took, wrapping
    A<uint8_t> answered{1};      // that byte ended a response: the instrument is done talking   // mode 1 was entered from CRC mode by a sixth poll byte

    // timestamps (ms)
    A<int32_t> pollStart{0}, prevPollStart{0}, backToHunt{0}, frameAnsweredPoll{0},
        lastFrameWritten{0}, firstRspByte{0}, exchangeEnd{0};

    // counters
    A<int32_t> polls{0}, badBytes{0}, failedExchanges{0}, readCalls{0}, readErrors{0},
        reserved{0} /* idle packets in the early build */, syncSent{0}, ackPolls{0}, framesSent{0};

    // byte assembly
    A<int32_t> pollPos{0};
    A<uint8_t> lowByte{0};
    A<int32_t> lastValue{0};
    A<uint16_t> wordsToCome{0};
    A<int32_t> lastReadCount{0}, lastWriteCount{0};

    // traces
    std::array<A<int32_t>, kTraceEntries> rxTrace{}, txTrace{};
    A<int32_t> rxTracePos{0}, lastWriteRequested{0}, totalReceived{0};

    // settings
    A<int32_t> releaseIndex;
    A<int32_t> openPortNumber{0};
    A<int32_t> baud{9600};
    A<int32_t> baudIndex{0};
    A<uint8_t> rawRecvTimeout{40}, rawSendTimeout{25};
    A<int32_t> timerMinPeriod{0}, timerMaxPeriod{0};
    comm::SavedSettings savedSettings;
    A<int32_t> writeTimeoutMs{2000};
    A<int32_t> noPollMs{5500};
    A<int32_t> lastCmd0{0}, lastCmd1{0}, lastRsp0{0}, lastRsp1{0};

    // Operations of the port; lk is the caller's hold on `lock`, released
    // while an operation waits.
    bool OpenComm(std::unique_lock<std::mutex>& lk, int portNumber);
    bool CloseComm(std::unique_lock<std::mutex>& lk);
    bool ApplyCommSettings();
    bool SetPortTimeouts();
    void ResetPort(std::unique_lock<std::mutex>& lk);
    bool PausePortThread(std::unique_lock<std::mutex>& lk);   // true when this call paused it
    void ResumePortThread();
    bool IsPortRunning() const;
    void SetCommandBufferSize(int words);
    void SetResponseBufferSize(int words);
    int sleepMs() const { int s = portSleep; return s > 0 ? s : 1; }   // a sleep of 0 counts as 1 ms
    // Nothing but a byte from the line can move the state machine on.
    bool waitingForLine() const {
        const int st = packetState;
        return portMode == 1 ? (st >= 1 && st <= 6) || st >= 8 : portMode == 2 && st >= 8;
    }
    uint32_t now() { return link ? link->nowMs() : steadyMs(); }
};

// Baud search table and its step rule.
inline constexpr std::array<int, 6> kBaudTable{9600, 19200, 38400, 57600, 115200, 230400};
bool NextBaudIndex(int32_t& index, int32_t& value);

// Counter steps: wrap to 0 past the maximum, or stay there.
inline void bump(A<int32_t>& c) { c = c == kCounterMax ? 0 : c + 1; }
inline void bumpSat(A<int32_t>& c, int32_t by = 1) {
    int64_t v = static_cast<int64_t>(c) + by;
    c = v >= kCounterMax ? kCounterMax : static_cast<int32_t>(v);
}

// Port thread (PortThrd).
int StartPortThread(TPellarIO& io, std::unique_lock<std::mutex>& lk);
int StopPortThread(TPellarIO& io, std::unique_lock<std::mutex>& lk);
void InitPacketState(TPellarIO& io);
// One step of the state machine; the caller holds io.lock.
void PortStep(TPellarIO& io, LinkIo& link);
void GoIdle(TPellarIO& io, LinkIo& link);
void RecordLineErrors(TPellarIO& io, uint32_t commErrors);
bool ComputeCheckWord(TPellarIO& io);

// Timer thread (TimeThrd).
int StartTimerThread(TPellarIO& io, std::unique_lock<std::mutex>& lk);
int StopTimerThread(TPellarIO& io, std::unique_lock<std::mutex>& lk);
// One tick; the caller holds io.lock.
void TimerTick(TPellarIO& io);

// Driver table (PService).
TPellarIO* DriverObject(int port);
TPellarIO* CreateDriverObject(int port);
void ReleasePort(int port);
void ReleaseAllPorts();
std::mutex& SlotMutex(int port);
A<uint8_t>& ReleaseFlag(int port);

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
