// TAX register operations and connection checks against a simulated TAX audiometer on COM2,
// the audiometer port.
#include "link_fixture.h"

namespace linktest {
namespace {

class TaxLink : public LinkTest {
protected:
    // Puts a simulated TAX on COM2, keeps the simulator in sim_ for the later checks and opens the
    // port, so that the recorded codes start with the operation under test.
    std::shared_ptr<sim::TaxAudiometer> tax(sim::Model m = sim::Model::Tax100) {
        sim_ = &instrument(2);
        auto t = model<sim::TaxAudiometer>(*sim_, m);
        EXPECT_EQ(link::openAudiometerPort(1, false), 0); // as a check before would have left it
        return t;
    }
    // The blocks that reached the audiometer, in order.
    std::vector<std::vector<uint16_t>> writes() const { return dataOf(*sim_, 0x1002); }
    // Null until tax() or the test sets it; writes() dereferences it without a check.
    sim::Simulator* sim_ = nullptr;
};

TEST_F(TaxLink, PresentOnTheRightWithTheDefaultPanel) {
    auto t = tax();
    // The values differ from what the stimulus writes, so that both the changed and the kept
    // registers can be told apart afterwards.
    t->registers().setWords(std::vector<uint16_t>{0x1616, 7, 500, 3000, 2, 2, 1, 8, 250, 100, 5, 3, 4, 9});
    // A known TAX type is taken without asking the instrument, which keeps identify requests out
    // of the codes checked below.
    host::instrumentPorts.audiometerType = 100;
    link::presentAudiometerStimulus(1000, 42.5f, 0);
    settle(1);
    const auto r = t->registers().words();
    // The right side uses r8 to r12: the frequency 1000, the level times 100 (42.5 gives 4250),
    // then the routing. The left side's r2 to r6 and the rest keep their values. In r0 the old
    // 0x1616 is gone, as the default panel has those options off.
    EXPECT_EQ(r, (std::vector<uint16_t>{0x8180, 7, 500, 3000, 2, 2, 1, 8, 1000, 4250, 0, 1, 0, 9}));
    EXPECT_EQ(codes(*sim_), (std::vector<uint16_t>{0x1001, 0x1002}));
}

TEST_F(TaxLink, PresentOnTheLeftWithThePanelsRoutingAndToneSettings) {
    auto t = tax();
    // r0 starts with 0x0100, the bit that stands for the right stimulus, to show that presenting
    // on the left leaves it on.
    t->registers().setWords(std::vector<uint16_t>{0x0100, 0, 0, 0, 0, 0, 0, 0, 250, 100, 5, 3, 4, 0});
    host::instrumentPorts.audiometerType = 102;
    // The first, third and fifth values are the left side's and end up in r4, r5 and r6 as 5, 2
    // and 7. The three flags together give the 0x1616 in r0.
    link::taxPanelSettings = {5, 1, 2, 3, 7, 6, true, true, true};
    link::presentAudiometerStimulus(4000, 37.25f, 1);
    settle(1);
    // The left side uses r2 to r6, with 37.25 stored as 3725. r0 comes to 0x9797: the old 0x0100,
    // 0x8081 for the left stimulus and 0x1616 for the options.
    EXPECT_EQ(t->registers().words(),
              (std::vector<uint16_t>{0x0100 | 0x8081 | 0x1616, 0, 4000, 3725, 5, 2, 7, 0, 250, 100, 5, 3, 4, 0}));
}

// Each operation reads the block, changes bits of r0 and writes the whole block back; the table
// gives r0 before and after.
TEST_F(TaxLink, ReleaseAndTalkForward) {
    struct Case {
        const char* name;
        std::function<void()> op;
        uint16_t before;
        std::vector<uint16_t> written; // r0 of each write
        std::vector<uint16_t> codes;
    };
    // Release clears 0x8181, so 0x8989 becomes 0x0808. Stop talk forward clears 0x0101 first
    // (0x8888), sends 0x1021 and then does a full release, hence two writes. Stopping one side
    // clears its own bit: 0x0100 for the right, 0x0001 for the left.
    const Case cases[] = {
        {"release", link::releaseAudiometer, 0x8989, {0x0808}, {0x1001, 0x1002}},
        {"stop talk forward", link::stopTalkForward, 0x8989, {0x8888, 0x0808},
         {0x1001, 0x1002, 0x1021, 0x1001, 0x1002}},
        {"start talk forward", link::startTalkForward, 0x0000, {0x8989}, {0x1001, 0x1002}},
        {"stop right", link::stopAudiometerStimulusR, 0x8181, {0x8081}, {0x1001, 0x1002, 0x1021}},
        {"stop left", link::stopAudiometerStimulusL, 0x8181, {0x8180}, {0x1001, 0x1002, 0x1021}},
    };
    host::instrumentPorts.audiometerType = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = tax();
        t->registers().set(0, c.before);
        // A marker in the last register: each write must carry it back unchanged, which shows that
        // the block came from a read and went out whole.
        t->registers().set(13, 0x4321);
        c.op();
        settle(1);
        std::vector<uint16_t> r0;
        for (const auto& w : writes()) {
            // Must stop the test here, because w[13] below would read past the end of a shorter
            // block.
            ASSERT_EQ(w.size(), 14u);
            EXPECT_EQ(w[13], 0x4321);
            r0.push_back(w[0]);
        }
        EXPECT_EQ(r0, c.written);
        EXPECT_EQ(codes(*sim_), c.codes);
        // Closes the port so that the next case can start with a new model and open it again.
        link::callClosePort(1);
    }
}

TEST_F(TaxLink, FailedReadWritesNothing) {
    auto t = tax();
    t->registers().set(0, 0x8181);
    host::instrumentPorts.audiometerType = 100;
    sim_->aimFault(0x1001, sim::AimedFault::Nak, 10);
    link::stopAudiometerStimulusR();
    settle(1);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(codes(*sim_), std::vector<uint16_t>{0x1001});
    // Without a block read from the instrument there is nothing to change, so r0 keeps both
    // stimulus bits.
    EXPECT_EQ(t->registers().get(0), 0x8181);

    // Talk forward off: its own write is dropped, the release still reads afresh.
    sim_->clearCommands();
    sim_->aimFault(0x1001, sim::AimedFault::Nak, 10);
    // Stop talk forward makes two separate passes of read and write, so a failure of the first
    // does not hold back the second.
    link::stopTalkForward();
    settle(1);
    ASSERT_EQ(writes().size(), 1u);
    // The second pass read 0x8181 and cleared 0x8181, which leaves 0.
    EXPECT_EQ(writes()[0][0], 0x0000); // the release's own write
    EXPECT_EQ(std::ranges::count(codes(*sim_), 0x1021), 0); // nor the stop that follows a write
    EXPECT_EQ(t->registers().get(0), 0x0000);
}

TEST_F(TaxLink, KnownTaxTypeIsTrustedWithoutAnExchange) {
    tax();
    host::instrumentPorts.audiometerType = 102;
    EXPECT_TRUE(link::isTAXAudiometerConnected());
    EXPECT_TRUE(host::audiometerSettings.audiometerConnected);
    EXPECT_TRUE(link::isAudiometerConnected());
    host::instrumentPorts.audiometerType = 135;
    // Fails only if the check says yes without having sent a command. A yes after an exchange is
    // allowed, since the simulated instrument really is a TAX.
    EXPECT_FALSE(link::isTAXAudiometerConnected() && codes(*sim_).empty());
    EXPECT_TRUE(sim_->commands().size() > 0); // that one asked
    // Cleared so that the check below sees just the commands of the next call, which must rely on
    // the stored type.
    sim_->clearCommands();
    EXPECT_TRUE(link::isAudiometerConnected());
    EXPECT_TRUE(sim_->commands().empty());
}

// Runs the three checks on each model and looks at both their answers and the type they leave
// behind, as later calls rely on that stored type.
TEST_F(TaxLink, ChecksByTypeAndVersion) {
    struct Case {
        sim::Model model;
        uint16_t version;
        // The expected answers of isTAXAudiometerConnected, isAudiometerConnected and
        // checkAudiometer, in this order. They can differ: a Tax108 passes the first two and fails
        // the third.
        bool tax, any, check;
        // The TAX check stores a type only for a TAX of version 3 here; with version 1 it can say
        // yes and still leave -1.
        int16_t typeAfterTax, typeAfterCheck;
    };
    const Case cases[] = {
        {sim::Model::Tax108, 3, true, true, false, 108, 108},
        {sim::Model::Tax100, 3, true, true, true, 100, 100},
        {sim::Model::Vorp, 3, false, true, true, -1, 135},
        {sim::Model::Mq8, 3, false, false, false, -1, 40},
        {sim::Model::Mq8, 1, true, true, false, -1, 40}, // an old version: any type but 0
        {sim::Model::Mq2, 1, false, false, false, -1, -1}, // type 0 below version 2: no instrument
        // Version 1 alone is an instrument: only with type 0 is it none.
        {sim::Model::Tax100, 1, true, true, true, -1, 100},
        {sim::Model::Vorp, 1, true, true, true, -1, 135},
        // Type 0 from version 2 on is an instrument, though no audiometer.
        {sim::Model::Mq2, 2, false, false, false, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(sim::modelName(c.model)) + " version " + std::to_string(c.version));
        auto& s = instrument(2);
        model(s, c.model);
        // Changes the version alone, after the model has been set, so that the type still belongs
        // to the model.
        auto id = s.identity();
        id.version = c.version;
        s.setIdentity(id);
        host::instrumentPorts.audiometerType = -1;
        EXPECT_EQ(link::isTAXAudiometerConnected(), c.tax);
        EXPECT_EQ(host::instrumentPorts.audiometerType, c.typeAfterTax);
        // Forgets what the TAX check stored; otherwise the next check could answer from it without
        // asking the instrument.
        host::instrumentPorts.audiometerType = -1;
        EXPECT_EQ(link::isAudiometerConnected(), c.any);
        EXPECT_EQ(link::checkAudiometer(), c.check);
        EXPECT_EQ(host::audiometerSettings.audiometerConnected, c.check);
        EXPECT_EQ(host::instrumentPorts.audiometerType, c.typeAfterCheck);
        link::callClosePort(1);
    }
}

TEST_F(TaxLink, NoAudiometerFailsEveryCheckAndTheStimulusSendsNothing) {
    host::instrumentPorts.audiometerType = -1; // COM2 has no link
    EXPECT_FALSE(link::isTAXAudiometerConnected());
    EXPECT_FALSE(link::isAudiometerConnected());
    EXPECT_FALSE(link::checkAudiometer());
    EXPECT_EQ(host::instrumentPorts.audiometerType, -1);
    link::presentAudiometerStimulus(1000, 40, 0);
    // A stimulus without an audiometer must end quietly: no message, and the pointer back to its
    // default.
    EXPECT_TRUE(ui_.messages().shown.empty());
    EXPECT_EQ(ui_.pointer().current(), zam::ui::pointer::Default);
}

TEST_F(TaxLink, ModelTakesOnlyWholeBlocks) {
    auto t = tax();
    // Long enough for the largest count below and all fives, so that a block taken in part would
    // show among the zero registers.
    const std::vector<int16_t> words(26, 5);
    // One word too few and a 26-word block, the size of a VORP's, are both refused with -9024 and
    // change nothing; 14 words are taken.
    EXPECT_EQ(link::sendCommand(0x1002, 13, words, 1, true), -9024);
    EXPECT_EQ(link::sendCommand(0x1002, 26, words, 1, true), -9024);
    EXPECT_EQ(t->registers().words(), std::vector<uint16_t>(14, 0));
    EXPECT_EQ(link::sendCommand(0x1002, 14, words, 1, true), 0);
    EXPECT_EQ(t->registers().words(), std::vector<uint16_t>(14, 5));
}

TEST_F(TaxLink, PanelSettingsRoundTripThroughTheSettingsFile) {
    // First read of the settings, before the test has written any, so these are the defaults.
    link::getAUDControlPanelFromRegistery();
    EXPECT_EQ(link::taxPanelSettings.panelOutputDestinationL, 1);
    EXPECT_FALSE(link::taxPanelSettings.panelWarble);
    // Six different numbers, so that two settings stored under each other's key would show.
    link::taxPanelSettings = {1, 2, 3, 4, 5, 6, true, false, true};
    link::setAUDControlPanelToRegistery();
    EXPECT_EQ(ini("Audiometer Control Panel", "Right Simulator Selection"), "6");
    EXPECT_EQ(ini("Audiometer Control Panel", "Pulsed"), "True");
    // Wiped so that the values checked next can come from nowhere but the file.
    link::taxPanelSettings = {};
    link::getAUDControlPanelFromRegistery();
    EXPECT_EQ(link::taxPanelSettings.panelInputSourceR, 2);
    EXPECT_EQ(link::taxPanelSettings.panelSimulatorSelectionL, 5);
    EXPECT_TRUE(link::taxPanelSettings.panelOutputReverse);
    EXPECT_FALSE(link::taxPanelSettings.panelWarble);

    // A text where a number belongs: the read reports a type mismatch in a message instead of
    // throwing out to the caller.
    host::writeINIValue(host::iniFilePath, "Audiometer Control Panel", "Left InputSource", std::string("two"));
    link::getAUDControlPanelFromRegistery();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"getAUDControlPanelFromRegistery_ERROR: Type mismatch"});

    // A folder in the file's place: the write fails and says which file.
    ui_.messages().shown.clear();
    // The file has to go first, since a directory cannot be created under a name that a file
    // holds.
    std::filesystem::remove(host::iniFilePath);
    std::filesystem::create_directory(host::iniFilePath);
    link::setAUDControlPanelToRegistery();
    EXPECT_EQ(shownTexts(), std::vector<std::string>{"setAUDControlPanelToRegistery_ERROR: Path/File access error: " +
                                                     host::iniFilePath});
}

} // namespace
} // namespace linktest
