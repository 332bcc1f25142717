/*
 * Joins two bytes into a signed 16-bit word and splits it again, working on the unsigned bit
 * pattern so that negative words keep their bits.
 */
#include "bytes/bytes.h"

namespace zam::bytes {

void byteToInt(std::int16_t& word, std::uint8_t firstByte, std::uint8_t secondByte) {
    word = static_cast<std::int16_t>(static_cast<std::uint16_t>(firstByte | (secondByte << 8)));
}

void intToByte(std::int16_t word, std::uint8_t& firstByte, std::uint8_t& secondByte) {
    const auto bits = static_cast<std::uint16_t>(word);
    firstByte = static_cast<std::uint8_t>(bits & 0xFF);
    secondByte = static_cast<std::uint8_t>(bits >> 8);
}

} // namespace zam::bytes
