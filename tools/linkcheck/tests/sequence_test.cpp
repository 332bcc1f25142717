// Whole test runs on an 80x25 buffer against the scripted driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake_pellar.h"
#include "linkcheck/link_check.h"

namespace linkcheck {
namespace {

using testing::FakePellar;

// Compared as a whole line, so the blanks count: the explanation text writes COM 3, the
// information box COM3.
const std::string successCom3 = "Success!   The Pellar RS232 communication link on COM 3 is operational.";

// Runs the whole LinkCheck against the scripted driver in one thread. RunLinkCheck comes back once
// a quit key is read or the input ends, so each test arranges its keys before the call. The driver
// calls onCycle with the number of each packet cycle, and that number goes on counting when a port
// key starts a new run. Keys are timed by the buffer's clock.
class SequenceTest : public ::testing::Test {
protected:
    SequenceTest() : check(buffer, driver.fn()) {}

    // Quits when the given packet cycle begins, and notes in which cycles the
    // success had already been reported.
    void quitAtCycle(int last)
    {
        // The callback runs later, inside RunLinkCheck, when this function has long returned. That
        // is why last is captured by value.
        driver.onCycle = [this, last](int cycle) {
            // Success is noticed when the next cycle begins: a success in cycle 25 is noted as 26.
            // Zero means that none was seen.
            if (check.run().testComplete && firstCompleteCycle == 0)
                firstCompleteCycle = cycle;
            if (cycle == last)
                buffer.queueKey(buffer.now(), 'q');
        };
    }
    // For runs that stop before the first packet cycle, where onCycle would not be called to queue
    // a key.
    void quitAt(uint32_t ms) { buffer.queueKey(ms, 'q'); }

    // Only whole, equal lines count, and only those still held in the explanation box, not lines
    // that have scrolled out.
    int linesWith(const std::string& text) const
    {
        const auto& lines = check.screen().explanationLines();
        return int(std::count(lines.begin(), lines.end(), text));
    }
    const std::string& lastMessage() const { return check.screen().messageLines().back(); }

    FakePellar driver;
    ScreenBuffer buffer;
    LinkCheck check;
    int firstCompleteCycle = 0;
};

TEST_F(SequenceTest, WorkingLinkSucceedsOnceAtTheTwentyFifthCycle)
{
    // 60 cycles are more than twice 25, so a success reported again after another 25 would show up
    // in the counts below.
    quitAtCycle(60);
    EXPECT_EQ(check.RunLinkCheck({"3"}), 0);
    EXPECT_EQ(firstCompleteCycle, 26);
    EXPECT_EQ(linesWith(successCom3), 1);
    EXPECT_TRUE(buffer.contains(successCom3));
    EXPECT_EQ(buffer.bells(), 1);
    EXPECT_TRUE(buffer.contains("TXA10  Ver 6.20"));
    EXPECT_EQ(check.run().currentError, 0u);

    // The run closed its port, the cursor is back, row 25 is blank.
    EXPECT_TRUE(driver.openPorts().empty());
    EXPECT_FALSE(check.link().state.portOpen);
    EXPECT_TRUE(buffer.cursorVisible());
    EXPECT_EQ(buffer.cursorRow(), 24);
    EXPECT_EQ(buffer.text(1, 25, 79), std::string(79, ' '));

    // The steps in their order, then the driver information.
    const auto& m = check.screen().messageLines();
    // The four steps are the newest of the six messages and so stand at indices 2 to 5.
    EXPECT_EQ(m[2], "Testing for presence of RS232 port hardware.");
    EXPECT_EQ(m[3], "Testing RS232 port operation.");
    EXPECT_EQ(m[4], "Testing for presence of Pellar driver.");
    EXPECT_EQ(m[5], "Testing Pellar driver operation.");
    EXPECT_EQ(buffer.text(12, 4, 5), "V6.10");
    EXPECT_EQ(buffer.text(12, 6, 4), "COM3");
    EXPECT_EQ(buffer.text(12, 7, 9), "9600   QA");
    EXPECT_EQ(buffer.text(28, 2, 44), bannerNotice);
    EXPECT_EQ(buffer.text(23, 1, 58), std::string(58, ' '));  // nothing right of the box on row 1
}

TEST_F(SequenceTest, NoSoundWithZ)
{
    quitAtCycle(30);
    // Z only silences the bell. The success line still appears.
    check.RunLinkCheck({"3", "Z"});
    EXPECT_EQ(linesWith(successCom3), 1);
    EXPECT_EQ(buffer.bells(), 0);
}

TEST_F(SequenceTest, CyclesSeekingTheRateAreNotCounted)
{
    // The first five cycles seek the rate and are not counted. The 25th counted cycle is then
    // cycle 30, and the success is seen at the start of cycle 31.
    driver.seeking = [](int cycle) { return cycle <= 5; };
    quitAtCycle(40);
    check.RunLinkCheck({"3"});
    EXPECT_EQ(firstCompleteCycle, 31);
}

TEST_F(SequenceTest, ErrorInTheTwentyFifthCycleMeansNoSuccessInThatRun)
{
    // The normal answer to a command is the command's own number. Cycle 25 alone answers with
    // another code.
    driver.responseCode = [](uint16_t command, int cycle) { return cycle == 25 ? uint16_t(0xFFFB) : command; };
    // 80 cycles leave room for two more stretches of 25 good ones, which shows that the success is
    // not made up for later in the same run.
    quitAtCycle(80);
    check.RunLinkCheck({"3"});
    EXPECT_EQ(firstCompleteCycle, 0);
    EXPECT_EQ(linesWith(successCom3), 0);
    EXPECT_EQ(buffer.bells(), 0);
}

// Cycles seeking the rate right after the 25th counted one leave the count at
// 25: the success is judged only in the cycle that counted the 25th.
struct SuccessCase {
    int errorCycle;     // 0: none
    // Both ends belong to the range, so 26 to 28 means three cycles.
    int seekFrom, seekTo;
    // Also the number of bells, as each reported success rings once.
    int successes;
};

class SuccessRuleTest : public SequenceTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(SuccessRuleTest, JudgedOnlyInTheTwentyFifthCountedCycle)
{
    // Copied so that the callbacks below can hold the case by value.
    const SuccessCase c = GetParam();
    driver.seeking = [c](int cycle) { return cycle >= c.seekFrom && cycle <= c.seekTo; };
    driver.responseCode = [c](uint16_t command, int cycle) {
        return cycle == c.errorCycle ? uint16_t(0xFFFB) : command;
    };
    quitAtCycle(45);
    check.RunLinkCheck({"3"});
    EXPECT_EQ(linesWith(successCom3), c.successes);
    EXPECT_EQ(buffer.bells(), c.successes);
}

// In the first case cycle 25 succeeds, and cycles 26 to 28, with the count still at 25, must not
// report it again. In the second, cycle 25 fails and the same three cycles must not turn that into
// a success. In the third, two early uncounted cycles move the 25th counted one to cycle 27.
INSTANTIATE_TEST_SUITE_P(Cycles, SuccessRuleTest,
                         ::testing::Values(SuccessCase{0, 26, 28, 1}, SuccessCase{25, 26, 28, 0},
                                           SuccessCase{0, 3, 4, 1}));

TEST_F(SequenceTest, PortKeyRestartsOnTheNewPort)
{
    driver.onCycle = [this](int cycle) {
        // Since the cycle number goes on across runs, B is pressed once only, and cycle 40 leaves
        // the second run time for its 25 counted cycles.
        if (cycle == 3)
            buffer.queueKey(buffer.now(), 'B');
        if (cycle == 40)
            buffer.queueKey(buffer.now(), 'q');
    };
    check.RunLinkCheck({"3"});
    // Each run opens twice: the hardware step, then the driver port itself.
    EXPECT_EQ(driver.opens[2], 2);
    // The driver numbers ports from 0, so key B, COM 11, is port 10 here.
    EXPECT_EQ(driver.opens[10], 2);
    EXPECT_TRUE(driver.openPorts().empty());  // COM 3 was closed by its own run
    EXPECT_TRUE(buffer.contains("Success!   The Pellar RS232 communication link on COM B is operational."));
    EXPECT_EQ(buffer.text(12, 6, 5), "COM11");
}

// A key pressed in the delay after the port key is forgotten when the run
// ends, a key without a character with its scan code.
class ForgottenKeyTest : public SequenceTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ForgottenKeyTest, KeyInTheRunsLastDelayIsForgotten)
{
    driver.onCycle = [this](int cycle) {
        if (cycle == 3) {
            buffer.queueKey(buffer.now(), 'B');
            // Ten milliseconds after B the old run is still in its last delay, so the key is
            // pending when that run ends.
            buffer.queueKeys(buffer.now() + 10, GetParam());
        }
        if (cycle == 40)
            buffer.queueKey(buffer.now(), 'q');
    };
    check.RunLinkCheck({"3"});
    // Ending at cycle 40 shows that the early key did not quit the program. Page Down arrives as 0
    // and 0x51, and 0x51 is also the letter Q: dropping only the 0 would leave a Q behind and
    // quit.
    EXPECT_EQ(driver.cycle, 40);
    EXPECT_TRUE(buffer.contains("Success!   The Pellar RS232 communication link on COM B is operational."));
}

// The length 2 is needed, since the string would otherwise end at its leading zero.
INSTANTIATE_TEST_SUITE_P(Keys, ForgottenKeyTest,
                         ::testing::Values(std::string("q"), std::string("\0\x51", 2)));  // Q; Page Down

TEST_F(SequenceTest, IrqKeyAndDigitRestartOnTheSamePort)
{
    driver.onCycle = [this](int cycle) {
        if (cycle == 3)
            buffer.queueKey(buffer.now(), 'I');
        if (cycle == 4)
            buffer.queueKey(buffer.now(), '7');
        if (cycle == 8)
            buffer.queueKey(buffer.now(), 'q');
    };
    check.RunLinkCheck({"3"});
    EXPECT_EQ(driver.opens[2], 4);  // two runs
    EXPECT_EQ(driver.opens.count(6), 0u);
}

TEST_F(SequenceTest, KeyWithoutCharacterTakesTheNextPlus128)
{
    driver.onCycle = [this](int cycle) {
        if (cycle == 3) {
            buffer.queueKey(buffer.now(), 0);
            buffer.queueKey(buffer.now(), 0x48);  // cursor up: nothing
        }
        if (cycle == 5) {
            buffer.queueKey(buffer.now(), 0);
            // 'Q' is 81, so the code queued is 209. Adding 128 gives 337, which in eight bits is
            // 81 again, so this pair quits in cycle 5 while the cursor key before it did nothing.
            buffer.queueKey(buffer.now(), 'Q' + 128);
        }
    };
    check.RunLinkCheck({"3"});
    EXPECT_EQ(driver.cycle, 5);
}

TEST_F(SequenceTest, MissingPortHardware)
{
    driver.missingPorts = {2};
    quitAt(5000);
    check.RunLinkCheck({"3"});
    EXPECT_EQ(lastMessage(), "** Error: Could not find COM 3 port hardware **");
    // The first and the last line are both still in the box, so the explanation fits without
    // scrolling its own beginning away.
    EXPECT_EQ(check.screen().explanationLines().front(),
              "The hardware for the selected RS232 port is either not in the computer,");
    EXPECT_EQ(check.screen().explanationLines().back(), "that the MSDOS program was using in Windows 95.");
    EXPECT_EQ(check.run().currentError, uint32_t(errNoHardware));
    EXPECT_EQ(driver.cycle, 0);
    EXPECT_TRUE(buffer.contains("NO HARDWARE"));
}

TEST_F(SequenceTest, PortWhoseLinkDoesNotRunFailsTheOperationStep)
{
    // The hardware step still passes with this setting; it is the next step that fails, before any
    // packet cycle.
    driver.linkRuns = false;
    quitAt(5000);
    check.RunLinkCheck({"4"});
    EXPECT_EQ(lastMessage(), "** Error: Windows API is not working on COM 4 **");
    EXPECT_EQ(check.screen().explanationLines().back(),
              "correct the problem with your selected Windows RS232 COM port hardware.");
    EXPECT_EQ(check.run().currentError, uint32_t(errPortNotWorking));
    EXPECT_EQ(driver.cycle, 0);
}

TEST_F(SequenceTest, DriverNotDetected)
{
    driver.presenceCode = 0;
    quitAt(5000);
    // No port is named, so the run starts on the program's own choice. The texts checked here
    // carry no port number.
    check.RunLinkCheck({});
    EXPECT_EQ(lastMessage(), "** Warning: Pellar driver was not detected **");
    EXPECT_EQ(check.screen().explanationLines().back(), "be able to correctly run this test.");
    EXPECT_EQ(driver.cycle, 0);
}

TEST_F(SequenceTest, SilentInstrumentGetsTheNoPollExplanation)
{
    driver.instrumentPolls = false;
    // Cycles go on without a poll, so the quit can hang on a cycle number here as well.
    quitAtCycle(20);
    check.RunLinkCheck({"3"});
    EXPECT_EQ(lastMessage(), "** Error: No Poll being received **");
    EXPECT_EQ(linesWith("Not receiving a poll is an indication that the Korva instrument is not"), 1);
    EXPECT_EQ(check.run().currentError, uint32_t(errNoPoll));
    EXPECT_EQ(linesWith(successCom3), 0);
}

TEST_F(SequenceTest, RateSearchThatNeverEndsIsExplainedOnce)
{
    driver.seeking = [](int) { return true; };
    quitAtCycle(250);
    check.RunLinkCheck({"3"});
    const auto& m = check.screen().messageLines();
    EXPECT_EQ(std::count(m.begin(), m.end(), "** Error: Unable to find external device baudrate **"), 1);
    // Cycles that seek the rate do not count, so even 250 of them leave the count at 0.
    EXPECT_EQ(check.run().cycleCount, 0);
}

TEST_F(SequenceTest, ShortIdentifyResponseShowsMachineTypeZero)
{
    // The response ends before a machine type, which is then taken as zero and shown as MQ2.
    // Version 35 becomes 0.35.
    driver.identifyData = {35, 1, 0, 2, 0};
    quitAtCycle(30);
    check.RunLinkCheck({"3"});
    EXPECT_TRUE(buffer.contains("MQ2  Ver 0.35"));
}

TEST_F(SequenceTest, IdleAnswerOffWithQ)
{
    quitAtCycle(3);
    // As an argument q turns the idle answer off, which blanks the Q in the speed row. As a key it
    // quits.
    check.RunLinkCheck({"3", "q"});
    EXPECT_EQ(buffer.text(12, 7, 9), "9600    A");
}

// Keys from a pipe or file: at its end the program ends by itself, but only
// once the run in progress has shown its result.
TEST(EndOfInputTest, TheRunsResultEndsTheProgram)
{
    const struct {
        const char* name;
        // Applied to the fresh driver before LinkCheck is built on it.
        std::function<void(FakePellar&)> setUp;
        std::string keys;
        std::string shown;
    } cases[] = {
        {"working link", [](FakePellar&) {}, "", successCom3},
        {"a port key first", [](FakePellar&) {}, "5",
         "Success!   The Pellar RS232 communication link on COM 5 is operational."},
        {"silent instrument", [](FakePellar& d) { d.instrumentPolls = false; }, "",
         "Not receiving a poll is an indication that the Korva instrument is not"},
        {"missing port", [](FakePellar& d) { d.missingPorts = {2}; }, "",
         "that the MSDOS program was using in Windows 95."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePellar fake;
        c.setUp(fake);
        ScreenBuffer screen;
        LinkCheck run(screen, fake.fn());
        // Keys and end of input are both due at time 0, before the run starts. The expected line
        // therefore appears only if the program finishes the run after it has met the end, and
        // with a port key first, it is the run on the new port that counts.
        screen.queueKeys(0, c.keys);
        screen.endInput(0);
        EXPECT_EQ(run.RunLinkCheck({"3", "Z"}), 0);
        const auto& lines = run.screen().explanationLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.shown), lines.end()) << screen.dump();
        EXPECT_TRUE(fake.openPorts().empty());
        EXPECT_TRUE(screen.cursorVisible());
    }
}

} // namespace
} // namespace linkcheck
