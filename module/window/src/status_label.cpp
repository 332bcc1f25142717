/*
 * Sets the colour and text of a status label. A call from another thread is queued to the label's
 * own, and the QPointer is tested again there in case the label has gone.
 */
#include "window/status_label.h"

#include <QLabel>
#include <QMetaObject>
#include <QPalette>

namespace zam::window {

void AudioStatusLabelView::setForeColor(uint32_t rgb) {
    QLabel* label = label_.data();
    if (!label) return;
    // Red is the lowest byte: 0x0000FF is red, 0xFF0000 blue.
    const QColor colour(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
    QMetaObject::invokeMethod(label, [label = QPointer<QLabel>(label), colour] {
        if (!label) return;
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, colour);
        label->setPalette(p);
    });
}

void AudioStatusLabelView::setCaption(const std::string& text) {
    QLabel* label = label_.data();
    if (!label) return;
    QMetaObject::invokeMethod(label, [label = QPointer<QLabel>(label), t = QString::fromStdString(text)] {
        if (label) label->setText(t);
    });
}

} // namespace zam::window
