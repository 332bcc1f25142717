#include "trace_log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zam::noahdata {

namespace {

// A full format-200 read logs about 70 KB.
constexpr std::size_t kFirstCapacity = 96 * 1024;
constexpr std::size_t kKeptCapacity = 1024 * 1024;

struct Spare {
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
};
thread_local Spare spare;

} // namespace

TraceLog::TraceLog(std::string path) : path_(std::move(path)) {
    buffer_ = std::move(spare.buffer);
    capacity_ = buffer_ ? spare.capacity : 0;
    spare.capacity = 0;
}

TraceLog::~TraceLog() {
    if (buffer_ && capacity_ <= kKeptCapacity && capacity_ > spare.capacity) {
        spare.buffer = std::move(buffer_);
        spare.capacity = capacity_;
    }
}

void TraceLog::grow(std::size_t n) {
    const std::size_t capacity = std::max({capacity_ * 2, size_ + n, kFirstCapacity});
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(bigger.get(), buffer_.get(), size_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
}

namespace {

// The log file itself, opened for writing over: a regular file of one name only. A link, a
// file of several names or one that cannot be written is not written through; it is
// replaced by a new file of its own.
int openForRewrite(const std::string& path, struct stat& was) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0 && ::fstat(fd, &was) == 0 && S_ISREG(was.st_mode) && was.st_nlink == 1) return fd;
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    was.st_size = 0;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The file of the thread's last log, kept open: opening and closing it costs about half as
// much as writing it. It is written again only while its name still leads to it alone: the
// same file, regular, of one name.
struct KeptFile {
    int fd = -1;
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    ~KeptFile() { forget(); }
    void forget() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        path.clear();
    }
    bool stillAt(const std::string& at, struct stat& now) const {
        return fd >= 0 && path == at && ::lstat(at.c_str(), &now) == 0 && now.st_dev == device &&
               now.st_ino == inode && S_ISREG(now.st_mode) && now.st_nlink == 1;
    }
};
thread_local KeptFile kept;

} // namespace

void TraceLog::write() const {
    // Written over in place and cut to its new length: the old log's blocks serve the new
    // one, where removing the file and making it again frees and allocates them each read.
    struct stat was {};
    if (!kept.stillAt(path_, was)) {
        kept.forget();
        const int fd = openForRewrite(path_, was);
        if (fd < 0) return;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            ::close(fd);
            return;
        }
        kept.fd = fd;
        kept.path = path_;
        kept.device = opened.st_dev;
        kept.inode = opened.st_ino;
    }
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = ::pwrite(kept.fd, buffer_.get() + done, size_ - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // Nothing of the old log stays behind what was written, also when the write stopped short.
    if (static_cast<std::size_t>(was.st_size) > done) (void)::ftruncate(kept.fd, static_cast<off_t>(done));
}

} // namespace zam::noahdata
