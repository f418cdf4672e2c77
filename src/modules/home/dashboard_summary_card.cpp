/*
 * Builds one summary figure as an AppCardShell: a header row with the elided title and an
 * accent-coloured icon, over a body holding a large value wrapped in a BlinkingHighlight and a
 * word-wrapped footer. The builder methods run inside the constructor and fill the member pointers
 * that setContent() and the getters read later. The accent is picked once, at construction, from
 * whether the current theme is dark; a later theme change does not repaint the icon.
 */
#include "dashboard_summary_card.h"

#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/blinking_highlight.h"
#include "shared/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 16;

} // namespace

DashboardSummaryCard::DashboardSummaryCard(AppIcon icon, const QString &title, const QColor &lightAccent,
                                           const QColor &darkAccent, QWidget *parent)
    : QWidget(parent)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildHighlight());
    column->addSpacing(4);
    column->addWidget(_buildFooter());

    AppCardShellStyle style = AppCardShellStyle::themed();
    // The themed style is copied and only its padding and spacing are overridden for this card.
    style.padding = 20;
    style.spacing = 8;
    // The header row is built here, after the body, so m_title is set only from this point on.
    auto *shell = new AppCardShell(_buildHeaderRow(icon, title, Theme::isDark() ? darkAccent : lightAccent),
                                   body, style);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QWidget *DashboardSummaryCard::_buildHeaderRow(AppIcon icon, const QString &title, const QColor &accent)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_title = new ElidedLabel(title);
    m_title->setFont(OrvixStyle::text());
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, SurfaceColors::secondaryText());
    m_title->setPalette(palette);
    layout->addWidget(m_title, 1);
    // A picture rather than a glyph, so that screen readers skip it.
    auto *iconLabel = new QLabel;
    // The pixmap is rendered at the device pixel ratio the widget reports at construction.
    iconLabel->setPixmap(AppIcons::pixmap(icon, accent, kIconSize, devicePixelRatioF()));
    iconLabel->setFixedSize(kIconSize, kIconSize);
    layout->addWidget(iconLabel);
    return row;
}

QWidget *DashboardSummaryCard::_buildHighlight()
{
    m_value = new QLabel;
    OrvixStyle::apply(m_value, OrvixStyle::statNumber(), SurfaceColors::text());
    m_highlight = new BlinkingHighlight(m_value);
    // Starts steady; setContent() switches blinking on while work runs.
    m_highlight->setBlinking(false);
    return m_highlight;
}

QWidget *DashboardSummaryCard::_buildFooter()
{
    m_footer = new QLabel;
    OrvixStyle::apply(m_footer, OrvixStyle::subtitle1(), SurfaceColors::secondaryText());
    // Word wrap lets a long footer grow in height instead of widening the card.
    m_footer->setWordWrap(true);
    return m_footer;
}

void DashboardSummaryCard::setContent(const QString &value, const QString &footer, bool blinking)
{
    // Comparing first skips setText when nothing changed. The accessible name is rebuilt only with
    // the value: a title "Avg ping" and value "12 ms" give "Avg ping: 12 ms".
    if (m_value->text() != value) {
        m_value->setText(value);
        m_value->setAccessibleName(m_title->text() + QStringLiteral(": ") + value);
    }
    if (m_footer->text() != footer)
        m_footer->setText(footer);
    // Blinking is passed through on every call, changed or not.
    m_highlight->setBlinking(blinking);
}

// These getters read back what the widgets show, not a separate copy of the inputs.
QString DashboardSummaryCard::title() const
{
    return m_title->text();
}

QString DashboardSummaryCard::value() const
{
    return m_value->text();
}

QString DashboardSummaryCard::footer() const
{
    return m_footer->text();
}

bool DashboardSummaryCard::isBlinking() const
{
    return m_highlight->isBlinking();
}
