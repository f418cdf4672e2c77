#pragma once

#include <QList>
#include <QPointF>

// A smooth line through points sorted by x, as a polyline of `samplesPerSegment` pieces between
// neighbours that passes through every point. The curve is monotone between neighbours (Fritsch and
// Carlson's cubic), so it never swings above the higher or below the lower of two neighbouring
// values: a history of rates never dips below zero or invents a peak between tests.
QList<QPointF> smoothCurve(const QList<QPointF> &points, int samplesPerSegment);
