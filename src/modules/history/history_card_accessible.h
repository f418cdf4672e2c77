#pragma once

#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPersistentModelIndex>
#include <QPointer>

#include <vector>

class HistoryCardList;

// What screen readers see of a HistoryCardList: a list whose items are its cards.
class AccessibleHistoryCardList : public QAccessibleWidget
{
public:
    explicit AccessibleHistoryCardList(HistoryCardList *list);
    ~AccessibleHistoryCardList() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    HistoryCardList *list() const;

    // The cards handed out so far; they live in Qt's accessibility cache, and the ones whose
    // record has gone are dropped when next looked through.
    mutable std::vector<QAccessible::Id> m_cards;
};

// One card: a list item named after what it shows, whose press action activates it.
class AccessibleHistoryCard : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleHistoryCard(HistoryCardList *list, const QModelIndex &index);

    int row() const;

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString &name) const override;
    void doAction(const QString &name) override;
    QStringList keyBindingsForAction(const QString &name) const override;

private:
    QPointer<HistoryCardList> m_list;
    QPersistentModelIndex m_index;
};

// The accessibility factory that gives a HistoryCardList its interface.
QAccessibleInterface *accessibleHistoryCards(const QString &className, QObject *object);
