/*
 * Paints a red heart, with a white plus on request, at 16 and 32 pixels and returns both pixmaps
 * in one icon.
 */
#include "ui/connect/heart_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap DrawHeart(int size, bool withPlus)
{
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates are fractions of the size, so one outline serves both sizes; the plus is 2
    // pixels thick at 16 and 4 at 32.
    const qreal s = size;
    QPainterPath heart;
    heart.moveTo(s * 0.5, s * 0.88);
    heart.cubicTo(s * 0.12, s * 0.6, s * 0.02, s * 0.38, s * 0.16, s * 0.2);
    heart.cubicTo(s * 0.3, s * 0.04, s * 0.46, s * 0.12, s * 0.5, s * 0.28);
    heart.cubicTo(s * 0.54, s * 0.12, s * 0.7, s * 0.04, s * 0.84, s * 0.2);
    heart.cubicTo(s * 0.98, s * 0.38, s * 0.88, s * 0.6, s * 0.5, s * 0.88);
    painter.setPen(QPen(QColor(150, 20, 40), s / 16));
    painter.setBrush(QColor(220, 40, 70));
    painter.drawPath(heart);
    if (withPlus) {
        painter.setPen(QPen(Qt::white, s / 8, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.62));
        painter.drawLine(QPointF(s * 0.34, s * 0.46), QPointF(s * 0.66, s * 0.46));
    }
    return pixmap;
}

}  // namespace

QIcon HeartImage(bool withPlus)
{
    QIcon icon;
    for (int size : {16, 32}) icon.addPixmap(DrawHeart(size, withPlus));
    return icon;
}
