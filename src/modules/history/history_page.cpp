#include "history_page.h"

#include "core/history/history_help_text.h"
#include "core/history/history_records.h"
#include "core/i18n/i18n.h"
#include "core/platform/launcher.h"
#include "core/settings/app_settings_controller.h"
#include "core/utils/failure_text.h"
#include "export/export_service.h"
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

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

QList<GridColumn> speedColumns()
{
    auto cell = [](auto text, const char *key) {
        return [text, key = field(key)](const QVariantMap &row) -> QVariant { return text(row.value(key)); };
    };
    auto speed = [](const QVariant &value) { return HistoryRecords::speedText(value); };
    return {
        {field("date"), I18n::t(field("date")), GridColumn::Type::Text, 150, std::nullopt,
         cell(&HistoryRecords::dateText, "date")},
        {field("ping"), I18n::t(field("ping")), GridColumn::Type::Text, 100, std::nullopt,
         cell(&HistoryRecords::pingText, "ping")},
        {field("download"), I18n::t(field("download")), GridColumn::Type::Text, std::nullopt, std::nullopt,
         cell(speed, "speedDownload")},
        {field("upload"), I18n::t(field("upload")), GridColumn::Type::Text, std::nullopt, std::nullopt,
         cell(speed, "speedUpload")},
    };
}

QList<GridColumn> scanColumns()
{
    return {
        {field("date"), I18n::t(field("dateAndTime")), GridColumn::Type::Text, 200, std::nullopt,
         [](const QVariantMap &row) -> QVariant {
             return HistoryRecords::dateText(row.value(field("date")));
         }},
        {field("count"), I18n::t(field("quantity")), GridColumn::Type::Number, 100, std::nullopt,
         [](const QVariantMap &row) -> QVariant {
             return HistoryRecords::addressCount(row.value(field("ips")));
         }},
        {field("ips"), I18n::t(field("ipList")), GridColumn::Type::Text, 460, 460,
         [](const QVariantMap &row) -> QVariant { return row.value(field("ips")).toString(); }},
    };
}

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

HistoryPage::HistoryPage(std::shared_ptr<AppSettingsController> settings, Launcher &launcher, QWidget *parent)
    : QWidget(parent), m_settings(std::move(settings)), m_launcher(launcher),
      m_tipsButton(new IconButton(AppIcon::HelpOutline, 24, 40)), m_stack(new QStackedLayout(this)),
      m_empty(emptyState()), m_failure(loadFailureState(m_failureText, m_retry)),
      m_content(new QWidget(this)),
      m_speedSection(new HistorySection(I18n::t(QStringLiteral("speedHistoryTitle")), speedColumns(),
                                        HistoryCardDelegate::Kind::Speed)),
      m_scanSection(new HistorySection(I18n::t(QStringLiteral("scanHistoryTitle")), scanColumns(),
                                       HistoryCardDelegate::Kind::Scan)),
      m_downloadChart(new SingleLineHistoryChart(I18n::t(QStringLiteral("downloadHistory")),
                                                 QStringLiteral("speedDownload"),
                                                 QColor(SemanticColors::download), QStringLiteral("Mbps"))),
      m_uploadChart(new SingleLineHistoryChart(I18n::t(QStringLiteral("uploadHistory")),
                                               QStringLiteral("speedUpload"), QColor(SemanticColors::upload),
                                               QStringLiteral("Mbps"))),
      m_countChart(new SingleLineHistoryChart(I18n::t(QStringLiteral("deviceCount")), QStringLiteral("count"),
                                              QColor(SemanticColors::devices), QString())),
      m_recurrenceChart(new RecurrenceBarChart), m_tipsPanel(new TipsPanel(historyHelpText()))
{
    setObjectName(QStringLiteral("historyPage"));
    m_tipsButton->setObjectName(QStringLiteral("tipsButton"));
    m_tipsButton->setToolTip(I18n::t(QStringLiteral("tips")));
    m_tipsButton->setAccessibleName(m_tipsButton->toolTip());
    connect(m_tipsButton, &IconButton::clicked, this, &HistoryPage::pressTips);

    m_scanSection->grid()->setDelegateForField(QStringLiteral("ips"), new IpListDelegate);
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
    row->addWidget(new VerticalScrollArea(main), 1);
    row->addWidget(m_tipsPanel);
    m_tipsPanel->hide();

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_content);
    connect(m_retry, &OrvixButton::clicked, this, [this] { loadHistory(); });

    auto wire = [this](HistorySection *section, Kind kind) {
        connect(section, &HistorySection::exportCsvRequested, this,
                [this, kind] { exportHistory(kind, Format::Csv); });
        connect(section, &HistorySection::exportPdfRequested, this,
                [this, kind] { exportHistory(kind, Format::Pdf); });
        connect(section, &HistorySection::toggleRequested, this,
                [section] { section->setExpanded(!section->isExpanded()); });
        connect(section, &HistorySection::deleteRequested, this,
                [this, kind](const QVariantMap &record) { askToDelete(record, kind); });
    };
    wire(m_speedSection, Kind::Speed);
    wire(m_scanSection, Kind::Scan);
    showHistory();
    relayout();
    loadHistory();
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

bool HistoryPage::isEmptyStateShown() const
{
    return m_stack->currentWidget() == m_empty;
}

bool HistoryPage::isLoadFailureShown() const
{
    return m_stack->currentWidget() == m_failure;
}

QCoro::Task<void> HistoryPage::loadHistory()
{
    QPointer<HistoryPage> self(this);
    QCoro::Task<std::optional<QString>> reading = readHistory();
    const std::optional<QString> failure = co_await reading;
    if (self && failure)
        showLoadFailure(*failure);
}

QCoro::Task<std::optional<QString>> HistoryPage::readHistory()
{
    QPointer<HistoryPage> self(this);
    const std::shared_ptr<AppSettingsController> settings = m_settings;
    const quint64 generation = ++m_loadGeneration;
    QList<QVariantMap> speed;
    QList<QVariantMap> scans;
    QString failure;
    try {
        speed = co_await settings->getHistoryRecords();
        scans = co_await settings->getScanHistoryRecords();
    } catch (...) {
        failure = currentFailureText();
        if (failure.isEmpty())
            failure = QStringLiteral("unknown failure");
        qDebug().noquote() << QStringLiteral("History Load Error: ") + failure;
    }
    // A load started later (after a deletion, say) may finish first: an older answer would bring
    // back what it removed, and an older failure would hide what the newer load shows.
    if (!self || generation != m_loadGeneration)
        co_return std::nullopt;
    if (!failure.isEmpty())
        co_return failure;
    m_speedRecords = speed;
    m_scanRecords = scans;
    showHistory();
    co_return std::nullopt;
}

void HistoryPage::showLoadFailure(const QString &failure)
{
    m_failureText->setText(failure);
    m_stack->setCurrentWidget(m_failure);
}

void HistoryPage::forgetRecord(qint64 id, Kind kind)
{
    QList<QVariantMap> &records = kind == Kind::Speed ? m_speedRecords : m_scanRecords;
    records.removeIf(
        [id](const QVariantMap &record) { return record.value(QStringLiteral("id")).toLongLong() == id; });
    showHistory();
}

void HistoryPage::showHistory()
{
    const bool empty = m_speedRecords.isEmpty() && m_scanRecords.isEmpty();
    m_stack->setCurrentWidget(empty ? m_empty : m_content);
    m_speedSection->setRecords(m_speedRecords);
    m_scanSection->setRecords(m_scanRecords);
    m_speedCharts->setVisible(!m_speedRecords.isEmpty());
    m_scanCharts->setVisible(!m_scanRecords.isEmpty());
    m_downloadChart->setRecords(m_speedRecords);
    m_uploadChart->setRecords(m_speedRecords);
    m_countChart->setRecords(
        HistoryRecords::withAddressCount(m_scanRecords.mid(0, SingleLineHistoryChart::kMaxPoints)));
    m_recurrenceChart->setRecords(m_scanRecords);
}

void HistoryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HistoryPage::relayout()
{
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
    if (!m_wide) {
        showTipsDialog(this, historyHelpText());
        return;
    }
    m_showTips = !m_showTips;
    relayout();
}

void HistoryPage::askToDelete(const QVariantMap &record, Kind kind)
{
    bool ok = false;
    const qint64 id = record.value(QStringLiteral("id")).toLongLong(&ok);
    if (ok)
        confirmDelete(id, kind);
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
    yes->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(QColor(SemanticColors::error).name()));
    QDialog *dialog = showCustomDialog(this, I18n::t(QStringLiteral("deleteRecordTitle")), message, yes);
    dialog->setObjectName(QStringLiteral("deleteRecordDialog"));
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
    QPointer<HistoryPage> self(this);
    const std::shared_ptr<AppSettingsController> settings = m_settings;
    bool deleted = false;
    try {
        if (kind == Kind::Speed)
            co_await settings->deleteHistoryRecord(id);
        else
            co_await settings->deleteScanHistoryRecord(id);
        deleted = true;
    } catch (...) {
        // The dialog stays open and the lists as they were.
        qDebug().noquote() << QStringLiteral("History Delete Error: ") + currentFailureText();
    }
    if (!deleted) {
        if (dialog)
            if (auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("deleteRecordYes")))
                yes->setEnabled(true);
        co_return;
    }
    if (!self)
        co_return;
    QCoro::Task<std::optional<QString>> reloading = readHistory();
    const std::optional<QString> failure = co_await reloading;
    if (!self)
        co_return;
    // The record is gone from the database even when the rest cannot be read again: it leaves the
    // screen, and the person learns that what is shown may be out of date.
    if (failure)
        forgetRecord(id, kind);
    if (dialog)
        dialog->accept();
    if (failure)
        Dialogs::alert(this, *failure, I18n::t(QStringLiteral("historyLoadError")));
}

QCoro::Task<void> HistoryPage::exportHistory(Kind kind, Format format)
{
    QPointer<HistoryPage> self(this);
    Launcher &launcher = m_launcher;
    const bool pdf = format == Format::Pdf;
    const QDate today = QDate::currentDate();
    QString path;
    QString failure;
    try {
        const bool speed = kind == Kind::Speed;
        QCoro::Task<HistoryRecords::ExportTable> preparing = HistoryRecords::exportTableOnWorker(
            speed, speed ? m_speedRecords : m_scanRecords,
            pdf ? HistoryRecords::SpeedLabel::Mbps : HistoryRecords::SpeedLabel::CsvCompatible);
        const HistoryRecords::ExportTable table = co_await preparing;
        if (!self)
            co_return;
        const QString stem =
            speed ? HistoryRecords::speedFileStem(today) : HistoryRecords::scanFileStem(today);
        ExportService service;
        if (pdf) {
            const QString title =
                I18n::t(speed ? QStringLiteral("speedHistoryTitle") : QStringLiteral("scanHistoryTitle"));
            QCoro::Task<QString> writing = service.exportPdf(table.rows, stem, table.headers, title);
            path = co_await writing;
        } else {
            QCoro::Task<QString> writing = service.exportCsv(table.rows, stem, table.headers);
            path = co_await writing;
        }
    } catch (...) {
        failure = currentFailureText();
        if (failure.isEmpty())
            failure = QStringLiteral("unknown failure");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        Dialogs::alert(this, failure,
                       I18n::t(pdf ? QStringLiteral("pdfExportError") : QStringLiteral("csvExportError"),
                               {{QStringLiteral("error"), QString()}}));
        co_return;
    }
    const QUrl file = QUrl::fromLocalFile(path);
    Dialogs::success(
        this,
        I18n::t(pdf ? QStringLiteral("pdfExportSuccess") : QStringLiteral("csvExportSuccess"),
                {{QStringLiteral("path"), path}}),
        [&launcher, file] {
            if (!launcher.open(file))
                qDebug().noquote() << QStringLiteral("Could not open ") + file.toString();
        },
        I18n::t(QStringLiteral("open")));
}

ShellView HistoryPage::view(const ViewContext &context)
{
    const QString title = I18n::t(QStringLiteral("historyTitle"));
    if (!context.data.settingsController)
        return {title, nullptr, {}};
    auto *page = new HistoryPage(context.data.settingsController, context.launcher);
    auto *gap = new QWidget;
    gap->setFixedWidth(20);
    return {title, page, {page->tipsButton(), gap}};
}
