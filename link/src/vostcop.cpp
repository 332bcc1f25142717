// VostCop: the port API of libVostCom.so, built entirely on the register-block
// call, with a few fields of the driver object read directly.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "bits.h"
#include "pellar_io.h"
#include "pellar_regs.h"
#include "vostcom/vipp_frame.hpp"
#include "vostcom/vostcom.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {
namespace {

// What the API layer remembers about one port, apart from the driver's own TPellarIO. OpenPort
// creates it, and closePort or the last WaitScope frees it. A negative openResult marks the port
// as unusable even while the object still exists.
struct TPellarObj {
    int32_t driverVersion = kDriverVersion;
    int32_t openTime = 0;
    int32_t lastCallbackResult = 0;
    uint8_t newDriver = 0;
    int32_t port = 0;
    int32_t openHandle = 0;
    int32_t openResult = VOSTCOM_NOT_OPEN;
    int32_t openFlags = 0;
    uint16_t lastStatus = 0;
    uint16_t lastControl = 0;
    int32_t lastByteTotal = 0;
    // Waits that call the caller back and are still running on this port; a
    // ClosePort from inside a callback leaves the freeing to the outermost one.
    int32_t waits = 0;
    bool closeDeferred = false;
};

// Each slot is read and changed under the mutex of the same index, which PortGuard takes.
struct ApiTable {
    std::array<TPellarObj*, kPortCount> slots{};
    // Recursive: a wait callback may call the API on the port it waits for.
    std::array<std::recursive_mutex, kPortCount> mutexes;
};
std::atomic<ApiTable*> gApi{nullptr};
std::mutex gApiMutex;

ApiTable& api() {
    if (ApiTable* t = gApi.load()) return *t;
    std::lock_guard g(gApiMutex);
    // Tested again under the mutex, since another thread may have built the table between the
    // first look and the lock.
    if (!gApi.load()) gApi = new ApiTable;
    return *gApi.load();
}

int32_t tickCount() { return static_cast<int32_t>(steadyMs()); }

// Building a Call performs the register call and leaves the answers in r. A bare temporary such as
// Call(port, 0xFF16) is therefore a complete call whose answers are dropped.
struct Call {
    TPellarRegs r{};
    Call(int port, uint16_t ax, int32_t cx = 0, intptr_t bx = 0) {
        r.AX = ax;
        r.CX = cx;
        r.BX = bx;
        r.DX = port;
        DoCallPellar(&r);
    }
    int32_t ax() const { return static_cast<int32_t>(r.AX); }
    int32_t bx() const { return static_cast<int32_t>(r.BX); }
    int32_t cx() const { return static_cast<int32_t>(r.CX); }
    int32_t dx() const { return static_cast<int32_t>(r.DX); }
    uint16_t ax16() const { return static_cast<uint16_t>(r.AX); }
};

// A field of the driver object, read while nobody releases it.
template <class F>
auto driverField(int port, F f, decltype(f(std::declval<TPellarIO&>())) none) {
    // The slot mutex stays held while f runs, so the object cannot go away under it. A port
    // without a driver object yields none, which each caller picks to suit its own test.
    std::lock_guard g(SlotMutex(port));
    TPellarIO* io = DriverObject(port);
    return io ? f(*io) : none;
}
int portMode(int port) { return driverField(port, [](TPellarIO& io) { return io.portMode.load(); }, 0); }
uint16_t driverStatus(int port) {
    return driverField(port, [](TPellarIO& io) { return io.status.load(); }, uint16_t{stClosed});
}

bool validPort(int32_t port) { return port >= 0 && port < kPortCount; }

// Range, object and open checks.
int32_t openCheck(int32_t port, TPellarObj*& obj) {
    // The range test must come first because the port indexes the slots. The caller must already
    // hold the port's lock, as obj stays valid only under it.
    if (!validPort(port)) return VOSTCOM_BAD_PORT;
    obj = api().slots[port];
    if (!obj || obj->openResult < 0) return VOSTCOM_NOT_OPEN;
    return 0;
}

int32_t StatusToError(uint16_t st) {
    // The mask drops bits 0, 1 and 6, so a status with only those set is no error. Below it the
    // first match wins: stNak together with stCharTimeout reports VOSTCOM_NAK.
    if (!(st & 0xFFBC)) return 0;
    if (st & stNak) return VOSTCOM_NAK;
    if (st & stBusyRefused) return VOSTCOM_BUSY;
    if (st & stTooLong) return VOSTCOM_TOO_LONG;
    if (st & stOverrun) return VOSTCOM_OVERRUN;
    if (st & stNotPacket) return VOSTCOM_NOT_OPEN;
    if (st & (stRspTooLong | stCharTimeout | stNoResponse)) return VOSTCOM_RECEIVE_FAILURE;
    return 0;
}

// Expects the answer of a 0xFF13 call, whose DI is kept as the byte total that GetDebugStatus
// later hands out.
void statusQuery(TPellarObj& obj, Call& c) {
    obj.lastStatus = static_cast<uint16_t>(c.ax());
    obj.lastControl = static_cast<uint16_t>(c.cx());
    obj.lastByteTotal = static_cast<int32_t>(c.r.DI);
}

// Converts milliseconds to whole ticks, rounding down: 3000 ms at 55 ms a tick becomes 54 ticks.
// Anything under 500 ms, negative values included, is replaced by 5500 ms.
int32_t setNoPollTicks(int port, int32_t ms) {
    if (ms < 500) ms = 5500;
    int tick = driverField(port, [](TPellarIO& io) { return static_cast<int>(io.tickMs); }, 0);
    // A missing driver object reads as 0 and also lands here; the tick length is then set to 55 ms
    // so that the division below has a valid divisor.
    if (tick < 1 || tick > 255) {
        TPellarRegs r{0xFF17, 55, 0x0401, port, 0, 0};
        DoCallPellar(&r);
        tick = 55;
    }
    // At least one tick is kept, because TimerTick takes a timeout of zero to mean that missing
    // polls are not watched at all.
    int32_t ticks = std::clamp<int32_t>(ms / tick, 1, 32767);
    Call(port, 0xFF17, 0x0001, ticks);
    return 0;
}

void waitStep() {
    // The waits poll the driver; a short sleep keeps them off the port's threads.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Steps the baud rate until ctLinkBad clears, and returns 0 at once outside mode 1. The callback
// may close the port, so callers must hold a WaitScope to keep obj alive until this returns.
int32_t SeekBaudrate(TPellarObj& obj, TWaitCallback cb) {
    const int port = obj.port;
    {
        Call st(port, 0xFF13);
        if (st.ax() & stNotPacket) return VOSTCOM_NOT_OPEN;
        if (portMode(port) != 1) return 0;
    }
    int32_t lastProgress = tickCount(), last = lastProgress, cbTotal = 0, steps = 0;
    int32_t prevStatus = -1, prevDx = -1;
    for (;;) {
        Call st(port, 0xFF13);
        statusQuery(obj, st);
        bool changed = st.ax() != prevStatus || st.dx() != prevDx;
        prevStatus = st.ax();
        prevDx = st.dx();
        if (st.ax() & stNotPacket) return VOSTCOM_NOT_OPEN;
        Call step(port, 0xFF1B);
        int32_t control = step.cx();
        // When the step call answers with a negative AX, the control word is fetched with 0xFF1D
        // instead. A nonzero BX counts as a step taken and restarts the ten-second limit below.
        if (step.ax() < 0) {
            control = Call(port, 0xFF1D).cx();
        } else if (step.bx() != 0) {
            lastProgress = tickCount();
            ++steps;
            changed = true;
        }
        if (!(control & ctLinkBad)) return 0;
        const int32_t now = tickCount();
        const int32_t dt = std::abs(now - last);
        last = now;
        // The callback runs at once when the status or rate step changed, otherwise only after
        // more than 100 ms have added up, so the 1 ms polling does not flood the caller.
        if (dt > 0 || changed) {
            cbTotal += dt;
            if (cbTotal > 100 || changed) {
                cbTotal = 0;
                if (cb) {
                    obj.lastCallbackResult = cb(port);
                    if (obj.lastCallbackResult == -1) return VOSTCOM_WAIT_STOPPED;
                    if (obj.openResult < 0) return VOSTCOM_NOT_OPEN;  // the callback closed the port
                }
            }
        }
        // Two limits end the search: more than ten seconds since the last step, or a 101st step,
        // which stops a line that keeps stepping without ever settling.
        if (now - lastProgress > 10000 || steps > 100) return VOSTCOM_NO_BAUD;
        waitStep();
    }
}

// Waits until the control word shows that polls arrive, running the baud search on each pass if
// the open flags ask for it. Modes 0 and 2 return at once. Like SeekBaudrate, it needs the
// caller's WaitScope around it.
int32_t WaitForPoll(TPellarObj& obj, TWaitCallback cb) {
    const int port = obj.port;
    if (obj.openResult < 0) return obj.openResult;
    const int mode = static_cast<uint8_t>(Call(port, 0xFF10).ax());
    if (mode == 0 || mode == 2) return 0;
    if (obj.newDriver) {
        setNoPollTicks(port, 3000);
        Call(port, 0xFF1D);
    } else {
        setNoPollTicks(port, 8000);
    }
    int32_t elapsed = 0, cbTotal = 0, last = tickCount();
    for (;;) {
        const int32_t now = tickCount();
        const int32_t dt = std::abs(now - last);
        last = now;
        elapsed += dt;
        cbTotal += dt;
        if (cbTotal > 100) {
            cbTotal = 0;
            if (cb && cb(port) == -1) return VOSTCOM_WAIT_STOPPED;
            // The object outlives a ClosePort made inside the callback, so the negative openResult
            // is how this loop learns of it.
            if (obj.openResult < 0) return VOSTCOM_NOT_OPEN;  // the callback closed the port
        }
        if (obj.openFlags & VOSTCOM_BAUD_SEARCH) {
            if (int32_t r = SeekBaudrate(obj, cb)) return r;
        }
        const int badRun = Call(port, 0xFF19).bx() & 0xFF;
        Call st(port, 0xFF13);
        statusQuery(obj, st);
        if (!(st.cx() & (ctNoPollSinceReset | ctNoPollSincePacket))) return 0;
        // The limit is chosen afresh on each pass: after 5000 ms a nonzero badRun lets the wait go
        // on, while a zero one ends it with VOSTCOM_NO_POLL.
        if (elapsed > (badRun > 0 ? 8000 : 3000)) return VOSTCOM_NO_POLL;
        // Whenever the command slot is free, a sync record with no data words is loaded, giving
        // the driver something to send when a poll comes.
        if (st.ax() & stReady) {
            Call(port, 0xFF16);
            static const uint16_t sync[2] = {0x7FFF, 0};
            Call(port, 0xFF11, 2, reinterpret_cast<intptr_t>(sync));
        }
        waitStep();
    }
}

uint8_t baudCodeOf(int32_t baud) {
    // The cases hold a tenth of the rate, so 115200 matches 11520. The codes climb by 32 from 3 to
    // 227, and every rate not listed, 9600 among them, gets 227.
    switch (baud / 10) {
    case 1920: return 3;
    case 2880: return 35;
    case 3840: return 67;
    case 5760: return 99;
    case 11520: return 131;
    case 23040: return 163;
    case 46080: return 195;
    default: return 227;
    }
}

// Brings the driver up for one port: release, open, baud rate, mode, then timing. openResult stays
// negative until the last step, so a port that is only partly set up does not pass openCheck.
int32_t InitPort(TPellarObj& obj, int32_t baud, int32_t flags) {
    const int port = obj.port;
    obj.openTime = tickCount();
    obj.openResult = -9002;
    // Flags whose second byte is 0xFF are replaced as a whole by 3. When both mode flags are set,
    // raw mode wins over CRC mode.
    obj.openFlags = (flags & 0xFF00) == 0xFF00 ? 3 : flags;
    const int mode = (obj.openFlags & VOSTCOM_RAW_MODE) ? 0 : (obj.openFlags & VOSTCOM_CRC_MODE) ? 2 : 1;
    {
        TPellarRegs r{0xFFFE, 0, 0, port, 0, 0};
        DoCallPellar(&r);
        obj.driverVersion = static_cast<int32_t>(r.BX);
        obj.newDriver = obj.driverVersion >= 520;
    }
    // Any earlier opening is released first, so opening a port again starts the driver from the
    // beginning.
    Call(port, 0xFF00, 0xFF00);
    obj.openHandle = Call(port, 0xFF00, 0xFFFF).dx();
    // If the requested rate is refused, code 227 is tried before giving up; a failure of both
    // releases the port again.
    if (Call(port, baudCodeOf(baud)).ax() == -1 && Call(port, 227).ax() == -1) {
        Call(port, 0xFF00, 0xFF00);
        obj.openResult = VOSTCOM_NOT_OPEN;
        return VOSTCOM_NOT_OPEN;
    }
    Call(port, 0xFF10, 0xFF00 | mode);
    // The tick length is set first and the other values count in ticks: 100 ticks of 55 ms make
    // 5500 ms, and 45 ticks make 2475 ms.
    Call(port, 0xFF17, 0x0401, 55);
    Call(port, 0xFF17, 0x0001, 100);
    Call(port, 0xFF17, 0x0101, 45);
    Call(port, 0xFF17, 0x0201, 45);
    obj.openResult = 0;
    return 0;
}

void freeObject(int32_t port) {
    delete api().slots[port];
    api().slots[port] = nullptr;
}

// Needs the port's lock. An invalid or already closed port is not an error and returns 0, which
// lets OpenPort and CloseAllPorts call it without checking.
int32_t closePort(int32_t port) {
    if (!validPort(port) || !api().slots[port]) return 0;
    Call(port, 0xFF10, 0xFF00);
    Call(port, 0xFF00, 0xFF00);
    TPellarObj* obj = api().slots[port];
    // The driver is released at once, but waits further up the stack still use obj. They see this
    // negative result and return, and the outermost WaitScope then frees the object.
    obj->openResult = VOSTCOM_NOT_OPEN;
    if (obj->waits > 0) obj->closeDeferred = true;
    else freeObject(port);
    return 0;
}

// A wait that calls the caller back; the last one to end frees an object
// that a callback closed.
struct WaitScope {
    TPellarObj& obj;
    explicit WaitScope(TPellarObj& o) : obj(o) { ++obj.waits; }
    ~WaitScope() {
        // Nested waits only lower the count. Once the outermost scope has ended, obj may be gone
        // and must not be touched.
        if (--obj.waits == 0 && obj.closeDeferred) freeObject(obj.port);
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;
};

// The per-port lock of the API table, for ports in range.
struct PortGuard {
    std::unique_lock<std::recursive_mutex> lk;
    explicit PortGuard(int32_t port) {
        // An invalid port leaves the guard without a lock, so callers must still check the range
        // before they touch a slot.
        if (validPort(port)) lk = std::unique_lock(api().mutexes[port]);
    }
};

}  // namespace

// Closes every port under its own lock and then drops the table; without a table it does nothing.
// The mutexes live in the table, so no other thread may be inside the API when it is deleted.
void CloseAllPorts() {
    ApiTable* t = gApi.load();
    if (!t) return;
    for (int p = 0; p < kPortCount; ++p) {
        PortGuard g(p);
        closePort(p);
    }
    gApi = nullptr;
    delete t;
}

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar

using namespace pellar;

extern "C" {

__attribute__((visibility("default"))) int32_t OpenPort(int32_t port, int32_t flags, int32_t baud, TWaitCallback cb) {
    if (!validPort(port)) return VOSTCOM_BAD_PORT;
    PortGuard g(port);
    // A reference to the slot itself, so storing the new object here makes it visible to API calls
    // from the callbacks.
    auto*& obj = api().slots[port];
    if (!obj) {
        obj = new (std::nothrow) TPellarObj;
        if (!obj) return VOSTCOM_NO_API_OBJECT;
        obj->port = port;
    }
    // A callback may close the port and open it again; clearing the mark keeps the outer wait from
    // freeing an object that is back in use.
    obj->closeDeferred = false;
    int32_t r = InitPort(*obj, baud, flags);
    // Only a checksum-mode open with bit 0 set waits for polls; other opens return as soon as
    // InitPort succeeds.
    if (r == 0 && (flags & 1) && !(flags & (VOSTCOM_CRC_MODE | VOSTCOM_RAW_MODE))) {
        WaitScope wait(*obj);
        if (cb) r = cb(port);
        if (r == 0) r = WaitForPoll(*obj, cb);
        // A result of -1 is passed on, while any other nonzero result, from the callback or the
        // wait, is returned as VOSTCOM_NOT_OPEN.
        if (r != 0 && r != -1) r = VOSTCOM_NOT_OPEN;
    }
    // The scope above may already have freed the object; closePort looks the slot up again and
    // returns when it is empty.
    if (r != 0) closePort(port);
    return r;
}

__attribute__((visibility("default"))) int32_t ClosePort(int32_t port) {
    PortGuard g(port);
    return closePort(port);
}

// The record is cleared and its fixed fields are filled before the port is checked, so they are
// valid even for a bad port. Once the API object exists the function returns 0, and the port's
// condition has to be read from state.
__attribute__((visibility("default"))) int32_t GetPortStatus(int32_t port, TPortStatus* out) {
    if (!out) return VOSTCOM_MISSING_RECORD;
    *out = TPortStatus{};
    out->port = port;
    out->libraryVersion = VOSTCOM_VERSION;
    out->buildConstant = 0x0B007DB7;
    out->highestPort = VOSTCOM_MAX_PORT;
    if (!validPort(port)) return out->state = VOSTCOM_BAD_PORT;
    PortGuard g(port);
    TPellarObj* obj = api().slots[port];
    if (!obj) return out->state = VOSTCOM_NOT_OPEN;
    Call st(port, 0xFF13);
    out->statusWord = st.ax();
    out->tickCounter = st.bx();
    out->controlWord = st.cx();
    out->lineErrorsAndState = st.dx() & 0xFFFF;
    out->baud = static_cast<int32_t>(st.r.SI);
    statusQuery(*obj, st);
    // Bit 0 stands for missing polls and bit 1 for a bad link or a baud step, so 3 means both.
    out->linkFlags = ((st.cx() & ctNoPollSincePacket) ? 1 : 0) | ((st.cx() & (ctLinkBad | ctBaudStep)) ? 2 : 0);
    // Held for the whole copy because io is used directly here, without driverField.
    std::lock_guard slot(SlotMutex(port));
    if (TPellarIO* io = DriverObject(port)) {
        out->state = obj->openResult;
        // An open port reports its link flags if there are any, then 4 while the command slot is
        // busy, then 0.
        if (obj->openResult >= 0)
            out->state = out->linkFlags != 0 ? out->linkFlags : (!anyBits(io->status, stReady) ? 4 : 0);
        out->lineStatus = io->lineStatus;
        out->rawByteCount = io->ringCount;
        out->portMode = io->portMode;
        out->noPollTimeoutMs = io->noPollMs;
        out->lastCommandCode = io->lastCmd0;
        out->lastResponseCode = io->lastRsp0;
        out->lastCommandCount = io->lastCmd1;
        out->lastResponseCount = io->lastRsp1;
    }
    return 0;
}

__attribute__((visibility("default"))) int32_t SendReady(int32_t port, TWaitCallback cb) {
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    const int mode = portMode(port);
    if (mode == 0) {
        uint16_t ls = driverField(port, [](TPellarIO& io) { return io.lineStatus.load(); }, uint16_t{0});
        return (ls & lsTxEmptyBit) ? 0 : VOSTCOM_NOT_YET;
    }
    Call st(port, 0xFF13);
    statusQuery(*obj, st);
    if (st.ax() & stNotPacket) return VOSTCOM_NOT_OPEN;
    if (mode == 1 && (obj->openFlags & VOSTCOM_BAUD_SEARCH)) {
        // The search can call back into the API, so the object must survive a ClosePort made from
        // there.
        WaitScope wait(*obj);
        if (int32_t r = SeekBaudrate(*obj, cb)) return r;
    }
    if (mode == 1 && (st.ax() & stNoPoll)) return VOSTCOM_NO_POLL;
    return (st.ax() & stReady) ? 0 : VOSTCOM_NOT_YET;
}

__attribute__((visibility("default"))) int32_t SendCmdArray(int32_t port, const int16_t* cmd) {
    if (!cmd) return VOSTCOM_MISSING_RECORD;
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    if (portMode(port) == 0) {
        // Raw mode sends a single byte, the low half of the first data word, and ignores the code
        // and count.
        Call c(port, 0x0100 | static_cast<uint8_t>(cmd[2]));
        return (c.ax() & 0x8000) ? VOSTCOM_RECEIVE_FAILURE : 0;
    }
    Call(port, 0xFF16);
    // The count is read as unsigned and the code and count words are added: a count of 3 passes 5
    // words. The caller's array must really hold that many.
    const int32_t words = static_cast<uint16_t>(cmd[1]) + 2;
    Call c(port, 0xFF11, words, reinterpret_cast<intptr_t>(cmd));
    if (c.ax() & stBusyRefused) return VOSTCOM_BUSY;
    if (c.ax() & stTooLong) return VOSTCOM_TOO_LONG;
    return 0;
}

__attribute__((visibility("default"))) int32_t RspReady(int32_t port) {
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    Call st(port, 0xFF13);
    statusQuery(*obj, st);
    const int mode = portMode(port);
    if (mode == 0) {
        uint16_t ls = driverField(port, [](TPellarIO& io) { return io.lineStatus.load(); }, uint16_t{0});
        int ring = driverField(port, [](TPellarIO& io) { return io.ringCount.load(); }, 0);
        return ((ls & lsDataWaiting) || ring > 0) ? 0 : VOSTCOM_NOT_YET;
    }
    const uint16_t s = static_cast<uint16_t>(st.ax());
    if (st.cx() & (ctLinkBad | ctBaudStep)) return VOSTCOM_RECEIVE_FAILURE;
    if (s & stNotPacket) return VOSTCOM_NOT_OPEN;
    // With neither bit set the exchange is still running, so error bits are not judged yet; only a
    // missing poll in mode 1 is reported early.
    if (!(s & (stReady | stResponseReady))) return (mode == 1 && (s & stNoPoll)) ? VOSTCOM_NO_POLL : VOSTCOM_NOT_YET;
    if (int32_t r = StatusToError(s)) return r;
    // A free slot without a response means that the exchange ended and brought nothing to collect.
    return (s & stReady) && !(s & stResponseReady) ? VOSTCOM_NO_RESPONSE : 0;
}

// In packet modes rsp must have room for VOSTCOM_RECORD_WORDS words, the size given to the driver.
// In raw mode only rsp[1], the count of 0 or 1, and rsp[2], the byte, are written.
__attribute__((visibility("default"))) int32_t GetRspArray(int32_t port, int16_t* rsp) {
    if (!rsp) return VOSTCOM_MISSING_RECORD;
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    if (portMode(port) == 0) {
        Call c(port, 0x0200);
        if (c.ax() & 0x8000) {
            rsp[1] = 0;
            return VOSTCOM_RECEIVE_FAILURE;
        }
        rsp[1] = 1;
        rsp[2] = static_cast<int16_t>(c.ax() & 0xFF);
        return 0;
    }
    // Must be read before the 0xFF12 call, since collecting a response clears stResponseReady.
    const uint16_t before = driverStatus(port);
    const bool fallback = (before & stReady) && !(before & stResponseReady);
    Call c(port, 0xFF12, VOSTCOM_RECORD_WORDS, reinterpret_cast<intptr_t>(rsp));
    obj->lastStatus = static_cast<uint16_t>(c.ax());
    obj->lastControl = static_cast<uint16_t>(c.cx());
    int32_t r = StatusToError(static_cast<uint16_t>(c.ax()));
    if (r == 0 && fallback) return VOSTCOM_NO_RESPONSE;
    // Both codes are read under one lock so that they belong to the same driver object. The
    // special codes below replace an error found in the status, except for the acknowledge, which
    // keeps it.
    const auto [code, command] = driverField(
        port, [](TPellarIO& io) { return std::pair<int32_t, int32_t>(io.lastRsp0, io.lastCmd0); },
        std::pair<int32_t, int32_t>(-1, -1));
    const uint16_t rc = static_cast<uint16_t>(code);
    if (rc == vipp::kAckCode) return r;
    if (rc == vipp::kNakCode) return VOSTCOM_NAK;
    if (rc == vipp::kIllegalCode) return VOSTCOM_ILLEGAL_COMMAND;
    if (rc == vipp::kPollCode) return VOSTCOM_POLL_AS_RESPONSE;
    if (!vipp::answersCommand(static_cast<uint16_t>(command), rc)) return VOSTCOM_OTHER_RESPONSE;
    return r;
}

__attribute__((visibility("default"))) int32_t SetNoPollTimeout(int32_t port, int32_t ms) {
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    return setNoPollTicks(port, ms);
}

__attribute__((visibility("default"))) int32_t GetNoPollTimeout(int32_t port, int32_t* ms) {
    if (!ms) return VOSTCOM_MISSING_RECORD;
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    *ms = Call(port, 0xFF17, 0).bx();
    return 0;
}

__attribute__((visibility("default"))) int32_t GetVcomVersion(int32_t* v) {
    if (!v) return VOSTCOM_MISSING_RECORD;
    *v = VOSTCOM_VERSION;
    return 0;
}

__attribute__((visibility("default"))) int32_t MaxComPort(int32_t* v) {
    if (!v) return VOSTCOM_MISSING_RECORD;
    *v = VOSTCOM_MAX_PORT;
    return 0;
}

// Does not use openCheck, so a port whose openResult is negative can still be examined as long as
// its object exists.
__attribute__((visibility("default"))) int32_t GetDebugStatus(int32_t port, TDebugStatus* out) {
    if (!out) return VOSTCOM_MISSING_RECORD;
    *out = TDebugStatus{};
    out->port = port;
    out->openResult = VOSTCOM_NOT_OPEN;
    if (!validPort(port)) return out->openResult = VOSTCOM_BAD_PORT;
    PortGuard g(port);
    TPellarObj* obj = api().slots[port];
    if (!obj) return VOSTCOM_NOT_OPEN;
    out->openResult = 0;  // the checks passed; the driver object's open result follows when there is one
    TPellarRegs r{0xFF1E, 0, 0, port, 0, 0};
    DoCallPellar(&r);
    out->openStage = static_cast<int32_t>(r.AX);
    out->handle = static_cast<int32_t>(r.BX);
    out->stopFlags = static_cast<int32_t>(r.CX) & 0xFFFF;
    out->threadStates = static_cast<int32_t>(r.DX) & 0xFFFF;
    out->timerThreadStage = static_cast<int32_t>(r.DI);
    out->portThreadStage = static_cast<int32_t>(r.SI);
    // Asks only whether a driver object exists; without one, openResult keeps the 0 set above and
    // the other fields here stay cleared.
    if (driverField(port, [](TPellarIO&) { return true; }, false)) {
        out->openHandle = obj->openHandle;
        out->openResult = obj->openResult;
        out->openFlags = obj->openFlags;
        out->byteTotal = obj->lastByteTotal;
    }
    return 0;
}

__attribute__((visibility("default"))) int32_t CancelCmd(int32_t port) {
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    Call(port, 0xFF14);
    return 0;
}

__attribute__((visibility("default"))) int32_t SetPortMode(int32_t port, int32_t mode) {
    // The mode is checked before the port, so a bad mode on a bad port reports
    // VOSTCOM_MISSING_RECORD.
    if (mode < 0 || mode > 2) return VOSTCOM_MISSING_RECORD;
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    Call(port, 0xFF10, 0xFF00 | mode);
    return 0;
}

__attribute__((visibility("default"))) int32_t GetPortMode(int32_t port, int32_t* mode) {
    if (!mode) return VOSTCOM_MISSING_RECORD;
    PortGuard g(port);
    TPellarObj* obj = nullptr;
    if (int32_t r = openCheck(port, obj)) return r;
    *mode = portMode(port);
    return 0;
}

}  // extern "C"
