/*
 * Exercises two helpers of the controls library on real Qt widgets: a hook that passes a widget's
 * events to a callback as numbered messages, and a tracker that turns pointer movement into hover
 * and leave signals. In the hook tests, a probe widget is both the hooked window and the callback,
 * so a single log shows who saw an event and in which order. The tracker tests replace the hover
 * timer with a fake one, so no test waits for real time. Events are mostly sent synchronously, and
 * an expectation can follow directly after the send.
 */
#include "widget_fixture.h"

#include "controls/mouse_track.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace zam::controls;
using namespace zam::controls::testing;

namespace {

// Records what the window and the callback see, in order.
struct Probe : QWidget, SubclassClient {
    // Shared by event() and zSubclass_Proc(), so the position of an entry is the order of
    // delivery. Tests clear it between steps.
    std::vector<std::string> seen;
    bool handleBefore = false;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) seen.push_back("window key");
        if (e->type() == QEvent::Wheel) seen.push_back("window wheel");
        return QWidget::event(e);
    }
    void zSubclass_Proc(bool bBefore, bool& bHandled, int32_t&, QWidget*, int32_t& uMsg, int32_t& wParam, int32_t&) override {
        // The upper 16 bits of wParam hold the wheel delta, and the shift keeps its sign: a delta
        // of -120 is logged as "before 522 -120". Other messages are logged by number alone.
        seen.push_back(std::string(bBefore ? "before " : "after ") + std::to_string(uMsg) +
                       (uMsg == hookmsg::MouseWheel ? " " + std::to_string(wParam >> 16) : ""));
        // Handling is claimed in the before pass only; the after pass leaves bHandled as it came.
        if (bBefore && handleBefore) bHandled = true;
    }
};

void sendWheel(QWidget* w, int delta) {
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}
void sendKey(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(w, &e);
}

// Time passes only when a test calls elapse(). It fires at most once per start: running is cleared
// first, so a second elapse() without a new start does nothing, and neither does one after stop().
struct FakeHoverTimer : HoverTimer {
    int starts = 0;
    bool running = false;
    std::function<void()> fire;
    void start(int ms, std::function<void()> f) override {
        // Each start must ask for a 400 ms wait; the fake checks the value but does not wait for
        // it.
        EXPECT_EQ(ms, 400);
        ++starts;
        running = true;
        fire = std::move(f);
    }
    void stop() override { running = false; }
    void elapse() {
        if (!running) return;
        running = false;
        fire();
    }
};

} // namespace

TEST(Hook, BeforeAndAfterEntries) {
    Probe probe;
    SubclassHook hook(&probe);
    hook.HookWindow(&probe);
    // The last argument chooses the pass: 1 adds an after entry, and 2, used further down, adds a
    // before entry.
    hook.AddSubclassMessage(&probe, hookmsg::MouseWheel, 1);
    hook.AddSubclassMessage(&probe, hookmsg::MouseWheel, 1); // twice: one entry
    EXPECT_EQ(hook.records()[0].afterCount, 1);

    sendKey(&probe); // not registered: the window alone
    sendWheel(&probe, 120);
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"window key", "window wheel", "after 522 120"}));

    // A before entry runs first, and a handled message goes no further.
    probe.seen.clear();
    // The after entry from above stays registered, so one wheel event now gives three log lines:
    // before, window, after.
    hook.AddSubclassMessage(&probe, hookmsg::MouseWheel, 2);
    sendWheel(&probe, -120);
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"before 522 -120", "window wheel", "after 522 -120"}));
    probe.seen.clear();
    probe.handleBefore = true;
    // With bHandled set in the before pass, neither the window's own event() nor the after entry
    // runs, which leaves one line.
    sendWheel(&probe, 120);
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"before 522 120"}));

    // Every message.
    probe.handleBefore = false;
    probe.seen.clear();
    // Registered for the after pass only, so no "before" line is expected. The probe's event()
    // does not log ShortcutOverride, which is why the first message has no window line ahead of
    // it.
    hook.AddSubclassMessage(&probe, hookmsg::All, 1);
    sendKey(&probe);
    // A key press comes after the application's shortcut check, each one a message.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"after " + std::to_string(hookmsg::OtherBase + QEvent::ShortcutOverride),
                                                    "window key",
                                                    "after " + std::to_string(hookmsg::OtherBase + QEvent::KeyPress)}));
}

TEST(Hook, UnhookAllRemovesTheFilterAndFreesTheRecord) {
    Probe probe;
    // Declared after the probe and therefore destroyed before it, while the hooked widget still
    // exists.
    SubclassHook hook(&probe);
    hook.HookWindow(&probe);
    hook.AddSubclassMessage(&probe, hookmsg::MouseWheel, 1);
    hook.UnhookAll();
    sendWheel(&probe, 120);
    EXPECT_EQ(probe.seen, std::vector<std::string>{"window wheel"});
    EXPECT_EQ(hook.FindHookRecord(&probe, false), -1);
    EXPECT_EQ(hook.HookWindow(&probe), 0); // the free record is reused
    EXPECT_EQ(hook.records().size(), 1u);
    // The reused record starts empty: the wheel entry added before UnhookAll() must not come back
    // with it.
    EXPECT_EQ(hook.records()[0].afterCount, 0);
}

TEST(Hook, LeavePassesOnceperRequest) {
    Probe probe;
    SubclassHook hook(&probe);
    hook.HookWindow(&probe);
    hook.AddSubclassMessage(&probe, hookmsg::MouseLeave, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&probe, &leave);
    EXPECT_TRUE(probe.seen.empty());
    // One request lets one leave through. Three leaves are sent in all: the one before the request
    // and the second one after it are dropped, so the log holds a single 675.
    hook.RequestMouseLeave(&probe);
    QApplication::sendEvent(&probe, &leave);
    QApplication::sendEvent(&probe, &leave);
    EXPECT_EQ(probe.seen, std::vector<std::string>{"after 675"});
}

TEST(Hook, ADesignedControlIsNotHooked) {
    Shown s(false);
    s.fill(40);
    std::vector<std::string> log;
    // These handlers are connected to prove silence: the move, wheel and leave below would each
    // add a line if the control were hooked.
    QObject::connect(s.w.get(), &MorphListBox::MouseEnter, [&] { log.push_back("enter"); });
    QObject::connect(s.w.get(), &MorphListBox::MouseLeave, [&] { log.push_back("leave"); });
    QObject::connect(s.w.get(), &MorphListBox::MouseWheel, [&](int) { log.push_back("wheel"); });
    s.focus();
    QTest::mouseMove(s.w.get(), QPoint(33, 37));
    sendWheel(s.w.get(), 120);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(s.w.get(), &leave);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(s.m().hasFocus()); // no focus border
    EXPECT_TRUE(s.w->hook().records().empty());
    // A pixel on the top edge still has the plain border colour, although focus was requested
    // above.
    EXPECT_EQ(s.grab().pixel(100, 0), rgb(s.m().BorderColor1()));
}

TEST(MouseTrack, HoverOnceThenNothingUntilStartedAgain) {
    QWidget target;
    target.resize(100, 60);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    FakeHoverTimer timer; // outlives the tracker, which stops it when it goes
    cMouseTrack track;
    track.setHoverTimer(&timer);
    QSignalSpy hover(&track, &cMouseTrack::MouseHover), left(&track, &cMouseTrack::MouseLeave);
    track.AttachMouseTracking(&target);
    EXPECT_EQ(track.Method(), eMouseTrackUser32);

    // The pointer has to be inside before tracking starts, because a start with the pointer
    // outside reports a leave at once.
    QTest::mouseMove(&target, QPoint(21, 31));
    QCoreApplication::processEvents();
    track.StartMouseTracking();
    track.StartMouseTracking(); // one request
    EXPECT_EQ(timer.starts, 1);
    EXPECT_TRUE(track.Tracking());
    QTest::mouseMove(&target, QPoint(25, 33)); // a move restarts the wait
    QCoreApplication::processEvents();
    EXPECT_EQ(timer.starts, 2);
    timer.elapse();
    ASSERT_EQ(hover.count(), 1);
    // Argument 2 is the x position. It is 25, from the latest move, and not the 21 where the
    // pointer stood when tracking started.
    EXPECT_EQ(hover.at(0).at(2).toFloat(), 25.0f);
    EXPECT_FALSE(track.Tracking());
    // The hover has ended the tracking, so neither a further elapse nor a leave may report
    // anything until the next start.
    timer.elapse();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&target, &leave);
    EXPECT_EQ(hover.count(), 1);
    EXPECT_EQ(left.count(), 0);

    // Started again with the pointer inside, then leaving.
    QTest::mouseMove(&target, QPoint(31, 29));
    QCoreApplication::processEvents();
    track.StartMouseTracking();
    // This leave comes while tracking is on and no hover has fired, so it gives one MouseLeave and
    // ends the wait without a hover.
    QApplication::sendEvent(&target, &leave);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(hover.count(), 1);
    // A start with the pointer outside reports the leave at once.
    track.StartMouseTracking();
    // The cursor was last placed at (31, 29), within the 100 by 60 widget, yet the leave event
    // sent above is enough for it to count as outside.
    EXPECT_EQ(left.count(), 2);

    // A forced method is reported as given.
    track.AttachMouseTracking(&target, eMouseTrackComCtl32);
    EXPECT_EQ(track.Method(), eMouseTrackComCtl32);
}

TEST(MouseTrack, DetachClearsTrackingSoAStartWorksAgain) {
    QWidget target;
    target.resize(100, 60);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    FakeHoverTimer timer; // outlives the tracker, which stops it when it goes
    cMouseTrack track;
    track.setHoverTimer(&timer);
    QSignalSpy hover(&track, &cMouseTrack::MouseHover);
    track.AttachMouseTracking(&target);
    QTest::mouseMove(&target, QPoint(19, 23));
    QCoreApplication::processEvents();
    track.StartMouseTracking();
    // Detaching in the middle of a wait must clear the tracking state; a state left on would make
    // the later start look like a repeated request and be ignored.
    track.DetachMouseTracking();
    EXPECT_FALSE(track.Tracking());
    track.StartMouseTracking(); // no window: nothing
    EXPECT_FALSE(track.Tracking());
    track.AttachMouseTracking(&target);
    QTest::mouseMove(&target, QPoint(23, 17));
    QCoreApplication::processEvents();
    track.StartMouseTracking();
    EXPECT_TRUE(track.Tracking());
    timer.elapse();
    // One hover for two successful starts: the wait cut off by the detach never reports.
    EXPECT_EQ(hover.count(), 1);
}

TEST(MouseTrack, CaptureMethodWaitsForTheButtonsOutside) {
    QWidget window;
    window.resize(300, 200);
    QWidget target(&window);
    // The target is a child, so its own events and those of its window can be sent separately; the
    // activation change at the end goes to the window.
    target.setGeometry(10, 10, 100, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    cMouseTrack track;
    QSignalSpy left(&track, &cMouseTrack::MouseLeave);
    track.AttachMouseTracking(&target, eMouseTrackWorkAround);
    EXPECT_EQ(track.Method(), eMouseTrackWorkAround);
    // This method grabs the mouse for the target, so that moves and releases outside its rectangle
    // still reach it.
    track.StartMouseTracking();
    EXPECT_EQ(QWidget::mouseGrabber(), &target);

    // Outside with the left button held: nothing; released outside: the leave.
    QMouseEvent moveOut(QEvent::MouseMove, QPointF(200, 100), target.mapToGlobal(QPointF(200, 100)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    // The point (200, 100) is in target coordinates and lies outside its 100 by 60 area. The event
    // reports the left button as still down, and that postpones the leave.
    QApplication::sendEvent(&target, &moveOut);
    EXPECT_EQ(left.count(), 0);
    EXPECT_TRUE(track.Tracking());
    QMouseEvent upOut(QEvent::MouseButtonRelease, QPointF(200, 100), target.mapToGlobal(QPointF(200, 100)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &upOut);
    EXPECT_EQ(left.count(), 1);
    EXPECT_FALSE(track.Tracking());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // A release inside captures again; the window's activation change ends it.
    track.StartMouseTracking();
    QMouseEvent upIn(QEvent::MouseButtonRelease, QPointF(20, 20), target.mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    // The point (20, 20) is inside, so this release must not end the tracking, and the grab has to
    // be in place afterwards.
    QApplication::sendEvent(&target, &upIn);
    EXPECT_TRUE(track.Tracking());
    EXPECT_EQ(QWidget::mouseGrabber(), &target);
    QEvent activation(QEvent::ActivationChange);
    // Sent to the window and not to the target: the tracker has to react to its target's window as
    // well, report the leave and give up the grab.
    QApplication::sendEvent(&window, &activation);
    EXPECT_EQ(left.count(), 2);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}
