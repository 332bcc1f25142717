// The VORP panel's stimulus and reverse buttons in the module program: a simulated VORP on the
// settings' audiometer port, the buttons pressed with the pointer as a user would.
#include "app/document.h"
#include "app/run.h"
#include "demo_client_program.h"
#include "stored_thresholds.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "app/listening_adapter.h"
#include "graphics/graph_widget.h"
#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "korva/sim/models.h"
#include "link/identification.h"
#include "link/ports.h"
#include "link/vostcom_binding.h"
#include "listening/vorp_panel_widgets.h"
#include "testing/sim_fixture.h"
#include "testing/window_system_events.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace zam;
namespace fs = std::filesystem;
namespace sim = korva::sim;

namespace {

using namespace zam::apptest;

class StimulusButtonsProgram : public DemoClientProgram {
protected:
    void SetUp() override {
        DemoClientProgram::SetUp();
        sim_ = &startAudiometer();
        vorp_ = std::static_pointer_cast<sim::VorpAudiometer>(sim::attachModel(*sim_, sim::Model::Vorp));
    }
    bool channelOn(int bit) const { return (vorp_->registers().get(0) & bit) != 0; }
    // A register write with a tone bit (0x0001 left, 0x0100 right) since the commands were cleared.
    std::optional<uint16_t> toneSent() const {
        for (const sim::Command& c : sim_->commands())
            if (c.code == 0x1002 && !c.data.empty() && (c.data[0] & 0x0101) != 0) return c.data[0];
        return std::nullopt;
    }
    // `act` and then room for a tone it would have asked for (the VORP polled five times more)
    // present nothing. A tone fails the test as it comes: presented for a pointer at rest, it
    // would be held until the pointer moves, which nothing in the test would do.
    void presentsNoTone(const char* what, const std::function<void()>& act) {
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (const auto tone = toneSent()) ADD_FAILURE() << what << ": a tone went to the VORP: " << std::hex << *tone;
        });
        watch.start();
        act();
        const uint64_t polls = sim_->pollsSent();
        ASSERT_TRUE(waitFor([&] { return sim_->pollsSent() >= polls + 5; }));
        watch.stop();
        EXPECT_EQ(toneSent(), std::nullopt) << what;
    }
    static void screenshot(QWidget& w, const std::string& name) {
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString(name + ".png"));
    }

    // `move` brings the pointer onto a stimulus button of the left ear, whose tone then holds
    // while the pointer rests there: a timer looks in on it from inside the hold and moves the
    // pointer off to `off` once the VORP presents it. A tone that does not come within the bound
    // fails the test there (`missing`); off the button, the tone must end.
    void presentsTheLeftToneUntilMovedOff(const std::function<void()>& move, QWidget* off, const char* missing,
                                          const char* shot = nullptr) {
        bool movedOff = false;
        const QDeadlineTimer bound(kWaitMs);
        QTimer steps;
        steps.setInterval(10);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (movedOff) return;
            if (!channelOn(0x0001)) {
                if (bound.hasExpired()) ADD_FAILURE() << missing;
                return;
            }
            movedOff = true;
            if (shot) screenshot(*off->window(), shot);
            pointerTo(off, QPoint(30, 30));
        });
        steps.start();
        move();
        EXPECT_TRUE(QTest::qWaitFor([&] { return movedOff && !channelOn(0x0001); }, 2 * kWaitMs));
    }

    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::VorpAudiometer> vorp_;
};

// The toolbar's check finds the VORP and shows its panel.
void showVorpPanel(window::frmvelaud& w) {
    ASSERT_TRUE(waitFor([&] { return !w.Timer1.isActive(); }));
    auto* check = w.findChild<QToolButton*>("check");
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
    ASSERT_TRUE(waitFor([&] { return w.SSTab1->currentIndex() == 6; }));
}

TEST_F(StimulusButtonsProgram, VorpStimulusAndReverseButtonsPresentAndEndTones) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        showVorpPanel(*w);
        window::StimulusPanels& p = w->stimulusPanels();
        // Pressing presents (the settings' default is the pointer-over mode).
        host::audiometerSettings.stimulusWhileMouseOver = false;
        ASSERT_TRUE(waitFor([&] { return p.stimBtnVORPL->isVisible(); }));
        QWidget* page = w->commands().TabFrame1[6];
        // After the panel's set-up the left ear's buttons stand on the left.
        EXPECT_LT(p.stimBtnVORPL->x(), page->width() / 2);
        EXPECT_GT(p.stimBtnVORPR->x(), page->width() / 2);
        EXPECT_LT(p.stimReverseBtnVORPL->x(), page->width() / 2);

        // The left button held: the left tone until the release.
        bool onWhileHeld = false;
        QTimer::singleShot(0, [&] {
            onWhileHeld = waitFor([&] { return channelOn(0x0001); });
            screenshot(*w->SSTab1, "vorp-stimulus-left-held");
            QTest::mouseRelease(p.stimBtnVORPL, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
        });
        QTest::mousePress(p.stimBtnVORPL, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
        EXPECT_TRUE(onWhileHeld);
        EXPECT_TRUE(waitFor([&] { return !channelOn(0x0001); }));

        // The right reverse button: the tone on without the button, until the second click.
        bool onInReverse = false;
        QTimer::singleShot(0, [&] {
            onInReverse = waitFor([&] { return channelOn(0x0100); });
            screenshot(*w->SSTab1, "vorp-stimulus-right-reverse");
            QTest::mouseClick(p.stimReverseBtnVORPR, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
        });
        QTest::mousePress(p.stimReverseBtnVORPR, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
        QTest::mouseRelease(p.stimReverseBtnVORPR, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
        EXPECT_TRUE(onInReverse);
        EXPECT_TRUE(waitFor([&] { return !channelOn(0x0100); }));
        screenshot(*w->SSTab1, "vorp-stimulus-buttons");
        ui.messages().answers = {ui::mb::No};
        w->close();
    });
    EXPECT_EQ(status, 0);
}

// The pointer-over mode (the settings' default): the pointer resting on the right stimulus
// button presents the right tone until the tooltip shows and beyond; one jump of the pointer onto
// the graph ends it.
TEST_F(StimulusButtonsProgram, APointerOverVorpToneEndsWhenThePointerJumpsOffTheButton) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        showVorpPanel(*w);
        ASSERT_TRUE(host::audiometerSettings.stimulusWhileMouseOver);
        window::StimulusPanels& p = w->stimulusPanels();
        ASSERT_TRUE(waitFor([&] { return p.stimBtnVORPR->isVisible(); }));
        const QImage normal = p.stimBtnVORPR->pixmap().toImage();
        QWidget* graph = w->graphsPanel().graphs.at(graphics::crvGrpVORP_R);
        const QPoint onGraph = graph->rect().center();
        QTest::mouseMove(graph, onGraph); // where the pointer comes from into the window

        // The steps run from a timer, inside the tone's hold: the tooltip once the tone is on,
        // then the jump. A tone still on when the bound has passed fails the test (a failure in
        // the program's loop ends the run, the hold with it).
        enum class Step { ToneOn, Off, Done } step = Step::ToneOn;
        bool tipShown = false, endedByTheJump = false;
        QDeadlineTimer bound;
        QTimer steps;
        steps.setInterval(10);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            switch (step) {
            case Step::ToneOn: {
                if (!channelOn(0x0100)) return;
                QHelpEvent tip(QEvent::ToolTip, QPoint(8, 8), p.stimBtnVORPR->mapToGlobal(QPoint(8, 8)));
                QApplication::sendEvent(p.stimBtnVORPR, &tip);
                tipShown = QToolTip::isVisible() && QToolTip::text() == "Stimulus";
                screenshot(*w->SSTab1, "vorp-pointer-over-tooltip");
                pointerTo(graph, onGraph + QPoint(5, 5));
                bound = QDeadlineTimer(kWaitMs);
                step = Step::Off;
                return;
            }
            case Step::Off:
                if (!channelOn(0x0100)) {
                    endedByTheJump = true;
                    step = Step::Done;
                } else if (bound.hasExpired()) {
                    ADD_FAILURE() << "the tone went on with the pointer off the button";
                    step = Step::Done;
                }
                return;
            case Step::Done: return;
            }
        });
        steps.start();
        pointerTo(p.stimBtnVORPR, QPoint(16, 16));
        EXPECT_TRUE(waitFor([&] { return step == Step::Done && !channelOn(0x0100); }));
        steps.stop();
        EXPECT_TRUE(tipShown);
        EXPECT_TRUE(endedByTheJump) << "the tone went on with the pointer off the button";
        EXPECT_TRUE(waitFor([&] { return p.stimBtnVORPR->pixmap().toImage() == normal; }));
        screenshot(*w->SSTab1, "vorp-pointer-over-left");
        ui.messages().answers = {ui::mb::No};
        w->close();
    });
    EXPECT_EQ(status, 0);
}

// The pointer rests where the left stimulus button will come to stand; opening the right ear's
// Output list scrolls the page and brings the button under it. The moves that tell the button of
// a pointer it now has (Qt's for the widget under the pointer, the window system's of the same
// place) present no tone and store nothing; the pointer's next move presents the tone.
TEST_F(StimulusButtonsProgram, AButtonScrolledUnderAStillPointerPresentsNoTone) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        showVorpPanel(*w);
        ASSERT_TRUE(host::audiometerSettings.stimulusWhileMouseOver);
        auto* adapter = dynamic_cast<app::ListeningAdapter*>(&w->seams().listening);
        ASSERT_NE(adapter, nullptr);
        listening::VORPPanelWidgets* widgets = adapter->vorpWidgets();
        ASSERT_NE(widgets, nullptr);
        QWidget* opener = widgets->control("outputButtonImgR");
        QWidget* choice = widgets->control("outputButtonSelectImgR_0");
        ASSERT_TRUE(opener && choice);
        window::PanelButton* button = w->stimulusPanels().stimBtnVORPL;
        ASSERT_TRUE(waitFor([&] { return button->isVisible() && opener->isVisible(); }));
        QScrollBar* bar = w->commands().FlatScrollBarV[6];
        const int top = bar->value();
        auto buttonAt = [&] { return button->mapToGlobal(button->rect().center()); };
        const QPoint before = buttonAt();
        // A press and release handed to the control itself, the pointer staying where it rests.
        auto click = [](QWidget* control) {
            const QPointF at(control->width() - 4, control->height() / 2.0);
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent e(t, at, control->mapToGlobal(at), Qt::LeftButton,
                              t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(control, &e);
            }
        };
        // Once to learn how far the list's opening scrolls the page; the list closed on its
        // current choice and the page back at its top, the button is where it was.
        click(opener);
        ASSERT_TRUE(waitFor([&] { return choice->isVisible(); }));
        const QPoint scrolled = buttonAt() - before;
        ASSERT_NE(scrolled, QPoint()) << "the list's opening scrolls the page";
        click(choice);
        ASSERT_TRUE(waitFor([&] { return !choice->isVisible(); }));
        bar->setValue(top);
        ASSERT_TRUE(waitFor([&] { return buttonAt() == before; }));

        // The pointer comes to rest on the button's coming place, then the list opens.
        const QPoint rest = before + scrolled + QPoint(3, 2);
        pointerTo(w, w->mapFromGlobal(rest));
        sim_->clearCommands();
        click(opener);
        ASSERT_TRUE(waitFor([&] { return choice->isVisible() && buttonAt() == before + scrolled; }));
        const QPointF still = button->mapFromGlobal(QPointF(rest));
        ASSERT_TRUE(button->rect().contains(still.toPoint()));
        presentsNoTone("the button scrolled under a still pointer", [&] {
            QMouseEvent made(QEvent::MouseMove, still, QPointF(rest), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(&made);
            QApplication::instance()->notify(button, &made);
            pointerTo(w, w->mapFromGlobal(rest));
        });
        EXPECT_FALSE(channelOn(0x0001));
        EXPECT_EQ(storedThresholds(*w), std::vector<std::string>{});
        screenshot(*w->SSTab1, "vorp-still-pointer-over-left");

        // The list closed on its choice, the pointer's own move onto the button presents the left
        // tone; off it, the tone ends.
        click(choice);
        ASSERT_TRUE(waitFor([&] { return !choice->isVisible(); }));
        ASSERT_EQ(buttonAt(), before + scrolled);
        presentsTheLeftToneUntilMovedOff([&] { pointerTo(w, w->mapFromGlobal(rest + QPoint(1, 1))); },
                                         w->graphsPanel().graphs.at(graphics::crvGrpVORP_R),
                                         "the pointer's own move presented no tone");
        ui.messages().answers = {ui::mb::No};
        w->close();
    });
    EXPECT_EQ(status, 0);
}

// The pointer comes into the window straight onto the left stimulus button: the window system
// reports an enter and then a move at the same place, and that move presents the tone. Before
// that, the window uncovered under a pointer at rest on the button gets the enter alone, which
// presents nothing.
TEST_F(StimulusButtonsProgram, APointerMovingIntoTheWindowOntoAButtonPresentsItsToneAndAnEnterAloneNone) {
    ui::ScriptedUi ui;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        showVorpPanel(*w);
        ASSERT_TRUE(host::audiometerSettings.stimulusWhileMouseOver);
        window::PanelButton* button = w->stimulusPanels().stimBtnVORPL;
        ASSERT_TRUE(waitFor([&] { return button->isVisible(); }));
        QWidget* graph = w->graphsPanel().graphs.at(graphics::crvGrpVORP_R);
        pointerTo(graph, QPoint(20, 20)); // where the pointer was before it left the window
        const QPointF at = button->mapToGlobal(QPointF(14, 15));

        zam::testing::windowSystemLeave(w); // another window over the module's
        sim_->clearCommands();
        presentsNoTone("an enter alone", [&] { zam::testing::windowSystemEnter(w, at); }); // and taken away
        EXPECT_EQ(storedThresholds(*w), std::vector<std::string>{});

        zam::testing::windowSystemLeave(w);
        presentsTheLeftToneUntilMovedOff(
            [&] {
                zam::testing::windowSystemEnter(w, at);
                zam::testing::windowSystemMove(w, at);
            },
            graph, "the move that came with the enter presented no tone", "vorp-entered-onto-left");
        ui.messages().answers = {ui::mb::No};
        w->close();
    });
    EXPECT_EQ(status, 0);
}

} // namespace
