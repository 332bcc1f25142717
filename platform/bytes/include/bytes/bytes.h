#pragma once
#include <cstdint>

namespace zam::bytes {

// A word is stored little-endian: the first byte (the one at the even position
// of a byte array) carries the low eight bits, the second byte the high eight.
// Inline: the readers and writers join and split tens of thousands of words per record.

// Joins firstByte and secondByte into one signed 16-bit word.
inline void byteToInt(std::int16_t& word, std::uint8_t firstByte, std::uint8_t secondByte) {
    word = static_cast<std::int16_t>(static_cast<std::uint16_t>(firstByte | (secondByte << 8)));
}

// Splits word into the two bytes that byteToInt joins back into it.
inline void intToByte(std::int16_t word, std::uint8_t& firstByte, std::uint8_t& secondByte) {
    const auto bits = static_cast<std::uint16_t>(word);
    firstByte = static_cast<std::uint8_t>(bits & 0xFF);
    secondByte = static_cast<std::uint8_t>(bits >> 8);
}

} // namespace zam::bytes
