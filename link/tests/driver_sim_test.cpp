// The driver core against the instrument simulator over a pseudo-terminal,
// through the register calls, with short ticks so that timeouts come quickly.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include "driver_calls.h"
#include "pellar_def.h"
#include "pellar_regs.h"
#include "testing/sim_fixture.h"

using namespace pellar;
using korva::sim::Fault;
using korva::sim::Mode;
using pellar::testing::DriverCalls;

namespace {

constexpr int kTickMs = 10;
constexpr int kTimeoutTicks = 30;

const std::vector<uint16_t> kEcho{33, 3, 0x1111, 0x2222, 0xFFFF};

class DriverOnSim : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        korva::sim::Config c;
        // Not more often: an answer that a loaded machine holds up past two polls fails the
        // exchange, as the protocol has it, which the counts here would show.
        c.pollInterval = std::chrono::milliseconds(100);
        sim = &startSimulator(c);
        sim->setQuietTime(std::chrono::milliseconds(kTickMs * kTimeoutTicks * 2));
        ASSERT_TRUE(d.open());
        d.timing(4, kTickMs);
        ASSERT_EQ(d.mode(1), 1);
        d.timing(1, kTimeoutTicks);
        d.timing(2, kTimeoutTicks);
        d.timing(0, 200);
    }
    void TearDown() override {
        d.close();
        SimulatorTest::TearDown();
    }
    // Both sides in CRC mode on a quiet line. A checksum poll still on its way would switch the
    // port back, and a poll crossing the frame (sent without waiting for one) would spoil it: the
    // instrument goes quiet after the polls already due, and the driver takes the last of them.
    void enterCrcMode() {
        sim->setMode(Mode::Crc);
        ASSERT_TRUE(sim->waitForPolls(sim->pollsSent() + 2, std::chrono::seconds(10)));
        sim->setPollInterval(std::chrono::hours(1));
        ASSERT_TRUE(DriverCalls::waitFor([&] { return lineTaken(); })) << "a poll is still on its way";
        ASSERT_EQ(d.mode(2), 2);
    }
    // No poll is under way: the instrument's count holds, nothing waits unread at the port, and
    // the driver hunts for the first byte of a poll (1) or has the five bytes of a CRC poll (6).
    bool lineTaken() {
        const uint64_t polls = sim->pollsSent();
        int queued = 0;
        const int handle = static_cast<int>(d.call(0xFF00, 0).DX);
        if (::ioctl(handle, FIONREAD, &queued) != 0 || queued != 0) return false;
        const int state = static_cast<int>((d.call(0xFF13).DX >> 8) & 0xFF);
        return (state == 1 || state == 6) && sim->pollsSent() == polls;
    }

    korva::sim::Simulator* sim = nullptr;
    DriverCalls d{&DoCallPellar, 0};
};

TEST_F(DriverOnSim, CommandAndResponseInChecksumMode) {
    const uint16_t st = d.exchange(kEcho);
    EXPECT_EQ(st & (stReady | stResponseReady | stFailureBits), stReady | stResponseReady) << std::hex << st;
    EXPECT_EQ(d.collect(), kEcho);
    auto logged = sim->waitForCommand(33, std::chrono::seconds(1));
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->data, (std::vector<uint16_t>{0x1111, 0x2222, 0xFFFF}));
    EXPECT_EQ(logged->mode, Mode::Checksum);
    EXPECT_FALSE(d.status() & stResponseReady) << "collecting frees the response";
    EXPECT_EQ(d.failCount(), 0);
}

TEST_F(DriverOnSim, CommandAndResponseInCrcMode) {
    enterCrcMode();
    const uint16_t st = d.exchange(kEcho);
    EXPECT_EQ(st & (stResponseReady | stFailureBits), stResponseReady) << std::hex << st;
    EXPECT_EQ(d.collect(), kEcho);
    auto logged = sim->waitForCommand(33, std::chrono::seconds(1));
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->mode, Mode::Crc);
    EXPECT_EQ(d.mode(), 2);
}

TEST_F(DriverOnSim, SixthPollByteSwitchesCrcModeToChecksum) {
    ASSERT_EQ(d.mode(2), 2);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return d.mode() == 1; }));
    const uint16_t st = d.exchange(kEcho);
    EXPECT_EQ(st & (stResponseReady | stFailureBits), stResponseReady) << std::hex << st;
    EXPECT_EQ(sim->waitForCommand(33, std::chrono::seconds(1))->mode, Mode::Checksum);
}

TEST_F(DriverOnSim, SyncCommandAwaitsNoResponseAndItsAcknowledgeIsCounted) {
    // The acknowledge rides on the poll right after the sync. A poll that overtakes
    // a late sync (a loaded machine, 20 ms apart) takes the acknowledge away, as it
    // would on a real line; leave the driver time to answer each poll.
    sim->setPollInterval(std::chrono::milliseconds(250));
    ASSERT_TRUE(sim->waitForPolls(sim->pollsSent() + 1, std::chrono::seconds(2)));
    const uint16_t st = d.exchange({0x7FFF, 0});
    EXPECT_EQ(st & (stResponseReady | stFailureBits), 0) << std::hex << st;
    ASSERT_TRUE(sim->waitForCommand(0x7FFF, std::chrono::seconds(1)));
    ASSERT_TRUE(DriverCalls::waitFor([&] { return d.call(0xFF1A).DX >= 1; }));
    EXPECT_EQ(d.call(0xFF1A).CX, 1) << "one sync sent";
    EXPECT_EQ(d.exchange(kEcho) & stResponseReady, stResponseReady);
}

// One fault, then the frame goes out again and succeeds.
struct Recovered {
    const char* name;
    Fault fault;
    int failures;  // counted failures before the success
};
class RecoversFrom : public DriverOnSim, public ::testing::WithParamInterface<Recovered> {};

TEST_P(RecoversFrom, OneFaultThenSuccess) {
    sim->addFault(GetParam().fault);
    const uint16_t st = d.exchange(kEcho);
    EXPECT_EQ(st & (stReady | stResponseReady | stFailureBits), stReady | stResponseReady) << std::hex << st;
    EXPECT_EQ(d.collect(), kEcho);
    EXPECT_EQ(d.failCount(), GetParam().failures);
}
INSTANTIATE_TEST_SUITE_P(
    Faults, RecoversFrom,
    ::testing::Values(Recovered{"Nak", Fault::Nak, 1}, Recovered{"BadCheckWord", Fault::BadCheckWord, 1},
                      Recovered{"PollInPlace", Fault::PollInPlace, 0}, Recovered{"TwoPolls", Fault::TwoPolls, 1},
                      Recovered{"Truncated", Fault::Truncated, 1}, Recovered{"NoResponse", Fault::NoResponse, 1},
                      Recovered{"LostByte", Fault::LostByte, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The same fault every time: the command is abandoned with the fault's bits.
struct Abandoned {
    const char* name;
    Fault fault;
    int times;
    uint16_t bits;
};
class AbandonsAfter : public DriverOnSim, public ::testing::WithParamInterface<Abandoned> {};

TEST_P(AbandonsAfter, AllowedFailures) {
    sim->addFault(GetParam().fault, GetParam().times);
    if (GetParam().fault == Fault::TooLongCount) sim->setTooLongCount(2097);
    const uint16_t st = d.exchange(kEcho);
    const uint16_t expected = stAbandoned | stReady | stError | GetParam().bits;
    EXPECT_EQ(st & (expected | stResponseReady), expected) << std::hex << st;
    EXPECT_EQ(d.failCount(), GetParam().times);
    sim->clearFaults();
    EXPECT_EQ(d.exchange(kEcho) & (stResponseReady | stFailureBits), stResponseReady) << "the port carries on";
}
INSTANTIATE_TEST_SUITE_P(
    Faults, AbandonsAfter,
    ::testing::Values(Abandoned{"Nak", Fault::Nak, 10, stNak}, Abandoned{"BadCheckWord", Fault::BadCheckWord, 10, stCheckWord},
                      Abandoned{"TwoPolls", Fault::TwoPolls, 10, stPollTwice},
                      Abandoned{"TooLong", Fault::TooLongCount, 10, stRspTooLong},
                      Abandoned{"NoResponse", Fault::NoResponse, 11, stNoResponse},
                      Abandoned{"Truncated", Fault::Truncated, 11, stCharTimeout}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DriverOnSim, BadCheckWordInCrcModeIsRetried) {
    enterCrcMode();
    sim->addFault(Fault::BadCheckWord);
    const uint16_t st = d.exchange(kEcho);
    EXPECT_EQ(st & (stResponseReady | stFailureBits), stResponseReady) << std::hex << st;
    EXPECT_EQ(d.failCount(), 1);
    EXPECT_EQ(d.collect(), kEcho);
}

// Register calls whose answers do not depend on the line.
TEST_F(DriverOnSim, CollectingIntoTooLittleRoomLeavesTheResponseReady) {
    ASSERT_EQ(d.exchange(kEcho) & stResponseReady, stResponseReady);
    std::vector<uint16_t> small(3);
    auto r = d.call(0xFF12, 3, reinterpret_cast<intptr_t>(small.data()));
    EXPECT_EQ(r.AX & (stOverrun | stError | stResponseReady), stOverrun | stError | stResponseReady);
    EXPECT_EQ(d.collect(), kEcho);
}

TEST_F(DriverOnSim, WordWritesOutsideTheBufferChangeOnlyTheCheckWord) {
    d.call(0xFF23, 5000, 0x1234);
    EXPECT_EQ(DriverCalls::lo(d.call(0xFF25, 5000).DX), 0x1234);
    EXPECT_EQ(DriverCalls::lo(d.call(0xFF25, -1).DX), 0x1234);
    d.call(0xFF23, 2, 0xBEEF);
    EXPECT_EQ(DriverCalls::lo(d.call(0xFF25, 2).DX), static_cast<int16_t>(0xBEEF)) << "sign-extended";
}

TEST_F(DriverOnSim, BufferSizeAndTimingRules) {
    EXPECT_EQ(d.call(0xFF18, 0x0001, 100).AX, 2100) << "below 256 words";
    EXPECT_EQ(d.call(0xFF18, 0x0101, 12000).AX, 2100) << "above 9999 words";
    EXPECT_EQ(d.call(0xFF18, 0x0101, 4000).AX, 4000);
    EXPECT_NE(d.call(0xFF18, 0x0100).DI, 0);
    d.timing(4, 55);
    auto t = d.call(0xFF17, 0x0001, 90);
    EXPECT_EQ(t.AX, 90);
    EXPECT_EQ(t.BX, 90 * 55);
    EXPECT_EQ(d.call(0xFF17, 0x0401, 300).AX, 255) << "tick clamped to 255 ms";
    EXPECT_EQ(d.call(0xFF17, 0x0201, -5).AX, 0) << "a negative value counts as 0";
    EXPECT_EQ(d.call(0xFF17, 0x0900).AX, 0xFF17) << "an unknown selector changes nothing";
}

TEST_F(DriverOnSim, IllegalCommandIsAResponseNotAFailure) {
    const uint16_t st = d.exchange({0x0777, 0});
    EXPECT_EQ(st & (stResponseReady | stFailureBits), stResponseReady);
    EXPECT_EQ(d.collect()[0], vipp::kIllegalCode);
    EXPECT_EQ(d.failCount(), 0);
}

TEST_F(DriverOnSim, NoiseBeforeAPollCountsBadBytesAndTheExchangeSucceeds) {
    // A bad byte discards what waits in the receive queue: the bytes queued behind it go
    // uncounted, and the rest of a poll cut that way counts as bad bytes of its own. So each
    // noise byte goes out before a poll of its own and counts at least once.
    for (const uint8_t noise : {0x13, 0x37, 0x42}) {
        const int before = d.badBytes();
        sim->injectNoise({noise});
        ASSERT_TRUE(DriverCalls::waitFor([&] { return d.badBytes() > before; })) << int(noise);
    }
    EXPECT_EQ(d.exchange(kEcho) & (stResponseReady | stFailureBits), stResponseReady);
}

TEST_F(DriverOnSim, SilenceSetsNoPollAfterTheTimeout) {
    d.timing(0, 20);
    sim->setSilent(true);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return d.status() & stNoPoll; }));
    sim->setSilent(false);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return !(d.status() & stNoPoll); })) << "a poll clears it";
}

TEST_F(DriverOnSim, BaudMismatchMarksTheLinkBadAndBaudStepsFindTheRate) {
    sim->setBaud(38400);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return d.call(0xFF1D).AX == 1; }));
    int steps = 0;
    ASSERT_TRUE(DriverCalls::waitFor([&] {
        auto r = d.call(0xFF1B);
        if (r.AX == 3) ++steps;
        return r.AX == 0;
    }));
    EXPECT_GE(steps, 2) << "9600 -> 19200 -> 38400";
    EXPECT_EQ(d.call(0xFF13).SI, 38400);
    EXPECT_EQ(sim->lineBaud(), 38400);
    EXPECT_EQ(d.exchange(kEcho) & (stResponseReady | stFailureBits), stResponseReady);
}

TEST_F(DriverOnSim, DeviceGoneMidExchangeReportsALineErrorAndThePortOpensAgain) {
    d.timing(0, 20);
    sim->addFault(Fault::NoResponse);
    d.call(0xFF16);
    d.load(kEcho);
    ASSERT_TRUE(sim->waitForCommand(33, std::chrono::seconds(5)));
    sim->hangUp();
    // The response times out; with no poll to answer the command waits, and
    // the failed reads show as a line error, then as no poll.
    ASSERT_TRUE(DriverCalls::waitFor([&] { return (d.status() & (stLineError | stNoPoll)) == (stLineError | stNoPoll); }));
    EXPECT_LT(d.call(0xFF2F).BX, 20000) << "failed reads do not spin";
    EXPECT_EQ(d.failCount(), 1);
    EXPECT_FALSE(d.status() & stReady);
    EXPECT_TRUE(d.call(0xFF13).DX & leIo);
    d.close();
    EXPECT_EQ(d.call(0xFFFC).CX, 0) << "the driver object is released";
    EXPECT_FALSE(d.open()) << "the device is gone";
    d.close();
    sim = &startSimulator({});
    ASSERT_TRUE(d.open());
    ASSERT_EQ(d.mode(1), 1);
    EXPECT_EQ(d.exchange(kEcho) & (stResponseReady | stFailureBits), stResponseReady);
}

TEST_F(DriverOnSim, ReleasingThePortEndsBothThreads) {
    auto diag = d.call(0xFF1E);
    EXPECT_EQ((diag.DX >> 8) & 0xFF, 2);
    EXPECT_EQ(diag.DX & 0xFF, 2);
    EXPECT_EQ(diag.AX, 9) << "open stage";
    d.close();
    EXPECT_EQ(d.call(0xFFFC).CX, 0);
    EXPECT_EQ(d.call(0xFFFF).BX, 0);
    ASSERT_TRUE(d.open());
}

}  // namespace
