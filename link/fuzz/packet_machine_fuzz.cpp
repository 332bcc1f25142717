// Feeds the packet state machine arbitrary line bytes, ticks and command loads,
// without threads, and checks that it stays inside its buffers and states.
#include <cstdlib>

#include "bits.h"
#include "pellar_io.h"
#include "scripted_link.h"
#include "vostcom/vipp_frame.hpp"

using namespace pellar;

namespace {

// Aborts rather than using assert, so a broken rule stops the run in builds with NDEBUG too.
void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    TPellarIO io(0);
    auto owned = std::make_unique<testing::ScriptedLink>();
    // Ownership moves to io on the next line; this plain pointer still reaches the script and is
    // valid while io holds the link.
    auto* link = owned.get();
    io.link = std::move(owned);
    io.portMode = 1 + (data[0] & 1);
    io.status = stReady;
    io.control = ctNoPollSinceReset | ctNoPollSincePacket;
    // The first byte sets mode and timeouts: 0x31 gives mode 2 and timeouts of 4. Adding 1 keeps
    // them from starting at zero.
    io.respTimeout = io.charTimeout = io.curRespTimeout = 1 + (data[0] >> 4);
    io.noPollTimeout = 1 + (data[1] & 7);
    if (data[1] & 0x80) io.baudSearch = 1;
    if (kEarlyBuild && (data[1] & 0x40)) io.pollFlags = pfIdleEnabled;
    if (data[1] & 0x20) io.SetResponseBufferSize(256);

    size_t i = 2;
    while (i < size) {
        const uint8_t op = data[i++];
        switch (op >> 5) {
        case 0: case 1: case 2: {  // a run of line bytes
            // The count is cut to the bytes left, so a run at the end of the input cannot read
            // past it.
            size_t n = std::min<size_t>(op & 0x3F, size - i);
            link->input.insert(link->input.end(), data + i, data + i + n);
            i += n;
            break;
        }
        case 3:  // a well-formed poll
            link->feed(vipp::kChecksumPoll);
            break;
        case 4:
            for (int t = 0; t <= (op & 0x1F); ++t) TimerTick(io);
            break;
        case 5: {  // load a command of op & 0x1F data words
            // A record is loaded only while the port is ready, so one still in exchange is not
            // overwritten.
            if (anyBits(io.status, stReady)) {
                const int n = op & 0x1F;
                io.cmdBuf[0] = (op & 1) ? 0x7FFF : 33;
                io.cmdBuf[1] = static_cast<uint16_t>(n);
                for (int w = 0; w < n; ++w) io.cmdBuf[2 + w] = static_cast<uint16_t>(w * 0x0101);
                // Code, count and n data words; the check word is computed before stReady is
                // cleared.
                io.wordsLoaded = n + 2;
                check(ComputeCheckWord(io));
                io.failCount = 0;
                clearBits(io.status, stReady | stBusyRefused | stTooLong);
            }
            break;
        }
        case 6:
            link->outQueue = op & 1;
            link->failReads = op & 2;
            link->failWrites = op & 4;
            link->errors = (op >> 3) & 3;
            break;
        case 7:
            // Plays the caller that has collected its response, then moves the clock on by 224 to
            // 255 ms.
            clearBits(io.status, stResponseReady);
            link->clock += op;
            break;
        }
        // Eight steps follow each operation, with the limits checked after every step, so a breach
        // shows close to its cause.
        for (int s = 0; s < 8; ++s) {
            PortStep(io, *link);
            check(io.packetState >= 0 && io.packetState <= 15);
            check(io.wordsReceived >= 0 && io.wordsReceived < io.rspSize);
            check(io.portMode == 1 || io.portMode == 2);
            check(io.badRun <= 255);
        }
        // Output is not examined, so it is dropped past 65536 bytes to bound memory.
        if (link->written.size() > (1u << 16)) link->written.clear();
    }
    return 0;
}
