// Space held down in the module program, with the key events the window system sends for it:
// a simulated TAX 100 on the settings' audiometer port, "Patient Response" ticked and the patient
// of sim/scripts/tax-responses.txt, who presses the response switch at the third state request.
#include "app/document.h"
#include "app/run.h"
#include "demo_client_program.h"
#include "stored_thresholds.h"

#include "window/frmvelaud.h"
#include "window/main_commands.h"
#include "window/stimulus_panels.h"

#include "host/settings.h"
#include "korva/sim/models.h"
#include "korva/sim/script.h"
#include "listening/response_buttons.h"
#include "testing/window_system_events.h"
#include "ui/scripted.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace zam;
namespace sim = korva::sim;

namespace {

using namespace zam::apptest;

class HeldKeysProgram : public DemoClientProgram {
protected:
    void SetUp() override {
        DemoClientProgram::SetUp();
        sim_ = &startAudiometer();
        tax_ = std::static_pointer_cast<sim::TaxAudiometer>(sim::attachModel(*sim_, sim::Model::Tax100));
    }
    // The right ear's tones presented since the commands were cleared: the register writes that
    // turn its channel on.
    int rightTones() const {
        int tones = 0;
        bool on = false;
        for (const sim::Command& c : sim_->commands()) {
            if (c.code != 0x1002 || c.data.empty()) continue;
            const bool now = (c.data[0] & 0x0100) != 0;
            if (now && !on) ++tones;
            on = now;
        }
        return tones;
    }
    bool rightOn() const { return (tax_->registers().get(0) & 0x0100) != 0; }
    static void screenshot(QWidget& w, const std::string& name) {
        if (std::getenv("ZAM_SCREENSHOTS")) w.grab().save(QString::fromStdString(name + ".png"));
    }

    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::TaxAudiometer> tax_;
};

// Counts the key releases that reach a control.
class ReleaseCount : public QObject {
public:
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease) ++releases;
        return false;
    }
};

// The window started on the TAX tab with the TAX found, the keys going to the right ear's level
// list, as a user's first click there leaves them.
void readyOnTheTaxTab(window::frmvelaud& w) {
    ASSERT_TRUE(waitFor([&] { return !w.Timer1.isActive(); }));
    ASSERT_EQ(host::instrumentPorts.audiometerType, 100);
    ASSERT_EQ(w.SSTab1->currentIndex(), 0);
    w.activateWindow();
    w.cmbAmpR->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == w.cmbAmpR; }));
}

// The right ear at 1000 Hz and 45 dB from the keys, as a new user sets it: R, Down three times,
// each a press and a release of its own.
void rightEarAt45(window::frmvelaud& w, quint64& stamp) {
    for (int key : {Qt::Key_R, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}) {
        zam::testing::windowSystemKey(&w, QEvent::KeyPress, key, stamp += 300);
        zam::testing::windowSystemKey(&w, QEvent::KeyRelease, key, stamp += 100);
    }
}

// File > Exit, No to saving.
void exitWithoutSaving(ui::ScriptedUi& ui, window::frmvelaud& w) {
    ui.messages().answers = {ui::mb::No};
    auto* exit = w.findChild<QAction*>("Mnuaudexit");
    ASSERT_NE(exit, nullptr);
    exit->trigger();
}

TEST_F(HeldKeysProgram, SpaceHeldThroughTheWindowSystemsRepeatsIsOneToneAndOneHeardPoint) {
    ui::ScriptedUi ui;
    bool ran = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        readyOnTheTaxTab(*w);
        QTest::mouseClick(w->PRCheckBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->PRCheckBox->height() / 2));
        ASSERT_TRUE(host::audiometerSettings.patientRspSwitch);

        quint64 stamp = 100000;
        rightEarAt45(*w, stamp);
        EXPECT_EQ(w->commands().cmbFrequencyR->currentData().toInt(), 1000);
        EXPECT_EQ(w->cmbAmpR->currentData().toInt(), 450);
        auto cell = [&] { return QString::fromStdString(w->grids().CrvGrid2.TextMatrix(4, 1)).trimmed().toStdString(); };

        auto* response = w->findChild<listening::ResponseButton*>("btnPressR");
        ASSERT_NE(response, nullptr);
        int captures = 0;
        response->onClick = [&, capture = response->onClick](int16_t& v) {
            if (v != 0) ++captures;
            capture(v);
        };
        // The panels' tab keeps its keys from the control with the focus (the level list, then
        // the key target the Space gives it to), releases too.
        ReleaseCount atControl;
        w->cmbAmpR->installEventFilter(&atControl);
        w->stimulusPanels().putFocusText1->installEventFilter(&atControl);
        sim_->clearCommands();
        const std::string patient = slurp(fs::path(ZAM_SIM_SCRIPTS_DIR) / "tax-responses.txt");
        auto script = sim::Script::play(*sim_, tax_, sim::Script::parse(patient));

        // Space held: after the press, a release and a press with one stamp every 40 ms, the two
        // in separate turns of the event loop and not marked a repeat, until the patient's answer
        // is stored and at least ten repeats have come (at most 60, a 2.4 s hold); the last
        // release right behind the last repeat's press, before a capture that press would start
        // has read the patient.
        int repeats = 0;
        bool lastReleased = false;
        QTimer feed;
        feed.setInterval(40);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            const bool last = (cell() == "45" && repeats >= 10) || repeats >= 60;
            ++repeats;
            const quint64 s = stamp += 40;
            zam::testing::windowSystemKey(w, QEvent::KeyRelease, Qt::Key_Space, s);
            QMetaObject::invokeMethod(
                w, [w, s] { zam::testing::windowSystemKey(w, QEvent::KeyPress, Qt::Key_Space, s); }, Qt::QueuedConnection);
            if (!last) return;
            QMetaObject::invokeMethod(
                w,
                [&, w, s] {
                    screenshot(*w, "space-held-repeats");
                    zam::testing::windowSystemKey(w, QEvent::KeyRelease, Qt::Key_Space, s + 20);
                    lastReleased = true;
                },
                Qt::QueuedConnection);
            feed.stop();
        });
        feed.start();
        zam::testing::windowSystemKey(w, QEvent::KeyPress, Qt::Key_Space, stamp += 300); // the capture runs inside
        ASSERT_TRUE(waitFor([&] { return lastReleased && !rightOn(); })) << repeats << " repeats, " << rightTones() << " tones";
        screenshot(*w, "space-held-stored");

        EXPECT_EQ(rightTones(), 1) << repeats << " repeats, " << captures << " captures, '" << cell() << "' stored";
        EXPECT_EQ(captures, 1);
        EXPECT_EQ(cell(), "45") << "heard, not '*45'";
        EXPECT_EQ(storedThresholds(*w), std::vector<std::string>{"right AC 1000"});
        EXPECT_FALSE(rightOn());
        EXPECT_EQ(atControl.releases, 0);
        EXPECT_TRUE(ui.messages().shown.empty());

        exitWithoutSaving(ui, *w);
        ran = true;
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(status, 0);
}

// Space pressed twice, the second press quick behind the first release (within the wait for a
// repeat, its stamp well apart): two tones.
TEST_F(HeldKeysProgram, SpacePressedTwiceIsTwoTones) {
    ui::ScriptedUi ui;
    bool ran = false;
    const int status = app::runModule([&](app::ZAMAudiometerUDMain& doc) {
        window::frmvelaud* w = doc.mainWindow();
        ASSERT_NE(w, nullptr);
        readyOnTheTaxTab(*w);
        quint64 stamp = 100000;
        rightEarAt45(*w, stamp);
        sim_->clearCommands();

        // Each press holds its tone until its key-up, which timers send from inside the hold once
        // the tone is on: the first release with the second press right behind it, then the
        // second release. A tone still held at the bound fails the test and is let go.
        bool secondPressed = false, secondReleased = false;
        QTimer first, second;
        first.setInterval(20);
        second.setInterval(20);
        QObject::connect(&first, &QTimer::timeout, [&] {
            if (!rightOn()) return;
            first.stop();
            zam::testing::windowSystemKey(w, QEvent::KeyRelease, Qt::Key_Space, stamp += 200);
            secondPressed = true;
            zam::testing::windowSystemKey(w, QEvent::KeyPress, Qt::Key_Space, stamp += 80); // holds its tone
        });
        const QDeadlineTimer bound(kWaitMs);
        QObject::connect(&second, &QTimer::timeout, [&] {
            if (bound.hasExpired()) {
                ADD_FAILURE() << "a tone held on";
                second.stop();
                zam::testing::windowSystemKey(w, QEvent::KeyRelease, Qt::Key_Space, 0); // unstamped: at once
                return;
            }
            if (!secondPressed || !rightOn()) return;
            second.stop();
            secondReleased = true;
            zam::testing::windowSystemKey(w, QEvent::KeyRelease, Qt::Key_Space, stamp += 200);
        });
        first.start();
        second.start();
        zam::testing::windowSystemKey(w, QEvent::KeyPress, Qt::Key_Space, stamp += 300);
        ASSERT_TRUE(waitFor([&] { return secondReleased && !rightOn(); }));
        EXPECT_EQ(rightTones(), 2);
        EXPECT_EQ(storedThresholds(*w), std::vector<std::string>{"right AC 1000"});

        exitWithoutSaving(ui, *w);
        ran = true;
    });
    ASSERT_TRUE(ran);
    EXPECT_EQ(status, 0);
}

} // namespace
