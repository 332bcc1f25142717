// The tool's driver operations against the scripted register-block driver.
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fake_pellar.h"
#include "linkcheck/pellar_link.h"

namespace linkcheck {
namespace {

using testing::FakePellar;
using ::testing::ElementsAre;

// Gives each test its own scripted driver and a link that talks to it. The link's calls land in
// the fake, so driver.calls and driver.commandsSent show what the tool sent, and link.state shows
// what it made of the answers.
class PellarLinkTest : public ::testing::Test {
protected:
    // 9601 is the setting that turns rateMarker on; a test that wants plain 9600 overrides it
    // before opening.
    PellarLinkTest() : link(driver.fn()) { link.state.rateSetting = 9601; }

    // Calls of one function (low 16 bits of AX) the tool made.
    std::vector<TPellarRegs> callsOf(uint32_t ax) const
    {
        std::vector<TPellarRegs> out;
        for (const TPellarRegs& r : driver.calls)
            if (uint32_t(r.AX & 0xFFFF) == ax)
                out.push_back(r);
        return out;
    }

    // Declared before link, since link is built from driver.fn() and has to be destroyed first.
    FakePellar driver;
    PellarLink link;
};

TEST_F(PellarLinkTest, OpensAtNineSixHundredInPacketModeWithIdleAnswer)
{
    ASSERT_TRUE(link.OpenDriverPort(3));
    const LinkCheckState& s = link.state;
    EXPECT_EQ(s.driverVersion, 610);
    EXPECT_EQ(s.portIndex, 2);
    EXPECT_EQ(s.errorNumber, 0);
    EXPECT_TRUE(s.portOpen);
    EXPECT_TRUE(s.rateMarker);
    EXPECT_EQ(s.noPollTicks, 100);
    EXPECT_EQ(driver.openPorts(), std::set<int>{2});

    // 0xF3 has 7 in its top three bits, which the fake reads as 9600. DX is 2 because COM 3 is
    // port index 2.
    const auto init = callsOf(0x00F3);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].DX, 2);
    ASSERT_EQ(callsOf(0xFF10).size(), 1u);
    EXPECT_EQ(callsOf(0xFF10)[0].CX, 0xFFFF);
    ASSERT_EQ(callsOf(0xFF1A).size(), 1u);
    EXPECT_EQ(callsOf(0xFF1A)[0].CX, 0xFFFF);
    EXPECT_TRUE(link.ReadIdleAnswerFlag());

    // CX carries the selector in its high byte and a non-zero low byte to write, so 0x01FF with BX
    // 20 sets selector 1 to 20.
    std::vector<std::pair<intptr_t, intptr_t>> timing;
    for (const TPellarRegs& r : callsOf(0xFF17))
        timing.emplace_back(r.CX, r.BX);
    EXPECT_THAT(timing, ElementsAre(std::pair<intptr_t, intptr_t>{0x00FF, 100},
                                    std::pair<intptr_t, intptr_t>{0x01FF, 20},
                                    std::pair<intptr_t, intptr_t>{0x02FF, 2}));
}

// Plain 9600 goes out as 0xE3 instead of 0xF3. Both have 7 in the top three bits, so the fake sets
// the same rate. For the idle answer, a low byte of 0 in CX clears the flag.
TEST_F(PellarLinkTest, RateWithoutMarkerAndIdleAnswerOff)
{
    link.state.rateSetting = 9600;
    link.state.idleAnswer = false;
    ASSERT_TRUE(link.OpenDriverPort(1));
    EXPECT_FALSE(link.state.rateMarker);
    EXPECT_EQ(callsOf(0x00E3).size(), 1u);
    EXPECT_EQ(callsOf(0xFF1A)[0].CX, 0xFF00);
    EXPECT_FALSE(link.ReadIdleAnswerFlag());
}

// Both 0 and 16 fall back to index 0 rather than failing. Closing in each round makes the second
// open start afresh.
TEST_F(PellarLinkTest, ComNumberOutsideRangeOpensFirstPort)
{
    for (unsigned com : {0u, 16u}) {
        ASSERT_TRUE(link.OpenDriverPort(com));
        EXPECT_EQ(link.state.portIndex, 0);
        link.CloseDriverPort();
        EXPECT_FALSE(link.state.portOpen);
    }
    EXPECT_TRUE(driver.openPorts().empty());
}

// One row holds what the driver reports about itself, the error the open must end with (0 means it
// opens), and whether the tool gets as far as calling 0xFF00.
struct LevelCase {
    uint8_t level;
    uint16_t dx;
    uint16_t bannerVersion;
    uint16_t error;
    bool portTouched;
};

class DriverLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(DriverLevelTest, AcceptsOnlyAPacketDriver)
{
    FakePellar driver;
    driver.presenceCode = GetParam().level;
    driver.presenceDX = GetParam().dx;
    driver.bannerVersion = GetParam().bannerVersion;
    PellarLink link(driver.fn());
    const bool opened = link.OpenDriverPort(2);
    EXPECT_EQ(opened, GetParam().error == 0);
    EXPECT_EQ(link.state.errorNumber, GetParam().error);
    // COM 2 is index 1. The count in opens survives a close, so a missing entry proves that the
    // port was never opened at all.
    EXPECT_EQ(driver.opens.count(1) != 0, opened);
    bool touched = false;
    // 0xFF00 serves open and close alike, so a port can be touched without being opened, as in the
    // row with version 499.
    for (const TPellarRegs& r : driver.calls)
        touched |= (r.AX & 0xFFFF) == 0xFF00;
    EXPECT_EQ(touched, GetParam().portTouched);
}

// The rows pin the edges: version 500 passes and 499 gives 103; levels 0x24 and 0x4F give 103,
// while 0x25, 0x9A and 0x1F give 9.
INSTANTIATE_TEST_SUITE_P(
    Levels, DriverLevelTest,
    ::testing::Values(LevelCase{0x60, 0xFFFF, 610, 0, true}, LevelCase{0x50, 0xFFFF, 500, 0, true},
                      LevelCase{0x60, 0xFFFF, 499, 103, true},  // closed, not opened again
                      LevelCase{0x25, 0x1234, 610, 9, false},
                      LevelCase{0x24, 0x1234, 610, 103, false},
                      LevelCase{0x4F, 0xFFFF, 610, 103, false},
                      LevelCase{0x9A, 0xFFFF, 610, 9, false},
                      LevelCase{0x1F, 0xFFFF, 610, 9, false}));

TEST_F(PellarLinkTest, PokeOfCountZeroLoadsTwoWords)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    // Drops the calls made by opening, so that the counts below cover the poke alone.
    driver.calls.clear();
    link.state.commandWords[0] = 33;
    link.state.commandWords[1] = 0;
    ASSERT_TRUE(link.PokeCommand());
    const auto writes = callsOf(0xFF23);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].CX, 0);
    EXPECT_EQ(writes[0].BX, 33);
    EXPECT_EQ(writes[1].CX, 1);
    EXPECT_EQ(writes[1].BX, 0);
    EXPECT_EQ(callsOf(0xFF15).size(), 1u);
    EXPECT_THAT(driver.commandsSent, ElementsAre(std::vector<uint16_t>{33, 0}));
}

// The size check has to come before the first register call, or the driver would be left with part
// of a packet. The fake's own buffer has 2100 words, so the limit tested here is the tool's 256.
TEST_F(PellarLinkTest, PokePassingTheCommandArrayIsRefusedUncopied)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    driver.calls.clear();
    link.state.commandWords[0] = 1;
    link.state.commandWords[1] = 255;  // 257 words: one past the array
    EXPECT_FALSE(link.PokeCommand());
    EXPECT_EQ(link.state.errorNumber, errSendOverflow);
    EXPECT_TRUE(driver.calls.empty());

    link.state.errorNumber = 0;
    link.state.commandWords[1] = 254;  // exactly the array
    EXPECT_TRUE(link.PokeCommand());
    EXPECT_EQ(callsOf(0xFF23).size(), 256u);
}

// With both bits set, 0x04 wins over 0x08. The 0x08 case has to run first: the fake accepts that
// command in spite of the reported bit, and then answers a further send with 0x04 of its own until
// the response arrives.
TEST_F(PellarLinkTest, SendRefusalBits)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    const std::pair<uint16_t, uint16_t> cases[] = {{0x08, 3}, {0x04, 4}, {0x0C, 4}};
    for (const auto& [bits, error] : cases) {
        driver.sendRefusal = bits;
        link.state.errorNumber = 0;
        link.state.commandWords[1] = 0;
        EXPECT_FALSE(link.PokeCommand());
        EXPECT_EQ(link.state.errorNumber, error) << bits;
    }
}

TEST_F(PellarLinkTest, TransferReadsTheResponseWords)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    driver.identifyData = {620, 1, 2};
    link.state.commandWords[0] = 28;
    link.state.commandWords[1] = 0;
    // The fill value shows where copying stops: 2 + 3 words are written and the sixth is left
    // alone.
    link.state.responseWords.fill(0xEEEE);
    ASSERT_TRUE(link.TransferPacket());
    EXPECT_TRUE(link.CheckEcho());
    const auto& r = link.state.responseWords;
    EXPECT_THAT(std::vector<uint16_t>(r.begin(), r.begin() + 6), ElementsAre(28, 3, 620, 1, 2, 0xEEEE));
    EXPECT_EQ(link.state.errorNumber, 0);
}

// The fake announces 2000 data words. Reading has to stop with index 1024, and the number of
// 0xFF26 calls shows that nothing beyond it was asked for.
TEST_F(PellarLinkTest, ResponseCountPastTheArrayStopsAtItsEnd)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    driver.identifyData.assign(2000, 7);
    link.state.commandWords[0] = 28;
    ASSERT_TRUE(link.TransferPacket());
    EXPECT_EQ(callsOf(0xFF26).size(), 1u + 1025u);
    EXPECT_EQ(link.state.responseWords[1024], 7);
}

// Nothing takes the first response, so bit 0x02 is still set when the fake completes the second
// one, and it adds 0x10. That bit is what PeekResponse has to report.
TEST_F(PellarLinkTest, ResponseOverrunAfterTheWordsAreRead)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    link.state.commandWords[0] = 33;
    link.WaitReady();
    ASSERT_TRUE(link.PokeCommand());
    link.WaitReady();
    // A second response arrives before the first was taken.
    ASSERT_TRUE(link.PokeCommand());
    link.WaitReady();
    EXPECT_FALSE(link.PeekResponse());
    EXPECT_EQ(link.state.errorNumber, errReceiveOverrun);
}

struct EchoCase {
    uint16_t command;
    uint16_t response;
    bool echoes;
    uint16_t error;
};

class EchoTest : public ::testing::TestWithParam<EchoCase> {};

// A null driver function is enough, because CheckEcho must work from the two word arrays in the
// state without a driver call.
TEST_P(EchoTest, ComparesCodeWithoutBitFifteen)
{
    PellarLink link(nullptr);
    link.state.commandWords[0] = GetParam().command;
    link.state.responseWords[0] = GetParam().response;
    EXPECT_EQ(link.CheckEcho(), GetParam().echoes);
    EXPECT_EQ(link.state.errorNumber, GetParam().error);
}

// Bit 15 is ignored: 0x8021 & 0x7FFF is 0x21. 0xFFFA has error 5 to itself, and the other
// mismatches give 6.
INSTANTIATE_TEST_SUITE_P(Codes, EchoTest,
                         ::testing::Values(EchoCase{0x21, 0x21, true, 0}, EchoCase{0x21, 0x8021, true, 0},
                                           EchoCase{0x21, 0xFFFA, false, 5},
                                           EchoCase{0x21, 0xFFFB, false, 6},
                                           EchoCase{0x21, 0x0022, false, 6}));

// Entering packet mode leaves the port free to send, so the command is accepted although no poll
// follows. It then makes no progress, and the wait has to end on bit 0x40, which the fake sets
// after noPollTicks ticks.
TEST_F(PellarLinkTest, NoPollEndsTheReadyWait)
{
    driver.instrumentPolls = false;
    ASSERT_TRUE(link.OpenDriverPort(1));
    link.state.commandWords[0] = 33;
    link.WaitReady();
    ASSERT_TRUE(link.PokeCommand());
    link.WaitReady();
    EXPECT_EQ(link.state.errorNumber, errNoPoll);
    EXPECT_FALSE(link.CheckReady());
}

TEST_F(PellarLinkTest, StatusReadKeepsRegistersAndSecondWord)
{
    ASSERT_TRUE(link.OpenDriverPort(1));
    // The fake raises control bit 0x20 at the next 0xFF13 call. A rate search also holds back
    // polls, even with instrumentPolls true.
    driver.seeking = [](int) { return true; };
    link.ReadDriverStatus();
    EXPECT_EQ(link.state.statusRegs[0], link.state.counterRegs[2]);
    EXPECT_TRUE(link.state.statusWord2 & 0x20);
    EXPECT_FALSE(link.CheckReady());  // seeking the rate: never ready
    EXPECT_TRUE(link.state.seekingRate);
    EXPECT_EQ(StatusBitText(link.state), "Seeking Baudrate");
}

TEST(IdleAnswerFlagTest, UnchangedFunctionNumberReadsAsOff)
{
    // Static, because a lambda that becomes a plain function pointer cannot capture.
    static intptr_t answer;
    PellarLink link(+[](TPellarRegs* r) { r->AX = answer; });
    // Stands for a driver that hands AX back untouched. The value is non-zero, so a bare test for
    // non-zero would wrongly read it as on.
    answer = 0xFF1A;
    EXPECT_FALSE(link.ReadIdleAnswerFlag());
    answer = 1;
    EXPECT_TRUE(link.ReadIdleAnswerFlag());
    answer = 0;
    EXPECT_FALSE(link.ReadIdleAnswerFlag());
}

TEST(WaitPollCycleTest, LeavesTheStateRecordAlone)
{
    FakePellar driver;
    PellarLink link(driver.fn());
    ASSERT_TRUE(link.OpenDriverPort(1));
    const TPellarRegs before = link.state.regs;
    link.WaitPollCycle();
    EXPECT_EQ(std::memcmp(&before, &link.state.regs, sizeof before), 0);
    // The fake counts a cycle when the tick counter is written through 0xFF17, so opening and
    // waiting together restart it just once.
    EXPECT_EQ(driver.cycle, 1);
}

} // namespace
} // namespace linkcheck
