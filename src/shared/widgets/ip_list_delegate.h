#pragma once

#include <QStyledItemDelegate>

// Draws a cell of addresses joined by "," as ResponsiveIpList chips (nothing for an empty cell),
// with the folded addresses as the "+N" chip's tooltip.
class IpListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    static constexpr int kCellPadding = 8;
};
