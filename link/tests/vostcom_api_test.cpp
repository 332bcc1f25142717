// libVostCom.so loaded with dlopen, its port API against the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "driver_calls.h"
#include "driver_library.h"
#include "platform/comm.h"
#include "testing/sim_fixture.h"
#include "vostcom/vostcom.h"

using korva::sim::Fault;
using korva::sim::Mode;
using pellar::testing::DriverCalls;
using pellar::testing::DriverLibrary;

namespace {

// The pointer types come from the header's declarations, so a call here is checked against the
// same prototypes that callers compile with. The pointers are looked up once and are good only
// while the library stays loaded.
struct Api {
    decltype(&CallPellar) callPellar;
    decltype(&OpenPort) openPort;
    decltype(&ClosePort) closePort;
    decltype(&GetPortStatus) getPortStatus;
    decltype(&SendReady) sendReady;
    decltype(&SendCmdArray) sendCmdArray;
    decltype(&RspReady) rspReady;
    decltype(&GetRspArray) getRspArray;
    decltype(&SetNoPollTimeout) setNoPollTimeout;
    decltype(&GetNoPollTimeout) getNoPollTimeout;
    decltype(&GetVcomVersion) getVcomVersion;
    decltype(&MaxComPort) maxComPort;
    decltype(&GetDebugStatus) getDebugStatus;
    decltype(&CancelCmd) cancelCmd;
    decltype(&SetPortMode) setPortMode;
    decltype(&GetPortMode) getPortMode;

    explicit Api(const DriverLibrary& lib)
        : callPellar(lib.fn<decltype(callPellar)>("CallPellar")),
          openPort(lib.fn<decltype(openPort)>("OpenPort")),
          closePort(lib.fn<decltype(closePort)>("ClosePort")),
          getPortStatus(lib.fn<decltype(getPortStatus)>("GetPortStatus")),
          sendReady(lib.fn<decltype(sendReady)>("SendReady")),
          sendCmdArray(lib.fn<decltype(sendCmdArray)>("SendCmdArray")),
          rspReady(lib.fn<decltype(rspReady)>("RspReady")),
          getRspArray(lib.fn<decltype(getRspArray)>("GetRspArray")),
          setNoPollTimeout(lib.fn<decltype(setNoPollTimeout)>("SetNoPollTimeout")),
          getNoPollTimeout(lib.fn<decltype(getNoPollTimeout)>("GetNoPollTimeout")),
          getVcomVersion(lib.fn<decltype(getVcomVersion)>("GetVcomVersion")),
          maxComPort(lib.fn<decltype(maxComPort)>("MaxComPort")),
          getDebugStatus(lib.fn<decltype(getDebugStatus)>("GetDebugStatus")),
          cancelCmd(lib.fn<decltype(cancelCmd)>("CancelCmd")),
          setPortMode(lib.fn<decltype(setPortMode)>("SetPortMode")),
          getPortMode(lib.fn<decltype(getPortMode)>("GetPortMode")) {}
};

// Builds a record of full length: code, count, data, then zeros to the end. Because of the fixed
// length, two records can be compared whole, padding included. Values above 0x7FFF wrap to
// negative words. The list must not hold more than VOSTCOM_RECORD_WORDS entries, as the loop
// doesn't check.
std::vector<int16_t> record(std::initializer_list<int> words) {
    std::vector<int16_t> r(VOSTCOM_RECORD_WORDS, 0);
    int i = 0;
    for (int w : words) r[i++] = static_cast<int16_t>(w);
    return r;
}

class VostComOnSim : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ASSERT_TRUE(lib.loaded()) << dlerror();
    }
    void TearDown() override {
        // A test may have unloaded the library, and then the pointers in api lead nowhere.
        // Otherwise all four ports are closed; closing one that isn't open returns 0.
        if (lib.loaded())
            for (int p = 0; p < 4; ++p) api.closePort(p);
        SimulatorTest::TearDown();
    }
    // In CRC mode the computer sends without waiting for a poll; a poll crossing
    // the frame on the line would spoil the exchange, so the instrument is quiet.
    // In checksum mode it polls every 100 ms: an answer that a loaded machine holds up past
    // two polls fails the exchange, as the protocol has it.
    static constexpr std::chrono::milliseconds kPollInterval{100};
    // A silent one starts polling when told to.
    korva::sim::Simulator& sim(Mode mode = Mode::Checksum, int baud = 9600, bool silent = false) {
        korva::sim::Config c;
        c.mode = mode;
        c.baud = baud;
        c.pollInterval = mode == Mode::Crc ? std::chrono::hours(1) : kPollInterval;
        c.silent = silent;
        auto& s = startSimulator(c);
        s.setQuietTime(std::chrono::milliseconds(600));
        // The first poll goes out at start; the open discards it whole.
        if (!silent) {
            EXPECT_TRUE(s.waitForPolls(1, std::chrono::seconds(10)));
        }
        return s;
    }
    // Short driver timeouts through the register call, for the timeout cases.
    void shortTimeouts(int port = 0) {
        // Both timing items are cut to 5, so that the row with eleven timeouts doesn't wait out
        // eleven default ones.
        DriverCalls d(api.callPellar, port);
        d.timing(1, 5);
        d.timing(2, 5);
    }
    // One exchange through the API; the RspReady codes seen on the way.
    int32_t exchange(int port, const std::vector<int16_t>& cmd, std::vector<int16_t>& rsp, std::vector<int32_t>* seen = nullptr) {
        int32_t r;
        // The wait ends on the first answer other than VOSTCOM_NOT_YET. If it runs out, r still
        // holds that code and is returned, so the caller sees why nothing was sent.
        if (!DriverCalls::waitFor([&] { return (r = api.sendReady(port, nullptr)) != VOSTCOM_NOT_YET; }) || r != 0) return r;
        if ((r = api.sendCmdArray(port, cmd.data())) != 0) return r;
        DriverCalls::waitFor([&] {
            r = api.rspReady(port);
            // A code is recorded only when it differs from the last, so hundreds of
            // VOSTCOM_NOT_YET answers make one entry.
            if (seen && (seen->empty() || seen->back() != r)) seen->push_back(r);
            return r != VOSTCOM_NOT_YET;
        });
        // The record is cleared first, so that words of an earlier response can't pass for this
        // one.
        rsp.assign(VOSTCOM_RECORD_WORDS, 0);
        int32_t g = api.getRspArray(port, rsp.data());
        // The response is read even if RspReady reported an error, and that error then takes
        // precedence. If RspReady gave 0, the result of the read counts, which is where a refused
        // command shows.
        return r != 0 ? r : g;
    }

    DriverLibrary lib{VOSTCOM_LIBRARY};
    // Declared after lib because its constructor looks the functions up there.
    Api api{lib};
    const std::vector<int16_t> echo = record({33, 2, 0x1234, -2});
};

TEST_F(VostComOnSim, OpenWithoutWaitExchangeAndClose) {
    sim();
    // The instrument runs at 9600 and the port opens at 19200. Without the wait flag the open
    // returns without needing a poll, so the different rates don't matter; no exchange is made
    // here.
    ASSERT_EQ(api.openPort(0, 0, 19200, nullptr), 0);
    int32_t mode = -1;
    EXPECT_EQ(api.getPortMode(0, &mode), 0);
    EXPECT_EQ(mode, 1);
    TPortStatus st;
    ASSERT_EQ(api.getPortStatus(0, &st), 0);
    EXPECT_EQ(st.baud, 19200);
    EXPECT_EQ(api.closePort(0), 0);
    EXPECT_EQ(api.getPortMode(0, &mode), VOSTCOM_NOT_OPEN);
}

TEST_F(VostComOnSim, OpenWaitsForTheFirstPollAndExchanges) {
    // A poll that comes before the wait has loaded its sync is answered with nothing, as the
    // protocol allows, and ends the wait without a sync. So the instrument starts polling only
    // once the open, calling back while it waits, has the sync loaded.
    auto& s = sim(Mode::Checksum, 9600, true);
    // The callback is passed as a plain function pointer, so its lambda can't capture anything.
    // What it needs is handed over in statics.
    static korva::sim::Simulator* instrument;
    static decltype(api.callPellar) callPellar;
    instrument = &s;
    callPellar = api.callPellar;
    auto cb = +[](int32_t port) -> int32_t {
        // A cleared ready bit shows that the sync is loaded, and from then on the instrument may
        // poll. Further calls repeat this with no effect, and returning 0 lets the wait go on.
        if (!(DriverCalls(callPellar, port).status() & 0x0001)) instrument->setSilent(false);
        return 0;
    };
    ASSERT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, cb), 0);
    EXPECT_TRUE(s.waitForCommand(0x7FFF, std::chrono::seconds(2))) << "the first poll is answered with a sync";
    std::vector<int16_t> rsp;
    ASSERT_EQ(exchange(0, echo, rsp), 0);
    // Four words are compared: code, count and the two data words.
    EXPECT_EQ(std::vector<int16_t>(rsp.begin(), rsp.begin() + 4), std::vector<int16_t>(echo.begin(), echo.begin() + 4));
    TPortStatus st;
    ASSERT_EQ(api.getPortStatus(0, &st), 0);
    EXPECT_EQ(st.state, 0);
    EXPECT_EQ(st.lastCommandCode, 33);
    EXPECT_EQ(st.lastResponseCode, 33);
    EXPECT_EQ(st.lastResponseCount, 2);
    EXPECT_EQ(st.libraryVersion, 720);
    EXPECT_EQ(st.buildConstant, 0x0B007DB7);
    TDebugStatus dbg;
    ASSERT_EQ(api.getDebugStatus(0, &dbg), 0);
    EXPECT_EQ(dbg.openResult, 0);
    EXPECT_EQ(dbg.openStage, 9);
    // The two thread states sit one to a byte, and both are 2.
    EXPECT_EQ(dbg.threadStates, 0x0202);
    EXPECT_EQ(dbg.openFlags, 1);
}

TEST_F(VostComOnSim, BaudSearchFindsTheInstrumentsRate) {
    auto& s = sim(Mode::Checksum, 57600);
    std::atomic<int> calls{0};
    // A static pointer to the local counter, because the callback can't capture. It is valid only
    // while this test runs, which is long enough, as the callback is called during the open.
    static std::atomic<int>* counter;
    counter = &calls;
    auto cb = +[](int32_t) -> int32_t {
        ++*counter;
        return 0;
    };
    ASSERT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL | VOSTCOM_BAUD_SEARCH, 9600, cb), 0);
    EXPECT_GT(calls.load(), 0);
    TPortStatus st;
    ASSERT_EQ(api.getPortStatus(0, &st), 0);
    // The open asked for 9600 and the instrument is at 57600, so the status must give the rate
    // that was found, not the one requested. The exchange below proves that the line works at it.
    EXPECT_EQ(st.baud, 57600);
    EXPECT_EQ(s.lineBaud(), 57600);
    std::vector<int16_t> rsp;
    EXPECT_EQ(exchange(0, echo, rsp), 0);
}

TEST_F(VostComOnSim, CrcModeAndModeSwitches) {
    auto& s = sim(Mode::Crc);
    ASSERT_EQ(api.openPort(0, VOSTCOM_CRC_MODE | VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), 0);
    std::vector<int16_t> rsp;
    ASSERT_EQ(exchange(0, echo, rsp), 0);
    EXPECT_EQ(s.waitForCommand(33, std::chrono::seconds(1))->mode, Mode::Crc);
    int32_t mode = 0;
    // Goes to checksum mode and back to CRC, reading the mode after each switch. The instrument
    // stays in CRC mode all the time, so an exchange is tried only after the way back.
    ASSERT_EQ(api.setPortMode(0, 1), 0);
    api.getPortMode(0, &mode);
    EXPECT_EQ(mode, 1);
    ASSERT_EQ(api.setPortMode(0, 2), 0);
    api.getPortMode(0, &mode);
    EXPECT_EQ(mode, 2);
    // The first exchange left a command 33 in the list. Without the clearing, the check below
    // would find that one and say nothing about the switch.
    s.clearCommands();
    ASSERT_EQ(exchange(0, echo, rsp), 0);
    EXPECT_EQ(s.waitForCommand(33, std::chrono::seconds(1))->mode, Mode::Crc);
    // Modes 0 to 2 are the ones seen in these tests. A mode of 3 is refused with the same code as
    // a missing record.
    EXPECT_EQ(api.setPortMode(0, 3), VOSTCOM_MISSING_RECORD);
}

// An instrument that begins to poll as the port opens, as the demo's does: the
// open's discards can take the first bytes of that poll while the rest is still
// on its way. The first command goes without waiting for a poll and must not
// cross it.
TEST_F(VostComOnSim, FirstCommandAfterEachCrcOpenSucceeds) {
    korva::sim::Config c;
    c.deviceDir = deviceDir();
    c.mode = Mode::Crc;
    // The next poll would come long after the port has closed: only the first
    // one can meet the first command.
    c.pollInterval = std::chrono::seconds(10);
    const auto cmd = record({33, 3, 1, 2, 3});  // the demo's first echo
    // Whether the poll meets the open's discards depends on timing, so the case is repeated a
    // thousand times, each with a fresh instrument and a fresh open.
    for (int i = 0; i < 1000; ++i) {
        // It lives for one pass only. The port is closed before the instrument goes at the end of
        // the pass.
        korva::sim::Simulator instrument(c);  // its first poll goes at once
        ASSERT_EQ(api.openPort(0, VOSTCOM_CRC_MODE | VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), 0) << "open " << i;
        std::vector<int16_t> rsp;
        ASSERT_EQ(exchange(0, cmd, rsp), 0) << "first command after open " << i;
        ASSERT_EQ(std::vector<int16_t>(rsp.begin(), rsp.begin() + 5), std::vector<int16_t>(cmd.begin(), cmd.begin() + 5));
        api.closePort(0);
    }
}

TEST_F(VostComOnSim, RawModeMovesSingleBytes) {
    sim();
    ASSERT_EQ(api.openPort(0, VOSTCOM_RAW_MODE | VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), 0);
    int32_t mode = -1;
    api.getPortMode(0, &mode);
    EXPECT_EQ(mode, 0);
    // In raw mode the port is ready at once, without waiting for a poll.
    EXPECT_EQ(api.sendReady(0, nullptr), 0);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return api.rspReady(0) == 0; })) << "the polls arrive as raw bytes";
    std::vector<int16_t> rsp(VOSTCOM_RECORD_WORDS, 0);
    ASSERT_EQ(api.getRspArray(0, rsp.data()), 0);
    // In raw mode a record holds one byte: the count is 1 and the byte is in the first data word.
    EXPECT_EQ(rsp[1], 1);
    // A checksum poll is the code 0xFFFF, a count of 0 and a check word of 0, that is FF FF 00 00
    // 00 00 on the line. Whichever byte of it comes first, it is one of these two.
    EXPECT_TRUE(rsp[2] == 0xFF || rsp[2] == 0x00) << rsp[2];
    const auto byte = record({0, 1, 0x5A});
    EXPECT_EQ(api.sendCmdArray(0, byte.data()), 0);
}

TEST_F(VostComOnSim, IllegalCommandIsNotRetried) {
    auto& s = sim();
    ASSERT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), 0);
    s.clearCommands();
    std::vector<int16_t> rsp;
    const auto cmd = record({0x0777, 0});
    ASSERT_TRUE(DriverCalls::waitFor([&] { return api.sendReady(0, nullptr) == 0; }));
    // Cleared again after the wait for readiness, so that packets sent up to then are not in the
    // list.
    s.clearCommands();
    ASSERT_EQ(api.sendCmdArray(0, cmd.data()), 0);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return api.rspReady(0) != VOSTCOM_NOT_YET; }));
    // A refused command still counts as answered, so RspReady gives 0. The refusal shows only when
    // the response is read.
    EXPECT_EQ(api.rspReady(0), 0);
    rsp.assign(VOSTCOM_RECORD_WORDS, 0);
    EXPECT_EQ(api.getRspArray(0, rsp.data()), VOSTCOM_ILLEGAL_COMMAND);
    // The open's sync can reach the instrument late on a loaded machine; count the command alone.
    const auto cmds = s.commands();
    EXPECT_EQ(std::ranges::count_if(cmds, [](const auto& c) { return c.code == 0x0777; }), 1);
}

// The instrument spoils the first tries of a command; the driver retries up to its limit. A
// command given up leaves the next one its full count of tries.
struct FaultRow {
    const char* name;
    Fault fault;
    // How many of the instrument's answers are spoiled before it behaves again.
    int times;
    bool shortTimeouts; // the timeouts run on short driver timeouts
    int32_t result;     // what the exchange reports
    bool readAgain;     // a second read of the response reports it again
};

// GoogleTest finds this function by its name and prints a failing row by it, rather than as raw
// bytes.
void PrintTo(const FaultRow& r, std::ostream* os) { *os << r.name; }

class VostComFaults : public VostComOnSim, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(VostComFaults, RetriedUpToTheLimitThenTheNextCommandHasEveryTry) {
    auto& s = sim();
    ASSERT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), 0);
    if (GetParam().shortTimeouts) shortTimeouts();
    s.addFault(GetParam().fault, GetParam().times);
    std::vector<int16_t> rsp;
    std::vector<int32_t> seen;
    EXPECT_EQ(exchange(0, echo, rsp, &seen), GetParam().result);
    // The first code seen must be "not yet": a fault on an early try may not surface while tries
    // are left.
    EXPECT_EQ(seen.front(), VOSTCOM_NOT_YET) << "the answer waits for the tries";
    if (GetParam().readAgain) {
        // Reading doesn't use up the error, so a second read must report it again.
        EXPECT_EQ(api.getRspArray(0, rsp.data()), GetParam().result);
    }
    if (GetParam().result == 0) {
        EXPECT_EQ(rsp, echo);
    }
    // Removes faults that the first command may have left unused; they would otherwise add to the
    // nine NAKs that follow.
    s.clearFaults();
    // The limit is ten tries. Nine NAKs leave exactly one, so if even a single try of the previous
    // command were still counted, this exchange would fail.
    s.addFault(Fault::Nak, 9);
    EXPECT_EQ(exchange(0, echo, rsp), 0) << "nine NAKs leave the next command its tenth try";
    EXPECT_EQ(rsp, echo);
}

// One NAK is hidden by a retry, while ten use up the limit and are reported. One poll in place of
// the answer is passed over; two polls spoil the try, and after ten such tries the result is
// VOSTCOM_NO_RESPONSE.
INSTANTIATE_TEST_SUITE_P(
    Rows, VostComFaults,
    ::testing::Values(FaultRow{"NakOnce", Fault::Nak, 1, false, 0, false},
                      FaultRow{"TenNaks", Fault::Nak, 10, false, VOSTCOM_NAK, true},
                      FaultRow{"OnePollInPlaceIsPassedOver", Fault::PollInPlace, 1, false, 0, false},
                      FaultRow{"TwoPollsTenTimes", Fault::TwoPolls, 10, false, VOSTCOM_NO_RESPONSE, false},
                      FaultRow{"ElevenTimeouts", Fault::NoResponse, 11, true, VOSTCOM_RECEIVE_FAILURE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VostComOnSim, SilentPortAnswersNoPoll) {
    auto& s = sim();
    ASSERT_EQ(api.openPort(0, 0, 9600, nullptr), 0);
    ASSERT_EQ(api.setNoPollTimeout(0, 500), 0);
    // The instrument goes quiet twice. The first time, with nothing pending, the timeout shows in
    // SendReady. Then it polls until the port is ready and goes quiet again, so the command that
    // follows has no poll to answer and the timeout shows in RspReady.
    s.setSilent(true);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return api.sendReady(0, nullptr) == VOSTCOM_NO_POLL; }));
    const auto cmd = record({33, 0});
    s.setSilent(false);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return api.sendReady(0, nullptr) == 0; }));
    s.setSilent(true);
    ASSERT_EQ(api.sendCmdArray(0, cmd.data()), 0);
    ASSERT_TRUE(DriverCalls::waitFor([&] { return api.rspReady(0) == VOSTCOM_NO_POLL; }));
    TPortStatus st;
    api.getPortStatus(0, &st);
    EXPECT_EQ(st.state, 4) << "a command pending";
    // The timeout alone doesn't drop the command; it stays pending until cancelled. After that one
    // send is accepted, and the next finds the slot taken.
    EXPECT_EQ(api.cancelCmd(0), 0);
    EXPECT_EQ(api.sendCmdArray(0, cmd.data()), 0) << "the slot is free after a cancel";
    EXPECT_EQ(api.sendCmdArray(0, cmd.data()), VOSTCOM_BUSY);
}

TEST_F(VostComOnSim, OpenThatWaitsOnASilentPortFails) {
    auto& s = sim();
    // sim() has already waited for the first poll, and the open discards that one, so no poll is
    // left to end the wait.
    s.setSilent(true);
    EXPECT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), VOSTCOM_NOT_OPEN);
    int32_t mode;
    EXPECT_EQ(api.getPortMode(0, &mode), VOSTCOM_NOT_OPEN) << "a failed open leaves the port closed";
    // Opens the device directly, past the library. This works only if the failed open has let go
    // of it, and the handle is closed again for the tests that follow.
    comm::Handle h = comm::open(0);
    EXPECT_NE(h, comm::kNoHandle) << "and the device free";
    comm::close(h);
}

TEST_F(VostComOnSim, WaitCallbackStopsTheWait) {
    auto& s = sim();
    s.setSilent(true);
    // Any call ends the wait here, and the callback's own -1 comes back as the result of the open.
    auto stopAtOnce = +[](int32_t) -> int32_t { return -1; };
    EXPECT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, stopAtOnce), -1);
    static std::atomic<int> calls;
    // The static keeps its value when the test is repeated in one process, so it is reset before
    // use.
    calls = 0;
    auto stopLater = +[](int32_t) -> int32_t { return ++calls >= 3 ? -1 : 0; };
    EXPECT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, stopLater), -1);
    // Exactly three calls: once the callback has asked to stop, it is not called again.
    EXPECT_EQ(calls.load(), 3);
}

TEST_F(VostComOnSim, WaitCallbackMayUseTheApiOnItsOwnPort) {
    auto& s = sim();
    s.setSilent(true);
    static Api* a;
    static std::atomic<int> calls, statusResult, state;
    a = &api;
    calls = 0;
    // 99 is neither of the expected values, so a callback that never ran can't pass the checks
    // below.
    statusResult = state = 99;
    auto closeOnThird = +[](int32_t port) -> int32_t {
        TPortStatus st;
        statusResult = a->getPortStatus(port, &st);
        state = st.state;
        // The callback closes the port but returns 0, which alone would let the wait go on. The
        // wait must therefore notice the close itself.
        if (++calls == 3) a->closePort(port);
        return 0;
    };
    EXPECT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, closeOnThird), VOSTCOM_NOT_OPEN);
    EXPECT_EQ(calls.load(), 3) << "the wait ends at the close";
    EXPECT_EQ(statusResult.load(), 0);
    EXPECT_EQ(state.load(), 1) << "no poll yet";
    int32_t mode;
    EXPECT_EQ(api.getPortMode(0, &mode), VOSTCOM_NOT_OPEN);
    comm::Handle h = comm::open(0);
    EXPECT_NE(h, comm::kNoHandle) << "the device is free";
    comm::close(h);
}

TEST_F(VostComOnSim, StatusReadsAfterTheDriverObjectWasReleasedUnderneath) {
    sim();
    ASSERT_EQ(api.openPort(0, 0, 9600, nullptr), 0);
    // The library's own port API isn't told of this release, so the port still counts as open
    // there while its driver object is gone. Both status calls must cope with that.
    DriverCalls(api.callPellar, 0).call(0xFF0F, 1);  // release through the register call
    TDebugStatus dbg;
    ASSERT_EQ(api.getDebugStatus(0, &dbg), 0);
    EXPECT_EQ(dbg.openResult, 0) << "the checks passed, and no driver object to report";
    // A stage of -1 stands for "no driver object", against 9 after a completed open.
    EXPECT_EQ(dbg.openStage, -1);
    TPortStatus st;
    ASSERT_EQ(api.getPortStatus(0, &st), 0);
    EXPECT_EQ(st.state, 0);
}

TEST_F(VostComOnSim, NoPollTimeoutInTicks) {
    sim();
    ASSERT_EQ(api.openPort(0, 0, 12345, nullptr), 0);
    TPortStatus st;
    api.getPortStatus(0, &st);
    EXPECT_EQ(st.baud, 9600) << "an unknown baud opens at 9600";
    int32_t ms = 0;
    // Times are kept in ticks of 55 ms. The 100 set here reads back as 5500, which is 100 ticks.
    ASSERT_EQ(api.setNoPollTimeout(0, 100), 0);
    ASSERT_EQ(api.getNoPollTimeout(0, &ms), 0);
    EXPECT_EQ(ms, 5500);
    // 5000 / 55 = 90.9, so 90 whole ticks are kept and 90 * 55 = 4950 is read back.
    ASSERT_EQ(api.setNoPollTimeout(0, 5000), 0);
    ASSERT_EQ(api.getNoPollTimeout(0, &ms), 0);
    EXPECT_EQ(ms, 4950);
    EXPECT_EQ(api.getNoPollTimeout(0, nullptr), VOSTCOM_MISSING_RECORD);
}

TEST_F(VostComOnSim, UnloadingTheLibraryClosesItsPorts) {
    sim();
    ASSERT_EQ(api.openPort(0, VOSTCOM_WAIT_FOR_POLL, 9600, nullptr), 0);
    // While the library holds the port, a second open of the device gets no handle. That makes the
    // success after the unload meaningful.
    EXPECT_EQ(comm::open(0), comm::kNoHandle);
    // Unloads with the port still open and no ClosePort before it. TearDown then sees that the
    // library is gone and makes no calls into it.
    lib.unload();
    comm::Handle h = comm::open(0);
    EXPECT_NE(h, comm::kNoHandle);
    comm::close(h);
}

// Ports that are not open, or not ports at all.
class VostComChecks : public ::testing::Test {
protected:
    // There is no simulator behind this fixture, as none of its tests gets a port open.
    DriverLibrary lib{VOSTCOM_LIBRARY};
    Api api{lib};
};

TEST_F(VostComChecks, PortOutsideTheRangeIsRefusedEverywhere) {
    const auto cmd = record({33, 0});
    std::vector<int16_t> rsp(VOSTCOM_RECORD_WORDS);
    int32_t v;
    TPortStatus st;
    TDebugStatus dbg;
    // Port numbers run from 0 to 255, so these are the nearest values outside on either side.
    for (int port : {-1, 256}) {
        EXPECT_EQ(api.openPort(port, 0, 9600, nullptr), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.sendReady(port, nullptr), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.sendCmdArray(port, cmd.data()), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.rspReady(port), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.getRspArray(port, rsp.data()), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.setNoPollTimeout(port, 1000), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.getNoPollTimeout(port, &v), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.cancelCmd(port), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.setPortMode(port, 1), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.getPortMode(port, &v), VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.getPortStatus(port, &st), VOSTCOM_BAD_PORT);
        // The status record is filled in even when the call is refused, so a caller that looks
        // only at the record sees the error too.
        EXPECT_EQ(st.state, VOSTCOM_BAD_PORT);
        EXPECT_EQ(api.getDebugStatus(port, &dbg), VOSTCOM_BAD_PORT);
        // Closing is the exception: it answers 0 for a number that is no port, as it does for a
        // port that isn't open.
        EXPECT_EQ(api.closePort(port), 0);
    }
}

TEST_F(VostComChecks, UnopenedPortAndMissingRecords) {
    const auto cmd = record({33, 0});
    std::vector<int16_t> rsp(VOSTCOM_RECORD_WORDS);
    int32_t v;
    // 7 is a valid number that was never opened, so the answer is "not open" and not "bad port".
    EXPECT_EQ(api.sendReady(7, nullptr), VOSTCOM_NOT_OPEN);
    EXPECT_EQ(api.sendCmdArray(7, cmd.data()), VOSTCOM_NOT_OPEN);
    EXPECT_EQ(api.rspReady(7), VOSTCOM_NOT_OPEN);
    EXPECT_EQ(api.getRspArray(7, rsp.data()), VOSTCOM_NOT_OPEN);
    EXPECT_EQ(api.closePort(7), 0);
    TPortStatus st;
    EXPECT_EQ(api.getPortStatus(7, &st), VOSTCOM_NOT_OPEN);
    // Port number and highest port are filled in although the port isn't open.
    EXPECT_EQ(st.port, 7);
    EXPECT_EQ(st.highestPort, 255);
    // Port 7 isn't open either, yet the null record is what gets reported: that check comes before
    // the one for an open port.
    EXPECT_EQ(api.sendCmdArray(7, nullptr), VOSTCOM_MISSING_RECORD);
    EXPECT_EQ(api.getRspArray(7, nullptr), VOSTCOM_MISSING_RECORD);
    EXPECT_EQ(api.getPortStatus(7, nullptr), VOSTCOM_MISSING_RECORD);
    EXPECT_EQ(api.getDebugStatus(7, nullptr), VOSTCOM_MISSING_RECORD);
    EXPECT_EQ(api.getPortMode(7, nullptr), VOSTCOM_MISSING_RECORD);
    EXPECT_EQ(api.getVcomVersion(nullptr), VOSTCOM_MISSING_RECORD);
    ASSERT_EQ(api.getVcomVersion(&v), 0);
    EXPECT_EQ(v, 720);
    ASSERT_EQ(api.maxComPort(&v), 0);
    EXPECT_EQ(v, 255);
}

}  // namespace
