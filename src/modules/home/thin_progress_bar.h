#pragma once

#include <QColor>
#include <QProgressBar>

// The dashboard's slim progress bar: a 4 px line in one colour on a transparent track, filled to a
// fraction of 0..1 (anything outside is held at the nearer end).
class ThinProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    static constexpr int kSteps = 1000;

    ThinProgressBar(const QColor &color, const QString &accessibleName, QWidget *parent = nullptr);

    // Repaints only when the bar moves by a visible step.
    void setFraction(double fraction);
};
