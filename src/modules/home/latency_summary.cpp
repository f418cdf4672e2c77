/*
 * Shows a latency report as four label and value rows above the grade, which has a small title and
 * a large letter with a sentence beside it. setReport takes the rows, the letter and the sentence
 * from LatencyPanelRules and remembers the grade. applyColors colours the labels and the letter
 * from the current surface colours. It runs again on every palette change, so a theme switch
 * recolours the panel without a new report.
 */
#include "latency_summary.h"

#include "core/dashboard/latency_panel_rules.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kRows = 4;

// Good grades in the success colour, the poor ones in the error colour, the middle in plain text.
QColor gradeColor(const std::optional<LatencyGrade> &grade)
{
    // With no grade yet, the letter shows in secondary text.
    if (!grade)
        return SurfaceColors::secondaryText();
    switch (*grade) {
    case LatencyGrade::APlus:
    case LatencyGrade::A:
    case LatencyGrade::B:
        return QColor(SemanticColors::success);
    case LatencyGrade::C:
        return SurfaceColors::text();
    case LatencyGrade::D:
    // D and F break out of the switch to the error colour, as does any value the switch does not
    // name.
    case LatencyGrade::F:
        break;
    }
    return QColor(SemanticColors::error);
}

} // namespace

LatencySummary::LatencySummary(QWidget *parent)
    : QWidget(parent), m_gradeTitle(new QLabel), m_grade(new QLabel), m_sentence(new QLabel)
{
    setObjectName(QStringLiteral("latencySummary"));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // Only the value column stretches, so values sit against the right edge and wrap there while
    // the labels keep their width.
    grid->setColumnStretch(1, 1);
    for (int row = 0; row < kRows; ++row) {
        auto *label = new QLabel;
        auto *value = new QLabel;
        OrvixStyle::apply(label, OrvixStyle::text());
        OrvixStyle::apply(value, OrvixStyle::font(14, 600));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setBuddy(value);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        // The two lists stay index-matched: m_labels[i] and m_values[i] belong to row i.
        m_labels << label;
        m_values << value;
    }

    // The grade: its title, the letter large, and the sentence beside it.
    m_gradeTitle->setText(I18n::t(QStringLiteral("latencyGrade")));
    OrvixStyle::apply(m_gradeTitle, OrvixStyle::text());
    OrvixStyle::apply(m_grade, OrvixStyle::font(32, 700));
    m_grade->setObjectName(QStringLiteral("latencyGrade"));
    m_grade->setMinimumWidth(56);
    m_grade->setAlignment(Qt::AlignCenter);
    OrvixStyle::apply(m_sentence, OrvixStyle::text());
    m_sentence->setWordWrap(true);
    m_sentence->setObjectName(QStringLiteral("latencyGradeSentence"));
    auto *gradeRow = new QHBoxLayout;
    gradeRow->setSpacing(12);
    gradeRow->addWidget(m_grade, 0, Qt::AlignVCenter);
    gradeRow->addWidget(m_sentence, 1, Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 4);
    layout->setSpacing(8);
    layout->addLayout(grid);
    layout->addWidget(m_gradeTitle);
    layout->addLayout(gradeRow);
    applyColors();
}

void LatencySummary::setReport(const LatencyReport &report)
{
    const QList<LatencyPanelRules::Row> rows = LatencyPanelRules::rows(report);
    // Bounded by both counts: if the rules return fewer than four rows, the remaining labels keep
    // their earlier text.
    for (int row = 0; row < kRows && row < rows.size(); ++row) {
        m_labels[row]->setText(rows[row].label);
        m_values[row]->setText(rows[row].value);
        m_values[row]->setAccessibleName(rows[row].label + QStringLiteral(": ") + rows[row].value);
    }
    m_grade->setText(LatencyPanelRules::gradeLabel(report));
    m_sentence->setText(LatencyPanelRules::gradeSentence(report));
    m_grade->setAccessibleName(m_gradeTitle->text() + QStringLiteral(": ") + m_grade->text());
    // Kept so that applyColors can recolour the letter on a later palette change.
    m_shownGrade = report.verdict().grade;
    applyColors();
}

void LatencySummary::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change resets the labels' colours to the new theme's surface colours.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void LatencySummary::applyColors()
{
    const auto setColor = [](QLabel *label, const QColor &color) {
        QPalette palette = label->palette();
        // Skips setPalette when the colour already matches, which avoids a needless palette change
        // on the label.
        if (palette.color(QPalette::WindowText) == color)
            return;
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    for (QLabel *label : std::as_const(m_labels))
        setColor(label, SurfaceColors::secondaryText());
    setColor(m_gradeTitle, SurfaceColors::secondaryText());
    setColor(m_grade, gradeColor(m_shownGrade));
}
