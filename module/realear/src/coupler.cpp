/*
 * Keeps a coupler row as a small binary file of little-endian 32-bit floats: ten values, then the
 * source level. Reading checks all of these before it changes the caller's row, and saving builds
 * a new file beside the old one and renames it into place. Errors in the file work are raised,
 * caught in the same function, shown to the user and turned into a false result.
 */
#include "realear/coupler.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "runtime/error.h"
#include "runtime/files.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zam::realear {

namespace {

// Shifts make the result independent of the host's byte order, and memcpy reuses the bits without
// breaking the aliasing rules. The bytes 00 00 80 3F give 0x3F800000, which is 1.0.
float fromLittleEndian(const unsigned char* b) {
    const uint32_t u = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

void toLittleEndian(float f, unsigned char* b) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
}

// A value the coupler row can hold in hundredths of a 16-bit word.
bool valueFits(float v) { return std::isfinite(v) && v >= -327.68f && v <= 327.67f; }
// Tests the rounded level, because ReadFromFile later passes it to toInteger: 32767.4 rounds to
// 32767 and fits, 32767.6 does not.
bool levelFits(float v) {
    if (!std::isfinite(v)) return false;
    const double r = runtime::roundHalfEven(v);
    return r >= -32768 && r <= 32767;
}

[[noreturn]] void fault(const std::string& path, const std::string& what) {
    runtime::raise(runtime::err::InternalError, path + ": " + what);
}

// The file's descriptor, closed when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A write may take only part of the data, so the loop goes on from where it stopped. A count of 0
// is raised as an I/O error, since the loop could otherwise spin forever.
void writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            runtime::raiseFileError(errno);
        }
        if (n == 0) runtime::raiseFileError(EIO);
        data += n;
        size -= static_cast<size_t>(n);
    }
}

} // namespace

std::string couplerFilePath() { return host::programFolder() + kCouplerFileName; }

bool ReadFromFile(CouplerRow& row, const std::string& path) {
    try {
        Fd f;
        // O_CREAT turns an absent file into an empty one, which ends below as false without a
        // message. O_NOFOLLOW refuses a symbolic link at the end of the path, and its ELOOP is
        // reported as EACCES.
        f.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (f.fd < 0) runtime::raiseFileError(errno == ELOOP ? EACCES : errno);
        unsigned char bytes[kCouplerFileBytes];
        size_t got = 0;
        while (got < sizeof bytes) {
            const ssize_t n = ::read(f.fd, bytes + got, sizeof bytes - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                runtime::raiseFileError(errno);
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        if (got == 0) return false; // no values yet
        if (got < sizeof bytes)
            fault(path, "the file is cut short (" + std::to_string(got) + " of " + std::to_string(kCouplerFileBytes) +
                            " bytes)");
        std::array<float, kCouplerItems> items{};
        for (int i = 0; i < kCouplerItems; ++i) items[static_cast<size_t>(i)] = fromLittleEndian(bytes + 4 * i);
        for (int i = 0; i < 10; ++i)
            if (!valueFits(items[static_cast<size_t>(i)]))
                fault(path, "item " + std::to_string(i) + " is not a coupler value");
        if (!levelFits(items[10])) fault(path, "item 10 is not a source level");
        for (int i = 0; i < 10; ++i) row.values[static_cast<size_t>(i)] = runtime::toText(items[static_cast<size_t>(i)]);
        const int16_t level = runtime::toInteger(static_cast<double>(items[10]));
        // A level below 1 leaves the row's own level in place, though the ten values are replaced.
        if (level >= 1) row.level = runtime::toText(level);
        return true;
    } catch (...) {
        host::showErrorMessage("ReadFromFile_ERR: ", false, ui::mb::OKOnly);
        return false;
    }
}

bool SaveToFile(const CouplerRow& row, int16_t machineType, const std::string& path) {
    std::string temp;
    try {
        unsigned char bytes[kCouplerFileBytes];
        for (int i = 0; i < 10; ++i) {
            const float v = static_cast<float>(runtime::toDouble(row.values[static_cast<size_t>(i)]));
            if (!valueFits(v)) runtime::raise(runtime::err::Overflow);
            toLittleEndian(v, bytes + 4 * i);
        }
        toLittleEndian(static_cast<float>(runtime::toInteger(row.level)), bytes + 40);

        // Set only after the whole row has converted; from here a non-empty temp tells the handler
        // which file to remove.
        temp = path + ".new";
        Fd f;
        f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (f.fd < 0) {
            temp.clear(); // nothing made
            runtime::raiseFileError(errno == ELOOP ? EACCES : errno);
        }
        writeAll(f.fd, bytes, sizeof bytes);
        if (::fsync(f.fd) != 0) runtime::raiseFileError(errno);
        if (::close(f.fd) != 0) {
            f.fd = -1;
            runtime::raiseFileError(errno);
        }
        // Keeps the destructor from closing the same number a second time.
        f.fd = -1;
        // The data has been synced by now, so the old row is replaced in one step and not before
        // the new one is complete.
        if (::rename(temp.c_str(), path.c_str()) != 0) runtime::raiseFileError(errno);
        temp.clear();
    } catch (...) {
        if (!temp.empty()) ::unlink(temp.c_str());
        host::showErrorMessage("SaveToFile_ERR: ", false, ui::mb::OKOnly);
        return false;
    }
    if (machineType == 0)
        ui::msgBox("PLEASE DON'T FORGET TO REDO THE COUPLER MEASUREMENTS IF YOU ADJUST THE POTS ON MQ2", ui::mb::OKOnly,
                   host::moduleTitle);
    return true;
}

} // namespace zam::realear
