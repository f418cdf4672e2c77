// The history screen over a large store: 100,000 scans and 30 speed tests in a fixture database made
// here. Prints, for the wide and the narrow layout, the time to the first frame, the slowest frame
// while scrolling, the memory the screen added, and the interface thread's longest stall while a
// 10,000-row PDF and CSV are exported. Figures only; nothing here fails on a time.
//
//   history_scale            (offscreen; runs in a private HOME of its own)
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_records.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "export/export_service.h"
#include "memory_secure_storage.h"
#include "modules/history/history_card_list.h"
#include "modules/history/history_page.h"
#include "modules/history/history_section.h"
#include "private_home.h"
#include "recording_launcher.h"
#include "shared/styles/theme.h"
#include "shared/widgets/grid_factory.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int kScans = 100000;
constexpr int kSpeedTests = 30;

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

// The rows go in with one transaction; the schema is the program's own.
void fillFixture(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO scan_history (date, ips) VALUES (?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kScans; ++i) {
        QStringList ips;
        for (int k = 0; k < 2 + i % 12; ++k)
            ips << QStringLiteral("192.168.1.%1").arg(1 + (k * 17 + i) % 250);
        const QByteArray date = QStringLiteral("2026-%1-%2T%3:%4:00.000")
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(i % 24, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray joined = ips.join(QLatin1Char(',')).toUtf8();
        sqlite3_bind_text(insert, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The longest gap between turns of the event loop while `work` runs.
template <typename Work> qint64 longestStall(Work work)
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

qint64 slowestScrollFrame(QAbstractScrollArea *area, QWidget *window)
{
    QScrollBar *bar = area->verticalScrollBar();
    qint64 slowest = 0;
    for (int step = 0; step < 40; ++step) {
        QElapsedTimer frame;
        frame.start();
        bar->setValue(bar->maximum() * step / 40);
        window->repaint();
        slowest = std::max(slowest, frame.elapsed());
    }
    return slowest;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrivateHome home;
    QApplication app(argc, argv);
    prepareUiTest();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lanorix.db"));
    auto db = awaitTask(AppDatabase::open(path));
    auto stats = std::make_shared<NetworkStatsDao>(db);
    auto scans = std::make_shared<ScanHistoryDao>(db);
    for (int i = 0; i < kSpeedTests; ++i) {
        NetworkStat stat;
        stat.date = QStringLiteral("2026-11-%1T10:00:00.000").arg(1 + i, 2, 10, QLatin1Char('0'));
        stat.createdAt = stat.date;
        stat.downloadSpeed = 100 + i;
        stat.uploadSpeed = 40;
        stat.ping = 12;
        awaitTask(stats->insertStat(stat));
    }
    fillFixture(path);
    auto preferences = std::make_shared<PreferencesService>(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>()));
    auto settings =
        std::make_shared<AppSettingsController>(preferences, stats, scans, std::make_shared<DevicesDao>(db));
    RecordingLauncher launcher;

    for (const int width : {1280, 880}) {
        const long before = residentKb();
        QElapsedTimer opening;
        opening.start();
        HistoryPage page(settings, launcher);
        page.resize(width, 900);
        page.show();
        // The page's own first load (bounded).
        QElapsedTimer waited;
        waited.start();
        while (page.scanRecords().isEmpty() && waited.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        page.repaint();
        const qint64 firstFrame = opening.elapsed();
        QAbstractScrollArea *area =
            width >= HistoryPage::kWideBreakpoint
                ? static_cast<QAbstractScrollArea *>(page.scanSection()->grid()->view())
                : page.scanSection()->cards();
        const qint64 scroll = slowestScrollFrame(area, &page);
        const long grown = (residentKb() - before) / 1024;
        std::printf("history %d px: first frame, ms|%lld\n", width, static_cast<long long>(firstFrame));
        std::printf("history %d px: slowest scroll frame, ms|%lld\n", width, static_cast<long long>(scroll));
        std::printf("history %d px: memory added, MB|%ld\n", width, grown);
        if (width != 1280)
            continue;
        // Whatever the screen still has queued first.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // 10,000 rows: the newest scans, as the screen prepares them, then written by the service.
        const QList<QVariantMap> newest = page.scanRecords().mid(0, 10000);
        for (const bool pdf : {false, true}) {
            const qint64 stall = longestStall([&] {
                const HistoryRecords::ExportTable table =
                    awaitTask(HistoryRecords::exportTableOnWorker(false, newest), 300000);
                ExportService service;
                if (pdf)
                    awaitTask(service.exportPdf(table.rows, QStringLiteral("bench"), table.headers,
                                                QStringLiteral("Scans")),
                              300000);
                else
                    awaitTask(service.exportCsv(table.rows, QStringLiteral("bench"), table.headers), 300000);
            });
            std::printf("history export %s of %lld rows: longest UI stall, ms|%lld\n", pdf ? "PDF" : "CSV",
                        static_cast<long long>(newest.size()), static_cast<long long>(stall));
        }
    }
    return 0;
}
