/*
 * Places small lamp labels on three of the window's pages and switches each between a green and a
 * grey picture. The constructor makes the labels and then turns them all off, which also gives
 * them their first picture. A page that is null gets no labels, and later calls for them do
 * nothing.
 */
#include "listening/stimulus_indicators.h"

#include "graphics/painting.h"
#include "host/pictures.h"

#include <QPixmap>

namespace zam::listening {

namespace {

// With setScaledContents the picture is stretched to fit inside the frame, whatever its own size.
constexpr int kSide = 24; // pixels: the picture and its raised edge

QLabel* makeIndicator(QWidget* page, const char* name, const char* tip) {
    if (!page) return nullptr;
    auto* l = new QLabel(page);
    l->setObjectName(name);
    l->setToolTip(tip);
    l->setFrameStyle(QFrame::Panel | QFrame::Raised);
    l->setLineWidth(2);
    l->setFixedSize(kSide, kSide);
    l->setScaledContents(true);
    return l;
}

} // namespace

StimulusIndicators::StimulusIndicators(const std::array<QWidget*, 7>& pages, graphics::PictureCache& pictures)
    : pictures_(pictures) {
    auto set = [&](Indicator i, QLabel* l) { labels_[static_cast<size_t>(i)] = l; };
    set(Indicator::TaxRight, makeIndicator(pages[0], "stimShapeR_0", "Right tone"));
    set(Indicator::TaxLeft, makeIndicator(pages[0], "stimShapeL_0", "Left tone"));
    set(Indicator::PatientResponse, makeIndicator(pages[0], "stimShapePR", "Patient response"));
    set(Indicator::Mq7, makeIndicator(pages[5], "stimShapeMq7", "Tone"));
    set(Indicator::VorpRight, makeIndicator(pages[6], "stimShapeR_1", "Right tone"));
    set(Indicator::VorpLeft, makeIndicator(pages[6], "stimShapeL_1", "Left tone"));
    for (Indicator i : {Indicator::TaxRight, Indicator::TaxLeft, Indicator::VorpRight, Indicator::VorpLeft,
                        Indicator::Mq7, Indicator::PatientResponse})
        show(i, false);
}

void StimulusIndicators::show(Indicator which, bool on) {
    const size_t i = static_cast<size_t>(which);
    QLabel* l = labels_[i].data();
    if (!l) return;
    const QImage* picture =
        pictures_.get(on ? host::symbolPictures.greenLight : host::symbolPictures.greenLightGray);
    if (!picture) return;
    // Recorded only once the picture is at hand, so the stored state agrees with what the label
    // shows.
    on_[i] = on;
    l->setPixmap(QPixmap::fromImage(*picture));
    // Draws at once, without waiting for the event loop to come round.
    l->repaint();
}

} // namespace zam::listening
