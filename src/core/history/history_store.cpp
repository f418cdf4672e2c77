/*
 * Wraps the speed-test and scan DAOs behind one QObject whose coroutines run each read or write
 * and, once a write succeeds, emit a signal naming what changed. Each coroutine copies its DAO
 * pointer into a local before its first co_await, so the DAO stays alive if the store is destroyed
 * mid-call, and signals are guarded by a QPointer to the store. Clearing and trimming handle the
 * speed-test table first, then the scans. Compaction passes AppDatabase a progress callback whose
 * fractions come back as queued signals.
 */
#include "core/history/history_store.h"

#include "core/database/app_database.h"
#include "core/database/daos/network_stats_dao.h"
#include "core/database/daos/scan_history_dao.h"
#include "core/utils/date_helper.h"

#include <QPointer>

#include <stdexcept>

using namespace Qt::StringLiterals;

HistoryStore::HistoryStore(std::shared_ptr<AppDatabase> db, QObject *parent)
    : HistoryStore(std::make_shared<NetworkStatsDao>(db), std::make_shared<ScanHistoryDao>(db), db, parent)
{
}

HistoryStore::HistoryStore(std::shared_ptr<NetworkStatsDao> speedTests, std::shared_ptr<ScanHistoryDao> scans,
                           std::shared_ptr<AppDatabase> db, QObject *parent)
    : QObject(parent), m_speedTests(std::move(speedTests)), m_scans(std::move(scans)), m_db(std::move(db))
{
}

HistoryStore::~HistoryStore() = default;

QCoro::Task<NetworkStat> HistoryStore::addSpeedTest(NetworkStat stat)
{
    const QPointer<HistoryStore> self(this);
    // The id is cleared before the insert and then set from what insertStat returns, so a
    // passed-in id never survives.
    stat.id.reset();
    const std::shared_ptr<NetworkStatsDao> store = m_speedTests;
    stat.id = co_await store->insertStat(stat);
    // If the store was destroyed while the insert ran, the record is still returned but no signal
    // is sent.
    if (self)
        emit speedTestAdded(stat);
    co_return stat;
}

QCoro::Task<ScanHistory> HistoryStore::addScan(ScanHistory scan)
{
    const QPointer<HistoryStore> self(this);
    const std::shared_ptr<ScanHistoryDao> store = m_scans;
    // Only date and ips go into the row; any id already on scan is replaced by the one insert
    // returns.
    const QVariantMap row{{u"date"_s, scan.date}, {u"ips"_s, scan.ips}};
    scan.id = co_await store->insert(row);
    if (self)
        emit scanAdded(scan);
    co_return scan;
}

QCoro::Task<void> HistoryStore::removeSpeedTest(qint64 id)
{
    const QPointer<HistoryStore> self(this);
    const std::shared_ptr<NetworkStatsDao> store = m_speedTests;
    co_await store->deleteStat(id);
    if (self)
        emit speedTestRemoved(id);
}

QCoro::Task<void> HistoryStore::removeScan(qint64 id)
{
    const QPointer<HistoryStore> self(this);
    const std::shared_ptr<ScanHistoryDao> store = m_scans;
    co_await store->deleteScan(id);
    if (self)
        emit scanRemoved(id);
}

QCoro::Task<void> HistoryStore::clear()
{
    const QPointer<HistoryStore> self(this);
    const std::shared_ptr<NetworkStatsDao> speedTests = m_speedTests;
    const std::shared_ptr<ScanHistoryDao> scans = m_scans;
    // Announced even when the second table fails: the first one is empty by then.
    std::exception_ptr failure;
    // If deleting speed tests fails, the scans are left untouched; cleared() is still emitted and
    // the exception rethrown afterwards.
    try {
        co_await speedTests->deleteAll();
        co_await scans->deleteAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        emit cleared();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<QList<NetworkStat>> HistoryStore::latestSpeedTests(int limit)
{
    const std::shared_ptr<NetworkStatsDao> store = m_speedTests;
    co_return co_await store->latestStats(limit);
}

QCoro::Task<QList<ScanHistory>> HistoryStore::latestScans(int limit)
{
    const std::shared_ptr<ScanHistoryDao> store = m_scans;
    co_return co_await store->latestScans(limit);
}

QCoro::Task<std::optional<NetworkStat>> HistoryStore::lastSpeedTest()
{
    const std::shared_ptr<NetworkStatsDao> store = m_speedTests;
    const QList<NetworkStat> last = co_await store->lastStored();
    // lastStored answers a list; its first element, if any, is the record.
    co_return last.isEmpty() ? std::nullopt : std::optional<NetworkStat>(last.constFirst());
}

QCoro::Task<std::optional<ScanHistory>> HistoryStore::lastScan()
{
    const std::shared_ptr<ScanHistoryDao> store = m_scans;
    const QList<ScanHistory> last = co_await store->lastStored();
    co_return last.isEmpty() ? std::nullopt : std::optional<ScanHistory>(last.constFirst());
}

QCoro::Task<QList<NetworkStat>> HistoryStore::speedTestPage(std::optional<HistoryKey> after, int limit)
{
    const std::shared_ptr<NetworkStatsDao> store = m_speedTests;
    co_return co_await store->page(std::move(after), limit);
}

QCoro::Task<QList<ScanHistory>> HistoryStore::scanPage(std::optional<HistoryKey> after, int limit)
{
    const std::shared_ptr<ScanHistoryDao> store = m_scans;
    co_return co_await store->page(std::move(after), limit);
}

QCoro::Task<qint64> HistoryStore::speedTestCount()
{
    const std::shared_ptr<NetworkStatsDao> store = m_speedTests;
    co_return co_await store->count();
}

QCoro::Task<qint64> HistoryStore::scanCount()
{
    const std::shared_ptr<ScanHistoryDao> store = m_scans;
    co_return co_await store->count();
}

QString HistoryStore::cutoff(const QDateTime &now, int months)
{
    return DateHelper::toTimestamp(now.addMonths(-months));
}

QCoro::Task<HistoryStore::Trimmed> HistoryStore::trimOlderThan(QString cutoff)
{
    const QPointer<HistoryStore> self(this);
    const std::shared_ptr<NetworkStatsDao> speedTests = m_speedTests;
    const std::shared_ptr<ScanHistoryDao> scans = m_scans;
    Trimmed trimmed;
    // A batch returning fewer than trimBatch rows means nothing older is left: e.g. 4500 old rows
    // take three statements deleting 2000, 2000 and 500.
    for (;;) {
        const int gone = co_await speedTests->deleteOlderThan(cutoff, trimBatch);
        trimmed.speedTests += gone;
        if (gone < trimBatch)
            break;
    }
    // Emitted only when rows were actually deleted, and before the scans are trimmed, so views
    // update one table at a time.
    if (self && trimmed.speedTests > 0)
        emit speedTestsTrimmed(cutoff);
    for (;;) {
        const int gone = co_await scans->deleteOlderThan(cutoff, trimBatch);
        trimmed.scans += gone;
        if (gone < trimBatch)
            break;
    }
    if (self && trimmed.scans > 0)
        emit scansTrimmed(cutoff);
    co_return trimmed;
}

QCoro::Task<void> HistoryStore::compact()
{
    // The constructor taking caller-supplied DAOs may have been given a null database.
    if (!m_db)
        throw std::logic_error("this history store has no database to compact");
    const std::shared_ptr<AppDatabase> db = m_db;
    const QPointer<HistoryStore> self(this);
    // Called on the database thread; the fraction crosses to this one.
    std::function<void(double)> progress = [self](double fraction) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, fraction] {
                if (self)
                    emit self->compactProgress(fraction);
            },
            Qt::QueuedConnection);
    };
    co_await db->compact(std::move(progress));
}

QString HistoryStore::databasePath() const
{
    // Empty when no database was given.
    return m_db ? m_db->path() : QString();
}
