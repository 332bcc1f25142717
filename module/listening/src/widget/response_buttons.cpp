#include "listening/response_buttons.h"

#include <QBoxLayout>

namespace zam::listening {

ResponseButton::ResponseButton(QWidget* parent, const char* name, const QString& caption) : QPushButton(caption, parent) {
    setObjectName(name);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus); // the panel's keys stay with the window
}

void ResponseButton::setValue(bool pressed) {
    if (isChecked() == pressed) return;
    setChecked(pressed);
    repaint();
    int16_t v = pressed ? -1 : 0;
    if (onClick) onClick(v);
}

void ResponseButton::nextCheckState() { setValue(!isChecked()); }

ResponseButtons::ResponseButtons(QWidget* taxPage) {
    if (!taxPage) return;
    auto make = [&](const char* name, const char* caption, const char* colour) {
        auto* b = new ResponseButton(taxPage, name, caption);
        b->setToolTip("Patient response");
        b->setStyleSheet(QString("QPushButton { color: %1; } QPushButton:checked { font-weight: bold; }").arg(colour));
        return b;
    };
    buttons_[0] = make("btnPressR", "Right response", "#c00000");
    buttons_[1] = make("btnPressL", "Left response", "#0000c0");
    // A row of their own near the top of the page; the panel's layout may move them by name.
    if (auto* box = qobject_cast<QBoxLayout*>(taxPage->layout())) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(buttons_[0]);
        row->addWidget(buttons_[1]);
        row->addStretch(1);
        box->insertLayout(std::min(1, box->count()), row);
    }
}

} // namespace zam::listening
