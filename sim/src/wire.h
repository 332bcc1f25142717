#pragma once
// The simulator's view of the frame format: the one place that builds and checks
// frames, so the byte mover and the handlers never see check words.
#include <cstdint>
#include <span>
#include <vector>

#include "korva/sim/simulator.h"

namespace korva::sim::wire {

// FF FF 00 00 00 00: a poll in checksum mode; CRC mode sends the first five bytes.
inline constexpr uint8_t kPoll[6] = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
// FA FF 00 00 05 00: the acknowledge poll after a sync command in checksum mode.
inline constexpr uint8_t kAckPoll[6] = {0xFA, 0xFF, 0x00, 0x00, 0x05, 0x00};
// The sync command [0x7FFF, 0] with its checksum; also what an idle packet looks like.
inline constexpr uint8_t kIdlePacket[6] = {0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80};
inline constexpr uint16_t kSyncCode = 0x7FFF;

// The check word of a frame's leading bytes (code, count, data) in the given mode.
uint16_t checkWord(Mode mode, std::span<const uint8_t> bytes);

// The whole frame: code, count, data and the check word, low byte first.
std::vector<uint8_t> encode(Mode mode, uint16_t code, std::span<const uint16_t> data);

} // namespace korva::sim::wire
