#include "listening/response_buttons.h"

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
    // Made once per page: a second view over the same window takes the buttons it finds.
    if (auto* r = taxPage->findChild<ResponseButton*>("btnPressR")) {
        buttons_[0] = r;
        buttons_[1] = taxPage->findChild<ResponseButton*>("btnPressL");
        return;
    }
    auto make = [&](const char* name, const char* caption, const char* colour) {
        auto* b = new ResponseButton(taxPage, name, caption);
        b->setToolTip("Patient response");
        b->setStyleSheet(QString("QPushButton { color: %1; } QPushButton:checked { font-weight: bold; }").arg(colour));
        return b;
    };
    buttons_[0] = make("btnPressR", "Response", "#c00000");
    buttons_[1] = make("btnPressL", "Response", "#0000c0");
}

} // namespace zam::listening
