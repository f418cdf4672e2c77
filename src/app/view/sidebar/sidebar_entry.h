#pragma once

#include "shared/widgets/button_base.h"
#include "sidebar_item.h"

// One clickable row of the sidebar: icon, 12 px gap, label. The selected row is drawn in the
// primary colour at weight 600 on a light tint of it.
class SidebarEntry : public ButtonBase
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
    void paintEvent(QPaintEvent *event) override;

private:
    SidebarItem m_item;
    bool m_selected = false;
};
