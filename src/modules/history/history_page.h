#pragma once

#include "app/view/shell_view.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class HistoryExport;
class HistorySection;
class HistoryStore;
class HistoryTableModel;
class IconButton;
class Launcher;
class OrvixButton;
class QBoxLayout;
class QDialog;
class QLabel;
class QStackedLayout;
class RecurrenceBarChart;
class ScanTableModel;
class SingleLineHistoryChart;
class SpeedTestTableModel;
class TipsPanel;

// The history view: the stored speed tests and scans, each in a section shown as a grid (wide,
// from 900 px) or as cards (narrow), with their charts below. The sections show table models that
// read the store a page at a time as they are scrolled, and follow its changes row by row: a
// deletion here, a scan or a speed test stored on the dashboard. The charts show the newest
// records. Single records are deleted after a confirmation; either history is exported as CSV, PDF
// or JSON into the downloads folder, with its progress and a Cancel button in the section; the tips
// are a side panel (wide) or a dialog (narrow). A read that fails says so, with a retry, instead of
// looking like an empty history.
class HistoryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    enum class Kind { Speed, Scan };
    enum class Format { Pdf, Csv, Json };

    HistoryPage(std::shared_ptr<HistoryStore> history, Launcher &launcher, QWidget *parent = nullptr);
    ~HistoryPage() override;

    static ShellView view(const ViewContext &context);

    // Asks whether to delete a record; "yes" deletes it, then closes the dialog.
    QDialog *confirmDelete(qint64 id, Kind kind);
    // Writes one history into the downloads folder and reports the outcome in a notice (none when
    // cancelled). A second export of the same history waits for the first to end.
    QCoro::Task<void> exportHistory(Kind kind, Format format);
    // Stops the export of that history, if one runs; its file is not written.
    void cancelExport(Kind kind);
    bool isExporting(Kind kind) const;
    // Reads again what failed (the first pages, the charts).
    void retry();
    // Reads the charts' records again.
    QCoro::Task<void> loadCharts();

    SpeedTestTableModel *speedModel() const { return m_speedModel; }
    ScanTableModel *scanModel() const { return m_scanModel; }
    // Both histories' first pages have arrived.
    bool hasLoaded() const;
    bool isWide() const { return m_wide; }
    bool isEmptyStateShown() const;
    bool isLoadFailureShown() const;
    OrvixButton *retryButton() const { return m_retry; }
    bool tipsShown() const { return m_showTips; }
    IconButton *tipsButton() const;
    HistorySection *speedSection() const { return m_speedSection; }
    HistorySection *scanSection() const { return m_scanSection; }
    QWidget *speedCharts() const { return m_speedCharts; }
    QWidget *scanCharts() const { return m_scanCharts; }
    SingleLineHistoryChart *downloadChart() const { return m_downloadChart; }
    SingleLineHistoryChart *uploadChart() const { return m_uploadChart; }
    SingleLineHistoryChart *deviceCountChart() const { return m_countChart; }
    RecurrenceBarChart *recurrenceChart() const { return m_recurrenceChart; }
    TipsPanel *tipsPanel() const { return m_tipsPanel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> deleteRecord(qint64 id, Kind kind, QPointer<QDialog> dialog);
    // Which of the states (empty, failure, content) shows, and which charts.
    void showState();
    // The charts are read again on the next turn of the event loop, once for any number of changes.
    void chartsChanged();
    void relayout();
    void pressTips();
    HistorySection *sectionOf(Kind kind) const;

    std::shared_ptr<HistoryStore> m_history;
    Launcher &m_launcher;
    SpeedTestTableModel *m_speedModel;
    ScanTableModel *m_scanModel;
    bool m_wide = false;
    bool m_showTips = false;
    bool m_chartsPending = false;
    // Counts the chart loads started; only the newest one's records are shown.
    quint64 m_chartGeneration = 0;
    QPointer<HistoryExport> m_speedExport;
    QPointer<HistoryExport> m_scanExport;

    QPointer<IconButton> m_tipsButton;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    // Made with the failure state below them.
    QLabel *m_failureText = nullptr;
    OrvixButton *m_retry = nullptr;
    QWidget *m_failure;
    QWidget *m_content;
    HistorySection *m_speedSection;
    HistorySection *m_scanSection;
    QWidget *m_speedCharts;
    QBoxLayout *m_speedChartsLayout;
    QWidget *m_scanCharts;
    QBoxLayout *m_scanChartsLayout;
    SingleLineHistoryChart *m_downloadChart;
    SingleLineHistoryChart *m_uploadChart;
    SingleLineHistoryChart *m_countChart;
    RecurrenceBarChart *m_recurrenceChart;
    TipsPanel *m_tipsPanel;
};
