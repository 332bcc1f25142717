#include "host/pointer_moves.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

#include <optional>

namespace zam::host {

namespace {

// The window system's last pointer event, as it reached a window (Qt hands it on to a widget
// with the same time stamp and global position). Widgets live on the GUI thread only, and so
// does this.
struct PointerState {
    std::optional<QPointF> last; // where it was
    quint64 timestamp = 0;
    bool moved = false; // a move to another place than the event before
};

PointerState& state() {
    static PointerState s;
    return s;
}

// An enter is not kept: the window system reports a pointer that moves into a window as an enter
// and then a move at the same place, which is a move of the pointer; a window raised or uncovered
// under a still pointer gets the enter alone.
class PointerWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!watched->isWindowType()) return false;
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (const auto* p = dynamic_cast<const QSinglePointEvent*>(e)) {
                PointerState& s = state();
                const QPointF at = p->globalPosition();
                s.moved = e->type() == QEvent::MouseMove && (!s.last || *s.last != at);
                s.last = at;
                s.timestamp = p->timestamp();
            }
            break;
        default: break;
        }
        return false;
    }
};

} // namespace

void watchPointer() {
    static QPointer<PointerWatch> watch;
    if (watch || !qApp) return;
    watch = new PointerWatch(qApp); // goes with the application
    qApp->installEventFilter(watch);
}

bool pointerMoved(const QMouseEvent& e) {
    const PointerState& s = state();
    return s.moved && s.timestamp == e.timestamp() && s.last == e.globalPosition();
}

} // namespace zam::host
