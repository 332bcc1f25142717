#pragma once
// VIPP wire format: the frames, check words and poll forms that travel on the
// serial line between the computer and a KORVA instrument. Shared by the
// driver and the instrument simulator, so both sides agree on every byte.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vipp {

// Port modes; the numbers are the driver's own (raw mode carries no frames).
enum class CheckMode : int { Checksum = 1, Crc = 2 };

inline constexpr uint16_t kSyncCode = 0x7FFF;
inline constexpr uint16_t kAckCode = 0xFFFC;
inline constexpr uint16_t kNakCode = 0xFFFB;
inline constexpr uint16_t kIllegalCode = 0xFFFA;
inline constexpr uint16_t kPollCode = 0xFFFF;   // a poll read where a response was due

// A response answers a command when bits 0-14 of the codes agree (the
// instrument may set bit 15).
inline constexpr bool answersCommand(uint16_t command, uint16_t response) {
    return ((command ^ response) & 0x7FFF) == 0;
}

// Record sizes in 16-bit words: the default buffers hold 2100 words; a record
// needs N+3 words (with its check word) in the command buffer, and a response
// is accepted only while N+3 stays below the response buffer size.
inline constexpr std::size_t kDefaultBufferWords = 2100;
inline constexpr std::size_t maxCommandData(std::size_t bufferWords) { return bufferWords >= 3 ? bufferWords - 3 : 0; }
inline constexpr std::size_t maxResponseData(std::size_t bufferWords) { return bufferWords >= 4 ? bufferWords - 4 : 0; }

inline constexpr std::array<uint8_t, 6> kSyncFrame{0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80};
inline constexpr std::array<uint8_t, 6> kChecksumPoll{0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
inline constexpr std::array<uint8_t, 5> kCrcPoll{0xFF, 0xFF, 0x00, 0x00, 0x00};
inline constexpr std::array<uint8_t, 6> kAckPoll{0xFA, 0xFF, 0x00, 0x00, 0x05, 0x00};

// CRC-16/ARC (reflected polynomial 0xA001, initial 0, no final XOR), updated
// with one word, low byte first.
uint16_t Crc16Word(uint16_t crc, uint16_t word);
uint16_t crc16Bytes(uint16_t crc, std::span<const uint8_t> bytes);

// One's complement of the 16-bit sum of the words.
uint16_t checksumOf(std::span<const uint16_t> words);
// Check word of a record (code, count, data) in the given mode.
uint16_t checkWordOf(CheckMode mode, std::span<const uint16_t> words);

// The record's words followed by the check word, low byte first.
std::vector<uint8_t> encodeFrame(CheckMode mode, std::span<const uint16_t> record);
std::vector<uint8_t> encodeFrame(CheckMode mode, uint16_t code, std::span<const uint16_t> data);
// Same as encodeFrame but with the check word supplied by the caller (for faults).
std::vector<uint8_t> encodeFrameWithCheck(std::span<const uint16_t> record, uint16_t check);

struct Frame {
    uint16_t code = 0;
    std::vector<uint16_t> data;
    uint16_t check = 0;      // as received
    bool checkOk = false;    // check matched the mode's check word
};

enum class DecodeStatus {
    Incomplete,  // more bytes needed
    Complete,    // frame holds a whole frame; consumed says how many bytes it took
    TooLong,     // the count exceeds maxData; consumed covers code and count
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Incomplete;
    std::size_t consumed = 0;
    Frame frame;
};

// Decodes one frame from the start of bytes.
DecodeResult decodeFrame(CheckMode mode, std::span<const uint8_t> bytes,
                         std::size_t maxData = maxResponseData(kDefaultBufferWords));

// Bytes a frame of n data words takes on the wire.
inline constexpr std::size_t frameBytes(std::size_t n) { return 2 * n + 6; }

}  // namespace vipp
