// The register-block interface: every driver service through one call with a
// block of six registers, in the convention of a PC serial BIOS (function in
// AH, port in DL) extended with the driver's own functions under AH = 0xFF.
#include "pellar_regs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <tuple>

#include "bits.h"
#include "pellar_io.h"

namespace pellar {
// Turns a block of six registers into calls on one port's driver object. DoCallPellar turns away
// unassigned function numbers, finds or creates the object under the port's slot mutex, takes its
// lock and hands the block to RunRegisterFunction, which picks a handler by AH and then by all of
// AX. Handlers read arguments through Regs and write results over the same fields, so an argument
// must be read before its register is overwritten. The object's state is shared with its threads;
// a handler that waits drops the lock, so what it read before may have changed.
inline namespace PELLAR_BUILD_NS {
namespace {

constexpr std::string_view kBannerText =
    kEarlyBuild ? "PELLAR V6.10 driver as of 04/25/2011\r\nKORVA VIPP serial link driver\r\n"
                : "PELLAR V6.20 driver as of 07/28/2011\r\nKORVA VIPP serial link driver\r\n";

// Byte 0 holds the text length without itself, and the text follows. The bytes after the text stay
// zero, so a reader starting at byte 1 also finds a terminator.
struct BannerBytes {
    uint8_t bytes[256] = {};
    constexpr BannerBytes() {
        bytes[0] = static_cast<uint8_t>(kBannerText.size());
        for (std::size_t i = 0; i < kBannerText.size(); ++i) bytes[i + 1] = static_cast<uint8_t>(kBannerText[i]);
    }
};
constexpr BannerBytes kBanner{};
static_assert(kBannerText.size() <= 255);

// Register access: fields hold 32-bit values sign-extended; byte halves keep
// the rest of their register.
struct Regs {
    // A reference to the caller's own block: each setter is visible to the caller at once, and a
    // later getter sees the new value.
    TPellarRegs& r;
    static int32_t lo32(intptr_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
    // Sign extension makes -1 fill the whole field on a 64-bit build, so callers can compare with
    // -1 at either width.
    static void set(intptr_t& f, int32_t v) { f = static_cast<intptr_t>(v); }
    static uint8_t byteOf(intptr_t f, int shift) { return static_cast<uint8_t>((static_cast<uint32_t>(f) >> shift) & 0xFF); }
    // Replaces one byte and sign-extends the low 32 bits again. With the field at 0x0000FF12,
    // shift 8 and b = 0x61 the mask leaves 0x00000012 and the result is 0x00006112. Whatever stood
    // above bit 31 is lost.
    static void setByte(intptr_t& f, int shift, uint8_t b) {
        uint32_t v = static_cast<uint32_t>(f);
        v = (v & ~(0xFFu << shift)) | (static_cast<uint32_t>(b) << shift);
        f = static_cast<intptr_t>(static_cast<int32_t>(v));
    }
    uint8_t AH() const { return byteOf(r.AX, 8); }
    uint8_t AL() const { return byteOf(r.AX, 0); }
    uint16_t AX16() const { return static_cast<uint16_t>(r.AX); }
    uint8_t CH() const { return byteOf(r.CX, 8); }
    uint8_t CL() const { return byteOf(r.CX, 0); }
    uint16_t CX16() const { return static_cast<uint16_t>(r.CX); }
    uint8_t DL() const { return byteOf(r.DX, 0); }
    void AX(int32_t v) { set(r.AX, v); }
    void BX(int32_t v) { set(r.BX, v); }
    void CX(int32_t v) { set(r.CX, v); }
    void DX(int32_t v) { set(r.DX, v); }
    void SI(int32_t v) { set(r.SI, v); }
    void DI(int32_t v) { set(r.DI, v); }
    void setAL(uint8_t b) { setByte(r.AX, 0, b); }
    void setAH(uint8_t b) { setByte(r.AX, 8, b); }
    void setCL(uint8_t b) { setByte(r.CX, 0, b); }
    void setCH(uint8_t b) { setByte(r.CX, 8, b); }
    void setDL(uint8_t b) { setByte(r.DX, 0, b); }
    void setDH(uint8_t b) { setByte(r.DX, 8, b); }
    // Addresses use the full width of the field. Passing one through lo32 would cut off its upper
    // half on a 64-bit build.
    void* address(intptr_t f) const { return reinterpret_cast<void*>(f); }
    void addressTo(intptr_t& f, const void* p) { f = reinterpret_cast<intptr_t>(p); }
};

using Lock = std::unique_lock<std::mutex>;

// The caller must hold lk and holds it again on return. Without the unlock the port thread could
// not take a step during the wait. Waits below 1 ms are raised to 1 ms.
void sleepUnlocked(Lock& lk, int ms) {
    lk.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms < 1 ? 1 : ms));
    lk.lock();
}

bool packetMode(const TPellarIO& io) { return io.portMode == 1 || io.portMode == 2; }
// A clear stReady means that a command is waiting for its poll or its exchange is still under way,
// so cmdBuf must not be replaced.
bool pending(const TPellarIO& io) { return !anyBits(io.status, stReady); }

// Indexed by the top three bits of AL in function 0. baudCode searches the same table for the way
// back, so the order is part of the interface.
constexpr int kInitBauds[8] = {19200, 28800, 38400, 57600, 115200, 230400, 460800, 9600};

// --- serial-BIOS style functions ---

int32_t statusAH3(TPellarIO& io) {
    // The transmit-ready bit is put into the reported value whatever the last send left behind;
    // io.lineStatus itself is not changed.
    uint16_t ls = static_cast<uint16_t>(io.lineStatus | lsTxReady);
    if (io.ringCount > 0) ls |= lsDataWaiting;
    return ls;
}

void fnStatus(TPellarIO& io, Regs& g) {
    if (io.IsPortRunning()) {
        g.AX(statusAH3(io));
        return;
    }
    // With the port not running, the thread states and stop flags take the place of the line
    // status. DL then no longer holds the port number, so a caller reusing the block has to load
    // it again.
    g.AX(-1);
    g.setDL(static_cast<uint8_t>(io.portThread.state));
    g.setDH(static_cast<uint8_t>(io.timerThread.state));
    g.setCH(io.portThread.stop);
    g.setCL(io.timerThread.stop);
    g.BX(io.handle);
}

void fnInitialise(TPellarIO& io, Regs& g, Lock& lk) {
    // AL = 0x83 gives index 4, hence 115200. The rate is stored before the handle is checked, so a
    // call on a closed port returns -1 but still changes io.baud.
    io.baud = kInitBauds[(g.AL() >> 5) & 7];
    if (io.handle == 0) {
        g.AX(-1);
        return;
    }
    io.ResetPort(lk);
    if (io.ApplyCommSettings()) {
        // The lock is free during this pause, so fnStatus reports the state after it, which may be
        // that of a port that has stopped meanwhile.
        sleepUnlocked(lk, io.sleepMs());
        fnStatus(io, g);
    } else {
        g.AX(0);
    }
}

// The outcome goes to AX and also stays in io.lineStatus, where the next status call picks it up.
// The data-waiting bit is added to AX only, since it depends on the ring at the moment of the
// call.
void fnSendByte(TPellarIO& io, Regs& g) {
    if (!io.IsPortRunning() || !io.link) {
        io.lineStatus = lsNotRunning;
        g.AX(-1);
        return;
    }
    uint32_t errors = 0;
    int outQueue = 0;
    if (!io.link->query(errors, outQueue)) {
        io.lineStatus = lsNotRunning;
    } else if (outQueue >= 4096) {
        // With 4096 or more bytes still queued the byte is refused rather than waited for; the
        // caller has to repeat the call.
        io.lineStatus = lsTxFull;
    } else {
        io.rawSendCountdown = io.rawSendTimeout * 10;
        const uint8_t b = g.AL();
        io.lineStatus = (io.rspSize > 0 && io.link->write(&b, 1) == 1) ? lsTxReady : lsNotRunning;
    }
    uint16_t ls = io.lineStatus;
    if (io.ringCount > 0) ls |= lsDataWaiting;
    g.AX(ls);
}

// Takes one byte from the ring that RawStep fills in the response buffer. AX tells the failures
// apart: -1 without a handle, -2 when the port stops running during the wait, lsTimeout when the
// countdown is used up. The ring is tested first, so a byte already there is delivered even if the
// port thread has ended.
void fnReceiveByte(TPellarIO& io, Regs& g, Lock& lk) {
    if (io.handle == 0) {
        io.lineStatus = lsNotRunning;
        g.AX(-1);
        return;
    }
    // The loop only reads this countdown. It can reach zero only through work done elsewhere while
    // sleepUnlocked has released the lock.
    io.rawRecvCountdown = io.rawRecvTimeout * 10;
    while (io.ringCount == 0) {
        if (!io.IsPortRunning()) {
            io.lineStatus = lsNotRunning;
            g.AX(-2);
            return;
        }
        if (io.rawRecvCountdown == 0) {
            io.lineStatus = lsTimeout;
            g.AX(lsTimeout);
            return;
        }
        sleepUnlocked(lk, std::max<int>(1, io.timerPeriod));
    }
    // The ring lies over the 16-bit words of rspBuf, two bytes to a word: 256 words make 512
    // positions, and after position 511 comes 0. RawStep must use the same modulus, or reader and
    // writer would drift apart.
    const int ringBytes = 2 * static_cast<int>(io.rspBuf.size());
    const auto* ring = reinterpret_cast<const uint8_t*>(io.rspBuf.data());
    const int at = io.ringRead;
    const uint8_t b = ring[at % ringBytes];
    io.ringRead = (at + 1) % ringBytes;
    io.ringCount = io.ringCount - 1;
    uint16_t ls = lsTxReady;
    if (io.ringCount > 0) ls |= lsDataWaiting;
    io.lineStatus = ls;
    g.setAL(b);
    g.setAH(static_cast<uint8_t>(ls >> 8));
}

// --- extended functions ---

void fnOpenClose(TPellarIO& io, Regs& g, Lock& lk) {
    // CH = 0 only asks for the state; CH nonzero closes with CL = 0 and opens otherwise. An open
    // on a running port changes nothing and reports the existing handle.
    const uint8_t ch = g.CH(), cl = g.CL();
    if (ch != 0 && cl == 0) {
        if constexpr (!kEarlyBuild) io.portMode = 0;
        // Closing only raises the flag. DoCallPellar calls ReleasePort after the handler has
        // returned and the object's lock has been given up.
        ReleaseFlag(io.portIndex) = 1;
        g.setAL(0);
        g.DX(-1);
        return;
    }
    if (ch != 0 && !io.IsPortRunning()) {
        if (io.OpenComm(lk, Regs::lo32(g.r.DX))) io.ResetPort(lk);
    }
    g.setAL(io.IsPortRunning() ? 1 : 0);
    g.DX(io.handle);
}

// CH selects the value and a nonzero CL sets it, so zero can never be stored through CL: it means
// read.
void fnRawTiming(TPellarIO& io, Regs& g, Lock& lk) {
    const uint8_t cl = g.CL();
    switch (g.CH()) {
    case 0:
        // A tick cannot be shorter than the timer period: CL = 5 with a period of 10 stores 10.
        if (cl) io.rawTickMs = static_cast<uint8_t>(std::max<int>(cl, io.timerPeriod));
        g.setAL(io.rawTickMs);
        break;
    case 1:
        if (cl) io.rawSendTimeout = cl;
        io.SetPortTimeouts();
        g.CX(io.rawSendTimeout);
        break;
    case 2:
        if (cl) io.rawRecvTimeout = cl;
        g.CX(io.rawRecvTimeout);
        break;
    case 3:
        // The wait is CL raw ticks: CL = 3 at 50 ms sleeps 150 ms. CL = 0 still gives up the lock
        // for the 1 ms minimum.
        sleepUnlocked(lk, cl * io.rawTickMs);
        break;
    case 4:
        if (cl) io.tickCounter = Regs::lo32(g.r.BX);
        else g.AX(io.tickCounter);
        break;
    }
}

void fnReleaseOrState(TPellarIO& io, Regs& g) {
    if (g.CL()) {
        g.AX(0);
        ReleaseFlag(io.portIndex) = 1;
        return;
    }
    // 3 means that the port thread is running, 1 that there is a handle but no running thread, 0
    // neither.
    g.AX(io.portThread.state == 2 ? 3 : io.handle != 0 ? 1 : 0);
}

void fnPortMode(TPellarIO& io, Regs& g, Lock& lk) {
    if (!io.IsPortRunning()) {
        g.setAL(0);
        g.DX(io.handle);
        io.portMode = 0;
        io.packetState = 0;
        return;
    }
    if (g.CH() != 0) {
        // Without this, State6 could take an explicit choice of mode 1 for its own switch and go
        // back to mode 2 on a five-byte poll.
        io.crcSwitched = 0;
        const uint8_t cl = g.CL();
        // CL = 0 leaves packet mode and 2 asks for mode 2; any other value, such as 5, counts as
        // 1.
        const int want = cl == 0 ? 0 : cl == 2 ? 2 : 1;
        const int mode = io.portMode;
        if (want == 0 && mode != 0) {
            io.portMode = 0;
            io.packetState = 0;
            io.status = stClosed;
            io.ResetPort(lk);
            io.SetPortTimeouts();
        } else if (want != 0 && mode == 0) {
            EnterPacketMode(io, want, lk);
        } else if (want != mode && want != 0) {
            if constexpr (kEarlyBuild) {
                if (mode == 1 || cl == 1) io.portMode = want;  // from mode 2 only CL = 1 leads back
            } else {
                io.portMode = want;
                // State 0 makes the next PortStep empty the receive queue and start a new hunt, so
                // bytes read under the old mode are not carried into the new one.
                io.packetState = 0;
                io.noPollCountdown = io.noPollTimeout.load();
                clearBits(io.status, stNoPoll);
            }
        }
    }
    g.setAL(static_cast<uint8_t>(io.portMode));
    g.BX(io.status);
    g.CX(io.control);
    g.DX(io.handle);
}

// A command with its check word is pending: it starts with its full count of tries.
void startLoadedCommand(TPellarIO& io) {
    io.failCount = 0;
    // Clearing stReady hands the command to the port thread, which sends from cmdBuf on its next
    // chance. The check word must therefore be in the buffer before this call.
    clearBits(io.status, stReady | stBusyRefused | stTooLong);
    clearBits(io.control, ctDropped);
}

// 0xFF20: copies a CmdArray in; words copied or 0.
int loadCommandWords(TPellarIO& io, Regs& g) {
    g.CX(0);
    g.AX(-1);
    const auto* src = static_cast<const uint16_t*>(g.address(g.r.BX));
    if (!src) return 0;
    if (io.cmdSize == 0 || !packetMode(io)) {
        setBits(io.status, stNotPacket);
        g.AX(io.status);
        return 0;
    }
    if (pending(io)) {
        setBits(io.status, stBusyRefused | stError);
        g.AX(io.status);
        return 0;
    }
    // Word 1 of the record is its count of data words. The record takes n + 2 words and the check
    // word one more: with cmdSize = 256 the largest n is 253.
    const int n = src[1];
    if (n + 3 > io.cmdSize) {
        setBits(io.status, stTooLong);
        g.AX(io.status);
        return 0;
    }
    // stReady stays set here, so the words lie in the buffer unsent. fnLoadCommand starts them at
    // once; after 0xFF20 it takes 0xFF15 to do so.
    std::memcpy(io.cmdBuf.data(), src, static_cast<std::size_t>(n + 2) * 2);
    io.wordsLoaded = n + 2;
    io.lastCmd0 = src[0];
    io.lastCmd1 = src[1];
    g.CX(n + 2);
    g.AX(io.status);
    return n + 2;
}

void fnLoadCommand(TPellarIO& io, Regs& g) {
    if (loadCommandWords(io, g) > 0) {
        if (ComputeCheckWord(io)) {
            startLoadedCommand(io);
        } else {
            setBits(io.status, stTooLong);
        }
        // AX still holds the status from before the start, so it is read again.
        g.AX(io.status);
    }
}

// 0xFF21 / 0xFF22: copies a buffer out within the caller's room.
int copyOut(TPellarIO& io, Regs& g, bool response) {
    g.AX(-1);
    // The room has to be read before CX is cleared for the result.
    const int room = Regs::lo32(g.r.CX);
    g.CX(0);
    auto* dst = static_cast<uint16_t*>(g.address(g.r.BX));
    if (!dst) return 0;
    const auto& buf = response ? io.rspBuf : io.cmdBuf;
    if ((response ? io.rspSize : io.cmdSize) == 0 || !packetMode(io)) {
        setBits(io.status, stNotPacket);
        g.AX(io.status);
        return 0;
    }
    // Neither count includes the check word. A response with 3 data words gives 5 words here, and
    // its check word at index 5 is not copied.
    const int words = response ? io.wordsReceived : io.wordsLoaded;
    // Too little room copies nothing rather than a part. For a response stResponseReady stays set,
    // so the caller can come back with a larger buffer.
    if (room < words) {
        setBits(io.status, response ? stRspTooLong : stTooLong);
        g.AX(io.status);
        return 0;
    }
    std::memcpy(dst, buf.data(), static_cast<std::size_t>(words) * 2);
    if (response && words >= 2) {
        io.lastRsp0 = buf[0];
        io.lastRsp1 = buf[1];
    }
    g.CX(words);
    g.AX(io.status);
    return words;
}

void fnCollect(TPellarIO& io, Regs& g) {
    // Records whether a new response was there at the time of the call. The copy below is made
    // either way, so an old response can be read again.
    if (anyBits(io.status, stResponseReady)) clearBits(io.control, ctNothingToCollect);
    else setBits(io.control, ctNothingToCollect);
    if (copyOut(io, g, true) == 0) {
        setBits(io.status, stOverrun | stError);
        g.AX(io.status);
        return;
    }
    clearBits(io.status, stResponseReady);
    g.AX(io.status);
    // This overwrites the word count that copyOut left in CX; the caller finds the length in word
    // 1 of the copied record.
    g.CX(io.control);
}

void fnStatusWords(TPellarIO& io, Regs& g) {
    g.AX(io.status);
    g.BX(io.tickCounter);
    g.CX(io.control);
    g.setDL(io.lineErrors);
    g.setDH(static_cast<uint8_t>(io.packetState));
    g.SI(io.baud);
    g.DI(io.totalReceived);
}

void fnCancel(TPellarIO& io, Lock& lk) {
    // The state machine is held still while the exchange is torn down, and resumed only if this
    // call was the one that paused it.
    const bool paused = io.PausePortThread(lk);
    clearBits(io.control, ctExchangeBits);
    // pending must be tested before the next assignment, which sets stReady and with it wipes
    // every other status bit.
    if (pending(io)) setBits(io.control, ctDropped);
    io.status = stReady;
    setBits(io.control, ctBaudStep | ctNoPollSinceReset);
    io.badRun = 0;
    io.failCount = 0;
    io.pollFlags = 0;
    io.packetState = 0;
    if (paused) io.ResumePortThread();
}

void fnSendLoaded(TPellarIO& io, Regs& g) {
    g.AX(-1);
    g.CX(0);
    if (io.cmdSize == 0 || !packetMode(io)) {
        setBits(io.control, ctDropped);
        setBits(io.status, stNotPacket | stError);
    } else if (pending(io)) {
        setBits(io.status, stBusyRefused);
    } else {
        // The length comes from the buffer itself, so a record put together word by word with
        // 0xFF23 is sent with its own count: cmdBuf[1] = 10 gives 12 words, 13 with the check
        // word.
        const int words = io.cmdBuf[1] + 2;
        // Set before the test because ComputeCheckWord takes its length from wordsLoaded; a
        // refused record puts it back to 0.
        io.wordsLoaded = words;
        if (words + 1 > io.cmdSize || !ComputeCheckWord(io)) {
            io.wordsLoaded = 0;
            setBits(io.status, stTooLong);
        } else {
            g.CX(words);
            startLoadedCommand(io);
        }
    }
    g.AX(io.status);
}

// Times are kept in ticks. CH selects one, CL nonzero sets it from BX, and the answer is ticks in
// AX and milliseconds in BX: 100 ticks of 10 ms read back as 1000. Negative times count as 0.
void fnTiming(TPellarIO& io, Regs& g) {
    const uint8_t sel = g.CH();
    const bool set = g.CL() != 0;
    int32_t v = Regs::lo32(g.r.BX);
    if (v < 0) v = 0;
    const int tick = io.tickMs;
    switch (sel) {
    case 0:
    case 5:
        if (set) {
            io.noPollTimeout = v;
            io.noPollCountdown = v;
            if (sel == 5) clearBits(io.status, stNoPoll);
        }
        g.AX(io.noPollTimeout);
        g.BX(io.noPollTimeout * tick);
        break;
    case 1:
        if (set) {
            io.respTimeout = v;
            // Only the countdown that is in use is restarted: respTimeout takes effect at once
            // while respWait is 0, charTimeout while it is not. Otherwise the new value waits
            // until the state machine next loads it.
            if (io.respWait == 0) io.curRespTimeout = io.respCountdown = v;
        }
        g.AX(io.respTimeout);
        g.BX(io.respTimeout * tick);
        break;
    case 2:
        if (set) {
            io.charTimeout = v;
            if (io.respWait != 0) io.curRespTimeout = io.respCountdown = v;
        }
        g.AX(io.charTimeout);
        g.BX(io.charTimeout * tick);
        break;
    case 3:
        // Taken from BX again, not from v, because a tick counter may be negative.
        if (set) io.tickCounter = Regs::lo32(g.r.BX);
        g.AX(io.tickCounter);
        g.BX(io.tickCounter);
        break;
    case 4:
        // Clamped to what a byte can hold, then raised to the timer period: 300 becomes 255, and 0
        // becomes 1 or the period if that is longer.
        if (set) io.tickMs = static_cast<uint8_t>(std::max<int32_t>(std::clamp<int32_t>(v, 1, 255), io.timerPeriod));
        g.AX(io.tickMs);
        g.BX(io.tickMs);
        break;
    }
    // Either factor may have changed above, so the product is worked out again on every call.
    io.noPollMs = io.tickMs * io.noPollTimeout;
}

void fnBufferSize(TPellarIO& io, Regs& g, Lock& lk) {
    const bool response = g.CH() != 0;
    if (g.CL()) {
        int32_t words = Regs::lo32(g.r.BX);
        // A size out of range is replaced by the default, not by the nearest limit: 100 gives
        // kDefaultBufferWords, while 9999 is kept.
        if (words < 256 || words > 9999) words = kDefaultBufferWords;
        // The port thread reads and writes these buffers, so it is paused while one is replaced.
        const bool paused = io.PausePortThread(lk);
        if (response) io.SetResponseBufferSize(words);
        else io.SetCommandBufferSize(words);
        if (paused) io.ResumePortThread();
        io.packetState = 0;
    }
    const auto& buf = response ? io.rspBuf : io.cmdBuf;
    g.AX(response ? io.rspSize : io.cmdSize);
    // DI points into the live buffer. A later resize may move it, so the address has to be fetched
    // again after one.
    g.addressTo(g.r.DI, buf.empty() ? nullptr : buf.data());
}

void fnBadByteStats(TPellarIO& io, Regs& g) {
    if (g.CL()) io.badTotal = std::max<int32_t>(0, Regs::lo32(g.r.BX));
    g.AX(io.badTotal);
    // Two counters share a register: badRun = 3 and failCount = 2 give 515. DX is packed the same
    // way, with the position of the last bad byte in the upper part.
    g.BX(io.badRun + 256 * io.failCount);
    g.CX(io.status);
    g.DX(io.lastBad + 256 * io.lastBadPos);
    g.SI(io.failedExchanges);
    g.DI(io.framesSent);
}

void fnPollStats(TPellarIO& io, Regs& g) {
    if (g.CH()) {
        // In the early build this also drops the acknowledge count and the other poll flags,
        // keeping only the idle bit as CL gives it.
        if constexpr (kEarlyBuild) io.pollFlags = g.CL() & pfIdleEnabled;
        clearBits(io.control, ctAckPollSeen);
    }
    g.AX(io.pollFlags);
    g.BX(io.reserved);
    g.CX(io.syncSent);
    g.DX(io.ackPolls);
    g.SI(io.badBytes);
    g.DI(io.polls);
}

// The inverse of the table lookup in fnInitialise: 38400 is entry 2 and gives 0x43. A rate not in
// the table gives 0xE3, which selects 9600.
constexpr uint8_t baudCode(int baud) {
    for (uint8_t i = 0; i < 8; ++i)
        if (kInitBauds[i] == baud) return static_cast<uint8_t>(i << 5 | 3);
    return 0xE3;
}

// Moves to another rate only when the link has been marked bad. AX says why not: -1 not running,
// -2 not in packet mode, 1 a step is still being tried, 0 the link is not marked bad, -3 no
// further rate. After a step it is 3.
void fnBaudStep(TPellarIO& io, Regs& g, Lock& lk) {
    int32_t value = Regs::lo32(g.r.BX);
    g.BX(0);
    g.CX(io.control);
    g.SI(io.baud);
    // Set even when the step is refused below. WordState reads it in mode 2, where a repeated poll
    // code then leads to mode 1 instead of stPollTwice.
    if constexpr (!kEarlyBuild) io.baudSearch = 1;
    if (!io.IsPortRunning()) return g.AX(-1);
    if (!packetMode(io)) return g.AX(-2);
    if (anyBits(io.control, ctBaudStep)) return g.AX(1);
    if (!anyBits(io.control, ctLinkBad)) return g.AX(0);
    int32_t index = io.baudIndex;
    if (!NextBaudIndex(index, value)) return g.AX(-3);
    io.baudIndex = index;
    io.badRun = 0;
    // Blocks further steps until the new rate has been judged: SendDecision clears the bit after a
    // whole poll, BadByte once the bad run reaches its threshold.
    setBits(io.control, ctBaudStep);
    const int rate = kBaudTable[index];
    // A block of its own, because fnInitialise writes its status into the registers it is given
    // and would overwrite the caller's.
    TPellarRegs init{static_cast<intptr_t>(baudCode(rate)), 0, 0, 0, 0, 0};
    Regs ig{init};
    fnInitialise(io, ig, lk);
    g.CX(io.control);
    g.BX(rate);
    g.SI(io.baud);
    g.AX(3);
}

void fnPollSkip(TPellarIO& io, Regs& g) {
    if (!packetMode(io)) {
        setBits(io.status, stNotPacket);
        return g.AX(-1);
    }
    if (g.CH()) {
        // The mark is good for one poll: SendDecision in mode 1 clears it and lets that poll pass
        // without sending.
        if (g.CL()) setBits(io.control, ctSkipNextPoll);
        else clearBits(io.control, ctSkipNextPoll);
    }
    g.AX(anyBits(io.control, ctSkipNextPoll) ? 1 : 0);
    g.BX(io.noPollCountdown);
    g.CX(io.prevPollStart);
    g.DX(io.backToHunt);
    g.SI(io.readErrors);
    g.DI(io.readCalls);
}

void fnLinkState(TPellarIO& io, Regs& g) {
    g.BX(io.baud);
    g.CX(io.control);
    g.DX(io.status);
    if (!io.IsPortRunning()) g.AX(-1);
    else if (!packetMode(io)) g.AX(-2);
    else g.AX(anyBits(io.control, ctLinkBad) ? 1 : 0);
}

void fnThreadDiagnostics(TPellarIO& io, Regs& g) {
    g.AX(io.openStage);
    g.BX(io.handle);
    g.setCH(io.portThread.stop);
    g.setCL(io.timerThread.stop);
    // Here the port thread is in DH and the timer thread in DL, the reverse of fnStatus.
    g.setDH(static_cast<uint8_t>(io.portThread.state));
    g.setDL(static_cast<uint8_t>(io.timerThread.state));
    g.SI(io.portThread.stage);
    g.DI(io.timerThread.stage);
}

void fnTraces(TPellarIO& io, Regs& g) {
    g.AX(io.rxTracePos);
    g.BX(io.lastWriteRequested);
    g.CX(io.lastReadCount);
    g.DX(io.lastWriteCount);
    // These are the driver's own arrays, not copies, so the entries go on changing as the port
    // thread works.
    g.addressTo(g.r.SI, io.txTrace.data());
    g.addressTo(g.r.DI, io.rxTrace.data());
}

void fnWriteWord(TPellarIO& io, Regs& g, bool response) {
    auto& buf = response ? io.rspBuf : io.cmdBuf;
    if (buf.empty() || !packetMode(io)) {
        setBits(io.status, stNotPacket);
        return g.AX(io.status);
    }
    // The clash is only reported in the status; the word is written all the same.
    if (!response && pending(io)) setBits(io.status, stBusyRefused);
    if (response && anyBits(io.status, stResponseReady)) setBits(io.status, stOverrun);
    const int32_t index = Regs::lo32(g.r.CX);
    const auto word = static_cast<uint16_t>(g.r.BX);
    // An index outside the buffer, such as -1, stands for the separately kept check word.
    // fnReadWord follows the same rule.
    if (index >= 0 && index < static_cast<int32_t>(buf.size())) buf[index] = word;
    else if (response) io.rspCheck = word;
    else io.cmdCheck = word;
    g.AX(io.status);
}

void fnReadWord(TPellarIO& io, Regs& g, bool response) {
    // CX carries the index in and word 1 out, so it is saved before the registers are cleared.
    const int32_t index = Regs::lo32(g.r.CX);
    g.AX(-1);
    g.BX(0);
    g.CX(0);
    g.DX(0);
    const auto& buf = response ? io.rspBuf : io.cmdBuf;
    if (buf.size() < 2 || !packetMode(io)) {
        setBits(io.status, stNotPacket);
        return g.AX(io.status);
    }
    // Words come back as signed values: 0xFFFF reads as -1.
    const auto sx = [](uint16_t w) { return static_cast<int32_t>(static_cast<int16_t>(w)); };
    g.BX(sx(buf[0]));
    g.CX(sx(buf[1]));
    uint16_t w = (index >= 0 && index < static_cast<int32_t>(buf.size())) ? buf[index]
                 : response                                                ? io.rspCheck.load()
                                                                           : io.cmdCheck.load();
    g.DX(sx(w));
    g.AX(io.status);
}

void fnTimestamps(TPellarIO& io, Regs& g) {
    g.AX(io.frameAnsweredPoll);
    g.BX(io.lastFrameWritten);
    g.CX(io.firstRspByte);
    g.DX(io.exchangeEnd);
    g.SI(io.backToHunt);
    g.DI(io.prevPollStart);
}

void fnCounters(TPellarIO& io, Regs& g) {
    g.AX(io.readCalls);
    g.BX(io.readErrors);
    g.CX(io.framesSent);
    g.DX(io.failedExchanges);
    g.SI(io.badBytes);
    g.DI(io.polls);
}

// 0xFFFC to 0xFFFF, with or without a driver object.
void fnPortState(TPellarIO* io, Regs& g) {
    g.AX(255);
    g.BX(kDriverVersion);
    g.DX(0xFFFF);
    if (!io) {
        g.CX(0);
        g.SI(0);
        g.DI(0);
        return;
    }
    int state = !io->IsPortRunning() ? 1 : io->portMode == 0 ? 2 : io->portMode == 1 ? 4 : 5;
    // A pending command overrides the other states, so 3 hides which packet mode is active; DI
    // still tells.
    if (packetMode(*io) && pending(*io)) state = 3;
    g.CX(state);
    g.SI(io->baud);
    g.DI(io->portMode);
}

void fnBannerChar(TPellarIO* io, Regs& g) {
    const int32_t len = kBanner.bytes[0];
    // Index 0 gives the length byte and 1 the first character. An index past the end gives the
    // last character, so a caller should stop at the length.
    const int32_t index = std::clamp<int32_t>(Regs::lo32(g.r.CX), 0, len);
    g.AX(kBanner.bytes[index]);
    g.BX(0);
    g.DX(0);
    // Written to the field directly, since set would cut a thread handle to 32 bits.
    g.r.SI = io ? io->timerThread.handle.load() : 0;
    g.r.DI = io ? io->portThread.handle.load() : 0;
}

void fnVersion(Regs& g) {
    const int32_t how = Regs::lo32(g.r.DI);
    void* dst = nullptr;
    // With DI = 1, SI is the address of the destination; with DI = 2 it is the address of a
    // pointer to it. Other values copy nothing and only return the version.
    if (how == 1) dst = g.address(g.r.SI);
    else if (how == 2 && g.r.SI) dst = *static_cast<void**>(g.address(g.r.SI));
    // Copies the length byte and the text without a terminator, so the destination needs one byte
    // more than the length returned in CX.
    if (dst) std::memcpy(dst, kBanner.bytes, kBanner.bytes[0] + 1u);
    g.AX(kPresenceCode);
    g.BX(kDriverVersion);
    g.CX(kBanner.bytes[0]);
    g.DX(0xFFFF);
}

void fnPresence(TPellarIO* io, Regs& g) {
    g.AX(kPresenceCode);
    g.CX(0);
    g.DX(0xFFFF);
    g.addressTo(g.r.DI, kBanner.bytes + 1);
    if (!io) {
        g.BX(0);
        g.SI(0);
        return;
    }
    g.BX(io->handle);
    const int baud = io->baud;
    // SI is the divisor of 115200: 12 for 9600. Rates above 115200 would give 0 and a rate of 0
    // cannot divide, so both report 1.
    g.SI(baud < 1 || baud > 115200 ? 1 : 115200 / baud);
}

void runExtended(TPellarIO& io, Regs& g, Lock& lk) {
    switch (g.AX16()) {
    case 0xFF00: return fnOpenClose(io, g, lk);
    case 0xFF06:
        // Leaves all registers as they came, so the caller gets no result from a reset.
        if (io.IsPortRunning()) io.ResetPort(lk);
        return;
    case 0xFF07: return fnRawTiming(io, g, lk);
    case 0xFF0F: return fnReleaseOrState(io, g);
    case 0xFF10: return fnPortMode(io, g, lk);
    case 0xFF11: return fnLoadCommand(io, g);
    case 0xFF12: return fnCollect(io, g);
    case 0xFF13: return fnStatusWords(io, g);
    case 0xFF14: return fnCancel(io, lk);
    case 0xFF15: return fnSendLoaded(io, g);
    case 0xFF16:
        clearBits(io.status, stResponseReady);
        return g.AX(io.status);
    case 0xFF17: return fnTiming(io, g);
    case 0xFF18: return fnBufferSize(io, g, lk);
    case 0xFF19: return fnBadByteStats(io, g);
    case 0xFF1A: return fnPollStats(io, g);
    case 0xFF1B: return fnBaudStep(io, g, lk);
    case 0xFF1C: return fnPollSkip(io, g);
    case 0xFF1D: return fnLinkState(io, g);
    case 0xFF1E: return fnThreadDiagnostics(io, g);
    case 0xFF1F: return fnTraces(io, g);
    case 0xFF20: loadCommandWords(io, g); return;
    case 0xFF21: copyOut(io, g, false); return;
    case 0xFF22: copyOut(io, g, true); return;
    case 0xFF23: return fnWriteWord(io, g, false);
    case 0xFF24: return fnWriteWord(io, g, true);
    case 0xFF25: return fnReadWord(io, g, false);
    case 0xFF26: return fnReadWord(io, g, true);
    case 0xFF2E: return fnTimestamps(io, g);
    case 0xFF2F: return fnCounters(io, g);
    case 0xFFFC: return fnPortState(&io, g);
    case 0xFFFD: return fnBannerChar(&io, g);
    case 0xFFFE: return fnVersion(g);
    // Also reached by numbers without a case of their own, such as 0xFF30, which are answered like
    // 0xFFFF when the port has an object.
    default: return fnPresence(&io, g);
    }
}

void reportFault() {
    std::fputs("Pellar Error!: A Pellar DLL Exception Failure Has Occured\n", stderr);
    std::fflush(stderr);
}

}  // namespace

const uint8_t* Banner() { return kBanner.bytes; }

void EnterPacketMode(TPellarIO& io, int mode, std::unique_lock<std::mutex>& lk) {
    io.badRun = 0;
    io.baudIndex = 0;
    io.pollFlags = 0;
    io.failCount = 0;
    io.charTimeout = io.respTimeout = 100;
    io.curRespTimeout = 100;
    io.respWait = 0;
    io.respCountdown = 100;
    io.noPollCountdown = io.noPollTimeout.load();
    io.status = stReady;
    io.control = ctNoPollSinceReset | ctNoPollSincePacket;
    io.packetState = 0;
    io.ResetPort(lk);
    // Set only after ResetPort, so that until then the port thread sees the old mode. With
    // packetState at 0 its first packet step then empties the queue and begins the hunt.
    io.portMode = mode;
    io.SetPortTimeouts();
    io.noPollMs = io.tickMs * io.noPollTimeout;
    io.lastCmd0 = io.lastRsp0 = -1;
    io.lastCmd1 = io.lastRsp1 = 0;
}

void RunRegisterFunction(TPellarIO& io, TPellarRegs& regs, std::unique_lock<std::mutex>& lk) {
    Regs g{regs};
    switch (g.AH()) {
    case 0: return fnInitialise(io, g, lk);
    case 1: return fnSendByte(io, g);
    case 2: return fnReceiveByte(io, g, lk);
    case 3: return fnStatus(io, g);
    default: return runExtended(io, g, lk);
    }
}

void DoCallPellar(TPellarRegs* regs) {
    if (!regs) return;
    Regs g{*regs};
    const uint8_t ah = g.AH();
    const uint16_t ax = g.AX16();
    // Unassigned numbers are answered before any lock is taken, so they can neither wait for a
    // busy port nor create an object.
    if ((ah >= 4 && ah <= 0xFE) || (ax >= 0xFF01 && ax <= 0xFF05) || (ax >= 0xFF08 && ax <= 0xFF0E)) {
        g.AX(-1);
        return;
    }
    const int port = g.DL();
    try {
        // Held for the whole call, waits included: a second call for the same port blocks until a
        // receive in progress has ended. It is taken before the object's lock.
        std::lock_guard slot(SlotMutex(port));
        TPellarIO* io = DriverObject(port);
        if (!io && ah == 0xFF) {
            // Without an object only an open request goes on to create one. CX = 0xFF00 asks for a
            // close, and there is nothing to close. Functions 0 to 3 skip this block and create
            // the object.
            const bool openRequest = ax == 0xFF00 && g.CH() != 0 && g.CX16() != 0xFF00;
            if (!openRequest) {
                if (ax == 0xFF00 || ax == 0xFF0F) g.AX(0);
                else if (ax == 0xFFFC) fnPortState(nullptr, g);
                else if (ax == 0xFFFD) fnBannerChar(nullptr, g);
                else if (ax == 0xFFFE) fnVersion(g);
                else if (ax == 0xFFFF) fnPresence(nullptr, g);
                else g.AX(-1);
                return;
            }
        }
        // Cleared first, so that the test after the handler answers to a release asked for during
        // this call and not to an older one.
        ReleaseFlag(port) = 0;
        if (!io) io = CreateDriverObject(port);
        if (!io) {
            g.AX(-1);
            return;
        }
        try {
            Lock lk(io->lock);
            // The comparison catches functions outside the fixed list below, such as 0xFF18
            // putting packetState back to 0.
            const auto before = std::make_tuple(io->packetState.load(), io->portMode.load(), io->status.load(),
                                                io->control.load(), io->wordsLoaded.load());
            RunRegisterFunction(*io, *regs, lk);
            // A command to send, or the port thread's state changed: the thread
            // may be waiting for the line, so it must not sleep on.
            const auto after = std::make_tuple(io->packetState.load(), io->portMode.load(), io->status.load(),
                                               io->control.load(), io->wordsLoaded.load());
            if (io->link && (ax == 0xFF11 || ax == 0xFF14 || ax == 0xFF15 || ax == 0xFF10 || before != after))
                io->link->wake();
        } catch (...) {
            reportFault();
        }
        // The object's lock has gone out of scope by now, while the slot mutex still keeps other
        // calls for this port away.
        if (ReleaseFlag(port)) ReleasePort(port);
    } catch (...) {
        reportFault();
    }
}

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
