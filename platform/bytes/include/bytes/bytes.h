#pragma once
#include <cstdint>

namespace zam::bytes {

// A word is stored little-endian: the first byte (the one at the even position
// of a byte array) carries the low eight bits, the second byte the high eight.

// Joins firstByte and secondByte into one signed 16-bit word.
void byteToInt(std::int16_t& word, std::uint8_t firstByte, std::uint8_t secondByte);

// Splits word into the two bytes that byteToInt joins back into it.
void intToByte(std::int16_t word, std::uint8_t& firstByte, std::uint8_t& secondByte);

} // namespace zam::bytes
