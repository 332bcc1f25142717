#pragma once
// The byte pipe and clock under the packet state machine. The port thread
// passes the serial port; tests and the fuzz target pass a scripted pipe, so
// the machine runs without threads or timing.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pellar {

class LinkIo {
public:
    virtual ~LinkIo() = default;
    // Reads what is waiting without blocking: bytes read, 0 none, -1 failure.
    virtual long read(uint8_t* buf, std::size_t n) = 0;
    // Bytes written, -1 failure.
    virtual long write(const uint8_t* buf, std::size_t n) = 0;
    virtual bool purge(bool receive, bool transmit) = 0;
    // Line error events (comm error bits) and the bytes still to be sent.
    virtual bool query(uint32_t& errors, int& outQueue) = 0;
    // Milliseconds of a free-running 32-bit clock.
    virtual uint32_t nowMs() = 0;
    // Waits up to ms for input; returns early when bytes arrive or on wake().
    virtual void waitInput(int ms) = 0;
    // Waits without looking at the line, so that bytes on their way gather;
    // wake() ends it early.
    virtual void hold(std::chrono::microseconds) {}
    // Ends a waitInput or hold in progress (a command was loaded).
    virtual void wake() {}
};

// The serial port of comm as a LinkIo.
class CommLinkIo final : public LinkIo {
public:
    explicit CommLinkIo(int handle);
    ~CommLinkIo() override;
    long read(uint8_t* buf, std::size_t n) override;
    long write(const uint8_t* buf, std::size_t n) override;
    bool purge(bool receive, bool transmit) override;
    bool query(uint32_t& errors, int& outQueue) override;
    uint32_t nowMs() override;
    void waitInput(int ms) override;
    void hold(std::chrono::microseconds t) override;
    void wake() override;
    void setWriteTimeout(int ms) { writeTimeoutMs_ = ms; }
    // A set flag ends a write that the line holds up, so that stopping the
    // port thread is not held up by its write timeout.
    void setCancelFlag(const std::atomic<uint8_t>* flag) { cancel_ = flag; }

private:
    int handle_;
    int wakeFd_;
    int writeTimeoutMs_ = 2000;
    const std::atomic<uint8_t>* cancel_ = nullptr;
};

uint32_t steadyMs();

}  // namespace pellar
