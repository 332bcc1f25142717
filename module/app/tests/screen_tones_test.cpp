// Tones from the screen on the main window over a simulated TAX and MQ7: the indicators on the
// panels, and the tones that end when the window or the panel's tab goes away (a reverse tone
// the patient would otherwise keep hearing).
#include "app/app_seams.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"
#include "window/stimulus_window_view.h"

#include "graphics/audiogram_graphics.h"
#include "graphics/graph_widget.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/event_pump.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/tax_audiometer.h"
#include "link/vostcom_binding.h"
#include "listening/screen_stimulus.h"
#include "program_session.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace zam;
using namespace std::chrono_literals;
namespace sim = korva::sim;

namespace {

class ScreenTones : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, home_.path() / "Pictures");
        setenv("ZAM_HOME", home_.path().c_str(), 1);
        host::setModulePaths();
        host::ProjectLOAD(); // the pictures
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::moduleFlags.reset();
        host::audiometerSettings = {};
        host::instrumentPorts = {};
        host::instrumentPorts.audiometerPort = 1;
        host::audiometerBaudRates.fill(9600);
        host::analyzerBaudRates.fill(9600);
        host::autoBaudSearch = false;
        host::noahSession = {};
        link::identification = {};
        link::taxPanelSettings = {};
    }
    void TearDown() override {
        window_.reset();
        pumpScope_.reset();
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        host::moduleFlags.reset();
        host::noahSession = {};
        unsetenv("ZAM_HOME");
    }

    // A TAX on COM2 and the loaded, shown window; the holds pump through the test's clock, which
    // runs the window's events and the test's step of that pump.
    window::frmvelaud& loadWindow() {
        sim::Config c;
        c.portIndex = 1;
        c.pollInterval = 100ms;
        tax_ = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(startSimulator(c), sim::Model::Tax100));
        window_ = std::make_unique<window::frmvelaud>(seams_.seams());
        window::frmvelaud& w = *window_;
        w.Form_Load();
        w.show();
        host::instrumentPorts.audiometerType = 100;
        EXPECT_EQ(link::openAudiometerPort(1, false), 0);
        clock_.onPump = [this](int64_t n) {
            QApplication::processEvents();
            if (auto it = atPump.find(n); it != atPump.end()) it->second();
            if (eachPump) eachPump();
            if (n > 5000) { // a hold nothing ends fails the test, not hangs it
                endedByTest = true;
                stimulus().endScreenTones();
            }
        };
        pumpScope_ = std::make_unique<link::ScopedPumpingClock>(clock_);
        return w;
    }
    listening::ScreenStimulus& stimulus() { return *seams_.listening.stimulus(); }
    bool channelOn(int32_t ear) {
        link::sendSyncCommand(1);
        return (tax_->registers().get(0) & (ear == 0 ? 0x0100 : 0x0001)) != 0;
    }
    // At the pump after `n` from now.
    void atPumpFromNow(int64_t n, std::function<void()> step) { atPump[clock_.pumps() + n] = std::move(step); }
    // The MQ7 on COM3, its audiometer ready.
    std::shared_ptr<sim::Mq7> startMq7() {
        sim::Config c;
        c.portIndex = 2;
        c.pollInterval = 100ms;
        auto mq7 = std::static_pointer_cast<sim::Mq7>(sim::attachModel(startSimulator(c), sim::Model::Mq7));
        host::instrumentPorts.analyzerPort = 2;
        host::audiometerSettings.mq7AudiometerReady = true;
        return mq7;
    }
    static void screenshot(QWidget& w, const std::string& name) {
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString(name + ".png"));
    }

    ui::ScriptedUi ui;
    app::AppSeams seams_;
    std::unique_ptr<window::frmvelaud> window_;
    std::shared_ptr<sim::TaxAudiometer> tax_;
    link::PumpingTestClock clock_;
    std::map<int64_t, std::function<void()>> atPump;
    std::function<void()> eachPump;
    bool endedByTest = false; // a hold ran on until the test ended it

private:
    zam::testing::TempDir home_;
    std::unique_ptr<link::ScopedPumpingClock> pumpScope_;
};

// A right reverse tone held, ended by what takes the window or the panel away.
TEST_F(ScreenTones, AReverseToneEndsWhenTheWindowOrItsTabGoesAway) {
    struct Case {
        const char* name;
        std::function<void(window::frmvelaud&)> away;
    };
    const Case cases[] = {
        {"deactivated",
         [](window::frmvelaud& w) {
             QEvent e(QEvent::WindowDeactivate);
             QApplication::sendEvent(&w, &e);
         }},
        {"tab left", [](window::frmvelaud& w) { w.SSTab1->setCurrentIndex(1); }},
        {"minimised", [](window::frmvelaud& w) { w.showMinimized(); }},
    };
    window::frmvelaud& w = loadWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.showNormal();
        w.SSTab1->setCurrentIndex(0);
        stimulus().ear(0).taxReverse = true;
        bool onInHold = false;
        atPumpFromNow(2, [&] {
            onInHold = channelOn(0) && stimulus().ear(0).toneOn == listening::ToneAt::TAX;
            c.away(w);
        });
        stimulus().stimBtnON_R();
        EXPECT_TRUE(onInHold);
        EXPECT_FALSE(channelOn(0));
        EXPECT_FALSE(stimulus().ear(0).taxReverse);
        EXPECT_EQ(stimulus().ear(0).stateText, "OFF");
        EXPECT_FALSE(stimulus().holding());
        EXPECT_FALSE(seams_.listening.stimulusView()->indicators().isOn(listening::Indicator::TaxRight));
    }
}

TEST_F(ScreenTones, AWindowClosedDuringAHoldEndsTheToneAndUnloadsAfterTheHold) {
    window::frmvelaud& w = loadWindow();
    stimulus().ear(0).taxReverse = true;
    bool closedInHold = true;
    atPumpFromNow(2, [&] {
        ui.messages().answers = {ui::mb::No}; // the unload's save question
        w.close();
        closedInHold = w.unloaded();
    });
    stimulus().stimBtnON_R();
    EXPECT_FALSE(closedInHold); // put off until the hold had returned
    EXPECT_FALSE(channelOn(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.unloaded(); }, 30000));
}

TEST_F(ScreenTones, TheIndicatorsShowALeftToneAndAnMq7Tone) {
    window::frmvelaud& w = loadWindow();
    auto& view = *seams_.listening.stimulusView();
    w.cmbAmpL->setCurrentIndex(w.cmbAmpL->findData(400));
    w.commands().cmbFrequencyL->setCurrentIndex(w.commands().cmbFrequencyL->findData(1000));
    w.commands().cmbFrequencyMQ7R->setCurrentIndex(w.commands().cmbFrequencyMQ7R->findData(2000));
    QComboBox* mq7Levels = w.graphsPanel().cmbAmpMQ7R;
    mq7Levels->setCurrentIndex(mq7Levels->findData(450));
    bool leftLit = false;
    atPumpFromNow(2, [&] {
        leftLit = view.indicators().isOn(listening::Indicator::TaxLeft) && channelOn(1);
        stimulus().ear(0).taxReverse = true; // the right ear in reverse beside it
        screenshot(w, "screen-tones-tab0-left-tone");
        stimulus().stimBtnOFF_L();
    });
    stimulus().stimBtnON_L();
    EXPECT_TRUE(leftLit);
    EXPECT_FALSE(view.indicators().isOn(listening::Indicator::TaxLeft));
    EXPECT_FALSE(channelOn(1));
    stimulus().ear(0).taxReverse = false;

    auto mq7 = startMq7();
    w.SSTab1->setCurrentIndex(5);
    stimulus().stimBtnON_mq7R();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mq7->state().toneOn; }, 30000));
    EXPECT_TRUE(view.indicators().isOn(listening::Indicator::Mq7));
    EXPECT_EQ(mq7->state().level, 4500);
    screenshot(w, "screen-tones-tab5-mq7-tone");
    // Leaving the tab ends it.
    w.SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mq7->state().toneOn; }, 30000));
    EXPECT_FALSE(view.indicators().isOn(listening::Indicator::Mq7));
}

// The pointer-over mode: resting on a stimulus button presents the ear's tone, and the pointer
// moving off ends it, also in one jump onto the graph once the button's tooltip has shown and
// while the tone-on is still running (a TAX tone holds until its end; the MQ7's tone-on lets the
// window run before it presents).
TEST_F(ScreenTones, APointerOverToneEndsWhenThePointerJumpsOffTheButton) {
    window::frmvelaud& w = loadWindow();
    auto mq7 = startMq7();
    host::audiometerSettings.stimulusWhileMouseOver = true;
    window::StimulusPanels& p = w.stimulusPanels();
    struct Case {
        const char* name;
        int tab;
        QWidget* button;
        QWidget* graph;
        std::function<bool()> toneOn, held;
        bool jumpOnceOn; // the jump waits for the tone to be on (held) or goes at the first pass
    };
    const Case cases[] = {
        {"TAX right", 0, p.stimBtnR, w.graphsPanel().graphs.at(graphics::CrvGrpR), [&] { return channelOn(0); },
         [&] { return stimulus().ear(0).taxButtonHeld; }, true},
        {"MQ7 right", 5, p.stimBtnMQ7R, w.graphsPanel().graphs.at(graphics::crvGrpRmq7),
         [&] { return mq7->state().toneOn; }, [&] { return stimulus().ear(0).mq7ButtonHeld; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endedByTest = false;
        w.SSTab1->setCurrentIndex(c.tab);
        const QPoint onGraph = c.graph->rect().center();
        QTest::mouseMove(c.graph, onGraph); // where the pointer comes from into the window
        bool tipShown = false, jumped = false;
        eachPump = [&] {
            if (jumped || (c.jumpOnceOn && !c.toneOn())) return;
            QHelpEvent tip(QEvent::ToolTip, QPoint(8, 8), c.button->mapToGlobal(QPoint(8, 8)));
            QApplication::sendEvent(c.button, &tip);
            tipShown = QToolTip::isVisible() && QToolTip::text() == "Stimulus";
            screenshot(w, std::string("pointer-over-tone-tooltip-") + (c.tab == 0 ? "tax" : "mq7"));
            apptest::pointerTo(c.graph, onGraph + QPoint(5, 5)); // one jump, far off the button
            jumped = true;
        };
        apptest::pointerTo(c.button, QPoint(16, 16));
        EXPECT_TRUE(QTest::qWaitFor([&] { return jumped && !c.held() && !stimulus().holding(); }, 30000));
        eachPump = nullptr;
        EXPECT_TRUE(tipShown);
        EXPECT_FALSE(endedByTest) << "the tone went on with the pointer off the button";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.toneOn(); }, 30000));
        EXPECT_EQ(stimulus().ear(0).stateText, "OFF");
        EXPECT_EQ(stimulus().ear(0).toneOn, listening::ToneAt::None);
    }
}

} // namespace
