#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

// `cMouseTrack`: tells a client when the pointer rests over a window (`MouseHover`) and when it
// leaves it (`MouseLeave`), once per `StartMouseTracking`. It watches the attached widget's
// events; the capture method grabs the mouse and tests the pointer itself.
namespace zam::controls {

enum EMouseTrackMethods : int32_t {
    eMouseTrackDetect = -1,
    eMouseTrackUser32 = 0,
    eMouseTrackComCtl32 = 1,
    eMouseTrackWorkAround = 2,
};

// The hover wait: fires once after the time given, unless stopped or started again first.
class HoverTimer {
public:
    virtual ~HoverTimer() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

class cMouseTrack : public QObject {
    Q_OBJECT
public:
    // The pointer resting this long is a hover.
    static constexpr int HoverMs = 400;

    explicit cMouseTrack(QObject* parent = nullptr);
    ~cMouseTrack() override;

    EMouseTrackMethods Method() const { return trackMethod_; }
    bool Tracking() const { return isTracking_; }

    void AttachMouseTracking(QWidget* objTo, EMouseTrackMethods eForceMethod = eMouseTrackDetect);
    void StartMouseTracking();
    void DetachMouseTracking();

    // The hover wait; null restores the program's own timer.
    void setHoverTimer(HoverTimer* timer);

signals:
    void MouseHover(int Button, int Shift, float X, float Y);
    void MouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void detectTrackingMethod();
    void hoverFired();
    void leave();
    bool pointerOver(QPointF p) const;

    QPointer<QWidget> attachedWindow_;
    QPointer<QWidget> parentWindow_;
    bool useCommonControls_ = false;
    bool useCapture_ = false;
    EMouseTrackMethods trackMethod_ = eMouseTrackUser32;
    bool isTracking_ = false;
    bool pointerInside_ = false;
    QPointF lastPos_;
    Qt::MouseButtons lastButtons_;
    Qt::KeyboardModifiers lastModifiers_;
    std::unique_ptr<HoverTimer> ownTimer_;
    HoverTimer* timer_;
};

} // namespace zam::controls
