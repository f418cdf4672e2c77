#include "history_card_list.h"
#include "history_card.h"
#include "history_card_accessible.h"

#include <QAccessible>
#include <QKeyEvent>

HistoryCardList::HistoryCardList(QWidget *parent) : QListView(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleHistoryCards);
        return true;
    }();
    Q_UNUSED(accessible);
    connect(this, &QListView::clicked, this, &HistoryCardList::activate);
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
    if (index.isValid() && index.model() == model())
        emit cardActivated(index);
}

void HistoryCardList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const QModelIndex current = currentIndex();
    if (current.isValid() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Delete)) {
        activate(current);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
