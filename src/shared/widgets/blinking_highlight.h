#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QSequentialAnimationGroup;

// A text that pulses between 30 % and full opacity (900 ms each way, ease in-out) while shown.
// It never fades out completely so the text stays readable.
class BlinkingHighlight : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kMinOpacity = 0.3;
    static constexpr int kHalfPeriodMs = 900;

    explicit BlinkingHighlight(QWidget *child, QWidget *parent = nullptr);

    qreal opacity() const;
    bool isAnimating() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QGraphicsOpacityEffect *m_effect;
    QSequentialAnimationGroup *m_animation;
};
