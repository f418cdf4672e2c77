/*
 * Builds the smoothed polyline of a history chart. monotoneTangents picks one slope per input
 * point, and smoothCurve then samples a cubic Hermite segment between each pair of neighbours
 * using those slopes, so the curve meets every input point exactly.
 */
#include "smooth_curve.h"

#include <cmath>

namespace {

// The tangent at each point: zero at a peak or a valley, limited elsewhere so that no segment
// overshoots.
QList<double> monotoneTangents(const QList<QPointF> &points)
{
    const qsizetype n = points.size();
    // The caller guarantees at least three points, so slopes has at least two entries and the end
    // tangents below are in range.
    QList<double> slopes(n - 1);
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const double dx = points[i + 1].x() - points[i].x();
        // Two points at the same x would divide by zero, so their segment counts as flat.
        slopes[i] = dx != 0 ? (points[i + 1].y() - points[i].y()) / dx : 0.0;
    }
    QList<double> tangents(n);
    tangents[0] = slopes[0];
    tangents[n - 1] = slopes[n - 2];
    for (qsizetype i = 1; i + 1 < n; ++i)
        tangents[i] = slopes[i - 1] * slopes[i] <= 0 ? 0.0 : (slopes[i - 1] + slopes[i]) / 2;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // A flat segment forces both its end tangents to zero, so the curve stays exactly level
        // between equal values.
        if (slopes[i] == 0) {
            tangents[i] = tangents[i + 1] = 0;
            continue;
        }
        const double a = tangents[i] / slopes[i];
        const double b = tangents[i + 1] / slopes[i];
        const double length = std::hypot(a, b);
        // Tangents whose ratios to the segment slope lie outside a circle of radius 3 are scaled
        // back onto it, which keeps the segment monotone. Example: points (0,0), (1,10), (2,10)
        // give tangents 10, 0, 0, with ratios 1 and 0, so nothing is scaled.
        if (length > 3) {
            tangents[i] = 3 / length * a * slopes[i];
            tangents[i + 1] = 3 / length * b * slopes[i];
        }
    }
    return tangents;
}

} // namespace

QList<QPointF> smoothCurve(const QList<QPointF> &points, int samplesPerSegment)
{
    if (points.size() < 3 || samplesPerSegment < 2)
        return points;
    const QList<double> tangents = monotoneTangents(points);
    QList<QPointF> curve;
    // Example: 3 points with 8 samples per segment give 2 x 8 + 1 = 17 points.
    curve.reserve((points.size() - 1) * samplesPerSegment + 1);
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF &from = points[i];
        const QPointF &to = points[i + 1];
        const double dx = to.x() - from.x();
        for (int s = 0; s < samplesPerSegment; ++s) {
            // t runs from 0 up to just below 1, so each sample starts at its segment's first point
            // and the shared end point is not repeated; the last point is added once after the
            // loop.
            const double t = double(s) / samplesPerSegment;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double y = (2 * t3 - 3 * t2 + 1) * from.y() + (t3 - 2 * t2 + t) * dx * tangents[i] +
                             (-2 * t3 + 3 * t2) * to.y() + (t3 - t2) * dx * tangents[i + 1];
            curve << QPointF(from.x() + t * dx, y);
        }
    }
    curve << points.last();
    return curve;
}
