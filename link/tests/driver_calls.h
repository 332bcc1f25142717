/*
 * Wraps the register-call entry point of one driver build so that tests can work a port through
 * short named methods. Everything goes through call, which fills a register block, runs it and
 * returns the block with its answers. A test opens the port, sets mode and timing, then uses
 * exchange and collect. The object holds only the function pointer and the port number, so all
 * state lives in the driver.
 */
#pragma once
// Register calls into a driver build, for tests: call(ax, cx, bx) on one port.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "vostcom/pellar_regs.h"

namespace pellar::testing {

class DriverCalls {
public:
    DriverCalls(CallPellarFn fn, int port) : fn_(fn), port_(port) {}

    TPellarRegs call(int32_t ax, int32_t cx = 0, intptr_t bx = 0, intptr_t si = 0, intptr_t di = 0) const {
        TPellarRegs r{ax, bx, cx, port_, si, di};
        fn_(&r);
        return r;
    }
    static int32_t lo(intptr_t v) { return static_cast<int32_t>(v); }

    bool open(int baudCode = 0xE3) const {
        call(0xFF00, 0xFFFF);
        call(baudCode);
        return (call(0xFF00, 0).AX & 0xFF) == 1;
    }
    void close() const {
        call(0xFF10, 0xFF00);
        call(0xFF00, 0xFF00);
    }
    // The high byte 0xFF makes this call set the mode; the overload without an argument passes 0
    // and only reads it.
    int mode(int cl) const { return static_cast<int>(call(0xFF10, 0xFF00 | cl).AX & 0xFF); }
    int mode() const { return static_cast<int>(call(0xFF10, 0).AX & 0xFF); }
    void timing(int selector, int32_t value) const { call(0xFF17, selector << 8 | 1, value); }
    uint16_t status() const { return static_cast<uint16_t>(call(0xFF13).AX); }
    uint16_t control() const { return static_cast<uint16_t>(call(0xFF13).CX); }
    int32_t load(const std::vector<uint16_t>& record) const {
        return lo(call(0xFF11, static_cast<int32_t>(record.size()), reinterpret_cast<intptr_t>(record.data())).AX);
    }
    std::vector<uint16_t> collect() const {
        std::vector<uint16_t> out(2100);
        call(0xFF12, 2100, reinterpret_cast<intptr_t>(out.data()));
        // The word count is asked for after collecting and covers code, count and data; the clamp
        // keeps it within the buffer.
        out.resize(static_cast<std::size_t>(std::clamp(words(), 0, 2100)));
        return out;
    }
    int words() const { return lo(call(0xFF26, 0).CX) + 2; }
    // BX packs two values: 0x0302 means three failures here, while the low byte 2 is the one
    // WaitForPoll reads.
    int failCount() const { return static_cast<int>((call(0xFF19).BX >> 8) & 0xFFFF); }
    int failedExchanges() const { return lo(call(0xFF19).SI); }
    int badBytes() const { return lo(call(0xFF2F).SI); }
    int polls() const { return lo(call(0xFF2F).DI); }

    // Waits for a condition, giving up after a generous bound.
    static bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Loads a command and waits until the slot is free again.
    uint16_t exchange(const std::vector<uint16_t>& record) const {
        // If the slot never frees, 0xFFFF is returned, so checks for clear failure bits fail too.
        if (!waitFor([&] { return status() & 0x0001; })) return 0xFFFF;
        call(0xFF16);
        load(record);
        waitFor([&] { return status() & 0x0001; });
        return status();
    }

private:
    CallPellarFn fn_;
    int port_;
};

}  // namespace pellar::testing
