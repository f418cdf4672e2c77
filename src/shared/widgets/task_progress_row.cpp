#include "task_progress_row.h"

#include "core/i18n/i18n.h"
#include "orvix_button.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Lays out a text label above a thin progress bar, with an optional red Cancel button beside them.
// The task's name is stored only as the bar's accessible name, and as the button's description
// when there is a button. setProgress updates the text and either fills the bar in kSteps steps or
// switches it to a busy state.
TaskProgressRow::TaskProgressRow(const QString &name, bool cancellable, QWidget *parent)
    : QWidget(parent), m_label(new QLabel(this)), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("taskProgress"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_label->setObjectName(QStringLiteral("taskProgressText"));
    OrvixStyle::apply(m_label, OrvixStyle::subtitle1(), SurfaceColors::text());
    column->addWidget(m_label);
    m_bar->setObjectName(QStringLiteral("taskProgressBar"));
    // Using 1000 steps gives the bar a resolution of 0.1 %.
    m_bar->setRange(0, kSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setAccessibleName(name);
    const ColorScheme &scheme = Theme::current();
    m_bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 3px; }"
                       "QProgressBar::chunk { background: %2; border-radius: 3px; }")
            .arg(scheme.outlineVariant.isValid() ? scheme.outlineVariant.name() : scheme.surface.name(),
                 QColor(SemanticColors::upload).name()));
    column->addWidget(m_bar);
    row->addLayout(column, 1);
    if (cancellable) {
        m_cancel =
            new OrvixButton(I18n::t(QStringLiteral("cancel")), 110, QColor(SemanticColors::error), this);
        m_cancel->setAccessibleDescription(name);
        row->addWidget(m_cancel, 0, Qt::AlignVCenter);
        // A click is only forwarded as cancelRequested. Stopping the work is left to whoever
        // listens.
        connect(m_cancel, &OrvixButton::clicked, this, &TaskProgressRow::cancelRequested);
    }
}

void TaskProgressRow::setName(const QString &name)
{
    m_bar->setAccessibleName(name);
    if (m_cancel)
        m_cancel->setAccessibleDescription(name);
}

QString TaskProgressRow::name() const
{
    // No separate field holds the name; the bar's accessible name is its only store.
    return m_bar->accessibleName();
}

void TaskProgressRow::setProgress(double fraction, const QString &text)
{
    m_label->setText(text);
    // The negated test catches NaN as well as negative values, so both show the busy bar.
    if (!(fraction >= 0)) {
        // A range of 0 to 0 makes QProgressBar show its busy animation.
        m_bar->setRange(0, 0);
        return;
    }
    // The range is restored each time, because an earlier busy call set it to 0..0.
    m_bar->setRange(0, kSteps);
    // For example, 0.4567 becomes lround(456.7) = 457, while 1.2 is clamped to 1.0 and becomes
    // 1000.
    m_bar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps)));
}
