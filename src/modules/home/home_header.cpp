/*
 * Shows the home screen's figures in one of two forms: the wide DashboardSummaryGrid, or a narrow
 * row of three label-and-value columns for ping, download and upload. setNarrow() swaps which form
 * is visible. sync(), run on each HomeController::changed signal and on every swap, refreshes only
 * the visible form from the controller's state.
 */
#include "home_header.h"

#include "controllers/home_controller.h"
#include "core/dashboard/dashboard_figures.h"
#include "core/i18n/i18n.h"
#include "dashboard_summary_grid.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

HomeHeader::HomeHeader(std::shared_ptr<HomeController> controller, QWidget *parent)
    : QWidget(parent), m_controller(std::move(controller)), m_row(new QWidget),
      m_grid(new DashboardSummaryGrid)
{
    setObjectName(QStringLiteral("homeHeader"));
    // Vertical margins of 8 px, and stretches between the figures push ping and upload to the two
    // ends.
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(figure(QStringLiteral("ping"), m_ping));
    row->addStretch(1);
    row->addWidget(figure(QStringLiteral("download"), m_download));
    row->addStretch(1);
    row->addWidget(figure(QStringLiteral("upload"), m_upload));
    // One of the two shows; the header is as tall as that one.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    layout->addWidget(m_row);
    // Only the grid is visible at first.
    m_row->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(m_controller.get(), &HomeController::changed, this, &HomeHeader::sync);
    // Run once so the figures are filled before the first change signal.
    sync();
}

// value is a reference to a member pointer, so the new label is stored straight into m_ping,
// m_download or m_upload.
QWidget *HomeHeader::figure(const QString &labelKey, QLabel *&value)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *label = new QLabel(I18n::t(labelKey));
    OrvixStyle::apply(label, OrvixStyle::subtitle1(), SurfaceColors::secondaryText());
    label->setAlignment(Qt::AlignCenter);
    value = new QLabel;
    OrvixStyle::apply(value, OrvixStyle::h3(), SurfaceColors::text());
    value->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    column->addWidget(value);
    return box;
}

void HomeHeader::setNarrow(bool narrow)
{
    // An unchanged setting returns early, skipping the refresh and the geometry update.
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    m_grid->setVisible(!narrow);
    m_row->setVisible(narrow);
    // The form just shown was skipped while hidden, so sync() brings it up to date;
    // updateGeometry() then lets the parent re-read the header's height.
    sync();
    updateGeometry();
}

void HomeHeader::sync()
{
    const std::optional<SpeedStatus> &status = m_controller->speedStatus();
    // Only the layout on screen is kept up to date; the other catches up when it is shown.
    if (m_narrow) {
        const DashboardFigures::HeaderFigures figures = DashboardFigures::headerFigures(status);
        // Each pair is copied, but label is a pointer, so setText() reaches the real widget.
        for (auto [label, text] : {std::pair{m_ping, figures.ping}, std::pair{m_download, figures.download},
                                   std::pair{m_upload, figures.upload}}) {
            if (label->text() != text) {
                label->setText(text);
                // The accessible name follows the text and, like it, changes only when the text
                // differs.
                label->setAccessibleName(label->text());
            }
        }
        return;
    }
    // Without a speed status the grid gets SpeedStatus::idle(), while
    // NetworkPoint::fromSpeedStatus() receives the empty optional itself.
    m_grid->setData(static_cast<int>(m_controller->devices().size()), NetworkPoint::fromSpeedStatus(status),
                    m_controller->isScanning(), status.value_or(SpeedStatus::idle()));
}

QStringList HomeHeader::narrowFigures() const
{
    // The narrow texts, in the order ping, download, upload.
    return {m_ping->text(), m_download->text(), m_upload->text()};
}
