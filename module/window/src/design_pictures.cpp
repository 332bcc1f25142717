#include "window/frmvelaud.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

// The legend pictures of the design: the audiogram symbols drawn in the ear's colour, shown
// until a symbol file is loaded (and kept when it cannot be).
namespace zam::window {

namespace {

QPixmap drawDesignPicture(int member) {
    // Members 0..5 and 18, 19 are the right ear, 6..11 and 12, 13 the left ear.
    const bool right = member <= 5 || member >= 18;
    int type = member;
    if (member >= 18) type = member - 18;
    else if (member >= 12) type = member - 12;
    else if (member >= 6) type = member - 6;
    const QColor color = right ? QColor(0xC0, 0, 0) : QColor(0, 0, 0xC0);
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    switch (type) {
    case 0: // air conduction: O right, X left
        if (right) p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        else {
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        }
        break;
    case 1: { // uncomfortable level: a U
        QPainterPath u;
        u.moveTo(4, 3);
        u.lineTo(4, 10);
        u.quadTo(4, 13.5, 8, 13.5);
        u.quadTo(12, 13.5, 12, 10);
        u.lineTo(12, 3);
        p.drawPath(u);
        break;
    }
    case 2: // bone conduction: < right, > left
        if (right) p.drawPolyline(QPolygonF({QPointF(12, 3), QPointF(4, 8), QPointF(12, 13)}));
        else p.drawPolyline(QPolygonF({QPointF(4, 3), QPointF(12, 8), QPointF(4, 13)}));
        break;
    case 3: // aided: A
        p.drawPolyline(QPolygonF({QPointF(3, 14), QPointF(8, 2), QPointF(13, 14)}));
        p.drawLine(QPointF(5, 10), QPointF(11, 10));
        break;
    case 4: // unaided (speaker): S
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, "S");
        break;
    default: // other: a diamond
        p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(14, 8), QPointF(8, 14), QPointF(2, 8)}));
        break;
    }
    return pm;
}

} // namespace

QPixmap designPicture(int member) {
    // Drawn once per process; Qt's pixmap cache outlives every window.
    const QString key = QStringLiteral("zam-design-picture-%1").arg(member);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = drawDesignPicture(member);
        QPixmapCache::insert(key, pm);
    }
    return pm;
}

} // namespace zam::window
