/*
 * Checks the packet codec on plain byte vectors, with no port or simulator. A packet is a code
 * word, a count word, the data words and a check word, each sent low byte first; the check is
 * either a complemented sum or a CRC-16. The tests first pin the two check words to known values,
 * then the encoder's exact bytes, and then feed encoded packets to the decoder whole, damaged, cut
 * short and too long.
 */
#include "vostcom/vipp_frame.hpp"

#include <gtest/gtest.h>

#include <string_view>

using namespace vipp;

namespace {
// Taking int lets the expected bytes be written as plain numbers such as 0xE3, without a cast on
// each.
std::vector<uint8_t> bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}
}  // namespace

// 0xBB3D is the published check value of CRC-16/ARC for these nine digits, with a starting value
// of 0.
TEST(VippCheckWord, Crc16ArcOfStandardCheckString) {
    std::string_view s = "123456789";
    std::vector<uint8_t> b(s.begin(), s.end());
    EXPECT_EQ(crc16Bytes(0, b), 0xBB3D);
}

TEST(VippCheckWord, CrcByWordEqualsCrcByWireBytes) {
    const std::vector<uint16_t> rec{0x1234, 3, 0xABCD, 0x0001, 0xFF00};
    // The last two bytes on the wire are the check word itself, so they are left out of the
    // comparison.
    const auto wire = encodeFrame(CheckMode::Crc, rec);
    EXPECT_EQ(checkWordOf(CheckMode::Crc, rec),
              crc16Bytes(0, std::span(wire).first(wire.size() - 2)));
}

TEST(VippCheckWord, ChecksumIsComplementedSumModulo65536) {
    const std::vector<uint16_t> rec{0xFFFF, 2, 0x0003, 0x8000};
    // 0xFFFF + 2 + 3 + 0x8000 = 0x18004 -> 0x8004 -> ~ = 0x7FFB
    EXPECT_EQ(checksumOf(rec), 0x7FFB);
}

TEST(VippFrame, SyncCommandTravelsAsItsSixBytes) {
    EXPECT_EQ(encodeFrame(CheckMode::Checksum, kSyncCode, {}),
              std::vector<uint8_t>(kSyncFrame.begin(), kSyncFrame.end()));
}

TEST(VippFrame, CommandWithNoDataIsThreeWords) {
    const auto f = encodeFrame(CheckMode::Checksum, 28, {});
    // The sum is 28 + 0 = 0x001C and its complement 0xFFE3, which travels as E3 FF.
    EXPECT_EQ(f, bytes({28, 0, 0, 0, 0xE3, 0xFF}));
    EXPECT_EQ(f.size(), frameBytes(0));
}

TEST(VippFrame, EncodesWordsLowByteFirst) {
    const std::vector<uint16_t> data{0x0102, 0xA0B0};
    const auto f = encodeFrame(CheckMode::Crc, 0x1001, data);
    ASSERT_EQ(f.size(), frameBytes(2));
    // Only the first eight bytes are compared; the two after them are the CRC.
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 8), bytes({0x01, 0x10, 2, 0, 0x02, 0x01, 0xB0, 0xA0}));
}

TEST(VippFrame, ChecksumPollReadsAsAWellFormedPollResponse) {
    const auto r = decodeFrame(CheckMode::Checksum, kChecksumPoll);
    ASSERT_EQ(r.status, DecodeStatus::Complete);
    EXPECT_EQ(r.frame.code, kPollCode);
    EXPECT_TRUE(r.frame.data.empty());
    // A complemented sum is 0 only when the sum is 0xFFFF, and that is the poll's code with a
    // count of 0.
    EXPECT_EQ(r.frame.check, 0x0000);
    EXPECT_TRUE(r.frame.checkOk);
    EXPECT_EQ(r.consumed, 6u);
}

TEST(VippFrame, ChecksumPollFailsTheCrcCheck) {
    EXPECT_FALSE(decodeFrame(CheckMode::Crc, kChecksumPoll).frame.checkOk);
}

TEST(VippFrame, RoundTripInBothModes) {
    for (auto mode : {CheckMode::Checksum, CheckMode::Crc}) {
        const std::vector<uint16_t> data{1, 2, 0xFFFF, 0x8000};
        auto wire = encodeFrame(mode, 33, data);
        auto r = decodeFrame(mode, wire);
        ASSERT_EQ(r.status, DecodeStatus::Complete);
        EXPECT_EQ(r.frame.code, 33);
        EXPECT_EQ(r.frame.data, data);
        EXPECT_TRUE(r.frame.checkOk);
        // Bytes 0 to 3 are code and count, so byte 5 is the high half of the first data word: 1
        // becomes 0x0101. The count stays intact, so the packet still has its full length.
        wire[5] ^= 0x01;  // one bit flipped in the data
        EXPECT_FALSE(decodeFrame(mode, wire).frame.checkOk);
    }
}

TEST(VippFrame, TruncatedFrameIsIncomplete) {
    const auto wire = encodeFrame(CheckMode::Checksum, 33, std::vector<uint16_t>{7, 8});
    // The packet has five words, so every prefix from 0 to 9 bytes must ask for more input.
    for (std::size_t n = 0; n < wire.size(); ++n)
        EXPECT_EQ(decodeFrame(CheckMode::Checksum, std::span(wire).first(n)).status, DecodeStatus::Incomplete) << n;
}

TEST(VippFrame, LargestAcceptedResponseAndOneWordMore) {
    const std::size_t maxN = maxResponseData(kDefaultBufferWords);
    EXPECT_EQ(maxN, 2096u);
    std::vector<uint16_t> data(maxN, 0x5A5A);
    auto ok = decodeFrame(CheckMode::Checksum, encodeFrame(CheckMode::Checksum, 5, data));
    EXPECT_EQ(ok.status, DecodeStatus::Complete);
    EXPECT_EQ(ok.frame.data.size(), maxN);
    // With 2097 data words the packet is well formed, but over the limit by one.
    data.push_back(1);
    EXPECT_EQ(decodeFrame(CheckMode::Checksum, encodeFrame(CheckMode::Checksum, 5, data)).status,
              DecodeStatus::TooLong);
}

TEST(VippFrame, Bit15OnTheCodeStillAnswersTheCommand) {
    EXPECT_TRUE(answersCommand(0x1001, 0x9001));
    EXPECT_TRUE(answersCommand(28, 28));
    EXPECT_FALSE(answersCommand(28, 29));
    EXPECT_FALSE(answersCommand(0x1001, 0x1002 | 0x8000));
}
