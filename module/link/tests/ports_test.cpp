// Opening a side's port, the baud the library found, the no-poll timeout through the register
// block, the pauses, and the identification routines.
#include "link_fixture.h"
#include "stub_link.h"

namespace linktest {
namespace {

using Clock = std::chrono::steady_clock;

// Tests the arguments handed to the library, without a simulator or a module folder: StubLink
// records the calls, and its `pellar` hook can fill the registers that a call returns. The link's
// globals are reset before each test, since the link keeps its results there.
class PortsStub : public ::testing::Test {
protected:
    void SetUp() override { resetLinkState(); }
    StubLink stub;
    zam::ui::ScriptedUi ui;
};

TEST_F(PortsStub, AudiometerOpenTakesItsTableOrTheSearchAndRemembersThePort) {
    host::audiometerBaudRates[2] = 19200;
    EXPECT_EQ(link::openAudiometerPort(2, true), 0);
    // The arguments are the port, a mode and the baud from the side's own table. The mode is 0
    // with the automatic baud search off and 3 with it on, as the analyzer's open below shows.
    EXPECT_EQ(stub.calls[0].args, (std::vector<int64_t>{2, 0, 19200}));
    EXPECT_EQ(link::scanState.lastAudiometerScanPort, 2);
    host::autoBaudSearch = true;
    stub.calls.clear();
    link::openAnalyzerPort(5, true);
    EXPECT_EQ(stub.calls[0].args, (std::vector<int64_t>{5, 3, 9600}));
    EXPECT_EQ(link::scanState.lastAnalyzerScanPort, 5);
    // The analyzer's open must leave the audiometer's remembered port alone; the two sides keep
    // separate entries.
    EXPECT_EQ(link::scanState.lastAudiometerScanPort, 2);
}

TEST_F(PortsStub, RealBaudFromTheDivisor) {
    struct Case {
        intptr_t si;
        int32_t baud;
    };
    // The baud is 115200 divided by SI, cut to a whole number: 12 gives 9600, and 7 gives 16457
    // from 16457.14. A divisor of 0 gives 0 instead of a division by zero.
    for (auto c : {Case{12, 9600}, Case{1, 115200}, Case{0, 0}, Case{6, 19200}, Case{7, 16457}}) {
        stub.pellar = [&](TPellarRegs& r) { r.SI = c.si; };
        EXPECT_EQ(link::getRealBaudRateAudiometer(3), c.baud) << c.si;
        EXPECT_EQ(link::scanState.realBaudRateAudiometer, c.baud);
        EXPECT_EQ(stub.last("CallPellar")->args[0], -1);
        EXPECT_EQ(stub.last("CallPellar")->args[3], 3);
    }
    // The handler from the loop refers to the loop's `c`, which is gone by now, so it has to be
    // replaced before the next call.
    stub.pellar = [](TPellarRegs& r) { r.SI = 4; };
    EXPECT_EQ(link::getRealBaudRateAnalyzer(1), 28800);
    EXPECT_EQ(link::scanState.realBaudRateAnalyzer, 28800);
}

TEST_F(PortsStub, NoPollTimeoutInTicksThroughTheAnalyzersBlock) {
    link::pellarRegisters.analyzerPellarRegs.SI = 77; // a field the call leaves as it was
    link::setNoPollTimeoutPellar(4, 10000);
    // At the PC timer's rate of about 18.2065 ticks a second, 10000 ms are 182.07 ticks and 5000
    // ms are 91.03; the counts expected here are the next whole numbers, 183 and 92.
    EXPECT_EQ(stub.last("CallPellar")->args, (std::vector<int64_t>{-233, 183, 0xFF, 4}));
    EXPECT_EQ(link::pellarRegisters.analyzerPellarRegs.SI, 77);
    link::setNoPollTimeoutPellar(4, 5000);
    EXPECT_EQ(stub.last("CallPellar")->args[1], 92);
    stub.calls.clear();
    // A time of zero or less makes no call at all, so the timeout set before stays in force.
    link::setNoPollTimeoutPellar(4, 0);
    link::setNoPollTimeoutPellar(4, -5);
    EXPECT_TRUE(stub.calls.empty());
}

// On the steady clock each pause returns only once more than its time has passed: a bound
// that holds however long the machine keeps the test waiting.
TEST(Waits, LastMoreThanTheirTime) {
    using Ms = std::chrono::duration<double, std::milli>;
    struct Case {
        std::function<void()> wait;
        Ms moreThan;
    };
    const Case cases[] = {
        {link::wait100Milliseconds, Ms(101)},
        {link::wait300Milliseconds, Ms(301)},
        {[] { link::waitMilliseconds(42.5f); }, Ms(42.5)},
        {[] { link::waitMilliseconds(0); }, Ms(0)},
        {[] { link::waitSeconds(0); }, Ms(500)}, // half a second still rounds to 0
    };
    for (const auto& c : cases) {
        // The start is taken before the pause, so a delay of the thread can only lengthen the
        // measured time. There is no upper bound, which a busy machine could break.
        const auto start = Clock::now();
        c.wait();
        EXPECT_GT(Clock::now() - start, c.moreThan) << c.moreThan.count();
    }
}

// While the scoped object lives, the pauses go to the recording clock. The inner block ends that
// before the last check, which needs the normal clock back.
TEST(Waits, GoThroughTheClockSetByATest) {
    link::RecordingLinkClock clock;
    {
        link::ScopedLinkClock scoped(clock);
        const int64_t before = clock.milliseconds();
        link::wait100Milliseconds();
        link::wait300Milliseconds();
        link::waitMilliseconds(42.5f);
        link::waitMilliseconds(0);
        link::waitSeconds(2);
        // Each pause went to the recording clock, which moves on by it instead of sleeping; a
        // pause of 0 too, by one tick of the millisecond count.
        EXPECT_EQ(clock.milliseconds() - before, 102 + 302 + 43 + 1 + 2501);
    }
    using W = link::RecordingLinkClock::Wait;
    // The flag tells a pause in seconds from one in milliseconds. The record holds the 2 as
    // passed, without the half second that the clock adds.
    EXPECT_EQ(clock.waits(), (std::vector<W>{{false, 101}, {false, 301}, {false, 42.5}, {false, 0}, {true, 2}}));
    EXPECT_NE(&link::linkClock(), static_cast<link::LinkClock*>(&clock));
}

// --- identification against the simulator -----------------------------------------------

class Identify : public LinkTest {};

// The type returned is not always the model's number: the MQ4 comes back as 8000, and the MQ1 as
// -1, the value for no instrument, which also sets the version to -1.
TEST_F(Identify, EachModelAsTheRoutinesReportIt) {
    struct Case {
        sim::Model model;
        int16_t type;
    };
    const Case cases[] = {{sim::Model::Tax102, 102}, {sim::Model::Tax108, 108}, {sim::Model::Vorp, 135},
                          {sim::Model::Mq4, 8000},   {sim::Model::Mq1, -1},     {sim::Model::Mq7, 35}};
    for (const auto& c : cases) {
        // Each round puts a new simulator on COM3; takeOver in the fixture's settings allows it to
        // replace the last one. The port is closed at the end of a round so that the next model is
        // met on a fresh connection.
        auto& s = instrument(3);
        model(s, c.model);
        EXPECT_EQ(link::GetMachineType(2), c.type) << sim::modelName(c.model);
        EXPECT_EQ(link::identification.machineVersion, c.type == -1 ? -1 : sim::identityOf(c.model).version);
        EXPECT_EQ(link::GetMachineTypeAudiometer(2), c.type) << sim::modelName(c.model);
        EXPECT_EQ(link::identification.machineType, c.type);
        link::callClosePort(2);
    }
}

TEST_F(Identify, Mq2CountsFromVersionTwo) {
    auto& s = instrument(3);
    model(s, sim::Model::Mq2);
    EXPECT_EQ(link::GetMachineType(2), 0);
    EXPECT_EQ(link::identification.machineVersion, 3);
    // Only the version changes in the copied identity, so the switch from type 0 to -1 is due to
    // it alone: 3 is accepted, 1 is not.
    auto id = s.identity();
    id.version = 1;
    s.setIdentity(id);
    EXPECT_EQ(link::GetMachineType(2), -1);
    EXPECT_EQ(link::identification.machineVersion, -1);
}

// A missing reply is not passed on as an error code; it ends in the same -1 as an instrument that
// is not recognised.
TEST_F(Identify, NoAnswerToTheSecondIdentifyDecodesAsNone) {
    auto& s = instrument(3);
    model(s, sim::Model::Tax100);
    s.setQuietTime(50ms);
    s.aimFault(28, sim::AimedFault::NoAnswer, 1); // the first send went; its reply is not needed
    s.aimFault(28, sim::AimedFault::NoAnswer, 20);
    EXPECT_EQ(link::GetMachineType(2), -1);
    EXPECT_EQ(link::identification.machineType, -1);
}

TEST_F(Identify, MissingPortGivesNoneWithoutAReport) {
    // Values other than -1 are put in first, so the check proves that a failed identification
    // overwrites an earlier result.
    link::identification = {100, 3, 0};
    EXPECT_EQ(link::GetMachineType(6), -1);
    EXPECT_EQ(link::identification.machineVersion, -1);
    EXPECT_EQ(link::GetMachineTypeAudiometer(6), -1);
    EXPECT_TRUE(ui_.messages().shown.empty());
}

TEST_F(Identify, RefusedIdentifyFailsTheAudiometerRoutine) {
    auto& s = instrument(3);
    model(s, sim::Model::Tax100);
    s.aimFault(28, sim::AimedFault::Refused);
    EXPECT_EQ(link::GetMachineTypeAudiometer(2), -1);
    // The fault hits a single identify. The second call gives 100, so the routine carries nothing
    // over from the failure and may simply be called again.
    EXPECT_EQ(link::GetMachineTypeAudiometer(2), 100);
}

} // namespace
} // namespace linktest
