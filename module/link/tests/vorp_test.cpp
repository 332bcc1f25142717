// The VORP register block against a simulated VORP on COM2, the audiometer port.
#include "link_fixture.h"

namespace linktest {
namespace {

// Checks the link's register reads and writes by comparing the returned code and the caller's
// block with what the simulated instrument holds or received. The usual order is a model on
// instrument 2, then port index 1 opened, then the link calls. Reads go out as command 0x1001 and
// writes as 0x1002, which is how faults are aimed and sent data is counted.
class VorpLink : public LinkTest {};

TEST_F(VorpLink, ReadGivesTheTwentySixRegisters) {
    auto& s = instrument(2);
    auto vorp = model<sim::VorpAudiometer>(s, sim::Model::Vorp);
    std::vector<uint16_t> regs(26);
    for (size_t i = 0; i < regs.size(); ++i) regs[i] = static_cast<uint16_t>(0x100 + i);
    regs[0] = 0x2020; // send bit and patient response
    vorp->registers().setWords(regs);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    // Starts with 3 entries of 7, so the size of 26 afterwards shows that the read resizes the
    // caller's block.
    link::VORPRegisterBlock block(3, 7);
    EXPECT_EQ(link::readVORPRegisters(block), 0);
    ASSERT_EQ(block.size(), 26u);
    EXPECT_EQ(block[0], 0x2020);
    EXPECT_EQ(block[25], 0x100 + 25);
}

TEST_F(VorpLink, FailedReadGivesTheCodeAndTheFill) {
    link::VORPRegisterBlock block(40, 1);
    EXPECT_EQ(link::readVORPRegisters(block), -9003); // COM2 not open
    // Failure replaces size and content alike: 40 ones become 26 entries of -32768, so no stale
    // value passes for a register.
    EXPECT_EQ(block, link::VORPRegisterBlock(26, -32768));

    auto& s = instrument(2);
    model(s, sim::Model::Vorp);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    s.aimFault(0x1001, sim::AimedFault::Refused);
    EXPECT_EQ(link::readVORPRegisters(block), -9024);
    EXPECT_EQ(block, link::VORPRegisterBlock(26, -32768));
}

TEST_F(VorpLink, WriteSendsExactlyTwentySixWords) {
    auto& s = instrument(2);
    auto vorp = model<sim::VorpAudiometer>(s, sim::Model::Vorp);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    link::VORPRegisterBlock block(30);
    // Entry 25 holds 25 * 3 = 75, the last value to arrive; entries 26 to 29 are cut off.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>(i * 3);
    EXPECT_EQ(link::writeVORPRegisters(block), 0);
    settle(1);
    EXPECT_EQ(dataOf(s, 0x1002).at(0).size(), 26u);
    EXPECT_EQ(vorp->registers().get(25), 75);

    EXPECT_EQ(link::writeVORPRegisters(link::VORPRegisterBlock(14)), -1000); // too short: nothing sent
    EXPECT_EQ(dataOf(s, 0x1002).size(), 1u);
}

TEST_F(VorpLink, ModelTakesTheOneChannelWriteAndItsPollParameters) {
    auto& s = instrument(2);
    auto vorp = model<sim::VorpAudiometer>(s, sim::Model::Vorp);
    vorp->registers().set(20, 0x55);
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    const std::vector<int16_t> words(20, 9);
    // The count argument, not the vector's 20 entries, sets the length: 14 words fill registers 0
    // to 13 and leave 14 onwards alone.
    EXPECT_EQ(link::sendCommand(0x1002, 14, words, 1, true), 0);
    EXPECT_EQ(vorp->registers().get(13), 9);
    EXPECT_EQ(vorp->registers().get(14), 0);
    EXPECT_EQ(vorp->registers().get(20), 0x55);
    EXPECT_EQ(link::sendCommand(0x1002, 20, words, 1, true), -9024); // neither 14 nor 26 words
    // Register 14 lies inside the refused 20 words, so its 0 shows that nothing was stored in
    // part.
    EXPECT_EQ(vorp->registers().get(14), 0);

    // Asked before command 73 changes anything, so 40 and 20 are the model's starting values.
    EXPECT_EQ(link::sendCommand(74, 0, words, 1, true), 0);
    EXPECT_EQ(link::replyBuffer[0], 40);
    EXPECT_EQ(link::replyBuffer[1], 20);
    const std::vector<int16_t> poll{30, 10};
    EXPECT_EQ(link::sendCommand(73, 2, poll, 1, true), 0);
    EXPECT_EQ(vorp->pollParameters().get().delay, 30);
    EXPECT_EQ(vorp->pollParameters().get().holdoff, 10);

    // The TAX stop's last command, which the VORP's tone off sends too: answered, nothing changed.
    const auto before = vorp->registers().words();
    EXPECT_EQ(link::sendCommand(link::kTaxStimulusDone, 0, words, 1, true), 0);
    EXPECT_EQ(link::replyBuffer[0], 0);
    EXPECT_EQ(vorp->registers().words(), before);
}

} // namespace
} // namespace linktest
