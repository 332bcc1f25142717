/*
 * Brings calls from other threads into the window's event loop in the order they were posted, and
 * lets the listening code work the listen button, the tabs, the curve type boxes and the curve
 * markers. post() stores a call under the lock and asks for a drain; drain() runs the calls one by
 * one on the thread the queue object lives in, and holds them back while a modal box is open.
 */
#include "window/listening_view.h"

#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/main_commands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace zam::window {

void QueuedHandOver::post(std::function<void()> call) {
    {
        std::lock_guard lock(m_);
        calls_.push_back(std::move(call));
    }
    QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void QueuedHandOver::drain() {
    // A call that opens a box runs a nested loop; the drain asked meanwhile leaves the rest to
    // the one already running, which goes on once the box has closed.
    if (draining_) return;
    draining_ = true;
    for (;;) {
        // Looked at before each call, so a box opened by the previous call holds up the rest too;
        // the queue is tried again 50 ms later.
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(50, this, [this] { drain(); });
            break;
        }
        std::function<void()> call;
        {
            // The lock covers only the taking of a call. The call runs after it is released and
            // may itself post without a deadlock.
            std::lock_guard lock(m_);
            if (calls_.empty()) break;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call();
    }
    draining_ = false;
}

ListeningView::ListeningView(frmvelaud& window) : w_(window) {}

void ListeningView::setListenButtonPressed(bool pressed) {
    if (QAction* a = w_.commands().toolbarButtons.at("listen")) {
        a->setCheckable(true);
        a->setChecked(pressed);
    }
}

void ListeningView::setListenButtonImage(int32_t image) {
    if (QAction* a = w_.commands().toolbarButtons.at("listen")) a->setIcon(w_.commands().toolbarPicture(image));
    w_.commands().listenButtonImage = image;
}

void ListeningView::setListenAnimation(bool on) {
    auto& c = w_.commands();
    c.listenAnimationStep = 0;
    if (on)
        c.Timer3->start();
    else
        c.Timer3->stop();
}

int16_t ListeningView::shownTab() { return w_.commands().shownTab(); }
void ListeningView::selectTab(int16_t tab) { w_.commands().selectTab(tab); }

void ListeningView::tickCurveTypeBox(int32_t ear, int16_t curveType) {
    auto& boxes = ear == 1 ? w_.CrvLblL : w_.CrvLblR;
    if (curveType >= 0 && curveType < 6) boxes.at(size_t(curveType))->setChecked(true);
}

void ListeningView::showCurveMarker(int32_t ear, int16_t curveType) {
    auto& markers = w_.graphsPanel().CrShp;
    // Markers 6 to 11 are the left ear's. Ear 1 with curve type 2 shows marker 8 and hides the
    // other five; a type outside 0 to 5 hides all six.
    const size_t first = ear == 1 ? 6 : 0;
    for (size_t i = 0; i < 6; ++i)
        if (markers[first + i]) markers[first + i]->setVisible(int16_t(i) == curveType);
}

bool ListeningView::modalOpen() { return QApplication::activeModalWidget() != nullptr; }

} // namespace zam::window
