// Listening in the module program, as a user meets it: a simulated audiometer in the test's
// process on the settings' audiometer port, the toolbar's "listen" pressed with the pointer.
#include "app/document.h"
#include "app/run.h"
#include "program_session.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "app/listening_adapter.h"
#include "audiogram/data_grids.h"
#include "host/module_flags.h"
#include "korva/sim/models.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "listening/vorp_panel_widgets.h"
#include "testing/sim_fixture.h"
#include "ui/scripted.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zam;
namespace fs = std::filesystem;
namespace sim = korva::sim;
using namespace std::chrono_literals;

namespace {

using namespace zam::apptest;

class ListeningProgram : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        fs::create_directory_symlink(ZAM_PICTURES_DIR, home.path() / "Pictures");
        setenv("ZAM_HOME", home.path().c_str(), 1);
        unsetenv("NOAH_DB");
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        freshProgramState();
        tool("create-client 1234 Demo Client 1958-04-23");
        const std::string session = tool("create-session 1234");
        tool("select 1234 " + session.substr(0, session.find_first_of("\r\n")));
    }
    void TearDown() override {
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        unsetenv("ZAM_HOME");
        freshProgramState();
        SimulatorTest::TearDown();
    }
    // The audiometer on COM2, the first start's audiometer port.
    sim::Simulator& audiometer(sim::Model model) {
        sim::Config c;
        c.portIndex = 1;
        c.pollInterval = 100ms;
        sim::Simulator& s = startSimulator(c);
        instrument_ = sim::attachModel(s, model);
        return s;
    }
    std::string tool(const std::string& args) {
        const std::string out = run(std::string(NOAH_TOOL) + " --db " + (home.path() / "noah.sqlite").string() + " " + args);
        EXPECT_FALSE(out.starts_with("FAILED")) << args << ": " << out;
        return out;
    }
    static void clickListen(window::frmvelaud& w) {
        QAction* listen = w.commands().toolbarButtons.at("listen");
        QTest::mouseClick(w.commands().Toolbar1->widgetForAction(listen), Qt::LeftButton);
    }
    static std::string statusText(window::frmvelaud& w) { return w.audioStatusLbl->text().toStdString(); }
    static QColor statusColour(window::frmvelaud& w) { return w.audioStatusLbl->palette().color(QPalette::WindowText); }

    zam::testing::TempDir home;
    std::shared_ptr<sim::Instrument> instrument_;
};

struct StopRow {
    const char* name;
    sim::Model model;
    uint16_t stateRequest; // the command that each pass begins its reading with
    int16_t tab;
    std::string endText;
};

class ListeningStop : public ListeningProgram, public ::testing::WithParamInterface<StopRow> {};

constexpr const char* kIdle =
    "(Press 'Listen' button  from the toolbar menu to start monitoring the KORVA Audiometer.)";

TEST_P(ListeningStop, TheStopsTextStaysWhenThePassUnderWayEnds) {
    const StopRow& row = GetParam();
    sim::Simulator& s = audiometer(row.model);
    ui::ScriptedUi ui;
    const int ended = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        clickListen(*w);
        // A whole pass has run: its last status, teal.
        ASSERT_TRUE(waitFor([&] {
            return host::moduleFlags.listeningLoopActive.load() && statusText(*w) == "retrieving data from the audiometer...";
        })) << statusText(*w);
        EXPECT_EQ(w->SSTab1->currentIndex(), row.tab);

        // The next pass waits for the instrument's state while listening is stopped.
        s.closeGate(row.stateRequest);
        ASSERT_TRUE(waitFor([&] { return s.waitAtGate(row.stateRequest, 0ms); }));
        clickListen(*w);
        EXPECT_EQ(statusText(*w), kIdle);
        EXPECT_EQ(statusColour(*w), QColor(Qt::black));
        EXPECT_TRUE(host::moduleFlags.listeningLoopActive.load()); // the pass is still under way
        s.openGate(row.stateRequest);
        ASSERT_TRUE(waitFor([&] { return !host::moduleFlags.listeningLoopActive.load(); }));
        // What the ended pass handed over came after the stop: the idle text stays.
        EXPECT_EQ(statusText(*w), row.endText);
        EXPECT_EQ(statusColour(*w), QColor(Qt::black));
        EXPECT_FALSE(w->commands().toolbarButtons.at("listen")->isChecked());
        EXPECT_EQ(w->commands().listenButtonImage, 24);

        ui.messages().answers = {ui::mb::No};
        w->close();
    });
    EXPECT_EQ(ended, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Audiometers, ListeningStop,
    ::testing::Values(StopRow{"TAX", sim::Model::Tax100, 0x1006, 0, kIdle},
                      StopRow{"VORP", sim::Model::Vorp, 0x1001, 6,
                              "Press 'Listen' button on the toolbar to start monitoring the Korva Audiometer"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
