// The communication setup window against simulated instruments on pseudo-terminals, through
// libVostCom.so and the link: the checks of each side, the automatic search, the poll
// parameters, the keys and where the main window shows it.
#include "app/comm_setup_form.h"
#include "app/other_windows.h"
#include "settings_windows_fixture.h"

#include "host/helpers.h"
#include "host/module_flags.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/analyzer.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/result_texts.h"
#include "link/vostcom_binding.h"
#include "testing/temp_dir.h"
#include "window/entry_views.h"
#include "window/main_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

using namespace zam;
namespace sim = korva::sim;
namespace E = link::Ecomset;
using namespace std::chrono_literals;

namespace {

// Runs the setup window against simulators that stand in for instruments on COM ports, and checks
// what a click or key leaves behind. The constructor points the library at a temporary device
// folder and resets the shared link and host state; instrument() adds simulators there, and open()
// assigns the ports, loads the window and clears the logs. The tests then compare the host and
// link globals, the window's fields, the boxes shown, the ini file and the commands the simulators
// logged. Simulators have to exist before open() for the window to find them.
class CommSetupWindow : public app::testing::SettingsWindows {
protected:
    CommSetupWindow() {
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        // These are globals that outlive a test, so they are put back here: a baud rate, a search
        // flag or an identification left by one test would otherwise steer the next.
        host::autoBaudSearch = false;
        host::audiometerBaudRates.fill(9600);
        host::analyzerBaudRates.fill(9600);
        host::portBaudRates.fill(9600);
        link::identification = {};
        link::finderResults = {};
        link::scanState = {};
        link::pellarRegisters = {};
    }
    ~CommSetupWindow() override {
        // Ports 0 to 7 are COM1 to COM8. They are closed while the simulators still hold the other
        // end, and the library path and device folder are put back last, once nothing uses them.
        for (int16_t port = 0; port < 8; ++port) link::callClosePort(port);
        sims.clear();
        link::setVostComPath(vostComBefore);
        unsetenv("VOSTCOM_DEVICE_DIR");
    }

    // A model on COM<com>, polling every 100 ms (room for a loaded machine).
    sim::Simulator& instrument(int com, sim::Model model, uint16_t version = 0) {
        sim::Config c;
        // The simulator counts ports from 0 and the tests name them from 1: COM3 is port index 2.
        c.portIndex = com - 1;
        c.deviceDir = devices.path();
        c.pollInterval = 100ms;
        sims.push_back(std::make_unique<sim::Simulator>(c));
        auto& s = *sims.back();
        // Kept in step with sims, so models.back() is the model of the simulator added last.
        models.push_back(sim::attachModel(s, model));
        // Version 0 leaves the identity that the model brought with it.
        if (version) {
            auto id = s.identity();
            id.version = version;
            s.setIdentity(id);
        }
        // The reference stays good while further simulators are added, since the vector holds
        // pointers and moves only those.
        return s;
    }
    // COM1 missing, a TAX 102 on COM2, an MQ7 on COM3, an MQ2 on COM4, a VORP on COM5, an MQ8 on
    // COM6.
    void instruments() {
        tax = &instrument(2, sim::Model::Tax102);
        mq7 = &instrument(3, sim::Model::Mq7, 631);
        mq2 = &instrument(4, sim::Model::Mq2, 2);
        vorp = &instrument(5, sim::Model::Vorp);
        mq8 = &instrument(6, sim::Model::Mq8);
    }
    // Needs a simulator on that COM: the search result is dereferenced as it is. COM1 has none, so
    // the loops below leave their COM1 row before they ask for its log.
    sim::Simulator& on(int com) { return *std::find_if(sims.begin(), sims.end(), [&](auto& s) { return s->comNumber() == com; })->get(); }

    // Takes COM numbers and stores them from 0 in the globals before the window is built and loads
    // its ports. The caller owns the window.
    std::unique_ptr<app::Ecomset> open(int analyzerCom, int audiometerCom) {
        host::instrumentPorts.analyzerPort = int16_t(analyzerCom - 1);
        host::instrumentPorts.audiometerPort = int16_t(audiometerCom - 1);
        auto w = std::make_unique<app::Ecomset>(&mainWindow());
        w->SerialPortsLoad();
        w->show();
        // What loading and showing sent or reported is dropped here, so the tests see the commands
        // and boxes of their own action alone.
        for (auto& s : sims) s->clearCommands();
        ui.messages().shown.clear();
        return w;
    }

    // The commands an instrument received, sync and idle packets left out, a frame that the
    // library sent again after a failed exchange taken once.
    static std::vector<uint16_t> codes(const sim::Simulator& s) {
        // Idle packets are dropped before the comparison with the last code kept: 0x1007, 0x7FFF,
        // 0x1007, 28 gives 0x1007, 28. A command sent twice in a row on purpose also counts once.
        std::vector<uint16_t> out;
        for (const auto& c : s.commands())
            if (c.code != 0x7FFF && (out.empty() || out.back() != c.code)) out.push_back(c.code);
        return out;
    }
    static std::vector<std::vector<uint16_t>> dataOf(const sim::Simulator& s, uint16_t code) {
        // Compares with the last data kept for this code, whatever other commands came between:
        // {60, 30}, a read, {60, 30} again gives one entry, while {60, 30}, {40, 20} gives two.
        std::vector<std::vector<uint16_t>> out;
        for (const auto& c : s.commands())
            if (c.code == code && (out.empty() || out.back() != c.data)) out.push_back(c.data);
        return out;
    }
    static bool follows(const std::vector<uint16_t>& codes, uint16_t first, uint16_t then) {
        // Searches from the first occurrence of the one code, with any number of commands allowed
        // between: in 28, 0x1007, 5 the code 28 does not follow 0x1007.
        const auto a = std::find(codes.begin(), codes.end(), first);
        return a != codes.end() && std::find(a, codes.end(), then) != codes.end();
    }
    static std::string ini(const std::string& section, const std::string& key) {
        return host::iniText(host::readINIValue(host::iniFilePath, section, key));
    }
    std::vector<std::pair<std::string, std::string>> shown() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& m : ui.messages().shown) out.emplace_back(m.text, m.caption);
        return out;
    }
    // What the driver reports for a port that does not exist, as the status boxes show it.
    std::string missingPortText(int com) {
        // Opens the missing port to get the driver's own result, so the tests need not spell out
        // its text, and closes it again before the window tries the same port.
        const link::LinkResultCode r = link::openAudiometerPort(int16_t(com - 1), false);
        link::closeInstrumentPort(int16_t(com - 1));
        return link::commErrorText(r) + " @ COM " + std::to_string(com);
    }

    zam::testing::TempDir devices;
    std::vector<std::unique_ptr<sim::Simulator>> sims;
    std::vector<std::shared_ptr<sim::Instrument>> models;
    sim::Simulator *tax = nullptr, *mq7 = nullptr, *mq2 = nullptr, *vorp = nullptr, *mq8 = nullptr;
    // A member initializer runs before the constructor's body, so this holds the path from before
    // the body replaced it, ready for the destructor.
    const std::string vostComBefore = link::vostComPath();
};

// The caption of the boxes that report an instrument found or ask a question; the box for a
// missing port carries host::moduleTitle instead.
const std::string kDefaultCaption = host::kApplicationTitle;

} // namespace

// Runs the same check with nothing, a TAX 102 and a VORP on the audiometer's port. What answers
// decides the stored type, the status text and the view the main window turns to.
TEST_F(CommSetupWindow, TheAudiometerCheckByWhatAnswersOnItsPort) {
    instruments();
    const std::string missing = missingPortText(1);
    mainWindow();
    struct Case {
        int com;
        int16_t type;
        uint8_t index;
        int tab; // the main window's view after the check; -1 unchanged
    } cases[] = {
        {1, -1, link::instrument::None, -1},
        {2, 102, link::instrument::Audiometer102, 0},
        {5, 135, link::instrument::VORP, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        // View 3 is none of the views a check turns to (0 and 6), so a view left alone can be told
        // from one that was set.
        main->selectTab(3);
        // The analyzer gets a port other than the audiometer's, COM6 in these rows, so no clash of
        // ports adds a box.
        auto w = open(c.com == 6 ? 3 : 6, c.com);
        w->SSCommand1->click();
        EXPECT_EQ(host::instrumentPorts.audiometerType, c.type);
        EXPECT_EQ(main->SSTab1->currentIndex(), c.tab < 0 ? 3 : c.tab);
        const std::string status = w->Instext[E::kAudiometer]->text().toStdString();
        if (c.com == 1) {
            EXPECT_EQ(status, missing);
            // The whole list is compared: a missing port gives this one box. The checks below need
            // an instrument and its log, so the row ends here.
            EXPECT_EQ(shown(), (decltype(shown()){{"KORVA Audiometer connection: " + missing, host::moduleTitle}}));
            continue;
        }
        EXPECT_EQ(link::finderResults.audiometerInstrumentIndex, c.index);
        EXPECT_EQ(status, link::finderResults.audiometerDescription);
        EXPECT_EQ(shown(), (decltype(shown()){{status + " at Baud Rate 9600", kDefaultCaption}}));
        const auto log = codes(on(c.com));
        EXPECT_TRUE(follows(log, 0x1007, 28)) << "the state query, then the finder's identification";
        if (c.com == 2) {
            EXPECT_EQ(status, "KORVA Audiometer  found @ COM 2");
            // The model's usual state makes the window ask the second state query too; the next
            // test has the state at zero and expects it left out.
            EXPECT_TRUE(follows(log, 0x1007, 0x1006));
        } else {
            // The VORP: its client identification marked once (the write may reach the
            // instrument a moment after the library has handed it over).
            auto writes = [&] {
                const auto now = codes(on(c.com));
                return std::count(now.begin(), now.end(), 0x1002);
            };
            // Waits up to 30 seconds for the first write, then counts. A frame the library repeats
            // straight away is taken once by codes(), so a resend does not look like a second
            // mark.
            EXPECT_TRUE(QTest::qWaitFor([&] { return writes() > 0; }, 30000));
            EXPECT_EQ(writes(), 1);
        }
        // The frame shows the port in use.
        EXPECT_EQ(w->Combo1[E::kAudiometer]->currentIndex(), c.com - 1);
    }
    // A VORP while no main window is loaded: the view is not asked for.
    host::moduleFlags.mainFormLoaded = false;
    // Back to view 3, because the VORP row left the window on view 6 and the check would pass
    // there without proving anything.
    main->selectTab(3);
    auto w = open(6, 5);
    w->SSCommand1->click();
    EXPECT_EQ(host::instrumentPorts.audiometerType, 135);
    EXPECT_EQ(main->SSTab1->currentIndex(), 3);
    // The flag is a global, so it is set again for the tests that follow.
    host::moduleFlags.mainFormLoaded = true;
}

TEST_F(CommSetupWindow, TheTaxStateQueryAnsweredZeroIsNotFollowedByTheSecond) {
    tax = &instrument(2, sim::Model::Tax102);
    // The cast holds because the TAX 102 was added just above, and its model is the last in the
    // list. The state is set before open(), so the first query already gets the zeros.
    std::static_pointer_cast<sim::TaxAudiometer>(models.back())->setState({0, 0, 0});
    auto w = open(6, 2);
    w->SSCommand1->click();
    const auto log = codes(*tax);
    EXPECT_TRUE(follows(log, 0x1007, 28));
    EXPECT_EQ(std::count(log.begin(), log.end(), 0x1006), 0);
    EXPECT_EQ(host::instrumentPorts.audiometerType, 102);
}

// Puts each kind of instrument, an audiometer included, on the analyzer's port and checks the
// type, the texts and whether the poll parameters are read.
TEST_F(CommSetupWindow, TheAnalyzerCheckByWhatAnswersOnItsPort) {
    instruments();
    const std::string missing = missingPortText(1);
    struct Case {
        int com;
        const char* label;
        // The type expected in the identification: -1 where an audiometer answers on the
        // analyzer's port, and 0 for the missing port and the MQ2.
        int16_t analyzerType;
        uint8_t index;
        bool readsPoll;
    } cases[] = {
        {1, "", 0, link::instrument::None, false},
        {2, "KORVA Audiometer", -1, link::instrument::Audiometer102, false},
        {3, "KORVA MQ7", 35, link::instrument::MQ7, true},
        {4, "KORVA MQ2", 0, link::instrument::MQ2, false},
        {6, "KORVA MQ8", 40, link::instrument::MQ8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        // Cleared for each row, since the type is a global: the MQ2 row expects 0 and could
        // otherwise meet the 35 of the MQ7 row before it.
        link::identification.analyzerType = 0;
        host::instrumentPorts.mq7PreparedForAudiometry = true; // no preparation question here
        auto w = open(c.com, c.com == 5 ? 2 : 5);
        w->SSCommand2->click();
        const std::string status = w->Instext[E::kAnalyzer]->text().toStdString();
        EXPECT_EQ(link::finderResults.analyzerInstrumentIndex, c.index);
        if (c.com == 1) {
            EXPECT_EQ(status, missing);
            EXPECT_EQ(shown(), (decltype(shown()){{missing, host::moduleTitle}}));
            continue;
        }
        const std::string found = std::string(c.label) + " found @ COM " + std::to_string(c.com);
        EXPECT_EQ(status, found);
        EXPECT_EQ(link::finderResults.analyzerDescription, c.label);
        EXPECT_EQ(link::identification.analyzerType, c.analyzerType);
        EXPECT_EQ(shown(), (decltype(shown()){{found + " at Baud Rate 9600", kDefaultCaption}}));
        const auto log = codes(on(c.com));
        // Command 74 reads the poll parameters and 73 sets them. A check reads them for the MQ7
        // alone and sets them for none of the instruments.
        EXPECT_EQ(std::count(log.begin(), log.end(), 74) > 0, c.readsPoll);
        EXPECT_EQ(std::count(log.begin(), log.end(), 73), 0);
    }
}

TEST_F(CommSetupWindow, AnMq7NotReadyIsPreparedForTheMainWindowsEarAfterAYes) {
    mq7 = &instrument(3, sim::Model::Mq7, 631);
    mainWindow().entry().ear.selectedEar = 0;
    auto w = open(3, 5);
    // Answers are used in the order of the boxes: OK for the box that reports the MQ7, Yes for the
    // question after it.
    ui.messages().answers = {ui::mb::OK, ui::mb::Yes};
    w->SSCommand2->click();
    const auto texts = shown();
    // Stops the test before texts[1] is read from a shorter list; boxes after the question are
    // allowed.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[1], (std::pair<std::string, std::string>{
                            "Would you like to prepare KORVA MQ7 Analyzer for audiometric measurements?", kDefaultCaption}));
    EXPECT_TRUE(host::instrumentPorts.mq7PreparedForAudiometry);
    screenshot(*w, "Ecomset-closed");
}

TEST_F(CommSetupWindow, TheAutomaticSearchResetsTheBaudAndMovesTheAnalyzerOffThePortFound) {
    // The search passes COM1 to COM3 (missing) and the MQ2 on COM4, and finds the VORP on the
    // analyzer's port COM5.
    mq2 = &instrument(4, sim::Model::Mq2, 2);
    vorp = &instrument(5, sim::Model::Vorp);
    // Index 3 is COM4, the audiometer's port from open(5, 4) below. A rate other than 9600 is
    // needed to see the reset.
    host::audiometerBaudRates[3] = 19200;
    auto w = open(5, 4);
    w->autoBaudChkBox->click();
    // The click on the check box writes the setting at once, before any search has run.
    EXPECT_EQ(section("Korva Communication"), "AutoBaudSearch=True\n");
    w->SSCommand1->click();
    // Ports here count from 0: the audiometer is found at 4, which is COM5 and the analyzer's own
    // port, so the analyzer moves on to 5, COM6.
    EXPECT_EQ(host::instrumentPorts.audiometerPort, 4);
    EXPECT_EQ(host::instrumentPorts.audiometerType, 135);
    EXPECT_EQ(host::audiometerBaudRates[3], 9600); // set before the search, which moved on
    EXPECT_EQ(w->Instext[E::kAudiometer]->text().toStdString(), link::modelNameFromMachineType(135) + " found @ COM 5");
    EXPECT_EQ(host::instrumentPorts.analyzerPort, 5);
    EXPECT_EQ(w->Combo1[E::kAnalyzer]->currentIndex(), 5);
    const auto texts = shown();
    ASSERT_FALSE(texts.empty());
    // Looks for the text anywhere in the list, as its place among the other boxes does not matter
    // here.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](auto& t) {
                               return t.first == "The Audiometer and analyzer cannot be assigned to the same COM port. The "
                                                 "analyzer COM port has been changed to COM 6";
                           }),
              texts.end());
    // The file holds COM numbers counted from 1, so port 5 is written as 6 and port 4 as 5.
    EXPECT_EQ(ini("Com Ports", "Analyzer Port"), "6");
    EXPECT_EQ(ini("Com Ports", "Audiometer Port"), "5");
}

TEST_F(CommSetupWindow, PollParametersReadSetAndRefused) {
    instruments();
    {
        // Each block has its own window, gone before the next one opens with another analyzer
        // port.
        auto w = open(6, 2);
        w->cmdAdvancedSettings->click();
        EXPECT_EQ(w->cmdAdvancedSettings->text().toStdString(), "Close Advanced Settings");
        EXPECT_FALSE(w->advancedSettingsFrame->isHidden());
        EXPECT_EQ(w->pollDelayList->currentText().toStdString(), "40");
        EXPECT_EQ(w->PollHoldoffList->currentText().toStdString(), "20");
        screenshot(*w, "Ecomset-advanced");
        // The state holds list positions, not values: position 2 stands for 60 in the delay list
        // and for 30 in the holdoff list.
        w->state.pollDelay = 2;   // 60
        w->state.pollHoldoff = 2; // 30
        // Drops the read that opening the advanced settings caused, so the log starts with the
        // set.
        mq8->clearCommands();
        w->SSCommand7_Click();
        // The frame carries the delay first and the holdoff second.
        EXPECT_EQ(dataOf(*mq8, 73), (std::vector<std::vector<uint16_t>>{{60, 30}}));
        // The raw log is needed here, because codes() leaves out the 0x7FFF packet that has to
        // come after the set.
        const auto all = mq8->commands();
        const auto set = std::find_if(all.begin(), all.end(), [](auto& c) { return c.code == 73; });
        ASSERT_NE(set, all.end());
        EXPECT_TRUE(std::find_if(set, all.end(), [](auto& c) { return c.code == 0x7FFF; }) != all.end());
        // The set is followed by a read, and the lists then show the new values.
        EXPECT_TRUE(follows(codes(*mq8), 73, 74));
        EXPECT_EQ(w->pollDelayList->currentText().toStdString(), "60");
        EXPECT_EQ(w->PollHoldoffList->currentText().toStdString(), "30");
        // Puts the defaults back: 40 and 20 go to the instrument and the lists follow.
        w->SSCommand6->click();
        EXPECT_EQ(dataOf(*mq8, 73).back(), (std::vector<uint16_t>{40, 20}));
        EXPECT_EQ(w->pollDelayList->currentText().toStdString(), "40");
        // A list without a selection: the button is off and nothing goes.
        w->state.pollHoldoff = -1;
        // Calls the handler directly, since click() on a disabled button does nothing and would
        // not reach the handler's own check.
        w->SSCommand7_Click();
        // Still the two sets from above, {60, 30} and {40, 20}: the call with no holdoff selected
        // sent none.
        EXPECT_EQ(dataOf(*mq8, 73).size(), 2u);
        EXPECT_TRUE(messages().empty());
        w->cmdAdvancedSettings->click();
        EXPECT_TRUE(w->advancedSettingsFrame->isHidden());
        EXPECT_EQ(w->cmdAdvancedSettings->text().toStdString(), "Advanced Settings");
    }
    {
        // The MQ2 reads them, but cannot take them.
        auto w = open(4, 2);
        w->cmdAdvancedSettings->click();
        EXPECT_EQ(w->pollDelayList->currentText().toStdString(), "40");
        // The button is on because both lists have a selection; the refusal comes as a box, and no
        // 73 reaches the instrument.
        w->SSCommand7->click();
        EXPECT_EQ(messages(), std::vector<std::string>{"The Korva Analyzer connected to your computer does not support this operation"});
        EXPECT_TRUE(dataOf(*mq2, 73).empty());
    }
    {
        // No analyzer.
        auto w = open(1, 2);
        w->cmdAdvancedSettings->click();
        // With nothing read there is no selection, which keeps the set button off. The defaults
        // button still reacts, with a box that says why nothing is sent.
        EXPECT_EQ(w->pollDelayList->currentIndex(), -1);
        EXPECT_FALSE(w->SSCommand7->isEnabled());
        w->SSCommand6->click();
        EXPECT_EQ(messages(), std::vector<std::string>{"KORVA Instrument communication is not established."});
    }
}

TEST_F(CommSetupWindow, KeysHelpAndClosingThroughTheUnload) {
    const auto page = help::helpPage(host::helpFilePath, 60);
    // The page for topic 60 is written to disk first, so that F1 has a page to open.
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {Qt::Key_2, Qt::KeypadModifier, false},
        {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_B, Qt::ControlModifier, true},
        {Qt::Key_2, Qt::ControlModifier | Qt::KeypadModifier, true},
    };
    // Ctrl+B and Ctrl with the keypad's 2 close the window through its unload; the keypad's 2
    // alone, Escape and Return leave it open.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + (c.closes ? " closes" : " stays"));
        // Without the file an empty text proves that no unload wrote the ports; a file left by an
        // earlier row would hide that.
        std::filesystem::remove(host::iniFilePath);
        auto w = open(3, 2);
        QTest::keyClick(w.get(), c.key, c.modifiers);
        EXPECT_EQ(w->isVisible(), !c.closes);
        // The unload writes both frames.
        EXPECT_EQ(ini("Com Ports", "Audiometer Port"), c.closes ? "2" : "");
        // The unload empties the port list, which holds 255 entries while the window is loaded.
        EXPECT_EQ(w->Combo1[0]->count(), c.closes ? 0 : 255);
    }
    auto w = open(3, 2);
    QTest::keyClick(w.get(), Qt::Key_F1);
    ASSERT_EQ(helpViewer->opened.size(), 1u);
    EXPECT_EQ(helpViewer->opened[0].second, 60);
}

TEST_F(CommSetupWindow, TheMainWindowPlacesItByItsSizeAndShowsItThere) {
    // The adapter comes first because the window's seams point to it, and it gets the window only
    // once that is loaded. Declared before the window, it also outlives it.
    app::OtherWindowsAdapter others;
    window::WindowSeams s = seams();
    s.others = &others;
    window::frmvelaud w(s);
    w.Form_Load();
    others.attachWindow(&w);
    w.setGeometry(100, 80, 1200, 900);
    // Asked before the setup window is shown, in twips; the callback below checks that the window
    // really has this width.
    const auto size = others.commSetupWindowSize();
    EXPECT_GT(size.width, 0);
    EXPECT_GT(size.height, 0);
    whileModal([&] { w.showCommSetupWindow(); },
               [&](QWidget& shown) {
                   auto* setup = dynamic_cast<app::Ecomset*>(&shown);
                   ASSERT_NE(setup, nullptr);
                   const double dpi = setup->logicalDpiX();
                   EXPECT_EQ(host::pixelsToTwips(setup->width(), dpi), size.width);
                   const QRect g = w.frameGeometry();
                   // Centres the window across the main window's frame, in twips. At 96 dpi a
                   // pixel is 15 twips: a frame at x 100 and 1200 wide with a setup window 600
                   // wide gives 1500 + (18000 - 9000) / 2 = 6000 twips, or 400 pixels.
                   const int32_t left = host::pixelsToTwips(g.x(), dpi) +
                                        (host::pixelsToTwips(g.width(), dpi) - size.width) / 2;
                   // One pixel of play, as the way through whole twips and back can round.
                   EXPECT_NEAR(setup->x(), host::twipsToPixels(left, dpi), 1);
                   EXPECT_EQ(setup->windowTitle().toStdString(), " KORVA Communication Setup");
               });
}
