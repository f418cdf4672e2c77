/*
 * Wraps a child in a margin-free layout and fades the child's text with a looping animation. Each
 * animation value goes to applyOpacity, which rewrites the child's WindowText and Text colours as
 * the base colour with its alpha scaled. startOrStop runs the loop only while blinking is on, the
 * widget is visible and animations are enabled. It is called on show and on each setBlinking
 * change, and hideEvent stops the loop.
 */
#include "blinking_highlight.h"

#include "shared/styles/theme.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

BlinkingHighlight::BlinkingHighlight(QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_animation(new QVariantAnimation(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // Taken before any change, so scaling starts from the child's own colour; a translucent base
    // keeps its own alpha as the ceiling.
    m_baseColor = child->palette().color(QPalette::WindowText);
    // One loop is a full pulse: up to full opacity and back down.
    m_animation->setDuration(2 * kHalfPeriodMs);
    m_animation->setStartValue(kMinOpacity);
    m_animation->setKeyValueAt(0.5, 1.0);
    m_animation->setEndValue(kMinOpacity);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // A loop count of -1 repeats until stop() is called.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyOpacity(value.toReal()); });
}

bool BlinkingHighlight::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void BlinkingHighlight::setBlinking(bool blinking)
{
    if (m_blinking == blinking)
        return;
    m_blinking = blinking;
    startOrStop();
}

void BlinkingHighlight::startOrStop()
{
    const bool run = m_blinking && isVisible() && Theme::animationsEnabled();
    // A running animation is not restarted, so the pulse does not jump back to its start value.
    if (run && !isAnimating()) {
        m_animation->start();
    } else if (!run) {
        m_animation->stop();
        // Once stopped, the text returns to the base colour's full opacity.
        applyOpacity(1.0);
    }
}

void BlinkingHighlight::applyOpacity(qreal opacity)
{
    m_opacity = opacity;
    QColor color = m_baseColor;
    color.setAlphaF(static_cast<float>(m_baseColor.alphaF() * opacity));
    QPalette palette = m_child->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    m_child->setPalette(palette);
}

void BlinkingHighlight::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    startOrStop();
}

void BlinkingHighlight::hideEvent(QHideEvent *event)
{
    // Stops without resetting the opacity; showEvent starts the loop again from kMinOpacity.
    m_animation->stop();
    QWidget::hideEvent(event);
}

void BlinkingHighlight::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new theme brings a new text colour; keep it, with the current opacity.
    if (event->type() == QEvent::PaletteChange && !m_child->testAttribute(Qt::WA_SetPalette))
        m_baseColor = m_child->palette().color(QPalette::WindowText);
}
