#pragma once

#include "app/view/shell_view.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class AppSettingsController;
class HistorySection;
class IconButton;
class Launcher;
class OrvixButton;
class QBoxLayout;
class QDialog;
class QLabel;
class QStackedLayout;
class RecurrenceBarChart;
class SingleLineHistoryChart;
class TipsPanel;

// The history view: the stored speed tests and scans, each in a section shown as a grid (wide,
// from 900 px) or as cards (narrow), with their charts below; single records are deleted after a
// confirmation, either history is exported as PDF or CSV into the downloads folder, and the tips
// are a side panel (wide) or a dialog (narrow). Loaded once when opened and again after each
// deletion; a load that fails says so, with a retry, instead of looking like an empty history.
class HistoryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideBreakpoint = 900;

    enum class Kind { Speed, Scan };
    enum class Format { Pdf, Csv };

    HistoryPage(std::shared_ptr<AppSettingsController> settings, Launcher &launcher,
                QWidget *parent = nullptr);
    ~HistoryPage() override;

    static ShellView view(const ViewContext &context);

    // Reads both histories and shows them, or the failure and a retry when they cannot be read.
    QCoro::Task<void> loadHistory();
    // Asks whether to delete a record; "yes" deletes it, reloads and then closes the dialog.
    QDialog *confirmDelete(qint64 id, Kind kind);
    // Writes one history into the downloads folder and reports the outcome in a notice.
    QCoro::Task<void> exportHistory(Kind kind, Format format);

    const QList<QVariantMap> &speedRecords() const { return m_speedRecords; }
    const QList<QVariantMap> &scanRecords() const { return m_scanRecords; }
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
    QCoro::Task<std::optional<QString>> readHistory();
    void showLoadFailure(const QString &failure);
    void forgetRecord(qint64 id, Kind kind);
    void showHistory();
    void relayout();
    void pressTips();
    void askToDelete(const QVariantMap &record, Kind kind);

    std::shared_ptr<AppSettingsController> m_settings;
    Launcher &m_launcher;
    QList<QVariantMap> m_speedRecords;
    QList<QVariantMap> m_scanRecords;
    // Counts the loads started; only the newest one's records are shown.
    quint64 m_loadGeneration = 0;
    bool m_wide = false;
    bool m_showTips = false;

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
