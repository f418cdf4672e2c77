#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A text that pulses between 30 % and full opacity (900 ms each way, ease in-out) while shown and
// blinking. It never fades out completely so the text stays readable. The opacity is applied to
// the text colour of the child's palette rather than through a graphics effect, so each step
// repaints only the text and nothing is rendered off-screen.
class BlinkingHighlight : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kMinOpacity = 0.3;
    static constexpr int kHalfPeriodMs = 900;

    explicit BlinkingHighlight(QWidget *child, QWidget *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    bool isAnimating() const;
    // Off: the text stands still at full opacity. On by default.
    void setBlinking(bool blinking);
    bool isBlinking() const { return m_blinking; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyOpacity(qreal opacity);
    void startOrStop();

    QWidget *m_child;
    QVariantAnimation *m_animation;
    QColor m_baseColor;
    qreal m_opacity = 1.0;
    bool m_blinking = true;
};
