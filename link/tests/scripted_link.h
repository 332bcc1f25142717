#pragma once
// A byte pipe for the packet state machine: the test decides what arrives,
// sees what was written, and sets the clock.
#include <deque>
#include <vector>

#include "link_io.h"

namespace pellar::testing {

class ScriptedLink : public LinkIo {
public:
    std::deque<uint8_t> input;
    std::vector<uint8_t> written;
    int purges = 0;
    int outQueue = 0;
    bool failReads = false;
    bool failWrites = false;
    uint32_t errors = 0;
    uint32_t clock = 1000;
    // Bytes that reach the line just after the machine's look found it empty:
    // they arrive at the arriveAfterEmptyReads-th read that finds nothing.
    std::vector<uint8_t> arriving;
    int arriveAfterEmptyReads = 1;

    void feed(std::initializer_list<uint8_t> b) { input.insert(input.end(), b); }
    template <class C>
    void feed(const C& c) { input.insert(input.end(), c.begin(), c.end()); }

    long read(uint8_t* buf, std::size_t n) override {
        if (failReads) return -1;
        std::size_t k = 0;
        while (k < n && !input.empty()) {
            buf[k++] = input.front();
            input.pop_front();
        }
        if (k == 0 && !arriving.empty() && --arriveAfterEmptyReads <= 0) {
            input.insert(input.end(), arriving.begin(), arriving.end());
            arriving.clear();
        }
        return static_cast<long>(k);
    }
    long write(const uint8_t* buf, std::size_t n) override {
        if (failWrites) return -1;
        written.insert(written.end(), buf, buf + n);
        return static_cast<long>(n);
    }
    bool purge(bool, bool) override {
        ++purges;
        return true;
    }
    bool query(uint32_t& e, int& q) override {
        e = errors;
        errors = 0;
        q = outQueue;
        return true;
    }
    uint32_t nowMs() override { return clock; }
    void waitInput(int) override {}
};

}  // namespace pellar::testing
