// The simulated TAX's state replies, a script's steps and a gate, through the library and the
// command layer as the module meets them.
#include "korva/sim/script.h"
#include "link_fixture.h"

namespace linktest {
namespace {

class SimScript : public LinkTest {
protected:
    // Sends the code with no data words, reads the reply and returns a copy of its first words.
    // The copy matters because the next exchange reuses link::replyBuffer. EXPECT is used since
    // ASSERT cannot stand in a function that returns a value.
    std::vector<int16_t> ask(int16_t code, size_t words) {
        EXPECT_EQ(link::sendCommand(code, 0, link::replyBuffer, 1), 0);
        EXPECT_EQ(link::readReply(1), 0);
        return {link::replyBuffer.begin(), link::replyBuffer.begin() + static_cast<std::ptrdiff_t>(words)};
    }
};

TEST_F(SimScript, TaxAnswersItsStateRequests) {
    auto& s = instrument(2);
    auto tax = model<sim::TaxAudiometer>(s, sim::Model::Tax102);
    std::vector<uint16_t> regs(14);
    // Gives each register its own value, 0x200 to 0x20D, so that a shifted or swapped word shows
    // in the reply.
    for (size_t i = 0; i < regs.size(); ++i) regs[i] = static_cast<uint16_t>(0x200 + i);
    tax->registers().setWords(regs);
    tax->setState({.stateWord = 7, .readyWord = 1, .errorBits = 0x8080});
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);

    const auto state = ask(0x1006, 16);
    EXPECT_EQ(state[0], 7);
    // Register n stands in word n + 1, behind the state word: word 14 holds register 13, 0x20D.
    for (size_t k = 1; k <= 14; ++k) EXPECT_EQ(state[k], 0x200 + int(k) - 1) << "word " << k;
    EXPECT_EQ(state[15], 0); // 15 words, zeros after them
    EXPECT_EQ(ask(0x1007, 2), (std::vector<int16_t>{1, 0}));
    EXPECT_EQ(ask(0x1008, 3), (std::vector<int16_t>{0, int16_t(0x8080), 0}));
    for (int16_t code : {0x1020, 0x101F}) {
        EXPECT_EQ(ask(code, 1), std::vector<int16_t>{0}) << code;
    }
    // None of the requests above may change a register.
    EXPECT_EQ(tax->registers().words(), regs);
}

TEST_F(SimScript, StepsFireAfterTheirCommandsAndTheNextRequestSeesThem) {
    auto& s = instrument(2);
    auto tax = model<sim::TaxAudiometer>(s, sim::Model::Tax100);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    // The steps run in sequence, and a step starts counting once the one before it has fired. The
    // first 0x1006 fires the set, the third fires the bits, the first 0x1008 fires the errors, and
    // the next 0x1006 fires the hang-up.
    auto script = sim::Script::play(s, tax, sim::Script::parse("set 8 1000 4000 0 1\n"
                                                               "after 2 bits 0 0x0100\n"
                                                               "after 1 0x1008 errors 0x8000\n"
                                                               "after 1 hangup\n"));
    // Word 9 is register 8, the first one that the set step writes.
    EXPECT_EQ(ask(0x1006, 10)[9], 0);  // the first request still sees the old state
    EXPECT_EQ(ask(0x1006, 10)[9], 1000);
    EXPECT_EQ(ask(0x1006, 2)[1], 0);   // the second since the step before
    ask(0x1007, 1);                    // other codes do not count
    EXPECT_EQ(ask(0x1006, 2)[1], 0x0100);
    EXPECT_EQ(ask(0x1008, 2)[1], 0);
    EXPECT_EQ(ask(0x1008, 2)[1], int16_t(0x8000));
    EXPECT_EQ(script->stepsDone(), 3u);
    EXPECT_EQ(ask(0x1006, 2)[1], 0x0100); // its answer went out; the hang-up takes the next one
    EXPECT_TRUE(script->finished());
    EXPECT_NE(link::sendCommand(0x1006, 0, link::replyBuffer, 1, true), 0);
    EXPECT_TRUE(s.hungUp());
}

// No port is opened and no command sent, so time alone drives the steps. The 10s is an upper limit
// for a slow machine, not a fixed delay.
TEST_F(SimScript, AWaitStepFiresOnTime) {
    auto& s = instrument(2);
    auto tax = model<sim::TaxAudiometer>(s, sim::Model::Tax100);
    auto script = sim::Script::play(s, tax, sim::Script::parse("wait 50 set 2 2000\nwait 50 set 3 3000\n"));
    ASSERT_TRUE(script->waitForSteps(2, 10s));
    EXPECT_EQ(tax->registers().get(2), 2000);
    EXPECT_EQ(tax->registers().get(3), 3000);
}

TEST_F(SimScript, AGateHoldsTheAnswerUntilItOpens) {
    auto& s = instrument(2);
    auto tax = model<sim::TaxAudiometer>(s, sim::Model::Tax100);
    tax->registers().set(0, 0x0101);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    s.closeGate(0x1006);
    // Atomic because this thread reads it while the other still runs; word1 can be plain because
    // it is read after the join.
    std::atomic<bool> answered{false};
    int16_t word1 = 0;
    std::thread module([&] {
        // Held over the send, the reply and the read of word 1, so that the three stay one
        // exchange on the shared buffer.
        link::ExchangeLock hold;
        link::sendCommand(0x1006, 0, link::replyBuffer, 1);
        if (link::readReply(1) == 0) word1 = link::replyBuffer[1];
        answered = true;
    });
    // Without this wait the next check could pass merely because the thread had not sent its
    // request yet.
    ASSERT_TRUE(s.waitAtGate(0x1006, 10s));
    EXPECT_FALSE(answered.load());
    tax->registers().set(0, 0x0001); // what the model holds when the gate opens is what goes
    s.openGate(0x1006);
    module.join();
    EXPECT_TRUE(answered.load());
    EXPECT_EQ(word1, 0x0001);
}

} // namespace
} // namespace linktest
