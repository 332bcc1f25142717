#pragma once
#include "link/command_layer.h"

#include <cstdint>
#include <vector>

// The VORP audiometer's 26 control registers, read with 0x1001 and written with 0x1002.
namespace zam::link {

using VORPRegisterBlock = std::vector<int16_t>;
inline constexpr size_t kVORPRegisterCount = 26;

// The block becomes the audiometer's 26 registers; after a failure the link's code, and 26
// words of -32768. A fault on the way (such as a missing library) gives a failure code as
// well: -1001 for a library that is not there, -1002 for a missing entry, -1003 for one that
// does not load, -1000 for anything else.
LinkResultCode readVORPRegisters(VORPRegisterBlock& block);
// Sends r0 to r25 of the block; 0 when the link took them. A block shorter than 26 words is a
// fault (-1000), and nothing is sent.
LinkResultCode writeVORPRegisters(const VORPRegisterBlock& block);

// The failure code of the fault being handled (inside a catch block), as above.
LinkResultCode faultResultCode();

} // namespace zam::link
