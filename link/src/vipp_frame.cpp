/*
 * Turns records of 16-bit words into byte frames and back, low byte first. A record is a code, a
 * data count and the data; the frame adds one check word. The encoders end in
 * encodeFrameWithCheck, and decodeFrame recomputes the check with the same checkWordOf, so both
 * directions must keep the same word and byte order.
 */
#include "vostcom/vipp_frame.hpp"

namespace vipp {
namespace {

// Entry i is i put through eight shift steps of the reflected polynomial 0xA001, for example
// 0xC0C1 for i = 1, which lets crcByte handle a whole byte with one lookup.
constexpr std::array<uint16_t, 256> makeCrcTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int b = 0; b < 8; ++b) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = makeCrcTable();

inline uint16_t crcByte(uint16_t crc, uint8_t b) {
    return static_cast<uint16_t>((crc >> 8) ^ kCrcTable[(crc ^ b) & 0xFF]);
}

void putWord(std::vector<uint8_t>& out, uint16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

// The low byte goes first to match putWord, so the result equals crc16Bytes over the encoded
// bytes.
uint16_t Crc16Word(uint16_t crc, uint16_t word) {
    crc = crcByte(crc, static_cast<uint8_t>(word & 0xFF));
    return crcByte(crc, static_cast<uint8_t>(word >> 8));
}

uint16_t crc16Bytes(uint16_t crc, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) crc = crcByte(crc, b);
    return crc;
}

// The sum wraps at 16 bits and is then inverted: the words 33 and 0 give 0x0021 and the check
// 0xFFDE.
uint16_t checksumOf(std::span<const uint16_t> words) {
    uint16_t sum = 0;
    for (uint16_t w : words) sum = static_cast<uint16_t>(sum + w);
    return static_cast<uint16_t>(~sum);
}

uint16_t checkWordOf(CheckMode mode, std::span<const uint16_t> words) {
    if (mode == CheckMode::Checksum) return checksumOf(words);
    uint16_t crc = 0;
    for (uint16_t w : words) crc = Crc16Word(crc, w);
    return crc;
}

std::vector<uint8_t> encodeFrameWithCheck(std::span<const uint16_t> record, uint16_t check) {
    std::vector<uint8_t> out;
    out.reserve(2 * record.size() + 2);
    for (uint16_t w : record) putWord(out, w);
    putWord(out, check);
    return out;
}

std::vector<uint8_t> encodeFrame(CheckMode mode, std::span<const uint16_t> record) {
    return encodeFrameWithCheck(record, checkWordOf(mode, record));
}

std::vector<uint8_t> encodeFrame(CheckMode mode, uint16_t code, std::span<const uint16_t> data) {
    std::vector<uint16_t> record;
    record.reserve(data.size() + 2);
    record.push_back(code);
    record.push_back(static_cast<uint16_t>(data.size()));
    record.insert(record.end(), data.begin(), data.end());
    return encodeFrame(mode, record);
}

DecodeResult decodeFrame(CheckMode mode, std::span<const uint8_t> bytes, std::size_t maxData) {
    DecodeResult r;
    auto word = [&](std::size_t i) {
        return static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    };
    if (bytes.size() < 4) return r;
    const std::size_t n = word(1);
    // An excessive count is refused from the header alone, before waiting for data that may never
    // come.
    if (n > maxData) {
        r.status = DecodeStatus::TooLong;
        r.consumed = 4;
        r.frame.code = word(0);
        return r;
    }
    if (bytes.size() < frameBytes(n)) return r;
    std::vector<uint16_t> record(n + 2);
    for (std::size_t i = 0; i < n + 2; ++i) record[i] = word(i);
    r.status = DecodeStatus::Complete;
    r.consumed = frameBytes(n);
    r.frame.code = record[0];
    r.frame.check = word(n + 2);
    // A wrong check still yields Complete, so callers must test checkOk before using the data.
    r.frame.checkOk = r.frame.check == checkWordOf(mode, record);
    r.frame.data.assign(record.begin() + 2, record.end());
    return r;
}

}  // namespace vipp
