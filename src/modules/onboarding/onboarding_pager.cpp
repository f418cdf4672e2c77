/*
 * Lays out pages side by side, each the pager's full size, offset by the fractional position times
 * the width. setCurrentIndex and the end of a drag both go through animateTo, which either
 * animates the position property or sets it directly. A drag moves the position with the mouse; on
 * release, a threshold picks the page to settle on.
 */
#include "onboarding_pager.h"

#include "shared/styles/theme.h"

#include <QMouseEvent>
#include <QPropertyAnimation>
#include <cmath>

OnboardingPager::OnboardingPager(QWidget *parent)
    : QWidget(parent), m_animation(new QPropertyAnimation(this, "position", this))
{
    m_animation->setDuration(kSlideMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
}

void OnboardingPager::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages << page;
    place();
}

void OnboardingPager::setCurrentIndex(int index)
{
    index = std::clamp(index, 0, count() - 1);
    animateTo(index);
}

void OnboardingPager::animateTo(int index)
{
    // m_current changes at once, so currentChanged fires when a slide starts, not when it ends.
    const bool changed = index != m_current;
    m_current = index;
    m_animation->stop();
    // When the pager is hidden or animations are off, the position jumps and the pages are placed
    // at once.
    if (Theme::animationsEnabled() && isVisible()) {
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(qreal(index));
        m_animation->start();
    } else {
        setPosition(index);
    }
    if (changed)
        emit currentChanged(index);
}

void OnboardingPager::setPosition(qreal position)
{
    m_position = position;
    place();
    emit positionChanged(position);
}

void OnboardingPager::place()
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setGeometry(int(std::round((i - m_position) * width())), 0, width(), height());
}

void OnboardingPager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void OnboardingPager::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Stopping the animation lets a drag take over a slide that is still moving.
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    m_dragStartPosition = m_position;
}

void OnboardingPager::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || width() <= 0)
        return;
    // Dragging left raises the position: a 100-pixel drag on a 400-pixel pager adds 0.25.
    const qreal moved = (m_dragStartX - event->position().x()) / width();
    setPosition(std::clamp(m_dragStartPosition + moved, 0.0, qreal(count() - 1)));
}

void OnboardingPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    // A swipe of a fifth of the width turns the page.
    const qreal moved = m_position - m_dragStartPosition;
    // The start position is rounded because a drag can begin mid-slide. Starting at 1, a move of
    // 0.3 targets page 2 and a move of 0.1 stays on page 1.
    int target = int(std::round(m_dragStartPosition));
    if (moved > 0.2)
        target += 1;
    else if (moved < -0.2)
        target -= 1;
    animateTo(std::clamp(target, 0, count() - 1));
}
