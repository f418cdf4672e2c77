/*
 * Flows items into rows. place() both measures and positions: heightForWidth calls it without
 * applying, and setGeometry calls it with applying. The two paths therefore agree on where rows
 * break. The minimum size is the widest and the tallest item minimum plus the margins.
 */
#include "wrap_layout.h"

#include <QWidget>

WrapLayout::WrapLayout(QWidget *parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // takeAt returns nullptr once the list is empty, which ends the loop; the layout deletes each
    // item it owns.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int WrapLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *WrapLayout::itemAt(int index) const
{
    // value() gives nullptr for an out-of-range index, which QLayout treats as the end of the
    // items.
    return m_items.value(index);
}

QLayoutItem *WrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int WrapLayout::spacing() const
{
    return m_spacing;
}

void WrapLayout::setSpacing(int spacing)
{
    m_spacing = spacing;
    invalidate();
}

int WrapLayout::heightForWidth(int width) const
{
    return place(QRect(0, 0, width, 0), false);
}

QSize WrapLayout::sizeHint() const
{
    return minimumSize();
}

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    place(rect, true);
}

int WrapLayout::place(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        // A row breaks only when it already holds an item, so an item wider than the area sits
        // alone on its own row. Example: area 300 wide, spacing 12, items 140 wide give x = 0 and
        // 152, since 152 + 140 ≤ 300. The third item would reach 444, so it starts a new row.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + m_spacing;
            rowHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + m_spacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    // The height is measured from the rect's top, so the top margin counts through area.y() and
    // the bottom margin is added. With no visible items, the result is just the two margins.
    return y + rowHeight - rect.y() + contentsMargins().bottom();
}
