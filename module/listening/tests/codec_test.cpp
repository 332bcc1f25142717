// The panel's state from and into the register block, as pure functions.
#include "listening/vorp_register_codec.h"

#include "runtime/error.h"

#include <gtest/gtest.h>

namespace {

namespace listening = zam::listening;
using listening::VORPPanelState;
using Block = zam::link::VORPRegisterBlock;

// Builds a full block of 26 registers, zero except those named. Indexes are not checked and must
// stay below 26.
Block blockWith(std::initializer_list<std::pair<size_t, int>> words) {
    Block b(26, 0);
    for (auto [i, v] : words) b[i] = static_cast<int16_t>(v);
    return b;
}

TEST(Decode, AFailedReadsFill) {
    VORPPanelState before;
    before.dBIncrement = 2;
    before.testOption = 6;
    // -32768 in every register is what a failed read leaves. Levels, routing and switches fall
    // back to defaults, while the frequency keeps the mark, which encoding later recognises.
    const VORPPanelState s = listening::decodeVORPRegisters(Block(26, -32768), before);
    EXPECT_EQ(s.level, (std::array<int16_t, 2>{0, 0}));
    // Register 15 holds no usable increment here, so the earlier value stays.
    EXPECT_EQ(s.dBIncrement, 2);
    EXPECT_EQ(s.frequency, -32768);
    EXPECT_EQ(s.channelFrequency, (std::array<int16_t, 2>{-32768, -32768}));
    EXPECT_EQ(s.inputSource, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(s.outputDestination, (std::array<int32_t, 2>{1, 1}));
    // Volumes have no such fallback: the register is divided by 100 and 70 is added, so -327.68 +
    // 70 = -257.68 rounds to -258.
    EXPECT_EQ(s.stereoMonitorVolume, -258);
    EXPECT_EQ(s.talkforwardVolume, -258);
    EXPECT_EQ(s.talkbackVolume, -258);
    for (int16_t sw : {s.outputReverse, s.interlock, s.pulsed, s.talkForward, s.warble, s.boost, s.tracking})
        EXPECT_EQ(sw, 0);
    EXPECT_EQ(s.testType, 0);
    EXPECT_EQ(s.unaided, 1);
    EXPECT_EQ(s.testOption, 6);       // not in the block
}

TEST(Decode, FieldsByRegister) {
    struct Case {
        const char* name;
        Block block;
        std::function<void(const VORPPanelState&)> check;
    };
    // Registers 2 to 5 belong to index 1 of the panel's arrays and 8 to 11 to index 0, so the
    // expected pairs look swapped. Halves round to even: 2550 gives 26 but 2450 gives 24, and
    // increments 250 and 350 give 2 and 4. A switch that is on reads as -1.
    const Case cases[] = {
        {"levels halve to even", blockWith({{3, 2550}, {9, -150}}),
         [](auto& s) { EXPECT_EQ(s.level, (std::array<int16_t, 2>{-2, 26})); }},
        {"2450 and 149", blockWith({{3, 2450}, {9, 149}}),
         [](auto& s) { EXPECT_EQ(s.level, (std::array<int16_t, 2>{1, 24})); }},
        {"volumes", blockWith({{16, 1000}, {17, -2000}, {18, 2000}}),
         [](auto& s) {
             // Same scale as above: 1000 / 100 + 70 = 80, and likewise -2000 gives 50 and 2000
             // gives 90.
             EXPECT_EQ(s.stereoMonitorVolume, 80);
             EXPECT_EQ(s.talkforwardVolume, 50);
             EXPECT_EQ(s.talkbackVolume, 90);
         }},
        {"routing valid", blockWith({{4, 3}, {5, 7}, {10, 7}, {11, 4}}),
         [](auto& s) {
             // The valid sets differ: 7 is accepted as an input source but not as a destination,
             // and 3 is not an input source. Rejected inputs become 0 and rejected destinations 1.
             EXPECT_EQ(s.inputSource[1], 0);
             EXPECT_EQ(s.outputDestination[1], 1);
             EXPECT_EQ(s.inputSource[0], 7);
             EXPECT_EQ(s.outputDestination[0], 4);
         }},
        {"destination 0", blockWith({{5, 0}}), [](auto& s) { EXPECT_EQ(s.outputDestination[1], 1); }},
        {"reverse needs the low bit", blockWith({{0, 0x1000}}), [](auto& s) { EXPECT_EQ(s.outputReverse, 0); }},
        {"pulsed from either byte", blockWith({{0, 0x0200}}), [](auto& s) { EXPECT_EQ(s.pulsed, -1); }},
        {"talk forward", blockWith({{0, 0x0800}}), [](auto& s) { EXPECT_EQ(s.talkForward, -1); }},
        {"boost from r1", blockWith({{1, 0x0800}}), [](auto& s) { EXPECT_EQ(s.boost, -1); }},
        {"increment 250", blockWith({{15, 250}}), [](auto& s) { EXPECT_EQ(s.dBIncrement, 2); }},
        {"increment 350", blockWith({{15, 350}}), [](auto& s) { EXPECT_EQ(s.dBIncrement, 4); }},
        {"test type and aided", blockWith({{25, 0x0103}}),
         [](auto& s) {
             // The low byte, 3, is the test type; the 0x0100 bit marks the aided case and so
             // clears unaided.
             EXPECT_EQ(s.testType, 3);
             EXPECT_EQ(s.unaided, 0);
         }},
        {"test type out of range", blockWith({{25, 0x0007}}),
         [](auto& s) {
             EXPECT_EQ(s.testType, 0);
             EXPECT_EQ(s.unaided, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from a fresh state, so nothing decoded earlier can carry over.
        c.check(listening::decodeVORPRegisters(c.block, VORPPanelState{}));
    }
}

TEST(Decode, AShortBlockFaultsAfterWhatItDecoded) {
    VORPPanelState s;
    Block shortBlock(3, 0);
    shortBlock[2] = 2000;
    // This form writes straight into the caller's state, so when register 3 turns out to be
    // missing, the frequency from register 2 has already been changed and the level still has its
    // default.
    EXPECT_ANY_THROW(listening::decodeVORPRegistersInto(shortBlock, s));
    EXPECT_EQ(s.frequency, 2000);
    EXPECT_EQ(s.level[1], 20); // not reached
}

TEST(Encode, ApplyWritesThePanelIntoTheBlockRead) {
    VORPPanelState s;
    s.pulsed = -1;
    s.stereoMonitorVolume = 80;
    s.talkbackVolume = 95;
    s.outputDestination = {7, 2};
    s.inputSource = {5, 9};
    s.level = {-10, 42};
    // The block read is the base for the one written. Registers 7 and 25 are not the panel's to
    // change and must come out as they went in.
    Block read = blockWith({{0, 0x0101}, {18, 1234}, {7, 77}, {25, 0x0103}});
    const auto e = listening::encodeVORPApply(s, read);
    // Both bytes carry the same switches: 0x80 plus 0x02 for pulsed. The 0x01 read in each byte is
    // dropped.
    EXPECT_EQ(uint16_t(e.block[0]), 0x8282);
    EXPECT_EQ(e.block[2], 1000);
    EXPECT_EQ(e.block[8], 1000);
    EXPECT_EQ(e.block[3], 4200);
    EXPECT_EQ(e.block[9], -1000);
    EXPECT_EQ(e.block[16], 1000);
    EXPECT_EQ(e.block[17], -2000); // 50
    EXPECT_EQ(e.block[18], 1234);  // 95 is off the scale: as read
    EXPECT_EQ(e.block[11], 1);
    EXPECT_EQ(e.block[5], 2);
    EXPECT_EQ(e.block[4], 0);
    EXPECT_EQ(e.block[10], 5);
    // Unusable routing, destination 7 and source 9, is replaced by 1 and 0 both in the registers
    // and in the result, so the caller can see what was really written.
    EXPECT_EQ(e.outputDestination, (std::array<int32_t, 2>{1, 2}));
    EXPECT_EQ(e.inputSource, (std::array<int32_t, 2>{5, 0}));
    EXPECT_EQ(e.block[7], 77);
    EXPECT_EQ(e.block[25], 0x0103);

    s.outputReverse = -1;
    s.pulsed = 0;
    s.warble = -1;
    // Per byte, 0x22 loses 0x02 because pulsed is now off, keeps 0x20 as read, and gains 0x10,
    // 0x04 and 0x80, which makes 0xB4.
    EXPECT_EQ(uint16_t(listening::encodeVORPApply(s, blockWith({{0, 0x2222}})).block[0]), 0xB4B4);
}

TEST(Encode, ApplyKeepsAFrequencyTheAudiometerNeverHadAndRefusesAnOverflow) {
    VORPPanelState s;
    // Writing this mark would send a nonsense frequency, so both frequency registers keep what was
    // read.
    s.frequency = -32768; // decoded from a failed read
    const auto e = listening::encodeVORPApply(s, blockWith({{2, 500}, {8, 750}}));
    EXPECT_EQ(e.block[2], 500);
    EXPECT_EQ(e.block[8], 750);
    s.frequency = 1000;
    // 328 becomes 32800, just past 32767. The frequency was made valid first, so the level alone
    // causes the overflow.
    s.level[1] = 328;
    try {
        listening::encodeVORPApply(s, Block(26, 0));
        ADD_FAILURE() << "no overflow";
    } catch (...) {
        EXPECT_EQ(zam::runtime::currentError().number, zam::runtime::err::Overflow);
    }
}

TEST(Encode, ToneWritesOneChannelOnTheFourteenRegisters) {
    VORPPanelState s;
    s.testOption = 9;
    s.outputDestination = {0, 3};
    Block read(14, 0);
    read[0] = 0x0100;
    read[12] = 5;
    // The last argument picks the channel: 7 writes registers 2 and 3, and 0 in the later call
    // writes 8 and 9. Levels keep their fraction, so 42.5 gives 4250 and 10.25 gives 1025.
    const auto e = listening::encodeVORPTone(s, read, 1000, 42.5f, 7);
    EXPECT_EQ(e.block.size(), 14u);
    EXPECT_EQ(uint16_t(e.block[0]), 0x8181);
    EXPECT_EQ(e.block[2], 1000);
    EXPECT_EQ(e.block[3], 4250);
    EXPECT_EQ(e.block[6], 0);
    EXPECT_EQ(e.block[12], 0);
    // The test option and the unusable destination 0 are corrected in the result, as the state
    // passed in is not what changes.
    EXPECT_EQ(e.testOption, 0);
    EXPECT_EQ(e.outputDestination, (std::array<int32_t, 2>{1, 3}));
    const auto r = listening::encodeVORPTone(s, Block(14, 0), 2000, 10.25f, 0);
    EXPECT_EQ(uint16_t(r.block[0]), 0x8180);
    EXPECT_EQ(r.block[8], 2000);
    EXPECT_EQ(r.block[9], 1025);
    EXPECT_ANY_THROW(listening::encodeVORPTone(s, Block(14, 0), 40000, 0, 1));
}

TEST(CurveTypes, FollowTheDestinations) {
    struct Case {
        int32_t destination, testType, unaided;
        int16_t type;
    };
    // The destination mostly decides the type, but the test type and unaided also take part, so
    // each row sets all three.
    const Case cases[] = {{2, 0, 1, 2}, {1, 1, 1, 1}, {5, 0, 1, 0}, {3, 0, 1, 4}, {6, 0, 0, 3}, {4, 0, 1, 5}};
    for (const auto& c : cases) {
        VORPPanelState s;
        s.outputDestination = {c.destination, 1};
        s.testType = c.testType;
        s.unaided = c.unaided;
        EXPECT_EQ(listening::vorpCurveTypes(s)[0], c.type) << c.destination;
    }
    struct Adjust {
        int32_t destination;
        int16_t current, adjusted;
    };
    // A current type that suits the destination is kept, and otherwise replaced. Destination 3
    // keeps 3 although the table above gives it 4, while destination 5 can't keep 4 and goes to 0.
    const Adjust adjusts[] = {{1, 1, 1}, {5, 4, 0}, {3, 3, 3}, {6, 0, 4}, {2, 5, 2}, {4, 3, 3}};
    for (const auto& a : adjusts) {
        VORPPanelState s;
        s.outputDestination = {a.destination, a.destination};
        const auto t = listening::vorpAdjustedCurveTypes(s, {a.current, a.current});
        EXPECT_EQ(t, (std::array<int16_t, 2>{a.adjusted, a.adjusted})) << a.destination;
    }
}

} // namespace
