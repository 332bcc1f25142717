// The simulator against a raw pty client that plays the computer's side by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "testing/sim_fixture.h"

using namespace std::chrono_literals;
using korva::sim::Command;
using korva::sim::Config;
using korva::sim::Fault;
using korva::sim::Mode;
using korva::sim::Reply;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// How long a wait for what must come may take on a loaded machine: the waits end when it comes.
constexpr auto kRoom = 20s;

speed_t speedCode(int baud) {
    switch (baud) {
    case 300: return B300;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B115200;
    }
}

Bytes frame(Mode mode, uint16_t code, std::vector<uint16_t> data = {}) { return vipp::encodeFrame(mode, code, data); }

Bytes pollOf(Mode mode) {
    if (mode == Mode::Crc) return Bytes(vipp::kCrcPoll.begin(), vipp::kCrcPoll.end());
    return Bytes(vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
}

// The computer's end of the line, without the driver.
class RawClient {
public:
    RawClient(const std::filesystem::path& device, int baud) {
        fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) throw std::runtime_error("open " + device.string());
        setBaud(baud);
        ::tcflush(fd_, TCIOFLUSH); // polls sent before anyone listened
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }

    void setBaud(int baud) {
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::cfsetspeed(&t, speedCode(baud));
        ::tcsetattr(fd_, TCSANOW, &t);
    }

    void send(const Bytes& bytes) { ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Up to n bytes; fewer when `timeout` passes first or the line hangs up.
    Bytes read(size_t n, std::chrono::milliseconds timeout = kRoom) {
        Bytes out;
        auto deadline = Clock::now() + timeout;
        while (out.size() < n) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            uint8_t b[512];
            ssize_t got = ::read(fd_, b, std::min(sizeof b, n - out.size()));
            if (got <= 0) {
                hungUp_ = true;
                break;
            }
            out.insert(out.end(), b, b + got);
        }
        return out;
    }

    // Bytes that have arrived and wait to be read.
    int queued() const {
        int n = 0;
        return ::ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
    }

    // Reads until a whole poll of the mode has come, as the driver hunts for it.
    bool waitPoll(Mode mode) { return waitFor(pollOf(mode)); }

    // Reads until the bytes read end with `want`, whatever came before (polls, for an answer
    // that a poll of the simulator's clock may precede).
    bool waitFor(const Bytes& want) {
        const size_t len = want.size();
        Bytes seen;
        auto deadline = Clock::now() + kRoom;
        while (Clock::now() < deadline) {
            Bytes b = read(1, 100ms);
            seen.insert(seen.end(), b.begin(), b.end());
            if (seen.size() >= len && Bytes(seen.end() - static_cast<std::ptrdiff_t>(len), seen.end()) == want) return true;
        }
        return false;
    }

    bool hungUp() const { return hungUp_; }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

class SimulatorWireTest : public zam::testing::SimulatorTest {
protected:
    // A simulator on COM3 and a client on it, after its first poll, on a quiet line: the next
    // poll comes only once the test sets an interval, so that what the test sends before meets
    // no poll of the simulator's clock however late the test's thread runs.
    korva::sim::Simulator& start(Mode mode, bool takeOver = false) {
        // Silent until the client listens: the first poll is not flushed away unseen.
        auto& sim = startSimulator({.portIndex = 2, .mode = mode, .pollInterval = 1h, .pacing = false, .silent = true, .takeOver = takeOver});
        client_ = std::make_unique<RawClient>(deviceDir() / "COM3", 9600);
        sim.setSilent(false);
        EXPECT_TRUE(client_->waitPoll(mode));
        return sim;
    }
    RawClient& client() { return *client_; }

private:
    std::unique_ptr<RawClient> client_;
};

class SimulatorModeTest : public SimulatorWireTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(SimulatorModeTest, PollsKeepTheirInterval) {
    const auto interval = 100ms;
    start(GetParam()).setPollInterval(interval);
    const Bytes poll = pollOf(GetParam());
    // The clock starts before the first timed poll arrives: nothing waits unread when it is
    // taken. A reader woken late then only lengthens what it measures.
    Clock::time_point first;
    do {
        ASSERT_EQ(client().read(poll.size()), poll);
        first = Clock::now();
    } while (client().queued() != 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(client().read(poll.size()), poll);
    // Late polls are the machine's load; early ones would be the simulator's fault.
    EXPECT_GE(Clock::now() - first, interval * 4);
}

TEST_P(SimulatorModeTest, IntervalCountsFromAPollThatLeftLate) {
    // The thread is held up inside a poll past the time the next one was due by the wire: the
    // computer, which has the poll only when its last byte is in, still gets the whole interval.
    const auto interval = 100ms;
    auto& sim = startSimulator({.mode = GetParam(), .pollInterval = 1h, .pacing = true});
    ASSERT_TRUE(sim.waitForPolls(1, kRoom));
    RawClient client(sim.devicePath(), 9600);
    const Bytes poll = pollOf(GetParam());
    const auto released = Clock::now() + 4 * interval;
    sim.stallNextSend(released);
    sim.setPollInterval(interval);
    ASSERT_EQ(client.read(poll.size()), poll) << "the late poll";
    ASSERT_EQ(client.read(1), Bytes{poll[0]}) << "the next one";
    // Early is the simulator's fault; late is the machine's load.
    EXPECT_GE(Clock::now() - released, interval);
}

TEST_P(SimulatorModeTest, NewPollIntervalCountsFromTheLastPoll) {
    auto& sim = startSimulator({.mode = GetParam(), .pollInterval = 1h, .pacing = false});
    ASSERT_TRUE(sim.waitForPolls(1, kRoom));
    RawClient client(sim.devicePath(), 9600);
    sim.setPollInterval(50ms);
    EXPECT_TRUE(client.waitPoll(GetParam())) << "the hour set before is not waited out";
}

TEST_P(SimulatorModeTest, AnswersEchoIdentifyAndUnknownCodes) {
    Mode mode = GetParam();
    auto& sim = start(mode);
    sim.setIdentity({.version = 7, .identityS = 0x00020001, .identityC = 0x00040003, .machineType = 135, .subModel = 9});

    client().send(frame(mode, 33, {1, 2, 3}));
    EXPECT_EQ(client().read(12), frame(mode, 33, {1, 2, 3}));

    client().send(frame(mode, 28));
    EXPECT_EQ(client().read(22), frame(mode, 28, {7, 1, 2, 3, 4, 135, 0, 9}));

    client().send(frame(mode, 0x1234));
    EXPECT_EQ(client().read(6), frame(mode, vipp::kIllegalCode));

    auto logged = sim.waitForCommand(33, kRoom);
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->data, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(logged->mode, mode);
    EXPECT_GT(logged->lastPollAt, Clock::time_point{});
    EXPECT_GE(logged->receivedAt, logged->lastPollAt);
    EXPECT_TRUE(sim.waitForCommands(3, kRoom));
}

TEST_P(SimulatorModeTest, FrameWithTheOtherCheckWordIsIgnored) {
    Mode mode = GetParam();
    auto& sim = start(mode);
    Mode other = mode == Mode::Crc ? Mode::Checksum : Mode::Crc;
    client().send(frame(other, 33, {5}));
    sim.setPollInterval(100ms);
    // Nothing answers it: what comes next is the following poll.
    EXPECT_TRUE(client().waitPoll(mode));
    EXPECT_EQ(sim.badFrames(), 1u);
    EXPECT_TRUE(sim.commands().empty());
}

INSTANTIATE_TEST_SUITE_P(BothModes, SimulatorModeTest, ::testing::Values(Mode::Checksum, Mode::Crc),
                         [](const auto& info) { return info.param == Mode::Crc ? "Crc" : "Checksum"; });

// A sync in checksum mode gets no response; the next poll is the acknowledge
// poll when that is on, and never in CRC mode, even after a switch since the sync.
struct SyncCase {
    const char* name;
    bool ackPoll;
    Mode modeAfterSync;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class SimulatorSyncTest : public SimulatorWireTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SimulatorSyncTest, SyncInChecksumModeGetsNoResponse) {
    const SyncCase& c = GetParam();
    auto& sim = start(Mode::Checksum);
    sim.setAckPollAfterSync(c.ackPoll);
    client().send(frame(Mode::Checksum, 0x7FFF));
    ASSERT_TRUE(sim.waitForCommand(0x7FFF, kRoom));
    sim.setMode(c.modeAfterSync);
    // The next poll only now, after the switch.
    sim.setPollInterval(300ms);
    Bytes expected;
    if (c.ackPoll && c.modeAfterSync == Mode::Checksum) expected.assign(vipp::kAckPoll.begin(), vipp::kAckPoll.end());
    const Bytes poll = pollOf(c.modeAfterSync);
    expected.insert(expected.end(), poll.begin(), poll.end());
    EXPECT_EQ(client().read(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(Sync, SimulatorSyncTest,
                         ::testing::Values(SyncCase{"AcknowledgePoll", true, Mode::Checksum},
                                           SyncCase{"NoAcknowledgePoll", false, Mode::Checksum},
                                           SyncCase{"SwitchToCrcDropsTheAcknowledgePoll", true, Mode::Crc}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SimulatorWireTest, SyncInCrcModeIsAnswered) {
    start(Mode::Crc);
    client().send(frame(Mode::Crc, 0x7FFF));
    EXPECT_EQ(client().read(6), frame(Mode::Crc, 0x7FFF));
}

TEST_F(SimulatorWireTest, IdlePacketIsNeverAnsweredInCrcMode) {
    auto& sim = start(Mode::Crc);
    client().send(Bytes(vipp::kSyncFrame.begin(), vipp::kSyncFrame.end()));
    sim.setPollInterval(100ms);
    EXPECT_TRUE(client().waitPoll(Mode::Crc));
    auto logged = sim.waitForCommand(0x7FFF, kRoom);
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->mode, Mode::Checksum);
}

TEST_F(SimulatorWireTest, HandlerTableIsExtendable) {
    auto& sim = start(Mode::Checksum);
    sim.setHandler(0x1001, [](const Command& c) { return std::optional<Reply>(Reply{0x9001, {uint16_t(c.data.size())}}); });
    client().send(frame(Mode::Checksum, 0x1001, {1, 2}));
    EXPECT_EQ(client().read(8), frame(Mode::Checksum, 0x9001, {2}));
}

struct FaultCase {
    const char* name;
    Fault fault;
    Bytes expected; // what follows the command of [33, 1, 2]
};

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

const Bytes kPoll6 = pollOf(Mode::Checksum);
const Bytes kEcho = frame(Mode::Checksum, 33, {1, 2});

Bytes withCheckWord(Bytes f, uint8_t lowXor) {
    f[f.size() - 2] ^= lowXor;
    return f;
}
Bytes without(Bytes f, size_t i) {
    f.erase(f.begin() + static_cast<std::ptrdiff_t>(i));
    return f;
}
Bytes withCount(Bytes f, uint16_t count) {
    f[2] = uint8_t(count);
    f[3] = uint8_t(count >> 8);
    return f;
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SimulatorFaultTest : public SimulatorWireTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SimulatorFaultTest, FaultShapesTheResponse) {
    auto& sim = start(Mode::Checksum);
    sim.setQuietTime(1500ms);
    sim.addFault(GetParam().fault);
    client().send(kEcho);
    // The command is on the line before the poll clock runs again: it is heard first.
    sim.setPollInterval(1000ms);
    // The faulted answer, then the next poll and nothing between: a byte too many or too few
    // shows as a poll out of place.
    const Bytes expected = concat({GetParam().expected, kPoll6});
    EXPECT_EQ(client().read(expected.size()), expected);
    // The fault is spent: the next command is answered plainly (after a poll of the clock, when
    // this thread comes late).
    client().send(kEcho);
    EXPECT_TRUE(client().waitFor(kEcho));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SimulatorFaultTest,
    ::testing::Values(FaultCase{"Nak", Fault::Nak, frame(Mode::Checksum, vipp::kNakCode)},
                      FaultCase{"Illegal", Fault::Illegal, frame(Mode::Checksum, vipp::kIllegalCode)},
                      FaultCase{"BadCheckWord", Fault::BadCheckWord, withCheckWord(kEcho, 0x5A)},
                      FaultCase{"LostByte", Fault::LostByte, without(kEcho, kEcho.size() / 2)},
                      FaultCase{"PollInPlace", Fault::PollInPlace, concat({kPoll6, kEcho})},
                      FaultCase{"TwoPolls", Fault::TwoPolls, concat({kPoll6, kPoll6})},
                      FaultCase{"TooLongCount", Fault::TooLongCount, withCount(kEcho, 0xFFFF)},
                      FaultCase{"Truncated", Fault::Truncated, Bytes(kEcho.begin(), kEcho.begin() + 4)},
                      FaultCase{"NoResponse", Fault::NoResponse, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimulatorWireTest, NakRepeatsAsOftenAsAsked) {
    auto& sim = start(Mode::Crc);
    sim.addFault(Fault::Nak, 2);
    for (uint16_t expected : {vipp::kNakCode, vipp::kNakCode, uint16_t(33)}) {
        client().send(frame(Mode::Crc, 33));
        EXPECT_EQ(client().read(6), frame(Mode::Crc, expected));
    }
}

TEST_F(SimulatorWireTest, NoiseComesBeforeThePoll) {
    auto& sim = start(Mode::Checksum);
    // Queued before the poll clock runs again: the next poll carries it, whatever the load.
    sim.injectNoise({0xFF, 0xFF, 0x01});
    sim.setPollInterval(100ms);
    EXPECT_EQ(client().read(9), concat({{0xFF, 0xFF, 0x01}, kPoll6}));
}

TEST_F(SimulatorWireTest, SilenceStopsPollsAndAnswers) {
    auto& sim = start(Mode::Checksum);
    client().send(kEcho);
    ASSERT_EQ(client().read(kEcho.size()), kEcho);
    // Silent, polls are due again, and a command waits: nothing comes.
    sim.setSilent(true);
    sim.setPollInterval(50ms);
    client().send(kEcho);
    EXPECT_TRUE(client().read(1, 400ms).empty());
    sim.setSilent(false);
    EXPECT_TRUE(client().waitPoll(Mode::Checksum));
}

class SimulatorHangUpTest : public SimulatorWireTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SimulatorHangUpTest, DeviceGoesAway) {
    bool midExchange = GetParam();
    auto& sim = start(Mode::Checksum);
    if (midExchange) {
        sim.addFault(Fault::HangUp);
        client().send(kEcho);
    } else {
        sim.hangUp();
    }
    Bytes heard = client().read(4096);
    EXPECT_TRUE(client().hungUp());
    EXPECT_TRUE(sim.hungUp());
    EXPECT_FALSE(std::filesystem::exists(deviceDir() / "COM3"));
    if (midExchange) {
        EXPECT_TRUE(heard.empty()) << "answered before going away";
    }
}

INSTANTIATE_TEST_SUITE_P(Both, SimulatorHangUpTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "MidExchange" : "OnRequest"; });

// A new instrument asked to take a port over, or on one whose instrument hung
// up, takes the link; the old one leaves it alone when it goes.
class SimulatorTakeOverTest : public SimulatorWireTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SimulatorTakeOverTest, ANewSimulatorTakesThePortOver) {
    auto old = std::make_unique<korva::sim::Simulator>(Config{.portIndex = 2, .deviceDir = deviceDir(), .pacing = false});
    if (GetParam()) old->hangUp();
    auto& sim = start(Mode::Checksum, true);
    old.reset();
    EXPECT_TRUE(std::filesystem::is_symlink(deviceDir() / "COM3"));
    client().send(kEcho);
    EXPECT_EQ(client().read(kEcho.size()), kEcho);
    EXPECT_EQ(sim.commands().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Both, SimulatorTakeOverTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "AfterAHangUp" : "WhileTheOldOneRuns"; });

// Unasked, a simulator replaces only a link that no running simulator holds,
// and never anything else at the name.
TEST_F(SimulatorWireTest, ASecondSimulatorLeavesARunningOnesPortAlone) {
    auto& first = start(Mode::Checksum);
    const auto link = std::filesystem::read_symlink(deviceDir() / "COM3");
    try {
        korva::sim::Simulator second({.portIndex = 2, .deviceDir = deviceDir()});
        FAIL() << "a second simulator took a running one's port";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find((deviceDir() / "COM3").string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::filesystem::read_symlink(deviceDir() / "COM3"), link);
    client().send(kEcho);
    EXPECT_EQ(client().read(kEcho.size()), kEcho);
    EXPECT_EQ(first.commands().size(), 1u);
}

TEST_F(SimulatorWireTest, WhatIsNotALinkIsNeverReplaced) {
    const auto com3 = deviceDir() / "COM3";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"a user's file", [&] { std::ofstream(com3) << "patient notes\n"; },
         [&] {
             std::ifstream in(com3);
             EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "patient notes\n");
         }},
        {"an empty file", [&] { std::ofstream{com3}; }, [&] { EXPECT_TRUE(std::filesystem::is_regular_file(com3)); }},
        {"a folder", [&] { std::filesystem::create_directory(com3); std::ofstream(com3 / "x") << "x"; },
         [&] { EXPECT_TRUE(std::filesystem::exists(com3 / "x")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_THROW(korva::sim::Simulator({.portIndex = 2, .deviceDir = deviceDir(), .takeOver = true}), std::exception);
        EXPECT_FALSE(std::filesystem::is_symlink(com3));
        c.check();
        std::filesystem::remove_all(com3);
    }
    // A dangling link, or one to a pty no simulator holds, is a left-over: replaced.
    for (const char* target : {"/dev/pts/nonexistent", "/dev/null"}) {
        std::filesystem::create_symlink(target, com3);
        korva::sim::Simulator sim({.portIndex = 2, .deviceDir = deviceDir()});
        EXPECT_NE(std::filesystem::read_symlink(com3), target);
    }
}

size_t entries(const std::filesystem::path& dir) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()));
}

// Tests start simulators by the dozen: each must give back its pty, wake-up
// descriptor, thread and link, whether it hung up or not.
TEST_F(SimulatorWireTest, ManySimulatorsLeaveNothingBehind) {
    // A first one, so that a sanitizer's helper thread, started with the first thread, is counted.
    korva::sim::Simulator({.portIndex = 20, .deviceDir = deviceDir()});
    // A joined thread leaves the task list a moment after the join returns.
    auto settled = [](const char* dir, size_t count) {
        const auto end = Clock::now() + 5s;
        while (entries(dir) > count && Clock::now() < end) std::this_thread::sleep_for(1ms);
        return entries(dir);
    };
    const size_t fds = entries("/proc/self/fd");
    const size_t threads = settled("/proc/self/task", 1);
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<korva::sim::Simulator>> sims;
        for (int i = 0; i < 16; ++i)
            sims.push_back(std::make_unique<korva::sim::Simulator>(Config{.portIndex = i, .deviceDir = deviceDir(), .pollInterval = 10ms}));
        for (auto& s : sims) EXPECT_TRUE(s->waitForPolls(1, kRoom));
        EXPECT_EQ(entries(deviceDir()), 16u);
        sims[3]->hangUp();
        EXPECT_EQ(entries(deviceDir()), 15u);
    }
    EXPECT_EQ(entries(deviceDir()), 0u);
    EXPECT_EQ(entries("/proc/self/fd"), fds);
    EXPECT_EQ(settled("/proc/self/task", threads), threads);
}

TEST_F(SimulatorWireTest, HangUpDoesNotWaitForTheLineBacklog) {
    // At 300 baud a command of 1000 words is a minute on the wire before its answer may start.
    auto& sim = startSimulator({.portIndex = 2, .baud = 300, .pollInterval = 1h});
    RawClient client(sim.devicePath(), 300);
    client.send(frame(Mode::Checksum, 33, std::vector<uint16_t>(1000, 0x1234)));
    ASSERT_TRUE(sim.waitForCommand(33, kRoom));
    sim.hangUp();
    EXPECT_TRUE(sim.hungUp()) << "the hang-up waited for the backlog";
}

// A poll is always due here, as for a simulator thread that woke late: the frame waiting on the
// line is still heard and answered, not polled over.
TEST_F(SimulatorWireTest, WaitingFrameIsHeardBeforeADuePoll) {
    auto& sim = start(Mode::Checksum);
    sim.setPollInterval(0ms);
    client().send(kEcho);
    EXPECT_TRUE(sim.waitForCommand(33, 30s));
}

TEST_F(SimulatorWireTest, OtherBaudGarblesBothWays) {
    auto& sim = start(Mode::Checksum);
    sim.setPollInterval(20ms);
    client().setBaud(19200);
    EXPECT_TRUE(sim.waitForPolls(sim.pollsSent() + 2, kRoom));
    client().read(4096, 100ms); // whatever left before the change was seen
    client().send(kEcho);
    Bytes heard = client().read(60);
    EXPECT_FALSE(heard.empty());
    // Never a poll's first byte: the driver counts bad bytes and seeks the rate.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0xFF), 0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0xFA), 0);
    EXPECT_EQ(sim.lineBaud(), 19200);
    EXPECT_GT(sim.garbledBytes(), 0u);
    EXPECT_TRUE(sim.commands().empty());

    client().setBaud(9600);
    EXPECT_TRUE(client().waitPoll(Mode::Checksum));
    // Polls keep coming every 20 ms: one may come before the answer.
    client().send(kEcho);
    EXPECT_TRUE(client().waitFor(kEcho));
}

TEST_F(SimulatorWireTest, PacingTakesTheWireTime) {
    // One poll, seen by the client, then none to meet the command (silent until it listens).
    auto& sim = startSimulator({.mode = Mode::Crc, .baud = 38400, .pollInterval = 1h, .pacing = true, .silent = true});
    RawClient client(sim.devicePath(), 38400);
    sim.setSilent(false);
    ASSERT_TRUE(client.waitPoll(Mode::Crc));
    std::vector<uint16_t> data(100, 0x5555);
    Bytes command = frame(Mode::Crc, 33, data);
    auto sent = Clock::now();
    client.send(command);
    EXPECT_EQ(client.read(command.size()), command);
    // Both frames cross a 38400 baud line: 10 bits a byte. Only the lower bound holds under load.
    auto wire = std::chrono::microseconds(2 * command.size() * 10'000'000 / 38400);
    EXPECT_GE(Clock::now() - sent, wire * 9 / 10);
}

} // namespace
