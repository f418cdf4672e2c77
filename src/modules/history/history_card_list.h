#pragma once

#include <QListView>

// The narrow layout's list of record cards (painted by HistoryCardDelegate). A card is activated
// by a click, by Enter, Space or Delete on the current card, or by a screen reader through the
// card's press action; the owner decides what activation does.
//
// Screen readers meet each card as a list item named after what the card shows, since a painted
// card has no widgets of its own to name.
class HistoryCardList : public QListView
{
    Q_OBJECT
public:
    explicit HistoryCardList(QWidget *parent = nullptr);

    // The spoken form of a card: its title, then its rows and addresses.
    QString cardText(const QModelIndex &index) const;
    void activate(const QModelIndex &index);

signals:
    void cardActivated(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
