/*
 * A slim QProgressBar that maps a 0..1 fraction onto 1000 integer steps, drawn in one colour by
 * its stylesheet.
 */
#include "thin_progress_bar.h"

#include <algorithm>
#include <cmath>

ThinProgressBar::ThinProgressBar(const QColor &color, const QString &accessibleName, QWidget *parent)
    : QProgressBar(parent)
{
    setRange(0, kSteps);
    setTextVisible(false);
    setFixedHeight(4);
    setAccessibleName(accessibleName);
    setStyleSheet(QStringLiteral("QProgressBar { background: transparent; border: none; }"
                                 "QProgressBar::chunk { background: %1; }")
                      .arg(color.name()));
}

void ThinProgressBar::setFraction(double fraction)
{
    // NaN or infinity counts as 0; 0.4567 becomes step 457.
    const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    setValue(static_cast<int>(std::lround(clamped * kSteps)));
}
