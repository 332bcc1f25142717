#include "pty.h"

// termios2 gives any baud (28800 has no B constant); it cannot share a file
// with <termios.h>.
#include <asm/termbits.h>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// A simulator holds a claim on its link while it runs: an abstract socket
// named after the link's path and the pty it points to. The kernel drops it
// with the process, so a killed simulator leaves no claim behind, a pty number
// reused elsewhere carries no claim for this link, and no file is left anywhere.
std::string claimName(const std::filesystem::path& link, const std::string& slave) {
    std::error_code ec;
    auto folder = std::filesystem::weakly_canonical(std::filesystem::absolute(link, ec).parent_path(), ec);
    const std::string path = (folder / link.filename()).string();
    uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a: the same in every process
    for (unsigned char c : path) hash = (hash ^ c) * 0x100000001b3ULL;
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("korva-sim:") + text + ":" + slave;
}

int bindClaim(const std::string& name) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (name.size() + 1 > sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path + 1, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), size) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

bool claimed(const std::string& name) {
    const int probe = bindClaim(name);
    if (probe >= 0) {
        ::close(probe);
        return false;
    }
    return errno == EADDRINUSE;
}

} // namespace

Pty::Pty(const std::filesystem::path& link, int baud, bool takeOver) {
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
    claim_ = bindClaim(claimName(link, slaveName_));
    try {
        placeLink(link, takeOver);
    } catch (...) {
        close();
        throw;
    }
    link_ = link;
}

void Pty::placeLink(const std::filesystem::path& link, bool takeOver) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::symlink_status(link, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) throw std::system_error(ec, link.string());
    if (fs::exists(status)) {
        // A user's file, a folder or a device: never ours to delete.
        if (!fs::is_symlink(status))
            throw std::runtime_error(link.string() + " exists and is not a link made by a simulator; it is left as it is");
        const fs::path target = fs::read_symlink(link, ec);
        if (!ec && !takeOver && target != slaveName_ && claimed(claimName(link, target.string())))
            throw std::runtime_error(link.string() + " is the port of a running simulator (" + target.string() + ")");
        fs::remove(link, ec);
        if (ec) throw std::system_error(ec, "cannot replace " + link.string());
    }
    // Fails if another simulator placed its link in between.
    fs::create_symlink(slaveName_, link, ec);
    if (ec) throw std::system_error(ec, "link " + link.string());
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
    if (claim_ >= 0) {
        ::close(claim_);
        claim_ = -1;
    }
}

} // namespace korva::sim
