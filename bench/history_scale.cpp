// The history over a large store: 1,000,000 scans and 100,000 speed tests, against today's way of
// showing 100,000 scans (every row read into memory before the first one shows). Prints, for the wide
// and the narrow layout, the time to the first rows, the slowest frame while scrolling and the memory
// the screen added, each beside the same figure of the 100,000-row reference and as a ratio to it;
// then, for the CSV, JSON and PDF exports, the time, the memory they added and the interface thread's
// longest stall while they run. Figures only; nothing here fails on a time.
//
//   history_scale [SCANS]        (offscreen; runs in a private HOME of its own; SCANS: 1000000)
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "export/history_export.h"
#include "export/pdf_table_writer.h"
#include "modules/history/history_card_list.h"
#include "modules/history/history_page.h"
#include "modules/history/history_section.h"
#include "private_home.h"
#include "recording_launcher.h"
#include "shared/widgets/grid_factory.h"
#include "ui_test_support.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kReferenceScans = 100000;
constexpr int kSpeedTests = 100000;

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The rows go in with one transaction each table, after the program's own schema is made.
void fillFixture(const QString &path, int scans, int speedTests)
{
    awaitTask(AppDatabase::open(path)).reset();
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO scan_history (date, ips) VALUES (?, ?)", -1, &insert, nullptr);
    // Five minutes apart, the oldest first, as a schedule leaves them.
    const QDateTime start(QDate(2017, 1, 1), QTime(0, 0));
    for (int i = 0; i < scans; ++i) {
        QStringList ips;
        for (int k = 0; k < 2 + i % 12; ++k)
            ips << QStringLiteral("192.168.1.%1").arg(1 + (k * 17 + i) % 250);
        const QByteArray date =
            start.addSecs(qint64(i) * 300).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8();
        const QByteArray joined = ips.join(QLatin1Char(',')).toUtf8();
        sqlite3_bind_text(insert, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_prepare_v2(
        db,
        "INSERT INTO network_stats (date, download_speed, upload_speed, ping, availability_percent, "
        "total_traffic_mb, created_at) VALUES (?1, ?2, ?3, ?4, 100, 0, ?1)",
        -1, &insert, nullptr);
    for (int i = 0; i < speedTests; ++i) {
        const QByteArray date =
            start.addSecs(qint64(i) * 3000).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_text(insert, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 2, 100 + i % 400);
        sqlite3_bind_double(insert, 3, 40 + i % 50);
        sqlite3_bind_double(insert, 4, 8 + i % 30);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Today's way, kept here as the point of comparison: every scan read into memory as a map, then
// shown by a table whose cells are made from the maps.
class WholeTableModel : public QAbstractTableModel
{
public:
    QList<QVariantMap> rows;
    void setRows(QList<QVariantMap> all)
    {
        beginResetModel();
        rows = std::move(all);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const QVariantMap &row = rows[index.row()];
        switch (index.column()) {
        case 0:
            return row.value(QStringLiteral("date"));
        case 1:
            return row.value(QStringLiteral("ips")).toString().count(QLatin1Char(',')) + 1;
        default:
            return row.value(QStringLiteral("ips"));
        }
    }
};

struct Figures
{
    qint64 firstRowsMs = 0;
    qint64 slowestFrameMs = 0;
    long addedMb = 0;
};

// The slowest of 40 steps down the scroll bar, each step with what it brings (a page arriving, the
// rows laid out and painted).
qint64 slowestScrollFrame(QAbstractScrollArea *area, QWidget *window)
{
    QScrollBar *bar = area->verticalScrollBar();
    qint64 slowest = 0;
    for (int step = 1; step <= 40; ++step) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(bar->maximum() * step / 40);
        QCoreApplication::processEvents();
        window->repaint();
        slowest = std::max(slowest, frame.elapsed());
        // Let a page being read arrive between frames, as it does between a person's scroll steps.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 30)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return slowest;
}

Figures reference(const QString &path)
{
    auto db = awaitTask(AppDatabase::open(path));
    ScanHistoryDao scans(db);
    const long before = residentKb();
    QElapsedTimer opening;
    opening.start();
    WholeTableModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(1280, 400);
    view.show();
    const QList<ScanHistory> all = awaitTask(scans.getAll(), 300000);
    QList<QVariantMap> rows;
    rows.reserve(all.size());
    for (const ScanHistory &scan : all)
        rows << scan.toMap();
    model.setRows(std::move(rows));
    view.repaint();
    Figures figures;
    figures.firstRowsMs = opening.elapsed();
    figures.slowestFrameMs = slowestScrollFrame(&view, &view);
    figures.addedMb = (residentKb() - before) / 1024;
    return figures;
}

Figures paged(const std::shared_ptr<HistoryStore> &store, int width)
{
    RecordingLauncher launcher;
    const long before = residentKb();
    QElapsedTimer opening;
    opening.start();
    HistoryPage page(store, launcher);
    page.resize(width, 900);
    page.show();
    QElapsedTimer waited;
    waited.start();
    while (!page.hasLoaded() && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    page.repaint();
    Figures figures;
    figures.firstRowsMs = opening.elapsed();
    QAbstractScrollArea *area = width >= HistoryPage::kWideBreakpoint
                                    ? static_cast<QAbstractScrollArea *>(page.scanSection()->grid()->view())
                                    : page.scanSection()->cards();
    figures.slowestFrameMs = slowestScrollFrame(area, &page);
    figures.addedMb = (residentKb() - before) / 1024;
    return figures;
}

// The longest gap between turns of the event loop while `work` runs.
qint64 longestStall(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    work();
    return longest;
}

double ratio(double ours, double reference)
{
    return reference > 0 ? ours / reference : 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateHome home;
    QApplication app(argc, argv);
    prepareUiTest();
    loadReportFonts();
    const int scans = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;

    QTemporaryDir dir;
    const QString referencePath = dir.filePath(QStringLiteral("reference.db"));
    const QString path = dir.filePath(QStringLiteral("lanorix.db"));
    fillFixture(referencePath, kReferenceScans, 30);
    fillFixture(path, scans, kSpeedTests);

    const Figures today = reference(referencePath);
    std::printf("history today, %d scans: first rows, ms|%lld\n", kReferenceScans,
                static_cast<long long>(today.firstRowsMs));
    std::printf("history today, %d scans: slowest scroll frame, ms|%lld\n", kReferenceScans,
                static_cast<long long>(today.slowestFrameMs));
    std::printf("history today, %d scans: memory added, MB|%ld\n", kReferenceScans, today.addedMb);

    auto db = awaitTask(AppDatabase::open(path));
    auto store = std::make_shared<HistoryStore>(db);
    for (const int width : {1280, 880}) {
        const Figures ours = paged(store, width);
        std::printf("history %d px, %d scans: first rows, ms|%lld\n", width, scans,
                    static_cast<long long>(ours.firstRowsMs));
        std::printf("history %d px, %d scans: slowest scroll frame, ms|%lld\n", width, scans,
                    static_cast<long long>(ours.slowestFrameMs));
        std::printf("history %d px, %d scans: memory added, MB|%ld\n", width, scans, ours.addedMb);
        std::printf("history %d px: first rows, ours / today|%.3f\n", width,
                    ratio(ours.firstRowsMs, today.firstRowsMs));
        std::printf("history %d px: memory added, ours / today|%.3f\n", width,
                    ratio(ours.addedMb, today.addedMb));
    }

    // The exports: the whole table, on a worker, while the interface thread keeps turning.
    struct Export
    {
        HistoryExportRequest::Table table;
        HistoryExportRequest::Format format;
        const char *name;
    };
    const Export exports[] = {
        {HistoryExportRequest::Table::Scans, HistoryExportRequest::Format::Csv, "CSV of the scans"},
        {HistoryExportRequest::Table::Scans, HistoryExportRequest::Format::Json, "JSON of the scans"},
        {HistoryExportRequest::Table::SpeedTests, HistoryExportRequest::Format::Pdf,
         "PDF of the speed tests"},
        {HistoryExportRequest::Table::Scans, HistoryExportRequest::Format::Pdf, "PDF of the scans"},
    };
    for (const Export &exported : exports) {
        const long before = residentKb();
        long peak = before;
        QElapsedTimer clock;
        clock.start();
        qint64 rows = 0;
        const qint64 stall = longestStall([&] {
            HistoryExport job({exported.table, exported.format, path, dir.filePath(QStringLiteral("out")),
                               QStringLiteral("bench"), QStringLiteral("History")});
            QObject::connect(&job, &HistoryExport::progressed, &job,
                             [&peak](qint64, qint64) { peak = std::max(peak, residentKb()); });
            rows = awaitTask(job.run(), 3600000).rows;
        });
        peak = std::max(peak, residentKb());
        std::printf("history export, %s (%lld rows): seconds|%.1f\n", exported.name,
                    static_cast<long long>(rows), clock.elapsed() / 1000.0);
        std::printf("history export, %s: memory added at most, MB|%ld\n", exported.name,
                    (peak - before) / 1024);
        std::printf("history export, %s: longest UI stall, ms|%lld\n", exported.name,
                    static_cast<long long>(stall));
    }
    return 0;
}
