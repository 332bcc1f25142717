// The stimulus panels' controls on the main window, offscreen: the key preview's codes and
// what it hands on, the per-ear places of the controls made elsewhere, the buttons' pictures and
// pointer hooks.
#include "window/stimulus_panels.h"
#include "window/tax_panel_controls.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/key_repeats.h"
#include "window_fakes.h"

#include "host/pictures.h"
#include "testing/other_windows_fake.h"
#include "testing/window_system_events.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyleHints>
#include <QTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <functional>
#include <thread>

using namespace zam;
using namespace zam::window;

namespace {

class StimulusPanelsTest : public fakes::ModuleFolder {
protected:
    std::unique_ptr<frmvelaud> load() {
        WindowSeams s = f.seams();
        s.others = &others;
        s.printers = &printers;
        auto w = std::make_unique<frmvelaud>(s);
        w->Form_Load();
        return w;
    }
    // Shown and active, the keys going to the right ear's level list.
    static void keysAtTheRightLevel(frmvelaud& w) {
        w.show();
        w.activateWindow();
        w.cmbAmpR->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w.cmbAmpR; }));
    }
    fakes::FakeSeams f;
    zam::testing::RecordingOtherWindows others;
    zam::testing::FakePrinters printers;
};

TEST(PanelKeyCodes, QtKeysToTheHandlersCodes) {
    struct C {
        int key;
        Qt::KeyboardModifiers mods;
        int32_t code;
    };
    for (const C& c : {C{Qt::Key_R, Qt::NoModifier, 82}, C{Qt::Key_L, Qt::ShiftModifier, 76}, C{Qt::Key_Left, {}, 37},
                       C{Qt::Key_Up, {}, 38}, C{Qt::Key_Right, {}, 39}, C{Qt::Key_Down, {}, 40},
                       C{Qt::Key_Space, {}, 32}, C{Qt::Key_F1, {}, 112}, C{Qt::Key_2, Qt::KeypadModifier, 98},
                       C{Qt::Key_9, Qt::KeypadModifier, 105}, C{Qt::Key_0, Qt::KeypadModifier, 96},
                       C{Qt::Key_Plus, Qt::KeypadModifier, 107}, C{Qt::Key_Minus, Qt::KeypadModifier, 109},
                       // The main keyboard's digits, + and - are not the keypad's.
                       C{Qt::Key_2, {}, 0}, C{Qt::Key_Plus, {}, 0}, C{Qt::Key_Minus, {}, 0}, C{Qt::Key_Tab, {}, 0},
                       C{Qt::Key_Return, {}, 0}})
        EXPECT_EQ(panelKeyCode(c.key, c.mods), c.code) << c.key;
}

TEST_F(StimulusPanelsTest, KeyPreviewHandsTheWindowsKeysOnFirst) {
    auto w = load();
    w->show();
    StimulusPanels& p = w->stimulusPanels();
    std::vector<std::string> seen;
    bool swallow = true;
    p.onKey = [&](int32_t code, bool down, bool repeat) {
        seen.push_back(std::to_string(code) + (down ? " down" : " up") + (repeat ? " repeat" : ""));
        return swallow;
    };
    QComboBox* list = w->findChild<QComboBox*>("cmbAmpR");
    ASSERT_NE(list, nullptr);
    const int before = list->currentIndex();
    ASSERT_TRUE(w->keyPreview); // the load sets it
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_8, Qt::KeypadModifier);
    QTest::keyClick(list, Qt::Key_Tab); // not a panel key: not handed on
    EXPECT_EQ(seen, (std::vector<std::string>{"40 down", "40 up", "32 down", "32 up", "104 down", "104 up"}));
    EXPECT_EQ(list->currentIndex(), before) << "a swallowed arrow reaches no list";

    // A held key: its repeats come as key-downs only.
    seen.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);
    QApplication::sendEvent(list, &release);
    QApplication::sendEvent(list, &press);
    EXPECT_EQ(seen, (std::vector<std::string>{"32 down repeat"}));

    // Not swallowed: the control gets the key.
    seen.clear();
    swallow = false;
    list->setCurrentIndex(3);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex(), 4);

    // Without the key preview nothing is handed on.
    seen.clear();
    w->keyPreview = false;
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(seen.empty());
}

// The key events of the window's controls that reach the panels (StimulusPanels::onKey), and
// the key releases that reach the control itself.
class KeyLog : public QObject {
public:
    explicit KeyLog(StimulusPanels& p) {
        p.onKey = [this](int32_t code, bool down, bool repeat) {
            panels.push_back(std::to_string(code) + (down ? " down" : " up") + (repeat ? " repeat" : ""));
            return true;
        };
        p.swallowsKeyUp = [this](int32_t) { return swallowUp; };
    }
    std::vector<std::string> panels;
    int controlReleases = 0;
    bool swallowUp = true;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyRelease) ++controlReleases;
        return false;
    }
};

std::vector<std::string> repeated(const std::string& key, size_t n) { return std::vector<std::string>(n, key); }

// What the window system sends for a key held down: a press, then a release and a press with one
// stamp at each repeat, the two read in separate turns of the event loop and not marked a repeat
// (as a loaded machine reads them), then the last release. The panels get one key-down, a repeat
// key-down for each pair and one key-up; an arrow's repeats are key-downs to step with. A release
// followed by a press after a pause stays a key-up and a key-down.
TEST_F(StimulusPanelsTest, AKeyHeldDownIsOnePressAndOneReleaseWhateverTheRepeatSends) {
    auto w = load();
    ASSERT_NO_FATAL_FAILURE(keysAtTheRightLevel(*w));
    QComboBox* list = w->cmbAmpR;
    KeyLog log(w->stimulusPanels());
    list->installEventFilter(&log);
    QWidget* top = w.get();
    auto send = [top](QEvent::Type type, int key, quint64 stamp) { zam::testing::windowSystemKey(top, type, key, stamp); };
    for (int key : {Qt::Key_Space, Qt::Key_Down}) {
        const std::string code = key == Qt::Key_Space ? "32" : "40";
        SCOPED_TRACE(code);
        log.panels.clear();
        quint64 stamp = 5000;
        send(QEvent::KeyPress, key, stamp);
        for (int i = 0; i < 5; ++i) {
            stamp += 40;
            send(QEvent::KeyRelease, key, stamp);
            bool pressed = false;
            QMetaObject::invokeMethod(
                top,
                [&] {
                    send(QEvent::KeyPress, key, stamp);
                    pressed = true;
                },
                Qt::QueuedConnection);
            ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }));
        }
        std::vector<std::string> expected{code + " down"};
        for (const auto& r : repeated(code + " down repeat", 5)) expected.push_back(r);
        EXPECT_EQ(log.panels, expected);
        send(QEvent::KeyRelease, key, stamp + 300);
        EXPECT_EQ(log.panels, expected) << "the last release waits for a repeat";
        expected.push_back(code + " up");
        EXPECT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == expected.size(); }));
        EXPECT_EQ(log.panels, expected);
    }

    // A real release, then a real press after a pause: two presses.
    log.panels.clear();
    send(QEvent::KeyPress, Qt::Key_Space, 9000);
    send(QEvent::KeyRelease, Qt::Key_Space, 9150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == 2; }));
    send(QEvent::KeyPress, Qt::Key_Space, 9600);
    send(QEvent::KeyRelease, Qt::Key_Space, 9750);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == 4; }));
    EXPECT_EQ(log.panels, (std::vector<std::string>{"32 down", "32 up", "32 down", "32 up"}));

    // A release that waits reaches the control as the panels will take it: swallowed, or not
    // (then Qt hands it on to the control's parents, the same release to the panels again, which
    // they get once).
    for (bool swallow : {true, false}) {
        SCOPED_TRACE(swallow);
        log.panels.clear();
        log.controlReleases = 0;
        log.swallowUp = swallow;
        send(QEvent::KeyPress, Qt::Key_Space, 10000);
        send(QEvent::KeyRelease, Qt::Key_Space, 10100);
        EXPECT_EQ(log.controlReleases, swallow ? 0 : 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == 2; }));
        QTest::qWait(1);
        EXPECT_EQ(log.panels, (std::vector<std::string>{"32 down", "32 up"}));
    }
    // A release Qt marked a repeat is handed on to no one, and reaches the control as before.
    log.panels.clear();
    log.controlReleases = 0;
    log.swallowUp = true;
    send(QEvent::KeyPress, Qt::Key_Space, 11000);
    zam::testing::windowSystemKey(top, QEvent::KeyRelease, Qt::Key_Space, 11660, true);
    zam::testing::windowSystemKey(top, QEvent::KeyPress, Qt::Key_Space, 11660, true);
    EXPECT_EQ(log.controlReleases, 1);
    EXPECT_EQ(log.panels, (std::vector<std::string>{"32 down", "32 down repeat"}));
    send(QEvent::KeyRelease, Qt::Key_Space, 11700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == 3; }));
}

// The press of a repeat read in the same turn of the event loop as the end of its release's wait
// (here a timer behind the wait's, as the window system's events are read after the timers)
// still pairs with it: the release is looked at only after that turn.
TEST_F(StimulusPanelsTest, ARepeatReadWithTheEndOfTheWaitStillPairs) {
    auto w = load();
    ASSERT_NO_FATAL_FAILURE(keysAtTheRightLevel(*w));
    KeyLog log(w->stimulusPanels());
    zam::testing::windowSystemKey(w.get(), QEvent::KeyPress, Qt::Key_Space, 19000);
    zam::testing::windowSystemKey(w.get(), QEvent::KeyRelease, Qt::Key_Space, 20000);
    QTimer press;
    press.setSingleShot(true);
    bool pressed = false;
    QObject::connect(&press, &QTimer::timeout, [&] {
        zam::testing::windowSystemKey(w.get(), QEvent::KeyPress, Qt::Key_Space, 20000);
        pressed = true;
    });
    // The program busy past the wait before it reads the press.
    const auto interval = std::chrono::milliseconds(1000 / std::max(1, QGuiApplication::styleHints()->keyboardAutoRepeatRate()));
    std::this_thread::sleep_for(2 * keyRepeatGrace(interval));
    press.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; }));
    QTest::qWait(1);
    EXPECT_EQ(log.panels, (std::vector<std::string>{"32 down", "32 down repeat"}));
    zam::testing::windowSystemKey(w.get(), QEvent::KeyRelease, Qt::Key_Space, 20400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == 3; }));
}

// A release that waits for a repeat goes to the panels at once when other input comes, the window
// goes out of reach or the view changes, and is never lost: with the
// key preview turned off meanwhile it still goes once its wait is over.
TEST_F(StimulusPanelsTest, AWaitingKeyUpGoesAtOnceWithOtherInputOrTheWindowGoing) {
    struct C {
        const char* what;
        std::function<void(frmvelaud&)> act;
    };
    const C cases[] = {
        {"a click", [](frmvelaud& w) { QTest::mouseClick(w.audioStatusLbl, Qt::LeftButton); }},
        {"a wheel turn",
         [](frmvelaud& w) {
             QWheelEvent e(QPointF(4, 4), w.audioStatusLbl->mapToGlobal(QPointF(4, 4)), {}, QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(w.audioStatusLbl, &e);
         }},
        {"a key not the panels'", [](frmvelaud& w) { zam::testing::windowSystemKey(&w, QEvent::KeyPress, Qt::Key_Shift, 20010); }},
        {"a key with the key preview off",
         [](frmvelaud& w) {
             w.keyPreview = false;
             zam::testing::windowSystemKey(&w, QEvent::KeyPress, Qt::Key_Down, 20010);
         }},
        {"a key of another window",
         [](frmvelaud&) {
             QWidget other;
             other.show();
             zam::testing::windowSystemKey(&other, QEvent::KeyPress, Qt::Key_Space, 20000);
         }},
        {"the view changed", [](frmvelaud& w) { w.SSTab1->setCurrentIndex(3); }},
        {"the window deactivated",
         [](frmvelaud& w) {
             QEvent e(QEvent::WindowDeactivate);
             QApplication::sendEvent(&w, &e);
         }},
        {"the window hidden", [](frmvelaud& w) { w.hide(); }},
        {"the window closed (before its unload begins)",
         [](frmvelaud& w) {
             w.beforeUnload = [&w] {
                 w.stimulusPanels().onKey(0, false, false); // the unload's mark in the log
                 return false;
             };
             QCloseEvent e;
             QApplication::sendEvent(&w, &e);
         }},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = load();
        ASSERT_NO_FATAL_FAILURE(keysAtTheRightLevel(*w));
        KeyLog log(w->stimulusPanels());
        zam::testing::windowSystemKey(w.get(), QEvent::KeyPress, Qt::Key_Space, 19000);
        zam::testing::windowSystemKey(w.get(), QEvent::KeyRelease, Qt::Key_Space, 20000);
        ASSERT_EQ(log.panels, std::vector<std::string>{"32 down"});
        c.act(*w);
        ASSERT_GE(log.panels.size(), 2u);
        EXPECT_EQ(log.panels.at(1), "32 up");
        if (log.panels.size() > 2) {
            EXPECT_EQ(log.panels.at(2), "0 up"); // the unload's mark
        }
    }

    auto w = load();
    ASSERT_NO_FATAL_FAILURE(keysAtTheRightLevel(*w));
    KeyLog log(w->stimulusPanels());
    zam::testing::windowSystemKey(w.get(), QEvent::KeyPress, Qt::Key_Space, 19000);
    zam::testing::windowSystemKey(w.get(), QEvent::KeyRelease, Qt::Key_Space, 20000);
    w->keyPreview = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.panels.size() == 2; }));
    EXPECT_EQ(log.panels, (std::vector<std::string>{"32 down", "32 up"}));
}

TEST_F(StimulusPanelsTest, EachEarsControlsInItsOwnFrameAndOthersPlacedByName) {
    auto w = load();
    StimulusPanels& p = w->stimulusPanels();
    auto inside = [](QWidget* control, QWidget* frame) { return control && frame && frame->isAncestorOf(control); };
    EXPECT_TRUE(inside(p.stimBtnR, p.SSFrame5));
    EXPECT_TRUE(inside(p.stimReverseR, p.SSFrame5));
    EXPECT_TRUE(inside(w->cmbAmpR, p.SSFrame5));
    EXPECT_TRUE(inside(w->findChild<QComboBox*>("cmbFrequencyR"), p.SSFrame5));
    EXPECT_TRUE(inside(p.AmpLabel[0], p.SSFrame5));
    EXPECT_TRUE(inside(p.FrqShape[0], p.SSFrame5));
    EXPECT_TRUE(inside(p.stimBtnL, p.SSFrame7));
    EXPECT_TRUE(inside(w->cmbAmpL, p.SSFrame7));
    EXPECT_TRUE(inside(w->findChild<QComboBox*>("cmbFrequencyL"), p.SSFrame7));
    EXPECT_TRUE(inside(p.AmpShape[1], p.SSFrame7));
    EXPECT_TRUE(inside(p.stimBtnMQ7R, p.Frame16.at(14)));
    EXPECT_TRUE(inside(p.stimBtnMQ7L, p.Frame16.at(15)));
    EXPECT_TRUE(inside(w->graphsPanel().cmbAmpMQ7R, w->SSTab1->widget(5)));
    EXPECT_TRUE(inside(p.curOutputDeviceLbl, w->SSTab1->widget(5)));
    OutputDeviceLabelView(p.curOutputDeviceLbl).setCaption("TDH39");
    EXPECT_EQ(p.curOutputDeviceLbl->text(), "TDH39");
    EXPECT_TRUE(inside(p.stimBtnVORPL, w->SSTab1->widget(6)));
    EXPECT_TRUE(inside(p.putFocusText1, w->SSTab1->widget(0)));
    // A ruler and its marker share their parent.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.AmpLabel[i]->parentWidget(), p.AmpShape[i]->parentWidget()) << i;
        EXPECT_EQ(p.FrqLabel[i]->parentWidget(), p.FrqShape[i]->parentWidget()) << i;
        EXPECT_EQ(p.AmpLabel[i]->text(), QString(27, 'I'));
        EXPECT_EQ(p.FrqLabel[i]->text(), QString(40, 'I'));
    }

    // Controls made after the panels (the response buttons) go to their ear's frame by name; the TAX panel's
    // routing lists and option frames (made by the window) as well, again when placed again.
    auto* response = new QWidget(w.get());
    response->setObjectName("btnPressL");
    p.placeNamedControls();
    p.placeNamedControls();
    EXPECT_TRUE(inside(response, p.SSFrame7));
    const TaxPanelControls& tax = w->taxPanelControls();
    EXPECT_TRUE(inside(tax.InputListR, p.SSFrame5));
    EXPECT_TRUE(inside(tax.SimulatorListL, p.SSFrame7));
    QWidget* optionFrame = tax.SSOption1[2]->parentWidget();
    EXPECT_TRUE(inside(optionFrame, w->SSTab1->widget(0)));
    EXPECT_FALSE(inside(optionFrame, p.SSFrame5) || inside(optionFrame, p.SSFrame7));
    EXPECT_TRUE(tax.SSOption1[2]->isVisibleTo(w->SSTab1->widget(0)));
}

TEST_F(StimulusPanelsTest, ButtonsShowTheirPicturesAndReportThePointer) {
    auto w = load();
    StimulusPanels& p = w->stimulusPanels();
    EXPECT_EQ(StimulusPanels::picturePath("stimBtnR", true), host::symbolPictures.stimulusRedIn);
    EXPECT_EQ(StimulusPanels::picturePath("stimBtnMQ7L", false), host::symbolPictures.stimulusBlue);
    EXPECT_EQ(StimulusPanels::picturePath("stimReverseBtnVORPR", true), host::symbolPictures.reverseRedIn);
    EXPECT_EQ(StimulusPanels::picturePath("stimReverseL", false), host::symbolPictures.reverseBlue);
    ASSERT_FALSE(p.stimBtnL->pixmap().isNull()) << "the normal picture from the pictures folder";
    const QImage normal = p.stimBtnL->pixmap().toImage();
    p.setButtonPicture("stimBtnL", StimulusPanels::picturePath("stimBtnL", true));
    EXPECT_NE(p.stimBtnL->pixmap().toImage(), normal);

    std::vector<std::string> calls;
    p.stimBtnR->onPress = [&] { calls.push_back("press"); };
    p.stimBtnR->onMove = [&] { calls.push_back("move"); };
    p.stimBtnR->onRelease = [&] { calls.push_back("release"); };
    p.SSFrame5->onMove = [&] { calls.push_back("frame"); };
    int rulerX = -1;
    p.AmpLabel[0]->onMove = [&](double x) { rulerX = int(x); };
    w->show();
    QTest::mousePress(p.stimBtnR, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(p.stimBtnR, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(p.AmpLabel[0], QPoint(37, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rulerX == 37; })); // once Qt has delivered the move
    EXPECT_EQ(calls[0], "press");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "release"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "frame"), calls.end()) << "the button keeps its own pointer";
}

// What the application's filters see of the pointer's moves: the last one the window system
// reported to a window (its stamp and place), and how many reached `control`.
class MoveProbe : public QObject {
public:
    QWidget* control = nullptr;
    quint64 stamp = 0;
    QPointF place;
    int windowMoves = 0, controlMoves = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::MouseMove) return false;
        const auto* m = static_cast<const QMouseEvent*>(e);
        if (o->isWindowType()) {
            ++windowMoves;
            stamp = m->timestamp();
            place = m->globalPosition();
        } else if (o == control) {
            ++controlMoves;
        }
        return false;
    }
};

// Content that comes to rest under a still pointer (a page scrolled, a popup closed over it, a
// window raised beneath it) is told of the pointer by a move at the position the pointer had
// already: from the window system, or made by Qt for the widget now under the pointer. Neither
// reaches a control's pointer hook, on any panel or graph; nor does the enter of a window
// uncovered under the pointer. A press, a release, a double click and a wheel turn each tell
// where the pointer is: content shown there afterwards is told by a move at that place, which
// reaches no hook either. A pointer that moves into the window onto a control (an enter, then a
// move at the same place) and the pointer's next move do.
TEST_F(StimulusPanelsTest, OnlyAMoveOfThePointerItselfReachesTheHooks) {
    auto w = load();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    StimulusPanels& p = w->stimulusPanels();
    int reached = 0;
    auto count = [&] { ++reached; };
    auto countAt = [&](double) { ++reached; };
    p.stimBtnL->onMove = count;
    p.AmpLabel[0]->onMove = countAt;
    p.SSFrame7->onMove = count;
    p.stimBtnMQ7R->onMove = count;
    p.FrqLabel[3]->onMove = countAt;
    p.stimBtnVORPL->onMove = count;
    // The presses below are the filter's: they start no tone here.
    for (PanelButton* b : {p.stimBtnL, p.stimBtnMQ7R, p.stimBtnVORPL}) b->onPress = b->onRelease = nullptr;
    QLabel* readout = w->graphsPanel().showXY.at(graphics::CrvGrpL); // the graph's hover writes it
    struct Case {
        const char* name;
        int tab;
        QWidget* control;
    };
    const Case cases[] = {
        {"TAX stimulus", 0, p.stimBtnL},
        {"TAX level ruler", 0, p.AmpLabel[0]},
        {"TAX frame", 0, p.SSFrame7},
        {"MQ7 stimulus", 5, p.stimBtnMQ7R},
        {"MQ7 frequency ruler", 5, p.FrqLabel[3]},
        {"VORP stimulus", 6, p.stimBtnVORPL},
        {"TAX graph", 0, w->graphsPanel().graphs.at(graphics::CrvGrpL)},
    };
    QWidget* top = w.get();
    MoveProbe probe;
    qApp->installEventFilter(&probe);
    // The window system's report of the pointer at `at` in `control`, through Qt's own check.
    auto pointerTo = [&](QWidget* control, QPoint at) {
        QTest::mouseMove(top->windowHandle(), top->mapFromGlobal(control->mapToGlobal(at)));
    };
    // A move made for the widget itself, as Qt makes one for the widget it finds under the pointer.
    auto madeFor = [](QWidget* control, QPointF at, quint64 stamp) {
        QMouseEvent made(QEvent::MouseMove, at, control->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        made.setTimestamp(stamp);
        QSpontaneKeyEvent::setSpontaneous(&made);
        QApplication::instance()->notify(control, &made);
    };
    // Every event posted meanwhile delivered (the hooks run once Qt has delivered a move).
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->SSTab1->setCurrentIndex(c.tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.control->isVisible(); }));
        probe.control = c.control;
        const bool graph = c.control == w->graphsPanel().graphs.at(graphics::CrvGrpL);
        auto seen = [&] { return graph ? !readout->text().isEmpty() : reached > 0; };
        auto forget = [&] {
            settle();
            reached = 0;
            readout->clear();
        };
        // Places on the control itself, not on a control inside it (a frame holds many).
        QPoint at = c.control->rect().center();
        for (int y = 2; c.control->childAt(at) && y < c.control->height(); y += 2) at = QPoint(4, y);
        const QPoint still = at + QPoint(1, 1), entered = at + QPoint(0, 1);
        const QPoint pressed = at + QPoint(2, 0), released = at + QPoint(2, 1), clicked = at + QPoint(2, 2),
                     turned = at + QPoint(1, 2);
        for (QPoint place : {at, still, entered, pressed, released, clicked, turned})
            ASSERT_EQ(c.control->childAt(place), nullptr);
        auto global = [&](QPoint place) { return c.control->mapToGlobal(QPointF(place)); };
        const QPointF stillAt = c.control->mapToGlobal(QPointF(still));

        pointerTo(c.control, still);
        ASSERT_TRUE(QTest::qWaitFor(seen)) << "a move of the pointer onto the control";
        ASSERT_EQ(probe.place, stillAt);
        const quint64 stamp = probe.stamp;
        forget();

        // Qt's own moves right after the pointer's (content moved meanwhile): each half of the
        // window event's stamp and place alone is not that event.
        madeFor(c.control, QPointF(still + QPoint(1, 0)), stamp);
        settle();
        EXPECT_FALSE(seen()) << "Qt's move with the window event's stamp, at another place";
        forget();
        madeFor(c.control, QPointF(still), stamp + 1);
        settle();
        EXPECT_FALSE(seen()) << "Qt's move at the window event's place, with another stamp";
        forget();

        // The window system's report of the place the pointer has: it reaches the application's
        // filters and the control, and no hook.
        const int windowMoves = probe.windowMoves, controlMoves = probe.controlMoves;
        zam::testing::windowSystemMove(top, stillAt);
        settle();
        ASSERT_EQ(probe.windowMoves, windowMoves + 1) << "the same-place move reached the filters";
        ASSERT_EQ(probe.controlMoves, controlMoves + 1) << "and the control";
        EXPECT_FALSE(seen()) << "the window system's move for a still pointer";
        forget();

        // A window taken away from over the pointer: the enter alone.
        const QPointF enteredAt = c.control->mapToGlobal(QPointF(entered));
        zam::testing::windowSystemLeave(top);
        zam::testing::windowSystemEnter(top, enteredAt);
        settle();
        EXPECT_FALSE(seen()) << "the enter of a window uncovered under the pointer";
        forget();
        // The pointer come in from outside the window onto the control.
        zam::testing::windowSystemLeave(top);
        zam::testing::windowSystemEnter(top, enteredAt);
        zam::testing::windowSystemMove(top, enteredAt);
        EXPECT_TRUE(QTest::qWaitFor(seen)) << "the move that comes with the enter";
        forget();

        pointerTo(c.control, at);
        EXPECT_TRUE(QTest::qWaitFor(seen)) << "the pointer's next move";
        forget();

        // A button and the wheel, each reported alone at a place the pointer had not been reported
        // at (a button no control acts on), then content shown under the pointer resting there:
        // Qt's move with that event's stamp, then the window system's move.
        auto shownUnder = [&](QPoint place, quint64 eventStamp, Qt::MouseButtons held, const char* event) {
            madeFor(c.control, QPointF(place), eventStamp);
            settle();
            EXPECT_FALSE(seen()) << "Qt's move with the stamp of " << event << ", at its place";
            forget();
            zam::testing::windowSystemMove(top, global(place), held);
            settle();
            EXPECT_FALSE(seen()) << "the window system's move at the place of " << event;
            forget();
        };
        const quint64 press = zam::testing::windowSystemPress(top, global(pressed), Qt::BackButton);
        shownUnder(pressed, press, Qt::BackButton, "a press");
        const quint64 release = zam::testing::windowSystemRelease(top, global(released), Qt::BackButton);
        shownUnder(released, release, Qt::NoButton, "a release");
        // Qt hands the window a double click just after the press that makes it, at its place and
        // stamp; alone, it is the double click that tells the place. Without that press no widget
        // holds the pointer, so the move that follows comes without the button.
        const quint64 doubleClick = zam::testing::windowSystemDoubleClick(top, global(clicked), Qt::BackButton);
        shownUnder(clicked, doubleClick, Qt::NoButton, "a double click");
        const quint64 wheel = zam::testing::windowSystemWheel(top, global(turned));
        shownUnder(turned, wheel, Qt::NoButton, "a wheel turn");
        pointerTo(c.control, still);
        EXPECT_TRUE(QTest::qWaitFor(seen)) << "the pointer's move after those";
        forget();
    }
}

} // namespace
