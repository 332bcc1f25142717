#pragma once
// Serial ports over POSIX termios, with the operations the serial link driver
// needs: open, line settings, purge, error and queue status, reads with a
// millisecond timeout, writes, close. Port index n (COM n+1) is the device
// "COM<n+1>" in $VOSTCOM_DEVICE_DIR, else /dev/ttyS<n>.
#include <cstddef>
#include <cstdint>
#include <string>
#include <termios.h>

namespace comm {

using Handle = int;                    // file descriptor
inline constexpr Handle kNoHandle = -1;

std::string deviceName(int portIndex);

// Opens the port for reading and writing, exclusively: a second open of a port
// in use fails. kNoHandle on failure (errno holds the reason).
Handle open(int portIndex);
Handle openPath(const std::string& path);
void close(Handle h);

// The settings found at open, put back at close.
struct SavedSettings {
    struct termios tio {};
    int modemLines = 0;
    bool valid = false;
};
bool saveSettings(Handle h, SavedSettings& out);
bool restoreSettings(Handle h, const SavedSettings& saved);

// 8 data bits, no parity, 1 stop bit, raw, DTR and RTS on, no flow control.
bool setLine(Handle h, int baud);
int currentBaud(Handle h);              // bit/s, -1 when it cannot be read

bool purge(Handle h, bool receive, bool transmit);

// Line error bits, in the order the driver records them.
enum : uint32_t {
    kErrIo = 0x01,        // device gone or hung up
    kErrOverrun = 0x02,   // receive overflow or character overrun
    kErrParity = 0x04,
    kErrFraming = 0x08,
    kErrBreak = 0x10,
};
struct Status {
    uint32_t errors = 0;   // events since the previous query
    int inQueue = 0;       // bytes received, not yet read
    int outQueue = 0;      // bytes written, not yet sent
};
// Fills status and clears the error events it reports; false when the port
// cannot be queried.
bool queryStatus(Handle h, Status& out);

// Reads up to n bytes, waiting at most timeoutMs for the first (0: no wait).
// Returns the bytes read, 0 when none came, -1 on failure (hang-up included).
long read(Handle h, uint8_t* buf, std::size_t n, int timeoutMs);
// Writes all n bytes unless timeoutMs passes first; returns the bytes written,
// -1 on failure.
long write(Handle h, const uint8_t* buf, std::size_t n, int timeoutMs);

}  // namespace comm
