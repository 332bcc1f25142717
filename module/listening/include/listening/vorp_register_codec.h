#pragma once
#include "link/vorp_registers.h"
#include "listening/vorp_panel_state.h"

#include <array>
#include <cstdint>

// The VORP panel's state from and into the audiometer's register block, as pure functions.
namespace zam::listening {

// The state decoded from a block read (frequency, levels, routing, switches, increment,
// volumes, test type, aided); the fields the block does not carry keep their values. A block
// shorter than 26 words raises Subscript out of range (9) once decoding reaches a missing word,
// with `state` holding what was decoded before.
void decodeVORPRegistersInto(const link::VORPRegisterBlock& block, VORPPanelState& state);
VORPPanelState decodeVORPRegisters(const link::VORPRegisterBlock& block, VORPPanelState state);

// A block to send, and the routing codes (and test option) after correcting invalid ones.
struct VORPEncoded {
    link::VORPRegisterBlock block;
    std::array<int32_t, 2> outputDestination{};
    std::array<int32_t, 2> inputSource{};
    int32_t testOption = 0;
};

// The panel applied to the 26 registers read: computer control on and both tones off, the
// frequency (only from 125 to 16000 Hz), both levels, the routing, reverse, pulse and warble,
// and each volume from 50 to 90. A level x 100 outside 16 bits raises Overflow (6).
VORPEncoded encodeVORPApply(const VORPPanelState& state, link::VORPRegisterBlock block);
// One channel's tone (leftChannel not 0: the left) on the first 14 registers read, with the
// routing of both channels, the test option, reverse, pulse and warble. A frequency or
// level x 100 outside 16 bits raises Overflow (6).
VORPEncoded encodeVORPTone(const VORPPanelState& state, link::VORPRegisterBlock block, int32_t frequency, float level,
                           int32_t leftChannel);

// Each ear's curve type (index 0 right, 1 left) from its channel's destination, the test type
// and the aided switch; and the adjustment of the current ones before an apply.
std::array<int16_t, 2> vorpCurveTypes(const VORPPanelState& state);
std::array<int16_t, 2> vorpAdjustedCurveTypes(const VORPPanelState& state, std::array<int16_t, 2> current);

bool validInputSource(int32_t code);
bool validOutputDestination(int32_t code);
bool validTestOption(int32_t code);

} // namespace zam::listening
