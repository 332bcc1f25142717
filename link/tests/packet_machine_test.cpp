// The packet state machine and the timer tick of the port-API build, fed bytes
// and ticks by hand.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "machine_fixture.h"

using namespace pellar;
using pellar::testing::Machine;
using vipp::CheckMode;

namespace {

const std::vector<uint16_t> kCmd{33, 2, 0x1234, 0x5678};

class Exchange : public Machine {
protected:
    void SetUp() override {
        packetMode(1);
        load(kCmd);
        run();
        ASSERT_EQ(io.packetState, 1);
    }
    // Poll, frame out, transmit queue empty: waiting for the response.
    void pollAndSend() {
        link->written.clear();
        poll();
        run();
        ASSERT_EQ(link->written, vipp::encodeFrame(CheckMode::Checksum, kCmd));
        ASSERT_EQ(io.packetState, 8);
        ASSERT_TRUE(anyBits(io.control, ctAwaitFirst));
    }
};

TEST_F(Machine, StrayPollWithNothingPendingIsCountedAndNotAnswered) {
    packetMode(1);
    run();
    poll();
    run();
    EXPECT_EQ(io.polls, 1);
    EXPECT_TRUE(link->written.empty());
    EXPECT_EQ(io.packetState, 1);
    EXPECT_FALSE(anyBits(io.control, ctNoPollSinceReset | ctNoPollSincePacket));
}

TEST_F(Exchange, GoodResponseBecomesReadyAndFreesTheSlot) {
    pollAndSend();
    link->feed(frame(CheckMode::Checksum, 33 | 0x8000, {7, 8, 9}));
    run();
    EXPECT_EQ(status() & (stReady | stResponseReady | stFailureBits), stReady | stResponseReady);
    EXPECT_EQ(io.wordsReceived, 5);
    EXPECT_EQ(std::vector<uint16_t>(io.rspBuf.begin(), io.rspBuf.begin() + 5),
              (std::vector<uint16_t>{33 | 0x8000, 3, 7, 8, 9}));
    EXPECT_EQ(io.framesSent, 1);
    EXPECT_EQ(io.packetState, 1);
}

struct BadResponse {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t bit;
};

class FailedExchange : public Exchange, public ::testing::WithParamInterface<BadResponse> {};

TEST_P(FailedExchange, CountsAFailureAndSendsTheSameFrameAtTheNextPoll) {
    pollAndSend();
    link->feed(GetParam().bytes);
    run();
    EXPECT_TRUE(anyBits(io.status, GetParam().bit)) << std::hex << status();
    EXPECT_TRUE(anyBits(io.status, stError));
    EXPECT_FALSE(anyBits(io.status, stReady | stResponseReady));
    EXPECT_EQ(io.failCount, 1);
    EXPECT_EQ(io.failedExchanges, 1);
    link->input.clear();
    io.bytesWaiting = 0;
    pollAndSend();
    EXPECT_FALSE(anyBits(io.status, stFailureBits)) << "sending clears the failure bits";
}

std::vector<uint8_t> badCheck() {
    auto f = vipp::encodeFrame(CheckMode::Checksum, 33, std::vector<uint16_t>{1});
    f.back() ^= 0x40;
    return f;
}
std::vector<uint8_t> tooLong() {
    return {33, 0, 0x31, 0x08};  // count 2097: one word more than the largest accepted
}
std::vector<uint8_t> twoPolls() {
    std::vector<uint8_t> b(vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
    b.insert(b.end(), vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Responses, FailedExchange,
    ::testing::Values(BadResponse{"BadCheckWord", badCheck(), stCheckWord},
                      BadResponse{"Nak", vipp::encodeFrame(CheckMode::Checksum, vipp::kNakCode, {}), stNak},
                      BadResponse{"TooLong", tooLong(), stRspTooLong},
                      BadResponse{"PollTwice", twoPolls(), stPollTwice}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exchange, LargestAcceptedResponseFits) {
    pollAndSend();
    std::vector<uint16_t> data(vipp::maxResponseData(kDefaultBufferWords), 0xA5A5);
    link->feed(frame(CheckMode::Checksum, 33, data));
    run();
    EXPECT_EQ(status() & (stResponseReady | stFailureBits), stResponseReady);
    EXPECT_EQ(io.wordsReceived, static_cast<int>(data.size()) + 2);
}

TEST_F(Exchange, OnePollInPlaceOfTheResponseIsPassedOver) {
    pollAndSend();
    poll();
    run();
    EXPECT_EQ(io.packetState, 8);
    EXPECT_TRUE(anyBits(io.control, ctPollAsResponse));
    link->feed(frame(CheckMode::Checksum, 33, {5}));
    run();
    EXPECT_EQ(status() & (stResponseReady | stFailureBits), stResponseReady);
    EXPECT_EQ(io.rspBuf[0], 33);
}

TEST_F(Exchange, ResponseWhileThePreviousIsUncollectedRaisesOverrun) {
    setBits(io.status, stResponseReady);
    pollAndSend();
    link->feed({33});
    run();
    EXPECT_TRUE(anyBits(io.status, stOverrun));
}

TEST_F(Exchange, NoResponseTimesOutAfterTimeoutPlusOneTicks) {
    pollAndSend();
    tick(100);
    EXPECT_EQ(io.packetState, 8);
    tick();
    EXPECT_EQ(status() & (stNoResponse | stError), stNoResponse | stError);
    EXPECT_EQ(io.packetState, 0);
    EXPECT_EQ(io.failCount, 1);
    run();  // discards the receive queue and hunts again
    EXPECT_EQ(io.packetState, 1);
}

TEST_F(Exchange, ResponseStoppingAfterItsCountTimesOutInside) {
    pollAndSend();
    link->feed({33, 0, 2, 0});
    run();
    EXPECT_EQ(io.packetState, 12);
    tick(101);
    EXPECT_EQ(status() & (stCharTimeout | stError), stCharTimeout | stError);
    pollAndSend();
}

// Failed tries of one command, in order: F a failed frame (a NAK), T a timeout. They share one
// count, but a failed frame abandons the command from its tenth failure on, a timeout only from
// the eleventh.
struct FailureRun {
    const char* name;
    const char* tries;
    int abandonedAt; // the try that abandons it: the last of the row
};

class FailureRuns : public Exchange, public ::testing::WithParamInterface<FailureRun> {
protected:
    void failOnce(char kind) {
        pollAndSend();
        if (kind == 'F') link->feed(frame(CheckMode::Checksum, vipp::kNakCode));
        else tick(101);
        run();
    }
    // The row's tries on the pending command, then proof that it is given up.
    void runRow() {
        const std::string tries = GetParam().tries;
        for (size_t i = 0; i < tries.size(); ++i) {
            failOnce(tries[i]);
            const int attempt = static_cast<int>(i) + 1;
            EXPECT_EQ(io.failCount, attempt);
            EXPECT_EQ(anyBits(io.status, stAbandoned), attempt == GetParam().abandonedAt) << "try " << attempt;
        }
        EXPECT_EQ(status() & (stReady | stResponseReady | stAbandoned), stReady | stAbandoned);
        poll();
        link->written.clear();
        run();
        EXPECT_TRUE(link->written.empty()) << "an abandoned command does not go out again";
    }
};

TEST_P(FailureRuns, AbandonTheCommandAtItsLimitAndTheNextCommandHasEveryTry) {
    runRow();
    // A command loaded after an abandoned one, and one sent again from the buffer, start afresh.
    load(kCmd);
    run();
    runRow();
    sendLoaded();
    run();
    runRow();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailureRuns,
    ::testing::Values(FailureRun{"TenFailedFrames", "FFFFFFFFFF", 10}, FailureRun{"ElevenTimeouts", "TTTTTTTTTTT", 11},
                      FailureRun{"NineTimeoutsThenAFailedFrame", "TTTTTTTTTF", 10},
                      FailureRun{"NineFailedFramesThenTimeouts", "FFFFFFFFFTT", 11},
                      FailureRun{"AFailedFramePastTheTenthTry", "FFFFFFFFFTF", 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exchange, ReadFailureInsideAResponseIsALineError) {
    pollAndSend();
    link->feed({33, 0, 1});
    run();
    link->failReads = true;
    step();
    EXPECT_EQ(status() & (stLineError | stError), stLineError | stError);
    EXPECT_TRUE(anyBits(io.lineErrors, leIo));
}

TEST_F(Exchange, FailedWriteKeepsTheCommandPending) {
    link->failWrites = true;
    poll();
    run();
    EXPECT_TRUE(anyBits(io.control, ctWriteFailed));
    EXPECT_TRUE(anyBits(io.lineErrors, leIo));
    EXPECT_FALSE(anyBits(io.status, stReady));
    link->failWrites = false;
    pollAndSend();
}

TEST_F(Exchange, FrameStaysInTransmitQueueUntilItLeaves) {
    link->outQueue = 4;
    poll();
    run();
    EXPECT_EQ(io.packetState, 7);
    link->outQueue = 0;
    step();
    EXPECT_EQ(io.packetState, 8);
}

// One bad byte at each position of the poll, in both modes (in CRC mode the
// sixth byte may be 00 or the next poll's FF, but nothing else).
class BadPollByte : public Machine, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(BadPollByte, DiscardsTheQueueAndHuntsAgain) {
    const auto [mode, position] = GetParam();
    packetMode(mode);
    run();
    auto bytes = std::vector<uint8_t>(vipp::kChecksumPoll.begin(), vipp::kChecksumPoll.end());
    bytes[position - 1] = 0x01;
    link->feed(std::vector<uint8_t>(bytes.begin(), bytes.begin() + position));
    const int purgesBefore = link->purges;
    run();
    EXPECT_EQ(io.badBytes, 1);
    EXPECT_EQ(io.badRun, 1);
    EXPECT_EQ(io.lastBad, 0x01);
    EXPECT_EQ(io.lastBadPos, position);
    EXPECT_EQ(link->purges, purgesBefore + 1);
    EXPECT_EQ(io.packetState, 1);
    EXPECT_EQ(io.polls, 0);
    EXPECT_EQ(io.portMode, mode);
}
INSTANTIATE_TEST_SUITE_P(Positions, BadPollByte, ::testing::Combine(::testing::Values(1, 2), ::testing::Range(1, 7)));

TEST_F(Machine, BadByteRunsMarkTheLinkBadAndAPollClearsIt) {
    packetMode(1);
    run();
    // Late in a poll three in a row are enough.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(anyBits(io.control, ctLinkBad)) << i;
        link->feed({0xFF, 0xFF, 0x01});
        run();
    }
    EXPECT_TRUE(anyBits(io.control, ctLinkBad));
    poll();
    run();
    EXPECT_FALSE(anyBits(io.control, ctLinkBad));
    EXPECT_EQ(io.badRun, 0);
    // At the first byte six are needed.
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(anyBits(io.control, ctLinkBad)) << i;
        link->feed({0x42});
        run();
    }
    EXPECT_TRUE(anyBits(io.control, ctLinkBad));
}

TEST_F(Machine, NoiseBeforeAPollStillFindsThePoll) {
    packetMode(1);
    load(kCmd);
    run();
    link->feed({0x13, 0x37});
    run();
    poll();
    run();
    EXPECT_EQ(io.badBytes, 2);
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Checksum, kCmd));
}

TEST_F(Machine, SyncCommandAwaitsNoResponseAndAnAcknowledgePollSkipsTheNextPoll) {
    packetMode(1);
    load({vipp::kSyncCode, 0});
    run();
    poll();
    run();
    EXPECT_EQ(link->written, std::vector<uint8_t>(vipp::kSyncFrame.begin(), vipp::kSyncFrame.end()));
    EXPECT_TRUE(anyBits(io.status, stReady)) << "ready as soon as the frame left";
    EXPECT_EQ(io.packetState, 1);
    EXPECT_EQ(io.syncSent, 1);

    load(kCmd);
    link->written.clear();
    link->feed(vipp::kAckPoll);
    run();
    EXPECT_EQ(io.ackPolls, 1);
    EXPECT_TRUE(anyBits(io.control, ctAckPollSeen | ctSkipNextPoll));
    poll();
    run();
    EXPECT_TRUE(link->written.empty()) << "the poll after the acknowledge passes unanswered";
    poll();
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Checksum, kCmd));
}

TEST_F(Machine, AcknowledgePollWithoutASyncIsBadBytes) {
    packetMode(1);
    run();
    link->feed(vipp::kAckPoll);
    run();
    EXPECT_GE(io.badBytes, 1);
    EXPECT_EQ(io.ackPolls, 0);
}

TEST_F(Machine, CrcModeSendsWithoutAPollOnAQuietLine) {
    packetMode(2);
    run();
    link->clock += 5;  // the line has been quiet since the hunt began
    load(kCmd);
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd));
    EXPECT_EQ(io.portMode, 2);
    EXPECT_EQ(io.packetState, 8);
    link->feed(frame(CheckMode::Crc, 33, {1, 2}));
    run();
    EXPECT_EQ(status() & (stResponseReady | stFailureBits), stResponseReady);
}

TEST_F(Machine, CrcModeChecksTheResponseByCrc) {
    packetMode(2);
    run();
    link->clock += 5;
    load(kCmd);
    run();
    link->feed(frame(CheckMode::Checksum, 33, {1, 2}));
    run();
    EXPECT_EQ(io.failedExchanges, 1);
    EXPECT_EQ(io.failCount, 1);
    EXPECT_EQ(link->written.size(), vipp::frameBytes(2)) << "not while the line is busy";
    link->clock += 5;
    run();
    EXPECT_EQ(link->written.size(), 2 * vipp::frameBytes(2)) << "sent again once it is quiet";
}

TEST_F(Machine, SixthCrcPollByteSwitchesToChecksumBeforeTheCommandGoesOut) {
    packetMode(2);
    run();
    link->feed(vipp::kChecksumPoll);
    step(5);  // the five bytes of the CRC poll
    load(kCmd);
    run();
    EXPECT_EQ(io.portMode, 1);
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Checksum, kCmd));
}

TEST_F(Machine, FiveByteCrcPollsInARowAreNotBadBytes) {
    packetMode(2);
    run();
    for (int i = 0; i < 5; ++i) {
        link->feed(vipp::kCrcPoll);
        run();
    }
    EXPECT_EQ(io.badBytes, 0);
    EXPECT_FALSE(anyBits(io.control, ctLinkBad));
    EXPECT_EQ(io.portMode, 2);
}

TEST_F(Machine, CrcModeDoesNotSendIntoAPollInProgress) {
    packetMode(2);
    run();
    link->feed({0xFF, 0xFF, 0x00});
    run();
    load(kCmd);
    step(3);
    EXPECT_TRUE(link->written.empty());
    EXPECT_EQ(io.packetState, 4);
    link->feed({0x00, 0x00});
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd)) << "sent once the poll is complete";
}

TEST_F(Machine, CrcModeDoesNotSendIntoThePollThatFollowsAFiveBytePoll) {
    packetMode(2);
    run();
    link->feed(vipp::kCrcPoll);
    run();
    ASSERT_EQ(io.packetState, 6);
    load(kCmd);
    link->feed({0xFF});  // the next poll begins before the frame goes out
    step();
    EXPECT_TRUE(link->written.empty());
    EXPECT_EQ(io.packetState, 2);
    link->feed({0xFF, 0x00, 0x00, 0x00});
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd)) << "sent once that poll is complete";
    EXPECT_EQ(io.packetState, 8);
}

// The instrument's poll can begin between the last look at a quiet line and
// the write of a frame sent unasked: its first byte must not be thrown away,
// or the poll's tail is taken for the start of the response.
TEST_F(Machine, CrcModeKeepsAPollThatBeginsJustBeforeAnUnaskedFrame) {
    packetMode(2);
    run();
    link->clock += 5;
    load(kCmd);
    link->arriving.assign(vipp::kCrcPoll.begin(), vipp::kCrcPoll.end());
    link->arriveAfterEmptyReads = 2;  // after the quiet line in state 1 and the look in state 6
    step(2);
    EXPECT_TRUE(link->written.empty()) << "not sent over the poll that began";
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd)) << "sent once that poll is complete";
    EXPECT_EQ(io.packetState, 8);
    link->feed(frame(CheckMode::Crc, 33, {1, 2}));
    run();
    EXPECT_EQ(status() & (stResponseReady | stFailureBits), stResponseReady);
    EXPECT_EQ(io.badBytes, 0);
    EXPECT_FALSE(anyBits(io.control, ctLinkBad));
}

// A port opened while the instrument polls: the discard that begins the hunt
// takes the poll's first bytes and the rest is still on its way. The line looks
// quiet, but a frame sent unasked now would have that rest taken for the start
// of its response.
TEST_F(Machine, CrcModeWaitsOutTheQuietTimeAfterTheHuntsDiscard) {
    packetMode(2);
    load(kCmd);
    link->arriving = {0x00, 0x00, 0x00};  // FF FF went with the discard
    link->arriveAfterEmptyReads = 3;
    step(4);  // the discard, then three looks at a line that seems quiet
    EXPECT_TRUE(link->written.empty()) << "sent within the quiet time of the discard";
    run();
    EXPECT_TRUE(link->written.empty()) << "sent right after the poll's rest";
    link->clock += 5;
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd)) << "sent once the line is quiet";
    link->feed(frame(CheckMode::Crc, 33, {1, 2}));
    run();
    EXPECT_EQ(status() & (stResponseReady | stFailureBits), stResponseReady);
    EXPECT_FALSE(anyBits(io.control, ctLinkBad));
}

// The quiet line a frame sent unasked waits for: no byte for three and a half
// character times of ten bits (start, eight data, stop), and at least 2 ms, on a
// clock of whole milliseconds. At 9600 baud and up, the rates the driver sets,
// those milliseconds cannot tell three characters from three and a half; the
// slower rates pin the count.
class QuietLine : public Machine, public ::testing::WithParamInterface<int> {};

TEST_P(QuietLine, CrcModeSendsUnaskedOnceNoByteCameForThreeAndAHalfCharacters) {
    const int baud = GetParam();
    io.baud = baud;
    packetMode(2);
    run();
    load(kCmd);
    const uint32_t lastByte = link->clock = 2000;
    link->feed({0x42});  // the line's last byte, noise: the hunt goes on
    run();
    ASSERT_EQ(io.badBytes, 1);
    ASSERT_TRUE(link->written.empty());
    const double quietMs = std::max(2.0, 3.5 * 10 * 1000.0 / baud);
    const auto first = static_cast<uint32_t>(std::ceil(quietMs));  // the first whole ms past it
    link->clock = lastByte + first - 1;
    run();
    EXPECT_TRUE(link->written.empty()) << "sent " << first - 1 << " ms after the last byte, within the "
                                       << quietMs << " ms quiet time";
    link->clock = lastByte + first;
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd))
        << "not sent " << first << " ms after the last byte, past the " << quietMs << " ms quiet time";
}
INSTANTIATE_TEST_SUITE_P(Bauds, QuietLine, ::testing::Values(1200, 2400, 4800, 9600, 38400),
                         [](const auto& info) { return "Baud" + std::to_string(info.param); });

// A good response ends the instrument's turn on the line: the next command goes
// out unasked at once, with no quiet time after the response's last byte. (After
// a failed response the quiet time holds: CrcModeChecksTheResponseByCrc.)
TEST_F(Machine, CrcModeSendsTheNextCommandAtOnceAfterAGoodResponse) {
    packetMode(2);
    run();
    link->clock += 5;
    load(kCmd);
    run();
    ASSERT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd));
    link->feed(frame(CheckMode::Crc, 33, {1, 2}));
    run();
    ASSERT_EQ(status() & (stResponseReady | stFailureBits), stResponseReady);
    link->written.clear();
    const std::vector<uint16_t> next{34, 1, 0x0042};
    load(next);
    run();  // the clock still at the response's last byte
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, next)) << "the next command waited for a quiet line";
    EXPECT_EQ(io.packetState, 8);
}

TEST_F(Machine, FiveBytePollsAfterAStraySixthByteSwitchBackToCrc) {
    packetMode(2);
    run();
    link->feed(vipp::kChecksumPoll);  // a stray 00 after a CRC poll
    run();
    EXPECT_EQ(io.portMode, 1);
    for (int i = 0; i < 2; ++i) link->feed(vipp::kCrcPoll);
    run();
    EXPECT_EQ(io.portMode, 2);
    EXPECT_EQ(io.badBytes, 0);
    load(kCmd);
    run();
    EXPECT_EQ(link->written, vipp::encodeFrame(CheckMode::Crc, kCmd));
}

TEST_F(Machine, ChecksumPollsKeepTheSwitchToChecksum) {
    packetMode(2);
    run();
    for (int i = 0; i < 3; ++i) poll();
    link->feed({0xFF});
    run();
    EXPECT_EQ(io.portMode, 1);
}

TEST_F(Machine, NoPollTimeoutFiresAfterItsTicksPlusOneInChecksumModeOnly) {
    packetMode(1);
    io.noPollTimeout = io.noPollCountdown = 5;
    tick(5);
    EXPECT_FALSE(anyBits(io.status, stNoPoll));
    tick();
    EXPECT_TRUE(anyBits(io.status, stNoPoll));
    poll();
    run();
    EXPECT_FALSE(anyBits(io.status, stNoPoll));

    io.portMode = 2;
    tick(20);
    EXPECT_FALSE(anyBits(io.status, stNoPoll));
    io.portMode = 1;
    io.noPollTimeout = 0;
    tick(200);
    EXPECT_FALSE(anyBits(io.status, stNoPoll));
}

TEST_F(Machine, RawModeMovesBytesIntoTheRing) {
    io.portMode = 0;
    link->feed({1, 2, 3});
    step(3);
    EXPECT_EQ(io.ringCount, 3);
    const auto* ring = reinterpret_cast<const uint8_t*>(io.rspBuf.data());
    EXPECT_EQ(ring[0], 1);
    EXPECT_EQ(ring[2], 3);
}

TEST(BaudStepRule, StepsThroughTheTableAndSelectsRates) {
    int32_t index = 0, value = 0;
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(NextBaudIndex(index, value));
        seen.push_back(kBaudTable[index]);
    }
    EXPECT_EQ(seen, (std::vector<int>{19200, 38400, 57600, 115200, 230400, 9600}));
    value = 28800;
    EXPECT_TRUE(NextBaudIndex(index, value));
    EXPECT_EQ(kBaudTable[index], 38400);
    value = -115200;
    EXPECT_TRUE(NextBaudIndex(index, value));
    EXPECT_EQ(index, 4);
    value = 460800;
    EXPECT_FALSE(NextBaudIndex(index, value));
    index = 9;
    value = 5;
    EXPECT_TRUE(NextBaudIndex(index, value));
    EXPECT_EQ(index, 1);
    value = INT32_MIN;  // a register value with no positive twin
    EXPECT_FALSE(NextBaudIndex(index, value));
    EXPECT_EQ(index, 1);
}

// A line that takes no more bytes (a pty whose other side reads nothing): a
// stop request ends the port's write at once, whatever its timeout.
TEST(CommLinkWrite, AStopRequestEndsAWriteTheLineHoldsUp) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(slave, 0);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    const std::vector<uint8_t> chunk(4096, 0x55);
    while (::write(slave, chunk.data(), chunk.size()) > 0) {
    }

    std::atomic<uint8_t> stop{0};
    CommLinkIo line(slave);
    line.setCancelFlag(&stop);
    line.setWriteTimeout(24 * 3600 * 1000);  // far longer than any test runs
    long written = -2;
    std::thread writer([&] { written = line.write(chunk.data(), chunk.size()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = 1;
    writer.join();
    EXPECT_GE(written, 0);
    EXPECT_LT(written, static_cast<long>(chunk.size()));
    ::close(slave);
    ::close(master);
}

// A port thread that did not stop may still hold the old pipe: opening the
// port again fails, and leaves that pipe alone.
TEST(ReopenAfterAThreadDidNotStop, FailsAndKeepsTheOldPipe) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char dir[] = "/tmp/reopen_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string device = std::string(dir) + "/COM1";
    ASSERT_EQ(::symlink(::ptsname(master), device.c_str()), 0);
    ::setenv("VOSTCOM_DEVICE_DIR", dir, 1);

    struct Tracked : pellar::testing::ScriptedLink {
        bool* gone;
        explicit Tracked(bool* g) : gone(g) {}
        ~Tracked() override { *gone = true; }
    };
    bool gone = false;
    auto* old = new Tracked(&gone);
    {
        TPellarIO io(0);
        io.link.reset(old);
        io.portThread.state = -1;
        std::unique_lock lk(io.lock);
        EXPECT_FALSE(io.OpenComm(lk, 0));
        EXPECT_EQ(io.openStage, 8);
        io.CloseComm(lk);
    }
    EXPECT_FALSE(gone);
    if (!gone) delete old;
    ::unsetenv("VOSTCOM_DEVICE_DIR");
    ::unlink(device.c_str());
    ::rmdir(dir);
    ::close(master);
}

}  // namespace
