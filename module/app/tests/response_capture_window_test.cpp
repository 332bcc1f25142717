// The patient's response on the main window: btnPressR and btnPressL on tab 0, a right tone with
// the response switch setting on captured over a simulated TAX into the right grid, and the
// listening loops' flash lighting the response indicator before its wait.
#include "app/app_seams.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/listening_view.h"
#include "window/stimulus_window_view.h"

#include "graphics/audiogram_graphics.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/pictures.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "korva/sim/script.h"
#include "link/clock.h"
#include "link/command_layer.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "listening/response_buttons.h"
#include "testing/sim_fixture.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace zam;
using namespace std::chrono_literals;
namespace sim = korva::sim;

namespace {

// Checks the patient's response from the link up to the window. SetUp builds a temporary module
// folder, loads the picture paths and resets the shared host and link settings, with the response
// switch on and the audiometer on port 1; TearDown undoes the shared state. The first test lets a
// scripted simulator answer a right tone and follows the button, the grid cell and the command
// count. The second needs no simulator: it swaps in a clock that looks at the indicator at the
// moment of the wait.
class ResponseWindow : public zam::testing::SimulatorTest {
protected:
    void SetUp() override {
        SimulatorTest::SetUp();
        std::filesystem::create_directory_symlink(ZAM_PICTURES_DIR, home_.path() / "Pictures");
        setenv("ZAM_HOME", home_.path().c_str(), 1);
        // Runs after ZAM_HOME is set and before ProjectLOAD, which needs the module paths to find
        // the pictures.
        host::setModulePaths();
        host::ProjectLOAD(); // the pictures' paths, the indicators' among them
        link::setVostComPath(ZAM_VOSTCOM_LIBRARY);
        host::moduleFlags.reset();
        // These settings are globals shared by the tests in the process, so each is put back to
        // its default before the few values needed here are set.
        host::audiometerSettings = {};
        host::audiometerSettings.patientRspSwitch = true;
        host::audiometerSettings.patientResponseDelayTime = 1;
        host::instrumentPorts = {};
        host::instrumentPorts.audiometerPort = 1;
        host::audiometerBaudRates.fill(9600);
        host::autoBaudSearch = false;
        host::noahSession = {};
        link::identification = {};
    }
    void TearDown() override {
        // The ports are closed while the simulator is still there; the base class's TearDown comes
        // after.
        for (int16_t port = 0; port < 4; ++port) link::callClosePort(port);
        SimulatorTest::TearDown();
        host::moduleFlags.reset();
        host::noahSession = {};
        unsetenv("ZAM_HOME");
    }

    ui::ScriptedUi ui;

private:
    zam::testing::TempDir home_;
};

TEST_F(ResponseWindow, ARightToneIsCapturedIntoTheGridAndItsButtonReleased) {
    sim::Config c;
    // Must match the audiometerPort from SetUp and the port opened below.
    c.portIndex = 1;
    c.pollInterval = 100ms;
    auto& s = startSimulator(c);
    auto tax = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(s, sim::Model::Tax100));
    sim::Script::play(s, tax, sim::Script::parse("after 2 bits 0 0x0020\n")); // heard at the third pass

    app::AppSeams seams;
    window::frmvelaud w(seams.seams());
    w.Form_Load();
    w.show();
    ASSERT_EQ(link::openAudiometerPort(1, false), 0);
    host::instrumentPorts.audiometerType = 100;

    auto* right = w.findChild<listening::ResponseButton*>("btnPressR");
    auto* left = w.findChild<listening::ResponseButton*>("btnPressL");
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(right->isVisibleTo(&w));

    // As the right graph's press hands it on: 1000 Hz at 40 dB, Air HTL.
    listening::ScreenStimulus& stimulus = *seams.listening.stimulus();
    graphics::AudiogramGraphics& g = w.graphsPanel().graphics();
    g.press.R = {};
    g.press.R.stimLevel = 40;
    g.press.R.stimFrequency = 1000;
    // The press repeats the level and frequency given to presentStimulusR below, and its column 1
    // is the grid column checked for "40".
    g.press.R.stimColumn = 1;
    // The button's Click, watched: pressed while the capture runs, released by it.
    std::vector<int16_t> clicks;
    bool pressedDuringCapture = false;
    // The init capture copies the button's own handler before the assignment replaces it, so the
    // wrapper can watch each click and still run the real capture.
    right->onClick = [&, capture = right->onClick](int16_t& v) {
        // Recorded before the handler runs, because v is a reference that the handler may change.
        clicks.push_back(v);
        if (v != 0) {
            pressedDuringCapture = right->value();
            if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save("tab0-response-button-pressed.png");
        }
        capture(v);
    };
    // The capture runs inside this call, so the checks can follow directly without waiting.
    stimulus.presentStimulusR(1000, 40, graphics::CrvGrpR, 1, 0, 5, true);

    EXPECT_TRUE(pressedDuringCapture);
    // Exactly one press (-1) and one release (0), in that order.
    EXPECT_EQ(clicks, (std::vector<int16_t>{-1, 0}));
    EXPECT_FALSE(right->value());
    EXPECT_FALSE(left->value());
    EXPECT_EQ(w.grids().CrvGrid2.TextMatrix(w.grids().rowOfFrequencyIndex(5), 1), "40");
    // The left grid's cell at the same frequency stays empty, which shows that the result went to
    // the right ear only.
    EXPECT_EQ(w.grids().CrvGrid1.TextMatrix(w.grids().rowOfFrequencyIndex(5), 1), "");
    EXPECT_EQ(w.grids().CrvGrid2.Row(), w.grids().rowOfFrequencyIndex(5));
    // The script answers after 2 passes, so two polls find nothing and the third hears the
    // response, making 3.
    EXPECT_EQ(std::ranges::count_if(s.commands(), [](const sim::Command& c) { return c.code == 0x1006; }), 3);
    // Ends the tone before the window and the seams go out of scope.
    stimulus.stimBtnOFF_R(true);
}

// A clock whose waits look at the patient-response indicator.
class IndicatorClock : public link::RecordingLinkClock {
public:
    std::function<void()> onWait;
    void waitMilliseconds(double ms) override {
        // Looks first and then records the wait; the test for an empty function matters because
        // calling an empty std::function throws.
        if (onWait) onWait();
        RecordingLinkClock::waitMilliseconds(ms);
    }
};

TEST_F(ResponseWindow, ListeningsFlashLightsTheResponseIndicatorBeforeItsWait) {
    app::AppSeams seams;
    window::frmvelaud w(seams.seams());
    w.Form_Load();
    w.show();
    window::StimulusWindowView& view = *seams.listening.stimulusView();
    IndicatorClock clock;
    // Declared after the clock, so it is destroyed first and the clock outlives its use as the
    // link's clock.
    link::ScopedLinkClock scope(clock);
    std::vector<bool> onAtWait;
    clock.onWait = [&] { onAtWait.push_back(view.indicators().isOn(listening::Indicator::PatientResponse)); };

    seams.listening.view()->flashPatientResponseShape();
    // One entry is added per wait, so this comparison proves both that the indicator was lit and
    // that there was a single wait.
    EXPECT_EQ(onAtWait, std::vector<bool>{true});
    // The flash has put the indicator out again by the time it returns.
    EXPECT_FALSE(view.indicators().isOn(listening::Indicator::PatientResponse));
    EXPECT_EQ(clock.waits().size(), 1u);
}

} // namespace
