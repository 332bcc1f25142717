#pragma once
// The driver object with a scripted pipe, stepped and ticked by hand.
#include <gtest/gtest.h>

#include "bits.h"
#include "pellar_io.h"
#include "scripted_link.h"
#include "vostcom/vipp_frame.hpp"

namespace pellar::testing {

class Machine : public ::testing::Test {
protected:
    Machine() : io(0) {
        auto l = std::make_unique<ScriptedLink>();
        link = l.get();
        io.link = std::move(l);
    }

    // As the mode call does when packet mode starts.
    void packetMode(int mode) {
        io.portMode = mode;
        io.status = stReady;
        io.control = ctNoPollSinceReset | ctNoPollSincePacket;
        io.charTimeout = io.respTimeout = io.curRespTimeout = 100;
        io.respCountdown = io.noPollCountdown = 100;
        io.packetState = 0;
    }
    void load(std::vector<uint16_t> record) {
        std::copy(record.begin(), record.end(), io.cmdBuf.begin());
        io.wordsLoaded = static_cast<int32_t>(record.size());
        ASSERT_TRUE(ComputeCheckWord(io));
        io.failCount = 0;
        clearBits(io.status, stReady | stBusyRefused | stTooLong);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) PortStep(io, *link);
    }
    // Steps until the machine rests: nothing left to read and no state change.
    void run() {
        for (int i = 0; i < 100000; ++i) {
            const int before = io.packetState;
            PortStep(io, *link);
            if (link->input.empty() && io.bytesWaiting == 0 && io.packetState == before) return;
        }
        FAIL() << "machine did not rest";
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) TimerTick(io);
    }
    void poll() { link->feed(vipp::kChecksumPoll); }
    static std::vector<uint8_t> frame(vipp::CheckMode m, uint16_t code, std::vector<uint16_t> data = {}) {
        return vipp::encodeFrame(m, code, data);
    }
    uint16_t status() const { return io.status; }
    uint16_t control() const { return io.control; }

    TPellarIO io;
    ScriptedLink* link;
};

}  // namespace pellar::testing
