/*
 * Draws a cell of addresses as chips from ResponsiveIpList over the view's normal item background.
 * It answers tooltip requests only over the "+N" overflow chip. paint and helpEvent derive the
 * chip rectangle the same way, so the hit area matches what was drawn.
 */
#include "ip_list_delegate.h"

#include "core/history/history_records.h"
#include "responsive_ip_list.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// The cell's full height, less kCellPadding (8 px) on the left and on the right.
QRect chipArea(const QStyleOptionViewItem &option)
{
    return option.rect.adjusted(IpListDelegate::kCellPadding, 0, -IpListDelegate::kCellPadding, 0);
}

} // namespace

void IpListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    // The row's own background and selection, without the text.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Clearing the text keeps the style from drawing the raw cell text underneath the chips.
    background.text.clear();
    const QWidget *widget = option.widget;
    // Falls back to the application style when the option carries no widget.
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const QStringList addresses = HistoryRecords::addresses(index.data());
    if (!addresses.isEmpty())
        ResponsiveIpList::paint(*painter, addresses, chipArea(option));
}

bool IpListDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip) {
        const auto layout =
            ResponsiveIpList::layout(HistoryRecords::addresses(index.data()), chipArea(option));
        // A null overflow rectangle means every address fits, so no chip tooltip applies.
        if (!layout.overflow.isNull() && layout.overflow.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), ResponsiveIpList::overflowTooltip(layout),
                               view->viewport(), layout.overflow);
            return true;
        }
        // Away from the overflow chip, any visible tooltip is hidden and the event still counts as
        // handled, so the base delegate's tooltip handling never runs for tooltip events.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
