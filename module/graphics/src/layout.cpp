/*
 * Places labels relative to their graphs and cuts controls to rounded or elliptic shapes. The
 * label functions copy horizontal position or width from one widget to another and leave vertical
 * position and height alone; null widgets are skipped. Rounded shapes are widget masks computed
 * from the current size, with an event filter to compute them again on a resize.
 */
#include "graphics/layout.h"

#include "graphics/geometry.h"
#include "graphics/graph_widget.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace zam::graphics {

namespace {

// Swallows whatever f throws, so that one label that cannot be placed does not keep the following
// ones from their places.
template <class F>
void quietly(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

void takeWidth(QWidget* target, const QWidget* source) {
    if (target && source) target->resize(source->width(), target->height());
}

// Takes over the left edge and width only, so a label stays on its own row while lining up with
// the source.
void takePlace(QWidget* target, const QWidget* source) {
    if (!target || !source) return;
    target->move(source->x(), target->y());
    target->resize(source->width(), target->height());
}

} // namespace

void placeGraphAxisLabels(const std::vector<GraphAxisLabels>& arrays) {
    for (const GraphAxisLabels& a : arrays) {
        if (!a.graph) continue;
        // Members 1 to 8 are used, and the number itself goes into the position calculation;
        // element 0 is not touched.
        for (int i = 1; i <= 8; ++i) {
            QWidget* m = a.members[static_cast<size_t>(i)];
            if (!m) continue;
            quietly([&] { m->move(axisLabelLeft(a.graph->x(), a.graph->width(), m->width(), i), m->y()); });
        }
    }
}

void placeGraphPositionLabels(const GraphPositionLabels& l) {
    takeWidth(l.showXY_L, l.CrvGrpL);
    takeWidth(l.showXY_R, l.CrvGrpR);
    // The showXY labels must have their graph's width by now, because the labels below copy it
    // from them and not from the graph.
    takePlace(l.Label2_22, l.showXY_R);
    takePlace(l.Label2_21, l.showXY_L);
    takeWidth(l.showXY_L_mq7, l.CrvGrpLmq7);
    takeWidth(l.showXY_R_mq7, l.crvGrpRmq7);
    takePlace(l.Label2_12, l.showXY_R_mq7);
    takePlace(l.Label2_3, l.showXY_L_mq7);
    takeWidth(l.showXY_VORP_L, l.CrvGrpLmq7);
    takeWidth(l.showXY_VORP_R, l.crvGrpRmq7);
}

namespace {

void applyRoundedOutline(QWidget& control, int corner) {
    const int tx = twipsPerPixel(control.logicalDpiX()), ty = twipsPerPixel(control.logicalDpiY());
    // The outline is calculated from twips: a control 100 pixels wide at 96 dpi goes in as 100 *
    // 15 = 1500.
    const Outline o = roundedOutline(double(control.width()) * tx, double(control.height()) * ty, tx, ty, corner);
    QPainterPath path;
    // The corner value is the full width of the corner ellipse, while Qt expects radii, hence the
    // halves.
    path.addRoundedRect(QRectF(0, 0, o.w, o.h), o.corner / 2.0, o.corner / 2.0);
    control.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// Keeps a control's rounded outline at its size: the controls are shaped while their pages
// are still being laid out, and a mask of the size then would cut the control off later.
class RoundedOutlineFollower : public QObject {
public:
    // The control is the parent, so the follower is deleted together with it.
    RoundedOutlineFollower(QWidget& control, int corner) : QObject(&control), corner_(corner) {}
    void setCorner(int corner) { corner_ = corner; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // By the time a Resize event is delivered the widget has its new size, so the mask is
        // computed from the right numbers. The cast relies on the filter being installed on
        // widgets only. Returning false lets the control handle the event too.
        if (event->type() == QEvent::Resize) applyRoundedOutline(*static_cast<QWidget*>(watched), corner_);
        return false;
    }
    int corner() const { return corner_; }

private:
    int corner_;
};

} // namespace

int roundedOutlineCorner(const QWidget& control) {
    const auto* follower = control.findChild<RoundedOutlineFollower*>(QString(), Qt::FindDirectChildrenOnly);
    return follower && !control.mask().isEmpty() ? follower->corner() : 0;
}

void shapeMainFormControls(const std::vector<std::pair<QWidget*, int>>& controls) {
    try {
        for (const auto& [control, corner] : controls) {
            if (!control) continue;
            applyRoundedOutline(*control, corner);
            auto* follower = control->findChild<RoundedOutlineFollower*>(QString(), Qt::FindDirectChildrenOnly);
            if (follower) {
                follower->setCorner(corner);
            } else {
                follower = new RoundedOutlineFollower(*control, corner);
                control->installEventFilter(follower);
            }
        }
    } catch (...) {
        // The controls before the failure keep their outline.
    }
}

// The ellipse is cut from the present size, less one pixel each way, and is not renewed here on a
// later resize, so the control should have its final size first.
void setEllipticWindowRegion(QWidget& control) {
    const int w = control.width() - 1, h = control.height() - 1;
    control.setMask(QRegion(0, 0, w, h, QRegion::Ellipse));
}

} // namespace zam::graphics
