// The history screen with an empty and a full database, its tips panel, a narrow layout with cards
// and open charts, and the delete confirmation.
#include "shots.h"

#include "app/view/app_shell.h"
#include "app/view/base_page.h"
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/history/history_store.h"
#include "core/i18n/i18n.h"
#include "core/security/encryption_helper.h"
#include "core/settings/app_settings_controller.h"
#include "core/settings/preferences_service.h"
#include "memory_secure_storage.h"
#include "modules/history/history_page.h"
#include "modules/history/history_section.h"
#include "modules/history/recurrence_bar_chart.h"
#include "modules/history/single_line_history_chart.h"
#include "shared/styles/semantic_colors.h"
#include "shared/widgets/header_card.h"
#include "shared/widgets/history_line_chart.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/information_card.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// The settings (for the theme) and the history over a database of their own.
BootstrapData historyOver(const QTemporaryDir &dir, bool dark, bool full,
                          std::shared_ptr<AppDatabase> *database = nullptr)
{
    // Each call opens a new database file in the given temporary directory, so no look sees rows
    // left by another; awaitTask blocks until the open finishes.
    auto db = awaitTask(AppDatabase::open(dir.filePath(QStringLiteral("lanorix.db"))));
    // The out-parameter is optional; history() asks for it so it can rename a table later and make
    // the reads fail.
    if (database)
        *database = db;
    auto stats = std::make_shared<NetworkStatsDao>(db);
    auto scans = std::make_shared<ScanHistoryDao>(db);
    // The preferences go to an INI file beside the database, so the theme written below stays
    // inside the same temporary directory.
    auto preferences = std::make_shared<PreferencesService>(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat),
        std::make_shared<EncryptionHelper>(std::make_unique<MemorySecureStorage>()));
    BootstrapData data;
    // The store reads both DAOs over the one database the rows below are written to.
    data.historyStore = std::make_shared<HistoryStore>(stats, scans, db);
    data.settingsController = std::make_shared<AppSettingsController>(preferences, data.historyStore,
                                                                      std::make_shared<DevicesDao>(db));
    // Both calls are awaited, so the dark or light choice is stored before any shell is built over
    // this data.
    awaitTask(data.settingsController->load());
    awaitTask(data.settingsController->updateDarkModeToggle(dark));
    // The empty case stops here, with the settings in place and no stats or scans.
    if (!full)
        return data;
    // Thirty tests, one per day from 01 to 30, at hours cycling from 08 to 19; for example i = 13
    // gives day 14 and hour 8 + 13 % 12 = 09.
    for (int i = 0; i < 30; ++i) {
        NetworkStat stat;
        stat.date = QStringLiteral("2026-11-%1T%2:05:00.000")
                        .arg(1 + i, 2, 10, QLatin1Char('0'))
                        .arg(8 + i % 12, 2, 10, QLatin1Char('0'));
        stat.createdAt = stat.date;
        // The speed waves around 180: i = 0 gives 180, and i = 5 gives 180 + 40 · sin(3.5) + 0,
        // about 166.0.
        stat.downloadSpeed = 180 + 40 * std::sin(i * 0.7) + (i % 5) * 6;
        stat.uploadSpeed = 60 + 15 * std::cos(i * 0.5);
        // Ping cycles from 8 to 16.
        stat.ping = 8 + i % 9;
        // The older half was stored before latency was measured; one newer test lost its upload
        // samples (no upload figures, no grade).
        if (i >= 15) {
            LatencyReport report;
            // The idle window's two figures sit 0.4 and 2.1 above the test's ping.
            report.idle = LatencyWindowSummary{10, 0, stat.ping + 0.4, stat.ping + 2.1};
            report.jitter = 0.8 + (i % 4) * 0.6;
            report.download =
                LatencyWindowSummary{60, i % 3, 40 + 90 * std::abs(std::sin(i * 0.8)), 190.0 + i};
            // Only i = 27 gets an upload window whose first two counts are equal and whose two
            // figures are absent.
            report.upload = i == 27 ? LatencyWindowSummary{58, 58, std::nullopt, std::nullopt}
                                    : LatencyWindowSummary{58, 0, 25 + 12 * std::cos(i * 0.3), 60.5};
            stat.latency = report;
        }
        awaitTask(stats->insertStat(stat));
    }
    // Forty scans over days 01 to 28, so i = 0 and i = 28 both fall on day 01, at minutes 00 and
    // 28.
    for (int i = 0; i < 40; ++i) {
        QStringList ips;
        // The device count runs from 2 to 12: i = 0 gives 2, i = 1 gives 2 + 7 % 11 = 9, and i = 2
        // gives 2 + 14 % 11 = 5.
        const int count = 2 + (i * 7) % 11;
        for (int k = 0; k < count; ++k)
            ips << QStringLiteral("192.168.1.%1").arg(1 + (k * 13 + i) % 40);
        ips.removeDuplicates();
        awaitTask(scans->insert({{QStringLiteral("date"), QStringLiteral("2026-12-%1T09:%2:00.000")
                                                              .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                                              .arg(i % 60, 2, 10, QLatin1Char('0'))},
                                 {QStringLiteral("ips"), ips.join(QLatin1Char(','))}}));
    }
    return data;
}

// The history view of the shell, once its first pages and its charts have been read (or failed).
HistoryPage *openHistory(AppShell &shell)
{
    // Switching the shell's view puts the history page in place; its body is then cast to the page
    // type to reach its accessors.
    shell._handleViewChange(QStringLiteral("history"));
    auto *page = qobject_cast<HistoryPage *>(shell.currentPage()->body());
    QElapsedTimer waited;
    waited.start();
    // The event loop is pumped in 20 ms slices until the page reports it has loaded or shows its
    // failure, giving up after 10 seconds and going on either way.
    while (!page->hasLoaded() && !page->isLoadFailureShown() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The charts are read apart from the first pages and awaited here, so their data is present in
    // every shot that follows.
    awaitTask(page->loadCharts());
    return page;
}

void history(Shots &shots)
{
    // Two passes, first over an empty database and then over a full one, each under its own name
    // prefix.
    for (const bool full : {false, true}) {
        const QString prefix = full ? QStringLiteral("history-full") : QStringLiteral("history-empty");
        // Each look gets its own temporary directory and database, so the table renamed in one
        // look does not affect the next.
        Shots::forEachLook(prefix, [&shots, full](const Shots::Look &look) {
            QTemporaryDir dir;
            std::shared_ptr<AppDatabase> db;
            // The database handle is kept only so that the empty pass can break its stats table.
            const BootstrapData data = historyOver(dir, look.dark, full, &db);
            AppShell shell(data);
            HistoryPage *page = openHistory(shell);
            // Every shell shot is 900 high at the look's width.
            shots.save(shell, look.name, {look.width, 900});
            if (!full) {
                // The same screen when the history cannot be read: the failure and its retry.
                awaitTask(
                    db->execute(QStringLiteral("ALTER TABLE network_stats RENAME TO network_stats_away")));
                // The shell leaves for settings and comes back, so openHistory reads the history
                // again after the rename and the page reaches its failure state.
                shell._handleViewChange(QStringLiteral("settings"));
                openHistory(shell);
                shots.save(shell, look.name + QStringLiteral("-failed"), {look.width, 900});
                // The empty pass ends the look here: it has no export, charts, tips or delete
                // shots.
                return;
            }
            // An export under way: its progress and Cancel under the section's header.
            page->speedSection()->showExportStarted(I18n::t(QStringLiteral("exportingCsv")));
            // A count of 12000 out of 40000 is reported for the shot.
            page->speedSection()->showExportProgress(12000, 40000);
            shots.save(shell, look.name + QStringLiteral("-exporting"), {look.width, 900});
            // The export is ended before the charts are opened, so its progress is absent from the
            // later shots.
            page->speedSection()->showExportEnded();
            // The charts opened, the view scrolled down to them.
            for (InformationCard *card : {page->downloadChart()->card(), page->uploadChart()->card(),
                                          page->deviceCountChart()->card(), page->recurrenceChart()->card()})
                QTest::mouseClick(card->header(), Qt::LeftButton);
            // The charts animate their first data in (150 ms).
            QTest::qWait(400);
            // By this point each card header has been clicked, and the 400 ms wait outlasts the
            // 150 ms animation.
            shots.save(shell, look.name + QStringLiteral("-charts-top"), {look.width, 900});
            // Only a scroll area whose content holds the scan charts is moved to the bottom; any
            // other scroll area keeps its position.
            for (VerticalScrollArea *area : page->findChildren<VerticalScrollArea *>())
                if (area->widget() && area->widget()->isAncestorOf(page->scanCharts()))
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            shots.save(shell, look.name + QStringLiteral("-charts"), {look.width, 900});
            // 1280 is the only width that gets the tips panel inside the shell; at every other
            // width the tips button opens a dialog.
            if (look.width != 1280) {
                // Narrow: the tips in their dialog.
                QTest::mouseClick(page->tipsButton(), Qt::LeftButton);
                // If no dialog with that object name exists, the tips shot for this look is
                // skipped.
                if (auto *tips = shell.findChild<QDialog *>(QStringLiteral("tipsDialog"))) {
                    shots.saveShown(*tips, look.name + QStringLiteral("-tips"));
                    // Rejecting closes the dialog before the shell is destroyed at the end of the
                    // look.
                    tips->reject();
                }
            }
            // At the wide width the tips show within the shell, so the whole shell is saved
            // instead of a dialog.
            if (look.width == 1280) {
                QTest::mouseClick(page->tipsButton(), Qt::LeftButton);
                shots.save(shell, look.name + QStringLiteral("-tips"), {look.width, 900});
                // The confirmation is asked for entry 1 of the speed kind and is saved while it is
                // shown.
                QDialog *confirm = page->confirmDelete(1, HistoryPage::Kind::Speed);
                shots.saveShown(*confirm, look.name + QStringLiteral("-delete"));
                // Rejecting closes the dialog without confirming the delete.
                confirm->reject();
            }
        });
    }
}

// The device-count chart over a long scan history: the vertical grid is thinned to what reads.
void denseChart(Shots &shots)
{
    // Four hundred points with counts cycling from 3 to 13: i = 0 gives 3, i = 1 gives 10, and i =
    // 2 gives 3 + 14 % 11 = 6.
    QList<double> counts;
    QStringList dates;
    for (int i = 0; i < 400; ++i) {
        counts << 3 + (i * 7) % 11;
        // The day labels repeat every 28 points, so many entries share the same text.
        dates << QStringLiteral("%1/12 09:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    }
    for (bool dark : {false, true}) {
        // The theme is set by hand because the chart is built without a shell.
        Shots::useTheme(dark);
        for (int width : {880, 1280}) {
            // A new chart is built for each width, so neither size is laid out from the other's
            // state.
            HistoryLineChart chart(HistoryLineChart::Labels::standard());
            chart.setData(HistoryChartScale::fromValues(counts, 1),
                          {{QStringLiteral("Devices"), QColor(SemanticColors::devices), counts}}, dates);
            // The chart is saved 120 narrower than the window width it stands for (880 gives 760,
            // 1280 gives 1160), at the chart's own fixed height.
            shots.save(chart,
                       QStringLiteral("history-count-chart-400-%1-%2")
                           .arg(width)
                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")),
                       {width - 120, HistoryLineChart::kHeight});
        }
    }
}

// Both scenes are registered during static initialisation; because of the &&, the second add runs
// only if the first returns true.
[[maybe_unused]] const bool registered = Shots::add(QStringLiteral("history"), history) &&
                                         Shots::add(QStringLiteral("history-dense-chart"), denseChart);

} // namespace
