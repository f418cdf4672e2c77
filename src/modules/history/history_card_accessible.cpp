/*
 * Presents a HistoryCardList to screen readers as a list whose children are interfaces for its
 * painted cards. The list interface creates a card interface the first time a row is asked for,
 * registers it in Qt's accessibility cache and keeps its id. Later lookups reuse that card, and
 * cards whose record has gone are deleted as they are met. Each card reads its name, geometry and
 * focus from the list through a persistent index, so it follows its row as rows move. Its press
 * action asks the list to activate it on a later turn of the event loop.
 */
#include "history_card_accessible.h"
#include "history_card_list.h"

#include "core/i18n/i18n.h"

#include <QWindow>

#include <algorithm>

AccessibleHistoryCardList::AccessibleHistoryCardList(HistoryCardList *list)
    : QAccessibleWidget(list, QAccessible::List)
{
}

AccessibleHistoryCardList::~AccessibleHistoryCardList()
{
    // The cards belong to Qt's cache, not to a member, so they are released here by id.
    for (const QAccessible::Id id : m_cards)
        QAccessible::deleteAccessibleInterface(id);
}

HistoryCardList *AccessibleHistoryCardList::list() const
{
    return static_cast<HistoryCardList *>(widget());
}

int AccessibleHistoryCardList::childCount() const
{
    const QAbstractItemModel *model = list()->model();
    // No model means no cards; otherwise there is one child per top-level row.
    return model ? model->rowCount() : 0;
}

QAccessibleInterface *AccessibleHistoryCardList::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    QAccessibleInterface *found = nullptr;
    // One pass both finds the card for the row and prunes stale ids. For example, after row 2 is
    // removed its card's index turns invalid and is erased here, while the card that was at row 3
    // now reports row 2 and is reused for index 2.
    std::erase_if(m_cards, [&found, index](QAccessible::Id id) {
        auto *card = static_cast<AccessibleHistoryCard *>(QAccessible::accessibleInterface(id));
        if (!card || !card->isValid()) {
            QAccessible::deleteAccessibleInterface(id);
            return true;
        }
        if (card->row() == index)
            found = card;
        return false;
    });
    if (found)
        return found;
    // No card exists for this row yet, so one is made on the row's column-0 index and its id is
    // kept, and the next request returns the same object.
    auto *card = new AccessibleHistoryCard(list(), list()->model()->index(index, 0));
    m_cards.push_back(QAccessible::registerAccessibleInterface(card));
    return card;
}

int AccessibleHistoryCardList::indexOfChild(const QAccessibleInterface *child) const
{
    // Only an interface this list handed out may be cast to a card; anything else, or a card whose
    // record is gone, gives -1.
    const bool ours = std::any_of(m_cards.cbegin(), m_cards.cend(), [child](QAccessible::Id id) {
        return QAccessible::accessibleInterface(id) == child;
    });
    return ours && child->isValid() ? static_cast<const AccessibleHistoryCard *>(child)->row() : -1;
}

QAccessibleInterface *AccessibleHistoryCardList::childAt(int x, int y) const
{
    // Hit tests arrive in global coordinates, while indexAt works in viewport coordinates.
    const QPoint inViewport = list()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = list()->indexAt(inViewport);
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *AccessibleHistoryCardList::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    // A card has focus only while the list itself has focus; the current row alone is not enough.
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

AccessibleHistoryCard::AccessibleHistoryCard(HistoryCardList *list, const QModelIndex &index)
    : m_list(list), m_index(index)
{
}

int AccessibleHistoryCard::row() const
{
    return m_index.row();
}

bool AccessibleHistoryCard::isValid() const
{
    // A card is invalid once the list is gone, its row is removed, or setModel has swapped the
    // model it came from.
    return m_list && m_index.isValid() && m_index.model() == m_list->model();
}

QObject *AccessibleHistoryCard::object() const
{
    // No QObject stands behind a painted card; it is reached through its parent list.
    return nullptr;
}

QWindow *AccessibleHistoryCard::window() const
{
    return m_list ? m_list->window()->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleHistoryCard::parent() const
{
    return m_list ? QAccessible::queryAccessibleInterface(m_list.data()) : nullptr;
}

QAccessibleInterface *AccessibleHistoryCard::child(int) const
{
    return nullptr;
}

int AccessibleHistoryCard::childCount() const
{
    return 0;
}

int AccessibleHistoryCard::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QAccessibleInterface *AccessibleHistoryCard::childAt(int, int) const
{
    return nullptr;
}

QAccessibleInterface *AccessibleHistoryCard::focusChild() const
{
    return nullptr;
}

QString AccessibleHistoryCard::text(QAccessible::Text t) const
{
    // Only the name is given, and it is rebuilt on each call so it follows changes to the record.
    if (t != QAccessible::Name || !isValid())
        return {};
    return m_list->cardText(m_index);
}

void AccessibleHistoryCard::setText(QAccessible::Text, const QString &) {}

QRect AccessibleHistoryCard::rect() const
{
    if (!isValid())
        return {};
    // visualRect is in viewport coordinates; the top-left is mapped to the screen and the size is
    // kept.
    const QRect inViewport = m_list->visualRect(m_index);
    return {m_list->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
}

QAccessible::Role AccessibleHistoryCard::role() const
{
    return QAccessible::ListItem;
}

QAccessible::State AccessibleHistoryCard::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.focused = m_list->hasFocus() && m_list->currentIndex() == QModelIndex(m_index);
    state.invisible = !m_list->isVisible();
    // A card scrolled out of the viewport stays in the tree but is marked offscreen.
    state.offscreen = !m_list->viewport()->rect().intersects(m_list->visualRect(m_index));
    return state;
}

void *AccessibleHistoryCard::interface_cast(QAccessible::InterfaceType type)
{
    // The action interface is the only extra interface offered.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList AccessibleHistoryCard::actionNames() const
{
    return {pressAction()};
}

QString AccessibleHistoryCard::localizedActionDescription(const QString &name) const
{
    // Pressing a card asks whether to delete its record.
    if (name == pressAction())
        return I18n::t(QStringLiteral("deleteRecordTitle"));
    return QAccessibleActionInterface::localizedActionDescription(name);
}

void AccessibleHistoryCard::doAction(const QString &name)
{
    // After the reply to the screen reader: what the card opens may wait for the person.
    if (name == pressAction() && isValid())
        QMetaObject::invokeMethod(
            m_list, [list = m_list, index = m_index] { list->activate(index); }, Qt::QueuedConnection);
}

QStringList AccessibleHistoryCard::keyBindingsForAction(const QString &) const
{
    return {};
}

QAccessibleInterface *accessibleHistoryCards(const QString &, QObject *object)
{
    // For any other object this returns nullptr, so Qt falls back to its other factories.
    if (auto *list = qobject_cast<HistoryCardList *>(object))
        return new AccessibleHistoryCardList(list);
    return nullptr;
}
