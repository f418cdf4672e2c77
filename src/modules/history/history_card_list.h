#pragma once

#include <QListView>

// The narrow layout's list of record cards (painted by HistoryCardDelegate). A card is activated
// by a click, by Enter, Space or Delete on the current card, or by a screen reader through the
// card's press action; the owner decides what activation does.
//
// Screen readers meet each card as a list item named after what the card shows, since a painted
// card has no widgets of its own to name.
//
// The cards are laid out in batches, and a batched layout starts again from the top whenever rows
// come or go, shrinking the scroll range for a moment: the list keeps its scroll position through
// that, so a page arriving or a deleted card never moves the cards the person is looking at. Where
// the person scrolls meanwhile wins.
class HistoryCardList : public QListView
{
    Q_OBJECT
public:
    explicit HistoryCardList(QWidget *parent = nullptr);

    // The spoken form of a card: its title, then its rows and addresses.
    QString cardText(const QModelIndex &index) const;
    void activate(const QModelIndex &index);
    void setModel(QAbstractItemModel *model) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

signals:
    void cardActivated(const QModelIndex &index);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void updateGeometries() override;

private:
    void keepScrollPosition();

    // The scroll position to return to once the layout under way has reached it; -1 for none.
    int m_keptScroll = -1;
};
