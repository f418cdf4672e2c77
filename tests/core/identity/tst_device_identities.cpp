// What is known about the devices of a scan as facts arrive from name sources (stand-ins here: no
// network), what is written to the history file, and the names people give their devices.
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/daos/devices_dao.h"
#include "core/identity/device_identities.h"
#include "core/identity/identity_rules.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// A source that answers only when the test says so.
class ScriptedSource : public NameSource
{
public:
    // Each request passed to start is recorded, so tests can count how often a source was asked
    // and check its targets, local address and window.
    QList<LookupRequest> started;
    // Counts stop calls; tests compare the count before and after an event to see whether that
    // event stopped the source.
    int stops = 0;

    void start(const LookupRequest &request) override { started << request; }
    void stop() override { ++stops; }
    // Emits factsFound at once, inside the call, as if the network had answered; the receiver has
    // handled the fact before say returns.
    void say(const char *ip, const DeviceFacts &facts) { emit factsFound(QString::fromLatin1(ip), facts); }
    // The lookup counts as finished only after every source has emitted finished, so tests call
    // end on each source in turn.
    void end() { emit finished(); }
};

// A devices store whose owner-name write always throws, used to check that a name that cannot be
// stored is not kept in memory.
class FailingNamesDao : public DevicesDao
{
public:
    using DevicesDao::DevicesDao;
    QCoro::Task<void> setOwnerName(QString, QString) override
    {
        throw std::runtime_error("disk full");
        // The co_return makes this a coroutine, so the exception is caught in the task and
        // rethrown when the caller awaits it, not when the function is called.
        co_return;
    }
};

// Facts carrying only a DNS name, given as a Latin-1 literal.
DeviceFacts dnsName(const char *name)
{
    DeviceFacts facts;
    facts.dnsName = QString::fromLatin1(name);
    return facts;
}

// Facts that advertise the _ipp._tcp service with a service name; the tests expect these to give
// the kind Printer and to win over a DNS name as the best name.
DeviceFacts printer(const char *name)
{
    DeviceFacts facts;
    facts.services << QStringLiteral("_ipp._tcp");
    facts.serviceName = QString::fromLatin1(name);
    return facts;
}

// Four devices of one /24. The first is the gateway in most tests. The second's MAC is expected to
// yield a PrivateAddress maker origin. The third's is expected to name a maker. The fourth has no
// MAC, so its maker stays Unknown.
const QList<DeviceIdentities::Device> scan = {
    {QStringLiteral("198.18.0.1"), QStringLiteral("3C:A6:2F:11:22:33")},
    {QStringLiteral("198.18.0.10"), QStringLiteral("02:18:00:00:00:0A")},
    {QStringLiteral("198.18.0.20"), QStringLiteral("00:80:77:01:02:03")},
    {QStringLiteral("198.18.0.30"), QString()},
};

} // namespace

class TestDeviceIdentities : public QObject
{
    Q_OBJECT

private:
    // The directory lives as long as the test object, so every init reopens the same database
    // file; rows from earlier tests are removed by deleteAll, not by a new file.
    QTemporaryDir m_dir;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<DevicesDao> m_dao;
    // Raw pointers into the sources owned by the DeviceIdentities from the latest make(); they are
    // valid only while that object lives and are replaced on the next make().
    QList<ScriptedSource *> m_sources;

    // Builds an identities object with two scripted sources, using m_dao unless the caller passes
    // another store.
    std::unique_ptr<DeviceIdentities> make(std::shared_ptr<DevicesDao> dao = nullptr)
    {
        DeviceIdentities::Sources sources;
        m_sources.clear();
        for (int i = 0; i < 2; ++i) {
            auto source = std::make_unique<ScriptedSource>();
            m_sources << source.get();
            sources.push_back(std::move(source));
        }
        auto identities = std::make_unique<DeviceIdentities>(dao ? dao : m_dao, std::move(sources));
        // A budget of 400 ms keeps lookupEndsAtTheBudget short.
        // beginKnowsMakersAndAsksAboutTheSubnet checks that each source's window is below it.
        identities->setBudget(std::chrono::milliseconds(400));
        return identities;
    }

    // The column name is pasted into the SQL text and the IP is bound as a parameter. When no row
    // matches, value(0) yields an empty map, so the result is an empty string.
    QString stored(const char *column, const char *ip)
    {
        const QueryResult result = awaitTask(m_db->execute(
            QStringLiteral("SELECT %1 FROM devices WHERE ip_address = ?").arg(QLatin1String(column)),
            {QString::fromLatin1(ip)}));
        // Reads the column back under the same name it was selected by.
        return result.rows.value(0).value(QString::fromLatin1(column)).toString();
    }

private slots:
    void init()
    {
        // Opened fresh before every test, so each test gets its own DevicesDao on an emptied
        // table.
        m_db = awaitTask(AppDatabase::open(m_dir.filePath(QStringLiteral("lanorix.db"))));
        m_dao = std::make_shared<DevicesDao>(m_db);
        awaitTask(m_dao->deleteAll());
    }
    void cleanup()
    {
        // The DAO is dropped before the database it shares.
        m_dao.reset();
        m_db.reset();
    }

    // The maker and the place in the network are known at once; only the PC's own /24 is asked
    // about, once by every source.
    void beginKnowsMakersAndAsksAboutTheSubnet()
    {
        auto identities = make();
        QList<DeviceIdentities::Device> devices = scan;
        devices << DeviceIdentities::Device{QStringLiteral("10.0.0.5"), QString()};
        identities->begin(QStringLiteral("198.18.0.10"), QStringLiteral("198.18.0.1"), devices);

        const QList<DeviceIdentity> all = identities->identities();
        QCOMPARE(all.size(), 5);
        QCOMPARE(all[0].role, DeviceRole::Gateway);
        QCOMPARE(all[0].maker.name, QStringLiteral("AVM Audiovisuelles Marketing und Computersysteme GmbH"));
        QCOMPARE(all[1].role, DeviceRole::ThisComputer);
        QCOMPARE(all[1].maker.origin, Maker::Origin::PrivateAddress);
        QCOMPARE(all[3].maker.origin, Maker::Origin::Unknown);
        for (ScriptedSource *source : std::as_const(m_sources)) {
            QCOMPARE(source->started.size(), 1);
            QCOMPARE(source->started[0].targets.size(), 4);
            QCOMPARE(source->started[0].localAddress, QHostAddress(QStringLiteral("198.18.0.10")));
            QVERIFY(!source->started[0].isTarget(QHostAddress(QStringLiteral("10.0.0.5"))));
            QVERIFY(source->started[0].window < std::chrono::milliseconds(400));
        }
        QVERIFY(identities->isLooking());
    }

    // Each fact that changes something is announced once; what repeats, or concerns an address that
    // is not a device of the scan, is not.
    void factsArriveOneByOne()
    {
        auto identities = make();
        QSignalSpy changed(identities.get(), &DeviceIdentities::identityChanged);
        identities->begin(QStringLiteral("198.18.0.10"), QStringLiteral("198.18.0.1"), scan);

        m_sources[0]->say("198.18.0.20", dnsName("brother.lan"));
        m_sources[1]->say("198.18.0.20", printer("Impressora da sala"));
        m_sources[1]->say("198.18.0.20", printer("Impressora da sala"));
        m_sources[0]->say("198.18.0.99", dnsName("stranger.lan"));
        QCOMPARE(changed.size(), 2);
        const DeviceIdentity last = changed.last().first().value<DeviceIdentity>();
        QCOMPARE(last.ip, QStringLiteral("198.18.0.20"));
        QCOMPARE(last.facts.dnsName, QStringLiteral("brother.lan"));
        // The service name wins over the DNS name, while the DNS name is still kept in the facts.
        QCOMPARE(IdentityRules::bestName(last), QStringLiteral("Impressora da sala"));
        QCOMPARE(IdentityRules::kind(last), DeviceKind::Printer);
        QCOMPARE(identities->identityOf(QStringLiteral("198.18.0.20")), last);
    }

    void lookupEndsWhenEverySourceHasEnded()
    {
        auto identities = make();
        QSignalSpy finished(identities.get(), &DeviceIdentities::lookupFinished);
        // No gateway is given here, since none of these checks depend on the roles.
        identities->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan);
        m_sources[0]->end();
        QCOMPARE(finished.size(), 0);
        m_sources[1]->end();
        QCOMPARE(finished.size(), 1);
        QVERIFY(!identities->isLooking());
    }

    // Sources that never end are stopped at the budget; what they say afterwards is not heard.
    void lookupEndsAtTheBudget()
    {
        auto identities = make();
        QSignalSpy finished(identities.get(), &DeviceIdentities::lookupFinished);
        QSignalSpy changed(identities.get(), &DeviceIdentities::identityChanged);
        identities->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan);
        // Waits up to 2000 ms for a 400 ms budget, leaving room for slow test machines.
        QVERIFY(finished.wait(2000));
        for (ScriptedSource *source : std::as_const(m_sources))
            QVERIFY(source->stops >= 1);
        m_sources[0]->say("198.18.0.20", dnsName("late.lan"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(finished.size(), 1);
    }

    // A new scan forgets the old devices and stops what was still asking about them.
    void aNewScanStartsOver()
    {
        auto identities = make();
        identities->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan);
        m_sources[0]->say("198.18.0.20", dnsName("brother.lan"));
        const int stopsBefore = m_sources[0]->stops;
        // The second begin keeps only the first device, so the identity learned for .20 must be
        // gone.
        identities->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan.mid(0, 1));
        QVERIFY(m_sources[0]->stops > stopsBefore);
        QCOMPARE(identities->identities().size(), 1);
        QVERIFY(!identities->identityOf(QStringLiteral("198.18.0.20")));
    }

    // The maker and any name already known go in with the row; what arrives while rows are still
    // being stored, and after, is written once they are: host name and maker, never first/last seen.
    void learnedFactsAreStored()
    {
        auto identities = make();
        identities->begin(QStringLiteral("198.18.0.10"), QStringLiteral("198.18.0.1"), scan);
        m_sources[0]->say("198.18.0.20", dnsName("brother.lan"));
        // Builds and stores a row for each device the way the scan's storing step does, with the
        // router label as the gateway's name.
        for (const DeviceIdentities::Device &device : scan) {
            const QString name =
                device.ip == QLatin1String("198.18.0.1") ? IdentityRules::routerLabel : QString();
            const QVariantMap row = identities->deviceRow(device.ip, name);
            // This fact arrives after .30's row was built but before devicesStored, so it is not
            // in the row (an empty host name at first) and is written only after devicesStored.
            if (device.ip == QLatin1String("198.18.0.30"))
                m_sources[0]->say("198.18.0.30", dnsName("arrived-while-storing.lan"));
            awaitTask(m_dao->insertOrUpdate(row));
        }
        QCOMPARE(stored("hostname", "198.18.0.20"), QStringLiteral("brother.lan"));
        QCOMPARE(stored("manufacturer", "198.18.0.20"), QStringLiteral("Brother industries, LTD."));
        QCOMPARE(stored("manufacturer", "198.18.0.10"), QString()); // a private address names no maker
        QCOMPARE(stored("hostname", "198.18.0.1"), QStringLiteral("Roteador"));
        QCOMPARE(stored("hostname", "198.18.0.30"), QString());
        // Captured so that later writes of learned facts can be shown to leave last_seen
        // untouched.
        const QString lastSeen = stored("last_seen", "198.18.0.1");

        identities->devicesStored();
        QTRY_COMPARE(stored("hostname", "198.18.0.30"), QStringLiteral("arrived-while-storing.lan"));
        m_sources[1]->say("198.18.0.1", dnsName("fritz.box"));
        QTRY_COMPARE(stored("hostname", "198.18.0.1"), QStringLiteral("fritz.box"));
        QCOMPARE(stored("last_seen", "198.18.0.1"), lastSeen);
    }

    // An owner's name is kept by hardware address, cleaned, shown first, kept across a restart and
    // removable; a name that is nothing once cleaned removes it.
    void ownerNames()
    {
        {
            auto identities = make();
            QSignalSpy changed(identities.get(), &DeviceIdentities::identityChanged);
            identities->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan);
            // The MAC uses dashes and the name has outer spaces, a right-to-left override and a
            // newline. The expected result is trimmed, has the control character removed and has
            // its inner whitespace collapsed to single spaces.
            awaitTask(identities->setOwnerName(QStringLiteral("00-80-77-01-02-03"),
                                               QStringLiteral("  Impressora\u202E do\n escritório ")));
            QCOMPARE(changed.size(), 1);
            const DeviceIdentity named = changed.last().first().value<DeviceIdentity>();
            QCOMPARE(named.ownerName, QStringLiteral("Impressora do escritório"));
            QCOMPARE(IdentityRules::bestName(named), QStringLiteral("Impressora do escritório"));
            // An empty hardware address is rejected with invalid_argument rather than stored.
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                     awaitTask(identities->setOwnerName(QString(), QStringLiteral("x"))));
        }
        // After the object is gone, the store holds the name under the colon form of the MAC.
        QCOMPARE(awaitTask(m_dao->ownerNames()),
                 (QMap<QString, QString>{
                     {QStringLiteral("00:80:77:01:02:03"), QStringLiteral("Impressora do escritório")}}));

        // A new object over the same database stands for a restart. QTRY is needed because the
        // stored names reach the identities after begin returns.
        auto restarted = make();
        QSignalSpy changed(restarted.get(), &DeviceIdentities::identityChanged);
        restarted->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan);
        QTRY_COMPARE(restarted->identityOf(QStringLiteral("198.18.0.20"))->ownerName,
                     QStringLiteral("Impressora do escritório"));
        // The name cleans down to nothing, so it removes the stored name instead of setting an
        // empty one.
        awaitTask(restarted->setOwnerName(QStringLiteral("00:80:77:01:02:03"), QStringLiteral("\u202E ")));
        QCOMPARE(restarted->identityOf(QStringLiteral("198.18.0.20"))->ownerName, QString());
        QVERIFY(awaitTask(m_dao->ownerNames()).isEmpty());
    }

    // A name that cannot be stored is not shown either.
    void ownerNameThatCannotBeStored()
    {
        auto identities = make(std::make_shared<FailingNamesDao>(m_db));
        identities->begin(QStringLiteral("198.18.0.10"), std::nullopt, scan);
        // The spy is created after begin, so only the failed naming attempt could be counted.
        QSignalSpy changed(identities.get(), &DeviceIdentities::identityChanged);
        QVERIFY_THROWS_EXCEPTION(
            std::runtime_error,
            awaitTask(identities->setOwnerName(QStringLiteral("00:80:77:01:02:03"), QStringLiteral("x"))));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(identities->ownerNameOf(QStringLiteral("00:80:77:01:02:03")), QString());
    }

    // The reset wipes the owner names with the devices.
    void resetForgetsOwnerNames()
    {
        // Writes straight through the DAO, with no identities object involved.
        awaitTask(m_dao->setOwnerName(QStringLiteral("00:80:77:01:02:03"), QStringLiteral("x")));
        awaitTask(m_dao->deleteAll());
        QVERIFY(awaitTask(m_dao->ownerNames()).isEmpty());
    }
};

// Runs without a GUI application but with an event loop, which QSignalSpy::wait and QTRY_COMPARE
// rely on.
QTEST_GUILESS_MAIN(TestDeviceIdentities)
#include "tst_device_identities.moc"
