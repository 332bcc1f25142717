/*
 * Paints three command button icons in code, so no image file has to be found at run time. Each
 * function draws on its own transparent 24 by 24 pixmap and returns a fresh icon; nothing is
 * cached or shared between calls.
 */
#include "button_pictures.h"

#include <QPainter>
#include <QPixmap>

namespace zam::window {

QIcon calculatorPicture() {
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.2));
    g.setBrush(QColor(0xE8, 0xE8, 0xE0));
    g.drawRoundedRect(QRectF(4, 2, 16, 20), 2, 2);
    g.setBrush(QColor(0xA0, 0xD0, 0xA0));
    g.drawRect(QRectF(6.5, 4.5, 11, 5));
    g.setBrush(QColor(0x60, 0x60, 0x60));
    // Nine keys: columns start at x 6.5, 10.5 and 14.5, rows at y 11.5, 15 and 18.5, so the last
    // key ends at (17, 20.5), still inside the body.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.drawRect(QRectF(6.5 + 4 * c, 11.5 + 3.5 * r, 2.5, 2));
    return QIcon(p);
}

QIcon resetPicture() {
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x20, 0x50, 0xA0), 2.4, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: a
    // start at 60 degrees and a sweep of 280 leave a gap of 80, with the arrow head at the start.
    g.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0x20, 0x50, 0xA0));
    const QPointF head[3] = {{15.5, 2.5}, {19.5, 7.5}, {13.0, 8.5}};
    g.drawPolygon(head, 3);
    return QIcon(p);
}

QIcon savePicture() {
    QPixmap p(24, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(0x20, 0x20, 0x40), 1.2));
    g.setBrush(QColor(0x30, 0x60, 0xB0));
    g.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 1.5, 1.5);
    g.setBrush(QColor(0xF0, 0xF0, 0xF0));
    g.drawRect(QRectF(7.5, 3.5, 9, 6));
    g.drawRect(QRectF(6.5, 13.5, 11, 7));
    return QIcon(p);
}

} // namespace zam::window
