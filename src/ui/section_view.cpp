#include "ui/section_view.h"

#include "ui/rounded_rect_path.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr float kCornerRadius = 10;

QColor Grey(qreal white)
{
    return QColor::fromRgbF(float(white), float(white), float(white), 1);
}

}  // namespace

void LDLSectionView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Half-pixel insets put the one-pixel lines on pixel centres.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = LDL_bezierPathWithRoundedRect(r, kCornerRadius);

    // The upper half of the title band, a slight gradient, inside the
    // rounded corners.
    painter.save();
    painter.setClipPath(outline);
    const QRectF strip(r.x() + 0.5, r.y() + 0.5, r.width() - 1, 9.5);
    QLinearGradient shading(strip.topLeft(), strip.bottomLeft());
    shading.setColorAt(0, Grey(0.90));
    shading.setColorAt(1, Grey(0.92));
    painter.fillRect(strip, shading);
    painter.restore();

    // Its lower half, flat.
    painter.fillRect(QRectF(r.x() + 0.5, r.y() + 10, r.width() - 1, 9.5), Grey(0.89));

    painter.setPen(QPen(Grey(0.5), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.drawLine(QPointF(r.x(), r.y() + 20), QPointF(r.x() + r.width(), r.y() + 20));
}
