/*
 * Sets and reads arbitrary speeds through termios2 and turns the kernel's growing error counters
 * into events since the previous query. The remembered counters are shared by all ports under one
 * mutex, keyed by descriptor, so they must be forgotten when a descriptor closes.
 */
#include "comm_speed.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unordered_map>

namespace comm::detail {

bool setCustomSpeed(int fd, int baud) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    // Input speed has its own bit field; both fields need BOTHER for the kernel to use the numeric
    // speeds below.
    t.c_cflag &= ~(CBAUD << IBSHIFT);
    t.c_cflag |= BOTHER << IBSHIFT;
    t.c_ispeed = static_cast<speed_t>(baud);
    t.c_ospeed = static_cast<speed_t>(baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

int getSpeed(int fd) {
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0) return -1;
    return static_cast<int>(t.c_ospeed);
}

namespace {
// The kernel's counters only grow; keep the last values per descriptor.
std::mutex m;
std::unordered_map<int, serial_icounter_struct> last;
}  // namespace

void forgetLineErrors(int fd) {
    std::lock_guard lock(m);
    last.erase(fd);
}

uint32_t takeLineErrors(int fd) {
    serial_icounter_struct now {};
    if (::ioctl(fd, TIOCGICOUNT, &now) != 0) return 0;
    std::lock_guard lock(m);
    // The first query of a descriptor only stores a baseline and reports 0, so errors counted
    // before it are not reported.
    auto [it, fresh] = last.try_emplace(fd, now);
    uint32_t bits = 0;
    if (!fresh) {
        const auto& was = it->second;
        if (now.overrun != was.overrun || now.buf_overrun != was.buf_overrun) bits |= 0x02;
        if (now.parity != was.parity) bits |= 0x04;
        if (now.frame != was.frame) bits |= 0x08;
        if (now.brk != was.brk) bits |= 0x10;
        it->second = now;
    }
    return bits;
}

}  // namespace comm::detail
