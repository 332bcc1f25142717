/*
 * Turns the Qt events of one watched widget into MouseHover and MouseLeave signals.
 * AttachMouseTracking picks the method and installs the event filter, and StartMouseTracking then
 * arms a single round. eventFilter either restarts the hover timer at moves and ends the round at
 * a leave, or, with capture, tests the pointer's position itself and reports no hover. A round
 * ends with its signal, so StartMouseTracking must be called again for the next one, while
 * DetachMouseTracking ends it silently.
 */
#include "controls/mouse_track.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>

namespace zam::controls {

namespace {

// Starting again replaces the callback and begins the full wait anew; stop ends only the wait and
// leaves the callback stored.
class QtHoverTimer : public HoverTimer {
public:
    QtHoverTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fire_) fire_();
        });
    }
    void start(int ms, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(ms);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// Left counts 1, right 2 and middle 4, so left and middle held together give 5.
int buttonsOf(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) + (b & Qt::RightButton ? 2 : 0) + (b & Qt::MiddleButton ? 4 : 0);
}
int shiftOf(Qt::KeyboardModifiers m) { return (m & Qt::ControlModifier ? 2 : 0) + (m & Qt::ShiftModifier ? 1 : 0); }

} // namespace

cMouseTrack::cMouseTrack(QObject* parent)
    : QObject(parent), ownTimer_(std::make_unique<QtHoverTimer>()), timer_(ownTimer_.get()) {}

cMouseTrack::~cMouseTrack() { DetachMouseTracking(); }

// Null brings back the object's own timer. A timer given here stays the caller's and must outlive
// this object or be replaced first, because the destructor calls stop on it.
void cMouseTrack::setHoverTimer(HoverTimer* timer) { timer_ = timer ? timer : ownTimer_.get(); }

void cMouseTrack::detectTrackingMethod() {
    // The system's own tracking call is always there.
    useCommonControls_ = false;
    useCapture_ = false;
    trackMethod_ = eMouseTrackUser32;
}

void cMouseTrack::AttachMouseTracking(QWidget* objTo, EMouseTrackMethods eForceMethod) {
    useCommonControls_ = false;
    useCapture_ = false;
    if (eForceMethod != eMouseTrackDetect) {
        useCommonControls_ = eForceMethod == eMouseTrackComCtl32;
        useCapture_ = eForceMethod == eMouseTrackWorkAround;
        trackMethod_ = eForceMethod; // another value works as user32's and is reported as given
    } else {
        detectTrackingMethod();
    }
    DetachMouseTracking();
    attachedWindow_ = objTo;
    if (!objTo) return;
    // No Enter event comes for a pointer that is already inside, so the first state has to be
    // asked for.
    pointerInside_ = objTo->underMouse();
    // The wait restarts with every move, so the moves must arrive with no button held too.
    objTo->setMouseTracking(true);
    objTo->installEventFilter(this);
    // Only the capture method needs the top-level window, whose activation change ends a round. If
    // the widget is that window itself, it already has the filter.
    if (useCapture_) {
        parentWindow_ = objTo->window();
        if (parentWindow_ && parentWindow_ != objTo) parentWindow_->installEventFilter(this);
    }
}

void cMouseTrack::StartMouseTracking() {
    // Without a window there is nothing to track.
    if (isTracking_ || !attachedWindow_) return;
    isTracking_ = true;
    if (useCapture_) {
        attachedWindow_->grabMouse();
        return;
    }
    // MouseLeave is emitted here before the call returns, so a slot runs inside
    // StartMouseTracking.
    if (!pointerInside_) {
        // The pointer is not over the window: the leave comes at once.
        leave();
        return;
    }
    timer_->start(HoverMs, [this] { hoverFired(); });
}

void cMouseTrack::DetachMouseTracking() {
    timer_->stop();
    if (attachedWindow_) {
        // The grab may have passed to another widget by now, and that one must keep it.
        if (useCapture_ && QWidget::mouseGrabber() == attachedWindow_) attachedWindow_->releaseMouse();
        attachedWindow_->removeEventFilter(this);
    }
    if (parentWindow_) parentWindow_->removeEventFilter(this);
    attachedWindow_ = nullptr;
    parentWindow_ = nullptr;
    // A later start works again.
    isTracking_ = false;
}

void cMouseTrack::hoverFired() {
    if (!isTracking_ || useCapture_) return;
    // Cleared before the signal, so that a slot can start the next round at once;
    // StartMouseTracking returns early while it is set.
    isTracking_ = false;
    emit MouseHover(buttonsOf(lastButtons_), shiftOf(lastModifiers_), float(lastPos_.x()), float(lastPos_.y()));
}

void cMouseTrack::leave() {
    timer_->stop();
    isTracking_ = false;
    emit MouseLeave();
}

// Takes widget coordinates. The second test fails where another window or a child widget covers
// the point, even inside the rectangle.
bool cMouseTrack::pointerOver(QPointF p) const {
    QWidget* w = attachedWindow_;
    if (!w) return false;
    const bool inside = w->rect().contains(p.toPoint());
    const bool over = QApplication::widgetAt(w->mapToGlobal(p.toPoint())) == w;
    return inside && over;
}

bool cMouseTrack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWindow_ && watched != attachedWindow_) {
        if (event->type() == QEvent::ActivationChange && isTracking_) {
            if (QWidget::mouseGrabber() == attachedWindow_) attachedWindow_->releaseMouse();
            leave();
        }
        return false;
    }
    if (watched != attachedWindow_) return false;
    const QEvent::Type type = event->type();
    // The state is kept up to date between rounds too, since the next start depends on it.
    if (type == QEvent::Enter) pointerInside_ = true;
    if (type == QEvent::Leave) pointerInside_ = false;
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(event);
        lastPos_ = e->position();
        lastButtons_ = e->buttons();
        lastModifiers_ = e->modifiers();
        if (attachedWindow_->rect().contains(e->position().toPoint())) pointerInside_ = true;
    }
    if (!useCapture_) {
        if (!isTracking_) return false;
        if (type == QEvent::MouseMove) timer_->start(HoverMs, [this] { hoverFired(); }); // a move restarts the wait
        else if (type == QEvent::Leave) leave();
        return false;
    }
    // The capture method: the pointer is tested at each move and release.
    if (!isTracking_) return false;
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        const bool releaseOfWatched = type == QEvent::MouseButtonRelease &&
                                      (e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton ||
                                       e->button() == Qt::RightButton);
        if (type == QEvent::MouseButtonRelease && !releaseOfWatched) return false;
        if (!pointerOver(e->position())) {
            // A held button puts the leave off: with the left button dragged outside, moves do
            // nothing, and its release, which no longer lists it in buttons(), ends the round.
            if (!(e->buttons() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton))) {
                if (QWidget::mouseGrabber() == attachedWindow_) attachedWindow_->releaseMouse();
                leave();
            }
        } else if (type == QEvent::MouseButtonRelease) {
            isTracking_ = false;
            StartMouseTracking();
        }
    }
    return false;
}

} // namespace zam::controls
