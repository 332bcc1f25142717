// Listening and the VORP panel's tones in the module program, as a user meets them: a simulated
// audiometer in the test's process on the settings' audiometer port, the toolbar's "listen" and
// the panel's buttons pressed with the pointer.
#include "app/document.h"
#include "app/run.h"
#include "demo_client_program.h"
#include "stored_thresholds.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "app/listening_adapter.h"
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

class ListeningProgram : public DemoClientProgram {
protected:
    // The audiometer on COM2, the first start's audiometer port.
    sim::Simulator& audiometer(sim::Model model) {
        sim::Config c;
        c.portIndex = 1;
        c.pollInterval = 100ms;
        sim::Simulator& s = startSimulator(c);
        instrument_ = sim::attachModel(s, model);
        return s;
    }
    static void clickListen(window::frmvelaud& w) {
        QAction* listen = w.commands().toolbarButtons.at("listen");
        QTest::mouseClick(w.commands().Toolbar1->widgetForAction(listen), Qt::LeftButton);
    }
    static std::string statusText(window::frmvelaud& w) { return w.audioStatusLbl->text().toStdString(); }
    static QColor statusColour(window::frmvelaud& w) { return w.audioStatusLbl->palette().color(QPalette::WindowText); }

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

TEST_F(ListeningProgram, EachVorpEarStoresIntoTheCurveOfItsOwnOutput) {
    audiometer(sim::Model::Vorp);
    auto vorp = std::static_pointer_cast<sim::VorpAudiometer>(instrument_);
    auto reg = [&](size_t i) { return vorp->registers().get(i); };
    ui::ScriptedUi ui;
    const int ended = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFor([&] { return !w->Timer1.isActive(); }));
        auto* check = w->findChild<QToolButton*>("check");
        ASSERT_NE(check, nullptr);
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
        ASSERT_TRUE(waitFor([&] { return w->SSTab1->currentIndex() == 6; }));
        auto* adapter = dynamic_cast<app::ListeningAdapter*>(&w->seams().listening);
        ASSERT_NE(adapter, nullptr);
        listening::VORPPanelWidgets* widgets = adapter->vorpWidgets();
        ASSERT_NE(widgets, nullptr);

        // The right output Bone and the left Phone, chosen in each output's frame of choices.
        for (const char* side : {"R", "L"}) {
            QWidget* button = widgets->control(std::string("outputButtonImg") + side);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(waitFor([&] { return button->isVisible(); }));
            const QPoint opener(button->width() - 4, button->height() / 2);
            QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, opener);
            QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, opener);
            QWidget* choice = widgets->control(std::string("outputButtonSelectImg") + side + (side[0] == 'R' ? "_1" : "_0"));
            ASSERT_NE(choice, nullptr);
            ASSERT_TRUE(waitFor([&] { return choice->isVisible(); }));
            QTest::mousePress(choice, Qt::LeftButton, Qt::NoModifier, choice->rect().center());
            QTest::mouseRelease(choice, Qt::LeftButton, Qt::NoModifier, choice->rect().center());
        }
        ASSERT_TRUE(waitFor([&] { return reg(11) == 2 && reg(5) == 1; })) << reg(11) << " " << reg(5);

        // A tone on each ear from its stimulus button, held until the VORP presents it.
        host::audiometerSettings.stimulusWhileMouseOver = false;
        window::StimulusPanels& p = w->stimulusPanels();
        struct Tone {
            QWidget* button;
            uint16_t onBit;
        };
        for (const Tone& t : {Tone{p.stimBtnVORPR, 0x0100}, Tone{p.stimBtnVORPL, 0x0001}}) {
            ASSERT_TRUE(waitFor([&] { return t.button->isVisible(); }));
            bool presented = false;
            QTimer::singleShot(0, [&] {
                presented = waitFor([&] { return (reg(0) & t.onBit) != 0; });
                QTest::mouseRelease(t.button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
            });
            QTest::mousePress(t.button, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
            EXPECT_TRUE(presented);
            ASSERT_TRUE(waitFor([&] { return (reg(0) & t.onBit) == 0; }));
        }
        // Each point in its own ear's curve of its output: the right bone, the left air.
        const auto stored = storedThresholds(*w);
        ASSERT_EQ(stored.size(), 2u) << ::testing::PrintToString(stored);
        EXPECT_TRUE(stored[0].starts_with("right BC ")) << stored[0];
        EXPECT_TRUE(stored[1].starts_with("left AC ")) << stored[1];

        ui.messages().answers = {ui::mb::No};
        w->close();
    });
    EXPECT_EQ(ended, 0);
}

} // namespace
