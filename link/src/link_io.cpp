/*
 * Carries bytes between the packet state machine and a serial port, and lets its thread sleep
 * until there is work. Reads, writes, purges and queries go to the comm layer under one handle,
 * which is not closed here. The two waits also watch an eventfd that wake() signals, and whichever
 * wait sees the signal drains it. Without an eventfd, waits simply run out their time or, in
 * waitInput, end on line input.
 */
#include "link_io.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <thread>

#include "platform/comm.h"

namespace pellar {

uint32_t steadyMs() {
    using namespace std::chrono;
    // The cut to 32 bits wraps after about 49.7 days, so compare times by unsigned subtraction.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CommLinkIo::CommLinkIo(int handle) : handle_(handle), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CommLinkIo::~CommLinkIo() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void CommLinkIo::wake() {
    if (wakeFd_ < 0) return;
    uint64_t one = 1;
    // The eventfd keeps its count until read, so a wake sent before a wait begins still ends that
    // wait, and several merge into one.
    [[maybe_unused]] auto r = ::write(wakeFd_, &one, sizeof one);
}

long CommLinkIo::read(uint8_t* buf, std::size_t n) { return comm::read(handle_, buf, n, 0); }

long CommLinkIo::write(const uint8_t* buf, std::size_t n) {
    // In short slices, looking at the cancel flag between them.
    constexpr int kSliceMs = 10;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(writeTimeoutMs_);
    std::size_t done = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // With 25 ms allowed and a blocked line, the slices run about 10, 10, then what remains; a
        // slice of 0 makes one last try without waiting.
        const int slice = static_cast<int>(std::clamp<long long>(left.count(), 0, kSliceMs));
        const long w = comm::write(handle_, buf + done, n - done, slice);
        // Bytes already sent outweigh a later failure: the caller gets their count, and -1 only if
        // none went out.
        if (w < 0) return done ? static_cast<long>(done) : -1;
        done += static_cast<std::size_t>(w);
        if (done >= n || slice == 0 || (cancel_ && cancel_->load())) return static_cast<long>(done);
    }
}

bool CommLinkIo::purge(bool receive, bool transmit) { return comm::purge(handle_, receive, transmit); }

bool CommLinkIo::query(uint32_t& errors, int& outQueue) {
    comm::Status st;
    if (!comm::queryStatus(handle_, st)) return false;
    errors = st.errors;
    outQueue = st.outQueue;
    return true;
}

uint32_t CommLinkIo::nowMs() { return steadyMs(); }

void CommLinkIo::hold(std::chrono::microseconds t) {
    if (t <= std::chrono::microseconds(0)) return;
    if (wakeFd_ < 0) {
        std::this_thread::sleep_for(t);
        return;
    }
    struct pollfd p{wakeFd_, POLLIN, 0};
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(t);
    const timespec ts{static_cast<time_t>(s.count()), static_cast<long>(std::chrono::nanoseconds(t - s).count())};
    if (::ppoll(&p, 1, &ts, nullptr) > 0 && (p.revents & POLLIN)) {
        // Reading resets the count to zero; left set, it would end the next wait at once.
        uint64_t v;
        [[maybe_unused]] auto r = ::read(wakeFd_, &v, sizeof v);
    }
}

void CommLinkIo::waitInput(int ms) {
    struct pollfd p[2] = {{handle_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    const auto start = std::chrono::steady_clock::now();
    const int n = ::poll(p, wakeFd_ >= 0 ? 2 : 1, ms);
    // With no eventfd the second entry is not polled and its revents stays 0, so this test is
    // false.
    if (n > 0 && (p[1].revents & POLLIN)) {
        uint64_t v;
        [[maybe_unused]] auto r = ::read(wakeFd_, &v, sizeof v);
        return;
    }
    if (n > 0 && (p[0].revents & POLLIN) && !(p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    if (n == 0) return;
    // A hung-up line reports at once: wait on the wake-up alone, but look at
    // the line again within 10 ms, so the loop neither spins nor misses the
    // line coming back.
    const auto rest = std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(std::min(ms, 10)), std::chrono::milliseconds(ms) - (std::chrono::steady_clock::now() - start));
    // If ms is 5 and the hang-up shows after 3, 2 ms remain; if ms is 50, the limit of 10 applies.
    if (rest <= std::chrono::milliseconds(0)) return;
    if (wakeFd_ < 0) {
        std::this_thread::sleep_for(rest);
        return;
    }
    // Rounded up, because a rest below 1 ms would otherwise become a poll of 0 and let the loop
    // spin.
    const int left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(rest).count());
    if (::poll(&p[1], 1, left) > 0 && (p[1].revents & POLLIN)) {
        uint64_t v;
        [[maybe_unused]] auto r = ::read(wakeFd_, &v, sizeof v);
    }
}

}  // namespace pellar
