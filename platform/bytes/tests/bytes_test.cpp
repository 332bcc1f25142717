/*
 * Checks the byte order of words in both directions against fixed pairs, then sends every 16-bit
 * value through a split and a join to show that nothing is lost.
 */
#include "bytes/bytes.h"

#include <gtest/gtest.h>

#include <cstdint>

using zam::bytes::byteToInt;
using zam::bytes::intToByte;

namespace {

struct Pairing {
    std::int16_t word;
    std::uint8_t first;
    std::uint8_t second;
};

class BytePairing : public ::testing::TestWithParam<Pairing> {};

TEST_P(BytePairing, JoinsAndSplitsLowByteFirst) {
    const Pairing p = GetParam();
    // The outputs start with values that no pair expects, so a function that leaves them untouched
    // fails.
    std::int16_t word = 0x5A5A;
    byteToInt(word, p.first, p.second);
    EXPECT_EQ(word, p.word);

    std::uint8_t first = 0xEE, second = 0xEE;
    intToByte(p.word, first, second);
    EXPECT_EQ(first, p.first);
    EXPECT_EQ(second, p.second);
}

// The unset marker -32767, the most negative word and the sign boundary are the
// values every record relies on.
INSTANTIATE_TEST_SUITE_P(Words, BytePairing,
                         ::testing::Values(Pairing{0, 0x00, 0x00}, Pairing{1, 0x01, 0x00},
                                           Pairing{0x1234, 0x34, 0x12}, Pairing{-1, 0xFF, 0xFF},
                                           Pairing{-32767, 0x01, 0x80},
                                           Pairing{-32768, 0x00, 0x80},
                                           Pairing{32767, 0xFF, 0x7F}, Pairing{255, 0xFF, 0x00},
                                           Pairing{256, 0x00, 0x01}));

TEST(BytePairingRoundTrip, EveryWordSurvivesSplitAndJoin) {
    // The counter is an int because a 16-bit one could not pass 32767 to end the loop.
    for (int v = -32768; v <= 32767; ++v) {
        std::uint8_t a = 0, b = 0;
        intToByte(static_cast<std::int16_t>(v), a, b);
        std::int16_t back = 0;
        byteToInt(back, a, b);
        // ASSERT stops at the first bad word instead of reporting up to 65536 of them.
        ASSERT_EQ(back, v);
    }
}

} // namespace
