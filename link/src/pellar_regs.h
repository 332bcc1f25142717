#pragma once
// DoCallPellar: the register-block dispatcher behind CallPellar.
#include "pellar_def.h"
#include "vostcom/pellar_regs.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {

void DoCallPellar(TPellarRegs* regs);

// The driver banner: a length byte, then the text.
const uint8_t* Banner();

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
