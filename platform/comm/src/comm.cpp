/*
 * Drives a serial port through a non-blocking descriptor, with poll supplying the waits that reads
 * and writes need. Opening takes an exclusive lock, and closing drops the error counters
 * remembered for the descriptor. Speeds without a termios constant, and the line error counts, go
 * through the detail functions. A caller that wants the port left as found saves the settings
 * before setLine and restores them before close.
 */
#include "platform/comm.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "comm_speed.h"

namespace comm {
namespace {

// 0 means that termios has no constant for the speed, as with 28800; setLine then uses the custom
// path.
speed_t standardSpeed(int baud) {
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    default: return 0;
    }
}

// Whole milliseconds only: a remainder under 1 ms counts as 0 and ends the wait.
int remainingMs(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

std::string deviceName(int portIndex) {
    if (const char* dir = std::getenv("VOSTCOM_DEVICE_DIR"); dir && *dir)
        return std::string(dir) + "/COM" + std::to_string(portIndex + 1);
    return "/dev/ttyS" + std::to_string(portIndex);
}

Handle open(int portIndex) { return openPath(deviceName(portIndex)); }

Handle openPath(const std::string& path) {
    // O_NONBLOCK keeps open from waiting for a carrier and later reads and writes from blocking.
    // O_NOCTTY keeps the port from becoming the process's controlling terminal.
    Handle h = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (h < 0) return kNoHandle;
    // The lock keeps out every other open, ours included; TIOCEXCL adds the
    // terminal's own exclusive mode for processes that do not lock.
    if (::flock(h, LOCK_EX | LOCK_NB) != 0 || !::isatty(h)) {
        // close may change errno, so the reason is kept across it.
        int e = errno;
        ::close(h);
        errno = e ? e : EBUSY;
        return kNoHandle;
    }
    ::ioctl(h, TIOCEXCL);
    return h;
}

void close(Handle h) {
    if (h < 0) return;
    // The system reuses descriptor numbers, so old counters must go before the number is released,
    // or the next port would be compared with them.
    detail::forgetLineErrors(h);
    ::ioctl(h, TIOCNXCL);
    ::close(h);
}

bool saveSettings(Handle h, SavedSettings& out) {
    out.valid = ::tcgetattr(h, &out.tio) == 0;
    if (::ioctl(h, TIOCMGET, &out.modemLines) != 0) out.modemLines = -1;  // a pty has none
    return out.valid;
}

bool restoreSettings(Handle h, const SavedSettings& saved) {
    // Settings that were never read successfully are not written back.
    if (!saved.valid) return false;
    if (saved.modemLines >= 0) ::ioctl(h, TIOCMSET, &saved.modemLines);
    return ::tcsetattr(h, TCSANOW, &saved.tio) == 0;
}

bool setLine(Handle h, int baud) {
    struct termios t {};
    if (::tcgetattr(h, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the carrier line, so a cable without it still works; CREAD turns the receiver
    // on.
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    // With both at 0 a read returns at once with whatever is there; the waiting is done by poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    speed_t sp = standardSpeed(baud);
    if (sp) {
        ::cfsetispeed(&t, sp);
        ::cfsetospeed(&t, sp);
    }
    if (::tcsetattr(h, TCSANOW, &t) != 0) return false;
    // The custom speed comes after tcsetattr, which would otherwise write the old speed back over
    // it.
    if (!sp && !detail::setCustomSpeed(h, baud)) return false;
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(h, TIOCMBIS, &lines);  // a pty has no modem lines; that is fine
    return true;
}

int currentBaud(Handle h) { return detail::getSpeed(h); }

bool purge(Handle h, bool receive, bool transmit) {
    if (!receive && !transmit) return true;
    int which = receive && transmit ? TCIOFLUSH : receive ? TCIFLUSH : TCOFLUSH;
    return ::tcflush(h, which) == 0;
}

bool queryStatus(Handle h, Status& out) {
    out = Status{};
    struct pollfd p {h, POLLIN, 0};
    const bool hungUp = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLNVAL);
    if (::ioctl(h, FIONREAD, &out.inQueue) != 0) {
        // A line that hung up refuses the queue query; it still answers, with the I/O error, so
        // that the caller records a line error instead of taking the port for unusable.
        if (!hungUp) return false;
        out.inQueue = 0;
        out.errors = detail::takeLineErrors(h) | kErrIo;
        return true;
    }
    if (::ioctl(h, TIOCOUTQ, &out.outQueue) != 0) out.outQueue = 0;
    out.errors = detail::takeLineErrors(h);
    // After a hang-up that still allows the queue query, the I/O error is held back while received
    // bytes are waiting, so they can be read first.
    if ((hungUp || (p.revents & POLLNVAL)) && out.inQueue == 0) out.errors |= kErrIo;
    return true;
}

long read(Handle h, uint8_t* buf, std::size_t n, int timeoutMs) {
    if (n == 0) return 0;
    struct pollfd p {h, POLLIN, 0};
    int r;
    // A negative timeout would make poll wait forever, so it is taken as 0. A signal restarts the
    // wait with the full timeout.
    do r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    if (r == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    ssize_t got = ::read(h, buf, n);
    if (got < 0) return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    // An empty read counts as failure only if poll also reported a hang-up or an error.
    if (got == 0) return (p.revents & (POLLHUP | POLLERR)) ? -1 : 0;
    return got;
}

// At least one write is tried even with a timeout of 0. If an error comes after some bytes went
// out, their count is returned instead of -1, so a result below n can mean a timeout or a failure.
long write(Handle h, const uint8_t* buf, std::size_t n, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(h, buf + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) return done ? static_cast<long>(done) : -1;
        int left = remainingMs(end);
        if (left == 0) break;
        struct pollfd p {h, POLLOUT, 0};
        int r = ::poll(&p, 1, left);
        if (r < 0 && errno != EINTR) return done ? static_cast<long>(done) : -1;
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) return done ? static_cast<long>(done) : -1;
    }
    return static_cast<long>(done);
}

}  // namespace comm
