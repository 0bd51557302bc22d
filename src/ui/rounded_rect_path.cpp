/*
 * Builds the outline from four quarter arcs, which arcTo() joins with the straight edges.
 */
#include "ui/rounded_rect_path.h"

#include <algorithm>

QPainterPath LDL_bezierPathWithRoundedRect(const QRectF& rect, float radius)
{
    QPainterPath path;
    LDL_appendBezierPathWithRoundedRect(path, rect, radius);
    return path;
}

void LDL_appendBezierPathWithRoundedRect(QPainterPath& path, const QRectF& rect, float radius)
{
    if (rect.isEmpty()) return;
    if (radius <= 0) {
        path.addRect(rect);
        return;
    }
    // A 100 by 20 rectangle with radius 15 gets r = 10 and d = 20, so its short ends become
    // semicircles.
    const qreal r = std::min<qreal>(radius, std::min(rect.width(), rect.height()) / 2);
    const qreal d = 2 * r;
    // From the middle of the top edge, counter-clockwise round the corners.
    path.moveTo(rect.center().x(), rect.top());
    // Qt counts angles counter-clockwise from three o'clock, so 90 starts at the top of the
    // corner's circle and sweeps to its left side.
    path.arcTo(QRectF(rect.left(), rect.top(), d, d), 90, 90);
    path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), 180, 90);
    path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 270, 90);
    path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 0, 90);
    path.closeSubpath();
}
