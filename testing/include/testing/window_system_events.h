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
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace zam::testing {

inline void fromWindowSystem(QWidget* top, QEvent& e) {
    static quint64 stamp = quint64{1} << 32; // far from QTest's own stamps
    if (auto* p = dynamic_cast<QSinglePointEvent*>(&e)) p->setTimestamp(++stamp);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::instance()->notify(top->windowHandle(), &e);
}

// The pointer reported at `global`, a place inside the window.
inline void windowSystemMove(QWidget* top, QPointF global) {
    const QPointF local = top->mapFromGlobal(global);
    QMouseEvent e(QEvent::MouseMove, local, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    fromWindowSystem(top, e);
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
