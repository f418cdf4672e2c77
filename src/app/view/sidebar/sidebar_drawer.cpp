/*
 * Slides a Sidebar in and out over the window through the openness property, from 0 (off screen,
 * no dim) to 1 (in place, full dim). open and close set m_open at once, then drive the animation,
 * or jump straight to the end when animations are off. The widget hides only after a closing slide
 * finishes.
 */
#include "sidebar_drawer.h"

#include "shared/styles/theme.h"
#include "sidebar.h"
#include "sidebar_entry.h"

#include <QPropertyAnimation>

SidebarDrawer::SidebarDrawer(const QString &currentRoute, ConnectivityController *connectivity,
                             QWidget *parent)
    : WindowOverlay(parent), m_sidebar(new Sidebar(currentRoute, connectivity, this)),
      m_animation(new QPropertyAnimation(this, "openness", this))
{
    setObjectName(QStringLiteral("sidebarDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        // An opening animation also emits finished, so the state decides whether to hide.
        if (!m_open)
            hide();
    });
    connect(m_sidebar, &Sidebar::itemSelected, this, [this](const QString &route) {
        close();
        emit itemSelected(route);
    });
    setContent(m_sidebar);
    setDismissible(true);
    connect(this, &WindowOverlay::dismissRequested, this, &SidebarDrawer::close);
    hide();
}

void SidebarDrawer::setCurrentRoute(const QString &route)
{
    m_sidebar->setCurrentRoute(route);
}

void SidebarDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    cover();
    show();
    raise();
    // Restarting from the current openness lets a reversal mid-slide continue from where the
    // sidebar is.
    if (Theme::animationsEnabled()) {
        m_animation->stop();
        m_animation->setStartValue(m_openness);
        m_animation->setEndValue(1.0);
        m_animation->start();
    } else {
        setOpenness(1.0);
    }
    if (auto *entry = m_sidebar->entry(m_sidebar->currentRoute()))
        entry->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void SidebarDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    // A drawer that is not visible has nothing to animate, so it jumps to closed.
    if (Theme::animationsEnabled() && isVisible()) {
        m_animation->stop();
        m_animation->setStartValue(m_openness);
        m_animation->setEndValue(0.0);
        m_animation->start();
    } else {
        setOpenness(0.0);
        hide();
    }
}

void SidebarDrawer::setOpenness(qreal value)
{
    m_openness = value;
    // Openness 0.5 puts the sidebar at x -144, half of its 288 px width off screen.
    m_sidebar->move(int(-Sidebar::kWidth * (1.0 - value)), 0);
    // The dim's alpha runs from 0 closed to 138 fully open.
    setDim(QColor(0, 0, 0, int(138 * value)));
}

void SidebarDrawer::coverChanged()
{
    // The sidebar's height follows the covered area; re-applying openness restores its position
    // after the resize.
    m_sidebar->setFixedHeight(height());
    setOpenness(m_openness);
}
