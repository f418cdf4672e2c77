/*
 * Builds the history screen: speed-test and scan sections, charts of the newest records, an empty
 * state, a load-failure state with a retry, and tips shown as a side panel or a dialog. A stacked
 * layout picks the empty, failure or content page from the two table models' load state and row
 * counts each time either changes. Charts are read from the store asynchronously. Reloads are
 * folded into one per event-loop turn and guarded by a generation number, so only the latest
 * result is drawn. Deletion goes through a confirm dialog and the store, and each section runs at
 * most one export at a time, owned by the page and cancellable.
 */
#include "history_page.h"

#include "core/history/history_help_text.h"
#include "core/history/history_records.h"
#include "core/history/history_store.h"
#include "core/history/scan_table_model.h"
#include "core/history/speed_test_table_model.h"
#include "core/i18n/i18n.h"
#include "core/platform/launcher.h"
#include "core/utils/failure_text.h"
#include "export/history_export.h"
#include "history_section.h"
#include "recurrence_bar_chart.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/grid_factory.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/ip_list_delegate.h"
#include "shared/widgets/lottie_widget.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/tips_panel.h"
#include "shared/widgets/vertical_scroll_area.h"
#include "single_line_history_chart.h"

#include <QDate>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kGap = 20;

// Translation keys for one export format: the progress message, the success message and the error
// message.
struct FormatTexts
{
    const char *exporting;
    const char *success;
    const char *error;
};

FormatTexts textsOf(HistoryPage::Format format)
{
    switch (format) {
    case HistoryPage::Format::Csv:
        return {"exportingCsv", "csvExportSuccess", "csvExportError"};
    case HistoryPage::Format::Pdf:
        return {"exportingPdf", "pdfExportSuccess", "pdfExportError"};
    case HistoryPage::Format::Json:
        return {"exportingJson", "jsonExportSuccess", "jsonExportError"};
    }
    // Reached only for a value outside the named enumerators; it falls back to the CSV texts.
    return {"exportingCsv", "csvExportSuccess", "csvExportError"};
}

// The page's format and the export request's format are separate enums; this maps one to the
// other.
HistoryExportRequest::Format requestFormat(HistoryPage::Format format)
{
    switch (format) {
    case HistoryPage::Format::Csv:
        return HistoryExportRequest::Format::Csv;
    case HistoryPage::Format::Pdf:
        return HistoryExportRequest::Format::Pdf;
    case HistoryPage::Format::Json:
        return HistoryExportRequest::Format::Json;
    }
    return HistoryExportRequest::Format::Csv;
}

// Two charts share the row with equal stretch. The box layout is handed back through the reference
// so that relayout can later turn the row into a column.
QWidget *chartRow(QBoxLayout *&layout, QWidget *first, QWidget *second)
{
    auto *row = new QWidget;
    layout = new QBoxLayout(QBoxLayout::LeftToRight, row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(first, 1, Qt::AlignTop);
    layout->addWidget(second, 1, Qt::AlignTop);
    return row;
}

// Shown when neither table has a row. The stretches above and below centre the animation and the
// message vertically.
QWidget *emptyState()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("emptyHistory"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    auto *animation = new LottieWidget(QStringLiteral(":/assets/animation/empty.json"), page);
    animation->setFixedSize(240, 240);
    layout->addWidget(animation, 0, Qt::AlignHCenter);
    auto *heading = new QLabel(I18n::t(QStringLiteral("emptyHistory")), page);
    heading->setObjectName(QStringLiteral("emptyHistoryText"));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    heading->setContentsMargins(10, 10, 10, 10);
    OrvixStyle::apply(heading, OrvixStyle::h3(), SurfaceColors::text());
    layout->addWidget(heading);
    layout->addStretch(1);
    return page;
}

// What a failed load leaves: the message, the failure's own text (selectable, to copy into a
// report) and a retry.
QWidget *loadFailureState(QLabel *&details, OrvixButton *&retry)
{
    // The details label and the retry button are handed back through the references, so the page
    // can set the text on each failure and connect the button.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("historyLoadFailure"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addStretch(1);
    auto *heading = new QLabel(I18n::t(QStringLiteral("historyLoadError")), page);
    heading->setObjectName(QStringLiteral("historyLoadErrorText"));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    OrvixStyle::apply(heading, OrvixStyle::h3(), SurfaceColors::text());
    layout->addWidget(heading);
    details = new QLabel(page);
    details->setObjectName(QStringLiteral("historyLoadErrorDetails"));
    // Plain text, so a failure message holding markup characters shows as written.
    details->setTextFormat(Qt::PlainText);
    details->setWordWrap(true);
    details->setAlignment(Qt::AlignCenter);
    details->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    OrvixStyle::apply(details, OrvixStyle::text(), SurfaceColors::text());
    layout->addWidget(details);
    layout->addSpacing(12);
    retry = new OrvixButton(I18n::t(QStringLiteral("tryAgain")), 200, std::nullopt, page);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

// The tips button is made without a parent because the shell places it in the title bar, which is
// why the destructor deletes it.
HistoryPage::HistoryPage(std::shared_ptr<HistoryStore> history, Launcher &launcher, QWidget *parent)
    : QWidget(parent), m_history(std::move(history)), m_launcher(launcher),
      m_speedModel(new SpeedTestTableModel(m_history.get(), this)),
      m_scanModel(new ScanTableModel(m_history.get(), this)),
      m_tipsButton(new IconButton(AppIcon::HelpOutline, 24, 40)), m_stack(new QStackedLayout(this)),
      m_empty(emptyState()), m_failure(loadFailureState(m_failureText, m_retry)),
      m_content(new QWidget(this)),
      m_speedSection(new HistorySection(I18n::t(QStringLiteral("speedHistoryTitle")), m_speedModel,
                                        HistoryCardDelegate::Kind::Speed)),
      m_scanSection(new HistorySection(I18n::t(QStringLiteral("scanHistoryTitle")), m_scanModel,
                                       HistoryCardDelegate::Kind::Scan)),
      m_downloadChart(new SingleLineHistoryChart(I18n::t(QStringLiteral("downloadHistory")),
                                                 QColor(SemanticColors::download), QStringLiteral("Mbps"))),
      m_uploadChart(new SingleLineHistoryChart(I18n::t(QStringLiteral("uploadHistory")),
                                               QColor(SemanticColors::upload), QStringLiteral("Mbps"))),
      m_countChart(new SingleLineHistoryChart(I18n::t(QStringLiteral("deviceCount")),
                                              QColor(SemanticColors::devices), QString())),
      m_recurrenceChart(new RecurrenceBarChart), m_tipsPanel(new TipsPanel(historyHelpText()))
{
    setObjectName(QStringLiteral("historyPage"));
    m_tipsButton->setObjectName(QStringLiteral("tipsButton"));
    m_tipsButton->setToolTip(I18n::t(QStringLiteral("tips")));
    m_tipsButton->setAccessibleName(m_tipsButton->toolTip());
    connect(m_tipsButton, &IconButton::clicked, this, &HistoryPage::pressTips);

    m_scanSection->grid()->setDelegateForColumn(ScanTableModel::Ips, new IpListDelegate);
    // Each chart row's layout is kept so that relayout can switch its direction.
    m_speedCharts = chartRow(m_speedChartsLayout, m_downloadChart, m_uploadChart);
    m_scanCharts = chartRow(m_scanChartsLayout, m_countChart, m_recurrenceChart);

    auto *main = new QWidget;
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(0);
    column->addWidget(m_speedSection);
    column->addSpacing(kGap);
    column->addWidget(m_speedCharts);
    column->addWidget(m_scanSection);
    column->addSpacing(kGap);
    column->addWidget(m_scanCharts);
    column->addStretch(1);
    // The gap below each chart row goes with it.
    m_speedChartsLayout->setContentsMargins(0, 0, 0, kGap);
    m_scanChartsLayout->setContentsMargins(0, 0, 0, kGap);

    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Only the sections and charts scroll; the tips panel sits beside the scroll area at full
    // height.
    row->addWidget(new VerticalScrollArea(main), 1);
    row->addWidget(m_tipsPanel);
    m_tipsPanel->hide();

    // showState picks the page by widget rather than by index, so the order here carries no
    // meaning.
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_content);
    connect(m_retry, &OrvixButton::clicked, this, &HistoryPage::retry);

    // Both sections are wired the same way; kind tells each handler which store call and which
    // export slot to use.
    auto wire = [this](HistorySection *section, Kind kind) {
        connect(section, &HistorySection::exportCsvRequested, this,
                [this, kind] { exportHistory(kind, Format::Csv); });
        connect(section, &HistorySection::exportPdfRequested, this,
                [this, kind] { exportHistory(kind, Format::Pdf); });
        connect(section, &HistorySection::exportJsonRequested, this,
                [this, kind] { exportHistory(kind, Format::Json); });
        connect(section, &HistorySection::cancelExportRequested, this, [this, kind] { cancelExport(kind); });
        connect(section, &HistorySection::toggleRequested, this,
                [section] { section->setExpanded(!section->isExpanded()); });
        connect(section, &HistorySection::deleteRequested, this,
                [this, kind](qint64 id) { confirmDelete(id, kind); });
    };
    wire(m_speedSection, Kind::Speed);
    wire(m_scanSection, Kind::Scan);
    // Any load-state change or row change of either model runs showState again, so the page choice
    // and the chart visibility follow both tables.
    for (HistoryTableModel *model :
         {static_cast<HistoryTableModel *>(m_speedModel), static_cast<HistoryTableModel *>(m_scanModel)}) {
        connect(model, &HistoryTableModel::loadStateChanged, this, &HistoryPage::showState);
        connect(model, &QAbstractItemModel::rowsInserted, this, &HistoryPage::showState);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &HistoryPage::showState);
        connect(model, &QAbstractItemModel::modelReset, this, &HistoryPage::showState);
    }
    // The charts show the newest records: read again after any change of the store.
    HistoryStore *store = m_history.get();
    for (const auto signal : {&HistoryStore::speedTestRemoved, &HistoryStore::scanRemoved})
        connect(store, signal, this, &HistoryPage::chartsChanged);
    connect(store, &HistoryStore::speedTestAdded, this, &HistoryPage::chartsChanged);
    connect(store, &HistoryStore::scanAdded, this, &HistoryPage::chartsChanged);
    connect(store, &HistoryStore::speedTestsTrimmed, this, &HistoryPage::chartsChanged);
    connect(store, &HistoryStore::scansTrimmed, this, &HistoryPage::chartsChanged);
    connect(store, &HistoryStore::cleared, this, &HistoryPage::chartsChanged);
    // These run once here so the page starts in the right state and layout. loadCharts starts the
    // first chart read, which finishes later.
    showState();
    relayout();
    loadCharts();
}

HistoryPage::~HistoryPage()
{
    // The title bar owns the button; it goes with the page it belongs to.
    delete m_tipsButton.data();
}

IconButton *HistoryPage::tipsButton() const
{
    return m_tipsButton;
}

bool HistoryPage::hasLoaded() const
{
    // The page counts as loaded only when both tables have finished their first read.
    return m_speedModel->hasLoaded() && m_scanModel->hasLoaded();
}

bool HistoryPage::isEmptyStateShown() const
{
    return m_stack->currentWidget() == m_empty;
}

bool HistoryPage::isLoadFailureShown() const
{
    return m_stack->currentWidget() == m_failure;
}

void HistoryPage::showState()
{
    // If both tables failed, the speed model's error is the one shown.
    const std::optional<QString> failure =
        m_speedModel->loadError() ? m_speedModel->loadError() : m_scanModel->loadError();
    // A failed first read; a later page that fails shows what was read and says so below.
    const bool failed = failure && !(m_speedModel->hasLoaded() && m_scanModel->hasLoaded());
    if (failed) {
        m_failureText->setText(*failure);
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    // The page is empty only when both tables have no rows. Each chart row shows only when its own
    // table has rows, so a history with only scans hides the speed charts.
    const bool empty = m_speedModel->rowCount() == 0 && m_scanModel->rowCount() == 0;
    m_stack->setCurrentWidget(empty ? m_empty : m_content);
    m_speedCharts->setVisible(m_speedModel->rowCount() > 0);
    m_scanCharts->setVisible(m_scanModel->rowCount() > 0);
}

void HistoryPage::retry()
{
    // The charts are read again too, since their last read may also have failed.
    m_speedModel->retry();
    m_scanModel->retry();
    loadCharts();
}

void HistoryPage::chartsChanged()
{
    // Several store signals in one event-loop turn queue a single reload. The flag is cleared
    // inside the queued call before loading, so a change during the load queues another one.
    if (m_chartsPending)
        return;
    m_chartsPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_chartsPending = false;
            loadCharts();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> HistoryPage::loadCharts()
{
    // self notices if the page is deleted while the read is suspended, and the shared_ptr copy
    // keeps the store alive until the read ends.
    QPointer<HistoryPage> self(this);
    const std::shared_ptr<HistoryStore> history = m_history;
    // Each call takes a new generation, and only a call whose number is still current at the end
    // draws. For example, loads 4 and 5 start and 5 finishes first and draws; 4 then sees
    // generation 5 and returns.
    const quint64 generation = ++m_chartGeneration;
    QList<NetworkStat> speedTests;
    QList<ScanHistory> scans;
    try {
        speedTests = co_await history->latestSpeedTests(SingleLineHistoryChart::kMaxPoints);
        scans = co_await history->latestScans(SingleLineHistoryChart::kMaxPoints);
    } catch (...) {
        // The charts keep what they showed; the tables say when the history cannot be read.
        qDebug().noquote() << QStringLiteral("History Charts Error: ") + currentFailureText();
        co_return;
    }
    // A load started later (after another change) may finish first.
    if (!self || generation != m_chartGeneration)
        co_return;
    // Every chart takes its points from the same two newest-first lists, each holding at most
    // kMaxPoints records.
    m_downloadChart->setPoints(
        HistoryRecords::chartPoints(speedTests, [](const NetworkStat &stat) { return stat.downloadSpeed; }));
    m_uploadChart->setPoints(
        HistoryRecords::chartPoints(speedTests, [](const NetworkStat &stat) { return stat.uploadSpeed; }));
    m_countChart->setPoints(
        HistoryRecords::chartPoints(scans, [](const ScanHistory &scan) { return scan.deviceCount(); }));
    m_recurrenceChart->setScans(scans);
}

void HistoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HistoryPage::relayout()
{
    // At or above kWideBreakpoint the charts sit side by side and the tips panel may show. Below
    // it the charts stack and the panel hides, but m_showTips is kept for when the page widens
    // again.
    m_wide = width() >= kWideBreakpoint;
    m_tipsPanel->setVisible(m_wide && m_showTips);
    m_speedSection->setWide(m_wide);
    m_scanSection->setWide(m_wide);
    const auto direction = m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    m_speedChartsLayout->setDirection(direction);
    m_scanChartsLayout->setDirection(direction);
}

void HistoryPage::pressTips()
{
    // The narrow layout has no room for the panel, so tips open as a dialog and the panel's state
    // is left alone.
    if (!m_wide) {
        showTipsDialog(this, historyHelpText());
        return;
    }
    m_showTips = !m_showTips;
    relayout();
}

QDialog *HistoryPage::confirmDelete(qint64 id, Kind kind)
{
    auto *message = new QLabel(I18n::t(QStringLiteral("deleteRecordMessage")));
    message->setObjectName(QStringLiteral("deleteRecordMessage"));
    message->setWordWrap(true);
    OrvixStyle::apply(message, OrvixStyle::text(), SurfaceColors::text());
    auto *yes = new QPushButton(I18n::t(QStringLiteral("yes")));
    yes->setObjectName(QStringLiteral("deleteRecordYes"));
    yes->setFlat(true);
    QFont bold = OrvixStyle::text();
    bold.setBold(true);
    yes->setFont(bold);
    // The yes button takes the error colour.
    yes->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(QColor(SemanticColors::error).name()));
    QDialog *dialog = showCustomDialog(this, I18n::t(QStringLiteral("deleteRecordTitle")), message, yes);
    dialog->setObjectName(QStringLiteral("deleteRecordDialog"));
    // If the dialog closes before the handler or the deletion runs, the QPointer turns null
    // instead of dangling.
    QPointer<QDialog> guarded(dialog);
    connect(yes, &QPushButton::clicked, this, [this, id, kind, guarded, yes] {
        // One deletion per dialog, however often the button is pressed.
        yes->setEnabled(false);
        deleteRecord(id, kind, guarded);
    });
    return dialog;
}

QCoro::Task<void> HistoryPage::deleteRecord(qint64 id, Kind kind, QPointer<QDialog> dialog)
{
    // self and the store copy keep the coroutine sound if the page goes while the removal runs.
    QPointer<HistoryPage> self(this);
    const std::shared_ptr<HistoryStore> history = m_history;
    try {
        // The row leaves the table when the store says the record is gone.
        if (kind == Kind::Speed)
            co_await history->removeSpeedTest(id);
        else
            co_await history->removeScan(id);
    } catch (...) {
        // The dialog stays open and the tables as they were.
        qDebug().noquote() << QStringLiteral("History Delete Error: ") + currentFailureText();
        // The yes button is enabled again only while the dialog still exists, so the person can
        // try once more.
        if (dialog)
            if (auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")))
                yes->setEnabled(true);
        co_return;
    }
    // The dialog closes only on success, and only while both the page and the dialog exist.
    if (self && dialog)
        dialog->accept();
}

HistorySection *HistoryPage::sectionOf(Kind kind) const
{
    return kind == Kind::Speed ? m_speedSection : m_scanSection;
}

bool HistoryPage::isExporting(Kind kind) const
{
    // The QPointer slot holds the job from the start of an export until it ends; a job deleted
    // early also turns it null.
    return kind == Kind::Speed ? !m_speedExport.isNull() : !m_scanExport.isNull();
}

void HistoryPage::cancelExport(Kind kind)
{
    // With no running job there is nothing to cancel.
    if (HistoryExport *job = kind == Kind::Speed ? m_speedExport.data() : m_scanExport.data())
        job->cancel();
}

QCoro::Task<void> HistoryPage::exportHistory(Kind kind, Format format)
{
    // A second request for the same section is ignored while one runs; the other section may
    // export at the same time.
    if (isExporting(kind))
        co_return;
    QPointer<HistoryPage> self(this);
    // The launcher and texts are taken before the first suspension, while the page is certainly
    // alive.
    Launcher &launcher = m_launcher;
    const FormatTexts texts = textsOf(format);
    const bool speed = kind == Kind::Speed;
    // The file stem is dated with the day the export starts.
    const QDate today = QDate::currentDate();
    HistoryExportRequest request;
    request.table = speed ? HistoryExportRequest::Table::SpeedTests : HistoryExportRequest::Table::Scans;
    request.format = requestFormat(format);
    request.databasePath = m_history->databasePath();
    request.stem = speed ? HistoryRecords::speedFileStem(today) : HistoryRecords::scanFileStem(today);
    request.title = I18n::t(speed ? QStringLiteral("speedHistoryTitle") : QStringLiteral("scanHistoryTitle"));
    // The page owns the export: closing it cancels the export, and no file is left half-written.
    auto *job = new HistoryExport(request, this);
    (speed ? m_speedExport : m_scanExport) = job;
    HistorySection *section = sectionOf(kind);
    section->showExportStarted(I18n::t(QString::fromLatin1(texts.exporting)));
    // Progress goes straight to the section; the connection ends when either object is deleted.
    connect(job, &HistoryExport::progressed, section, &HistorySection::showExportProgress);

    HistoryExportResult result;
    QString failure;
    try {
        QCoro::Task<HistoryExportResult> running = job->run();
        result = co_await running;
    } catch (...) {
        failure = currentFailureText();
        // An exception without text still counts as a failure, since an empty failure string below
        // means success.
        if (failure.isEmpty())
            failure = QStringLiteral("unknown failure");
    }
    // If the page was deleted, the job went with it as its child, so nothing more is touched.
    if (!self)
        co_return;
    // The slot is cleared at once so that isExporting turns false and a new export may start; the
    // job itself is deleted on a later event-loop turn.
    job->deleteLater();
    (speed ? m_speedExport : m_scanExport) = nullptr;
    section->showExportEnded();
    if (!failure.isEmpty()) {
        Dialogs::alert(this, failure,
                       I18n::t(QString::fromLatin1(texts.error), {{QStringLiteral("error"), QString()}}));
        co_return;
    }
    // A cancelled export ends quietly, with neither an alert nor a success dialog.
    if (result.cancelled)
        co_return;
    // The success dialog offers to open the file; a failed open is only logged.
    const QUrl file = QUrl::fromLocalFile(result.path);
    Dialogs::success(
        this, I18n::t(QString::fromLatin1(texts.success), {{QStringLiteral("path"), result.path}}),
        [&launcher, file] {
            if (!launcher.open(file))
                qDebug().noquote() << QStringLiteral("Could not open ") + file.toString();
        },
        I18n::t(QStringLiteral("open")));
}

ShellView HistoryPage::view(const ViewContext &context)
{
    const QString title = I18n::t(QStringLiteral("historyTitle"));
    // Without a history store, the shell gets the title and no page.
    if (!context.data.historyStore)
        return {title, nullptr, {}};
    auto *page = new HistoryPage(context.data.historyStore, context.launcher);
    auto *gap = new QWidget;
    gap->setFixedWidth(20);
    // The title bar gets the tips button followed by a fixed 20-pixel gap.
    return {title, page, {page->tipsButton(), gap}};
}
