/*
 * Builds frames as bytes, low byte first: encode lays down code, count and data, then appends a
 * check word taken over exactly those bytes. In checksum mode, code 0x7FFF with no data sums to
 * 0x7FFF, so the complement 0x8000 goes out as 00 80.
 */
#include "wire.h"

namespace korva::sim::wire {
namespace {

uint16_t crc16Arc(std::span<const uint8_t> bytes) {
    uint16_t crc = 0;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

uint16_t complementedSum(std::span<const uint8_t> bytes) {
    uint16_t sum = 0;
    // Adds whole low-byte-first pairs modulo 65536; an odd last byte is left out, and empty input
    // ends as 0xFFFF.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) sum = static_cast<uint16_t>(sum + (bytes[i] | (bytes[i + 1] << 8)));
    return static_cast<uint16_t>(~sum);
}

void put(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

} // namespace

uint16_t checkWord(Mode mode, std::span<const uint8_t> bytes) {
    return mode == Mode::Crc ? crc16Arc(bytes) : complementedSum(bytes);
}

std::vector<uint8_t> encode(Mode mode, uint16_t code, std::span<const uint16_t> data) {
    std::vector<uint8_t> out;
    out.reserve(2 * data.size() + 6);
    put(out, code);
    put(out, static_cast<uint16_t>(data.size()));
    for (uint16_t w : data) put(out, w);
    put(out, checkWord(mode, out));
    return out;
}

} // namespace korva::sim::wire
