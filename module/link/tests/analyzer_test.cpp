// The analyzer's screens, reset and levelling, and the two finders, against simulated analyzers.
#include "link_fixture.h"

#include <dlfcn.h>

namespace linktest {
namespace {

// Puts simulated instruments on the analyzer port and compares what they received. Call
// analyzerOnCom3 before sent(), which reads the simulator it stored.
class AnalyzerLink : public LinkTest {
protected:
    // An analyzer on COM3, the analyzer port.
    std::shared_ptr<sim::Analyzer> analyzerOnCom3(sim::Model m, sim::Simulator** simOut = nullptr) {
        // Port numbers count from 0 here, so 2 is COM3, while instrument() takes the COM number.
        host::instrumentPorts.analyzerPort = 2;
        auto& s = instrument(3);
        if (simOut) *simOut = &s;
        sim_ = &s;
        // Not every model on the port is an analyzer: those give none.
        return std::dynamic_pointer_cast<sim::Analyzer>(model(s, m));
    }
    // Codes and data of everything after the open's sync, syncs left out.
    std::vector<std::pair<uint16_t, std::vector<uint16_t>>> sent() const {
        std::vector<std::pair<uint16_t, std::vector<uint16_t>>> out;
        for (const auto& c : received(*sim_))
            if (c.code != 0x7FFF) out.emplace_back(c.code, c.data);
        return out;
    }
    using Sent = std::vector<std::pair<uint16_t, std::vector<uint16_t>>>;
    // Lets expected data be written with signed numbers: -1 becomes 0xFFFF, as the received words
    // are unsigned.
    static std::vector<uint16_t> w(std::initializer_list<int> v) {
        std::vector<uint16_t> out;
        for (int x : v) out.push_back(static_cast<uint16_t>(x));
        return out;
    }
    sim::Simulator* sim_ = nullptr;
};

// Screen 5 is given to two models: the MQ2 gets a single command 38, the MQ3 a 59 with the
// screen's number and -1. The last command is 59 with 1 and 0 in each case, and the screen must
// then be 1.
TEST_F(AnalyzerLink, ExitToMainStateByKindAndScreen) {
    struct Case {
        const char* name;
        sim::Model model;
        int16_t machineType;
        int16_t screen;
        bool stuck;
        Sent expected;
    };
    // One 60 to start, sixteen rounds of 59 and 60, then the closing 59: 1 + 32 + 1 = 34 commands.
    // The limit of sixteen keeps a stuck screen from holding the exit for good.
    Sent stuckRounds{{60, {}}};
    for (int i = 0; i < 16; ++i) {
        stuckRounds.push_back({59, w({5, -1})});
        stuckRounds.push_back({60, {}});
    }
    stuckRounds.push_back({59, w({1, 0})});
    const Case cases[] = {
        {"an MQ2 is reset", sim::Model::Mq2, 0, 5, false, {{60, {}}, {38, {}}, {59, w({1, 0})}}},
        {"main screen 0", sim::Model::Mq8, 40, 0, false, {{60, {}}, {59, w({1, 0})}}},
        {"a menu screen left once", sim::Model::Mq8, 40, 22, false,
         {{60, {}}, {59, w({22, -1})}, {60, {}}, {59, w({1, 0})}}},
        {"a screen that will not leave", sim::Model::Mq3, 7000, 5, true, stuckRounds},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = analyzerOnCom3(c.model);
        a->setScreen({c.screen, 0});
        a->setStuck(c.stuck);
        link::identification.machineType = c.machineType;
        link::ExitToMainState();
        settle(2); // the last command has been handled
        EXPECT_EQ(sent(), c.expected);
        EXPECT_EQ(a->screen().screen, 1); // the main screen is selected in the end, stuck or not

        // Closed here so that the next case opens the port anew, against its own model.
        link::callClosePort(2);
    }
    EXPECT_TRUE(ui_.messages().shown.empty());
}

TEST_F(AnalyzerLink, ExitToMainStateEndsSilentlyOnAMissingPort) {
    // Port 8 is COM9, where this test sets up no instrument; the failed open must not reach the
    // user as a message.
    host::instrumentPorts.analyzerPort = 8;
    link::ExitToMainState();
    EXPECT_TRUE(ui_.messages().shown.empty());
}

// Screen 21 is checked as silent and left without a question, 23 brings none either, and 22 asks.
// Cancel gives -1 and OK gives 0.
TEST_F(AnalyzerLink, ScreenCheckAsksOnlyForErrorAndMenuScreens) {
    auto a = analyzerOnCom3(sim::Model::Mq8);
    ASSERT_EQ(link::openAnalyzerPort(2, false), 0);
    a->setScreen({21, 0});
    EXPECT_EQ(link::checkAnalyzerScreen(21, true), 0); // silent: no question
    EXPECT_TRUE(ui_.messages().shown.empty());
    EXPECT_EQ(link::checkAnalyzerScreen(23), 0);
    EXPECT_TRUE(ui_.messages().shown.empty());

    a->setScreen({22, 0});
    // One scripted answer, used up by the first question; the second check of 22 falls back to the
    // default.
    ui_.messages().answers = {zam::ui::mb::Cancel};
    EXPECT_EQ(link::checkAnalyzerScreen(22), -1);
    ASSERT_EQ(ui_.messages().shown.size(), 1u);
    EXPECT_EQ(ui_.messages().shown[0].text,
              "The connected analyzer is in menu screen Click 'OK' to exit from it and continue. To cancel the "
              "operation and leave the analyzer in the menu screen, click 'Cancel'. You may not be able to perform "
              "measurements until you exit from the menu screen. ");
    EXPECT_EQ(ui_.messages().shown[0].style, zam::ui::mb::OKCancel);
    EXPECT_EQ(ui_.messages().shown[0].caption, "KORVA Audiometer Module");
    EXPECT_EQ(link::checkAnalyzerScreen(22), 0); // OK by default
    settle(2);
    // Two exits for four checks: screen 23 and the cancelled 22 sent nothing.
    EXPECT_EQ(sent(), (Sent{{59, w({21, -1})}, {59, w({22, -1})}}));
    EXPECT_EQ(a->screen().screen, 1);
    int16_t screen = 0, second = 0;
    link::readAnalyzerScreen(screen, second);
    EXPECT_EQ(screen, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(AnalyzerLink, ResetAndLevelNeedAnAnalyzer) {
    // With type -1 both calls stop at the same message, so the list holds it twice, once from
    // each.
    link::identification.analyzerType = -1;
    link::resetAnalyzer();
    link::levelAnalyzer();
    EXPECT_EQ(shownTexts(), std::vector<std::string>(2, "Please check for the KORVA Analyzer connection and try again."));
    EXPECT_EQ(ui_.messages().shown[0].caption, "KORVA Audiometer Module");
}

// The levelling keeps the analyzer silent for 6 s, beyond the 5 s after which the link would give
// up, so levelAnalyzer must allow more time and then restore the usual limit.
TEST_F(AnalyzerLink, LevellingOutlastsTheUsualNoPollTimeout) {
    sim::Simulator* s = nullptr;
    auto a = analyzerOnCom3(sim::Model::Mq7, &s);
    a->setLevellingTime(6000ms); // longer than 5000 ms without a poll
    link::identification.analyzerType = 35;
    ASSERT_EQ(link::openAnalyzerPort(2, false), 0);
    link::levelAnalyzer();
    EXPECT_EQ(a->levellings(), 1);
    EXPECT_EQ(std::static_pointer_cast<sim::Mq7>(a)->state().levelledState, 1);
    // The link outlived the silence: the next exchange is answered, and the sync behind the
    // levelling went once the analyzer polled again.
    int16_t screen = 0, second = 0;
    link::readAnalyzerScreen(screen, second);
    EXPECT_EQ(screen, 1);
    const auto log = s->commands();
    auto level = std::find_if(log.begin(), log.end(), [](const sim::Command& c) { return c.code == 17; });
    ASSERT_NE(level, log.end());
    auto after = std::find_if(level + 1, log.end(), [](const sim::Command& c) { return c.code == 0x7FFF; });
    ASSERT_NE(after, log.end());
    // The 100 ms below the levelling time leave room for timing differences.
    EXPECT_GE(after->receivedAt - level->receivedAt, 5900ms);
    // Back to 5000 ms (92 ticks of 55 ms) for the rest.
    void* lib = ::dlopen(ZAM_VOSTCOM_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD gives the copy already loaded, so the value read is the one the link uses, not
    // that of a fresh library.
    auto get = reinterpret_cast<decltype(&::GetNoPollTimeout)>(::dlsym(lib, "GetNoPollTimeout"));
    int32_t ms = 0;
    EXPECT_EQ(get(2, &ms), 0);
    EXPECT_EQ(ms, 92 * 55);
    ::dlclose(lib);
    EXPECT_TRUE(ui_.messages().shown.empty());
}

TEST_F(AnalyzerLink, FinderOnTheAnalyzerPort) {
    // The TAX108 row shows that the two results can part: its type 108 is recorded although it is
    // no analyzer, while the index stays 0.
    struct Case {
        sim::Model model;
        bool found;
        uint8_t index;
        int16_t analyzerType;
        const char* description;
    };
    const Case cases[] = {
        {sim::Model::Mq8, true, 3, 40, "KORVA MQ8 Analyzer found @ COM 3"},
        {sim::Model::Mq4, true, 10, 8000, "KORVA MQ4 Analyzer found @ COM 3"},
        {sim::Model::Mq1, true, 2, 1, "KORVA MQ1 Analyzer found @ COM 3"},
        {sim::Model::Tax108, false, 0, 108, "No instrument found @ COM 3"},
    };
    for (const auto& c : cases) {
        analyzerOnCom3(c.model);
        EXPECT_EQ(link::FindInstrument(), c.found) << sim::modelName(c.model);
        EXPECT_EQ(link::finderResults.analyzerInstrumentIndex, c.index) << sim::modelName(c.model);
        EXPECT_EQ(link::identification.analyzerType, c.analyzerType) << sim::modelName(c.model);
        EXPECT_EQ(link::finderResults.analyzerDescription, c.description);
    }
    // COM7 has no open link: the type falls back from 108 to -1, and the text gives the reason.
    host::instrumentPorts.analyzerPort = 6;
    EXPECT_FALSE(link::FindInstrument());
    EXPECT_EQ(link::finderResults.analyzerDescription, "No instrument found @ COM 7. KORVA comunication port not open.");
    EXPECT_EQ(link::identification.analyzerType, -1);
}

TEST_F(AnalyzerLink, CurveDataOfALengthItsAnalyzerDoesNotTakeIsRefused) {
    // 25 words: an audiogram curve (MQ3, MQ4, MQ7) or an MQ3's or MQ4's target; 89: a target.
    struct Case {
        sim::Model model;
        std::vector<size_t> taken;
    };
    const Case cases[] = {
        {sim::Model::Mq3, {25}}, {sim::Model::Mq4, {25}}, {sim::Model::Mq7, {25, 89}},
        {sim::Model::Mq1, {89}}, {sim::Model::Mq2, {89}}, {sim::Model::Mq8, {89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::modelName(c.model));
        auto a = analyzerOnCom3(c.model);
        ASSERT_EQ(link::openAnalyzerPort(2, false), 0);
        std::vector<size_t> answered;
        // The lengths 24, 26 and 88 lie just beside the valid ones, so a check for a range instead
        // of exact lengths would show.
        for (size_t n : {24, 25, 26, 88, 89}) {
            const std::vector<int16_t> words(n, 100);
            // Held over send and reply, since the reply goes to the shared buffer and belongs to
            // this command.
            link::ExchangeLock hold;
            // A send of 0 does not yet mean acceptance, so the reply must give 0 too.
            if (link::sendCommand(9, static_cast<int16_t>(n), words, 2) == 0 && link::readReply(2) == 0)
                answered.push_back(n);
        }
        EXPECT_EQ(answered, c.taken);
        std::vector<size_t> kept;
        // The simulator's store must agree: a refused curve is not kept.
        for (const auto& t : a->targets()) kept.push_back(t.size());
        EXPECT_EQ(kept, c.taken);
        link::callClosePort(2);
    }
}

TEST_F(AnalyzerLink, FinderOnTheAudiometerPort) {
    auto& s = instrument(2);
    model(s, sim::Model::Tax102);
    // A marker that no model here would give; finding 77 again below shows that the finder left it
    // alone.
    link::identification.machineType = 77;
    EXPECT_TRUE(link::FindAudiometer());
    EXPECT_EQ(link::finderResults.audiometerInstrumentIndex, 5);
    EXPECT_EQ(link::finderResults.audiometerDescription, "KORVA Audiometer  found @ COM 2");
    EXPECT_EQ(host::instrumentPorts.audiometerType, 102);
    EXPECT_EQ(link::identification.machineType, 77); // one exchange, no identification routine

    // With an MQ2 identity of version 1 the finder reports no audiometer, and the type goes from
    // 102 to -1. The text differs from the one for the TAX108 in a capital and a space, and both
    // are compared exactly.
    auto id = sim::identityOf(sim::Model::Mq2);
    id.version = 1;
    s.setIdentity(id);
    EXPECT_FALSE(link::FindAudiometer());
    EXPECT_EQ(link::finderResults.audiometerDescription, "No Instrument  found @ COM 2");
    EXPECT_EQ(host::instrumentPorts.audiometerType, -1);

    model(s, sim::Model::Tax108);
    EXPECT_FALSE(link::FindAudiometer());
    EXPECT_EQ(link::finderResults.audiometerDescription, "No instrument found @ COM 2");
    EXPECT_EQ(host::instrumentPorts.audiometerType, -1);
}

} // namespace
} // namespace linktest
