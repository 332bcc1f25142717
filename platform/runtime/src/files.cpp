/*
 * Keeps a process-wide table from file numbers to descriptors, guarded by one mutex. A caller asks
 * for a free number, opens a file under it or attaches a descriptor, then writes, flushes and
 * closes by number. Failed system calls are turned from errno into run-time errors and thrown.
 */
#include "runtime/files.h"

#include "runtime/error.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace zam::runtime {
namespace {

std::mutex tableLock;
// Indexed by file number, so slot 0 stays unused. Free slots hold -1 because 0 is a valid
// descriptor.
std::array<int, kMaxFileNumber + 1> table = [] {
    std::array<int, kMaxFileNumber + 1> t{};
    t.fill(-1);
    return t;
}();

// The file errors' own texts; the others come from the run time's table.
[[noreturn]] void fail(int32_t number) {
    switch (number) {
    case err::BadFileNameOrNumber: raise(number, "Bad file name or number");
    case err::FileAlreadyOpen: raise(number, "File already open");
    case err::DeviceIOError: raise(number, "Device I/O error");
    case err::TooManyFiles: raise(number, "Too many files");
    case err::PathFileAccessError: raise(number, "Path/File access error");
    default: raise(number);
    }
}

bool validNumber(int32_t number) { return number >= 1 && number <= kMaxFileNumber; }

int descriptor(int32_t number) {
    std::lock_guard lock(tableLock);
    // The range test comes first, as it guards the table index.
    if (!validNumber(number) || table[number] < 0) fail(err::BadFileNameOrNumber);
    return table[number];
}

} // namespace

void raiseFileError(int error) {
    switch (error) {
    case ENOENT: fail(err::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: fail(err::PermissionDenied);
    case EMFILE:
    case ENFILE: fail(err::TooManyFiles);
    case EIO:
    case ENOSPC: fail(err::DeviceIOError);
    default: fail(err::PathFileAccessError);
    }
}

ErrorInfo pathFileAccessError(const std::string& path) {
    return {err::PathFileAccessError, "Path/File access error: " + path, {}};
}

void raisePathFileAccessError(const std::string& path) {
    const ErrorInfo e = pathFileAccessError(path);
    raise(e.number, e.description);
}

// The number is not reserved: two calls with no open between them return the same one.
int32_t freeFile() {
    std::lock_guard lock(tableLock);
    for (int32_t n = 1; n <= kMaxFileNumber; ++n)
        if (table[n] < 0) return n;
    fail(err::TooManyFiles);
}

void openForBinaryOutput(int32_t number, const std::string& path) {
    if (!validNumber(number)) fail(err::BadFileNameOrNumber);
    // Tested before the open, so a taken number does not create a file. isFileOpen locks the mutex
    // itself, which is not recursive, so the lock must not be held here.
    if (isFileOpen(number)) fail(err::FileAlreadyOpen);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // With O_NOFOLLOW a link as the last part fails with ELOOP, which is reported as Permission
    // denied (70).
    if (fd < 0) raiseFileError(errno == ELOOP ? EACCES : errno);
    attachFile(number, fd);
}

// Takes over fd even on failure: it is closed before the error is raised, so the caller must not
// close it again. The slot is tested under the lock, as another thread may have taken the number
// since the caller looked.
void attachFile(int32_t number, int fd) {
    std::unique_lock lock(tableLock);
    if (!validNumber(number) || table[number] >= 0) {
        lock.unlock();
        ::close(fd);
        fail(validNumber(number) ? err::FileAlreadyOpen : err::BadFileNameOrNumber);
    }
    table[number] = fd;
}

bool isFileOpen(int32_t number) {
    std::lock_guard lock(tableLock);
    return validNumber(number) && table[number] >= 0;
}

void putText(int32_t number, std::string_view bytes) {
    const int fd = descriptor(number);
    // write may take fewer bytes than asked, so the loop drops those written and goes on with the
    // rest; a call interrupted by a signal is repeated.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            raiseFileError(errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void flushFile(int32_t number) {
    // fsync gives EINVAL for descriptors that cannot be synchronised, such as pipes; that counts
    // as success.
    if (::fsync(descriptor(number)) != 0 && errno != EINVAL) raiseFileError(errno);
}

void closeFile(int32_t number) {
    int fd = -1;
    {
        std::lock_guard lock(tableLock);
        if (!validNumber(number)) return;
        fd = table[number];
        // The slot is emptied under the lock before the descriptor is closed, so a second call for
        // the number finds -1 and does not close it twice.
        table[number] = -1;
    }
    if (fd >= 0) ::close(fd);
}

} // namespace zam::runtime
