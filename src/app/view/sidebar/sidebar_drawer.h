#pragma once

#include "shared/widgets/window_overlay.h"

class ConnectivityController;
class QPropertyAnimation;
class Sidebar;

// The sidebar of the narrow layout: it slides in from the left over a dimmed window. Choosing an
// entry first closes the drawer, then emits itemSelected; a click on the dimmed part or Escape
// closes it.
class SidebarDrawer : public WindowOverlay
{
    Q_OBJECT
    Q_PROPERTY(qreal openness READ openness WRITE setOpenness)
public:
    SidebarDrawer(const QString &currentRoute, ConnectivityController *connectivity, QWidget *parent);

    Sidebar *sidebar() const { return m_sidebar; }
    bool isOpen() const { return m_open; }
    void setCurrentRoute(const QString &route);
    void open();
    void close();

    qreal openness() const { return m_openness; }
    void setOpenness(qreal value);

signals:
    void itemSelected(const QString &route);

protected:
    void coverChanged() override;

    Sidebar *m_sidebar;
    QPropertyAnimation *m_animation;
    bool m_open = false;
    qreal m_openness = 0;
};
