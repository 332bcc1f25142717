// The command layer: the records it builds, its waits, its reply buffer, the binding of the
// library by path.
#include "link_fixture.h"
#include "stub_link.h"

#include "runtime/error.h"

#include <filesystem>

namespace linktest {
namespace {

namespace rt = zam::runtime;

// Runs the command layer against a stub that records each call's name and arguments, so a test can
// check the exact order and words without an instrument.
class CommandLayerStub : public ::testing::Test {
protected:
    void SetUp() override { resetLinkState(); }
    // The guard is shared state that one test lowers to 150 ms; without this later tests would
    // give up too early.
    void TearDown() override { link::setReadyWaitGuard(60s); }
    StubLink stub;
    zam::ui::ScriptedUi ui;
};

// Gives the number of the runtime error that the call raises, or 0 if none; other exceptions pass
// through and fail the test.
int errorNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const rt::Error& e) {
        return e.number();
    }
    return 0;
}

TEST_F(CommandLayerStub, RecordCarriesCodeCountAndTheFirstCountWords) {
    const std::vector<int16_t> data{11, 12, 13, 14};
    EXPECT_EQ(link::sendCommand(0x1002, 3, data, 2), 0);
    ASSERT_NE(stub.last("SendCmdArray"), nullptr);
    // Port, code and count come first, then the words: the fourth word, 14, is not sent.
    EXPECT_EQ(stub.last("SendCmdArray")->args, (std::vector<int64_t>{2, 0x1002, 3, 11, 12, 13}));
    for (int16_t count : {0, -5}) {
        link::sendCommand(60, count, data, 2);
        EXPECT_EQ(stub.last("SendCmdArray")->args, (std::vector<int64_t>{2, 60, count})) << count;
    }
}

TEST_F(CommandLayerStub, BadCountsAndTimeoutsRaiseBeforeAnythingIsSent) {
    const std::vector<int16_t> small(3, 1);
    const std::vector<int16_t> big(2200, 1);
    // Four words of a list of three, then 2101 where the data area holds 2100, then two numbers
    // refused as overflow: 40000, for one, is above the 16-bit limit of 32767.
    EXPECT_EQ(errorNumberOf([&] { link::sendCommand(1, 4, small, 0); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { link::sendCommand(1, 2101, big, 0); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([&] { link::sendCommand(1, -32768, small, 0); }), rt::err::Overflow);
    EXPECT_EQ(errorNumberOf([&] { link::sendCommand(1, 0, small, 0, false, 40000); }), rt::err::Overflow);
    EXPECT_EQ(stub.last("SendCmdArray"), nullptr);
    EXPECT_EQ(link::sendCommand(1, 2100, big, 0), 0); // the whole data area
}

TEST_F(CommandLayerStub, PerCallTimeoutFollowsTheSendWhateverItsResult) {
    link::sendCommand(28, 0, link::replyBuffer, 1, false, 5000);
    EXPECT_EQ(stub.names(), (std::vector<std::string>{"SendReady", "SendCmdArray", "SetNoPollTimeout"}));
    stub.calls.clear();
    stub.sendReady = -9010;
    // The send fails at the wait, so there is no SendCmdArray, and the reply asked for by true is
    // not read either, but the timeout is still set.
    EXPECT_EQ(link::sendCommand(28, 0, link::replyBuffer, 1, true, 5000), -9010);
    EXPECT_EQ(stub.names(), (std::vector<std::string>{"SendReady", "SetNoPollTimeout"})); // no read after a failed send
    stub.calls.clear();
    stub.sendReady = 0;
    link::sendCommand(28, 0, link::replyBuffer, 1, true, 5000, true); // no wait: the timeout is not set
    EXPECT_EQ(stub.names(), (std::vector<std::string>{"SendReady", "SendCmdArray"}));
}

TEST_F(CommandLayerStub, ReplyBufferHoldsTheDataWordsOrTheFailureFill) {
    link::replyBuffer.fill(7);
    // A record is code, count and words; the first two do not reach the buffer, so 101 lands at
    // index 0.
    stub.response = {28, 3, 101, 102, 103};
    EXPECT_EQ(link::readReply(0), 0);
    EXPECT_EQ(link::replyBuffer[0], 101);
    EXPECT_EQ(link::replyBuffer[2], 103);
    EXPECT_TRUE(std::all_of(link::replyBuffer.begin() + 3, link::replyBuffer.end(), [](int16_t w) { return w == 0; }));
    stub.rspReady = -9020;
    EXPECT_EQ(link::readReply(0), -9020);
    // -32768 in all words marks a failure, where zeros would look like an empty reply.
    EXPECT_TRUE(std::all_of(link::replyBuffer.begin(), link::replyBuffer.end(), [](int16_t w) { return w == -32768; }));
    EXPECT_EQ(stub.last("GetRspArray")->args.size(), 1u); // only the first read collected
}

TEST_F(CommandLayerStub, WaitsGiveUpAfterTheGuardWhenTheLibraryNeverAnswers) {
    EXPECT_EQ(link::readyWaitGuard(), 60s);
    link::setReadyWaitGuard(150ms);
    // The stub gives 4 without end, which the waits treat as not ready yet; they end with
    // different codes, so a caller can tell send from reply.
    stub.sendReady = stub.rspReady = 4;
    EXPECT_EQ(link::waitSendReady(3), -9010);
    EXPECT_EQ(link::waitRspReady(3), -9020);
    // Asked again and again, with a pause between asks: not once, not without end.
    EXPECT_GT(stub.calls.size(), 20u);
    EXPECT_LT(stub.calls.size(), 10000u);
}

TEST_F(CommandLayerStub, OpenUsesTheSidesBaudOrTheSearch) {
    host::audiometerBaudRates[2] = 19200;
    host::analyzerBaudRates[2] = 38400;
    EXPECT_EQ(link::openInstrumentPort(2, 1), 0);
    // Side 1 takes the audiometer's 19200; side 0 below takes the analyzer's 38400 for the same
    // port.
    EXPECT_EQ(stub.calls[0].args, (std::vector<int64_t>{2, 0, 19200}));
    EXPECT_EQ(stub.last("SetNoPollTimeout")->args, (std::vector<int64_t>{2, 5000}));
    EXPECT_EQ(stub.last("SendCmdArray")->args, (std::vector<int64_t>{2, 32767, 0}));
    stub.calls.clear();
    link::openInstrumentPort(2, 0, true); // no automatic search unless it is switched on
    EXPECT_EQ(stub.calls[0].args, (std::vector<int64_t>{2, 0, 38400}));
    host::autoBaudSearch = true;
    stub.calls.clear();
    link::openInstrumentPort(2, 0, true);
    // With the search on, the stored 38400 is not used: the open is given 9600 and its second
    // argument is 3, not 0.
    EXPECT_EQ(stub.calls[0].args, (std::vector<int64_t>{2, 3, 9600}));
}

TEST_F(CommandLayerStub, FailedOpenSetsNothingAndSendsNothing) {
    stub.openResult = -9003;
    // A failed open ends there, with no timeout and no sync. A port outside 0 to 254 raises
    // without reaching the library, so the count below stays 2.
    EXPECT_EQ(link::openInstrumentPort(0), -9003);
    EXPECT_EQ(link::openAudiometerPort(0, false), -9003);
    EXPECT_EQ(stub.names(), (std::vector<std::string>{"OpenPort", "OpenPort"}));
    EXPECT_EQ(errorNumberOf([] { link::openInstrumentPort(255); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorNumberOf([] { link::openAudiometerPort(-1, false); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(stub.calls.size(), 2u);
}

// --- binding ---------------------------------------------------------------------------------

class Binding : public LinkTest {};

TEST_F(Binding, MissingLibraryReachesTheTrapAndTheNextCallBindsOnceItIsThere) {
    zam::testing::TempDir folder;
    const auto path = (folder.path() / "libVostCom.so").string();
    link::setVostComPath(path);
    EXPECT_EQ(link::GetMachineType(4), -1);
    ASSERT_EQ(ui_.messages().shown.size(), 1u);
    EXPECT_EQ(ui_.messages().shown[0].text, "GetMachineTypeFile not found: " + path);
    EXPECT_EQ(link::identification.machineType, -1);

    // No reset is needed: a failed bind leaves the library unbound, so the next call tries the
    // same path again.
    std::filesystem::copy_file(ZAM_VOSTCOM_LIBRARY, path);
    EXPECT_EQ(link::GetMachineType(4), -1); // COM5 has no link: an open that fails, no fault
    EXPECT_EQ(ui_.messages().shown.size(), 1u);
    EXPECT_EQ(link::callClosePort(4), 0);
}

TEST_F(Binding, MissingEntryNamesIt) {
    // This library loads but has no OpenPort, the first entry looked up. The register read turns
    // error 453 into -1002; callClosePort lets it through.
    link::setVostComPath(ZAM_PELLAR32_LIBRARY);
    link::VORPRegisterBlock block;
    EXPECT_EQ(link::readVORPRegisters(block), -1002);
    try {
        link::callClosePort(0);
        FAIL() << "bound a library without the port API";
    } catch (const rt::Error& e) {
        EXPECT_EQ(e.number(), 453);
        EXPECT_EQ(e.description(), std::string("Can't find DLL entry point OpenPort in ") + ZAM_PELLAR32_LIBRARY);
    }
}

// --- against the simulator -------------------------------------------------------------------

class CommandLayerSim : public LinkTest {};

TEST_F(CommandLayerSim, ShortReplyLeavesZerosAfterItsWords) {
    auto& s = instrument(2);
    ASSERT_EQ(link::openInstrumentPort(1, 1), 0);
    link::replyBuffer.fill(9);
    const std::vector<int16_t> data{5, -6, 7};
    EXPECT_EQ(link::sendCommand(33, 3, data, 1, true), 0); // echoed
    EXPECT_EQ(link::replyBuffer[0], 5);
    EXPECT_EQ(link::replyBuffer[1], -6);
    EXPECT_EQ(link::replyBuffer[2], 7);
    EXPECT_TRUE(std::all_of(link::replyBuffer.begin() + 3, link::replyBuffer.end(), [](int16_t w) { return w == 0; }));
    EXPECT_EQ(dataOf(s, 33).size(), 1u);
}

TEST_F(CommandLayerSim, RefusedEveryTimeEndsAfterTheTenthNak) {
    auto& s = instrument(2);
    ASSERT_EQ(link::openInstrumentPort(1, 1), 0);
    // Ten refusals use up the tries. The send still gives 0, as it does not wait for acceptance;
    // the failure comes with the reply.
    s.aimFault(33, sim::AimedFault::Nak, 10);
    EXPECT_EQ(link::sendCommand(33, 0, link::replyBuffer, 1), 0);
    EXPECT_EQ(link::readReply(1), -9023);
    EXPECT_TRUE(std::all_of(link::replyBuffer.begin(), link::replyBuffer.end(), [](int16_t w) { return w == -32768; }));
    const auto log = s.commands();
    EXPECT_EQ(std::ranges::count_if(log, [](const sim::Command& c) { return c.code == 33; }), 10);
}

TEST_F(CommandLayerSim, SilentInstrumentEndsTheNextSendThroughTheNoPollTimeout) {
    silentPort(3);
    ASSERT_EQ(link::openInstrumentPort(2, 1), 0); // the sync stays queued
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link::sendCommand(28, 0, link::replyBuffer, 2), -9010);
    // The sync of the open was queued before the clock started, so the wait may measure a little
    // less than 5 s.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4s); // the 5000 ms set at open, in 55 ms ticks
}

} // namespace
} // namespace linktest
