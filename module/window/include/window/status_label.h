#pragma once
#include "link/status_label.h"

#include <QLabel>
#include <QPointer>


// The main window's status label `audioStatusLbl` as the listening code writes it. A write from
// another thread is queued to the label's thread; a label already gone takes nothing.
namespace zam::window {

class AudioStatusLabelView : public link::AudioStatusLabel {
public:
    explicit AudioStatusLabelView(QLabel* label) : label_(label) {}
    void setForeColor(uint32_t rgb) override;
    void setCaption(const std::string& text) override;

private:
    QPointer<QLabel> label_;
};

} // namespace zam::window
