// The TAX panel from the keyboard, end to end as a new user works it: the module program with
// korva-sim as a TAX 100 on the settings' audiometer port, a tone from the keys stored as a
// threshold, and one answered by the patient's response that the script sets.
#include "app/document.h"
#include "app/run.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "host/settings.h"
#include "link/vostcom_binding.h"
#include "program_session.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zam;
namespace fs = std::filesystem;

namespace {

using namespace zam::apptest;

class PanelsUser : public ::testing::Test {
protected:
    PanelsUser() {
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        setenv("VOSTCOM_DEVICE_DIR", devices.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        freshProgramState();
        tool("create-client 1001 Demo Client 1958-04-23");
        const int session = std::stoi(tool("create-session 1001"));
        tool("select 1001 " + std::to_string(session));
    }
    ~PanelsUser() override {
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        unsetenv("ZAM_HOME");
        unsetenv("VOSTCOM_DEVICE_DIR");
        link::setVostComPath(vostComBefore);
        freshProgramState();
    }
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home / "noah.sqlite").string() + " " + args);
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    zam::testing::TempDir home, devices;
    const std::string vostComBefore = link::vostComPath();
};

// A key as the keyboard gives it, to the widget that has the focus.
void key(window::frmvelaud& w, QEvent::Type type, int k) {
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &w) target = &w;
    QKeyEvent e(type, k, Qt::NoModifier, k == Qt::Key_Space ? " " : QString());
    QApplication::sendEvent(target, &e);
}
void press(window::frmvelaud& w, int k) {
    key(w, QEvent::KeyPress, k);
    key(w, QEvent::KeyRelease, k);
}

TEST_F(PanelsUser, TonesFromTheKeysBecomeThresholdsAndAResponseIsCaptured) {
    // The script answers the patient's response at the capture's third state request.
    const fs::path script = home / "response.txt";
    std::ofstream(script) << "after 3 0x1006 bits 0 0x0020\n";
    SimulatorProcess tax(devices.path(), 2, home / "korva-sim.log", "tax100", script.string());
    ASSERT_TRUE(waitFor([&] { return fs::exists(devices / "COM2") || !tax.running(); }));
    ASSERT_TRUE(fs::exists(devices / "COM2")) << slurp(home / "korva-sim.log");

    ui::ScriptedUi ui;
    bool ran = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        ASSERT_EQ(host::instrumentPorts.audiometerType, 100);
        ASSERT_EQ(w->SSTab1->currentIndex(), 0);
        w->activateWindow();
        w->cmbAmpR->setFocus();

        // R, Down twice: the right ear at 1000 Hz and 40 dB; Space down and up.
        press(*w, Qt::Key_R);
        press(*w, Qt::Key_Down);
        press(*w, Qt::Key_Down);
        EXPECT_EQ(w->cmbAmpR->currentData().toInt(), 400);
        EXPECT_EQ(w->commands().cmbFrequencyR->currentData().toInt(), 1000);
        bool upSent = false;
        QTimer::singleShot(300, [&] {
            key(*w, QEvent::KeyRelease, Qt::Key_Space);
            upSent = true;
        });
        key(*w, QEvent::KeyPress, Qt::Key_Space); // holds the tone until the key-up
        EXPECT_TRUE(upSent);
        EXPECT_EQ(QString::fromStdString(w->grids().CrvGrid2.TextMatrix(4, 1)).trimmed(), "40");

        // The patient's response switch, Right twice, Down once: 2000 Hz and 45 dB. Space down:
        // the tone waits for the patient's response, which the script sets; Space up.
        QTest::mouseClick(w->PRCheckBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->PRCheckBox->height() / 2));
        ASSERT_TRUE(host::audiometerSettings.patientRspSwitch);
        w->cmbAmpR->setFocus();
        press(*w, Qt::Key_Right);
        press(*w, Qt::Key_Right);
        press(*w, Qt::Key_Down);
        EXPECT_EQ(w->commands().cmbFrequencyR->currentData().toInt(), 2000);
        EXPECT_EQ(w->cmbAmpR->currentData().toInt(), 450);
        auto cell = [&](int row) { return QString::fromStdString(w->grids().CrvGrid2.TextMatrix(row, 1)).trimmed(); };
        key(*w, QEvent::KeyPress, Qt::Key_Space); // the capture runs to its end inside
        EXPECT_TRUE(waitFor([&] { return cell(6) == "45"; })) << cell(6).toStdString();
        key(*w, QEvent::KeyRelease, Qt::Key_Space);
        EXPECT_EQ(cell(6), "45");
        EXPECT_EQ(cell(4), "40");
        EXPECT_TRUE(ui.messages().shown.empty());

        // File > Exit, No.
        ui.messages().answers = {ui::mb::No};
        auto* exit = w->findChild<QAction*>("Mnuaudexit");
        ASSERT_NE(exit, nullptr);
        exit->trigger();
        ran = true;
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(status, 0);
}

} // namespace
