#pragma once

#include "core/latency/latency_statistics.h"

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

// The latency figures under the gauge after a test: idle latency, jitter, latency while downloading
// and while uploading, and the grade with one sentence of what it means for calls and games (or why
// there is none).
class LatencySummary : public QWidget
{
    Q_OBJECT
public:
    explicit LatencySummary(QWidget *parent = nullptr);

    void setReport(const LatencyReport &report);

    QLabel *gradeLabel() const { return m_grade; }
    QLabel *gradeSentence() const { return m_sentence; }
    // The value label of row i (0 idle, 1 jitter, 2 downloading, 3 uploading).
    QLabel *valueLabel(int row) const { return m_values.value(row); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();

    QList<QLabel *> m_labels;
    QList<QLabel *> m_values;
    QLabel *m_gradeTitle;
    QLabel *m_grade;
    QLabel *m_sentence;
    std::optional<LatencyGrade> m_shownGrade;
};
