#pragma once
// DoCallPellar: the register-block dispatcher behind CallPellar.
#include <mutex>

#include "pellar_def.h"
#include "vostcom/pellar_regs.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {

class TPellarIO;

void DoCallPellar(TPellarRegs* regs);

// One register function on a driver object, as DoCallPellar runs it once it has found the
// port's object; lk holds io.lock.
void RunRegisterFunction(TPellarIO& io, TPellarRegs& regs, std::unique_lock<std::mutex>& lk);

// Packet mode starts (mode 1 or 2): counters, timeouts and the state machine from the top.
void EnterPacketMode(TPellarIO& io, int mode, std::unique_lock<std::mutex>& lk);

// The driver banner: a length byte, then the text.
const uint8_t* Banner();

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
