#include "pty.h"

// termios2 gives any baud (28800 has no B constant); it cannot share a file
// with <termios.h>.
#include <asm/termbits.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <system_error>
#include <unistd.h>

namespace korva::sim {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

void makeRaw(termios2& t, int baud) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD);
    t.c_cflag |= CS8 | CREAD | CLOCAL | BOTHER;
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(baud);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

} // namespace

Pty::Pty(const std::filesystem::path& link, int baud) {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) fail("posix_openpt");
    char name[128];
    if (::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0 || ::ptsname_r(fd_, name, sizeof name) != 0) {
        int e = errno;
        ::close(fd_);
        errno = e;
        fail("pty setup");
    }
    slaveName_ = name;
    // Raw from the start: an echoing slave would hand our own polls back to us
    // before a driver has opened it.
    termios2 t{};
    if (::ioctl(fd_, TCGETS2, &t) == 0) {
        makeRaw(t, baud);
        ::ioctl(fd_, TCSETS2, &t);
    }
    std::error_code ec;
    if (std::filesystem::is_symlink(link, ec) || std::filesystem::exists(link, ec)) std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(slaveName_, link, ec);
    if (ec) {
        ::close(fd_);
        fd_ = -1;
        throw std::system_error(ec, "link " + link.string());
    }
    link_ = link;
}

Pty::~Pty() { close(); }

int Pty::lineBaud() const {
    termios2 t{};
    if (fd_ < 0 || ::ioctl(fd_, TCGETS2, &t) != 0) return 0;
    return static_cast<int>(t.c_ospeed);
}

void Pty::close() {
    if (!link_.empty()) {
        // Only our own link: a later simulator may have taken the name over.
        std::error_code ec;
        if (std::filesystem::read_symlink(link_, ec) == slaveName_) std::filesystem::remove(link_, ec);
        link_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

} // namespace korva::sim
