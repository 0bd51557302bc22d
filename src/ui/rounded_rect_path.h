// Rounded-rectangle outlines, with the corner radius limited to half the
// shorter side (a larger radius gives semicircular ends).
#pragma once

#include <QPainterPath>
#include <QRectF>

// A new path holding the rounded rectangle.
QPainterPath LDL_bezierPathWithRoundedRect(const QRectF& rect, float radius);

// Appends the closed rounded rectangle: nothing for an empty rectangle, the
// plain rectangle for a radius not above 0.
void LDL_appendBezierPathWithRoundedRect(QPainterPath& path, const QRectF& rect, float radius);
