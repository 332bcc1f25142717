/*
 * Plays the driver side of the register-block interface in memory. Call hands the block to the one
 * living instance, handle logs the inputs, refuses some function numbers and answers for ports
 * without an entry, and the rest of the 0xFF group goes on to extended. State is kept per port in
 * ports_, where an entry may exist for a port that is not running. Ticks pass only in step, which
 * runs on 0xFF13 calls, so a caller waiting for a response has to keep making them.
 */
#include "fake_pellar.h"

#include <cstring>
#include <stdexcept>

namespace linkcheck::testing {

namespace {
// Call is static and gets no object, so it finds the instance through this pointer.
FakePellar* current = nullptr;

uint8_t ch(const TPellarRegs& r) { return (r.CX >> 8) & 0xFF; }
uint8_t cl(const TPellarRegs& r) { return r.CX & 0xFF; }
} // namespace

FakePellar::FakePellar()
{
    if (current)
        throw std::logic_error("one FakePellar at a time");
    current = this;
}

FakePellar::~FakePellar()
{
    // Whatever holds fn() must have made its last call before this.
    current = nullptr;
}

void FakePellar::Call(TPellarRegs* regs)
{
    current->handle(*regs);
}

std::set<int> FakePellar::openPorts() const
{
    // An entry can remain after a failed open, so the running flag decides, not the key.
    std::set<int> out;
    for (const auto& [index, port] : ports_)
        if (port.running)
            out.insert(index);
    return out;
}

void FakePellar::answer(Port& p, TPellarRegs& r) const
{
    r.AX = presenceCode;
    r.BX = p.running ? 7 : 0;
    r.CX = 0;
    r.DX = presenceDX;
    r.DI = reinterpret_cast<intptr_t>(banner.c_str());
    // The guard keeps a zero rate out of the division. At 9600 SI is 115200 / 9600 = 12.
    r.SI = p.baud < 1 || p.baud > 115200 ? 1 : 115200 / p.baud;
}

void FakePellar::copyBanner(TPellarRegs& r) const
{
    // With DI 1, SI is the buffer's address; with DI 2, SI points to a variable holding it. The
    // buffer gets a length byte and then the text without a terminator, so it needs banner.size()
    // + 1 bytes.
    if (r.DI == 1 || r.DI == 2) {
        auto* dest = reinterpret_cast<uint8_t*>(r.DI == 1 ? r.SI : *reinterpret_cast<intptr_t*>(r.SI));
        dest[0] = static_cast<uint8_t>(banner.size());
        std::memcpy(dest + 1, banner.data(), banner.size());
    }
    r.AX = presenceCode;
    r.BX = bannerVersion;
    r.CX = static_cast<intptr_t>(banner.size());
    r.DX = 0xFFFF;
}

void FakePellar::handle(TPellarRegs& r)
{
    // Logged before anything is written back, so calls holds what the caller passed in.
    calls.push_back(r);
    const uint32_t ax = static_cast<uint32_t>(r.AX) & 0xFFFF;
    const int ah = ax >> 8;
    const int port = r.DX & 0xFF;
    if ((ah >= 4 && ah <= 0xFE) || (ax >= 0xFF01 && ax <= 0xFF05) || (ax >= 0xFF08 && ax <= 0xFF0E)) {
        r.AX = -1;
        return;
    }
    if (!ports_.count(port) && ah == 0xFF) {
        // Only a real open may go on and create an entry. CX 0xFF00 asks for a close, which has
        // nothing to do on an unknown port.
        const bool openRequest = ax == 0xFF00 && ch(r) != 0 && (r.CX & 0xFFFF) != 0xFF00;
        if (!openRequest) {
            if (ax == 0xFF00 || ax == 0xFF0F) {
                r.AX = 0;
            } else if (ax == 0xFFFE) {
                copyBanner(r);
            } else if (ax == 0xFFFF) {
                // A temporary port gives the presence answer without adding an entry to ports_.
                // Its default rate would put 12 in SI, so SI is cleared.
                Port none;
                answer(none, r);
                r.BX = 0;
                r.SI = 0;
            } else {
                r.AX = -1;
            }
            return;
        }
    }
    Port& p = ports_[port];
    switch (ah) {
    case 0:
        if (!p.running) {
            r.AX = -1;
        } else {
            static const uint32_t rates[8] = {19200, 28800, 38400, 57600, 115200, 230400, 460800, 9600};
            // Bits 5 to 7 of AX pick the rate: 0xF3 >> 5 is 7, which gives 9600.
            p.baud = rates[(r.AX >> 5) & 7];
            r.AX = linkRuns ? 0x6000 : -1;
        }
        return;
    case 1:
    case 3:
        r.AX = p.running && linkRuns ? 0x6000 : -1;
        return;
    case 2:
        r.AX = -1;
        return;
    default:
        extended(p, port, r);
    }
}

void FakePellar::step(Port& p)
{
    ++p.ticks;
    if (p.mode == 0)
        return;
    const bool seek = seeking && seeking(cycle);
    p.control = seek ? (p.control | 0x20) : (p.control & ~0x20);
    if (!instrumentPolls || seek) {
        // Bit 0x40 is set when the countdown reaches zero: with noPollTicks at 100, on the
        // hundredth tick in a row without a poll. A pending command makes no progress meanwhile.
        if (p.noPollCountdown > 0 && --p.noPollCountdown == 0)
            p.status |= 0x40;
        return;
    }
    p.noPollCountdown = p.noPollTicks;
    p.status &= ~0x40;
    p.control &= ~0x0A00;
    // The send call sets progress to 0, so the first poll makes it 1 and returns, and the second
    // brings the response.
    if (!p.pending || ++p.progress < 2)
        return;
    const uint16_t command = p.cmd[0];
    const uint16_t code = responseCode ? responseCode(command, cycle) : command;
    std::vector<uint16_t> data;
    if (command == 28)
        data = identifyData;
    // Bit 0x02 still set means the last response was not taken through 0xFF16. The new one
    // overwrites it, and 0x10 records that.
    if (p.status & 0x02)
        p.status |= 0x10;
    else
        p.status &= ~0x10;
    p.rsp[0] = code;
    p.rsp[1] = static_cast<uint16_t>(data.size());
    // Word 0 is the code and word 1 the count, so identifyData may hold at most 2098 words.
    std::copy(data.begin(), data.end(), p.rsp.begin() + 2);
    p.pending = false;
    p.status |= 0x03;
}

void FakePellar::extended(Port& p, int portIndex, TPellarRegs& r)
{
    const uint32_t ax = static_cast<uint32_t>(r.AX) & 0xFFFF;
    const bool packet = p.mode != 0;
    switch (ax) {
    case 0xFF00:
        if (ch(r) != 0 && cl(r) == 0) {
            // Erasing drops the port's timing, mode and packets. p refers to nothing afterwards,
            // hence the immediate return.
            ports_.erase(portIndex);
            r.AX = 0xFF00;
            r.DX = -1;
            return;
        }
        // Opening a running port again succeeds without adding to opens.
        if (ch(r) != 0 && !p.running && !missingPorts.count(portIndex)) {
            p.running = true;
            ++opens[portIndex];
        }
        r.AX = 0xFF00 | (p.running ? 1 : 0);
        r.DX = p.running ? 7 : 0;
        return;
    case 0xFF10:
        if (!p.running) {
            r.AX = 0xFF00;
            p.mode = 0;
            return;
        }
        if (ch(r) != 0) {
            if (cl(r) == 0) {
                p.mode = 0;
                p.status = 0x00A0;
            } else if (p.mode == 0) {
                // A port already in packet mode keeps its mode and status. CX 0xFFFF has the low
                // byte 0xFF and so selects mode 1.
                p.mode = cl(r) == 2 ? 2 : 1;
                p.status = 0x0001;
                p.control = 0x0A00;
                p.pollFlags = 0;
                p.noPollCountdown = p.noPollTicks;
            }
        }
        r.AX = 0xFF00 | p.mode;
        r.BX = p.status;
        r.CX = p.control;
        return;
    case 0xFF13:
        step(p);
        r.AX = p.status;
        r.BX = p.ticks;
        r.CX = p.control;
        r.DX = 0;
        r.SI = p.baud;
        r.DI = 0;
        return;
    case 0xFF15:
        r.AX = -1;
        r.CX = 0;
        if (!packet) {
            p.control |= 0x80;
            p.status |= 0xA0;
        } else if (!(p.status & 0x01)) {
            p.status |= 0x04;
        } else if (p.cmd[1] + 3u > p.cmd.size()) {
            p.status |= 0x08;
        } else {
            // Clearing bit 0x01 makes a further send fail until step sets it again with the
            // response.
            p.status &= ~(0x01 | 0x04 | 0x08);
            p.pending = true;
            p.progress = 0;
            r.CX = p.cmd[1] + 2;
            commandsSent.emplace_back(p.cmd.begin(), p.cmd.begin() + p.cmd[1] + 2);
        }
        // sendRefusal is only mixed into the answer: a command accepted above stays pending and
        // logged.
        r.AX = p.status | sendRefusal;
        return;
    case 0xFF16:
        p.status &= ~0x02;
        r.AX = p.status;
        return;
    case 0xFF17: {
        const int selector = ch(r);
        uint16_t* value = selector == 0 || selector == 5 ? &p.noPollTicks
                          : selector == 1               ? &p.responseTicks
                          : selector == 2               ? &p.charTicks
                          : selector == 3               ? &p.ticks
                          : selector == 4               ? &p.tickMs
                                                        : nullptr;
        if (!value)
            return;
        // A non-zero low byte of CX writes, zero only reads. Writing selector 3 restarts the tick
        // counter and so begins a new cycle for the scripted callbacks.
        if (cl(r) != 0) {
            *value = static_cast<uint16_t>(r.BX < 0 ? 0 : r.BX);
            if (selector == 3) {
                ++cycle;
                if (onCycle)
                    onCycle(cycle);
            }
        }
        r.AX = *value;
        // Delays also come back multiplied by the tick length: 100 ticks at tickMs 55 give 5500.
        r.BX = selector == 3 || selector == 4 ? *value : *value * p.tickMs;
        return;
    }
    case 0xFF19:
        r.AX = 0;
        r.BX = 0;
        r.CX = p.status;
        r.DX = 0;
        return;
    case 0xFF1A:
        if (ch(r) != 0)
            p.pollFlags = cl(r) & 1;
        r.AX = p.pollFlags;
        return;
    case 0xFF1B:
        r.CX = p.control;
        r.SI = p.baud;
        r.BX = 0;
        r.AX = !p.running ? -1 : !packet ? -2 : (p.control & 0x100) ? 1 : (p.control & 0x20) ? 3 : 0;
        return;
    case 0xFF1C:
        if (!packet) {
            p.status |= 0x20;
            r.AX = -1;
            return;
        }
        if (ch(r) != 0)
            p.control = cl(r) ? (p.control | 0x400) : (p.control & ~0x400);
        r.AX = (p.control & 0x400) ? 1 : 0;
        return;
    case 0xFF23:
        if (!packet) {
            p.status |= 0x20;
        } else {
            if (!(p.status & 0x01))
                p.status |= 0x04;
            // A negative CX turns into a huge index and fails the range check.
            const auto index = static_cast<size_t>(r.CX);
            if (index < p.cmd.size())
                p.cmd[index] = static_cast<uint16_t>(r.BX);
        }
        r.AX = p.status;
        return;
    case 0xFF26: {
        const auto index = static_cast<size_t>(r.CX);
        r.AX = -1;
        r.BX = r.CX = r.DX = 0;
        if (!packet) {
            p.status |= 0x20;
            r.AX = p.status;
            return;
        }
        r.BX = p.rsp[0];
        r.CX = p.rsp[1];
        // Sign-extended, so a word 0xFFFA arrives as -6. An index past the end reads as 0.
        r.DX = static_cast<int16_t>(index < p.rsp.size() ? p.rsp[index] : 0);
        r.AX = p.status;
        return;
    }
    case 0xFFFE:
        copyBanner(r);
        return;
    default:
        answer(p, r);
        return;
    }
}

} // namespace linkcheck::testing
