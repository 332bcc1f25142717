// The TAX panel's routing lists, option buttons and ear titles on the main window, as a user
// meets them: the module program on an empty module folder, a simulated TAX 100 in the test's
// process on the settings' audiometer port, a Noah store with a selected client.
#include "app/document.h"
#include "program_session.h"
#include "app/listening_adapter.h"
#include "app/noah_session.h"
#include "app/run.h"
#include "listening/screen_stimulus.h"

#include "window/entry_views.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window/session_procedures.h"
#include "window/tax_panel_controls.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "host/settings_file.h"
#include "host/paths.h"
#include "korva/sim/models.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/tax_audiometer.h"
#include "link/vostcom_binding.h"
#include "noahdata/test_session.h"
#include "testing/sim_fixture.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

using namespace zam;
namespace fs = std::filesystem;
namespace sim = korva::sim;
using namespace std::chrono_literals;

namespace {

using namespace zam::apptest;

class TaxPanelProgram : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home.path() / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::noahSession = {};
        host::moduleFlags.reset();
        host::audiometerSettings = {};
        host::instrumentPorts = {};
        host::autoBaudSearch = false;
        link::identification = {};
        link::scanState = {};
        link::taxPanelSettings = {};
        tool("create-client 1234 Demo Client 1958-04-23");
        const std::string session = tool("create-session 1234");
        tool("select 1234 " + session.substr(0, session.find_first_of("\r\n")));
        tool("create-user Tester T1");
        // The first start writes COM2 as the audiometer's port: the TAX stands there.
        sim::Config c;
        c.portIndex = 1;
        c.pollInterval = 100ms;
        sim_ = &startSimulator(c);
        tax_ = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(*sim_, sim::Model::Tax100));
    }
    void TearDown() override {
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        unsetenv("ZAM_HOME");
        host::noahSession = {};
        host::instrumentPorts = {};
        host::moduleFlags.reset();
        SimulatorTest::TearDown();
    }
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home.path() / "noah.sqlite").string() + " " + args);
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    bool heard(uint16_t code) const {
        for (const auto& c : sim_->commands())
            if (c.code == code) return true;
        return false;
    }
    uint16_t reg(size_t i) const { return tax_->registers().get(i); }
    static void screenshot(QWidget& w, const std::string& name) {
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString("tax-panel-" + name + ".png"));
    }

    zam::testing::TempDir home;
    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::TaxAudiometer> tax_;
};

void click(QWidget* w, QPoint at = {}) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
}

// Closes the window however the test's steps end, so that the program ends.
struct UnloadAtEnd {
    window::frmvelaud* w;
    ui::ScriptedUi& ui;
    ~UnloadAtEnd() {
        ui.messages().answers = {ui::mb::No, ui::mb::No, ui::mb::No};
        host::moduleFlags.listeningLoopActive = false;
        w->Unload();
    }
};

TEST_F(TaxPanelProgram, RoutingOptionsAndEarTitles) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        UnloadAtEnd end{w, ui};
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        w->SSTab1->setCurrentIndex(0);
        auto& controls = w->taxPanelControls();
        auto& entries = w->sessionProcedures().taxPanel;
        auto& grids = w->grids();
        host::audiometerSettings.updateAudiometerControlsOnChange = true;
        // A new test shows the stored panel: Tone, Phone and OFF on each ear, the options off.
        EXPECT_EQ(controls.OutputListL->currentText().toStdString(), "Phone");
        EXPECT_EQ(controls.InputListR->currentText().toStdString(), "Tone");
        EXPECT_TRUE(controls.SSOption1[1]->isChecked());

        // "Bone" on the left while the left curve type is Air-UCL: the bank, the curve type and
        // its marker, the settings file, and what a save reads.
        grids.currentCurveType = {audiogram::curve::AirHTL, audiogram::curve::AirUCL};
        grids.clearModifiedFlag();
        sim_->clearCommands();
        controls.OutputListL->setCurrentIndex(2);
        ASSERT_TRUE(waitFor([&] { return heard(0x1002); }));
        EXPECT_EQ(reg(5), 2);
        EXPECT_EQ(grids.getModifiedFlag(), -1);
        EXPECT_EQ(grids.currentCurveType[1], audiogram::curve::BoneHTL);
        auto& markers = w->graphsPanel().CrShp;
        for (int i = 6; i < 12; ++i) EXPECT_EQ(markers[size_t(i)]->isHidden(), i != 8) << i;
        EXPECT_EQ(entries.OutputListL.ListIndex, 2);
        EXPECT_EQ(host::iniText(host::readINIValue(host::iniFilePath, "Audiometer Control Panel", "Left Output Destination")),
                  "2");
        // Pulsed ON: Click only for the button that becomes selected.
        sim_->clearCommands();
        click(controls.SSOption1[0], QPoint(6, controls.SSOption1[0]->height() / 2)); // on its indicator
        ASSERT_TRUE(waitFor([&] { return (reg(0) & 0x0202) == 0x0202; }));
        EXPECT_TRUE(entries.SSOption1[0]);
        EXPECT_FALSE(entries.SSOption1[1]);
        auto* adapter = dynamic_cast<app::ListeningAdapter*>(&w->seams().listening);
        ASSERT_NE(adapter, nullptr);
        screenshot(*w->SSTab1, "tab0");
        w->commands().saveAudioSession();
        auto* noah = dynamic_cast<app::NoahSessionAdapter*>(&w->seams().noah);
        ASSERT_NE(noah, nullptr);
        ASSERT_NE(noah->session(), nullptr);
        EXPECT_EQ(noah->session()->moduleAudioSession.outputDestinationL, 2);
        EXPECT_EQ(noah->session()->moduleAudioSession.pulsed, -1);

        // While listening runs a routing list does nothing: not even the modified flag.
        grids.clearModifiedFlag();
        host::moduleFlags.listeningLoopActive = true;
        sim_->clearCommands();
        controls.InputListR->setCurrentIndex(5);
        controls.OutputListR->setCurrentIndex(3);
        link::sendSyncCommand(host::instrumentPorts.audiometerPort);
        EXPECT_FALSE(heard(0x1001));
        EXPECT_EQ(grids.getModifiedFlag(), 0);
        EXPECT_EQ(grids.currentCurveType[0], audiogram::curve::AirHTL);
        host::moduleFlags.listeningLoopActive = false;

        // The ear titles: Label2 (12) of the MQ7 graphs the right ear, (21) of the TAX graphs the
        // left, each with its RECD values.
        auto& e = w->entry();
        e.realEar.RECDValues[0][0] = 5;
        e.realEar.RECDValues[1][0] = 7;
        auto& titles = w->graphsPanel().Label2;
        const QColor selected(0xFF, 0xFF, 0xC0);
        w->SSTab1->setCurrentIndex(5);
        QApplication::processEvents();
        click(titles[12]);
        EXPECT_EQ(e.ear.selectedEar, 0);
        EXPECT_EQ(e.ear.currentTestEar, 0);
        EXPECT_EQ(e.currentEar, 0);
        EXPECT_EQ(e.curEarLabel[0]->text().toStdString(), "RIGHT");
        EXPECT_EQ(e.curEarLabel[0]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(e.AudDataNameLabel[4]->text().toStdString(), "RECD (Right ear)");
        EXPECT_EQ(e.AudDataBoxRECD[0]->text().toStdString(), "5");
        EXPECT_EQ(titles[22]->palette().color(QPalette::Window), selected);
        EXPECT_NE(titles[21]->palette().color(QPalette::Window), selected);
        w->SSTab1->setCurrentIndex(0);
        QApplication::processEvents();
        click(titles[21]);
        EXPECT_EQ(e.ear.selectedEar, 1);
        EXPECT_EQ(e.curEarLabel[0]->text().toStdString(), "LEFT");
        EXPECT_EQ(e.curEarLabel[0]->palette().color(QPalette::WindowText), QColor(0x23, 0x68, 0x96));
        EXPECT_EQ(e.AudDataNameLabel[5]->text().toStdString(), "REDD (Left ear)");
        EXPECT_EQ(e.AudDataBoxRECD[0]->text().toStdString(), "7");
        EXPECT_EQ(titles[3]->palette().color(QPalette::Window), selected);
        EXPECT_NE(titles[12]->palette().color(QPalette::Window), selected);
        w->SSTab1->setCurrentIndex(1);
        QApplication::processEvents();
        screenshot(*w->SSTab1, "curve-data-left");

        // A new test puts the panel lists back at 30 dB and 1000 Hz.
        w->cmbAmpR->setCurrentIndex(0);
        w->commands().cmbFrequencyL->setCurrentIndex(0);
        w->graphsPanel().cmbAmpMQ7L->setCurrentIndex(1);
        ui.messages().answers = {ui::mb::No, ui::mb::No, ui::mb::No};
        w->commands().createNEWEmptySession();
        EXPECT_EQ(w->cmbAmpR->currentData().toInt(), 300);
        EXPECT_EQ(w->commands().cmbFrequencyL->currentData().toInt(), 1000);
        EXPECT_EQ(w->graphsPanel().cmbAmpMQ7L->currentData().toInt(), 300);
    });
    EXPECT_EQ(status, 0);
}

TEST_F(TaxPanelProgram, TheReverseModeFeedsTheMaskingLevelAndEndsWithARoutingChange) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        UnloadAtEnd end{w, ui};
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        auto* adapter = dynamic_cast<app::ListeningAdapter*>(&w->seams().listening);
        ASSERT_NE(adapter, nullptr);
        listening::ScreenStimulus* stimulus = adapter->stimulus();
        ASSERT_NE(stimulus, nullptr);
        auto& controls = w->taxPanelControls();
        auto& grids = w->grids();
        host::audiometerSettings.updateAudiometerControlsOnChange = true;
        host::instrumentPorts.audiometerType = 100;

        // The left channel presents white noise in reverse at 45 dB: a right point entered on
        // the graph at 1000 Hz gets 45 as its masking level; with reverse off it gets none.
        link::taxPanelSettings.panelInputSourceL = 5;
        w->cmbAmpL->setCurrentIndex(w->cmbAmpL->findData(450));
        stimulus->ear(1).taxReverse = true;
        int32_t right = 0;
        w->graphsPanel().storeMeasuredPoint(5, " 40", right);
        const int row = grids.rowOfFrequencyIndex(5);
        EXPECT_EQ(grids.CrvGrid2.TextMatrix(row, audiogram::earcol::AcHtl), " 40");
        EXPECT_EQ(grids.CrvGrid2.TextMatrix(row, audiogram::earcol::AcMasking), "45");
        stimulus->ear(1).taxReverse = false;
        w->graphsPanel().storeMeasuredPoint(5, " 35", right);
        EXPECT_EQ(grids.CrvGrid2.TextMatrix(row, audiogram::earcol::AcMasking), "");

        // A right reverse tone on the bank; a simulator list change ends the reverse mode and
        // switches that tone off.
        link::taxPanelSettings.panelInputSourceL = 0;
        link::presentAudiometerStimulus(1000, 40, 0);
        ASSERT_TRUE(waitFor([&] { return (reg(0) & 0x0100) != 0; }));
        stimulus->ear(0).taxReverse = true;
        stimulus->ear(0).stateText = "ON";
        stimulus->ear(0).toneOn = listening::ToneAt::TAX;
        sim_->clearCommands();
        controls.SimulatorListR->setCurrentIndex(2);
        ASSERT_TRUE(waitFor([&] { return heard(0x1021); }));
        EXPECT_EQ(reg(12), 2);
        EXPECT_EQ(reg(0) & 0x0101, 0);
        EXPECT_FALSE(stimulus->ear(0).taxReverse);
        EXPECT_EQ(stimulus->ear(0).stateText, "OFF");
        EXPECT_EQ(stimulus->ear(0).toneOn, listening::ToneAt::None);
        EXPECT_FALSE(adapter->stimReverseOn(0));
    });
    EXPECT_EQ(status, 0);
}

} // namespace
