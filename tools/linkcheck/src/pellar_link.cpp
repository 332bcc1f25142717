/*
 * Drives a serial-port driver through a block of registers: a request number goes in AX, its
 * arguments in the other registers, and the answers come back in the same block. The shared state
 * record holds that block, the port index, the driver version and the last error. OpenDriverPort
 * has to come first, because later requests carry its port index and several methods branch on its
 * version. TransferPacket then carries one command and its reply, built from the waiting, sending
 * and reading steps.
 */
#include "linkcheck/pellar_link.h"

#include <algorithm>
#include <thread>

namespace linkcheck {

namespace {

// The waits poll the driver. A millisecond between polls is far below the
// driver's 55 ms tick and a poll's wire time, and leaves the processor to the
// driver's own threads; the limit ends a wait on a driver that stopped.
class WaitGuard {
public:
    // The limit runs from construction, so a guard is made just before its loop. The steady clock
    // keeps a change of system time from stretching or ending the wait.
    explicit WaitGuard(std::chrono::milliseconds limit)
        : end_(std::chrono::steady_clock::now() + limit) {}
    // Each call sleeps, so the loops test it last: a condition that already ends the wait costs no
    // extra millisecond.
    bool expired() const
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::chrono::steady_clock::now() > end_;
    }

private:
    std::chrono::steady_clock::time_point end_;
};

} // namespace

// DX is filled with the current port; requests to the driver as a whole overwrite it with 0
// afterwards. Registers not named here start at zero.
TPellarRegs PellarLink::request(uint32_t ax, uint32_t cx, intptr_t bx) const
{
    TPellarRegs r{};
    r.AX = static_cast<intptr_t>(ax);
    r.BX = bx;
    r.CX = static_cast<intptr_t>(cx);
    r.DX = state.portIndex;
    return r;
}

// The result refers to state.regs, which the next call overwrites. Copy what is still needed
// before calling again.
const TPellarRegs& PellarLink::call(const TPellarRegs& in)
{
    state.regs = in;
    callPellar_(&state.regs);
    return state.regs;
}

const TPellarRegs& PellarLink::call(uint32_t ax, uint32_t cx, intptr_t bx)
{
    return call(request(ax, cx, bx));
}

// The driver fills a length-prefixed string: with 5 in the first byte, the next five bytes are the
// text. Clearing the buffer first makes the banner empty if nothing is written.
uint16_t PellarLink::ReadBanner(std::string& banner)
{
    bannerBuffer_.fill(0);
    TPellarRegs r = request(0xFFFE);
    r.DX = 0;
    r.SI = reinterpret_cast<intptr_t>(bannerBuffer_.data());
    r.DI = 1;
    const TPellarRegs& out = call(r);
    banner.assign(reinterpret_cast<const char*>(bannerBuffer_.data()) + 1, bannerBuffer_[0]);
    return low16(out.DX);
}

// True means that status bit 0 was set at the end. A false result can still leave the port open
// with errNone, so callers need portOpen and errorNumber as well.
bool PellarLink::OpenDriverPort(unsigned comNumber)
{
    LinkCheckState& s = state;
    s.driverVersion = 0;
    if (comNumber < 1 || comNumber > 15)
        comNumber = 1;
    // Ports count from zero in the driver: COM3 is stored as 2, and a number outside 1 to 15
    // becomes COM1, stored as 0.
    s.portIndex = static_cast<uint16_t>(comNumber - 1);

    TPellarRegs query = request(0xFFFF);
    query.DX = 0;
    const TPellarRegs& q = call(query);
    const uint8_t level = low8(q.AX);
    const bool answered = low16(q.DX) == 0xFFFF;
    // Set ahead of the tests so that both early returns below report it.
    s.errorNumber = errNoCommDriver;
    if (level < 0x20 || level > 0x99)
        return false;
    if (level > 0x24 && !answered)
        return false;
    if (level < 0x50) {
        s.errorNumber = errBadCommDriver;
        return false;
    }
    // The level holds one decimal digit in each half: 0x51 gives (5 * 10 + 1) * 10 = 510.
    s.driverVersion = static_cast<uint16_t>(((level >> 4) * 10 + (level & 0x0F)) * 10);
    s.errorNumber = errNone;

    call(0xFF00, 0xFF00);
    if (s.driverVersion >= 300) {
        std::string banner;
        ReadBanner(banner);
        // The banner text is not used here. BX, left in state.regs by that same call, replaces the
        // version worked out from the level, so no other request may come in between.
        s.driverVersion = low16(s.regs.BX);
        if (s.driverVersion < 500) {
            s.errorNumber = errBadCommDriver;
            return false;
        }
    }

    call(0xFF00, 0xFFFF);
    // 0xE3: 9600 baud (code 7 in bits 5-7) with bits 0 and 1 set.
    uint32_t init = 0xE3;
    // A rate setting that is not a multiple of ten sets the marker and turns 0xE3 into 0xF3.
    s.rateMarker = s.rateSetting % 10 != 0;
    if (s.rateMarker)
        init |= 0x10;
    call(init);
    call(0xFF10, 0xFFFF);
    s.portOpen = true;
    call(0xFF1A, s.idleAnswer ? 0xFFFF : 0xFF00);

    s.noPollTicks = 100;
    call(0xFF17, 0x00FF, s.noPollTicks);
    call(0xFF17, 0x01FF, 20);
    call(0xFF17, 0x02FF, 2);
    return (ReadDriverStatus() & 0x01) != 0;
}

void PellarLink::CloseDriverPort()
{
    call(0xFF10, 0xFF00);
    call(0xFF00, 0xFF00);
    state.portOpen = false;
}

// Both answers share state.regs, so the first is copied out before the second request. AX is
// split: 0x0241 returns 0x41 and leaves 0x02 in statusHigh for StatusBitText.
uint8_t PellarLink::ReadDriverStatus()
{
    LinkCheckState& s = state;
    const TPellarRegs& st = call(0xFF13);
    s.statusRegs = {low16(st.AX), low16(st.BX), low16(st.CX), low16(st.DX)};
    const uint8_t status = low8(st.AX);
    s.statusHigh = (s.statusRegs[0] >> 8) & 0xFF;
    s.statusWord2 = s.statusRegs[2];
    if (s.driverVersion < 400)
        s.statusWord2 &= 0xFF;
    const TPellarRegs& ct = call(0xFF19, 0);
    s.counterRegs = {low16(ct.AX), low16(ct.BX), low16(ct.CX), low16(ct.DX)};
    return status;
}

// An AX that comes back equal to the request number counts as no.
bool PellarLink::ReadIdleAnswerFlag()
{
    const TPellarRegs& r = call(0xFF1A, 0);
    if (low16(r.AX) == 0xFF1A)
        return false;
    return r.AX != 0;
}

uint16_t PellarLink::ReadDriverTicks()
{
    return low16(call(0xFF17, 0x0300).AX);
}

// Reads the status afresh, which also renews the stored registers. An earlier error stays in place
// when the bit is clear.
bool PellarLink::CheckNoPoll()
{
    if (ReadDriverStatus() & 0x40) {
        state.errorNumber = errNoPoll;
        return true;
    }
    return false;
}

// Holds the caller until the driver's tick count changes, but only while the baud rate is being
// sought. This paces the loop in WaitReady.
void PellarLink::WaitBaudSeekTick()
{
    LinkCheckState& s = state;
    if (!s.portOpen)
        return;
    if (s.driverVersion >= 400)
        s.seekingRate = (call(0xFF1B, 0, 0).CX & 0x20) != 0;
    else
        s.seekingRate = false;
    if (!s.seekingRate)
        return;
    WaitGuard guard(waitLimit);
    const uint16_t start = ReadDriverTicks();
    while (ReadDriverTicks() == start && !CheckNoPoll() && !guard.expired()) {
    }
}

// A running rate search means not ready, whatever bit 0 says. The no-poll bit only records an
// error; the result still depends on bit 0.
bool PellarLink::CheckReady()
{
    WaitBaudSeekTick();
    const uint8_t status = ReadDriverStatus();
    if (state.statusWord2 & 0x20)
        return false;
    if (state.statusRegs[0] & 0x40)
        state.errorNumber = errNoPoll;
    return (status & 0x01) != 0;
}

// Gives no result: both a missing poll and a timeout leave errNoPoll in errorNumber.
void PellarLink::WaitReady()
{
    WaitGuard guard(waitLimit);
    while (!CheckNoPoll() && !CheckReady()) {
        if (guard.expired()) {
            state.errorNumber = errNoPoll;
            return;
        }
    }
}

void PellarLink::WaitPollCycle()
{
    // Its own register block: the state record stays as it was.
    auto regs = [this](uint32_t ax, uint32_t cx, intptr_t bx) {
        TPellarRegs r = request(ax, cx, bx);
        callPellar_(&r);
        return r;
    };
    const bool newDriver = state.driverVersion >= 400;
    regs(0xFF17, 0x03FF, 0);
    if (newDriver)
        regs(0xFF1C, 0xFFFF, 0);
    WaitGuard guard(waitLimit);
    // The first pass waits for the polling bit to be set, the second for it to clear, so the
    // method returns just after a poll has ended.
    for (int loop = 0; loop < 2; ++loop) {
        for (;;) {
            const TPellarRegs r = regs(0xFF13, 0, 0);
            if ((newDriver && !(r.CX & 0x40)) || r.BX > 1 || (r.AX & 0x40) || guard.expired())
                return;
            const bool polling = (r.CX & 0x01) != 0;
            if (loop == 0 ? polling : !polling)
                break;
        }
    }
}

void PellarLink::ClearResponseReady()
{
    call(0xFF16);
}

// Word 1 counts the words after a two-word header: a count of 3 sends 5 words. A packet larger
// than the array is refused before anything is sent.
bool PellarLink::PokeCommand()
{
    LinkCheckState& s = state;
    const unsigned words = s.commandWords[1] + 2u;
    if (words > s.commandWords.size()) {
        s.errorNumber = errSendOverflow;
        return false;
    }
    for (unsigned i = 0; i < words; ++i)
        call(0xFF23, i, s.commandWords[i]);
    const intptr_t ax = call(0xFF15).AX;
    // With both bits set the overrun is reported, because it is tested last.
    if (ax & 0x08)
        s.errorNumber = errSendOverflow;
    if (ax & 0x04)
        s.errorNumber = errSendOverrun;
    return (ax & 0x0C) == 0;
}

bool PellarLink::PeekResponse()
{
    LinkCheckState& s = state;
    const unsigned count = low16(call(0xFF26, 0).CX);
    // A longer reply is cut to the array. After a shorter one, the words past its end still hold
    // an earlier reply.
    const unsigned words = std::min<unsigned>(count + 2, s.responseWords.size());
    for (unsigned i = 0; i < words; ++i)
        s.responseWords[i] = low16(call(0xFF26, i).DX);
    if (call(0xFF16).AX & 0x10) {
        s.errorNumber = errReceiveOverrun;
        return false;
    }
    return true;
}

// The reply repeats the command word with the top bit free: 0x0012 accepts 0x0012 and 0x8012.
// TransferPacket leaves this check to its caller.
bool PellarLink::CheckEcho()
{
    LinkCheckState& s = state;
    if ((s.responseWords[0] & 0x7FFF) == s.commandWords[0])
        return true;
    s.errorNumber = s.responseWords[0] == 0xFFFA ? errIllegalPacket : errBadPacket;
    return false;
}

bool PellarLink::TransferPacket()
{
    WaitReady();
    ClearResponseReady();
    if (!PokeCommand())
        return false;
    WaitReady();
    return PeekResponse();
}

// Zero gives an empty string, which the status field takes as nothing to show.
std::string ErrorName(uint32_t number)
{
    switch (number) {
    case 0: return "";
    case 1: return "RECEIVE ERROR";
    case 2: return "RECEIVE OVERRUN";
    case 3: return "SEND OVERFLOW";
    case 4: return "SEND OVERRUN";
    case 5: return "ILLEGAL PACKET";
    case 6: return "BAD PACKET";
    case 7: return "RESPONSE ERROR";
    case 8: return "COMMAND ERROR";
    case 9: return "NO COMM DRIVER";
    case 10: return "NO POLL";
    case 100: return "NO BIOS";
    case 101: return "NO HARDWARE";
    case 102: return "NO INTERRUPT";
    case 103: return "BAD COMM DRIVER";
    case 104: return "BAD COMM CONFIG";
    default: return "UNKNOWN ERROR: " + std::to_string(number) + " ";
    }
}

// A rate search hides the other texts. Otherwise the lowest set bit wins: 0x06 gives "Poll as
// Rsp".
std::string StatusBitText(const LinkCheckState& state)
{
    if (state.statusWord2 & 0x20)
        return "Seeking Baudrate";
    static const char* const texts[8] = {"CheckSum Error", "Poll as Rsp", "NAK Rsp", "Rcv Ovrflow",
                                         "Rcv Timeout",    "Rsp Timeout", "I/O Error", "Retry Error"};
    for (int bit = 0; bit < 8; ++bit)
        if (state.statusHigh & (1u << bit))
            return texts[bit];
    return "";
}

} // namespace linkcheck
