#include "blinking_highlight.h"

#include "shared/styles/theme.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

BlinkingHighlight::BlinkingHighlight(QWidget *child, QWidget *parent)
    : QWidget(parent), m_effect(new QGraphicsOpacityEffect(this)),
      m_animation(new QSequentialAnimationGroup(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_effect->setOpacity(kMinOpacity);
    setGraphicsEffect(m_effect);
    for (auto [from, to] : {std::pair{kMinOpacity, 1.0}, std::pair{1.0, kMinOpacity}}) {
        auto *step = new QPropertyAnimation(m_effect, "opacity", m_animation);
        step->setStartValue(from);
        step->setEndValue(to);
        step->setDuration(kHalfPeriodMs);
        step->setEasingCurve(QEasingCurve::InOutCubic);
        m_animation->addAnimation(step);
    }
    m_animation->setLoopCount(-1);
}

qreal BlinkingHighlight::opacity() const
{
    return m_effect->opacity();
}

bool BlinkingHighlight::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void BlinkingHighlight::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Theme::animationsEnabled() && m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
    else if (!Theme::animationsEnabled())
        m_effect->setOpacity(1.0);
}

void BlinkingHighlight::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}
