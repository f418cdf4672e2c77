#pragma once

#include "shared/widgets/focus_ring.h"
#include "sidebar_item.h"

#include <QAbstractButton>

// One clickable row of the sidebar: icon, 12 px gap, label. The selected row is drawn in the
// primary colour at weight 600 on a light tint of it.
class SidebarEntry : public QAbstractButton
{
    Q_OBJECT
public:
    SidebarEntry(const SidebarItem &item, const QString &label, QWidget *parent = nullptr);

    QString route() const { return m_item.route; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SidebarItem m_item;
    bool m_selected = false;
    bool m_hover = false;
    FocusRing m_focusRing;
};
