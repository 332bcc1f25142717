#pragma once
// The driver object with a scripted pipe, stepped and ticked by hand.
#include <gtest/gtest.h>

#include "bits.h"
#include "pellar_io.h"
#include "pellar_regs.h"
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

    // Packet mode starts as the mode call starts it.
    void packetMode(int mode) {
        std::unique_lock lk(io.lock);
        EnterPacketMode(io, mode, lk);
    }
    // A register function on this object, as a caller of the driver makes it.
    TPellarRegs call(int32_t ax, intptr_t bx = 0, int32_t cx = 0) {
        TPellarRegs r{ax, bx, cx, 0, 0, 0};
        std::unique_lock lk(io.lock);
        RunRegisterFunction(io, r, lk);
        return r;
    }
    // Loads a command record (code, count, data) through the load call.
    void load(std::vector<uint16_t> record) {
        const auto r = call(0xFF11, reinterpret_cast<intptr_t>(record.data()));
        ASSERT_EQ(r.CX, static_cast<intptr_t>(record.size())) << "the command was refused: status " << std::hex << r.AX;
        ASSERT_FALSE(anyBits(io.status, stReady)) << "the command is pending";
    }
    // Sends again what the command buffer holds, through the send call.
    void sendLoaded() {
        const auto r = call(0xFF15);
        ASSERT_GT(r.CX, 0) << "the send was refused: status " << std::hex << r.AX;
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
