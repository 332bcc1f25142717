#pragma once
// Pointer and key events as the window system reports them to a top-level window: delivered to
// the window itself, spontaneous, each with a time stamp of its own, and handed on by Qt to the
// widget under the pointer (a key to the widget with the focus) with that stamp. QTest's moves
// pass through Qt's own check first, which drops a move to the place the pointer already has;
// these reach the application's filters whatever the place.
#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace zam::testing {

// Returns the stamp it gave a pointer event.
inline quint64 fromWindowSystem(QWidget* top, QEvent& e) {
    static quint64 stamp = quint64{1} << 32; // far from QTest's own stamps
    auto* p = dynamic_cast<QSinglePointEvent*>(&e);
    if (p) p->setTimestamp(++stamp);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(top->windowHandle(), &e);
    return p ? p->timestamp() : 0;
}

// The pointer reported at `global`, a place inside the window, with the buttons `held` down.
inline void windowSystemMove(QWidget* top, QPointF global, Qt::MouseButtons held = Qt::NoButton) {
    const QPointF local = top->mapFromGlobal(global);
    QMouseEvent e(QEvent::MouseMove, local, local, global, Qt::NoButton, held, Qt::NoModifier);
    fromWindowSystem(top, e);
}

// A pointer button pressed or let go at `global`, with no move reported there first. These four
// return the event's stamp.
inline quint64 windowSystemPress(QWidget* top, QPointF global, Qt::MouseButton button) {
    const QPointF local = top->mapFromGlobal(global);
    QMouseEvent e(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
    return fromWindowSystem(top, e);
}
inline quint64 windowSystemRelease(QWidget* top, QPointF global, Qt::MouseButton button) {
    const QPointF local = top->mapFromGlobal(global);
    QMouseEvent e(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, Qt::NoModifier);
    return fromWindowSystem(top, e);
}

// The double click Qt hands the window after the press that makes one, here alone at `global`.
inline quint64 windowSystemDoubleClick(QWidget* top, QPointF global, Qt::MouseButton button) {
    const QPointF local = top->mapFromGlobal(global);
    QMouseEvent e(QEvent::MouseButtonDblClick, local, local, global, button, button, Qt::NoModifier);
    return fromWindowSystem(top, e);
}

// One step of the wheel turned, the pointer at `global`.
inline quint64 windowSystemWheel(QWidget* top, QPointF global) {
    const QPointF local = top->mapFromGlobal(global);
    QWheelEvent e(local, global, QPoint(), QPoint(0, QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    return fromWindowSystem(top, e);
}

// The pointer come into the window at `global`: an enter, which X also sends for a window
// uncovered or raised under a still pointer.
inline void windowSystemEnter(QWidget* top, QPointF global) {
    const QPointF local = top->mapFromGlobal(global);
    QEnterEvent e(local, local, global);
    fromWindowSystem(top, e);
}

// The pointer gone from the window, or the window covered.
inline void windowSystemLeave(QWidget* top) {
    QEvent e(QEvent::Leave);
    fromWindowSystem(top, e);
}

// A key pressed or released, stamped `stamp` (ms). A held key repeats as a release and a press
// with one stamp; `autoRepeat` is Qt's repeat mark, which it sets only when it finds the press
// already in, and misses on a loaded machine.
inline void windowSystemKey(QWidget* top, QEvent::Type type, int key, quint64 stamp, bool autoRepeat = false) {
    QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    e.setTimestamp(stamp);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(top->windowHandle(), &e);
}

} // namespace zam::testing
