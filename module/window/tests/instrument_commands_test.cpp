// The main window's instrument commands against simulated instruments, through libVostCom.so
// and the instrument link, with the scripted message box.
#include "command_recorder.h"

#include "window/instrument_commands.h"
#include "window/view_switch.h"

#include "host/error_report.h"
#include "host/module_flags.h"
#include "host/paths.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/mq7.h"
#include "link/ports.h"
#include "link/tax_audiometer.h"
#include "link/vostcom_binding.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <chrono>
#include <cstdlib>

namespace zam::window {
namespace {

namespace sim = korva::sim;
using namespace std::chrono_literals;
using Calls = std::vector<std::string>;

// Notes the calls as text in the order they come. The tests compare the whole list, so an extra,
// missing or misplaced call fails them.
struct Host : InstrumentCommandHost {
    Calls calls;
    void doEvents() override { calls.push_back("doEvents"); }
    void sendClientInfoToVORP() override { calls.push_back("sendClientInfoToVORP"); }
    void selectTab(int16_t t) override { calls.push_back("selectTab " + std::to_string(t)); }
};

// The commands work on globals of the host and link namespaces, which outlive a test. SetUp
// therefore puts each of those used here back to a known state, and a test changes just what its
// case needs.
class InstrumentCommands : public testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        ::setenv("ZAM_HOME", home_.path().c_str(), 1);
        // Comes after ZAM_HOME has been pointed at the temporary folder, so that a path taken from
        // it lies there.
        host::setModulePaths();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::instrumentPorts = {};
        // Ports count from 0 while messages and instrument() count from COM 1: the audiometer is
        // on COM 1 and the analyzer on COM 3.
        host::instrumentPorts.audiometerPort = 0;
        host::instrumentPorts.analyzerPort = 2;
        host::audiometerSettings = {};
        host::GetBaudRates(); // the offered bauds
        host::autoBaudSearch = false;
        // The same rate as the default of instrument(), so that both ends agree unless a test sets
        // another one.
        host::audiometerBaudRates.fill(9600);
        host::analyzerBaudRates.fill(9600);
        host::portBaudRates.fill(9600);
        link::identification = {};
        link::finderResults = {};
        link::replyBuffer.fill(0);
        host::moduleFlags.suppressControlEvents = 0;
        host::ResetPointer();
    }
    void TearDown() override {
        // Closes the ports before the base class takes down its part, whether or not the test
        // opened them, so that a port left open by a failed assertion does not reach the next
        // test.
        for (int16_t port = 0; port < 12; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        ::unsetenv("ZAM_HOME");
    }
    // Starts a simulator on a COM port numbered from 1 and gives it the behaviour of the model.
    // Some tests call this again in a loop for a port that already has a simulator, hence the
    // take-over.
    sim::Simulator& instrument(int comNumber, sim::Model m, int baud = 9600) {
        sim::Config c;
        c.portIndex = comNumber - 1;
        c.baud = baud;
        // Often, so that tests run fast; not more often: an answer that a loaded machine holds
        // up past two polls fails the exchange, as the protocol has it.
        c.pollInterval = 100ms;
        c.takeOver = true;
        sim::Simulator& s = startSimulator(c);
        sim::attachModel(s, m);
        return s;
    }
    template <class M>
    std::shared_ptr<M> modelOf(sim::Simulator& s, sim::Model m) {
        // The cast is not checked at run time, so M must be the class that belongs to the model
        // passed in. Registers set through the returned object are the ones the link then works
        // on.
        return std::static_pointer_cast<M>(sim::attachModel(s, m));
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& m : ui_.messages().shown) out.push_back(m.text);
        return out;
    }
    // The register blocks that reached the audiometer, in order, each once: a block that the
    // library sent again after a failed exchange (on a busy machine) follows itself at once in
    // the instrument's log, which the module never does (a read comes between two writes).
    static std::vector<std::vector<uint16_t>> writes(const sim::Simulator& s) {
        std::vector<std::vector<uint16_t>> out;
        const sim::Command* last = nullptr;
        for (const auto& c : s.commands()) {
            // Compares with the command just before, of whatever kind, and not with the last
            // write. Write A, write A, read, write A gives two blocks: the second is a repeat, the
            // third counts because the read came between.
            const bool again = last && last->code == c.code && last->data == c.data;
            if (c.code == 0x1002 && !again) out.push_back(c.data);
            last = &c;
        }
        return out;
    }
    ui::ScriptedUi ui_;
    testing::TempDir home_;
    Host h;
};

// Both rounds use the same port and go through the whole command, which must report once, select
// the instrument's view and, for the VORP, send the client's data before that.
TEST_F(InstrumentCommands, AudiometerCheckReportsWhatAnswersAndSelectsItsView) {
    struct Case {
        sim::Model model;
        const char* found;
        Calls calls;
    };
    const Case cases[] = {
        {sim::Model::Tax100, "KORVA Audiometer  found @ COM 1", {"doEvents", "selectTab 0"}},
        {sim::Model::Vorp, "KORVA VORP Audiometer  found @ COM 1", {"doEvents", "sendClientInfoToVORP", "selectTab 6"}},
    };
    for (const auto& k : cases) {
        instrument(1, k.model);
        ui_.messages().shown.clear();
        h.calls.clear();
        const int16_t depth = host::PointerDepth();
        checkAudiometerConnection(h);
        // The depth must be the same after the command as before it, on failure as well as on
        // success; otherwise the pointer would stay changed.
        EXPECT_EQ(host::PointerDepth(), depth);
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0], std::string("KORVA Audiometer Connection: ") + k.found + ". ");
        EXPECT_EQ(ui_.messages().shown[0].caption, host::moduleTitle);
        EXPECT_EQ(h.calls, k.calls);
        // The next round puts another model on this port, so the connection to the present one
        // must not stay open.
        link::callClosePort(0);
    }
}

TEST_F(InstrumentCommands, AMissingPortGivesTheDriversTextAndNoInstrument) {
    const int16_t depth = host::PointerDepth();
    checkAudiometerConnection(h);
    EXPECT_EQ(host::PointerDepth(), depth);
    // The driver's text ends in its own full stop and the command adds ". ", which gives the two
    // stops. Its spelling is part of what is compared.
    EXPECT_EQ(texts(), (std::vector<std::string>{"KORVA Audiometer Connection: KORVA comunication port not open.. "}));
    EXPECT_EQ(host::instrumentPorts.audiometerType, -1);
    EXPECT_EQ(h.calls, Calls{"doEvents"});
}

TEST_F(InstrumentCommands, AutomaticSearchReportsItselfAndStartsAt9600) {
    host::autoBaudSearch = true;
    host::audiometerBaudRates[0] = 19200;
    checkAudiometerConnection(h);
    // Searching from position 0 finds the prefix only at the start of the text, so npos means that
    // the message is not the ordinary connection report.
    for (const auto& t : texts()) EXPECT_EQ(t.rfind("KORVA Audiometer Connection: ", 0), std::string::npos) << t;
    EXPECT_EQ(host::audiometerBaudRates[0], 9600);
    EXPECT_EQ(h.calls, Calls{"doEvents"});

    instrument(1, sim::Model::Tax100, 19200);
    // The first check left 9600 in the table, so the other rate is set again. The instrument talks
    // at 19200, and a search that starts at 9600 has to move on to find it.
    host::audiometerBaudRates[0] = 19200;
    h.calls.clear();
    ui_.messages().shown.clear();
    checkAudiometerConnection(h);
    EXPECT_EQ(host::instrumentPorts.audiometerType, 100);
    EXPECT_EQ(h.calls, (Calls{"doEvents", "selectTab 0"}));
    for (const auto& t : texts()) EXPECT_EQ(t.rfind("KORVA Audiometer Connection: ", 0), std::string::npos) << t;
}

TEST_F(InstrumentCommands, AnalyzerReportEndsInAFullStopOnlyOnSuccess) {
    instrument(3, sim::Model::Mq8);
    const int16_t depth = host::PointerDepth();
    DSLCheckAnalyzer(h);
    EXPECT_EQ(host::PointerDepth(), depth);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], "Hearing Aid Analyzer: " + link::finderResults.analyzerDescription + ". ");
    // The text above is compared with the very description that the command used; this makes sure
    // that the description names the instrument.
    EXPECT_NE(link::finderResults.analyzerDescription.find("MQ8"), std::string::npos) << texts()[0];
    link::callClosePort(2);

    host::instrumentPorts.analyzerPort = 5; // nothing there
    ui_.messages().shown.clear();
    DSLCheckAnalyzer(h);
    EXPECT_EQ(host::PointerDepth(), depth);
    // Failure has another opening than success and shows the driver's text as it is, without the
    // added ". ".
    EXPECT_EQ(texts(), (std::vector<std::string>{"KORVA Analyzer Connection: KORVA comunication port not open."}));
    EXPECT_EQ(link::identification.analyzerType, -1);
}

TEST_F(InstrumentCommands, Mq7OffItsAudiometerScreenIsOfferedAndPreparedForTheEar) {
    auto& s = instrument(3, sim::Model::Mq7);
    DSLCheckAnalyzer(h);
    ASSERT_EQ(link::identification.analyzerType, link::machine::MQ7);
    ui_.messages().shown.clear();
    // The dispatcher's "check" on view 5, with the MQ7 procedures of the link behind it.
    struct Mq7Commands : fakes::RecordingCommands {
        Host* host = nullptr;
        // The qualified name is needed, since inside this struct the plain one means the member
        // itself. Likewise host is the pointer here and not the namespace, and it must be set
        // before the dispatcher runs a command.
        void DSLCheckAnalyzer() override { window::DSLCheckAnalyzer(*host); }
        bool isMQ7ReadyForAudiometry() override { return link::isMQ7ReadyForAudiometry(); }
        void prepareMQ7ForAudiometry(int32_t e) override {
            // An override replaces the recording of the base class, so the call is noted by hand
            // before it goes to the link. The two overrides above note nothing, which is why a
            // single call is expected at the end.
            add("prepareMQ7ForAudiometry " + std::to_string(e));
            link::prepareMQ7ForAudiometry(e);
        }
    } c;
    c.host = &h;
    c.tab = 5;
    c.ear = 0;
    CommandDispatcher d(c);
    // The answers are listed in the order of the boxes: OK for the connection report, then Yes for
    // the offer to prepare the analyzer. The offer is therefore the second text shown.
    ui_.messages().answers = {ui::mb::OK, ui::mb::Yes, ui::mb::OK, ui::mb::OK};
    d.executeToolbarCommand("check");
    const auto shown = texts();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Would you like to prepare KORVA MQ7 Analyzer for audiometric measurements?");
    EXPECT_EQ(c.calls, Calls{"prepareMQ7ForAudiometry 0"});
    EXPECT_TRUE(host::instrumentPorts.mq7PreparedForAudiometry);
    (void)s;
}

// A VORP does answer on the port, yet this command reports it as no instrument and leaves the type
// at -1. Port 1 appears as COM 2 in the texts.
TEST_F(InstrumentCommands, AudComCont1NamesTheTaxAndNotTheVorp) {
    host::instrumentPorts.audiometerPort = 1;
    struct Case {
        sim::Model model;
        const char* text;
        int16_t type;
    };
    for (const Case k : {Case{sim::Model::Tax102, "KORVA Audiometer  Communication established @ COM  2.", 102},
                         Case{sim::Model::Vorp, "No instruments found @ COM  2.", -1}}) {
        instrument(2, k.model);
        ui_.messages().shown.clear();
        const int16_t depth = host::PointerDepth();
        AudComCont1();
        EXPECT_EQ(host::PointerDepth(), depth);
        ASSERT_EQ(ui_.messages().shown.size(), 1u);
        EXPECT_EQ(ui_.messages().shown[0].text, k.text);
        EXPECT_EQ(ui_.messages().shown[0].caption, "Serial Communication");
        EXPECT_EQ(ui_.messages().shown[0].style, ui::mb::OKOnly | ui::mb::Exclamation);
        EXPECT_EQ(host::instrumentPorts.audiometerType, k.type);
        link::callClosePort(1);
    }
}

// Talk forward and the release over the link, through the dispatcher.
struct LinkCommands : fakes::RecordingCommands {
    void startTalkForward() override { link::startTalkForward(); }
    void stopTalkForward() override { link::stopTalkForward(); }
    void releaseAudiometer() override { link::releaseAudiometer(); }
};

TEST_F(InstrumentCommands, TalkForwardTwiceOnATaxThenRelease) {
    auto& s = instrument(1, sim::Model::Tax100);
    auto tax = modelOf<sim::TaxAudiometer>(s, sim::Model::Tax100);
    ASSERT_EQ(link::openAudiometerPort(0, false), 0);
    host::instrumentPorts.audiometerType = 100;
    tax->registers().set(0, 0);
    LinkCommands c;
    CommandDispatcher d(c);
    d.executeToolbarCommand("talkforward");
    EXPECT_EQ(c.calls, Calls{"showTalkForwardButton 33"});
    d.executeToolbarCommand("talkforward");
    // Sent before the log is read, here and in the tests below, because a write still on its way
    // would be missing from the list.
    link::sendSyncCommand(0);
    std::vector<uint16_t> r0;
    for (const auto& w : writes(s)) r0.push_back(w.at(0));
    // From 0x8989 to 0x8888 the bits 0x0101 go, and from there to 0x0808 the bits 0x8080. The last
    // value stands twice although writes() drops direct repeats, so another command came between
    // the two.
    EXPECT_EQ(r0, (std::vector<uint16_t>{0x8989, 0x8888, 0x0808, 0x0808}));
    EXPECT_FALSE(d.talkForwardOn);
    EXPECT_EQ(c.calls.back(), "doEvents");

    // Release Computer Control from the menu.
    s.clearCommands();
    // Puts the register back to a state with control bits set, so that the release has something
    // to clear; it would otherwise still hold 0x0808 from before.
    tax->registers().set(0, 0x8989);
    d.menuClick("mnuReleaseAudiometer");
    link::sendSyncCommand(0);
    ASSERT_EQ(writes(s).size(), 1u);
    EXPECT_EQ(writes(s)[0].at(0), 0x0808);
}

// A view host whose release goes over the link; the rest is recorded.
struct ReleaseViews : ViewHost {
    // Counts the calls themselves, apart from the traffic on the line, so a test can tell a
    // release that was not asked for from one that sent nothing.
    int releases = 0;
    void enableVisibleTabControls() override {}
    std::string tabCaption(int32_t) override { return {}; }
    void setViewTitle(const std::string&) override {}
    void showOnlyTitleLabel(int32_t) override {}
    void setHelpContext(int32_t) override {}
    void drawAudiometerGraphs(int32_t) override {}
    void drawAudiometerGraphsMQ7(int32_t) override {}
    void drawAudiometerGraphsVORP(int32_t) override {}
    void focusFrequencyList(bool, int32_t) override {}
    void setAnalyzerToolsVisible(bool) override {}
    void setTalkForwardButtonsVisible(bool) override {}
    int16_t currentCurveType(int32_t) override { return 0; }
    void selectCurveType(int32_t, int16_t) override {}
    int32_t selectedEar() override { return 1; }
    void releaseAudiometer() override {
        ++releases;
        link::releaseAudiometer();
    }
};

TEST_F(InstrumentCommands, LeavingForAViewOtherThanZeroReleasesATaxAndAVorp) {
    struct Case {
        sim::Model model;
        int16_t type;
    };
    for (const Case k : {Case{sim::Model::Tax100, 100}, Case{sim::Model::Vorp, 135}}) {
        auto& s = instrument(1, k.model);
        std::vector<uint16_t> before(14);
        // Takes the model as auto because the two audiometers are different classes. Register 0
        // gets the control bits and the others a value of their own, up to 0x100D for register 13,
        // so a lost or shifted register shows in the comparison.
        auto setRegisters = [&](auto bank) {
            for (size_t r = 0; r < 14; ++r) {
                before[r] = uint16_t(r == 0 ? 0x8989 : 0x1000 + r);
                bank->registers().set(r, before[r]);
            }
        };
        if (k.model == sim::Model::Vorp)
            setRegisters(modelOf<sim::VorpAudiometer>(s, k.model));
        else
            setRegisters(modelOf<sim::TaxAudiometer>(s, k.model));
        ASSERT_EQ(link::openAudiometerPort(0, false), 0);
        // No connection check has run in this test, so the type and the connected flag that it
        // would leave are set by hand.
        host::instrumentPorts.audiometerType = k.type;
        host::audiometerSettings.audiometerConnected = true;
        // Drops the traffic of opening the port, so that the one write expected below is the
        // release.
        s.clearCommands();
        ReleaseViews v;
        switchView(v, 3, 2); // between two views, neither of them 0
        link::sendSyncCommand(0);
        ASSERT_EQ(writes(s).size(), 1u) << int(k.type);
        std::vector<uint16_t> expected = before;
        // The release writes the whole block back and may change register 0 alone: 0x8989 without
        // the bits 0x8181 is 0x0808.
        expected[0] = uint16_t(before[0] & ~0x8181);
        EXPECT_EQ(writes(s)[0], expected) << int(k.type);

        // With no connection nothing is sent.
        host::audiometerSettings.audiometerConnected = false;
        s.clearCommands();
        switchView(v, 4, 3);
        link::sendSyncCommand(0);
        EXPECT_TRUE(writes(s).empty());
        // Still the one release of the first switch: without a connection the view host is not
        // even asked.
        EXPECT_EQ(v.releases, 1);
        link::callClosePort(0);
    }
}

} // namespace
} // namespace zam::window
