// libPellar32.so loaded with dlopen, driven through the register block as the
// link-check tool drives it, against the simulator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver_calls.h"
#include "driver_library.h"
#include "testing/sim_fixture.h"

using korva::sim::Mode;
using pellar::testing::DriverCalls;
using pellar::testing::DriverLibrary;

namespace {

// Every test gets its own load of the library and drives port 0 through d. Tests that need an
// instrument call sim() first; the others look at what the library answers on its own.
class Pellar32 : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ASSERT_TRUE(lib.loaded());
        ASSERT_NE(callPellar, nullptr);
    }
    // The port is closed before the base fixture's teardown runs, so a test that stops at a failed
    // assertion doesn't leave it open.
    void TearDown() override {
        d.close();
        SimulatorTest::TearDown();
    }
    // The short default interval makes polls plentiful. A test that needs a quiet line passes an
    // hour, so that after the first poll no other comes while it runs.
    korva::sim::Simulator& sim(std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
        korva::sim::Config c;
        c.pollInterval = interval;
        return startSimulator(c);
    }
    // Results come back in registers wider than the 16-bit values they carry, and some keep their
    // upper bits. The cut makes -1 compare as 0xFFFF.
    static uint16_t lo16(intptr_t v) { return static_cast<uint16_t>(v); }

    // The link-check tool's opening sequence; returns the ready bit of its last status read.
    bool toolOpen(bool idleAnswer) {
        auto q = d.call(0xFFFF);
        EXPECT_EQ(q.AX & 0xFF, 0x60) << "driver level 6.0";
        EXPECT_EQ(lo16(q.DX), 0xFFFF);
        d.call(0xFF00, 0xFF00);
        uint8_t banner[256] = {};
        auto v = d.call(0xFFFE, 0, 0, reinterpret_cast<intptr_t>(banner), 1);
        EXPECT_EQ(lo16(v.BX), 610);
        d.call(0xFF00, 0xFFFF);
        d.call(0xF3);
        EXPECT_EQ(d.call(0xFF10, 0xFFFF).AX & 0xFF, 1);
        d.call(0xFF1A, idleAnswer ? 0xFFFF : 0xFF00);
        // The high byte of CX picks the timing item and a low byte of 0xFF sets it from DX; the
        // answer is the value now in force. A low byte of 0 only reads, as the tests do with
        // 0x0300 for the tick counter.
        EXPECT_EQ(d.call(0xFF17, 0x00FF, 100).AX, 100);
        EXPECT_EQ(d.call(0xFF17, 0x01FF, 20).AX, 20);
        EXPECT_EQ(d.call(0xFF17, 0x02FF, 2).AX, 2);
        d.call(0xFF17, 0x01FF, 40);  // the tool's 2 ticks leave no room for a paced test line
        d.call(0xFF17, 0x02FF, 40);
        return d.call(0xFF13).AX & 0x01;
    }
    // The tool's exchange: words in one by one, send, wait, words out one by one.
    std::vector<uint16_t> toolTransfer(const std::vector<uint16_t>& cmd, uint16_t& statusAfterSend) {
        // Bit 0 of the status is the ready bit. It is awaited twice: here before the words go in,
        // and again after the send, when it means that the response can be read.
        EXPECT_TRUE(DriverCalls::waitFor([&] { return d.call(0xFF13).AX & 0x01; }));
        d.call(0xFF16);
        for (int i = 0; i < static_cast<int>(cmd.size()); ++i) d.call(0xFF23, i, cmd[i]);
        statusAfterSend = lo16(d.call(0xFF15).AX);
        EXPECT_TRUE(DriverCalls::waitFor([&] { return d.call(0xFF13).AX & 0x01; }));
        // Reading word 0 also returns the number of data words in CX. The code and count words
        // come before the data, so a response of 33, 2, 7, 8 gives n = 2 and four reads.
        const int n = lo16(d.call(0xFF26, 0).CX);
        std::vector<uint16_t> rsp;
        // The second bound ends the loop at 1025 words, however large a count comes back.
        for (int i = 0; i < n + 2 && i < 1025; ++i) rsp.push_back(lo16(d.call(0xFF26, i).DX));
        return rsp;
    }

    // The order of these three members matters: the entry point is looked up in the loaded
    // library, and d is built on that entry point.
    DriverLibrary lib{PELLAR32_LIBRARY};
    CallPellarFn callPellar = lib.fn<CallPellarFn>("CallPellar");
    DriverCalls d{callPellar, 0};
};

TEST_F(Pellar32, PresenceAndBannerWithoutADriverObject) {
    auto q = d.call(0xFFFF);
    EXPECT_EQ(q.AX, 96);
    EXPECT_EQ(q.BX, 0);
    EXPECT_EQ(q.CX, 0);
    EXPECT_EQ(q.SI, 0);
    // DI carries the address of the text itself, which is read here as exactly 36 characters,
    // without counting on a terminator.
    ASSERT_NE(q.DI, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(q.DI), 36), "PELLAR V6.10 driver as of 04/25/2011");
    uint8_t banner[256] = {};
    auto v = d.call(0xFFFE, 0, 0, reinterpret_cast<intptr_t>(banner), 1);
    EXPECT_EQ(v.AX, 96);
    EXPECT_EQ(v.CX, banner[0]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(banner + 1), 38), "PELLAR V6.10 driver as of 04/25/2011\r\n");
    // With a last argument of 1 the call takes the buffer's address; with 2 it takes the address
    // of a pointer to the buffer. The buffer is zeroed in between, so the 'P' can only come from
    // the second call.
    uint8_t* indirect = banner;
    std::memset(banner, 0, sizeof banner);
    d.call(0xFFFE, 0, 0, reinterpret_cast<intptr_t>(&indirect), 2);
    EXPECT_EQ(banner[1], 'P');
    // The same banner can be read one byte at a time by index: index 0 gives the length byte,
    // index 1 the first character.
    EXPECT_EQ(d.call(0xFFFD, 0).AX, banner[0]);
    EXPECT_EQ(d.call(0xFFFD, 1).AX, 'P');
    EXPECT_EQ(d.call(0xFFFC).BX, 610);
    EXPECT_EQ(d.call(0xFFFC).CX, 0) << "no object was created";
}

TEST_F(Pellar32, AnUnlistedFunctionAnswersLikeThePresenceQueryOnceThereIsAnObject) {
    d.call(0x0300);  // the serial status creates the port's object
    EXPECT_EQ(d.call(0xFFFC).CX, 1);
    // Without an object the same call answers -1, as the "Unlisted" row below shows.
    EXPECT_EQ(d.call(0xFF30).AX, 96) << "an unlisted function answers like 0xFFFF";
}

// Extended functions on a port without a driver object: answered without making one.
struct NoObjectRow {
    const char* name;
    int32_t ax, cx;
    intptr_t expectedAX;
};
class Pellar32WithoutObject : public Pellar32, public ::testing::WithParamInterface<NoObjectRow> {};

TEST_P(Pellar32WithoutObject, AnswersAndCreatesNothing) {
    EXPECT_EQ(d.call(GetParam().ax, GetParam().cx).AX, GetParam().expectedAX);
    // For the row whose close does make an object, this also proves that the object is gone again
    // when the call returns.
    EXPECT_EQ(d.call(0xFFFC).CX, 0) << "no driver object";
}
INSTANTIATE_TEST_SUITE_P(
    Rows, Pellar32WithoutObject,
    ::testing::Values(NoObjectRow{"Query", 0xFF00, 0x0000, 0}, NoObjectRow{"Release", 0xFF0F, 0x0001, 0},
                      NoObjectRow{"State", 0xFF0F, 0x0000, 0}, NoObjectRow{"Status", 0xFF13, 0, -1},
                      NoObjectRow{"PortMode", 0xFF10, 0xFF01, -1}, NoObjectRow{"Refused08", 0xFF08, 0, -1},
                      NoObjectRow{"Refused0E", 0xFF0E, 0, -1}, NoObjectRow{"Refused05", 0xFF05, 0, -1},
                      NoObjectRow{"Refused0A", 0xFF0A, 0, -1}, NoObjectRow{"RefusedAH4", 0x0400, 0, -1},
                      NoObjectRow{"RefusedAHFE", 0xFE00, 0, -1}, NoObjectRow{"Unlisted", 0xFF30, 0, -1},
                      NoObjectRow{"CloseWithoutObject", 0xFF00, 0xFF00, 0},
                      // A close with another CL-0 selector goes on: the object is made, closed, released.
                      NoObjectRow{"CloseOtherSelector", 0xFF00, 0x0100, 0xFF00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pellar32, ByteResultsKeepTheRestOfTheirRegister) {
    d.call(0x0300);  // makes the object; the port is not open
    // The registers are preloaded with marker bits, so that a result written too wide wipes a
    // marker. AX and BX are replaced whole here, while CX and DX must keep their upper halves.
    TPellarRegs r{0x7A0300, 0x1111, 0x5A5A5A5A, 0x3C0000, 0, 0};
    callPellar(&r);
    EXPECT_EQ(r.AX, -1) << "not running";
    EXPECT_EQ(r.BX, 0) << "handle";
    EXPECT_EQ(r.CX >> 16, 0x5A5A) << "CH and CL only";
    EXPECT_EQ(r.DX, 0x3C0000) << "DL and DH only: both thread states 0";
    TPellarRegs q{0x12FF00, 0, 0, 0x3C0000, 0, 0};
    callPellar(&q);
    EXPECT_EQ(q.AX, 0x12FF00) << "AL = 0: not running; AH and the high half stay";
    EXPECT_EQ(q.DX, 0) << "DX = the handle";
    TPellarRegs st{0xFF13, 0, 0, 0x3C0000, 0, 0};
    callPellar(&st);
    EXPECT_EQ(st.DX & ~0xFFFF, 0x3C0000) << "DL and DH only";
}

TEST_F(Pellar32, ToolOpenSequenceAndWhatItReads) {
    sim();
    EXPECT_TRUE(toolOpen(true));
    auto st = d.call(0xFF13);
    EXPECT_EQ(st.SI, 9600);
    EXPECT_EQ(d.call(0x0300).AX, 0x6000) << "serial status after opening";
    // SI is the divisor of 115200: 115200 / 9600 = 12. At 230400 the quotient would drop below
    // one, and the answer expected further down is 1.
    EXPECT_EQ(d.call(0xFFFF).SI, 12);
    EXPECT_NE(d.call(0xFF1A).AX, 0) << "idle answer on";
    // The tick counter takes a value and the timer thread counts on from it.
    EXPECT_EQ(d.call(0xFF17, 0x03FF, 1000).AX, 1000);
    // Set to 1000, the counter must pass that value without another call to set it.
    EXPECT_TRUE(DriverCalls::waitFor([&] { return d.call(0xFF17, 0x0300).AX > 1000; }));
    auto diag = d.call(0xFFFC);
    EXPECT_EQ(diag.CX, 4) << "running in checksum mode";
    d.call(0xA3);  // AH 0 at 230400
    EXPECT_EQ(d.call(0xFFFF).SI, 1);
}

TEST_F(Pellar32, IdlePacketAnswersAPollWithNothingPending) {
    auto& s = sim();
    ASSERT_TRUE(toolOpen(true));
    auto idle = s.waitForCommand(0x7FFF, std::chrono::seconds(5));
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->data.empty());
    EXPECT_GE(d.call(0xFF1A).BX, 1) << "idle packets counted";
    uint16_t st = 0;
    const std::vector<uint16_t> cmd{33, 2, 7, 8};
    // The instrument echoes command 33, so the response equals the command word for word. The
    // exchange shows that idle packets don't get in the way of a real command.
    EXPECT_EQ(toolTransfer(cmd, st), cmd);
    EXPECT_EQ(st & 0x0C, 0);
}

TEST_F(Pellar32, NoIdlePacketWhenTurnedOff) {
    auto& s = sim();
    ASSERT_TRUE(toolOpen(false));
    // Five more polls give the driver five chances to answer with an idle packet. Only after them
    // does a look without waiting prove anything.
    ASSERT_TRUE(s.waitForPolls(s.pollsSent() + 5, std::chrono::seconds(5)));
    EXPECT_FALSE(s.waitForCommand(0x7FFF, std::chrono::milliseconds(0)));
    EXPECT_EQ(d.call(0xFF1A).AX, 0);
}

TEST_F(Pellar32, ModeTwoSendsWithoutAPollWithTheSumCheckWord) {
    auto& s = sim(std::chrono::hours(1));
    ASSERT_TRUE(s.waitForPolls(1, std::chrono::seconds(10))) << "a quiet line is polled once at the start";
    toolOpen(false);
    // From checksum mode the switch keeps the hunt for a poll; from raw mode it starts afresh.
    d.call(0xFF10, 0xFF00);
    EXPECT_EQ(d.call(0xFF10, 0xFF02).AX & 0xFF, 2);
    // The poll count is taken before the transfer and compared after it, which shows that the
    // command did not wait for a poll.
    const uint64_t polls = s.pollsSent();
    uint16_t st = 0;
    const std::vector<uint16_t> cmd{33, 1, 0x4242};
    EXPECT_EQ(toolTransfer(cmd, st), cmd);
    auto got = s.waitForCommand(33, std::chrono::seconds(1));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mode, Mode::Checksum);
    EXPECT_EQ(s.pollsSent(), polls) << "no poll was needed";
    EXPECT_EQ(d.call(0xFF10, 0xFF03).AX & 0xFF, 2) << "from mode 2 only CL 1 leads back";
    EXPECT_EQ(d.call(0xFF10, 0xFF01).AX & 0xFF, 1);
}

TEST_F(Pellar32, IdlePacketsInModeTwoGoOutAtMostOncePerTick) {
    auto& s = sim(std::chrono::hours(1));
    toolOpen(true);
    d.call(0xFF10, 0xFF00);
    d.call(0xFF10, 0xFF02);
    d.call(0xFF1A, 0xFFFF);  // packet mode starts with idle answers off
    d.call(0xFF17, 0x03FF, 0);  // tick counter from 0
    const auto idleBefore = d.call(0xFF1A).BX;
    // Idle packets are counted from after the tick reset, and read before the ticks. Both orders
    // can only make the packet count smaller against the ticks, so the bound holds even if the
    // thread is delayed. The extra one is for a packet in the starting tick: 3 ticks allow 4
    // packets.
    ASSERT_TRUE(s.waitForCommands(3, std::chrono::seconds(5)));
    const auto idle = d.call(0xFF1A).BX - idleBefore;
    const auto ticks = d.call(0xFF17, 0x0300).AX;
    EXPECT_LE(idle, ticks + 1);
}

TEST_F(Pellar32, ToolRateSeekFindsTheInstrumentsRate) {
    korva::sim::Config c;
    c.pollInterval = std::chrono::milliseconds(20);
    c.baud = 38400;
    startSimulator(c);
    toolOpen(false);
    // The tool's opening leaves the port at 9600 while the instrument runs at 38400, so the driver
    // must start seeking. Bit 0x20 of CX shows it.
    ASSERT_TRUE(DriverCalls::waitFor([&] { return d.call(0xFF13).CX & 0x20; })) << "seeking the rate";
    // The tool's rate-seek wait: a step call, then a tick, until the seeking bit clears.
    ASSERT_TRUE(DriverCalls::waitFor([&] {
        auto step = d.call(0xFF1B);
        EXPECT_EQ(step.AX == 3, step.BX != 0) << "a step names its rate";
        if (!(step.CX & 0x20)) return true;
        // The next step waits until the counter differs from the value just read, so there is at
        // most one step call per tick.
        const auto tick = d.call(0xFF17, 0x0300).AX;
        DriverCalls::waitFor([&] { return d.call(0xFF17, 0x0300).AX != tick; });
        return false;
    }));
    EXPECT_EQ(d.call(0xFF13).SI, 38400);
    uint16_t st = 0;
    const std::vector<uint16_t> cmd{33, 1, 0x0101};
    EXPECT_EQ(toolTransfer(cmd, st), cmd);
}

TEST_F(Pellar32, RefusedSendsAsTheToolReadsThem) {
    sim();
    ASSERT_TRUE(toolOpen(false));
    d.call(0xFF23, 0, 33);
    d.call(0xFF23, 1, 3000);  // more words than the buffer holds
    EXPECT_TRUE(d.call(0xFF15).AX & 0x08);
    // Only the count is put right; the code 33 is still in word 0 from before the refusal. The
    // command then goes out with no data, and the next send meets it still pending.
    d.call(0xFF23, 1, 0);
    EXPECT_FALSE(d.call(0xFF15).AX & 0x0C);
    EXPECT_TRUE(d.call(0xFF15).AX & 0x04) << "a second send before the first is done";
}

TEST_F(Pellar32, UnloadingReleasesEveryPort) {
    sim();
    ASSERT_TRUE(toolOpen(false));
    lib.reload();
    // The old entry point belongs to the unloaded copy of the library. It has to be looked up
    // again before any call, including the close in TearDown.
    d = DriverCalls(lib.fn<CallPellarFn>("CallPellar"), 0);
    EXPECT_EQ(d.call(0xFFFC).CX, 0) << "a fresh table";
    EXPECT_TRUE(d.open()) << "the device was let go";
}

}  // namespace
