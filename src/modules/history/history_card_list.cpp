/*
 * Turns clicks, keys and screen-reader presses into cardActivated, and holds the scroll position
 * while rows come and go. setModel hooks the model's about-to-insert and about-to-remove signals
 * to keepScrollPosition, which records the scroll value once. updateGeometries then pushes the bar
 * back to that value after each layout pass, until the value holds or the last row is laid out.
 * Scrolling by the person, or a scrollTo, clears the kept value.
 */
#include "history_card_list.h"
#include "history_card.h"
#include "history_card_accessible.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QScrollBar>

HistoryCardList::HistoryCardList(QWidget *parent) : QListView(parent)
{
    // A function-local static runs its initializer once, so the factory is installed once per
    // process, by the first list built.
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleHistoryCards);
        return true;
    }();
    Q_UNUSED(accessible);
    connect(this, &QListView::clicked, this, &HistoryCardList::activate);
    // actionTriggered comes from the person's own scrolling and not from setValue, so the restore
    // in updateGeometries never cancels itself.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_keptScroll = -1; });
}

QString HistoryCardList::cardText(const QModelIndex &index) const
{
    const auto *delegate = qobject_cast<const HistoryCardDelegate *>(itemDelegate());
    if (!delegate || !index.isValid())
        return {};
    return HistoryCard::spokenText(delegate->contentOf(index));
}

void HistoryCardList::activate(const QModelIndex &index)
{
    // An index from a model the list no longer shows is dropped, such as a queued screen-reader
    // press that lands after setModel.
    if (index.isValid() && index.model() == model())
        emit cardActivated(index);
}

void HistoryCardList::setModel(QAbstractItemModel *model)
{
    // The old model's row changes must no longer touch the scroll position.
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    m_keptScroll = -1;
    QListView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &HistoryCardList::keepScrollPosition);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &HistoryCardList::keepScrollPosition);
}

void HistoryCardList::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    m_keptScroll = -1;
    QListView::scrollTo(index, hint);
}

void HistoryCardList::keepScrollPosition()
{
    // A second change before the layout has caught up keeps the position of the first.
    if (m_keptScroll < 0)
        m_keptScroll = verticalScrollBar()->value();
}

void HistoryCardList::updateGeometries()
{
    QListView::updateGeometries();
    if (m_keptScroll < 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    // setValue clamps to the current range. For example, with 900 kept and a range of 0..600 the
    // bar goes to 600 and 900 stays kept, so a later pass with a wider range can reach it.
    bar->setValue(m_keptScroll);
    // Done once the position is back, or once every card is laid out (the list is shorter now).
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // A valid rect for the last row is taken to mean the layout has reached the end.
    const bool laidOut = rows == 0 || rectForIndex(model()->index(rows - 1, 0, rootIndex())).isValid();
    if (bar->value() == m_keptScroll || laidOut)
        m_keptScroll = -1;
}

void HistoryCardList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QModelIndex current = currentIndex();
    // These keys activate the current card and are not passed on to QListView.
    if (current.isValid() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Delete)) {
        activate(current);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
