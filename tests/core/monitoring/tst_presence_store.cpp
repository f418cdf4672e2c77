// Presence stored by hardware address in a real history file: sessions that open and close, scans
// counted, the gateway's hardware address kept, devices marked as known and forgotten.
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/database/database_error.h"
#include "core/monitoring/presence_store.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString gateway = QStringLiteral("192.168.1.1");
const QString macA = QStringLiteral("02:18:00:00:00:01");
const QString macB = QStringLiteral("02:18:00:00:00:14");
const QString macC = QStringLiteral("02:18:00:00:00:15");

SeenDevice seen(int host, const QString &mac)
{
    return {QStringLiteral("192.168.1.%1").arg(host), mac};
}

QString at(int minute)
{
    return QStringLiteral("2026-03-07T14:%1:00.000").arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestPresenceStore : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<AppDatabase> m_db;
    std::unique_ptr<PresenceStore> m_store;

    QList<QVariantMap> rows(const QString &sql) { return awaitTask(m_db->execute(sql)).rows; }
    KnownDevice deviceOf(const QString &mac)
    {
        for (const KnownDevice &device : awaitTask(m_store->devices())) {
            if (device.mac == mac)
                return device;
        }
        return {};
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(m_dir.filePath(QStringLiteral("lanorix.db")));
        m_db = awaitTask(AppDatabase::open(m_dir.filePath(QStringLiteral("lanorix.db"))));
        m_store = std::make_unique<PresenceStore>(m_db);
    }
    void cleanup()
    {
        m_store.reset();
        m_db.reset();
    }

    // A device that leaves has its session closed at the scan that missed it; when it comes back it
    // gets a new one. Every scan that saw it counts.
    void sessionsFollowArrivalsAndDepartures()
    {
        ScanChanges first = awaitTask(m_store->recordScan({seen(1, macA), seen(20, macB)}, gateway, at(0)));
        QVERIFY(first.firstScan);
        QCOMPARE(first.newDevices.size(), 2);

        const ScanChanges second =
            awaitTask(m_store->recordScan({seen(1, macA), seen(21, macC)}, gateway, at(5)));
        QCOMPARE(second.newDevices, QList<SeenDevice>{seen(21, macC)});
        QCOMPARE(second.left, QStringList{macB});
        QVERIFY(!second.firstScan);

        const KnownDevice gone = deviceOf(macB);
        QVERIFY(!gone.online);
        QCOMPARE(gone.scansSeen, std::optional<int>(1));
        QCOMPARE(gone.lastSeen, at(0));
        const QList<QVariantMap> closed =
            rows(QStringLiteral("SELECT connected_at, disconnected_at, session_duration_sec FROM "
                                "device_sessions WHERE device_id = %1")
                     .arg(gone.rowIds.first()));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first().value(QStringLiteral("connected_at")).toString(), at(0));
        QCOMPARE(closed.first().value(QStringLiteral("disconnected_at")).toString(), at(5));
        QCOMPARE(closed.first().value(QStringLiteral("session_duration_sec")).toInt(), 300);
        QVERIFY(closed.first().value(QStringLiteral("session_duration_sec")).isValid());

        const KnownDevice stayed = deviceOf(macA);
        QVERIFY(stayed.online);
        QCOMPARE(stayed.scansSeen, std::optional<int>(2));
        QCOMPARE(stayed.firstSeen, at(0));
        QCOMPARE(stayed.lastSeen, at(5));

        const ScanChanges third =
            awaitTask(m_store->recordScan({seen(1, macA), seen(22, macB)}, gateway, at(10)));
        QVERIFY(third.newDevices.isEmpty());
        QCOMPARE(third.appeared, QStringList{macB});
        const KnownDevice back = deviceOf(macB);
        QVERIFY(back.online);
        QCOMPARE(back.ip, QStringLiteral("192.168.1.22"));
        QCOMPARE(back.scansSeen, std::optional<int>(2));
        QCOMPARE(rows(QStringLiteral(
                          "SELECT id FROM device_sessions WHERE device_id = %1 AND disconnected_at IS NULL")
                          .arg(back.rowIds.first()))
                     .size(),
                 1);
        // One row per device, whatever its address.
        QCOMPARE(rows(QStringLiteral("SELECT id FROM devices")).size(), 3);
    }

    // The gateway's hardware address is remembered per gateway address; only a different one that
    // answers instead of it is a change.
    void gatewayChangeIsSeenOnce()
    {
        awaitTask(m_store->recordScan({seen(1, macA)}, gateway, at(0)));
        const ScanChanges changed = awaitTask(m_store->recordScan({seen(1, macC)}, gateway, at(5)));
        QVERIFY(changed.gatewayChange);
        QCOMPARE(*changed.gatewayChange, (GatewayChange{gateway, macA, macC}));
        const ScanChanges after = awaitTask(m_store->recordScan({seen(1, macC)}, gateway, at(10)));
        QVERIFY(!after.gatewayChange);
        // Another network's gateway on another address is not compared with this one.
        const ScanChanges elsewhere = awaitTask(
            m_store->recordScan({{QStringLiteral("10.0.0.1"), macB}}, QStringLiteral("10.0.0.1"), at(15)));
        QVERIFY(!elsewhere.gatewayChange);
    }

    // A failure part-way leaves nothing of the scan behind.
    void aFailedScanWritesNothing()
    {
        awaitTask(m_store->recordScan({seen(1, macA)}, gateway, at(0)));
        // The last write of a scan fails, after the devices and sessions were written.
        awaitTask(
            m_db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON watched_gateways BEGIN "
                                         "SELECT RAISE(ABORT, 'disk trouble'); END")));
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            awaitTask(m_store->recordScan({seen(20, macB)}, QStringLiteral("192.168.1.20"), at(5))));
        QCOMPARE(rows(QStringLiteral("SELECT id FROM devices")).size(), 1);
        QVERIFY(deviceOf(macA).online);
    }

    void markedKnownAndForgotten()
    {
        awaitTask(m_store->recordScan({seen(1, macA), seen(20, macB)}, gateway, at(0)));
        awaitTask(m_store->setMarkedKnown(deviceOf(macB).rowIds, true));
        QVERIFY(deviceOf(macB).markedKnown);
        QVERIFY(!deviceOf(macA).markedKnown);
        awaitTask(m_store->setMarkedKnown(deviceOf(macB).rowIds, false));
        QVERIFY(!deviceOf(macB).markedKnown);

        awaitTask(m_store->forget(deviceOf(macB).rowIds));
        QCOMPARE(deviceOf(macB), KnownDevice{});
        QCOMPARE(rows(QStringLiteral("SELECT id FROM device_sessions")).size(), 1);
        // Seen again, it is new again.
        const ScanChanges again =
            awaitTask(m_store->recordScan({seen(1, macA), seen(20, macB)}, gateway, at(5)));
        QCOMPARE(again.newDevices, QList<SeenDevice>{seen(20, macB)});
    }

    // Rows stored before devices were kept by hardware address: one device on two addresses is one
    // entry, its scans not counted (absent, not 0), its first sighting the earliest.
    void olderRowsAreOneDevicePerHardwareAddress()
    {
        awaitTask(m_db->execute(QStringLiteral(
            "INSERT INTO devices (ip_address, mac_address, hostname, first_seen, last_seen) VALUES "
            "('192.168.1.7', 'aa:bb:cc:dd:ee:ff', 'old', '2025-01-01T10:00:00.000', "
            "'2025-01-02T10:00:00.000'), "
            "('192.168.1.9', 'AA:BB:CC:DD:EE:FF', 'newer', '2025-02-01T10:00:00.000', "
            "'2025-02-02T10:00:00.000'), "
            "('192.168.1.3', '', '', '2025-01-05T10:00:00.000', '2025-01-05T10:00:00.000')")));
        const QList<KnownDevice> devices = awaitTask(m_store->devices());
        QCOMPARE(devices.size(), 2);
        const KnownDevice &merged = devices.first();
        QCOMPARE(merged.mac, QStringLiteral("AA:BB:CC:DD:EE:FF"));
        QCOMPARE(merged.ip, QStringLiteral("192.168.1.9"));
        QCOMPARE(merged.hostname, QStringLiteral("newer"));
        QCOMPARE(merged.firstSeen, QStringLiteral("2025-01-01T10:00:00.000"));
        QCOMPARE(merged.lastSeen, QStringLiteral("2025-02-02T10:00:00.000"));
        QCOMPARE(merged.rowIds.size(), 2);
        QCOMPARE(merged.scansSeen, std::nullopt);
        QCOMPARE(devices.last().mac, QString());

        // Seen again: the newest row carries on; the count stays unknown rather than restarting.
        const ScanChanges changes = awaitTask(m_store->recordScan(
            {{QStringLiteral("192.168.1.9"), QStringLiteral("aa:bb:cc:dd:ee:ff")}}, gateway, at(0)));
        QVERIFY(changes.newDevices.isEmpty());
        QVERIFY(!changes.firstScan);
        QVERIFY(deviceOf(QStringLiteral("AA:BB:CC:DD:EE:FF")).online);
        QCOMPARE(deviceOf(QStringLiteral("AA:BB:CC:DD:EE:FF")).scansSeen, std::nullopt);
    }

    // Each device of a scan is written once, its presence with its name, maker and kind, all in one
    // transaction: a write that fails leaves nothing of the scan (not even the devices written before
    // it), so the next scan still finds its new device new.
    void aScanStoresAllItsDevicesOrNone()
    {
        const auto device = [](int host, const QString &mac, const QString &name) {
            return QVariantMap{{QStringLiteral("ip_address"), QStringLiteral("192.168.1.%1").arg(host)},
                               {QStringLiteral("mac_address"), mac},
                               {QStringLiteral("hostname"), name},
                               {QStringLiteral("manufacturer"), QStringLiteral("Acme")},
                               {QStringLiteral("kind"), QStringLiteral("printer")}};
        };
        awaitTask(m_store->recordScan(QList<QVariantMap>{device(1, macA, QStringLiteral("router")),
                                                         device(20, macB, QStringLiteral("hp"))},
                                      gateway, at(0)));
        const QString state = QStringLiteral("SELECT ip_address, mac_address, hostname, manufacturer, kind, "
                                             "first_seen, last_seen, scans_seen FROM devices ORDER BY id");
        const QList<QVariantMap> before = rows(state);
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.first().value(QStringLiteral("hostname")).toString(), QStringLiteral("router"));
        QCOMPARE(before.first().value(QStringLiteral("kind")).toString(), QStringLiteral("printer"));
        QCOMPARE(before.first().value(QStringLiteral("scans_seen")).toInt(), 1);
        const QList<QVariantMap> sessions = rows(QStringLiteral("SELECT * FROM device_sessions ORDER BY id"));

        awaitTask(m_db->execute(QStringLiteral("CREATE TRIGGER full BEFORE INSERT ON devices WHEN "
                                               "NEW.mac_address = '%1' BEGIN SELECT RAISE(ABORT, "
                                               "'database or disk is full'); END")
                                    .arg(macC)));
        const QList<QVariantMap> next{device(1, macA, QStringLiteral("fritz.box")),
                                      device(21, macC, QStringLiteral("phone"))};
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_store->recordScan(next, gateway, at(5))));
        QCOMPARE(rows(state), before);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM device_sessions ORDER BY id")), sessions);

        awaitTask(m_db->execute(QStringLiteral("DROP TRIGGER full")));
        const ScanChanges changes = awaitTask(m_store->recordScan(next, gateway, at(10)));
        QCOMPARE(changes.newDevices, QList<SeenDevice>{seen(21, macC)});
        QCOMPARE(changes.left, QStringList{macB});
        const KnownDevice router = deviceOf(macA);
        QCOMPARE(router.hostname, QStringLiteral("fritz.box"));
        QCOMPARE(router.scansSeen, std::optional(2));
        QCOMPARE(router.firstSeen, at(0));
        QCOMPARE(deviceOf(macC).kind, std::optional(DeviceKind::Printer));
    }

    // The scan's own store goes by hardware address too: a new device on a known address gets a row
    // of its own, a known device on a new address keeps its row, and what is learned of it later
    // reaches its row alone.
    void devicesStoreMatchesByHardwareAddress()
    {
        DevicesDao dao(m_db);
        const auto row = [](const QString &ip, const QString &mac) {
            return QVariantMap{{QStringLiteral("ip_address"), ip},
                               {QStringLiteral("mac_address"), mac},
                               {QStringLiteral("hostname"), QString()},
                               {QStringLiteral("manufacturer"), QString()}};
        };
        const qint64 first = awaitTask(dao.insertOrUpdate(row(QStringLiteral("192.168.1.7"), macA)));
        const qint64 other = awaitTask(dao.insertOrUpdate(row(QStringLiteral("192.168.1.7"), macB)));
        QVERIFY(other != first);
        QCOMPARE(awaitTask(dao.insertOrUpdate(row(QStringLiteral("192.168.1.8"), macA.toLower()))), first);
        QCOMPARE(rows(QStringLiteral("SELECT ip_address FROM devices WHERE id = %1").arg(first))
                     .first()
                     .value(QStringLiteral("ip_address"))
                     .toString(),
                 QStringLiteral("192.168.1.8"));

        // A name learned later goes to that device only, not to another that answers on its address.
        const qint64 third = awaitTask(dao.insertOrUpdate(row(QStringLiteral("192.168.1.7"), macC)));
        awaitTask(dao.updateIdentity(QStringLiteral("192.168.1.7"), macB.toLower(), QStringLiteral("hp"),
                                     QStringLiteral("Acme"), QStringLiteral("printer")));
        QCOMPARE(deviceOf(macB).hostname, QStringLiteral("hp"));
        QCOMPARE(deviceOf(macB).kind, std::optional(DeviceKind::Printer));
        QCOMPARE(deviceOf(macC).hostname, QString());
        QCOMPARE(deviceOf(macC).rowIds, QList<qint64>{third});
    }
};

QTEST_GUILESS_MAIN(TestPresenceStore)
#include "tst_presence_store.moc"
