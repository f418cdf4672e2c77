#pragma once

#include "core/database/models/history_key.h"
#include "core/database/models/network_stat.h"
#include "core/database/models/scan_history.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class AppDatabase;
class NetworkStatsDao;
class ScanHistoryDao;

// The one owner of the stored history: the speed tests and the scans. Whoever writes (the dashboard's
// scans and tests, a deletion on the history screen, the reset, the trim at start-up) writes through
// it, and whoever shows the history (the dashboard, the history screen's models) reads through it and
// follows its signals, which say exactly what changed. Lives on the interface thread; every statement
// runs on the database's own thread. Failures are not caught: they reach the caller, and no signal is
// emitted for a write that failed.
class HistoryStore : public QObject
{
    Q_OBJECT
public:
    // Rows deleted per statement while trimming, so that other statements get their turn in between.
    static constexpr int trimBatch = 2000;

    explicit HistoryStore(std::shared_ptr<AppDatabase> db, QObject *parent = nullptr);
    // Over stores of the caller's (tests watch or fail their calls); `db` is used only to compact.
    HistoryStore(std::shared_ptr<NetworkStatsDao> speedTests, std::shared_ptr<ScanHistoryDao> scans,
                 std::shared_ptr<AppDatabase> db, QObject *parent = nullptr);
    ~HistoryStore() override;

    // Stores a record (its id, if any, is ignored) and yields it with its new id.
    QCoro::Task<NetworkStat> addSpeedTest(NetworkStat stat);
    QCoro::Task<ScanHistory> addScan(ScanHistory scan);
    QCoro::Task<void> removeSpeedTest(qint64 id);
    QCoro::Task<void> removeScan(qint64 id);
    // Deletes every speed test, then every scan.
    QCoro::Task<void> clear();

    // The `limit` newest records, newest first.
    QCoro::Task<QList<NetworkStat>> latestSpeedTests(int limit);
    QCoro::Task<QList<ScanHistory>> latestScans(int limit);
    // The record stored last, whatever its date: the last one made, also after the clock was set back.
    QCoro::Task<std::optional<NetworkStat>> lastSpeedTest();
    QCoro::Task<std::optional<ScanHistory>> lastScan();
    // At most `limit` records listed after `after` (from the newest when absent), newest first.
    QCoro::Task<QList<NetworkStat>> speedTestPage(std::optional<HistoryKey> after, int limit);
    QCoro::Task<QList<ScanHistory>> scanPage(std::optional<HistoryKey> after, int limit);
    QCoro::Task<qint64> speedTestCount();
    QCoro::Task<qint64> scanCount();

    struct Trimmed
    {
        int speedTests = 0;
        int scans = 0;
    };
    // Deletes every record dated before `cutoff` (a stored timestamp), trimBatch rows per statement,
    // oldest first; the signals follow once each table is done.
    QCoro::Task<Trimmed> trimOlderThan(QString cutoff);
    // The stored timestamp `months` calendar months before `now`.
    static QString cutoff(const QDateTime &now, int months);

    // Rewrites the database file without the room deleted rows left (see AppDatabase::compact);
    // compactProgress() follows it.
    QCoro::Task<void> compact();

    // The database file, for readers of their own on other threads (an export).
    QString databasePath() const;

signals:
    void speedTestAdded(const NetworkStat &stat);
    void speedTestRemoved(qint64 id);
    void scanAdded(const ScanHistory &scan);
    void scanRemoved(qint64 id);
    // Every speed test (scan) dated before `cutoff` is gone.
    void speedTestsTrimmed(const QString &cutoff);
    void scansTrimmed(const QString &cutoff);
    // Both histories were emptied.
    void cleared();
    // How far a compaction has come, 0..1.
    void compactProgress(double fraction);

private:
    std::shared_ptr<NetworkStatsDao> m_speedTests;
    std::shared_ptr<ScanHistoryDao> m_scans;
    std::shared_ptr<AppDatabase> m_db;
};
