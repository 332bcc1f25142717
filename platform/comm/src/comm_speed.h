#pragma once
// Speeds that termios has no constant for (28800 bit/s) go through termios2,
// whose header cannot share a file with <termios.h>.
#include <cstdint>

namespace comm::detail {
bool setCustomSpeed(int fd, int baud);
int getSpeed(int fd);
// Line error events (overrun, parity, framing, break) since the last call, as
// comm error bits; 0 where the device keeps no counters (a pseudo-terminal).
uint32_t takeLineErrors(int fd);
void forgetLineErrors(int fd);
}
