#include "trace_log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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

TraceLog::TraceLog(std::filesystem::path path) : path_(std::move(path)) {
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

void TraceLog::write() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < size_) {
        const ssize_t n = ::write(fd, buffer_.get() + done, size_ - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace zam::noahdata
