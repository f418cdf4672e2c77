/*
 * Makes the wide layout's tips panel at a fixed `kWidth`: a centred title, then the help text in a
 * vertical scroll area that takes the remaining height and can be scrolled by keyboard.
 * `paintEvent` draws only a 1 px line in the theme's outline colour down the left edge.
 */
#include "history_tips_panel.h"

#include "core/history/history_help_text.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

HistoryTipsPanel::HistoryTipsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyTipsPanel"));
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    auto *title = new QLabel(I18n::t(QStringLiteral("tips")), this);
    title->setAlignment(Qt::AlignHCenter);
    OrvixStyle::apply(title, OrvixStyle::h2(), SurfaceColors::text());
    layout->addWidget(title);
    auto *scroll = new VerticalScrollArea(helpContent());
    scroll->scrollableByKeyboard(I18n::t(QStringLiteral("tips")));
    layout->addWidget(scroll, 1);
}

// Each call makes a new parentless label, so whoever adds it to a layout or scroll area becomes
// its parent.
QWidget *HistoryTipsPanel::helpContent()
{
    auto *label = new PassageLabel(historyHelpText());
    label->setObjectName(QStringLiteral("historyHelpContent"));
    return label;
}

void HistoryTipsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the column at x = 0 is filled; the rest of the panel is left unpainted.
    p.fillRect(QRect(0, 0, 1, height()), Theme::current().outlineVariant);
}
