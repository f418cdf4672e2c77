#pragma once

#include <QList>
#include <QWidget>

class AppCardShell;

// Lays the settings cards out in one column below 800 px and two from 800 px, left to right and
// row by row, 24 px from the sides, 16 px from the top and bottom and 8 px apart. Widths are those
// of the cards' visible boxes (their shadows lie outside them); the cards of a row are as tall as
// its tallest. The flow is as tall as its rows, so a scroll area around it scrolls them.
class CardFlow : public QWidget
{
    Q_OBJECT
public:
    explicit CardFlow(QWidget *parent = nullptr);

    void setCards(const QList<AppCardShell *> &cards);
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QList<AppCardShell *> m_cards;
    int m_columns = 0;
};
