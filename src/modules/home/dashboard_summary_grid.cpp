/*
 * Lays out four DashboardSummaryCard widgets by hand rather than with a Qt layout. place() works
 * out rows from SummaryLayout's column count and card width, and either only measures or also
 * moves the cards. heightForWidth(), sizeHint() and minimumSizeHint() measure through it, while
 * resizeEvent() applies it and pins the widget's height to the result. setData() maps the figures
 * onto the cards by fixed index: devices, ping, download, upload.
 */
#include "dashboard_summary_grid.h"

#include "core/dashboard/dashboard_figures.h"
#include "core/i18n/i18n.h"
#include "core/layout/column_layout.h"
#include "dashboard_summary_card.h"
#include "shared/styles/semantic_colors.h"

#include <algorithm>

DashboardSummaryGrid::DashboardSummaryGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardSummaryGrid"));
    // Each card gets a light-theme and a dark-theme accent: devices and ping are blue in light and
    // violet in dark, download blue in both, upload orange in both.
    const QColor blue(SemanticColors::upload);
    const QColor violet(SemanticColors::download);
    const QColor orange(SemanticColors::ping);
    m_cards = {
        new DashboardSummaryCard(AppIcon::Devices, I18n::t(QStringLiteral("connectedDevices")), blue, violet,
                                 this),
        new DashboardSummaryCard(AppIcon::NetworkCheck, I18n::t(QStringLiteral("avgPing")), blue, violet,
                                 this),
        new DashboardSummaryCard(AppIcon::FileDownload, I18n::t(QStringLiteral("avgDownload")), blue, blue,
                                 this),
        new DashboardSummaryCard(AppIcon::FileUpload, I18n::t(QStringLiteral("avgUpload")), orange, orange,
                                 this),
    };
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Fills the cards at once with a zero count and the idle speed status, so none shows empty
    // before the first update.
    setData(0, {}, false, SpeedStatus::idle());
}

void DashboardSummaryGrid::setData(int deviceCount, const NetworkPoint &latest, bool scanning,
                                   const SpeedStatus &status)
{
    using namespace DashboardFigures;
    // Ping, download and upload share metrics.running and blink together; the devices card blinks
    // with scanning instead.
    const SpeedMetrics metrics = resolveSpeedMetrics(latest, status);
    m_cards[0]->setContent(QString::number(deviceCount), devicesFooterText(deviceCount, scanning), scanning);
    m_cards[1]->setContent(
        metrics.ping,
        speedFooterText(I18n::t(QStringLiteral("serverLatency")), status, QStringLiteral("ping")),
        metrics.running);
    m_cards[2]->setContent(
        metrics.download,
        speedFooterText(I18n::t(QStringLiteral("dataReception")), status, QStringLiteral("download")),
        metrics.running);
    m_cards[3]->setContent(
        metrics.upload,
        speedFooterText(I18n::t(QStringLiteral("dataSending")), status, QStringLiteral("upload")),
        metrics.running);
}

int DashboardSummaryGrid::columns() const
{
    return SummaryLayout::columns(width());
}

int DashboardSummaryGrid::place(int width, bool apply) const
{
    const int columns = SummaryLayout::columns(width);
    const int cardWidth = SummaryLayout::cardWidth(width);
    int y = 0;
    // Worked example: four cards at two columns give rows of cards 0–1 and 2–3; at three columns
    // the second row holds only card 3, because last is clamped to the card count.
    for (int first = 0; first < m_cards.size(); first += columns) {
        int rowHeight = 0;
        const int last = std::min<int>(first + columns, m_cards.size());
        // A row is as tall as its tallest card; a card whose heightForWidth() is not positive is
        // measured by its size hint's height instead.
        for (int i = first; i < last; ++i)
            rowHeight = std::max(rowHeight, m_cards[i]->heightForWidth(cardWidth) > 0
                                                ? m_cards[i]->heightForWidth(cardWidth)
                                                : m_cards[i]->sizeHint().height());
        for (int i = first; i < last; ++i) {
            if (apply)
                m_cards[i]->setGeometry((i - first) * (cardWidth + SummaryLayout::kSpacing), y, cardWidth,
                                        rowHeight);
        }
        y += rowHeight + SummaryLayout::kSpacing;
    }
    // The loop adds a gap after every row, so the last one is taken back; with no cards y stays 0
    // and max keeps the result at 0.
    return std::max(0, y - SummaryLayout::kSpacing);
}

int DashboardSummaryGrid::heightForWidth(int width) const
{
    return place(width, false);
}

QSize DashboardSummaryGrid::sizeHint() const
{
    // Before the widget has been given a width, the hint is computed as if it were 768 px wide.
    const int width = std::max(this->width(), 768);
    return {width, place(width, false)};
}

QSize DashboardSummaryGrid::minimumSizeHint() const
{
    // The width is taken as at least 1, so the measurement never runs at zero width; a minimum
    // width of 0 lets the grid shrink freely.
    return {0, place(std::max(width(), 1), false)};
}

void DashboardSummaryGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Moves the cards for the new width; only if the total height differs is the widget fixed at
    // it, so a later pass at the same width leaves the height alone.
    const int height = place(width(), true);
    if (height != this->height())
        setFixedHeight(height);
}
