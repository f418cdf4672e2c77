#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

// The speed test's radial gauge: 0 to 400 Mbps over 270 degrees, 25 coloured 20 Mbps segments
// (red through yellow to green), a triangular pointer and the current rate written in the middle.
// The pointer moves to each new rate with a one-second elastic animation; the same rate again
// leaves a running animation alone. Screen readers read it as an indicator whose value is the rate.
class SpeedGauge : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMax = 400.0;
    static constexpr double kSweepDegrees = 270.0;
    static constexpr double kSegmentWidth = 20.0;
    static constexpr int kSegments = 25;
    static constexpr int kRadius = 110;
    static constexpr int kAnimationMs = 1000;

    explicit SpeedGauge(QWidget *parent = nullptr);

    // The rate to show, in Mbps; the pointer stops at the end of the scale.
    void setValue(double rate);
    // The rate last given, and where the pointer stands now (moves during the animation, within
    // the scale).
    double value() const { return m_rate; }
    double pointerValue() const { return m_shown; }
    bool isAnimating() const;
    // "123.45 Mbps": the text in the middle and the accessible value.
    QString valueText() const;

    // The colours of the 25 segments, from the slowest.
    static const QList<QColor> &segmentColors();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    double m_rate = 0;
    double m_target = 0;
    double m_shown = 0;
    QVariantAnimation *m_animation;
};
