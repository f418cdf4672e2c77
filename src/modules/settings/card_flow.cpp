/*
 * Places the cards by hand, recomputing every geometry on each resize and each setCards. The
 * column count and box width come from SettingsLayout for the current width. Every card is widened
 * by the shadow margins measured on the first card, so all cards are taken to share them.
 */
#include "card_flow.h"

#include "core/layout/column_layout.h"
#include "shared/widgets/app_card_shell.h"

namespace {

constexpr int kSide = SettingsLayout::kPadding / 2;
constexpr int kTop = 16;

// The room a card keeps around its box for the shadow.
QMargins shadowOf(const AppCardShell *card)
{
    const QRect box = card->cardRect();
    // Example: a 320-wide card whose box starts at x 10 and ends at right() 309 has margins 10 and
    // 320 - 309 - 1 = 10.
    return {box.left(), box.top(), card->width() - box.right() - 1, card->height() - box.bottom() - 1};
}

int heightFor(AppCardShell *card, int width)
{
    const int h = card->heightForWidth(width);
    // heightForWidth returns a negative value when the card's height does not depend on its width;
    // the size hint is used then.
    return h >= 0 ? h : card->sizeHint().height();
}

} // namespace

CardFlow::CardFlow(QWidget *parent) : QWidget(parent) {}

void CardFlow::setCards(const QList<AppCardShell *> &cards)
{
    m_cards = cards;
    for (AppCardShell *card : cards)
        card->setParent(this);
    relayout();
}

void CardFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void CardFlow::relayout()
{
    // Updated even with no cards, so columns() always matches the current width.
    m_columns = SettingsLayout::columns(width());
    if (m_cards.isEmpty())
        return;
    const int boxWidth = SettingsLayout::cardWidth(width());
    const QMargins shadow = shadowOf(m_cards.first());
    const int outerWidth = boxWidth + shadow.left() + shadow.right();
    int y = kTop;
    for (int first = 0; first < m_cards.size(); first += m_columns) {
        const int last = std::min<int>(first + m_columns, m_cards.size());
        int rowHeight = 0;
        for (int i = first; i < last; ++i)
            rowHeight =
                std::max(rowHeight, heightFor(m_cards[i], outerWidth) - shadow.top() - shadow.bottom());
        for (int i = first; i < last; ++i) {
            // Example: with two columns, boxWidth 300 and kGap 8, the second card's box starts at
            // kSide + 308.
            const int x = kSide + (i - first) * (boxWidth + SettingsLayout::kGap);
            m_cards[i]->setGeometry(x - shadow.left(), y - shadow.top(), outerWidth,
                                    rowHeight + shadow.top() + shadow.bottom());
        }
        y += rowHeight + SettingsLayout::kGap;
    }
    // The loop leaves one gap too many after the last row. Example: one row 100 tall gives y = 16
    // + 100 + 8 = 124, and a minimum height of 124 - 8 + 16 = 132.
    setMinimumHeight(y - SettingsLayout::kGap + kTop);
}
