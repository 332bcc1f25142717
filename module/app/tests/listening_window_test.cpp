// Listening on the main window over the simulator: Timer3, the listen button, a window that
// answers while a pass waits for the audiometer, and a close while listening.
#include "app/app_seams.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "korva/sim/script.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/vostcom_binding.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QAction>
#include <QCheckBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zam;
using namespace std::chrono_literals;
namespace sim = korva::sim;

namespace {

class ListeningWindow : public zam::testing::SimulatorTest {
protected:
    // Puts the process-wide settings, port and session state back to known values, since an
    // earlier test in the same process may have changed them. ZAM_HOME is set before
    // setModulePaths() is called.
    void SetUp() override {
        SimulatorTest::SetUp();
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, home_.path() / "Pictures");
        setenv("ZAM_HOME", home_.path().c_str(), 1);
        host::setModulePaths();
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::moduleFlags.reset();
        host::audiometerSettings = {};
        host::audiometerSettings.patientResponseDelayTime = 1;
        host::instrumentPorts = {};
        // Port numbers count from 0 here, so 1 is COM2, the same port the simulator takes below
        // with portIndex 1.
        host::instrumentPorts.audiometerPort = 1;
        host::audiometerBaudRates.fill(9600);
        host::autoBaudSearch = false;
        host::noahSession = {};
        link::identification = {};
    }
    void TearDown() override {
        // Closes COM1 to COM4 before the base class tears down.
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        host::moduleFlags.reset();
        host::noahSession = {};
        unsetenv("ZAM_HOME");
    }
    // qWaitFor runs the event loop while it waits, so Timer3 and the listening pass go on. After
    // 60 seconds it returns false.
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    static void clickListen(window::frmvelaud& w) {
        QAction* listen = w.commands().toolbarButtons.at("listen");
        QTest::mouseClick(w.commands().Toolbar1->widgetForAction(listen), Qt::LeftButton);
    }

    ui::ScriptedUi ui;

private:
    zam::testing::TempDir home_;
};

TEST_F(ListeningWindow, AnswersWhileAPassWaitsAndAClosingStopsListeningFirst) {
    sim::Config c;
    c.portIndex = 1;
    c.pollInterval = 100ms;
    auto& s = startSimulator(c);
    auto tax = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(s, sim::Model::Tax100));
    // Register 8 holds 1000 (Hz) and register 9 holds 4000, the level in hundredths of a dB. The
    // grid therefore shows "40" in row 4, the 1000 Hz row.
    tax->registers().setWords(std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0, 1000, 4000, 0, 1});
    sim::Script::play(s, tax, sim::Script::parse("set 0 0x0100\n")); // the right tone, after the release

    app::AppSeams seams;
    window::frmvelaud w(seams.seams());
    w.Form_Load();
    w.show();
    QTimer& timer3 = *w.commands().Timer3;
    EXPECT_EQ(timer3.interval(), 300);
    EXPECT_FALSE(timer3.isActive());
    QAction* listen = w.commands().toolbarButtons.at("listen");

    clickListen(w);
    ASSERT_TRUE(waitFor([&] { return w.grids().CrvGrid2.TextMatrix(4, 1) == "40"; }));
    EXPECT_TRUE(listen->isChecked());
    EXPECT_TRUE(timer3.isActive());
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    // A heard point counts as a change to the test, which is why the last close below has a
    // question to answer.
    EXPECT_EQ(w.grids().getModifiedFlag(), -1);

    // A pass waits for the state reply: the window still answers.
    s.closeGate(0x1006);
    // The zero timeout makes this a mere look at the gate. Blocking here would stop the event loop
    // that the window needs in order to answer.
    ASSERT_TRUE(waitFor([&] { return s.waitAtGate(0x1006, 0ms); }));
    QCheckBox* bone = w.CrvLblR[2];
    // Clicks near the left edge, where the box is drawn; the middle of a wide check box can lie
    // past its text, where Qt ignores the click.
    QTest::mouseClick(bone, Qt::LeftButton, Qt::NoModifier, QPoint(6, bone->height() / 2));
    EXPECT_EQ(w.grids().currentCurveType[0], 2);
    // Stopping unchecks the button at once, but the pass held at the gate can end only after
    // openGate(), so the loop flag is still set in between.
    clickListen(w);
    EXPECT_FALSE(listen->isChecked());
    EXPECT_TRUE(host::moduleFlags.listeningLoopActive.load()); // the pass is still under way
    s.openGate(0x1006);
    ASSERT_TRUE(waitFor([&] { return !host::moduleFlags.listeningLoopActive.load(); }));
    EXPECT_FALSE(timer3.isActive());
    EXPECT_EQ(w.commands().listenAnimationStep, 0);
    EXPECT_EQ(w.commands().listenButtonImage, 24);
    EXPECT_FALSE(listen->isChecked());

    // Closing while listening is refused and stops listening; the next close proceeds.
    clickListen(w);
    // Waits for both the pass and the timer, so that the close below meets a window that is really
    // listening.
    ASSERT_TRUE(waitFor([&] { return host::moduleFlags.listeningLoopActive.load() && timer3.isActive(); }));
    ui.messages().shown.clear();
    w.close();
    ASSERT_EQ(ui.messages().shown.size(), 1u);
    EXPECT_EQ(ui.messages().shown[0].text,
              "The program will stop 'Listening to the audiometer' before closing this window. Please quit again!");
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(waitFor([&] { return !host::moduleFlags.listeningLoopActive.load(); }));
    ui.messages().answers = {ui::mb::No}; // the test changed: its question
    w.close();
    EXPECT_FALSE(w.isVisible());
}

} // namespace
